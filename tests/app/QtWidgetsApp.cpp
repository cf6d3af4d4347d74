/*
 * Sets up the offscreen widgets application that the window tests share, and answers modal dialogs
 * from a timer that ticks in the dialog's own event loop.
 */
#include "QtWidgetsApp.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdlib>

namespace pxtest {

void EnsureQtWidgetsApplication()
{
    if (QApplication::instance())
        return;
    // Tests never open a window on the desktop they run on.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // deliberately never destroyed
    // On Unix QApplication takes over the user's locale, so the decimal point is restored after it
    // is made.
    std::setlocale(LC_NUMERIC, "C");
}


void WhenModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped first, as the answer may run an event loop in which the timer would tick
            // again.
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start(10);
}

}  // namespace pxtest
