// The drawing widget's keys, buttons and wheel as the window messages the engine reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <clocale>
#include <cstdlib>
#include <vector>

#include "QtWidgetsApp.h"
#include "view/ui/DrawingWidget.h"

namespace {

// Sends hand-made Qt events to a drawing widget and records what its input and wheel handlers are
// given. The records are then compared, whole where possible, with the message numbers, key codes
// and button bits the engine expects. The key table is checked apart from this, by calling the
// mapping function directly.
struct Message {
    int message, key;
    unsigned modifiers;
    int x, y;
    // The defaulted comparison covers all five members, so one EXPECT_EQ checks a whole message.
    bool operator==(const Message&) const = default;
};

}  // namespace

TEST(DrawingInputTest, VirtualKeysOfQtKeys)
{
    // The keypad flag matters where a key exists twice: 7 gives '7' or 0x67, and plus gives 0xBB
    // or 0x6B. Return and Enter share 0x0D, and a key without a code gives 0.
    const struct {
        int key;
        bool keypad;
        int vk;
    } cases[] = {{Qt::Key_A, false, 'A'},       {Qt::Key_7, false, '7'},     {Qt::Key_7, true, 0x67},
                 {Qt::Key_F1, false, 0x70},     {Qt::Key_F12, false, 0x7B},  {Qt::Key_Escape, false, 0x1B},
                 {Qt::Key_Home, false, 0x24},   {Qt::Key_Left, false, 0x25}, {Qt::Key_Plus, true, 0x6B},
                 {Qt::Key_Plus, false, 0xBB},   {Qt::Key_Minus, true, 0x6D}, {Qt::Key_Delete, false, 0x2E},
                 {Qt::Key_Return, false, 0x0D}, {Qt::Key_Enter, true, 0x0D}, {Qt::Key_Eacute, false, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.key, c.keypad), c.vk) << c.key;
}

TEST(DrawingInputTest, ButtonsKeysAndTheWheelReachTheHandlers)
{
    pxtest::EnsureQtWidgetsApplication();
    CDrawingWidget widget;
    widget.resize(200, 100);
    std::vector<Message> seen;
    widget.SetInputHandler([&seen](CDrawingWidget&, int message, int key, unsigned modifiers, int x, int y) {
        seen.push_back({message, key, modifiers, x, y});
    });
    std::vector<int> turns;
    widget.SetWheelHandler([&turns](CDrawingWidget&, int delta, int x, int y) {
        // The position is checked inside the handler; a handler that is never called shows up
        // later as an empty list of turns.
        turns.push_back(delta);
        EXPECT_EQ(x, 50);
        EXPECT_EQ(y, 40);
    });

    const QPointF at(30, 20);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QMouseEvent move(QEvent::MouseMove, QPointF(31, 22), widget.mapToGlobal(QPointF(31, 22)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(31, 22), widget.mapToGlobal(QPointF(31, 22)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent right(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::ControlModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    // sendEvent delivers at once and takes no ownership, so events on the stack will do and the
    // list is full when the loop ends.
    for (QEvent* e : std::initializer_list<QEvent*>{&press, &move, &release, &right, &key})
        QApplication::sendEvent(&widget, e);
    // The third number joins held buttons and modifiers: 0x11 is left 0x10 with Shift 0x01, and
    // 0x22 is the right button with Control. The release reports 0 because no button is held any
    // more.
    const std::vector<Message> expected = {
        {513, 0, 0x11, 30, 20}, {512, 0, 0x10, 31, 22}, {514, 0, 0, 31, 22}, {516, 0, 0x22, 30, 20}};
    // Four mouse messages and two from the key make at least six; stopping here keeps the indexes
    // 4 and 5 below in range.
    ASSERT_GE(seen.size(), expected.size() + 2);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(seen[i], expected[i]) << i;
    // A key with text: its key down and then its character.
    EXPECT_EQ(seen[4].message, 256);
    EXPECT_EQ(seen[4].key, 'Z');
    EXPECT_EQ(seen[5].message, 258);
    EXPECT_EQ(seen[5].key, 'z');

    // The pixel delta is left empty and the angle delta is -120, one usual wheel notch towards the
    // user.
    QWheelEvent wheel(QPointF(50, 40), widget.mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    EXPECT_EQ(turns, std::vector<int>{-120});
}
