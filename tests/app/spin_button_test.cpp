// The spin button's window: a click reaches the owner once with the button's identifier; ticks
// while held reach it each time; hiding the button stops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "QtWidgetsApp.h"
#include "app/SpinButton.h"

namespace {

// Delivers the event directly, so its effects are complete on return. A release carries no held
// buttons, because Qt reports the state after the event.
void Mouse(QWidget& w, QEvent::Type type)
{
    const QPointF at(2, 2);
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

}  // namespace

TEST(SpinButtonTest, AClickSendsOnceAndTicksWhileHeldSendEach)
{
    pxtest::EnsureQtWidgetsApplication();
    CSpinButton button(1234);
    button.resize(20, 20);
    button.show();
    std::vector<int> sent;
    button.SetCommandHandler([&](int id) { sent.push_back(id); });
    QPixmap on(8, 8), off(8, 8);
    on.fill(Qt::black);
    off.fill(QColor(192, 192, 192));
    button.SetBitmaps(on, off);
    EXPECT_FALSE(button.icon().isNull());

    Mouse(button, QEvent::MouseButtonPress);
    EXPECT_TRUE(button.Repeating());
    Mouse(button, QEvent::MouseButtonRelease);
    // The last case shows that a press alone sends nothing, so this single command comes from the
    // release.
    EXPECT_EQ(sent, std::vector<int>{1234});

    sent.clear();
    Mouse(button, QEvent::MouseButtonPress);
    // Tick is called directly, so the test does not have to wait for a timer.
    button.Tick();
    button.Tick();
    Mouse(button, QEvent::MouseButtonRelease);
    // Once ticks have been sent, the release adds no command of its own: two ticks, two commands.
    EXPECT_EQ(sent.size(), 2u) << "none more at the release";

    sent.clear();
    Mouse(button, QEvent::MouseButtonPress);
    // Hiding ends the repeat even though no release arrives, and a late tick is then ignored.
    button.hide();
    button.Tick();
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(button.Repeating());
}
