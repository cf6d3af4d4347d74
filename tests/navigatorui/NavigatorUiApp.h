#pragma once
// One widget application on the offscreen platform for the navigator control tests.
#include <QApplication>

inline void EnsureNavigatorUiApplication()
{
    static int argc = 1;
    static char name[] = "navigatorui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// A fixture's first base, so that the application exists before the fixture's widgets.
struct NavigatorUiAppGuard {
    NavigatorUiAppGuard() { EnsureNavigatorUiApplication(); }
};
