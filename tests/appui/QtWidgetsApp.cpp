#include "QtWidgetsApp.h"

#include <QApplication>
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
    static char name[] = "appui_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // deliberately never destroyed
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace pxtest
