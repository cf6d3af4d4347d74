// The Properties pane on the offscreen platform: the model's rows in two columns, shown again only
// when the model changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "editui/OffscreenApplication.h"
#include <QTreeWidget>

#include "view/ItemQuery.h"
#include "view/ui/PropertiesBarView.h"

// Checks the Properties pane against its model: rows, title, clipboard text and the design's own
// property list. The view fills itself from the model when built; after that a model change
// appears only once Refresh is called, and Refresh returns whether there was anything new. Most
// tests use a local model, while the design properties go through the shared bar.
TEST(PropertiesBarView, ShowsTheRowsAgainOnlyAfterAChange)
{
    EnsureOffscreenApplication();
    CPropertiesBarModel model;
    model.Clear(true);
    CPropertiesBarView view(model);
    ASSERT_EQ(view.Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(view.Tree()->topLevelItem(0)->text(0), "Type");
    EXPECT_EQ(view.Tree()->topLevelItem(0)->text(1), "No item selected.");
    EXPECT_FALSE(view.Refresh());

    // Clear(false) leaves no rows, whereas Clear(true) leaves the "No item selected." row seen
    // above.
    model.Clear(false);
    model.AddRow("Type", "Flash");
    model.AddRow("Area", "<calculating...>");
    EXPECT_TRUE(view.Refresh());
    ASSERT_EQ(view.Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(view.Tree()->topLevelItem(1)->text(1), "<calculating...>");
}

TEST(PropertiesBarView, CopyToClipboardPutsEveryRowAsNameEqualsValue)
{
    EnsureOffscreenApplication();
    CPropertiesBarModel model;
    model.Clear(false);
    CPropertiesBarView view(model);
    // A known text goes in first, to show that copying an empty model leaves the clipboard alone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    view.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    model.AddRow("Type", "Flash");
    model.AddRow("SeqNo", "3");
    // Every row ends in a carriage return and line feed, the last one included.
    EXPECT_EQ(model.ClipboardText(), "Type = Flash\r\nSeqNo = 3\r\n");
    view.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "Type = Flash\r\nSeqNo = 3\r\n");
}

// The pane's title is the bar's: "Item Properties" after a clear, with the query's text in
// parentheses, and "Design Properties" for the design's own list.
TEST(PropertiesBarView, ThePaneShowsTheBarsTitle)
{
    EnsureOffscreenApplication();
    CPropertiesBarModel model;
    model.SetCaption("something else");
    // Clear must also drop the caption set just before, or the pane would open with it.
    model.Clear(true);
    CPropertiesBarView view(model);
    EXPECT_EQ(view.windowTitle().toStdString(), "Item Properties");
    const struct {
        const char* text;
        const char* title;
    } cases[] = {
        {"Net", "Item Properties(Net)"}, {"", "Item Properties"}, {"Part Instance", "Item Properties(Part Instance)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        model.SetTitle(c.text);
        // Each case gives a title different from the one before, so every Refresh has a change to
        // report; the empty text drops the parentheses.
        EXPECT_TRUE(view.Refresh());
        EXPECT_EQ(view.windowTitle().toStdString(), c.title);
    }
    model.Clear(false);
    EXPECT_TRUE(view.Refresh());
    EXPECT_EQ(view.windowTitle().toStdString(), "Item Properties");
}

TEST(PropertiesBarView, DesignPropertiesAreRowsUnderTheirOwnTitle)
{
    EnsureOffscreenApplication();
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(true);
    // The bar is shared and may carry state from elsewhere, so it is cleared and hidden first;
    // Shown() below then proves that the call itself opened it.
    bar.SetShown(false);
    // Each text splits at its first line break only: "Acme\nsecond line" stays one value, and
    // "Lonely", with no break, gets an empty one.
    ShowDesignProperties({"Customer\nAcme\nsecond line", "Revision\nB", "Lonely"});
    EXPECT_EQ(bar.Title(), "Design Properties");
    EXPECT_TRUE(bar.Shown());
    EXPECT_EQ(bar.Rows(),
              (std::vector<tagPROPERTYROW>{{"Customer", "Acme\nsecond line"}, {"Revision", "B"}, {"Lonely", ""}}));
    CPropertiesBarView view(bar);
    EXPECT_EQ(view.windowTitle().toStdString(), "Design Properties");
    ASSERT_EQ(view.Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(view.Tree()->topLevelItem(1)->text(1), "B");
}
