/*
 * Keeps the state behind the solder-mask settings dialog: a working copy of the settings, the
 * texts of the edits and the rules for which controls are enabled. A context taken from the design
 * and the generate flag decide the starting state. Typed text stays apart from the settings until
 * KillFocus parses it, while check boxes and radio buttons change the settings at once. Controls
 * known to the common table are handled there first, and the switches here cover the rest.
 */
#include "fab/mask/SolderMaskDialog.h"

#include <string>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/mask/MaskDialogFields.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

constexpr CMaskDlgCommonControls kCommon{
    .maxErrors = CSolderMaskDlg::kMaxErrors,
    .tolerance = CSolderMaskDlg::kTolerance,
    .detectFinePitch = CSolderMaskDlg::kDetectFinePitch,
    .edgeToEdge = CSolderMaskDlg::kEdgeToEdge,
    .centreToCentre = CSolderMaskDlg::kCentreToCentre,
    .finePitchSpacing = CSolderMaskDlg::kFinePitchSpacing,
    .ignoreSmall = CSolderMaskDlg::kIgnoreSmall,
    .ignoreSize = CSolderMaskDlg::kIgnoreSize,
    .ignoreSelectGroup = CSolderMaskDlg::kIgnoreSelectGroup,
    .fixErrors = CSolderMaskDlg::kFixErrors,
};

}  // namespace

// Takes a snapshot, so layers or selections that change later do not alter a dialog already built
// from it. Whether a side was drawn is told by the caller, not read from the design.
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
    // Generating needs only the electrical layer of a side, while checking needs its mask layer as
    // well. A design with a top layer but no top mask therefore offers the top side for generating
    // and disables it for checking. Generating also turns FixErrors on, whatever the settings
    // passed in.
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
    // A disabled box refuses SetChecked, so a flag left on from earlier settings could not be
    // cleared by the user; it is dropped here.
    if (!m_selectGroupEnabled)
        settings.IgnoreSelectGroup = false;
    // Writes the texts directly, because SetText ignores disabled edits and would leave, for
    // instance, the fine-pitch spacing unfilled while detection is off.
    for (const int edit : {kMaxErrors, kDesired, kMinimum, kOpeningSpacing, kTraceSpacing, kTolerance,
                           kFinePitchSpacing, kIgnoreSize})
        m_texts.Set(edit, Formatted(edit));
}

// The one map from an edit to its setting, used for both formatting and parsing. It returns null
// for an edit that holds no length, which includes kMaxErrors, a plain count without units.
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
    // The tolerance is disabled when generating, so its edit is left blank instead of showing a
    // value that cannot be changed.
    if (edit == kTolerance && generate)
        return {};
    // The cast only lets this const method share LengthOf; the value is read and not written.
    const int* value = const_cast<CSolderMaskDlg*>(this)->LengthOf(edit);
    return value ? FormatCoord(*value) : std::string();
}

const char* CSolderMaskDlg::InvalidMessage(int edit)
{
    if (const char* common = kCommon.InvalidMessage(edit))
        return common;
    switch (edit) {
    case kDesired: return "Desired oversize is invalid, restored to original value.";
    case kMinimum: return "Minimum oversize is invalid, restored to original value.";
    case kOpeningSpacing: return "Mask opening spacing is invalid, restored to original value.";
    case kTraceSpacing: return "Mask opening to trace spacing is invalid, restored to original value.";
    default: return "";
    }
}

std::string CSolderMaskDlg::Text(int edit) const { return m_texts.Text(edit); }

void CSolderMaskDlg::SetText(int edit, const std::string& text)
{
    // Text for an unknown or disabled edit is dropped and the old text stays.
    if (m_texts.Has(edit) && IsEnabled(edit))
        m_texts.Set(edit, text);
}

bool CSolderMaskDlg::KillFocus(int edit)
{
    if (!m_texts.Has(edit) || !IsEnabled(edit))
        return true;
    const std::string text = m_texts.Text(edit);
    bool ok = false;
    if (edit == kMaxErrors)
        ok = MaskDlgTakeCount(text, settings.MaximumErrors);
    else if (int* value = LengthOf(edit))
        ok = MaskDlgTakeLength(text, *value);
    // Formatted is evaluated after the parse, so an accepted entry is passed on in the standard
    // format of the new value, not as it was typed.
    return m_texts.Finish(edit, ok, InvalidMessage(edit), Formatted(edit));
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
    // Read from the settings on each call, so ticking fine-pitch detection enables its controls
    // without further bookkeeping. Disabling them does not erase their values.
    case kFinePitchSpacing: return settings.DetectFinePitch;
    case kIgnoreSize: return settings.IgnoreSmallPads;
    case kResizing:
    case kShaving: return settings.FixErrors;
    default: return true;
    }
}

bool CSolderMaskDlg::IsChecked(int control) const
{
    // The return value tells whether the common table knows the control, and the tick itself comes
    // back in checked. An unticked common box thus still ends here with false.
    if (bool checked = false; kCommon.IsChecked(settings, control, checked))
        return checked;
    switch (control) {
    case kTopMask: return top;
    case kBottomMask: return bottom;
    case kConvertDrawn: return convertDrawnMask;
    // Both radio buttons are read from one flag, so exactly one of them shows as chosen.
    case kResizing: return !settings.FixByShaving;
    case kShaving: return settings.FixByShaving;
    default: return false;
    }
}

void CSolderMaskDlg::SetChecked(int control, bool on)
{
    // The order matters: a disabled control stops before the common table can change a setting.
    if (!IsEnabled(control) || kCommon.SetChecked(settings, control, on))
        return;
    switch (control) {
    case kTopMask: top = on; break;
    case kBottomMask: bottom = on; break;
    case kConvertDrawn: convertDrawnMask = on; break;
    // Turning a radio button off is ignored, and only the one turned on sets the flag. A change to
    // shaving gives the same result whether the off or the on call arrives first.
    case kResizing: if (on) settings.FixByShaving = false; break;
    case kShaving: if (on) settings.FixByShaving = true; break;
    default: break;
    }
}
