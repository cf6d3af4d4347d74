// The stencil conversion windows on the offscreen platform: the shape picker's rows, its OK that
// needs a row, and the automatic conversion's rules with their ticks and its three answers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "app/StencilConversionWindows.h"
#include "apertures/ApServices.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "platform/Paths.h"
#include "support/CleanSession.h"
#include "support/ShownTexts.h"
#include "support/TempFolder.h"

namespace {

// Runs both stencil conversion windows headlessly against a real layer table, with their models
// between window and data. The fixture prepares two shapes in a file object, "Pair" at index 0 and
// "One" at index 1. The picker gets that object directly, while the automatic conversion is built
// from the layer table alone, so its test saves the file to the default path first. Session, data
// folder and design layers are process-wide, so SetUp points them at this test and TearDown puts
// them back.
class StencilConversionWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        SetApplicationDataFolder(m_folder.Path());
        // The pointer is kept so that TearDown can hand back the layers that were in force before
        // this test.
        m_previousLayers = &DesignLayers();
        SetDesignLayers(&LayerTableDesignLayers());
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        // The order of the two pairs fixes the indexes used later: row 0 is "Pair" and row 1,
        // shape index 1, is "One".
        for (auto [name, kind] : {std::pair{"Pair", kShapeRectangle}, std::pair{"One", kShapeOriginal}}) {
            CStencilShape s;
            s.SetKindDefaults(kind, false, true, true);
            s.name = StringId(name);
            m_file.shapes.push_back(s);
        }
    }
    void TearDown() override
    {
        // The table goes first, while the design layers and the session it was built under are
        // still in place.
        m_table.reset();
        SetDesignLayers(m_previousLayers);
        SetApplicationDataFolder("");
        ResetSession();
    }
    pxtest::TempFolder m_folder{"stencilconversionwindows"};
    CApertureList m_apertures{false};
    std::unique_ptr<CLayerTable> m_table;
    IDesignLayers* m_previousLayers = nullptr;
    CStencilFile m_file;
};

TEST_F(StencilConversionWindowsTest, PickerShowsTheShapesAndNeedsARow)
{
    // Passing "One" as the current name is what makes the second row the current one below.
    CStencilShapesDialog model(true, true, 0, &m_file, "One", nullptr);
    model.Open(m_table.get());
    CStencilShapesWindow window(model, nullptr);
    EXPECT_EQ(window.windowTitle(), "Stencil Shapes Setup");
    ASSERT_EQ(window.Shapes().topLevelItemCount(), 2);
    EXPECT_EQ(window.Shapes().topLevelItem(0)->text(0), "Pair");
    EXPECT_EQ(window.Shapes().currentItem(), window.Shapes().topLevelItem(1));
    EXPECT_EQ(window.Destination().text(), "0 Same As Source");
    EXPECT_FALSE(window.DeleteSource().isEnabled());
    // With no row selected, OK shows one message and leaves the dialog unfinished, so the same
    // window can be accepted again after a row is picked.
    window.Shapes().clearSelection();
    window.accept();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(pxtest::TakeShownTexts(), std::vector<std::string>{"Please select an item prior to selecting OK"});
    window.Shapes().topLevelItem(0)->setSelected(true);
    window.accept();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The model reports the row picked last, 0, and not the row 1 it opened with.
    EXPECT_EQ(model.ChosenIndex(), 0);
}

TEST_F(StencilConversionWindowsTest, AutomaticConversionShowsRulesLayersAndAnswers)
{
    CLayer* paste = m_table->GetLayer(0);
    paste->Type = LT_PASTE_TOP;
    // One aperture index serves both the flash on the paste layer and the flash in the pattern, so
    // the rule describes a pad that the layer really holds.
    const int d = m_apertures.FindOrAddShape(ApShapeRectangle, 100000, 50000, 0, 0, true);
    ASSERT_TRUE(paste->AddFlash(TPt<int>(0, 0), d, 0, 0, 0, false));
    // The design's aperture list is set just for building the pattern and its criteria, and
    // cleared again before a window opens.
    SetDesignApertureList(&m_apertures);
    CLayer pattern(LF_TEMPORARY, m_table.get(), 0);
    ASSERT_TRUE(pattern.Init(false));
    CDbFlash flash(TPt<int>(0, 0), d);
    ASSERT_TRUE(pattern.AddItem(&flash, 0, false, false));
    // The criteria go to shape index 1, which is why the single rule row reads "One" in column 0
    // and "pads" in column 4.
    ASSERT_TRUE(m_file.AddMatchCriteriaFromLayer(1, pattern, "pads"));
    SetDesignApertureList(nullptr);
    ASSERT_TRUE(m_file.Save(DefaultStencilInfoPath()));
    // This list is shared between tests; emptying it lets the layer row start at "<Same as
    // Source>".
    StencilConvertLayerPairs().clear();
    // Each answer gets a new model and window, so ticks from one pass cannot carry over to the
    // next.
    for (int answer : {1, 2135, 2}) {
        SCOPED_TRACE(answer);
        CAutomaticStencilConversionDialog model(*m_table);
        model.Open();
        CAutoStencilConvertWindow window(model, nullptr);
        EXPECT_EQ(window.windowTitle(), "Automatic Stencil Conversion");
        ASSERT_EQ(window.Rules().topLevelItemCount(), 1);
        EXPECT_EQ(window.Rules().topLevelItem(0)->text(0), "One");
        EXPECT_EQ(window.Rules().topLevelItem(0)->text(2), "N/A");
        EXPECT_EQ(window.Rules().topLevelItem(0)->text(4), "pads");
        ASSERT_EQ(window.Layers().topLevelItemCount(), 1);
        EXPECT_EQ(window.Layers().topLevelItem(0)->text(1), "<Same as Source>");
        // A tick reaches the model at once, without waiting for an answer; the row is ticked again
        // so that the rule is on when the window ends.
        window.Rules().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(model.RuleRows()[0].checked);
        window.Rules().topLevelItem(0)->setCheckState(0, Qt::Checked);
        window.DeleteSourcePads().setChecked(true);
        window.End(answer);
        EXPECT_EQ(window.Answer(), answer);
        EXPECT_TRUE(model.deleteSourcePads);
        // Answer() keeps the raw number, while the dialog result has two values: 2 gives Rejected,
        // 1 and 2135 both give Accepted. The delete tick reaches the model in all three cases.
        EXPECT_EQ(window.result(), answer == 2 ? QDialog::Rejected : QDialog::Accepted);
    }
}

}  // namespace
