// The step commands under the program's wiring: the item menu's Set Step Area (2252) opens the
// thickness pop-up of the polygon it was opened on, and Generate Part Steps (3157) without shape
// sets asks to define them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "shell/Dispatcher.h"
#include "shell/ProgramFixture.h"
#include "shell/ShellOperations.h"
#include "shell/StencilStepCommands.h"

// Runs the step commands through the shell's own entry points, with a headless UI port that takes
// queued menu answers and records message boxes. Tests on this fixture use a ready design with
// layer 1 as top paste and thickness text at three decimals. An answer must be queued before the
// command runs, because the command asks while it is running. The other fixture starts without a
// design and lets File New create one from a table on disk.
class StepCommandsTest : public shelltest::PortsDesignTest {
protected:
    StepCommandsTest() : PortsDesignTest("step-commands") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().StencilThicknessUnits = 3;
        GetDesignEnv().StencilThicknessPrecision = 3;
        m_table->GetLayer(1)->Type = LT_PASTE_TOP;
    }
};

TEST_F(StepCommandsTest, SetStepAreaFromTheItemMenuGivesThePolygonTheChosenThickness)
{
    // The texts are 0.127 and 0.152, the latter rounded from 0.1524. Choosing the second record
    // shows that the answer is matched and not simply the first entry taken.
    m_table->stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
    CDbPoly poly(0, 0, 1000, 1000);
    poly.SetRaster(true);
    ASSERT_TRUE(m_table->GetLayer(1)->AddItem(&poly, 0, false, false));
    CDbItem* area = m_table->GetLayer(1)->GetLastItem();
    // The command gets no polygon as an argument; it finds it through the layer and store index
    // remembered here.
    SetStepAreaMenuItem(1, area->GetStoreIndex());
    HeadlessUiPort().PushMenuAnswer("0.152");
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    EXPECT_EQ(area->GetStepIndex(), m_table->stepThicknesses[1].Id);
    // Without a menu item the command has nothing to set.
    HeadlessUiPort().PushMenuAnswer("0.127");
    // The remembered item served the first run only. The command still reports success, and the
    // area keeps the 0.152 record although 0.127 is queued.
    ASSERT_TRUE(RunCommandOperation(kCmdSetStepArea, 0));
    EXPECT_EQ(area->GetStepIndex(), m_table->stepThicknesses[1].Id);
}

TEST_F(StepCommandsTest, GeneratePartStepsWithoutShapeSetsAsksToDefineThem)
{
    // The command counts as handled even though no steps are made.
    ASSERT_TRUE(RunCommandOperation(kCmdGeneratePartSteps, 0));
    const auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text,
              "Stencil Shape Sets must be defined before part steps can be generated.\n\nDefine Shape Sets now?");
}

class StepDefaultTableTest : public shelltest::ProgramTest {
protected:
    StepDefaultTableTest() : ProgramTest("step-default-table") {}
};

TEST_F(StepDefaultTableTest, FileNewGivesTheNewDesignTheDefaultStepTable)
{
    // The folder has to be set before File New is dispatched, because the default step table is
    // looked up under it.
    Options().folders.appData = m_folder / "appdata";
    MakeFolders(JoinPath(Options().folders.appData, "Stencils"));
    File("appdata/Stencils/DefaultSteps.sti",
         "Stencil Step Thickness Information\tVersion 1.0\r\n$StencilStepData\r\n"
         "\tThicknessData2 7 3b88 1 0 16 1 1 1 1 {} {} {} {} {}\r\n$End\r\n");
    ASSERT_EQ(DispatchCommand(1870), 1);
    // Fetched after the dispatch, since the command is what creates this design.
    CLayerTable* design = GetLayerTable();
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->stepThicknesses.size(), 1u);
    // 3b88 in the file is hexadecimal for 15240. A new record defaults to 12700, so this value can
    // only have come from the file.
    EXPECT_EQ(design->stepThicknesses[0].Thickness, 15240);
}
