// The widget application of the assembly window tests: made once on the offscreen platform by the
// first fixture that needs it, and kept for the whole run.
#pragma once

#include <QApplication>
#include <QCoreApplication>

namespace assemblyuitest {

struct AssemblyUiApp {
    AssemblyUiApp()
    {
        static int argc = 1;
        static char name[] = "assemblyui_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
    }
};

}  // namespace assemblyuitest
