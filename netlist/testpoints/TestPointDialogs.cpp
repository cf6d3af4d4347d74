/*
 * Fills the test-point dialogs from the shared settings, checks what the user entered and writes
 * it back on OK. A dialog copies settings into plain flags and texts when it is built, and its
 * Ok() returns false to stay open or stores the values. The settings live in
 * DefaultRecords().TestPoints, which also holds the map from D-code to probe code. Layer numbers
 * count from 0 in the settings and from 1 in the texts. The Layer field is shared state: it names
 * the current test layer, and both finding an active side and accepting the setup dialog change
 * it.
 */
#include "netlist/testpoints/TestPointDialogs.h"

#include <cstdio>
#include <memory>

#include "apertures/ApertureList.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "netlist/testpoints/TestPointSnap.h"
#include "platform/UiPort.h"

namespace {

// Bounds the stored codes and the rows of the probe table; the message in CProbeSetupDialog::Ok
// spells the same limit out as text, so the two change together.
constexpr int kProbeCodeMax = 12;

void TpdWarn(const std::string& text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// The number the text begins with; 0 for a text that is no number ("None").
int TpdNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long value = 0;
    // The cap is tested before a digit is added, so at most six significant digits are read and
    // the value cannot overflow: "1234567" gives 123456.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000; ++i)
        value = value * 10 + (text[i] - '0');
    return static_cast<int>(value);
}

// A decimal integer with an optional sign; false for anything else.
bool TpdInteger(const std::string& text, long& out)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    const size_t first = i;
    long value = 0;
    // Digits beyond the cap are consumed but not added, so a long number still counts as an
    // integer yet cannot overflow. "12345678" gives 1234567, which the probe range check then
    // refuses.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 1000000)
            value = value * 10 + (text[i] - '0');
    // Without a digit, as in an empty text or a lone "-", out is left untouched.
    if (i == first)
        return false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // Anything but blanks after the digits refuses the text, so "1.5" is not taken as 1.
    if (i != text.size())
        return false;
    out = negative ? -value : value;
    return true;
}

std::string TpdLayerText(const CLayerTable& table, int layer)
{
    // TpdNumber is the way back: "None" reads as 0 and "3" as 3, so subtracting one gives -1 for
    // no layer and 2 for the third.
    return table.IsValidLayer(layer, false) ? std::to_string(layer + 1) : std::string("None");
}

bool TpdMetric() { return GetDesignEnv().ViewMetric != 0; }

int TpdFromUser(const std::string& text)
{
    double v = 0;
    // The number is taken in the units of the view at the time of the call, and a text that does
    // not parse becomes 0, not an error.
    return ParseNumber(text, v) ? UserToDbUnits(v, TpdMetric()) : 0;
}

}  // namespace

// ---- Probe table and D-code map ----------------------------------------------------------------

std::vector<int> UsedProbeDcodes(const CApertureList& apertures)
{
    std::vector<int> out;
    // The walk goes up by D-code, which gives the rows of the probe setup dialog their order.
    for (int d = 0; d < kDCodeCount; ++d)
        if (apertures.GetAperture(d) && apertures.GetUseCount(d) > 0)
            out.push_back(d);
    return out;
}

void ResetProbeCodes(const CApertureList& apertures)
{
    auto& map = DefaultRecords().TestPoints.ProbeMap;
    map.clear();
    for (int d : UsedProbeDcodes(apertures))
        map[d] = 1;
}

bool SetProbeCode(int dcode, int probe)
{
    // The range check keeps the map to codes 1 to 12; the other writers of the map enter only 1.
    if (probe < 1 || probe > kProbeCodeMax)
        return false;
    DefaultRecords().TestPoints.ProbeMap[dcode] = probe;
    return true;
}

tagTESTPOINTSETTINGS& CurrentTestPointSettings() { return DefaultRecords().TestPoints; }

TestSideSettings* GetSide(tagTESTPOINTSETTINGS& settings, int layer)
{
    // The top is tried first, so it wins when both sides name the same layer. A negative number
    // matches neither side, even one whose own target is negative.
    for (TestSideSettings* side : {&settings.Top, &settings.Bottom})
        if (layer >= 0 && side->GetTargetLayer() == layer)
            return side;
    LogAssume("TestInfo", layer);
    return nullptr;
}

TestSideSettings* FirstActiveSide(const CLayerTable& table, tagTESTPOINTSETTINGS& settings)
{
    for (TestSideSettings* side : {&settings.Top, &settings.Bottom})
        if (side->Active && table.IsValidLayer(side->GetTargetLayer(), false)) {
            // Finding a side also moves the current test layer, so this is no mere query; when
            // neither side qualifies, Layer keeps its old value.
            settings.Layer = side->GetTargetLayer();
            return side;
        }
    return nullptr;
}

bool CurrentTestSideIsBottom(const tagTESTPOINTSETTINGS& settings)
{
    const int n = settings.Layer;
    // With top on 4 and bottom on 5, a current layer of 5 means bottom. With both on 4, a current
    // layer of 4 means top.
    return n >= 0 && n == settings.Bottom.GetTargetLayer() && n != settings.Top.GetTargetLayer();
}

void SetCurrentTestSide(tagTESTPOINTSETTINGS& settings, bool bottom)
{
    settings.Layer = (bottom ? settings.Bottom : settings.Top).GetTargetLayer();
}

bool CheckGeneratedLayers(const CLayerTable& table, tagTESTPOINTSETTINGS& settings, bool recordOnly,
                          bool snapRequired)
{
    // Leaves before Present is touched, so recording a command does not disturb the flag.
    if (recordOnly)
        return true;
    // Cleared first and set again by a side that has a filled layer; with both sides inactive it
    // stays false although the result is true.
    settings.Present = false;
    for (const TestSideSettings* side : {&settings.Top, &settings.Bottom}) {
        if (!side->Active)
            continue;
        const int n = side->GetTargetLayer();
        if (!table.IsValidLayer(n, false) || table.GetLayer(n)->IsEmpty(false)) {
            ReportError("Test Point layer not previously generated or is empty.", -3);
            return false;
        }
        settings.Present = true;
        if (!snapRequired)
            continue;
        // The slot is a reference to the side's owning pointer: assigning to it replaces what the
        // side held, while snap only borrows the object.
        std::unique_ptr<tagTEST_SNAP>& slot = TestSnapData(side == &settings.Bottom);
        tagTEST_SNAP* snap = CurrentTestSnap(table, *side);
        if (!snap) {
            slot = std::make_unique<tagTEST_SNAP>(table.GetLayer(n));
            snap = slot.get();
        }
        if (snap->SnappedCount() == 0) {
            ReportError("Test Point layer not snapped.", -3);
            return false;
        }
    }
    return true;
}

// ---- Generation check --------------------------------------------------------------------------

bool CheckGenerationSetup(const CLayerTable& table, const tagTESTPOINTSETTINGS& s, bool showMessages)
{
    // A macro gets no box here; GenerateTestPoints makes its own layer checks and logs its
    // refusals.
    if (GetDesignEnv().MacroRunning)
        return true;
    // Null means nothing is wrong so far. The top is judged first, so with faults on both sides
    // its text is the one shown, except that one text covers both outer layers missing.
    const char* refusal = nullptr;
    const bool topValid = table.IsValidLayer(s.Top.GetTargetLayer(), false);
    const bool bottomValid = table.IsValidLayer(s.Bottom.GetTargetLayer(), false);
    const bool hasTop = table.GetTopLayer() != nullptr;
    const bool hasBottom = table.GetBottomLayer() != nullptr;
    if (!topValid && !bottomValid)
        refusal = "Neither Top nor Bottom test point layers are specified,\ncorrect in Test Point Setup.";
    else if (s.Top.Active) {
        if (s.Bottom.Active && !hasTop && !hasBottom)
            refusal = "Test point generation for Top and Bottom layers, Top and Bottom layers do not exist,\n"
                      "assign layer types in Layer Setup.";
        else if (!hasTop)
            refusal = "Test point generation for Top layer, Top layer does not exist,\ncorrect in Test Point Setup.";
        else if (!topValid)
            refusal = "Top test point layer must be set\ncorrect in Test Point Setup.";
        else if (!s.Bottom.Active)
            return true;
    } else if (!s.Bottom.Active)
        refusal = "Neither Top nor Bottom side generation is active,\ncorrect in Test Point Setup.";
    // Only reached without a refusal when the bottom is active: either the top passed its checks
    // too, or the top is off.
    if (!refusal) {
        if (!hasBottom)
            refusal = "Test point generation for Bottom layer, Bottom layer does not exist,\n"
                      "correct in Test Point Setup.";
        else if (!bottomValid)
            refusal = "Bottom test point layer must be set\ncorrect in Test Point Setup.";
        else
            return true;
    }
    if (showMessages)
        TpdWarn(refusal);
    return false;
}

// ---- Test Setup --------------------------------------------------------------------------------

CTestSetupDialog::CTestSetupDialog(CLayerTable& table, tagTESTPOINTSETTINGS& settings)
    : m_table(table), m_settings(settings)
{
    flyingProbe = settings.FlyingProbe;
    const int topLayer = settings.Top.GetTargetLayer(), bottomLayer = settings.Bottom.GetTargetLayer();
    topLayerText = TpdLayerText(table, topLayer);
    bottomLayerText = TpdLayerText(table, bottomLayer);
    // A stored active flag is not enough: a side whose test layer is no longer valid opens
    // switched off, and its mask box likewise needs an existing mask layer.
    top = settings.Top.Active && table.IsValidLayer(topLayer, false);
    bottom = settings.Bottom.Active && table.IsValidLayer(bottomLayer, false);
    topMask = table.FindLayerByType(LT_MASK_TOP) && settings.Top.UseSolderMask;
    bottomMask = table.FindLayerByType(LT_MASK_BOT) && settings.Bottom.UseSolderMask;
    gridText = FormatCoord(settings.GridSize);
}

CTestSetupDialog::Enables CTestSetupDialog::GetEnables() const
{
    // The values are matched to the members of Enables by position, so their order must follow the
    // struct.
    return {top, top && m_table.FindLayerByType(LT_MASK_TOP) != nullptr, bottom,
            bottom && m_table.FindLayerByType(LT_MASK_BOT) != nullptr, !flyingProbe};
}

int CTestSetupDialog::PickPreselect(bool topSide) const
{
    return TpdNumber(topSide ? topLayerText : bottomLayerText) - 1;
}

bool CTestSetupDialog::TakePickedLayer(bool topSide, int number)
{
    // The picked number counts from 1 while the table counts from 0.
    if (!m_table.IsValidLayer(number - 1, false))
        return false;
    (topSide ? topLayerText : bottomLayerText) = std::to_string(number);
    return true;
}

bool CTestSetupDialog::Refuse(const char* text)
{
    // The text is kept for Refusal() as well as shown, and the constant false lets a check end
    // with "return Refuse(...)".
    m_refusal = text;
    TpdWarn(m_refusal);
    return false;
}

bool CTestSetupDialog::CheckTargetLayer(int number)
{
    if (!m_table.IsValidLayer(number, false))
        return Refuse("Invalid target layer.");
    const CLayer* layer = m_table.GetLayer(number);
    if (layer->IsCopperLayer())
        return Refuse("The test point target layer cannot be a conductive layer.");
    if (!layer->IsEmpty(true))
        return Refuse("The test point target layer must be empty.");
    return true;
}

bool CTestSetupDialog::StoreSide(bool topSide)
{
    TestSideSettings& side = topSide ? m_settings.Top : m_settings.Bottom;
    if (!(topSide ? top : bottom)) {
        // Only the flag is cleared; the target layer and mask choice stay stored for when the side
        // is switched on again.
        side.Active = false;
        return true;
    }
    const int number = TpdNumber(topSide ? topLayerText : bottomLayerText);
    // Zero stands for "None", an empty text and a text that does not begin with a number.
    if (number == 0)
        return Refuse(topSide ? "The top target layer must be specified when top side is active."
                              : "The bottom target layer must be specified when bottom side is active.");
    // The layer already chosen may hold its test points.
    if (number - 1 != side.GetTargetLayer() && !CheckTargetLayer(number - 1))
        return false;
    side.Active = true;
    side.SetTargetLayer(number - 1);
    // The mask is used only if its layer exists, whatever the box says.
    side.UseSolderMask = m_table.FindLayerByType(topSide ? LT_MASK_TOP : LT_MASK_BOT) && (topSide ? topMask : bottomMask);
    return true;
}

bool CTestSetupDialog::Ok()
{
    m_refusal.clear();
    if (!top && !bottom)
        return Refuse("At least one side, top or bottom, must be set active.");
    m_settings.FlyingProbe = flyingProbe;
    // The top goes first and a refusal stops the chain, so one OK shows one box.
    if (!StoreSide(true) || !StoreSide(false))
        return false;
    // With both sides active the top's layer becomes the current one.
    m_settings.Layer = top ? m_settings.Top.GetTargetLayer() : m_settings.Bottom.GetTargetLayer();
    m_settings.GridSize = TpdFromUser(gridText);
    // Only an empty map is filled, so probe codes already assigned survive another OK.
    if (m_settings.ProbeMap.empty())
        if (const CApertureList* apertures = m_table.GetApertureList())
            ResetProbeCodes(*apertures);
    return true;
}

// ---- Test Point Generation ---------------------------------------------------------------------

CTPGenerateDlg::CTPGenerateDlg(const CLayerTable& table, tagTESTPOINTSETTINGS& settings)
    : m_table(table), m_settings(settings)
{
    Reload();
}

bool CTPGenerateDlg::BothSidesActive() const { return m_settings.Top.Active && m_settings.Bottom.Active; }

void CTPGenerateDlg::Reload()
{
    const std::uint32_t o = m_settings.Options;
    // The two-sided options show as off while a side is inactive, though their bits in Options
    // stay set until OK writes them.
    const bool both = BothSidesActive();
    doubleSided = both && (o & kTestPointDoubleSided);
    throughBarrels = both && (o & kTestPointThroughBarrel);
    endsOnly = (o & kTestPointEnds) != 0;
    ignoreIsolated = (o & kTestPointExcludeIsolated) != 0;
    drillOffset = (o & kTestPointDrillOffset) != 0;
}

bool CTPGenerateDlg::Ok()
{
    if (!CheckGenerationSetup(m_table, m_settings, true))
        return false;
    std::uint32_t& o = m_settings.Options;
    // Changes one bit and leaves the others, so options this dialog does not show are kept.
    auto set = [&o](std::uint32_t bit, bool on) { o = on ? (o | bit) : (o & ~bit); };
    if (endsOnly) {
        set(kTestPointEnds, true);
        set(kTestPointDoubleSided, doubleSided);
        set(kTestPointThroughBarrel, throughBarrels);
    } else {
        // Probe Through Barrels outlives the switch to All.
        set(kTestPointEnds, false);
        set(kTestPointDoubleSided, false);
    }
    set(kTestPointExcludeIsolated, ignoreIsolated);
    set(kTestPointDrillOffset, drillOffset);
    return true;
}

// ---- Probe Setup -------------------------------------------------------------------------------

CProbeSetupDialog::CProbeSetupDialog(const CApertureList& apertures)
{
    auto& map = DefaultRecords().TestPoints.ProbeMap;
    for (int d : UsedProbeDcodes(apertures)) {
        // emplace leaves an existing code alone and returns the entry either way. The map is thus
        // completed as the dialog is built, before any OK.
        const int probe = map.emplace(d, 1).first->second;
        rows.push_back({d, std::to_string(probe)});
    }
}

std::string CProbeSetupDialog::DcodeText(int dcode) { return "D" + std::to_string(dcode); }

bool CProbeSetupDialog::Ok()
{
    for (const Row& row : rows) {
        long code = 0;
        // The text must be an integer in range before SetProbeCode is called, which is why its
        // result is not looked at.
        if (!TpdInteger(row.probe, code) || code <= 0 || code > kProbeCodeMax) {
            TpdWarn("Legal values are 1-12");
            return false;
        }
        SetProbeCode(row.dcode, static_cast<int>(code));
    }
    return true;
}

// ---- Probe Properties --------------------------------------------------------------------------

CProbeTableDlg::CProbeTableDlg()
{
    for (int code = 1; code <= kProbeCodeMax; ++code) {
        tagPROBEENTRY e;
        // A code without a table entry gets no row, and so OK does not write it either.
        if (GetProbeEntry(code, e))
            rows.push_back({code, LengthText(e.Diameter), LengthText(e.MaxDeflection), LengthText(e.Length)});
    }
}

std::string CProbeTableDlg::LengthText(int value) { return value == -1 ? "<undefined>" : FormatCoord(value); }

bool CProbeTableDlg::Ok()
{
    for (const Row& row : rows) {
        tagPROBEENTRY e;
        e.Diameter = TpdFromUser(row.diameter);
        e.MaxDeflection = TpdFromUser(row.deflection);
        e.Length = TpdFromUser(row.length);
        SetProbeEntry(row.code, e);
    }
    return true;
}
