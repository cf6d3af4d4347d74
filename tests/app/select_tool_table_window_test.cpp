// The "Select Tool Table" window on the offscreen platform: the design's tables in the drop list,
// the first chosen at start, another row choosing its table.
#include <gtest/gtest.h>

#include <QComboBox>

#include "QtWidgetsApp.h"
#include "app/SelectToolTableWindow.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "nc/tools/NCToolTable.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

namespace {

class SelectToolTableWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        // The current tool library is kept before it is replaced, so that Restore can put it back.
        m_ports.Keep(NcTools, SetNcTools);
        SetNcTools(&m_tools);
    }
    void TearDown() override
    {
        // m_tools dies with the fixture, so the port must stop pointing at it before then.
        m_ports.Restore();
        ResetSession();
    }
    pxtest::TempFolder m_folder{"select-tool-table"};
    CNcToolLibrary m_tools;
    pxtest::CKeptPorts m_ports;
};

}  // namespace

TEST_F(SelectToolTableWindowTest, TheDropListChoosesTheTable)
{
    CApertureList apertures(false);
    CLayerTable design(&apertures);
    design.Reset(0);
    // The returned pointers are kept because the test compares the dialog's choice by identity,
    // not by name.
    INcToolTable* drills = design.NewToolTableEntry("Drills", 0);
    INcToolTable* routs = design.NewToolTableEntry("Routs", 0);
    CSelectToolTableDialog dialog(design, "Tool Table for CUT");
    CSelectToolTableWindow window(dialog, nullptr);
    EXPECT_EQ(window.windowTitle(), "Tool Table for CUT");
    ASSERT_EQ(window.Tables()->count(), 2);
    EXPECT_EQ(window.Tables()->itemText(1), "Routs");
    // Nothing has been picked yet: the first table is chosen in the drop list and in the dialog
    // alike.
    EXPECT_EQ(window.Tables()->currentIndex(), 0);
    EXPECT_EQ(dialog.Chosen(), drills);
    // Changing the index in code signals the window just as a user's pick does, and the dialog has
    // the new table by the time the call returns.
    window.Tables()->setCurrentIndex(1);
    EXPECT_EQ(dialog.Chosen(), routs);
}
