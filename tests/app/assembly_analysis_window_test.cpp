// "Device Spacing Analysis" on the offscreen platform: the check list and trees show the model,
// a Validate check leaves the second tree disabled, ticking a part lists it, and Run writes back.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "QtWidgetsApp.h"
#include "analysis/assembly/AssemblyDialog.h"
#include "analysis/assembly/AssemblySetup.h"
#include "app/AssemblyAnalysisWindow.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

// Opens the spacing analysis window on a program that holds two parts, R1 and R2, and one check.
// SetUp feeds each part its text line by line and registers it with the layer table. The test
// ticks a part in the tree, finds it in the model, and after Run finds it in the setup the model
// was made from.
class AssemblyAnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::EnsureQtWidgetsApplication();
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        ASSERT_TRUE(InitializeProgram());
        for (int id : {1, 2}) {
            auto* part = new CPartBlock(GetLayerTable());
            const std::vector<std::string> lines = {"Id " + std::to_string(id), "RefDes R" + std::to_string(id), "$End"};
            std::size_t next = 0;
            // Read() pulls its input through this callback, one line per call. Returning false
            // marks the end and keeps the index from running past the three lines.
            ASSERT_TRUE(part->Read([&](std::string& line) {
                if (next == lines.size())
                    return false;
                line = lines[next++];
                return true;
            }));
            GetLayerTable()->RegisterBlock(part);
        }
    }
    void TearDown() override { ResetSession(); }

    pxtest::TempFolder m_folder{"aawindow"};
};

TEST_F(AssemblyAnalysisWindowTest, ShowsTheModelAndRunWritesBack)
{
    CAASetup setup;
    // The check is of the Validate type, which is why the second part tree is disabled below.
    setup.AddCheck("Check_1", AA_VALIDATE, 50800);
    CAssemblyAnalysisDlg model(setup, *GetLayerTable());
    CAssemblyAnalysisWindow w(model, nullptr);
    EXPECT_EQ(w.windowTitle(), "Device Spacing Analysis");
    ASSERT_EQ(w.CheckList().topLevelItemCount(), 1);
    EXPECT_EQ(w.CheckList().topLevelItem(0)->text(1), "Validate");
    EXPECT_FALSE(w.PartTree(1).isEnabled());
    EXPECT_EQ(w.MaxErrorsEdit().text(), "100");
    // Devices > SMD > R1, R2: tick R2.
    QTreeWidgetItem* smd = w.PartTree(0).topLevelItem(0)->child(0);
    ASSERT_EQ(smd->childCount(), 2);
    // The children stand in the order R1, R2, so index 1 is the part with Id 2, the number looked
    // for in checkees.
    smd->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(model.Current()->checkees.Contains(2));
    w.RunButton().click();
    EXPECT_TRUE(setup.GetFirstCheck()->checkees.Contains(2));
}

}  // namespace
