#include "stencil/paste/PasteMaskDialog.h"

#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

constexpr int kPmdWarning = -3;
constexpr int kPmdMinPercent = 1;
constexpr int kPmdMaxPercent = 50;

bool PmdOnlyOf(std::string_view text, std::string_view allowed)
{
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

// A length typed in the design's display units; empty is 0; a negative, malformed or
// out-of-range value is refused.
bool PmdParseLength(const std::string& text, int& out)
{
    if (!PmdOnlyOf(text, "0123456789.+-"))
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

// A whole number of the allowed characters within the bounds.
bool PmdParseWhole(const std::string& text, std::string_view allowed, long long low, long long high, int& out)
{
    if (!PmdOnlyOf(text, allowed))
        return false;
    long long v = 0;
    if (text.empty())
        v = 0;
    else if (!ParseInteger(text, v))
        return false;
    if (v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool PmdIsNcLayer(const CLayerTable& design, int n)
{
    if (!design.IsValidLayer(n, false))
        return false;
    const CLayer* layer = design.GetLayer(n);
    return layer && layer->Type == LT_NC;
}

}  // namespace

CPasteMaskDlg::Context CPasteMaskDlg::ContextOf(const CLayerTable& design, bool drawnTop, bool drawnBottom)
{
    Context c;
    c.hasTop = design.FindLayerByType(LT_TOP) != nullptr;
    c.hasBottom = design.FindLayerByType(LT_BOTTOM) != nullptr;
    c.hasPasteTop = design.FindLayerByType(LT_PASTE_TOP) != nullptr;
    c.hasPasteBottom = design.FindLayerByType(LT_PASTE_BOT) != nullptr;
    c.drawnTop = drawnTop;
    c.drawnBottom = drawnBottom;
    c.selectGroupHasItems = GetEnvironment().SelectGroupCount != 0;
    for (int i = 0; i < design.GetCount(); ++i)
        if (PmdIsNcLayer(design, i))
            c.drillLayerRows.push_back(std::to_string(i + 1) + " " + design.GetLayer(i)->GetName());
    const int current = GetEnvironment().Design().Netlists[0].DrillLayer;
    if (PmdIsNcLayer(design, current)) {
        c.drillLayer = current;
    } else {
        for (int i = 0; i < design.GetCount() && c.drillLayer < 0; ++i)
            if (PmdIsNcLayer(design, i))
                c.drillLayer = i;
    }
    return c;
}

CPasteMaskDlg::CPasteMaskDlg(const CPasteMask& s, bool generate, const Context& c, bool parameters)
    : settings(s), m_parameters(parameters), m_drillRows(c.drillLayerRows)
{
    // The copy starts with both sides and no drill layer, as every run's copy does.
    settings.Generate = generate;
    settings.Top = settings.Bottom = true;
    settings.ThruDrillLayer = -1;
    if (generate) {
        m_topEnabled = c.hasTop;
        m_bottomEnabled = c.hasBottom;
        m_convertEnabled = false;
        settings.ConvertDrawnMask = false;
        settings.FixErrors = true;
    } else {
        m_topEnabled = c.hasTop && c.hasPasteTop;
        m_bottomEnabled = c.hasBottom && c.hasPasteBottom;
        m_convertEnabled = true;
        settings.ConvertDrawnMask = (c.hasPasteTop && c.drawnTop) || (c.hasPasteBottom && c.drawnBottom);
    }
    m_top = m_topEnabled;
    m_bottom = m_bottomEnabled;
    m_selectGroupEnabled = c.selectGroupHasItems;
    if (!m_selectGroupEnabled)
        settings.IgnoreSelectGroup = false;
    if (m_parameters) {
        m_topEnabled = m_bottomEnabled = m_convertEnabled = m_selectGroupEnabled = true;
    }
    m_texts[kDrillLayer] = c.drillLayer >= 0 ? std::to_string(c.drillLayer + 1) : "None";
    for (const int edit : {kMaxErrors, kUndersize, kTolerance, kFinePitchSpacing, kPerpendicular, kParallel,
                           kIgnoreSize, kCornerValue})
        m_texts[edit] = Formatted(edit);
}

const char* CPasteMaskDlg::Caption() const
{
    if (m_parameters)
        return kParametersCaption;
    return settings.Generate ? kGenerateCaption : kOptimizeCaption;
}

int* CPasteMaskDlg::LengthOf(int edit)
{
    switch (edit) {
    case kUndersize: return &settings.Undersize;
    case kTolerance: return &settings.AlignmentTolerance;
    case kFinePitchSpacing: return &settings.FinePitchSpacing;
    case kPerpendicular: return &settings.UndersizePerpindicular;
    case kParallel: return &settings.UndersizeParallel;
    case kIgnoreSize: return &settings.IgnoreSize;
    case kCornerValue: return settings.Percent ? nullptr : &settings.AmountValue;
    default: return nullptr;
    }
}

std::string CPasteMaskDlg::Formatted(int edit) const
{
    if (edit == kMaxErrors)
        return std::to_string(settings.MaximumErrors);
    if (edit == kCornerValue && settings.Percent)
        return std::to_string(settings.PercentValue);
    const int* value = const_cast<CPasteMaskDlg*>(this)->LengthOf(edit);
    return value ? FormatCoord(*value) : std::string();
}

const char* CPasteMaskDlg::InvalidMessage(int edit) const
{
    switch (edit) {
    case kUndersize: return "Desired undersize is invalid, restored to original value.";
    case kTolerance:
        return "Mask opening to electrical pad alignment tolerance is invalid, restored to original value.";
    case kFinePitchSpacing: return "Fine pitch pad spacing is invalid, restored to original value.";
    case kPerpendicular: return "Fine pitch pad perpendicular undersize is invalid, restored to original value.";
    case kParallel: return "Fine pitch pad parallel undersize is invalid, restored to original value.";
    case kIgnoreSize: return "Ignore pad size is invalid, restored to original value.";
    case kMaxErrors: return "Maximum error count is invalid, restored to original value.";
    case kCornerValue:
        return settings.Percent
            ? "Round corner percent value is invalid (valid range is 1 to 50), restored to original value."
            : "Round corner amount value is invalid, restored to original value.";
    default: return "";
    }
}

std::string CPasteMaskDlg::Text(int edit) const
{
    const auto it = m_texts.find(edit);
    return it == m_texts.end() ? std::string() : it->second;
}

void CPasteMaskDlg::SetText(int edit, const std::string& text)
{
    if (m_texts.count(edit) && IsEnabled(edit))
        m_texts[edit] = text;
}

bool CPasteMaskDlg::KillFocus(int edit)
{
    if (!m_texts.count(edit) || !IsEnabled(edit) || edit == kDrillLayer)
        return true;
    const std::string& text = m_texts[edit];
    bool ok = false;
    if (edit == kMaxErrors) {
        int n = 0;
        if ((ok = PmdParseWhole(text, "0123456789+", 0, INT_MAX, n)))
            settings.MaximumErrors = n;
    } else if (edit == kCornerValue && settings.Percent) {
        int n = 0;
        if ((ok = !text.empty() && PmdParseWhole(text, "0123456789", kPmdMinPercent, kPmdMaxPercent, n)))
            settings.PercentValue = n;
    } else if (int* value = LengthOf(edit)) {
        int db = 0;
        if ((ok = PmdParseLength(text, db)))
            *value = db;
    }
    if (!ok)
        ReportError(InvalidMessage(edit), kPmdWarning);
    m_texts[edit] = Formatted(edit);
    return ok;
}

bool CPasteMaskDlg::IsEnabled(int control) const
{
    switch (control) {
    case kTopMask: return m_topEnabled;
    case kBottomMask: return m_bottomEnabled;
    case kTolerance: return m_parameters || !settings.Generate;
    case kConvertDrawn: return m_convertEnabled;
    case kIgnoreSelectGroup: return m_selectGroupEnabled;
    case kEdgeToEdge:
    case kCentreToCentre:
    case kFinePitchSpacing:
    case kPerpendicular:
    case kParallel: return m_parameters || settings.DetectFinePitch;
    case kIgnoreSize: return m_parameters || settings.IgnoreSmallPads;
    case kPercent:
    case kAmount:
    case kCornerValue: return settings.RoundCorners;
    case kFixErrors: return !settings.Generate;
    default: return true;
    }
}

bool CPasteMaskDlg::IsVisible(int control) const { return control != kFixErrors || !settings.Generate; }

bool CPasteMaskDlg::IsChecked(int control) const
{
    switch (control) {
    case kTopMask: return m_top;
    case kBottomMask: return m_bottom;
    case kRoundCorners: return settings.RoundCorners;
    case kPercent: return settings.Percent;
    case kAmount: return !settings.Percent;
    case kDetectFinePitch: return settings.DetectFinePitch;
    case kEdgeToEdge: return settings.FinePitchEdgeToEdge;
    case kCentreToCentre: return !settings.FinePitchEdgeToEdge;
    case kIgnoreSmall: return settings.IgnoreSmallPads;
    case kIgnoreSelectGroup: return settings.IgnoreSelectGroup;
    case kConvertDrawn: return settings.ConvertDrawnMask;
    case kFixErrors: return settings.FixErrors;
    default: return false;
    }
}

void CPasteMaskDlg::SetChecked(int control, bool on)
{
    if (!IsEnabled(control))
        return;
    switch (control) {
    case kTopMask: m_top = on; break;
    case kBottomMask: m_bottom = on; break;
    case kRoundCorners: settings.RoundCorners = on; break;
    // The corner edit shows the value of the chosen mode.
    case kPercent:
        if (on) {
            settings.Percent = true;
            m_texts[kCornerValue] = Formatted(kCornerValue);
        }
        break;
    case kAmount:
        if (on) {
            settings.Percent = false;
            m_texts[kCornerValue] = Formatted(kCornerValue);
        }
        break;
    case kDetectFinePitch: settings.DetectFinePitch = on; break;
    // A radio button is only ever switched on; its partner goes off with it.
    case kEdgeToEdge: if (on) settings.FinePitchEdgeToEdge = true; break;
    case kCentreToCentre: if (on) settings.FinePitchEdgeToEdge = false; break;
    case kIgnoreSmall: settings.IgnoreSmallPads = on; break;
    case kIgnoreSelectGroup: settings.IgnoreSelectGroup = on; break;
    case kConvertDrawn: settings.ConvertDrawnMask = on; break;
    case kFixErrors: settings.FixErrors = on; break;
    default: break;
    }
}

void CPasteMaskDlg::PickDrillLayer(int layer) { m_texts[kDrillLayer] = layer >= 0 ? std::to_string(layer + 1) : "None"; }

int CPasteMaskDlg::CurrentDrillLayer() const
{
    long long n = 0;
    const std::string text = Text(kDrillLayer);
    if (text.empty() || !PmdOnlyOf(text, "0123456789+-") || !ParseInteger(text, n) || n < 1 || n > INT_MAX)
        return -1;
    return static_cast<int>(n - 1);
}

bool CPasteMaskDlg::OnOK()
{
    settings.Top = m_top;
    settings.Bottom = m_bottom;
    settings.ThruDrillLayer = CurrentDrillLayer();
    return true;
}
