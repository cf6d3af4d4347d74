#pragma once
// One widget application on the offscreen platform for the edit window tests.
#include <QApplication>

inline void EnsureOffscreenApplication()
{
    static int argc = 1;
    static char name[] = "editui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}
