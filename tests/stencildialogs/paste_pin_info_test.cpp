// The Paste page's pin information headless: sizes of the paste flashes turned a quarter, the
// area percentage of the paste on its pad, the stencil measures, the pin pop-up menu, fixed gaps
// with their questions, and the justification computed from a spacing (Cancel restoring it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PreviewFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "assembly/footprints/PasteShapes.h"
#include "model/GerberItems.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/PastePinInfo.h"
#include "stencil/dialogs/PasteShapePanel.h"
#include "stencil/dialogs/PasteShapeSets.h"

namespace {

// Checks the paste texts, pin menu, fixed gaps and computed justification on a small footprint,
// without any window on screen. Make() builds the pins, the shape set and the panel, the functions
// under test work on the panel or the footprint, and the two gap dialogs are played by the
// scripted class here, which records what it was offered and returns preset answers. Lengths are
// in units of 100000 to the millimetre. The panel doesn't watch the pins, so a selection changed
// directly on them has to be reported to it.
class ScriptedGapWindows : public IPasteGapWindows {
public:
    // Records the offered gap before overwriting it, and changes it only for kGapOk. Cancel and
    // Remove return with the caller's value untouched.
    int RunFixedGap(bool existing, int& gap) override
    {
        calls.push_back({existing, gap});
        if (answer == kGapOk)
            gap = value;
        return answer;
    }
    // Writes method and spacing back even when compute is false, so the caller can't rely on the
    // values being unchanged after Cancel and has to go by the result.
    bool RunComputeJustification(int& m, int& s) override
    {
        shownMethod = m;
        shownSpacing = s;
        m = method;
        s = spacing;
        return compute;
    }
    struct Call {
        bool existing;
        int gap;
    };
    std::vector<Call> calls;
    int answer = kGapOk;
    int value = 0;
    bool compute = true;
    // The shown values start at -1, which a dialog that was never run would leave in place.
    int method = 0, spacing = 0, shownMethod = -1, shownSpacing = -1;
};

class PastePinInfoTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        HeadlessUiPort().Clear();
        ResetShapeQuestions();
        m_oldSettings = SettingsPath();
        m_settings = std::filesystem::temp_directory_path() / ("pininfo-" + std::to_string(getpid()) + ".ini");
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        // The design environment is global, so a whole copy is kept here and put back in TearDown.
        // The expected texts depend on the millimetre units and the precision of 4 set below.
        m_env = GetDesignEnv();
        GetDesignEnv().Units = kUnitMillimetre;
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Precision = 4;
        // The last gap used is kept between calls and offered for the next new gap, so each test
        // starts from the same 50800.
        LastFixedGap() = 50800;
        SetPasteGapWindows(&m_windows);
    }
    void TearDown() override
    {
        // m_windows is a member of the fixture and dies with it, so the global pointer is cleared
        // first.
        SetPasteGapWindows(nullptr);
        // The panel was built on the fixture's library and must be gone before the base class
        // takes that down.
        m_panel.reset();
        GetDesignEnv() = m_env;
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
        ResetShapeQuestions();
        HeadlessUiPort().Clear();
        PreviewTest::TearDown();
    }
    // Pins at the x positions with w x h pads, named 1, 2, ...; the shape (of set "SET") on every
    // pin; the pins given selected.
    CPasteShapePanel& Make(const std::vector<int>& xs, int w, int h, const CStencilShape& shape,
                           const std::vector<int>& selected)
    {
        const int pad = Pad(w, h);
        std::vector<CPin> pins;
        for (size_t i = 0; i < xs.size(); ++i) {
            pins.push_back(PinAt(xs[i], 0, pad));
            // Pin names count from 1 while indexes count from 0, so the pin at index 1 appears as
            // "2" in the messages.
            pins.back().name = StringId(std::to_string(i + 1));
        }
        m_fp = Show(std::move(pins));
        m_fp->Rename("FP");
        auto set = std::make_unique<CStencilShapeSet>("SET");
        auto s = std::make_unique<CStencilShape>();
        *s = shape;
        // The name is set after the copy, which would otherwise overwrite it with the name of the
        // shape passed in.
        s->name = StringId("S");
        set->shapes.push_back(std::move(s));
        m_library->shapeSets.push_back(std::move(set));
        // Each pin refers to its shape by set name and shape name, so the set is added to the
        // library under those names first.
        for (int i = 0; i < m_fp->GetPinCount(); ++i)
            SetFootPrintPinShape(*m_fp, i, m_setName, StringId("S"));
        for (int i : selected)
            m_fp->pins[static_cast<size_t>(i)].SetSelected(true);
        m_panel = std::make_unique<CPasteShapePanel>(*m_library);
        m_panel->SetWorkingSet(m_setName);
        m_panel->SetCurrent(m_fp, nullptr);
        // The pins were selected directly above, so the panel has to be told before it has a
        // current shape.
        m_panel->OnPinSelectionChanged();
        return *m_panel;
    }
    // A shape whose width and height are absolute, so the paste keeps this size whatever pad it
    // lies on. SetKindDefaults runs first so that it can't undo the two measures.
    static CStencilShape Fixed(StencilShapeKind kind, int w, int h)
    {
        CStencilShape s;
        s.SetKindDefaults(kind, false, true, true);
        s.Mod(kModHeight).method = kModAbsolute;
        s.Mod(kModHeight).absolute = h;
        s.Mod(kModWidth).method = kModAbsolute;
        s.Mod(kModWidth).absolute = w;
        return s;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    const STRID m_setName = StringId("SET");
    std::filesystem::path m_settings;
    std::string m_oldSettings;
    tagDESIGNENV m_env;
    ScriptedGapWindows m_windows;
    CFootPrint* m_fp = nullptr;
    std::unique_ptr<CPasteShapePanel> m_panel;
};

TEST_F(PastePinInfoTest, SizesTurnedAQuarterCountAsOne)
{
    CPasteShapePanel& p = Make({0, 300000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {0, 1});
    CDbFlash wide(TPt<int>(0, 0), Pad(100000, 50000));
    // A 50000 x 100000 pad turned by 90000, a quarter turn, covers the same area as the wide one,
    // so both report width 1 and height 0.5.
    CDbFlash turned(TPt<int>(0, 0), Pad(50000, 100000, 90000));
    // The same measures without the turn stand upright, which makes this a different size from the
    // wide flash.
    CDbFlash tall(TPt<int>(0, 0), Pad(50000, 100000));
    const std::string same = PasteInfoLine3(p, {&wide, &turned});
    EXPECT_EQ(same.rfind("Paste: Width: 1, Height: 0.5", 0), 0u) << same;
    EXPECT_EQ(PasteInfoLine3(p, {&wide, &tall}), "Mulitple pins selected with different sizes");
    EXPECT_EQ(PasteInfoLine3(p, {}), "");
}

TEST_F(PastePinInfoTest, TheAreaTextComparesThePasteWithItsPad)
{
    CPasteShapePanel& p = Make({0, 300000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {0});
    // The paste covers 80000 x 60000 of a 100000 x 100000 pad: 4.8 of 10 thousand million square
    // units, or 48%.
    EXPECT_EQ(PasteAreaText(p), "Area: 48%");
    CDbFlash flash(TPt<int>(0, 0), Pad(80000, 60000));
    const std::string line = PasteInfoLine3(p, {&flash});
    EXPECT_NE(line.find(", Area: 48%, Min Gap: "), std::string::npos) << line;

    m_fp->pins[0].SetSelected(false);
    // Without this call the panel would still hold the shape of the pin that has just been
    // deselected.
    p.OnPinSelectionChanged();
    EXPECT_EQ(PasteAreaText(p), "No shape selected");
    EXPECT_EQ(PasteInfoLine4(p), "");
}

TEST_F(PastePinInfoTest, TheMeasuresOfARoundPaste)
{
    CPasteShapePanel& p = Make({0, 500000}, 300000, 300000, Fixed(kShapeRound, 254000, 254000), {0});
    ASSERT_EQ(PasteMeasureThickness(p), 12700);
    const std::string line = PasteInfoLine4(p);
    EXPECT_EQ(line.rfind("Pin 1: Volume: ", 0), 0u) << line;
    // The paste is 254000 across and the stencil 12700 thick. The aspect ratio is 254000 / 12700 =
    // 20. The area ratio divides the opening by its wall, which for a circle is the diameter over
    // four times the thickness: 254000 / 50800 = 5.
    EXPECT_NE(line.find(", Area Ratio: 5, Aspect Ratio: 20"), std::string::npos) << line;
    // Compares the end of the line, so nothing may follow the aspect ratio.
    EXPECT_EQ(line.substr(line.size() - std::string(", Area Ratio: 5, Aspect Ratio: 20").size()),
              ", Area Ratio: 5, Aspect Ratio: 20");
}

TEST_F(PastePinInfoTest, ThePinMenuOfThePastePage)
{
    CPasteShapePanel& p = Make({0, 300000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {});
    (void)p;
    std::vector<int> ids;
    // Asked with no pin clicked and none selected. The zeros among the expected numbers are
    // entries too, standing between groups of commands.
    for (const PastePinMenuEntry& e : PastePinMenu(m_fp, nullptr, true))
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{40002, 40003, 40004, 0, 40009, 40010, 40011, 40012, 0, 40013, 0, 40030, 40031,
                                     40029, 40036}));
    m_fp->pins[1].pasteJustification = 3;
    m_fp->pins[1].pasteOffset = TPt<int>(10000, -20000);
    m_fp->pins[1].side = 2;
    // Both start as false, so the checks after the loop also fail if the menu lacks one of the two
    // entries.
    bool top = false, right = false;
    for (const PastePinMenuEntry& e : PastePinMenu(m_fp, &m_fp->pins[1], false)) {
        if (e.id == 40017) {
            // The text shows the clicked pin's own offset in millimetres with four decimals: 10000
            // becomes 0.1000 and -20000 becomes -0.2000.
            EXPECT_EQ(e.text, "Top (0.1000, -0.2000)");
            top = e.checked;
        }
        if (e.id == 40026)
            right = e.checked;
        if (e.id == 40014) {
            EXPECT_FALSE(e.checked);
        }
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(right);
}

TEST_F(PastePinInfoTest, AFixedGapNeedsTwoPins)
{
    Make({0, 300000, 600000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {0});
    const std::string warning =
        "Two pins must be provided to set a fixed gap between the paste shapes assigned to the pins, either by "
        "having two pins selected or by having one pin selected and right clicking on a second pin.";
    // The clicked pin is the selected one, so it doesn't count as a second pin.
    EXPECT_FALSE(SetPasteFixedGap(*m_fp, m_setName, &m_fp->pins[0]));
    EXPECT_FALSE(SetPasteFixedGap(*m_fp, m_setName, nullptr));
    m_fp->pins[1].SetSelected(true);
    // Two pins are selected and a third is clicked, which leaves the pair unclear and brings the
    // same warning as too few pins.
    EXPECT_FALSE(SetPasteFixedGap(*m_fp, m_setName, &m_fp->pins[2]));
    EXPECT_EQ(Texts(), (std::vector<std::string>{warning, warning, warning}));
    EXPECT_TRUE(m_windows.calls.empty());
}

TEST_F(PastePinInfoTest, ANewGapReplacesTheOtherGapOfAPinAfterTheQuestion)
{
    Make({0, 300000, 600000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {0});
    // The gap joins indexes 1 and 2, the pins named 2 and 3 in the question. The new gap is to
    // join indexes 0 and 1, so they clash on the pin at index 1.
    m_fp->SetFixedGap(m_setName, 40000, 1, 2);
    m_windows.value = 30000;
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(SetPasteFixedGap(*m_fp, m_setName, &m_fp->pins[1]));
    // Cancelling the question keeps the old gap, and the gap window isn't opened.
    ASSERT_EQ(m_fp->fixedGaps.size(), 1u);
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(SetPasteFixedGap(*m_fp, m_setName, &m_fp->pins[1]));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Delete existing fixed gap between pins 2 and 3?",
                                                 "Delete existing fixed gap between pins 2 and 3?"}));
    // Two attempts but a single call: the question comes first, and only OK leads on to the
    // window.
    ASSERT_EQ(m_windows.calls.size(), 1u);
    EXPECT_FALSE(m_windows.calls[0].existing);
    // A new gap starts from the last one used, not from the 40000 of the gap being replaced.
    EXPECT_EQ(m_windows.calls[0].gap, 50800);
    ASSERT_EQ(m_fp->fixedGaps.size(), 1u);
    EXPECT_EQ(m_fp->fixedGaps[0].pinA, 0);
    EXPECT_EQ(m_fp->fixedGaps[0].pinB, 1);
    EXPECT_EQ(m_fp->fixedGaps[0].gap, 30000);
    EXPECT_EQ(LastFixedGap(), 30000);
}

TEST_F(PastePinInfoTest, AnExistingGapIsEditedOrRemoved)
{
    Make({0, 300000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {0, 1});
    m_fp->SetFixedGap(m_setName, 40000, 0, 1);
    struct Case {
        int answer;
        int value;
        bool changed;
        size_t gaps;
    };
    // The cases run on one footprint and build on each other. Cancel keeps 40000, OK with the same
    // 40000 counts as no change, 45000 replaces it, and Remove leaves no gap.
    const Case cases[] = {{kGapCancel, 0, false, 1}, {kGapOk, 40000, false, 1}, {kGapOk, 45000, true, 1},
                          {kGapRemove, 0, true, 0}};
    for (const Case& c : cases) {
        m_windows.answer = c.answer;
        m_windows.value = c.value;
        EXPECT_EQ(SetPasteFixedGap(*m_fp, m_setName, nullptr), c.changed) << c.answer << " " << c.value;
        EXPECT_EQ(m_fp->fixedGaps.size(), c.gaps);
        EXPECT_TRUE(m_windows.calls.back().existing);
    }
    // The fourth window is offered what the third case stored.
    EXPECT_EQ(m_windows.calls[3].gap, 45000);
    // The existing gap joins the same two pins, so no question about deleting it is asked.
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PastePinInfoTest, TheSpanOfEachMethod)
{
    const TPt<int> size(100000, 50000);
    // Method 0 measures between the inner edges: 300000 between centres less half a width of
    // 100000 on either side leaves 200000. In the next case the shapes overlap, and the span is 0
    // instead of negative.
    EXPECT_EQ(JustificationSpan(0, size, {0, 0}, {300000, 0}), 200000);
    EXPECT_EQ(JustificationSpan(0, size, {0, 0}, {50000, 0}), 0);
    // Method 1 measures between the centres: sides of 300000 and 400000 give a diagonal of 500000.
    EXPECT_EQ(JustificationSpan(1, size, {0, 0}, {300000, 400000}), 500000);
    // Method 2 measures between the outer edges: 300000 plus half a width on either side is
    // 400000.
    EXPECT_EQ(JustificationSpan(2, size, {0, 0}, {300000, 0}), 400000);
    // The nearest corners are (10, 10) and (13, 14), so the distance is that of a 3 by 4 triangle,
    // 5.
    EXPECT_EQ(PasteRectDistance(TRct<int>(0, 0, 10, 10), TRct<int>(13, 14, 20, 20)), 5);
}

TEST_F(PastePinInfoTest, InnerEdgesGiveHalfTheDifferenceToTheSpacing)
{
    struct Case {
        int apart;  // between the paste rectangles
        int spacing;
        int offset;
    };
    // Each paste takes half of the change: (200000 - 100000) / 2 = 50000. When the wanted spacing
    // is larger than the present one, the offset turns negative: (100000 - 200000) / 2 = -50000.
    const Case cases[] = {{200000, 100000, 50000}, {100000, 200000, -50000}};
    for (const Case& c : cases) {
        // Make() adds another set named "SET" on every call, and two sets of one name would make
        // the lookup below ambiguous.
        m_library->shapeSets.clear();
        CStencilShape shape = Fixed(kShapeRectangle, 100000, 100000);
        shape.useJustification = true;  // "Compute..." is enabled with the justification group
        CPasteShapePanel& p = Make({0, 100000 + c.apart}, 100000, 100000, shape, {0, 1});
        m_windows.method = 0;
        m_windows.spacing = c.spacing;
        EXPECT_TRUE(ComputePasteJustification(p));
        EXPECT_EQ(p.EditShape().justifyOffset, c.offset);
        EXPECT_FALSE(p.EditShape().justifyByPercent);
        // The result has to reach the shape in the library's set as well as the panel's editing
        // copy, so both are checked.
        const CStencilShape* stored = FindShapeSet(m_library->shapeSets, m_setName)->FindShape(StringId("S"));
        EXPECT_EQ(stored->justifyOffset, c.offset);
        EXPECT_EQ(AppSettings().GetInt(kPastePageSection, "Compute Justification Spacing:", 0), c.spacing);
    }
    // The second run was offered 100000, the spacing saved by the first, so the setting is read
    // back as the next proposal.
    EXPECT_EQ(m_windows.shownSpacing, 100000);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PastePinInfoTest, CancelLeavesTheJustificationAsItWas)
{
    CStencilShape shape = Fixed(kShapeRectangle, 100000, 100000);
    shape.useJustification = true;
    // These values differ from what a computation leaves behind, such as justifyByPercent, which
    // becomes false, so a partial restore would show.
    shape.justifyInward = false;
    shape.justifyByPercent = true;
    shape.justifyPercent = 12.5;
    shape.justifyOffset = 777;
    CPasteShapePanel& p = Make({0, 300000}, 100000, 100000, shape, {0, 1});
    m_windows.compute = false;
    EXPECT_FALSE(ComputePasteJustification(p));
    EXPECT_EQ(m_windows.shownMethod, 0);
    // The settings file is new for this test, so these are the proposals used when nothing has
    // been stored: method 0 and a spacing of 2500000.
    EXPECT_EQ(m_windows.shownSpacing, 2500000);
    const CStencilShape* stored = FindShapeSet(m_library->shapeSets, m_setName)->FindShape(StringId("S"));
    // The cast gives both entries the same pointer type, which the braced list needs. The copy
    // being edited and the stored shape must both be as before.
    for (const CStencilShape* s : {static_cast<const CStencilShape*>(&p.EditShape()), stored}) {
        EXPECT_FALSE(s->justifyInward);
        EXPECT_TRUE(s->justifyByPercent);
        EXPECT_DOUBLE_EQ(s->justifyPercent, 12.5);
        EXPECT_EQ(s->justifyOffset, 777);
    }
}

TEST_F(PastePinInfoTest, TheComputationWantsTwoPinsWithoutFixedGaps)
{
    CPasteShapePanel& p = Make({0, 300000, 600000}, 100000, 100000, Fixed(kShapeRectangle, 80000, 60000), {0});
    EXPECT_FALSE(ComputePasteJustification(p));
    m_fp->pins[1].SetSelected(true);
    m_fp->pins[2].SetSelected(true);
    // The panel learns here that three pins are selected, so the next refusal is for too many
    // pins.
    p.OnPinSelectionChanged();
    EXPECT_FALSE(ComputePasteJustification(p));
    m_fp->pins[2].SetSelected(false);
    p.OnPinSelectionChanged();
    // Only one of the two selected pins, the one named 2, is part of this gap, so the message
    // names that pin alone.
    m_fp->SetFixedGap(m_setName, 40000, 1, 2);
    EXPECT_FALSE(ComputePasteJustification(p));
    // This gap joins the two selected pins themselves, which brings the message for both.
    m_fp->SetFixedGap(m_setName, 40000, 0, 1);
    EXPECT_FALSE(ComputePasteJustification(p));
    // The four texts stand in the order of the four refused calls, one for each.
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{
                  "Two pins must be selected, the justification is computed between the two selected pins.",
                  "Only two pins may be selected, the justification is computed between the two selected pins.",
                  "Pin 2 has a fixed gap setting, no other justification is permitted.",
                  "Both of the selected pins has a fixed gap setting, no other justification is permitted."}));
}

}  // namespace
