#include "fab/mask/SolderMaskDialog.h"

#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

constexpr int kSmdWarning = -3;

bool SmdOnlyOf(std::string_view text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// A length typed in the design's display units; empty is 0; a negative, malformed or
// out-of-range value is refused.
bool SmdParseLength(const std::string& text, int& out)
{
    if (!SmdOnlyOf(text, "0123456789.+-"))
        return false;
    if (text.empty()) {
        out = 0;
        return true;
    }
    double v = 0;
    if (!ParseNumber(text, v) || !std::isfinite(v) || v < 0)
        return false;
    const tagDESIGNENV& env = GetDesignEnv();
    int db = 0;
    if (!ToDbUnitsChecked(v, env.ViewMetric != 0, env.Units, db) || db < 0)
        return false;
    out = db;
    return true;
}

bool SmdParseCount(const std::string& text, int& out)
{
    if (!SmdOnlyOf(text, "0123456789+"))
        return false;
    if (text.empty()) {
        out = 0;
        return true;
    }
    long long v = 0;
    if (!ParseInteger(text, v) || v < 0 || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

CSolderMaskDlg::Context CSolderMaskDlg::ContextOf(const CLayerTable& design, bool drawnTop, bool drawnBottom)
{
    Context c;
    c.hasTop = design.FindLayerByType(LT_TOP) != nullptr;
    c.hasBottom = design.FindLayerByType(LT_BOTTOM) != nullptr;
    c.hasMaskTop = design.FindLayerByType(LT_MASK_TOP) != nullptr;
    c.hasMaskBottom = design.FindLayerByType(LT_MASK_BOT) != nullptr;
    c.drawnTop = drawnTop;
    c.drawnBottom = drawnBottom;
    c.selectGroupHasItems = GetEnvironment().SelectGroupCount != 0;
    return c;
}

CSolderMaskDlg::CSolderMaskDlg(const CSolderMask& s, bool gen, const Context& c) : settings(s), generate(gen)
{
    if (generate) {
        m_topEnabled = top = c.hasTop;
        m_bottomEnabled = bottom = c.hasBottom;
        m_toleranceEnabled = false;
        m_convertEnabled = false;
        convertDrawnMask = false;
        settings.FixErrors = true;
    } else {
        m_topEnabled = top = c.hasTop && c.hasMaskTop;
        m_bottomEnabled = bottom = c.hasBottom && c.hasMaskBottom;
        m_toleranceEnabled = true;
        m_convertEnabled = true;
        convertDrawnMask = (c.hasTop && c.drawnTop) || (c.hasBottom && c.drawnBottom);
    }
    m_selectGroupEnabled = c.selectGroupHasItems;
    if (!m_selectGroupEnabled)
        settings.IgnoreSelectGroup = false;
    for (const int edit : {kMaxErrors, kDesired, kMinimum, kOpeningSpacing, kTraceSpacing, kTolerance,
                           kFinePitchSpacing, kIgnoreSize})
        m_texts[edit] = Formatted(edit);
}

int* CSolderMaskDlg::LengthOf(int edit)
{
    switch (edit) {
    case kDesired: return &settings.DesiredOversize;
    case kMinimum: return &settings.MinimumOversize;
    case kOpeningSpacing: return &settings.OpeningSpacing;
    case kTraceSpacing: return &settings.TraceSpacing;
    case kTolerance: return &settings.AlignmentTolerance;
    case kFinePitchSpacing: return &settings.FinePitchSpacing;
    case kIgnoreSize: return &settings.IgnoreSize;
    default: return nullptr;
    }
}

std::string CSolderMaskDlg::Formatted(int edit) const
{
    if (edit == kMaxErrors)
        return std::to_string(settings.MaximumErrors);
    if (edit == kTolerance && generate)
        return {};
    const int* value = const_cast<CSolderMaskDlg*>(this)->LengthOf(edit);
    return value ? FormatCoord(*value) : std::string();
}

const char* CSolderMaskDlg::InvalidMessage(int edit)
{
    switch (edit) {
    case kDesired: return "Desired oversize is invalid, restored to original value.";
    case kMinimum: return "Minimum oversize is invalid, restored to original value.";
    case kOpeningSpacing: return "Mask opening spacing is invalid, restored to original value.";
    case kTraceSpacing: return "Mask opening to trace spacing is invalid, restored to original value.";
    case kTolerance:
        return "Mask opening to electrical pad alignment tolerance is invalid, restored to original value.";
    case kFinePitchSpacing: return "Fine pitch pad spacing is invalid, restored to original value.";
    case kIgnoreSize: return "Ignore pad size is invalid, restored to original value.";
    case kMaxErrors: return "Maximum error count is invalid, restored to original value.";
    default: return "";
    }
}

std::string CSolderMaskDlg::Text(int edit) const
{
    const auto it = m_texts.find(edit);
    return it == m_texts.end() ? std::string() : it->second;
}

void CSolderMaskDlg::SetText(int edit, const std::string& text)
{
    if (m_texts.count(edit) && IsEnabled(edit))
        m_texts[edit] = text;
}

bool CSolderMaskDlg::KillFocus(int edit)
{
    if (!m_texts.count(edit) || !IsEnabled(edit))
        return true;
    const std::string& text = m_texts[edit];
    bool ok = false;
    if (edit == kMaxErrors) {
        int n = 0;
        if ((ok = SmdParseCount(text, n)))
            settings.MaximumErrors = n;
    } else if (int* value = LengthOf(edit)) {
        int db = 0;
        if ((ok = SmdParseLength(text, db)))
            *value = db;
    }
    if (!ok)
        ReportError(InvalidMessage(edit), kSmdWarning);
    m_texts[edit] = Formatted(edit);
    return ok;
}

bool CSolderMaskDlg::IsEnabled(int control) const
{
    switch (control) {
    case kTopMask: return m_topEnabled;
    case kBottomMask: return m_bottomEnabled;
    case kTolerance: return m_toleranceEnabled;
    case kConvertDrawn: return m_convertEnabled;
    case kIgnoreSelectGroup: return m_selectGroupEnabled;
    case kEdgeToEdge:
    case kCentreToCentre:
    case kFinePitchSpacing: return settings.DetectFinePitch;
    case kIgnoreSize: return settings.IgnoreSmallPads;
    case kResizing:
    case kShaving: return settings.FixErrors;
    default: return true;
    }
}

bool CSolderMaskDlg::IsChecked(int control) const
{
    switch (control) {
    case kTopMask: return top;
    case kBottomMask: return bottom;
    case kDetectFinePitch: return settings.DetectFinePitch;
    case kEdgeToEdge: return settings.FinePitchEdgeToEdge;
    case kCentreToCentre: return !settings.FinePitchEdgeToEdge;
    case kIgnoreSmall: return settings.IgnoreSmallPads;
    case kIgnoreSelectGroup: return settings.IgnoreSelectGroup;
    case kConvertDrawn: return convertDrawnMask;
    case kFixErrors: return settings.FixErrors;
    case kResizing: return !settings.FixByShaving;
    case kShaving: return settings.FixByShaving;
    default: return false;
    }
}

void CSolderMaskDlg::SetChecked(int control, bool on)
{
    if (!IsEnabled(control))
        return;
    switch (control) {
    case kTopMask: top = on; break;
    case kBottomMask: bottom = on; break;
    case kDetectFinePitch: settings.DetectFinePitch = on; break;
    // A radio button is only ever switched on; its partner goes off with it.
    case kEdgeToEdge: if (on) settings.FinePitchEdgeToEdge = true; break;
    case kCentreToCentre: if (on) settings.FinePitchEdgeToEdge = false; break;
    case kIgnoreSmall: settings.IgnoreSmallPads = on; break;
    case kIgnoreSelectGroup: settings.IgnoreSelectGroup = on; break;
    case kConvertDrawn: convertDrawnMask = on; break;
    case kFixErrors: settings.FixErrors = on; break;
    case kResizing: if (on) settings.FixByShaving = false; break;
    case kShaving: if (on) settings.FixByShaving = true; break;
    default: break;
    }
}
