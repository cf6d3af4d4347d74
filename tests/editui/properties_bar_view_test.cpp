// The Properties pane on the offscreen platform: the model's rows in two columns, shown again only
// when the model changed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "editui/OffscreenApplication.h"
#include <QTreeWidget>

#include "view/ItemQuery.h"
#include "view/ui/PropertiesBarView.h"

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
    QApplication::clipboard()->setText(QStringLiteral("before"));
    view.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
    model.AddRow("Type", "Flash");
    model.AddRow("SeqNo", "3");
    EXPECT_EQ(model.ClipboardText(), "Type = Flash\r\nSeqNo = 3\r\n");
    view.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "Type = Flash\r\nSeqNo = 3\r\n");
}
