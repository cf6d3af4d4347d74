// The program's wiring of the NC item seams: after InstallProgramPorts a mill path item on a real
// NC layer keeps its rout in the NC library, and the layer table drops its offset path and binds
// it to the design through the NC item kinds; an NC export clears the macro status.
#include <gtest/gtest.h>

#include <memory>

#include "ProgramFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "shell/Ports.h"
#include "io/gerber/FileFormat.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/MillItems.h"
#include "io/nc/NcExport.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

namespace {

class NcPortsTest : public shelltest::PortsDesignTest {
protected:
    NcPortsTest() : PortsDesignTest("nc-ports") {}
};

}  // namespace

TEST_F(NcPortsTest, MillPathsGoThroughTheNcLibrary)
{
    CLayer* layer = m_table->GetLayer(0);
    layer->Type = LT_NC;
    CNCToolTable* tools = m_table->NewNCToolTable("Mill", 0);
    tools->AddSimpleTool(3, 0, 2000, 0, 0);
    layer->SetNCToolTable(tools);
    GetDesignEnv().DisplayNC.Compensation = 1;

    CDbMillPath path(3, 2, 0);
    path.AddLine(TPt<int>(0, 0), TPt<int>(10000, 0), false);
    ASSERT_TRUE(layer->AddItem(&path, 0x2, false, false));
    CDbMillPath* stored = static_cast<CDbMillPath*>(layer->GetLastItem());
    ASSERT_NE(MillPathOf(stored), nullptr);
    EXPECT_EQ(MillPathOf(stored)->GetDesign(), m_table.get());
    // The tool's size comes from the layer's table; the offset runs to the right by its radius.
    EXPECT_EQ(stored->GetWidth(), 2000);
    ASSERT_NE(stored->GetOffsetPath(), nullptr);
    EXPECT_EQ(stored->GetOffsetPath()->RoutStart(), TPt<int>(0, -1000));

    // A change of the tool table's tool plating goes through the NC item kinds.
    layer->SetToolPlating(3, true);
    EXPECT_EQ(stored->GetPlating(), 1);
    m_table->DiscardOffsetPaths();
    GetDesignEnv().DisplayNC.Compensation = 0;
    EXPECT_EQ(stored->GetOffsetPath()->RoutStart(), TPt<int>(0, 0));
}

TEST_F(NcPortsTest, NcExportClearsTheMacroStatus)
{
    // Whatever a command left in $STATUS, an NC export starts it again from 0.
    CLayer* layer = m_table->GetLayer(0);
    layer->Type = LT_NC;
    CNCToolTable* tools = m_table->NewNCToolTable("Drill", 0);
    tools->AddSimpleTool(1, 1, 2000, 0, 0);
    layer->SetNCToolTable(tools);
    layer->File = "status.drl";
    SetMacroStatus(7);
    ASSERT_EQ(MacroStatus(), 7);
    tagNCEXPORTOPTIONS options;
    options.folder = m_folder.Path();
    tagFILEFORMAT format = EnvFormats().Output(kFormatKindDrill);
    format.dialect = kNcExcellon2;
    EXPECT_TRUE(ExportNCLayer(format, *layer, options));
    EXPECT_EQ(MacroStatus(), 0);
}
