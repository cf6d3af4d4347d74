#include "support/qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdlib>

namespace pxtest {

void EnsureQtApplication()
{
    if (QGuiApplication::instance())
        return;
    // Tests never open a window on the desktop they run on.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "pradelix_tests";
    static char* argv[] = {name, nullptr};
    // Deliberately never destroyed: the platform plugin outlives every test.
    new QGuiApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureQtApplication(); }
};

[[maybe_unused]] const auto* const kRegistered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

}  // namespace pxtest
