// "Footprint Library Merge" on the offscreen platform: the list shows the session's rows in their
// colours, the pane the selected row's text, a header click sorts, the menu's actions reach the
// session, and a library file imports.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Color.h"
#include "layers/LayerTable.h"
#include "model/DesignLayers.h"
#include "app/FootPrintMergeWindow.h"
#include "appsvc/PromptLine.h"
#include "stencil/dialogs/FootPrintMergeOwner.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/Session.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"
#include "support/KeptPorts.h"

namespace {

// Exercises the merge dialog as a view over a session that compares a base library with an
// imported one. The window turns the session's rows into a table, and commands, toggle buttons and
// imports act on the session or the view and refresh it. The fixture gives a base library with one
// footprint, BASE, and devices B1 and B2; the preview test builds its own. accept writes sorting,
// filter, colours, toggles and layout to the Settings section, and a later window reads them when
// it is built, so several tests open a second window on the same session.
class FootPrintMergeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        m_design.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Top"));
        CFootPrint* fp = m_design.NewFootPrint();
        fp->name = "BASE";
        fp->NewDevice("B1");
        fp->NewDevice("B2");
        // The name and the devices were filled in after the footprint was already in the library,
        // so the library is put in order once they are known.
        m_design.Resort(fp);
    }
    void TearDown() override { ResetSession(); }
    pxtest::TempFolder m_folder{"fpmergewindow"};
    CFootPrintLibrary m_design;
};

TEST_F(FootPrintMergeWindowTest, ShowsRowsSortsAndImports)
{
    CFootPrintMergeSession session(m_design);
    CFootPrintMergeWindow window(session, nullptr);
    EXPECT_EQ(window.windowTitle(), "Footprint Library Merge");
    ASSERT_EQ(window.ShapeSets()->count(), 1);
    EXPECT_EQ(window.ShapeSets()->currentText(), "Top");
    ASSERT_EQ(window.List()->columnCount(), 6);
    EXPECT_EQ(window.List()->horizontalHeaderItem(2)->text(), "Base\nDevice");
    ASSERT_EQ(window.List()->rowCount(), 1) << "the header alone";
    EXPECT_EQ(window.List()->item(0, 1)->text(), "BASE");
    EXPECT_EQ(window.Info()->toPlainText(), "Import footprint does not exist.");
    // Missing side: the cyan of "Missing FP/Dev", black text.
    EXPECT_EQ(window.List()->item(0, 1)->background().color(), QColor(0, 255, 255));
    EXPECT_EQ(window.List()->item(0, 1)->foreground().color(), QColor(Qt::black));

    // Column 2 is the base device column. Sorting by it opens the headers, so the count goes from
    // 1 to one header plus B1 and B2, which is 3.
    window.SortBy(2);
    EXPECT_EQ(window.List()->rowCount(), 3) << "every header expanded";
    // Place -1 means no particular row and suits commands for the whole list; kAddFootPrint
    // further down is given a row instead. Collapsing comes before the sort by footprint, so the
    // count can return to 1.
    window.RunCommand(CFootPrintMergeWindow::kCollapseAll, -1);
    window.SortBy(1);
    EXPECT_EQ(window.List()->rowCount(), 1);

    CFootPrintLibrary other;
    CFootPrint* fp = other.NewFootPrint();
    fp->name = "OTHER";
    fp->NewDevice("O1");
    const std::string path = m_folder / "other.fpl";
    std::string error;
    ASSERT_TRUE(WriteFootPrintLibraryFile(other, path, &error)) << error;
    // A failed import returns false and leaves the window usable: the good file that follows gives
    // BASE without an import side and OTHER without a base side.
    EXPECT_FALSE(window.ImportFile(m_folder / "missing.fpl"));
    ASSERT_TRUE(window.ImportFile(path));
    ASSERT_EQ(window.List()->rowCount(), 2);
    EXPECT_EQ(window.List()->item(1, 3)->text(), "OTHER");
    // Row 1 is OTHER, which the base lacks, so adding it takes the base from one footprint to two.
    window.RunCommand(CFootPrintMergeWindow::kAddFootPrint, 1);
    EXPECT_EQ(session.Base().GetCount(), 2u);

    // Export writes the working library; a folder that does not exist is refused.
    const std::string saved = m_folder / "merged.fpl";
    ASSERT_TRUE(window.ExportFile(saved));
    CFootPrintLibrary back;
    FootPrintFileVersion version;
    // Loading the file into a fresh library shows that the added footprint reached the disk
    // without the dialog having been accepted.
    ASSERT_TRUE(LoadFootPrintLibraryFile(back, saved, version, error)) << error;
    EXPECT_EQ(back.GetCount(), 2u);
    EXPECT_FALSE(window.ExportFile(m_folder / "no-such-folder/x.fpl"));
}

TEST_F(FootPrintMergeWindowTest, OkStoresTheSortAndTheFilter)
{
    CFootPrintMergeSession session(m_design);
    {
        CFootPrintMergeWindow window(session, nullptr);
        window.SortBy(2);
        // A second sort by the same column turns the direction round, which is why direction 1 is
        // stored and the next window is descending.
        window.SortBy(2);
        // BASE has no import partner, so it counts as a difference and its rows survive this
        // filter in the second window.
        window.RunCommand(CFootPrintMergeWindow::kShowOnlyDifferences, -1);
        window.accept();
    }
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Sort Column", -1), 2);
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Sort Direction", -1), 1);
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Show Only Differences", -1), 1);
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Missing FP/Dev", -1), 0xFFFF00) << "cyan, red in the low byte";
    // A stored colour paints the rows it stands for.
    ProfilePutInt("Settings", "FPLM Missing FP/Dev", 0x0000FF);
    // The changed colour has to be stored before this line, since the window reads it when it is
    // built. In 0x0000FF the low byte is full, which is red, so the row paints as QColor(255, 0,
    // 0).
    CFootPrintMergeWindow again(session, nullptr);
    EXPECT_EQ(again.Rows().SortColumn(), 2);
    EXPECT_TRUE(again.Rows().Descending());
    EXPECT_TRUE(again.Rows().ShowOnlyDifferences());
    ASSERT_EQ(again.List()->rowCount(), 3) << "sorted by a device column: the device rows too";
    EXPECT_EQ(again.List()->item(0, 1)->background().color(), QColor(255, 0, 0));
}

TEST_F(FootPrintMergeWindowTest, EscapeNeverClosesAndCancelEndsMeasuringFirst)
{
    CFootPrintMergeSession session(m_design);
    CFootPrintMergeWindow window(session, nullptr);
    window.show();
    // Mode 2 is the one the point to point button switches on. While a mode is active, Escape ends
    // it and does nothing more.
    window.Owner().Measure().ToggleMode(2);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Owner().Measure().Mode(), 0) << "the measuring ended";
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "Escape again does nothing";
    window.Owner().Measure().ToggleMode(3);
    // reject stands for Cancel and takes two calls here: the first ends mode 3 and leaves the
    // window open, the second finds no mode active and closes it.
    window.reject();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Owner().Measure().Mode(), 0);
    window.reject();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FootPrintMergeWindowTest, PreviewsDrawTheSelectedRowsSides)
{
    LoadColorTable();
    pxtest::CKeptPorts kept;
    kept.Keep(DesignLayers, SetDesignLayers);
    // From here on, globals for the design layers, the apertures and the current table lead to
    // this test's own objects. They are put back at the end of the body while those locals still
    // exist.
    SetDesignLayers(&LayerTableDesignLayers());
    CApertureList apertures(true);
    SetDesignApertureList(&apertures);
    CLayerTable design(&apertures);
    design.Reset(0);
    design.InitAllLayers(false);
    SetCurrentLayerTable(&design);
    // The call gives the number of the pad's aperture, which both pins then use as their own and
    // as their placed aperture.
    const int pad = apertures.FindOrAddHidden(CApRectangle(60000, 80000), true, false);
    CFootPrintLibrary library;
    library.shapeSets.push_back(std::make_unique<CStencilShapeSet>("Top"));
    CFootPrint* fp = library.NewFootPrint();
    fp->name = "CHIP";
    std::vector<CPin> pins(2);
    pins[1].location = TPt<int>(150000, 0);
    for (CPin& p : pins)
        p.aperture = p.placedAperture = pad;
    fp->SetPins(pins);
    {
        // Session and window live in an inner block, so they are destroyed before the globals they
        // may draw through are cleared.
        CFootPrintMergeSession session(library);
        // The third argument hands the window a layer table for its previews; the other tests here
        // leave it out.
        CFootPrintMergeWindow window(session, nullptr, &design);
        ASSERT_NE(window.Preview(0), nullptr);
        window.resize(900, 500);
        window.show();
        const QImage base = window.Preview(0)->Picture();
        const QImage import = window.Preview(1)->Picture();
        // Counts the pixels that are not black, looking at every second row and column, about a
        // quarter of the picture. The mask drops the alpha byte, without which opaque black,
        // 0xFF000000, would count as lit.
        const auto lit = [](const QImage& image) {
            int count = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    count += (image.pixel(x, y) & 0xFFFFFF) != 0;
            return count;
        };
        EXPECT_GT(lit(base), 0) << "the base footprint's pads";
        // The import side may draw something even when it is empty, so it is compared with the
        // base and not with zero.
        EXPECT_LT(lit(import), lit(base)) << "nothing imported yet";
        // Each redraw ends on the dialog's own prompt.
        EXPECT_EQ(GetPromptCommand(), "Footprint Library Merge Dialog");
        EXPECT_EQ(GetPrompt(), "...");
        window.hide();
    }
    SetCurrentLayerTable(nullptr);
    SetDesignApertureList(nullptr);
    kept.Restore();
}

TEST_F(FootPrintMergeWindowTest, ToggleButtonsSwitchAndChangeModes)
{
    CFootPrintMergeSession session(m_design);
    CFootPrintMergeWindow window(session, nullptr);
    // PressToggle takes a place in this array, not the number in the name: 4 is the button named
    // 3511. The loop runs to kToggleButtons, so a button added to the window needs a name here
    // too, or the loop would read past the end.
    const char* ids[] = {"2998", "3508", "3509", "3510", "3511", "3512", "3513"};
    for (int n = 0; n < CFootPrintMergeWindow::kToggleButtons; ++n)
        EXPECT_EQ(window.ToggleButton(n)->objectName(), ids[n]);
    EXPECT_EQ(window.ToggleButton(4)->toolTip(), "Toggle measure point to point on/off");
    window.PressToggle(0);
    EXPECT_TRUE(window.Owner().IsOverlayOn(0));
    EXPECT_TRUE(window.ToggleButton(0)->isChecked());
    // Buttons 4 and 5 share a single measuring mode. Button 4 sets mode 2, button 5 replaces it
    // with 3, and pressing the active button again gives 0, with the checked marks following.
    window.PressToggle(4);
    EXPECT_EQ(window.Owner().Measure().Mode(), 2);
    EXPECT_TRUE(window.ToggleButton(4)->isChecked());
    window.PressToggle(5);
    EXPECT_EQ(window.Owner().Measure().Mode(), 3) << "another mode replaces the active one";
    EXPECT_FALSE(window.ToggleButton(4)->isChecked());
    window.PressToggle(5);
    EXPECT_EQ(window.Owner().Measure().Mode(), 0);
    EXPECT_FALSE(window.ToggleButton(5)->isChecked());
    // With buttons 0 and 1 on at accept, Overlay and Dimension are stored as 1 and Annotate as 0,
    // and the second window comes up with the same buttons pressed.
    window.PressToggle(1);
    window.accept();
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Overlay", -1), 1);
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Dimension", -1), 1);
    EXPECT_EQ(ProfileGetInt("Settings", "FPLM Annotate", -1), 0);
    CFootPrintMergeWindow again(session, nullptr);
    EXPECT_TRUE(again.ToggleButton(0)->isChecked());
    EXPECT_TRUE(again.ToggleButton(1)->isChecked());
    EXPECT_FALSE(again.ToggleButton(2)->isChecked());
}

TEST_F(FootPrintMergeWindowTest, PlaceAndColumnsKeptFromOkAndNeverSmallerThanAtSetUp)
{
    CFootPrintMergeSession session(m_design);
    QSize least;
    {
        CFootPrintMergeWindow window(session, nullptr);
        // The size the window takes when built is also its minimum, and the later checks measure
        // against it.
        least = window.minimumSize();
        EXPECT_EQ(least, window.size());
        window.resize(least.width() + 100, least.height() + 40);
        window.List()->setColumnWidth(0, 30);
        window.List()->setColumnWidth(3, 150);
        // The fifth column moves to the second position, which pushes columns 1, 2 and 3 one place
        // to the right.
        window.List()->horizontalHeader()->moveSection(4, 1);
        window.accept();
    }
    // The text holds a pair for each column in its original order, first where it now stands and
    // then its width. Column 1 has moved to position 2 and is 100 wide, column 3 to position 4 at
    // 150, and column 4 to position 1 at 130.
    EXPECT_EQ(ProfileGetString("Settings", "FPLM Col Info"), "0 30 2 100 3 100 4 150 1 130 5 50");
    CFootPrintMergeWindow again(session, nullptr);
    EXPECT_EQ(again.size(), QSize(least.width() + 100, least.height() + 40));
    EXPECT_EQ(again.List()->columnWidth(3), 150);
    EXPECT_EQ(again.List()->horizontalHeader()->visualIndex(4), 1);
    EXPECT_EQ(again.List()->horizontalHeader()->visualIndex(1), 2);
    // A stored place smaller than at set-up gives the least size.
    ProfilePutString("Settings", "FPLM Dialog Pos", "0 0 10 10");
    CFootPrintMergeWindow small(session, nullptr);
    EXPECT_EQ(small.size(), least);
}

TEST_F(FootPrintMergeWindowTest, MenuOffersWhatTheRowsAllowAndColoursRepaint)
{
    CFootPrintMergeSession session(m_design);
    CFootPrintMergeWindow window(session, nullptr);
    // Builds the context menu for a row, or for none with -1, and returns the command numbers in
    // menu order without the separators, so a comparison also catches an entry that is extra or
    // out of place.
    const auto commands = [&](int place) {
        QMenu menu;
        window.BuildMenu(menu, place);
        std::vector<int> ids;
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                ids.push_back(a->data().toInt());
        return ids;
    };
    // Base alone: every row differs (import missing), a header; nothing to add.
    EXPECT_EQ(commands(-1), (std::vector<int>{40000, 40001, 40002, 40009}));
    CFootPrintLibrary other;
    CFootPrint* fp = other.NewFootPrint();
    fp->name = "OTHER";
    fp->NewDevice("O1");
    const std::string path = m_folder / "other.fpl";
    std::string error;
    ASSERT_TRUE(WriteFootPrintLibraryFile(other, path, &error)) << error;
    ASSERT_TRUE(window.ImportFile(path));
    ASSERT_EQ(window.List()->item(1, 3)->text(), "OTHER");
    // The imported footprint's row: missing from the base, so it may be added alone or with all.
    EXPECT_EQ(commands(1), (std::vector<int>{40000, 40007, 40005, 40009}));
    // Without a row 40005 drops out while 40007 stays, so 40005 is the command that needs the row
    // clicked on.
    EXPECT_EQ(commands(-1), (std::vector<int>{40000, 40007, 40009}));
    // Colour 2 paints rows with a missing side, such as OTHER. The text colour follows the
    // background: black on the cyan of the first test, white on this dark one.
    window.SetListColour(2, {10, 20, 30});
    EXPECT_EQ(window.List()->item(1, 3)->background().color(), QColor(10, 20, 30));
    EXPECT_EQ(window.List()->item(1, 3)->foreground().color(), QColor(Qt::white));
}

}  // namespace
