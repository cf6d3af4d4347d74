// The pick lists as a person uses them: a click on a row, the keyboard, Escape, and an empty
// list's note.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <initializer_list>
#include <memory>

#include "NavigatorUiApp.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "navigator/PickListRows.h"
#include "navigator/ui/DropList.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Acts on the drop list once it is up: polls every 10 ms, 200 times at most. Each poll posts a
// copy of itself, so nothing refers back to the poller when it ends.
struct DropListPoller {
    std::function<void(CDropList&)> act;
    // Counts the polls already made. The first runs with 0 and the last with 199, where 199 + 1 <
    // 200 fails and no further timer is posted.
    int tries = 0;
    void operator()() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* list = dynamic_cast<CDropList*>(w); list && list->isVisible()) {
                // Returning right after the action keeps it to one run per poller, even if the
                // list is still visible afterwards.
                act(*list);
                return;
            }
        if (tries + 1 < 200)
            QTimer::singleShot(10, DropListPoller{act, tries + 1});
    }
};

// Call this before the code that opens the list: that call blocks until the list closes, and the
// zero-delay timer fires inside its event loop. Lambdas may capture locals by reference because
// the test is still waiting in that call.
void WhenDropped(std::function<void(CDropList&)> act) { QTimer::singleShot(0, DropListPoller{std::move(act), 0}); }

void ClickRow(CDropList& list, const QString& text)
{
    QListWidget& rows = list.List();
    for (int i = 0; i < rows.count(); ++i)
        if (rows.item(i)->text() == text) {
            QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, rows.visualItemRect(rows.item(i)).center());
            return;
        }
    ADD_FAILURE() << "no row " << text.toStdString();
    // The list must be closed even when the row is missing, or the blocking call that opened it
    // would never return to the test.
    list.reject();
}

// Types the keys into the list's window; a list that is still up afterwards did not take them.
void TypeIntoList(CDropList& list, std::initializer_list<Qt::Key> keys)
{
    for (Qt::Key key : keys)
        QTest::keyClick(list.windowHandle(), key);
    if (list.isVisible()) {
        ADD_FAILURE() << "the keys did not reach the rows";
        list.reject();
    }
}

// Sets up a table whose first six layers are all LT_TOP, and a dialog with a button to open the
// list under and a field holding "old", so an untouched field can be told from a written one.
class DropListTest : public NavigatorUiAppGuard, public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureNavigatorUiApplication();
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        for (int i = 0; i < 6; ++i) {
            // GetLayer counts from 0 while the names count from 1, so GetLayer(4) becomes "top5"
            // and shows in the list as "5 top5".
            m_table->GetLayer(i)->Type = LT_TOP;
            m_table->GetLayer(i)->SetLyrName(("top" + std::to_string(i + 1)).c_str());
        }
        dialog.resize(200, 100);
        button = new QPushButton(QStringLiteral("..."), &dialog);
        edit = new QLineEdit(QStringLiteral("old"), &dialog);
        edit->move(0, 40);
        dialog.show();
    }
    void TearDown() override
    {
        // The table holds a raw pointer to the aperture list, so it has to be destroyed first.
        m_table.reset();
        m_apertures.reset();
        ResetSession();
        SetDesignLayers(nullptr);
    }

    pxtest::TempFolder m_folder{"drop-list"};
    std::unique_ptr<CApertureList> m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    QWidget dialog;
    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
};

TEST_F(DropListTest, AClickOnNoneReturnsZeroWritesNoneAndSetsThePickedFlag)
{
    WhenDropped([](CDropList& list) { ClickRow(list, QStringLiteral("0 None")); });
    bool picked = false;
    EXPECT_EQ(PickLayerDropList(*m_table, button, edit, 2, 0x40 | 0x2, &picked), 0);
    // A return of 0 is ambiguous, since Escape gives it as well; the picked flag is what tells a
    // chosen "None" from a cancelled list.
    EXPECT_TRUE(picked);
    EXPECT_EQ(edit->text(), QStringLiteral("None"));
}

TEST_F(DropListTest, AllLayersWritesItsFirstFourLetters)
{
    WhenDropped([](CDropList& list) { ClickRow(list, QStringLiteral("0 All Layers")); });
    EXPECT_EQ(PickLayerDropList(*m_table, button, edit, 0, 0x2FFFFC0), 0);
    // The four characters include the space after "All", so the expected text ends in a blank.
    EXPECT_EQ(edit->text(), QStringLiteral("All "));
}

TEST_F(DropListTest, TheCurrentLayerIsSelectedAndAClickReturnsItsNumber)
{
    QString selected;
    WhenDropped([&](CDropList& list) {
        selected = list.List().currentItem() ? list.List().currentItem()->text() : QString();
        ClickRow(list, selected);
    });
    // The current layer goes in counted from 0 and the choice comes back counted from 1: 4 selects
    // the row "5 top5", and picking it returns 5 and writes just the number.
    EXPECT_EQ(PickLayerDropList(*m_table, button, edit, 4, 0x40), 5);
    EXPECT_EQ(selected, QStringLiteral("5 top5"));
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

// Keys typed while a list is down reach its rows the way the window system sends them (to the
// popup's focus widget): the arrows move the selection and Enter picks.
TEST_F(DropListTest, KeysTypedIntoTheDroppedListMoveAndPick)
{
    WhenDropped([](CDropList& list) { TypeIntoList(list, {Qt::Key_Down, Qt::Key_Return}); });
    bool picked = false;
    // Index 2 starts on the row "3 top3"; one Down moves to "4 top4", and Return picks it, giving
    // 4.
    EXPECT_EQ(PickLayerDropList(*m_table, button, edit, 2, 0x40, &picked), 4);
    EXPECT_TRUE(picked);
    EXPECT_EQ(edit->text(), QStringLiteral("4"));

    // The layer types, opened at a point as the layer setup's Type cell opens them.
    CDropList types(kPickLayerTypes, BuildLayerTypePickRows(LT_TOP), dialog.mapToGlobal(QPoint(10, 10)), true,
                    &dialog);
    WhenDropped([](CDropList& list) { TypeIntoList(list, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}); });
    ASSERT_EQ(types.exec(), QDialog::Accepted);
    // The list opens on LT_TOP, and two Down keys move two rows on, so the chosen number is LT_TOP
    // + 2. RowClicked stays false because the choice came from the keyboard.
    EXPECT_EQ(types.Choice().number, LT_TOP + 2);
    EXPECT_FALSE(types.RowClicked());
}

TEST_F(DropListTest, EscapeReturnsZeroAndLeavesTheField)
{
    bool rowClicked = true;
    WhenDropped([&](CDropList& list) {
        rowClicked = list.RowClicked();
        QTest::keyClick(&list.List(), Qt::Key_Escape);
    });
    // Starts as true, like rowClicked above, so a false afterwards proves that the call wrote it.
    bool picked = true;
    EXPECT_EQ(PickLayerDropList(*m_table, button, edit, 4, 0x40, &picked), 0);
    EXPECT_FALSE(picked);
    EXPECT_FALSE(rowClicked);
    EXPECT_EQ(edit->text(), QStringLiteral("old"));
}

TEST_F(DropListTest, NoSuitableLayerGivesANoteAndZero)
{
    // No list is expected to open here, so no WhenDropped action is queued; the call reports
    // through a message and returns at once.
    EXPECT_EQ(PickLayerDropList(*m_table, button, edit, 0, LFM_NC), 0);
    const auto messages = HeadlessUiPort().Messages();
    // An assertion and not an expectation, because calling back() on an empty list of messages is
    // undefined.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().request.caption, "Note");
    EXPECT_EQ(messages.back().request.text, "No suitable layers available.");
    EXPECT_EQ(edit->text(), QStringLiteral("old"));
}

TEST_F(DropListTest, AListUnderAButtonEndsAtItsRightEdge)
{
    CDropList list(kPickLayers, BuildLayerPickRows(*m_table, 0, 0x40), button, &dialog);
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    EXPECT_EQ(list.pos().y(), corner.y());
    // The list is never shown in this test, so its width is taken from sizeHint; its left edge
    // plus that width must meet the button's right edge.
    EXPECT_EQ(list.pos().x() + list.sizeHint().width(), corner.x());
}

}  // namespace
