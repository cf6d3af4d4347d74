// The Lloyd Doyle AOT netlist export and import: the file's layout, the scan origin, duplicate
// terminations, the hole-size check, the dialog's checks and the read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "NetlistDesignFixture.h"
#include "apertures/Aperture.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "model/GerberItems.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotFile.h"
#include "netlist/aot/AotImport.h"
#include "platform/Paths.h"

namespace {

// Draws nets on the design's layers, exports them through the shared AotState and compares the
// text of the file written, or feeds text to the importer and inspects the layers and messages
// that result. Export() returns the file as a string and Terminations() cuts it down to the data
// lines. Lengths are 100,000 units to the millimetre, and a termination line reads x, y, net and,
// for a hole, the tool number.
class AotTest : public NetlistDesignTest {
protected:
    void SetUp() override
    {
        NetlistDesignTest::SetUp();
        m_top->SetLyrName("top");
        tagAOTSTATE& s = AotState();
        s.folder = m_folder.Path();
        s.exportLayers = {0};
        // Index 3 is the fixture's drill layer, m_nc.
        s.drillLayers = {3};
    }
    std::string Export(int layer = 0)
    {
        AotState().exportLayers = {layer};
        // The export returns how many layers it wrote, so anything but 1 gives an empty string,
        // which callers treat as failure.
        if (ExportAOTLayers(*m_table, std::nullopt) != 1)
            return {};
        // Binary mode keeps CR LF as written, which the line-end check and the blank-line search
        // in Terminations() depend on.
        std::ifstream in(m_folder / m_table->GetLayer(layer)->GetAOTFileName(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string Terminations(const std::string& text)
    {
        const size_t key = text.find("NUMBER OF TERMINATIONS");
        // The data begin after the first blank line behind the count. If the key is missing, this
        // search starts at npos and fails too, so the result is empty.
        const size_t start = text.find("\r\n\r\n", key);
        return start == std::string::npos ? std::string() : text.substr(start + 4);
    }
    bool Shown(const std::string& text)
    {
        for (const auto& m : HeadlessUiPort().Messages())
            if (m.request.text == text)
                return true;
        return false;
    }
};

TEST_F(AotTest, KeyLinesHaveTheirSignInColumn41)
{
    // The key has 12 characters and 28 blanks follow, which puts the sign in column 41; PANEL NAME
    // has 10 and takes 30. Blanks at the end of a value are dropped.
    EXPECT_EQ(AotKeyLine("LAYER NUMBER", "2"), std::string("LAYER NUMBER") + std::string(28, ' ') + "= 2\r\n");
    EXPECT_EQ(AotKeyLine("PANEL NAME", "x  "), std::string("PANEL NAME") + std::string(30, ' ') + "= x\r\n");
    EXPECT_EQ(AotLength(150000), "1.50000");
    // Names of up to 56 characters stay whole. A longer one is cut to 53 plus three dots; in the
    // next case character 53 is a blank, which is dropped before the dots.
    EXPECT_EQ(AotPanelName(std::string(60, 'a')), std::string(53, 'a') + "...");
    EXPECT_EQ(AotPanelName(std::string(52, 'a') + "  bbbb"), std::string(52, 'a') + "...");
    EXPECT_EQ(AotPanelName(std::string(56, 'a')), std::string(56, 'a'));
}

TEST_F(AotTest, ScanOriginMovesByTheMargin)
{
    // The data's lowest corner (item locations) at (0.5 mm, 3 mm).
    Pad(m_top, 50000, 300000);
    // x = 0.5 mm is less than the 1 mm margin and is moved to 1.0, while y = 3 mm stays. The scan
    // area ends 1 mm past the data, at 2.0 and 4.0.
    const std::string text = Export();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.rfind("Lloyd Doyle Advanced AOT Netlist\r\n", 0), 0u);
    EXPECT_NE(text.find(AotKeyLine("PANEL NAME", "L1:top")), std::string::npos);
    EXPECT_NE(text.find(AotKeyLine("SCAN AREA X", "2.00000")), std::string::npos);
    EXPECT_NE(text.find(AotKeyLine("SCAN AREA Y", "4.00000")), std::string::npos);
    EXPECT_NE(text.find(AotKeyLine("NUMBER OF HOLE SIZES", "0")), std::string::npos);
    EXPECT_NE(text.find(AotKeyLine("NUMBER OF TERMINATIONS", "1")), std::string::npos);
    EXPECT_EQ(Terminations(text), "1.00000,3.00000,1\r\n");
    // Every line ends with CR LF.
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_EQ(text[i - 1], '\r') << i;
}

TEST_F(AotTest, HolesWinOnOuterLayersAndPadsInside)
{
    Tool(1, 30000);
    Pad(m_top, 100000, 100000);
    Drill(100000, 100000);
    Pad(m_inner, 100000, 100000);
    // Two copper pads 5 units apart are one termination (the later one stays).
    Pad(m_inner, 200000, 100000);
    Pad(m_inner, 200005, 100000);
    // The line joins both places into one net, so the two inner terminations carry the same net
    // number.
    Draw(m_inner, 100000, 100000, 200000, 100000);
    const std::string top = Terminations(Export(0));
    // Pad and hole share a centre, and the one line left has a fourth field, the tool: the hole
    // took the pad's place.
    EXPECT_EQ(top, "1.00000,1.00000,1,1\r\n");
    const std::string inner = Terminations(Export(2));
    // Inner layers list pads, without a tool field. The pad at 200005 replaced its neighbour at
    // 200000, hence 2.00005.
    EXPECT_EQ(inner, "2.00005,1.00000,1\r\n1.00000,1.00000,1\r\n");
}

TEST_F(AotTest, NestedHolesKeepTheLarger)
{
    Tool(1, 100000);
    Tool(2, 30000);
    Drill(100000, 100000, 1);
    // Tool 1 is 1 mm wide and covers x from 0.5 to 1.5 mm; this 0.3 mm hole reaches from 1.05 to
    // 1.35 and so lies inside it.
    Drill(120000, 100000, 2);
    Pad(m_top, 100000, 100000);
    const std::string text = Export(0);
    EXPECT_EQ(Terminations(text), "1.00000,1.00000,1,1\r\n");
    EXPECT_NE(text.find(AotKeyLine("SIZE OF TOOL #1", "1.00000")), std::string::npos);
}

TEST_F(AotTest, HoleSizeSumAboveTheLimitAsksAndFailsInAMacro)
{
    Tool(1, 4250000);
    // The two sizes add up to 8,500,001 units, or 85.00001 mm.
    Tool(2, 4250001);
    Pad(m_top, 0, 0, 11);
    // The holes are 200 mm apart, far more than their width, so neither is dropped as nested and
    // both sizes count.
    Drill(10000000, 0, 1);
    Drill(30000000, 0, 2);
    AotState().settings.checkSum = 1;
    AotState().settings.series = 5;
    AotState().settings.camera = 1000;
    const std::string path = m_folder / "L1.aot";
    m_top->SetAOTFileName("L1.aot");
    // With a macro running the question becomes a failure: nothing is written and the reason goes
    // to the log.
    GetDesignEnv().MacroRunning = 1;
    EXPECT_EQ(ExportAOTLayers(*m_table, std::nullopt), 0);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_FALSE(FileExists(path));
    bool logged = false;
    for (const tagBXLOG& e : LogEntries())
        logged |= e.text.rfind("AOT Export: Sum of hole sizes, ", 0) == 0;
    EXPECT_TRUE(logged);
    // The answer is queued before the export, which asks in the middle of its run.
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(ExportAOTLayers(*m_table, std::nullopt), 1);
    EXPECT_TRUE(FileExists(path));
    bool asked = false;
    // The ending is 21 characters long with its line feed. The size test comes first because
    // size() - 21 would wrap around for a shorter text.
    for (const auto& m : HeadlessUiPort().Messages())
        asked |= m.request.text.size() > 21 &&
            m.request.text.compare(m.request.text.size() - 21, 21, "\nProceed with export?") == 0;
    EXPECT_TRUE(asked);
}

TEST_F(AotTest, ALayerWithoutNetsFailsAndLeavesNoFile)
{
    m_inner->SetAOTFileName("inner.aot");
    AotState().exportLayers = {2};
    EXPECT_EQ(ExportAOTLayers(*m_table, std::nullopt), 0);
    EXPECT_FALSE(FileExists(m_folder / "inner.aot"));
    bool logged = false;
    // The message counts layers from 1, so index 2 is layer 3.
    for (const tagBXLOG& e : LogEntries())
        logged |= e.text == "AOT Export: No nets generated for layer 3";
    EXPECT_TRUE(logged);
}

TEST_F(AotTest, StoredFileNamesStayInTheFolder)
{
    // The cases cover parent folders, a drive path with backslashes, a control character, and a
    // name that leaves nothing and falls back to the layer number. The third literal is split
    // because the b would otherwise be read as another hex digit of the escape.
    struct Case {
        const char* stored;
        const char* written;
    } cases[] = {
        {"../../escape.aot", "escape.aot"},
        {"C:\\jobs\\Top Copper.AOT", "Top Copper.AOT"},
        {"a\x01"
         "b.aot",
         "ab.aot"},
        {"..", "Layer1.aot"},
    };
    for (const Case& c : cases) {
        m_top->SetAOTFileName(c.stored);
        EXPECT_EQ(AotSafeFileName(*m_top), c.written) << c.stored;
    }
}

TEST_F(AotTest, ExportThenImportGivesOneFlashPerTermination)
{
    Tool(1, 30000);
    Tool(2, 50000);
    Pad(m_top, 1000000, 1000000);
    Drill(1000000, 1000000, 1);
    Drill(3000000, 1000000, 2);
    Pad(m_top, 3000000, 1000000);
    // The far end of this line has neither pad nor hole and gives no termination, so three are
    // expected: two holes and the lone pad.
    Draw(m_top, 1000000, 1000000, 2000000, 1000000);
    Pad(m_top, 2000000, 2000000);
    const std::string text = Export(0);
    ASSERT_FALSE(text.empty());
    const std::string path = m_folder / m_top->GetAOTFileName();
    // The recorder is set for the import alone, so the last frame checked below is the import's.
    SetUndoRecorder(&undo);
    ASSERT_TRUE(ImportAOTFile(*m_table, path));
    SetUndoRecorder(nullptr);
    CLayer* read = nullptr;
    // The exported layer is itself called top, so layer 0 is passed over to find the one the
    // import made.
    for (int n = 0; n < m_table->GetCount(); ++n)
        if (std::string(m_table->GetLayer(n)->GetName()) == "top")
            read = n == 0 ? read : m_table->GetLayer(n);
    ASSERT_NE(read, nullptr);
    // Item 2 exists and item 3 does not: exactly three items, as the loop below assumes.
    ASSERT_NE(read->GetItem(2), nullptr);
    EXPECT_EQ(read->GetItem(3), nullptr);
    int moires = 0, rounds = 0;
    for (int i = 0; i < 3; ++i) {
        const auto* f = static_cast<const CDbFlash*>(read->GetItem(i));
        const STRID ud = f->GetUserData();
        EXPECT_EQ(std::string(StringPtr(ud)).rfind("AOT Net: ", 0), 0u);
        const CAperture* ap = f->GetItemAperture();
        ASSERT_NE(ap, nullptr);
        // The counts fit the terminations: one without a hole, two drilled.
        moires += ap->GetShapeType() == ApShapeMoire;
        rounds += ap->GetShapeType() == ApShapeRound;
    }
    EXPECT_EQ(moires, 1);
    EXPECT_EQ(rounds, 2);
    ASSERT_FALSE(undo.frames.empty());
    EXPECT_EQ(undo.frames.back(), "AOT Import");
}

TEST_F(AotTest, BadFilesChangeNothing)
{
    // This much is well formed, so the cases that use it fail at the hole count or in the tool
    // list behind it.
    const std::string header = "Lloyd Doyle Basic AOT Netlist\r\nCreated By: x\r\nDatabase: d\r\n\r\n"
                               "A = 1\r\nB = 1\r\nC = 1\r\nD = 1\r\nE = 1\r\nF = 1\r\nG = 1\r\nH = 1\r\n";
    // The binary case gives its length because the text starts with a zero byte, where a plain C
    // string would end.
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no key lines", "hello\r\nworld\r\n", "Unrecognized file header format, unable to import."},
        {"negative count", header + "NUMBER OF HOLE SIZES = -3\r\n",
         "Unrecognized file header format, unable to import."},
        {"huge count", header + "NUMBER OF HOLE SIZES = 2000000000\r\n",
         "Unrecognized file header format, unable to import."},
        {"ends in the tools", header + "NUMBER OF HOLE SIZES = 2\r\nSIZE OF TOOL #1 = 0.3\r\n",
         "Failure when trying to read tool 2 definition."},
        {"binary", std::string("\0\xff=\x01", 4), "Unrecognized file header format, unable to import."},
    };
    const int layers = m_table->GetCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect the same message; without clearing, one left by an earlier case
        // would satisfy the check.
        HeadlessUiPort().Clear();
        EXPECT_FALSE(ImportAotText(*m_table, c.text, "bad"));
        EXPECT_TRUE(Shown(c.message));
        for (int n = 0; n < m_table->GetCount(); ++n)
            EXPECT_NE(std::string(m_table->GetLayer(n)->GetName()), "bad");
        // An unchanged count shows that a refused file leaves no half-made layer behind.
        EXPECT_EQ(m_table->GetCount(), layers);
    }
}

TEST_F(AotTest, TerminationLinesWithUnknownToolsAreSkipped)
{
    tagAOTCONTENT content;
    const std::string text = "H\r\n1=\r\n2=\r\n3=\r\n4=\r\n5=\r\n6=\r\n7=\r\n8=\r\nNUMBER OF HOLE SIZES = 1\r\n"
                             "SIZE OF TOOL #1 = 0.00000\r\n"
                             "a=\r\nb=\r\nc=\r\nd=\r\n\r\n"
                             "1.00000,2.00000,3,1\r\n1.0,2.0,4,7\r\n1.0,2.0\r\n1.5 2.5 5\r\n";
    ASSERT_EQ(ParseAotFile(text, content, nullptr), AotReadError::None);
    // Four lines give two terminations: the one naming undefined tool 7 and the one with two
    // fields are dropped, and skippedLines counts one of them.
    ASSERT_EQ(content.terminations.size(), 2u);
    EXPECT_EQ(content.skippedLines, 1);
    EXPECT_EQ(content.terminations[0].x, 100000);
    EXPECT_EQ(content.terminations[0].tool, 1);
    // The last line is separated by blanks and still read; having no fourth field, it gets tool 0,
    // meaning no hole.
    EXPECT_EQ(content.terminations[1].net, 5);
    EXPECT_EQ(content.terminations[1].tool, 0);
    EXPECT_EQ(content.toolSizes, std::vector<int64_t>{0});
}

TEST_F(AotTest, DialogRefusesWithoutLayersOrThroughDrills)
{
    Pad(m_top, 0, 0);
    Pad(m_inner, 0, 0);
    Tool(1, 30000);
    Drill(0, 0);
    CAotExportModel model(*m_table);
    // The bottom layer is empty and is not offered, so row 0 is Top and row 1 the inner layer.
    ASSERT_EQ(model.layers.size(), 2u);
    ASSERT_EQ(model.drills.size(), 1u);
    EXPECT_EQ(model.drills[0].drilled, "All");
    EXPECT_EQ(model.cameraText, "10.00");
    for (auto& row : model.layers)
        row.checked = false;
    EXPECT_FALSE(model.Ok());
    EXPECT_TRUE(Shown("No layers are selected for export."));
    model.layers[0].checked = true;  // Top
    // An outer layer without its through drill is refused outright; the same choice for an inner
    // layer, below, is a question that Yes lets through.
    model.drills[0].checked = false;
    EXPECT_FALSE(model.Ok());
    EXPECT_TRUE(Shown("Thru hole drill layer must be specified to export outer layer Lloyd Doyle AOT netlist."));
    model.layers[0].checked = false;
    model.layers[1].checked = true;  // inner only: asked
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_TRUE(model.Ok());
    // Ok() stores table indexes, not rows: row 1 is layer 2.
    EXPECT_EQ(AotState().exportLayers, std::vector<int>{2});
    EXPECT_TRUE(AotState().drillLayers.empty());
    // A refused entry leaves the shown text as it was. Accepted text is kept in hundredths, so
    // 12.5 becomes 1250.
    EXPECT_FALSE(model.SetCameraText("0"));
    EXPECT_EQ(model.cameraText, "10.00");
    EXPECT_TRUE(model.SetCameraText("12.5"));
    EXPECT_EQ(model.settings.camera, 1250);
}

}  // namespace

namespace {

TEST_F(AotTest, TheExportStartsFromTheSavedSettings)
{
    tagAOTSETTINGS saved;
    saved.series = 4;
    saved.camera = 1250;
    saved.checkSum = 1;
    SaveAotSettings(saved);
    // A fresh state, as at the start of the program.
    AotState() = tagAOTSTATE{};
    EXPECT_EQ(AotState().settings.series, 4);
    EXPECT_EQ(AotState().settings.camera, 1250);
    EXPECT_EQ(AotState().settings.checkSum, 1);
    EXPECT_EQ(CAotExportModel(*m_table).cameraText, "12.50");
}

}  // namespace
