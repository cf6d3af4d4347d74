// The stencil generation dialog's model and the "Stencils" settings page.
#include <gtest/gtest.h>

#include <string>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/Units.h"
#include "layers/StencilSteps.h"
#include "generation_fixture.h"
#include "stencil/generation/StencilGenerationDialog.h"

namespace stencilgentest {
namespace {

using Dlg = CStencilGenerationDlg;

TEST_F(GenerationTest, OnlyTheSidesWithPartsAreOffered)
{
    struct Case {
        bool top, bottom, through;
        bool topOffered, bottomOffered;
    };
    const Case cases[] = {
        {false, true, false, false, true},
        {true, false, false, true, false},
        {true, true, false, true, true},
        {false, true, true, true, true},  // a through-hole part offers both
        {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << c.bottom << c.through);
        // Each row needs a design without the parts of the row before, so the fixture is rebuilt
        // by hand. The pairing stays balanced: the framework's own SetUp came before the loop and
        // its TearDown follows the last row.
        TearDown();
        SetUp();
        // The through flag goes into the footprint, so a single bottom part with it set makes the
        // dialog offer both sides.
        CFootPrint* fp = Footprint(m_keep, c.through);
        if (c.top)
            Part(1, fp, 0, 0, true);
        if (c.bottom)
            Part(2, fp, 200000, 0, false);
        Dlg dlg(*m_table);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.Caption(), "Stencil Generation");
        EXPECT_EQ(dlg.IsEnabled(Dlg::kTop), c.topOffered);
        EXPECT_EQ(dlg.IsEnabled(Dlg::kBottom), c.bottomOffered);
        EXPECT_EQ(dlg.top, c.topOffered ? 1 : 0);
        EXPECT_EQ(dlg.bottom, c.bottomOffered ? 1 : 0);
    }
}

TEST_F(GenerationTest, OkWritesOnlyTheOfferedSides)
{
    CFootPrint* fp = Footprint(m_keep);
    Part(2, fp, 0, 0, false);
    Dlg dlg(*m_table);
    dlg.OnInitDialog();
    dlg.deleteReference = 0;
    ASSERT_TRUE(dlg.OnOK());
    // -7 is passed as the default so that a missing entry can be told from a stored 0 or 1. The
    // top side was not offered, so its entry must stay missing.
    EXPECT_EQ(ProfileGetInt(kPasteGenerationSection, "Paste Top", -7), -7) << "not written";
    EXPECT_EQ(ProfileGetInt(kPasteGenerationSection, "Paste Bot", -7), 1);
    EXPECT_EQ(ProfileGetString("Settings", "Stencil Shape Set:", ""), "SetA");
    tagPASTEGENERATION o;
    dlg.GetOptions(o);
    EXPECT_EQ(o.ShapeSet, m_set);
    EXPECT_FALSE(o.PasteTop);
    EXPECT_TRUE(o.PasteBot);
    // -1 stands for no reference layer.
    EXPECT_EQ(o.TopSaveLayer, -1);
}

TEST_F(GenerationTest, DeletingReferencePadsNeedsAReferenceLayer)
{
    CFootPrint* fp = Footprint(m_keep);
    Part(1, fp, 0, 0, true);
    Dlg dlg(*m_table);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.deleteReference, 1) << "on by default";
    EXPECT_EQ(dlg.topReference, "None");
    EXPECT_EQ(dlg.bottomReference, "None");
    EXPECT_TRUE(dlg.IsEnabled(Dlg::kTopReference));
    EXPECT_FALSE(dlg.IsEnabled(Dlg::kBottomReference)) << "no bottom parts";
    // Deletion is on and the top reference is still "None", so OK is refused.
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_STREQ(Dlg::kNoReferenceLayer,
                 "Data from a reference layer is to be deleted but no reference layer was specified.");

    // Layer 5 becomes a reference layer once it is of type Other and holds something.
    CLayer* reference = m_table->GetLayer(5);
    reference->Type = LT_UNDEFINED;
    // Layers are picked and stored by index from 0 but shown from 1: index 5 appears as "6" and is
    // saved as 5.
    dlg.PickReferenceLayer(true, 5);
    EXPECT_EQ(dlg.topReference, "6");
    EXPECT_FALSE(dlg.OnOK()) << "an empty layer is no reference layer";
    FlashAt(reference, 0, 0);
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(ProfileGetInt(kPasteGenerationSection, "Top Save Layer", -7), 5);
    tagPASTEGENERATION o;
    dlg.GetOptions(o);
    EXPECT_EQ(o.TopSaveLayer, 5);
    dlg.ToggleDeleteReference();
    EXPECT_FALSE(dlg.IsEnabled(Dlg::kTopPick));
    // The layer picked before is still on the dialog, but with deletion off the options must not
    // pass it on.
    dlg.GetOptions(o);
    EXPECT_EQ(o.TopSaveLayer, -1) << "no deletion, no reference layer";

    // A stored layer that changed its type opens as "None".
    reference->Type = LT_PASTE_BOT;
    // A new dialog reads the stored 5 and tests the layer again; its type is no longer Other.
    Dlg again(*m_table);
    again.OnInitDialog();
    EXPECT_EQ(again.topReference, "None");
}

TEST_F(GenerationTest, AShapeSetMustBeSelected)
{
    Dlg dlg(*m_table, true, false);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.Caption(), "Stencil Generation Options");
    ASSERT_EQ(dlg.ShapeSetNames(), (std::vector<std::string>{"SetA"}));
    EXPECT_EQ(dlg.selectedSet, 0);
    dlg.deleteReference = 0;
    // -1 means no row is selected, and OK is refused until one is.
    dlg.selectedSet = -1;
    EXPECT_FALSE(dlg.OnOK());
    dlg.selectedSet = 0;
    EXPECT_TRUE(dlg.OnOK());
}

TEST_F(GenerationTest, StencilPagePrecisionRowsAndThicknessText)
{
    GetDesignEnv().StencilThicknessUnits = 4;
    GetDesignEnv().StencilThicknessPrecision = 3;
    // The stored precision of 3 places has no row in microns, which offers two. The page falls
    // back to the last row, index 1, and OnOK then writes 2.
    CCfgStencilSettingsPage page;
    ASSERT_TRUE(page.microns);
    ASSERT_EQ(page.Rows().size(), 2u);
    ASSERT_EQ(page.CheckedRow(), 1);
    EXPECT_STREQ(page.Rows()[1].text, "1/100  Hundredths *");
    page.OnOK(m_table.get());
    EXPECT_EQ(GetDesignEnv().StencilThicknessPrecision, 2);
    EXPECT_EQ(GetDesignEnv().StencilThicknessUnits, 4);

    page.SetMicrons(false);
    ASSERT_EQ(page.Rows().size(), 4u);
    EXPECT_STREQ(page.Rows()[3].text, "1/1,000,000  Millionths *");
    // Row index and decimal places differ by one: row 2 is three places.
    page.CheckRow(2);
    EXPECT_EQ(page.places, 3);
    struct Case {
        int thickness;
        bool strip;
        const char* text;
    };
    // At 2540 units to the mil, 381 is 0.15 and 5080 is 2. Stripping zeros also drops the decimal
    // point, so "2.000" becomes "2" and not "2.".
    const Case cases[] = {{381, false, "0.150"}, {381, true, "0.15"}, {5080, true, "2"}, {5080, false, "2.000"}};
    for (const Case& c : cases) {
        page.thickness = c.thickness;
        page.noTrailingZeros = c.strip;
        EXPECT_EQ(page.FormatThickness(), c.text) << c.thickness << " " << c.strip;
    }
    // The text carries its own unit: 5.5 x 2540 = 13970.
    page.ParseThickness("5.5 mils");
    EXPECT_EQ(page.thickness, 13970);
    // The corner radius is read in the design's display unit, not in the page's mils, so "0.01" is
    // taken as inches: 0.01 x 2540000 = 25400.
    GetDesignEnv().ViewMetric = 0;
    GetDesignEnv().Units = kUnitInch;
    EXPECT_EQ(page.cornerRadius, 12700) << "the step areas' radius";
    page.ParseCornerRadius("0.01");
    EXPECT_EQ(page.cornerRadius, 25400);
    page.ParseCornerRadius("none");
    EXPECT_EQ(page.cornerRadius, 25400) << "no length: kept";
    // One OK writes to three places, checked below: the step area settings, the environment and
    // the open table's export settings.
    page.OnOK(m_table.get());
    EXPECT_EQ(StepAreaSettings().CornerRadius, 25400);
    EXPECT_EQ(GetDesignEnv().StencilThicknessUnits, 1);
    EXPECT_EQ(m_table->stepExport.BaseThickness, 13970);
}

}  // namespace
}  // namespace stencilgentest
