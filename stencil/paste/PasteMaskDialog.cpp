/*
 * Holds the state behind the paste mask dialog in its generate, optimize and parameters forms,
 * working on its own copy of the settings. ContextOf gathers what the design offers, and the
 * constructor turns that into enabled controls, checks and starting texts. Typed text goes in
 * through SetText and reaches the settings when KillFocus accepts it; check boxes act through
 * SetChecked. The two sides and the drill layer are kept apart until OnOK writes them.
 */
#include "stencil/paste/PasteMaskDialog.h"

#include <climits>
#include <string>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "fab/mask/MaskDialogFields.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace {

// InvalidMessage spells out the same range in its text, so a change of either limit must be made
// there as well.
constexpr int kPmdMinPercent = 1;
constexpr int kPmdMaxPercent = 50;

// Tells the shared mask dialog code which control numbers this dialog uses. InvalidMessage,
// IsChecked and SetChecked ask it first, and their own switches handle the controls it doesn't
// take.
constexpr CMaskDlgCommonControls kCommon{
    .maxErrors = CPasteMaskDlg::kMaxErrors,
    .tolerance = CPasteMaskDlg::kTolerance,
    .detectFinePitch = CPasteMaskDlg::kDetectFinePitch,
    .edgeToEdge = CPasteMaskDlg::kEdgeToEdge,
    .centreToCentre = CPasteMaskDlg::kCentreToCentre,
    .finePitchSpacing = CPasteMaskDlg::kFinePitchSpacing,
    .ignoreSmall = CPasteMaskDlg::kIgnoreSmall,
    .ignoreSize = CPasteMaskDlg::kIgnoreSize,
    .ignoreSelectGroup = CPasteMaskDlg::kIgnoreSelectGroup,
    .fixErrors = CPasteMaskDlg::kFixErrors,
};

bool PmdIsNcLayer(const CLayerTable& design, int n)
{
    // The index is tested before GetLayer because ContextOf also passes the drill layer stored in
    // the environment, which need not exist in this design.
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
    // The rows number layers from 1, as the drill layer edit does: the layer at index 3 is listed
    // as "4" and its name.
    for (int i = 0; i < design.GetCount(); ++i)
        if (PmdIsNcLayer(design, i))
            c.drillLayerRows.push_back(std::to_string(i + 1) + " " + design.GetLayer(i)->GetName());
    // The first netlist's drill layer is preferred if it is an NC layer of this design; otherwise
    // the first NC layer is taken. The search stops once drillLayer is no longer negative, and
    // with no NC layer it keeps its starting value.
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
    // Generate needs just the copper layer of a side, while Optimize needs the copper and its
    // paste layer. Generate also forces repairs on, and its fix control is hidden and disabled to
    // match.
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
    // Taken before the parameters form enables everything below, so there a side without its
    // layers can be checked but starts unchecked.
    m_top = m_topEnabled;
    m_bottom = m_bottomEnabled;
    m_selectGroupEnabled = c.selectGroupHasItems;
    // With an empty select group the setting is dropped, in the parameters form too, although its
    // control is enabled there.
    if (!m_selectGroupEnabled)
        settings.IgnoreSelectGroup = false;
    if (m_parameters) {
        m_topEnabled = m_bottomEnabled = m_convertEnabled = m_selectGroupEnabled = true;
    }
    m_texts.Set(kDrillLayer, c.drillLayer >= 0 ? std::to_string(c.drillLayer + 1) : "None");
    // Done last, because Formatted reads the settings as adjusted above.
    for (const int edit : {kMaxErrors, kUndersize, kTolerance, kFinePitchSpacing, kPerpendicular, kParallel,
                           kIgnoreSize, kCornerValue})
        m_texts.Set(edit, Formatted(edit));
}

const char* CPasteMaskDlg::Caption() const
{
    // The parameters form has its own caption whichever way Generate is set.
    if (m_parameters)
        return kParametersCaption;
    return settings.Generate ? kGenerateCaption : kOptimizeCaption;
}

// Gives the place in the settings where an edit's length is kept, so KillFocus can write through
// it. Null means the edit holds no length, which is also true of the corner value in percent mode.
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
    // The cast lets a const method share LengthOf; the value is only read here.
    const int* value = const_cast<CPasteMaskDlg*>(this)->LengthOf(edit);
    return value ? FormatCoord(*value) : std::string();
}

const char* CPasteMaskDlg::InvalidMessage(int edit) const
{
    if (const char* common = kCommon.InvalidMessage(edit))
        return common;
    switch (edit) {
    case kUndersize: return "Desired undersize is invalid, restored to original value.";
    case kPerpendicular: return "Fine pitch pad perpendicular undersize is invalid, restored to original value.";
    case kParallel: return "Fine pitch pad parallel undersize is invalid, restored to original value.";
    case kCornerValue:
        return settings.Percent
            ? "Round corner percent value is invalid (valid range is 1 to 50), restored to original value."
            : "Round corner amount value is invalid, restored to original value.";
    default: return "";
    }
}

std::string CPasteMaskDlg::Text(int edit) const { return m_texts.Text(edit); }

void CPasteMaskDlg::SetText(int edit, const std::string& text)
{
    // Stores the raw text without parsing it. Text for a disabled edit or for a control without
    // text is dropped.
    if (m_texts.Has(edit) && IsEnabled(edit))
        m_texts.Set(edit, text);
}

bool CPasteMaskDlg::KillFocus(int edit)
{
    // The drill layer is left alone here, as CurrentDrillLayer interprets its text later. True
    // means there was nothing to object to.
    if (!m_texts.Has(edit) || !IsEnabled(edit) || edit == kDrillLayer)
        return true;
    const std::string text = m_texts.Text(edit);
    bool ok = false;
    if (edit == kMaxErrors) {
        ok = MaskDlgTakeCount(text, settings.MaximumErrors);
    } else if (edit == kCornerValue && settings.Percent) {
        // Parsed into a local, so a refused entry leaves PercentValue as it was: 50 is taken,
        // while 51 or an empty text is not.
        int n = 0;
        if ((ok = !text.empty() && MaskDlgParseWhole(text, "0123456789", kPmdMinPercent, kPmdMaxPercent, n)))
            settings.PercentValue = n;
    } else if (int* value = LengthOf(edit)) {
        ok = MaskDlgTakeLength(text, *value);
    }
    // Formatted runs after the settings were updated, so an accepted entry is passed on in its
    // standard form and a refused one as the value still held.
    return m_texts.Finish(edit, ok, InvalidMessage(edit), Formatted(edit));
}

// SetText, KillFocus and SetChecked all ask this first, so a disabled control ignores input as
// well as looking disabled.
bool CPasteMaskDlg::IsEnabled(int control) const
{
    switch (control) {
    case kTopMask: return m_topEnabled;
    case kBottomMask: return m_bottomEnabled;
    // The tolerance belongs to Optimize; the parameters form opens it regardless.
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
    // The corner controls follow RoundCorners even in the parameters form, unlike the fine-pitch
    // and small-pad groups.
    case kCornerValue: return settings.RoundCorners;
    case kFixErrors: return !settings.Generate;
    default: return true;
    }
}

bool CPasteMaskDlg::IsVisible(int control) const { return control != kFixErrors || !settings.Generate; }

bool CPasteMaskDlg::IsChecked(int control) const
{
    // The return value says whether the shared code knows the control; its state comes back in
    // checked.
    if (bool checked = false; kCommon.IsChecked(settings, control, checked))
        return checked;
    switch (control) {
    case kTopMask: return m_top;
    case kBottomMask: return m_bottom;
    case kRoundCorners: return settings.RoundCorners;
    case kPercent: return settings.Percent;
    case kAmount: return !settings.Percent;
    case kConvertDrawn: return settings.ConvertDrawnMask;
    default: return false;
    }
}

void CPasteMaskDlg::SetChecked(int control, bool on)
{
    if (!IsEnabled(control) || kCommon.SetChecked(settings, control, on))
        return;
    switch (control) {
    // The sides stay in m_top and m_bottom, and settings.Top and settings.Bottom don't follow
    // until OnOK.
    case kTopMask: m_top = on; break;
    case kBottomMask: m_bottom = on; break;
    case kRoundCorners: settings.RoundCorners = on; break;
    // The corner edit shows the value of the chosen mode.
    case kPercent:
        // Percent and amount exclude each other through one flag, so switching one off by itself
        // does nothing; the mode changes when the other is switched on.
        if (on) {
            settings.Percent = true;
            // The mode must be set first, since Formatted chooses by it. The amount is kept
            // meanwhile and comes back when that mode is chosen again.
            m_texts.Set(kCornerValue, Formatted(kCornerValue));
        }
        break;
    case kAmount:
        if (on) {
            settings.Percent = false;
            m_texts.Set(kCornerValue, Formatted(kCornerValue));
        }
        break;
    case kConvertDrawn: settings.ConvertDrawnMask = on; break;
    default: break;
    }
}

void CPasteMaskDlg::PickDrillLayer(int layer)
{
    // Takes an index from 0 and shows it from 1: layer 2 appears as "3", and a negative index as
    // "None".
    m_texts.Set(kDrillLayer, layer >= 0 ? std::to_string(layer + 1) : "None");
}

int CPasteMaskDlg::CurrentDrillLayer() const
{
    long long n = 0;
    const std::string text = Text(kDrillLayer);
    // "None" fails the character test and gives -1, as do an empty text and "0". "3" gives index
    // 2. The INT_MAX bound keeps the cast below from cutting the number short.
    if (text.empty() || !MaskDlgOnlyOf(text, "0123456789+-") || !ParseInteger(text, n) || n < 1 || n > INT_MAX)
        return -1;
    return static_cast<int>(n - 1);
}

bool CPasteMaskDlg::OnOK()
{
    // The lengths and counts aren't parsed here: an edit's text must have gone through KillFocus
    // to be in the settings.
    settings.Top = m_top;
    settings.Bottom = m_bottom;
    settings.ThruDrillLayer = CurrentDrillLayer();
    return true;
}
