// The program's registry reaches the NC tool list reader and the tool report writer by name; a
// read or write through it gives what the commands gave, and the write leaves the design as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/NcToolMaps.h"
#include "io/nc/NcToolReport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"
#include "shell/NcToolReportDialog.h"
#include "shell/Ports.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string WithoutClock(const std::string& report)
{
    return std::regex_replace(report, std::regex("Date:  [^\n]*\n"), "Date:\n");
}

bool Logged(const std::string& text, LOGENTRYTYPE type)
{
    for (const tagBXLOG& entry : LogEntries())
        if (entry.type == type && entry.text.find(text) != std::string::npos)
            return true;
    return false;
}

class NcToolListFormatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        InstallProgramPorts();
        SetDefaultLayerCount(kMinDefaultLayers);
        m_design = std::make_unique<CLayerTable>(&m_apertures);
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        SetCurrentLayerTable(m_design.get());
        GetDesignEnv().ApReport = tagAPREP();
        GetDesignEnv().ApReport.Layer = -1;
    }
    void TearDown() override
    {
        if (!GetDesignEnv().ApReport.TempPath.empty())
            fs::remove(GetDesignEnv().ApReport.TempPath);
        SetCurrentLayerTable(nullptr);
        ResetSession();
    }
    // Table "Drills" on layer 2 with twelve hits of tool 3 and one of tool 5.
    CNCToolTable& Drills()
    {
        CNCToolTable* drills = m_design->NewNCToolTable("Drills", 0);
        drills->AddSimpleTool(3, NC_TOOL_DRILL, 30000, 0, 0);
        drills->AddSimpleTool(5, NC_TOOL_BOTH, 50000, 0, 0);
        CLayer* layer = m_design->GetLayer(1);
        EXPECT_TRUE(layer->SetType(LT_NC, false));
        layer->SetNCToolTable(drills);
        for (int k = 0; k < 12; ++k)
            EXPECT_TRUE(layer->AddDrill(TPt<int>(k * 100000, 0), 3, 1, 0, 0, 0, false));
        EXPECT_TRUE(layer->AddDrill(TPt<int>(0, 100000), 5, 1, 0, 0, 0, false));
        return *drills;
    }
    // A converter for lines "T<n> <size mm> <feed> <type> <legend>" and a list of two tools.
    std::string Converter()
    {
        const fs::path folder = m_folder / "ToolConv";
        fs::create_directories(folder);
        Options().paths.SetText("Tool Converters", folder.string());
        std::ofstream(folder / "tools.acr") << "NAME Drill Tools\nVERSION 1.0 first\nDEFAULT_UNITS $$MM\nFORMAT_PTH "
                                               "T$dcode $xsize $feed $tooltype $legend\n";
        return (folder / "tools.acr").string();
    }
    std::string List(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    pxtest::TempFolder m_folder{"toollistformats"};
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_design;
};

TEST_F(NcToolListFormatsTest, ReaderAndWriterAreFoundByName)
{
    const IFormatReader* reader = FileFormats().FindReader("NC Tool List");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Kind(), ReadKind::Tables);
    EXPECT_NE(FileFormats().FindWriter("NC Tool List"), nullptr);
}

// The registry's write is the report's text, byte for byte; the design's tables keep the counts they
// had, while the macro's report leaves its counts in them, as it always has.
TEST_F(NcToolListFormatsTest, ReportWriteGivesTheReportTextAndLeavesTheDesignAlone)
{
    CNCToolTable& drills = Drills();
    drills.FindTool(3)->hitCount = 99;
    const struct {
        int type;
        const char* table;
        int layer;
    } cases[] = {{kNcReportAll, "", -1}, {kNcReportDrill, "drills", -1}, {kNcReportMill, "", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CNcToolReportOptions options;
        options.type = c.type;
        options.table = c.table;
        options.layer = c.layer;
        const std::string path = m_folder / "registry.rep";
        ASSERT_TRUE(FileFormats().Export("NC Tool List", *m_design, WriteRequest{path, {}, &options}));
        const CNCToolTable* table = *c.table ? &drills : nullptr;
        EXPECT_EQ(WithoutClock(Slurp(path)), WithoutClock(ToolUseReportText(*m_design, table, c.type, c.layer)));
        EXPECT_EQ(drills.FindTool(3)->hitCount, 99);
    }

    GetDesignEnv().MacroRunning = 1;
    GetDesignEnv().ApReport.ReportFile = m_folder / "macro.rep";
    ASSERT_TRUE(WriteToolUseReportFile(kNcReportAll));
    const std::string text = Slurp(GetDesignEnv().ApReport.ReportFile);
    EXPECT_NE(text.find(TotalUsesLine(13)), std::string::npos) << text;
    EXPECT_EQ(drills.FindTool(3)->hitCount, 12);
}

// The window's Save says "no data" once, and an export without a file name is refused before
// anything is written.
TEST_F(NcToolListFormatsTest, NothingUsedIsNotedOnceAndNoPathIsRefused)
{
    m_design->NewNCToolTable("Spare", 0);
    CNCToolReportDlg dialog(*m_design, kNcReportAll);
    dialog.Init();
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushFileAnswer(m_folder / "saved.rep");
    ASSERT_TRUE(dialog.Save());
    int notes = 0;
    for (const auto& m : HeadlessUiPort().Messages())
        notes += m.request.text.rfind("No NC data found", 0) == 0 ? 1 : 0;
    EXPECT_EQ(notes, 1);

    CNcToolReportOptions options;
    EXPECT_FALSE(FileFormats().Export("NC Tool List", *m_design, WriteRequest{"", {}, &options}));
    EXPECT_TRUE(Logged("no file name given", LOG_ERROR));
}

// A list read through the registry gives the table the converter gives; one that gives no tool
// leaves no table behind and is logged; a pipe is refused before any converter runs.
TEST_F(NcToolListFormatsTest, ListReadGivesTheConvertersToolsAndFailsCleanly)
{
    const std::string converter = Converter();
    const std::string list = List("board.tools", "T3 0.8 120 Drill ab\nT4 1.2 100 Drill cd\n");
    CNcToolListReadOptions options;
    options.converter = converter;
    FileProbe request;
    request.path = list;
    request.options = &options;
    ASSERT_TRUE(FileFormats().Import("NC Tool List", request, *m_design, OpenRefusal::Reader));
    EXPECT_EQ(options.count, 2);
    EXPECT_EQ(options.table, "board");
    const CNCToolTable* read = m_design->FindNCToolTable("board");
    ASSERT_NE(read, nullptr);

    CNCToolTable direct("board");
    ASSERT_EQ(ImportConvertedToolListFrom(direct, list, converter, false, false), 2);
    EXPECT_TRUE(read->SameTools(direct));

    const size_t tables = m_design->ToolTables().size();
    request.path = List("empty.tools", "nothing here\n");
    EXPECT_FALSE(FileFormats().Import("NC Tool List", request, *m_design, OpenRefusal::Reader));
    EXPECT_EQ(m_design->ToolTables().size(), tables);
    EXPECT_TRUE(Logged("Tool List Import Failed.", LOG_ERROR));

    const std::string fifo = m_folder / "pipe.tools";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    request.path = fifo;
    EXPECT_FALSE(FileFormats().Import("NC Tool List", request, *m_design, OpenRefusal::Reader));
    EXPECT_EQ(m_design->ToolTables().size(), tables);
}

}  // namespace
