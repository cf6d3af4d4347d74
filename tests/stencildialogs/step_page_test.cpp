// The footprint window's Step page headless: the boxes without shape sets, the option rules of
// the four clearances, refused values, Apply on an imported area, the thickness taken at once,
// Delete's report, and the thickness table written by OK only.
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
#include "assembly/footprints/StepArea.h"
#include "layers/LayerTable.h"
#include "layers/StencilSteps.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/StepPage.h"
#include "stencil/steps/StepMarks.h"

namespace {

// Drives a headless CStepPage without its list: Make builds one footprint with two pins,
// optionally a shape set with paste shapes, and makes the footprint current on a new page. The
// tests then change options through the page's calls and compare its texts and flags with the step
// records, the messages shown and the design's thickness table. The units, the settings path and
// the table dialog hook are shared beyond the page, so SetUp and TearDown set and restore them.
class StepPageTest : public PreviewTest {
protected:
    // The environment is copied before it is changed, so TearDown can put it back. Millimetres and
    // a fixed precision make typed values such as "0.5" convert the same way in each run.
    void SetUp() override
    {
        PreviewTest::SetUp();
        HeadlessUiPort().Clear();
        m_oldSettings = SettingsPath();
        m_settings = std::filesystem::temp_directory_path() / ("steppage-" + std::to_string(getpid()) + ".ini");
        std::filesystem::remove(m_settings);
        SetSettingsPath(m_settings.string());
        m_env = GetDesignEnv();
        GetDesignEnv().Units = kUnitMillimetre;
        GetDesignEnv().ViewMetric = 1;
        GetDesignEnv().Precision = 4;
        // An empty table means that every thickness a test counts is one it added itself.
        m_table->stepThicknesses.clear();
    }
    // The hook is cleared so that one test's table dialog cannot run in another, and the page is
    // destroyed before the table and library it was built on.
    void TearDown() override
    {
        SetStepTableDialog(nullptr);
        m_page.reset();
        m_table->stepThicknesses.clear();
        GetDesignEnv() = m_env;
        SetSettingsPath(m_oldSettings);
        std::filesystem::remove(m_settings);
        HeadlessUiPort().Clear();
        PreviewTest::TearDown();
    }
    // Two pins; with a set "SET" holding shape "S" on both pins when withShape.
    CStepPage& Make(bool withSet = true, bool withShape = true)
    {
        // Call this once per SetUp: each call with a set adds another "SET" to the library. A
        // table entry a test needs must be pushed before the call, because the page works on its
        // own copy of the thicknesses.
        const int pad = Pad(100000, 100000);
        m_fp = Show({PinAt(0, 0, pad), PinAt(300000, 0, pad)});
        m_fp->Rename("FP");
        if (withSet) {
            auto set = std::make_unique<CStencilShapeSet>("SET");
            auto s = std::make_unique<CStencilShape>();
            s->SetKindDefaults(kShapeRectangle, false, true, true);
            s->name = StringId("S");
            set->shapes.push_back(std::move(s));
            m_library->shapeSets.push_back(std::move(set));
            if (withShape)
                for (int i = 0; i < m_fp->GetPinCount(); ++i)
                    SetFootPrintPinShape(*m_fp, i, m_set, StringId("S"));
        }
        m_page = std::make_unique<CStepPage>(*m_table, *m_library);
        // The boxes are filled before the footprint becomes current, so that its record is looked
        // up for a chosen shape set.
        m_page->FillShapeSets();
        m_page->MakeFootPrintCurrent(m_fp);
        return *m_page;
    }
    // The texts come in the order shown and pile up until Clear, so a test clears the port before
    // it checks the next message.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : HeadlessUiPort().Messages())
            out.push_back(m.request.text);
        return out;
    }

    const STRID m_set = StringId("SET");
    std::filesystem::path m_settings;
    std::string m_oldSettings;
    tagDESIGNENV m_env;
    CFootPrint* m_fp = nullptr;
    std::unique_ptr<CStepPage> m_page;
};

TEST_F(StepPageTest, WithoutShapeSetsTheBoxesAreEmptyAndTheControlsDisabled)
{
    CStepPage& p = Make(false);
    EXPECT_TRUE(p.ShapeSetEntries().empty());
    EXPECT_TRUE(p.ThicknessEntries().empty());
    EXPECT_FALSE(p.ControlsEnabled());
    EXPECT_FALSE(p.ApplyEnabled());
    EXPECT_FALSE(p.DeleteEnabled());
    // True asks for a record to be created, but a record belongs to a shape set and there is none,
    // so the result is still null.
    EXPECT_EQ(p.GetStepRecord(true), nullptr);
    EXPECT_FALSE(p.Apply());
}

TEST_F(StepPageTest, ANewFootPrintShowsTheStepDataDefaults)
{
    CStepPage& p = Make();
    ASSERT_EQ(p.ShapeSetEntries().size(), 1u);
    EXPECT_EQ(p.ShapeSetEntries()[0].text, "SET");
    EXPECT_EQ(p.PageRecord().shapeSet, m_set);
    EXPECT_TRUE(p.ControlsEnabled());
    EXPECT_EQ(p.PageRecord().flags, CStepData::KEEP_PASTE_CLEARANCE);
    EXPECT_EQ(p.PageRecord().pasteClearance, 25400);
    EXPECT_EQ(p.Option(kStepOptPaste).text, FormatCoord(25400));
    EXPECT_TRUE(p.Option(kStepOptPaste).checked);
    // The defaults are enough to generate from, while Delete stays off for a footprint that has no
    // record yet.
    EXPECT_TRUE(p.ApplyEnabled());
    EXPECT_FALSE(p.DeleteEnabled());
}

TEST_F(StepPageTest, PasteShapesNeedAPinWithAPasteShape)
{
    struct Case {
        bool shape;
        bool noPaste;
        bool enabled;
    };
    // The three cases are no shape on the pins, the no-paste shape on both, and a real shape on
    // both. Only the last counts as paste, so it alone keeps the option and its flag on.
    for (const Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        // A fresh library is needed for each case. The pairs still match: this call ends the
        // framework's own SetUp, and the framework's TearDown ends the last SetUp of the loop.
        TearDown();
        SetUp();
        CStepPage& p = Make(true, c.shape);
        if (c.noPaste) {
            for (int i = 0; i < m_fp->GetPinCount(); ++i)
                SetFootPrintPinShape(*m_fp, i, m_set, NoPasteShapeId());
            // The page works out its options when a footprint becomes current, so shapes changed
            // behind its back need this second call.
            p.MakeFootPrintCurrent(m_fp);
        }
        EXPECT_EQ(p.Option(kStepOptPaste).enabled, c.enabled) << c.shape << c.noPaste;
        EXPECT_EQ(p.Option(kStepOptPaste).checked, c.enabled);
        EXPECT_EQ((p.PageRecord().flags & CStepData::KEEP_PASTE_CLEARANCE) != 0, c.enabled);
    }
}

TEST_F(StepPageTest, OutlineAloneOffersConformAndConformTakesTheRadius)
{
    CStepPage& p = Make();
    // The radius is set while conform is still off, so there is a value to be taken away and given
    // back later.
    p.CheckOption(kStepOptRound, true);
    p.EditValue(kStepOptRound, "0.5");
    const std::string radius = p.Option(kStepOptRound).text;
    EXPECT_EQ(radius, FormatCoord(UserToDbUnits(0.5, true)));
    EXPECT_TRUE(p.PinStepsEnabled());
    // Paste is on by default and has to go off first, as conform is offered only when the outline
    // is the sole clearance.
    p.CheckOption(kStepOptPaste, false);
    p.CheckOption(kStepOptOutline, true);
    EXPECT_TRUE(p.ConformEnabled());
    EXPECT_FALSE(p.PinStepsEnabled());
    EXPECT_TRUE(p.Option(kStepOptRound).enabled);

    // Conform empties and disables the radius box, but the page remembers the value: unchecking it
    // below brings back the same text, the check mark and the edit box.
    p.CheckConform(true);
    EXPECT_TRUE(p.ConformChecked());
    EXPECT_EQ(p.Option(kStepOptRound).text, "");
    EXPECT_FALSE(p.Option(kStepOptRound).enabled);
    EXPECT_FALSE(p.Option(kStepOptRound).checked);
    EXPECT_TRUE(p.PageRecord().flags & CStepData::CONFORM_TO_OUTLINE);

    p.CheckConform(false);
    EXPECT_EQ(p.Option(kStepOptRound).text, radius);
    EXPECT_TRUE(p.Option(kStepOptRound).checked);
    EXPECT_TRUE(p.Option(kStepOptRound).editEnabled);

    // Pads with the outline: neither conform nor pin steps.
    p.CheckOption(kStepOptPads, true);
    EXPECT_FALSE(p.ConformEnabled());
    EXPECT_FALSE(p.PinStepsEnabled());
    // This leaves pads alone, and it is the outline that blocks pin steps, so they are offered
    // again.
    p.CheckOption(kStepOptOutline, false);
    EXPECT_TRUE(p.PinStepsEnabled());
}

TEST_F(StepPageTest, ValuesBelowOneUnitAreRefusedAndTheOldValueStays)
{
    CStepPage& p = Make();
    struct Case {
        const char* text;
        bool refused;
    };
    // Zero and a negative number bring the warning and leave the record alone, while "abc" passes
    // without a message. "0.3" must stay last, because the check after the loop expects its value.
    for (const Case c : {Case{"0", true}, Case{"-0.2", true}, Case{"abc", false}, Case{"0.3", false}}) {
        HeadlessUiPort().Clear();
        const int before = p.PageRecord().pasteClearance;
        p.EditValue(kStepOptPaste, c.text);
        if (c.refused) {
            EXPECT_EQ(Texts(), std::vector<std::string>{"Value must be greater than 0."}) << c.text;
            EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
            EXPECT_EQ(p.PageRecord().pasteClearance, before);
        } else {
            EXPECT_TRUE(Texts().empty()) << c.text;
        }
        // Whatever was typed, the box shows the record's value again in the standard format, so
        // text and record never drift apart.
        EXPECT_EQ(p.Option(kStepOptPaste).text, FormatCoord(p.PageRecord().pasteClearance));
    }
    EXPECT_EQ(p.PageRecord().pasteClearance, UserToDbUnits(0.3, true));
}

TEST_F(StepPageTest, ApplyGeneratesAndAnImportedAreaAsksFirst)
{
    CStepPage& p = Make();
    // Stands in for the pad lookup with an empty list, so the outcome depends on the options
    // alone.
    p.padItems = [] { return std::vector<CPinItem>{}; };
    p.CheckOption(kStepOptPaste, false);
    p.CheckOption(kStepOptPads, false);
    p.CheckOption(kStepOptRound, false);
    // Without any clearance the generator's text is shown and the record keeps the settings.
    EXPECT_FALSE(p.Apply());
    EXPECT_EQ(Texts(), std::vector<std::string>{GetStepErrorText(STEP_NO_CLEARANCE)});
    // Apply stores the settings before it generates, so the record exists even though generation
    // failed.
    ASSERT_NE(FindStepData(m_fp->stepData, m_set), nullptr);

    CStepData* r = FindStepData(m_fp->stepData, m_set);
    r->flags |= CStepData::IMPORTED_POLYGONS;
    r->polygons.push_back(std::make_unique<CDbPoly>(0, 0, 10, 10));
    // The record was changed directly, so the footprint is made current again for the page to see
    // the imported area.
    p.MakeFootPrintCurrent(m_fp);
    EXPECT_TRUE(p.ApplyEnabled());
    EXPECT_TRUE(p.DeleteEnabled());
    HeadlessUiPort().Clear();
    // The answer is queued before Apply, which asks during the call. Cancel must leave both the
    // imported flag and the one polygon.
    HeadlessUiPort().PushAnswer(IdCancel);
    EXPECT_FALSE(p.Apply());
    ASSERT_EQ(Texts(), std::vector<std::string>{"Imported step area will be lost if step area is generated."});
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Generate Step Area");
    EXPECT_TRUE(r->flags & CStepData::IMPORTED_POLYGONS);
    EXPECT_EQ(r->polygons.size(), 1u);
}

TEST_F(StepPageTest, AnotherThicknessChangesTheRecordAtOnce)
{
    m_table->stepThicknesses.push_back(NewStepThickness(12700));
    m_table->stepThicknesses.push_back(NewStepThickness(25400, true, -1, -1, StringId("OTHER")));
    m_table->stepThicknesses.push_back(NewStepThickness(50800, true, -1, -1, m_set));
    CStepPage& p = Make();
    // The entry without a set is offered for every set and the one for OTHER is left out, so two
    // of three remain and box entry 1 is table entry 2.
    ASSERT_EQ(p.ThicknessEntries().size(), 2u);
    EXPECT_EQ(p.ThicknessEntries()[1].data, m_table->stepThicknesses[2].Id);
    CStepData* r = GetFootPrintStepData(*m_fp, m_set, true);
    r->thicknessId = p.ThicknessEntries()[0].data;
    p.MakeFootPrintCurrent(m_fp);
    // There is no Apply after this: the choice goes straight into the footprint's record.
    p.SelectThickness(1);
    EXPECT_EQ(r->thicknessId, m_table->stepThicknesses[2].Id);
}

TEST_F(StepPageTest, DeleteOnADeviceWithoutItsOwnRecordNamesTheDevice)
{
    CStepPage& p = Make();
    GetFootPrintStepData(*m_fp, m_set, true);
    CDevice* d = m_fp->NewDevice("DEV");
    p.MakeDeviceCurrent(d);
    // The footprint has a record and the device has none. Delete must not fall back to the
    // footprint's, which the check below finds still in place.
    EXPECT_FALSE(p.Delete());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Selected device does not have step data assigned for shape set SET."});
    EXPECT_NE(FindStepData(m_fp->stepData, m_set), nullptr);
    HeadlessUiPort().Clear();
    p.MakeFootPrintCurrent(m_fp);
    EXPECT_TRUE(p.Delete());
    EXPECT_EQ(FindStepData(m_fp->stepData, m_set), nullptr);
    EXPECT_FALSE(p.Delete());
    // One message after two calls: the successful Delete showed nothing and only the second
    // reported.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Selected footprint does not have step data assigned for shape set SET."});
}

TEST_F(StepPageTest, TheThicknessTableReachesTheDesignOnlyByOk)
{
    m_table->stepThicknesses.push_back(NewStepThickness(12700));
    CStepPage& p = Make();
    // The dialog edits the table it is handed, here the page's copy, and returning true accepts
    // the change.
    SetStepTableDialog([](std::vector<CST_Data>& table) {
        table.push_back(NewStepThickness(38100));
        return true;
    });
    EXPECT_TRUE(p.RunStepTable());
    EXPECT_EQ(p.Thicknesses().size(), 2u);
    EXPECT_EQ(p.ThicknessEntries().size(), 2u);
    EXPECT_EQ(m_table->stepThicknesses.size(), 1u);  // a Cancel now leaves the design as it was
    p.Ok();
    ASSERT_EQ(m_table->stepThicknesses.size(), 2u);
    EXPECT_EQ(m_table->stepThicknesses[1].Thickness, 38100);
}

TEST_F(StepPageTest, SetAsDefaultStoresTheSettingsWithoutTheImportedBit)
{
    CStepPage& p = Make();
    // The value is typed while the option is still off and has to survive the check that follows.
    p.EditValue(kStepOptPads, "0.2");
    p.CheckOption(kStepOptPads, true);
    p.SetAsDefault();
    CStepData defaults;
    LoadStepDefaults(defaults);
    EXPECT_EQ(defaults.electricalClearance, UserToDbUnits(0.2, true));
    // The whole flag word is compared: paste from the defaults plus the pads option just checked,
    // and no other bit.
    EXPECT_EQ(defaults.flags, CStepData::KEEP_PASTE_CLEARANCE | CStepData::KEEP_ELECTRICAL_CLEARANCE);
}

}  // namespace
