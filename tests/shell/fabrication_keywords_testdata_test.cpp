// The fill, pour, fiducial, tooling-hole, V-cut, break-tab, redline and film-box keywords on a real Gerber job
// with its drill file (skipped when the shared test data is absent): each keyword's macro changes
// the design as its menu command does with the same settings and clicks, down to the Gerber bytes
// of the layers it changed (or the design file's text where the change is no Gerber data); Add
// Break Tab and Delete Break Tab, recorded, replay to the same tabs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "commands/add/AddPolygon.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "platform/Clock.h"
#include "shell/AddPointCommands.h"
#include "shell/CommandState.h"
#include "shell/Dispatcher.h"
#include "shell/MillTabCommands.h"
#include "shell/RedlineCommands.h"
#include "shell/VCutCommands.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

// The End key the macro feeder presses after the points, and Delete Break Tab's command number.
constexpr int kFeederEndKey = 35;
constexpr int kCmdDeleteBreakTab = 2530;

// The menu commands' dialogs answer OK on the settings as they stand.
struct FabricationDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowAddPolygon(CAddPolygonDlg&, tagAP_POUR&) override { return true; }
    bool ShowVCutProperties(CVCutPropertiesDialog&) override { return true; }
    bool ShowToolingHole(CToolingHoleDlg&) override { return true; }
};

fs::path TestdataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The design file's text without its date, its unique id, its layers' ids and the serial number of
// its tool table's name (new ones for each load).
std::string WithoutDate(const std::string& text)
{
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.find("Created") == std::string::npos && line.rfind("\tUniqID\t", 0) != 0 &&
            line.rfind("\tID\t", 0) != 0)
            out += std::regex_replace(line, std::regex("NCToolTable[0-9]+"), "NCToolTable") + "\n";
    return out;
}

// "" for equal texts, else the first line where they part, with its number.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    std::istringstream x(a), y(b);
    std::string l1, l2;
    for (int n = 1;; ++n) {
        const bool m1 = static_cast<bool>(std::getline(x, l1)), m2 = static_cast<bool>(std::getline(y, l2));
        if (!m1 && !m2)
            return "same lines, different line ends";
        if (!m1 || !m2 || l1 != l2)
            return "line " + std::to_string(n) + ":\n  " + (m1 ? l1 : "(end)") + "\n  " + (m2 ? l2 : "(end)");
    }
}

class FabricationKeywordsTest : public shelltest::CommandTest<FabricationDialogs> {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        const fs::path root = TestdataRoot();
        m_top = root / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-F_Cu.gtl";
        m_bottom = root / "gerber" / "kicad8-g4-arena-top" / "arena_top_12-12-B_Cu.gbl";
        m_drill = root / "drill" / "kicad8-g4-arena-top" / "arena_top_12-12-PTH.drl";
        if (!fs::exists(m_top) || !fs::exists(m_bottom) || !fs::exists(m_drill))
            GTEST_SKIP() << "no shared test data";
        m_env = GetDesignEnv();
    }
    void TearDown() override
    {
        SetMacroRecording(false);
        ClearUndo();
        CommandTest::TearDown();
    }

    // A new design with the job read in by the macro's imports, the session's settings as they
    // were at the start: top copper on layer 1, the drill file on layer 2 (NC), bottom copper on
    // layer 3, an empty V-Score layer 5; a break-tab definition "Tab" and a mill path on layer 2.
    void LoadJob()
    {
        if (IsCommandActive())
            EndActiveCommand();
        ClearUndo();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        m_apertures = std::make_unique<CApertureList>(false);
        for (int d : {10, 11, 20})
            m_apertures->SetShape(d, ApShapeRound, 1000, 1000, 0, -1);
        m_table = std::make_unique<CLayerTable>(m_apertures.get());
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv() = m_env;
        GetDesignEnv().DesignLoaded = 1;
        CurrentSelectFilter().Reset();
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_NC;
        m_table->GetLayer(2)->Type = LT_BOTTOM;
        m_table->GetLayer(4)->Type = LT_VSCORE;
        for (int i = 0; i < 5; ++i)
            m_table->GetLayer(i)->Visibility = 1;
        RunMacro("IMPORTGERBER \"" + m_top.string() + "\", 1\n" + "IMPORTNC \"" + m_drill.string() + "\", 2\n" +
                 "IMPORTGERBER \"" + m_bottom.string() + "\", 3\n" +
                 "SETUPBREAKTABS\nNAME \"Tab\"\nSIZE 0.05\nGO\nEND\n"
                 "ACTIVELAYER 2\nCURRENTNCTOOL 1\nADDMILLPATH 2.5, -4.5, 8.5, -4.5\nACTIVELAYER 1\nCURRENTDCODE 10\n");
        m_table->GetLayer(4)->Type = LT_VSCORE;
        ASSERT_GT(m_table->GetLayer(0)->CountItems(false, ITEM_LIST_END), 0);
        ASSERT_GT(m_table->GetLayer(1)->CountItems(false, ITEM_MILL_PATH), 0);
    }

    void RunMacro(const std::string& lines)
    {
        LoadMacroText("MACRO Main\n" + lines + "ENDMACRO\n", m_folder / "job.mac");
        ASSERT_EQ(1, RunMacroByName("Main"));
        EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage() << "\n" << lines;
        GetDesignEnv().MacroRunning = 0;
    }

    // The menu command started as its menu item starts it, the points clicked, End pressed, the
    // command ended: what the macro feeder does with a macro's points.
    void Menu(int command, const std::vector<TPt<int>>& points)
    {
        ASSERT_TRUE(RunCommandOperation(command, 0)) << command;
        for (const TPt<int>& p : points) {
            if (!IsCommandActive())
                break;
            Type(p.x, p.y);
        }
        if (IsCommandActive())
            CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, kFeederEndKey, 0, 0, 0, 1});
        if (IsCommandActive())
            EndActiveCommand();
    }

    // The layers (0-based) written as Gerber, or the design's text when none is named.
    std::string Output(const std::vector<int>& layers)
    {
        // The files' dates are the same for both runs; the ticks go on.
        clock.Set(CFixedClock::MakeTime(2027, 1, 1), clock.Ticks());
        if (layers.empty()) {
            CDesignFileContext ctx(m_table.get());
            return WithoutDate(DesignFileText(ctx));
        }
        std::string out;
        for (int layer : layers) {
            const fs::path path = m_folder / ("layer" + std::to_string(layer + 1) + ".gbr");
            CGerberWriter writer(EnvFormats().Output(kFormatKindGerber));
            EXPECT_TRUE(writer.WriteGerberLayer(*m_table, layer, path.string())) << layer;
            out += ReadAll(path);
        }
        return out;
    }

    static TPt<int> At(double x, double y)
    {
        return TPt<int>(static_cast<int>(x * kInch), static_cast<int>(y * kInch));
    }

    fs::path m_top, m_bottom, m_drill;
    tagDESIGNENV m_env;
};

}  // namespace

TEST_F(FabricationKeywordsTest, EachKeywordChangesTheJobAsItsMenuCommandDoes)
{
    struct Row {
        const char* keyword;
        std::string macro;
        std::function<void()> menu;
        std::vector<int> layers;  // compared as Gerber; none: the design file
    };
    const std::vector<TPt<int>> square = {At(2.9, -3.1), At(3.1, -3.1), At(3.1, -2.9), At(2.9, -2.9), At(2.9, -3.1)};
    // Off the board, around a flash placed in it first (the board's own copper zones fill its
    // corners, where a pour finds no room).
    const std::vector<TPt<int>> beside = {At(1, -1), At(1.3, -1), At(1.3, -0.7), At(1, -0.7), At(1, -1)};
    const std::string pourFlash = "ADDFLASH 1.15, -0.85\n";
    const Row rows[] = {
        {"ADDFILL",
         "ADDFILL 2.9, -3.1, 3.1, -3.1, 3.1, -2.9, 2.9, -2.9\n",
         [&] {
             GetDesignEnv().ApPour.BorderSource = 0;
             GetDesignEnv().ApPour.FillMethod = 0;
             Menu(kCmdAddPolygon, square);
         },
         {0}},
        {"ADDPOUR",
         pourFlash +
             "POUR\nBORDER 0\nFILLMETHOD 1\nDRAWCLR 0.01\nFLASHCLR 0.012\nFILLDCODE 10\nEND\n"
             "ADDPOUR 1, -1, 1.3, -1, 1.3, -0.7, 1, -0.7, 1, -1\n",
         [&] {
             RunMacro(pourFlash);
             tagAP_POUR& p = GetDesignEnv().ApPour;
             p.BorderSource = 0;
             p.FillMethod = 1;
             p.DrawClearance = kInch / 100;
             p.FlashClearance = 30480;
             p.FillDcode = 10;
             Menu(kCmdAddPolygon, beside);
         },
         {0}},
        {"ADDPANELFIDUCIAL",
         "ADDPANELFIDUCIAL 2.5, -2.5, 8.6, -2.5\n",
         [&] {
             Menu(kCmdAddFiducial, {At(2.5, -2.5), At(8.6, -2.5)});
         },
         {0, 2}},
        // The dialog's 2.6 mm tool and the kept clearances, given by the macro's lines.
        {"ADDPANELTOOLINGHOLE",
         "ACTIVELAYER 2\nADDPANELTOOLINGHOLE\nTOOLSIZE 0.1023622\nMASKCLEARANCE 0.0196850\n"
         "PLANECLEARANCE 0.0393701\nGO 3, -3, 7, -3\nEND\n",
         [&] {
             GetDesignEnv().ActiveLayer = 1;
             Menu(kCmdAddToolingHole, {At(3, -3), At(7, -3)});
         },
         {}},
        {"VCUT",
         "ACTIVELAYER 5\nVCUT\nANGLE 45\nWEB 0.012\nGO 2.5, -4, 8.5, -4\nEND\n",
         [&] {
             GetDesignEnv().ActiveLayer = 4;
             GetDesignEnv().VCut.Angle = 45000;
             GetDesignEnv().VCut.Web = 30480;
             Menu(kCmdAddVCut, {At(2.5, -4), At(8.5, -4)});
         },
         {4}},
        {"ADDBREAKTAB",
         "ACTIVELAYER 2\nADDBREAKTAB\nNAME \"Tab\"\nGO 5.5, -4.5\nEND\n",
         [&] {
             GetDesignEnv().ActiveLayer = 1;
             GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId("Tab"));
             Menu(kCmdAddNcMillTab, {At(5.5, -4.5)});
         },
         {}},
        {"DELETEBREAKTAB",
         "ACTIVELAYER 2\nADDBREAKTAB\nNAME \"Tab\"\nGO 5.5, -4.5\nEND\nDELETEBREAKTAB\nBY 0\nGO 5.5, -4.5\nEND\n",
         [&] {
             GetDesignEnv().ActiveLayer = 1;
             GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId("Tab"));
             Menu(kCmdAddNcMillTab, {At(5.5, -4.5)});
             CurrentSelectFilter().mode = kSelectItem;
             Menu(kCmdDeleteBreakTab, {At(5.5, -4.5)});
         },
         {}},
        {"REDLINE",
         "REDLINE\nMODE 4\nGO 3, -2, 4, -2.5\nEND\nREDLINE\nMODE 3\nGO 5, -2, 6, -2.5\nEND\n",
         [&] {
             Menu(kCmdRedlineLine, {At(3, -2), At(4, -2.5)});
             Menu(kCmdRedlineArrow, {At(5, -2), At(6, -2.5)});
         },
         {}},
        // A setting the design file keeps, as its dialog leaves it.
        {"FILMBOX",
         "FILMBOX 12, 9\n",
         [&] {
             GetDesignEnv().FilmBox.Width = 12 * kInch;
             GetDesignEnv().FilmBox.Height = 9 * kInch;
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyword);
        LoadJob();
        if (HasFatalFailure())
            return;
        const std::string loaded = Output(row.layers);
        RunMacro(row.macro);
        const std::string byMacro = Output(row.layers);
        LoadJob();
        row.menu();
        const std::string byMenu = Output(row.layers);
        EXPECT_FALSE(byMacro == loaded) << "the keyword changed nothing";
        EXPECT_EQ(FirstDifference(byMacro, byMenu), "");
    }
}

// Add Break Tab and Delete Break Tab as the user works them, recorded, replay into a new load of
// the job to the same design.
TEST_F(FabricationKeywordsTest, RecordedBreakTabsReplayToTheSameTabs)
{
    LoadJob();
    const std::string loaded = Output({});
    GetDesignEnv().ActiveLayer = 1;
    GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId("Tab"));
    SetMacroRecording(true);
    Menu(kCmdAddNcMillTab, {At(4.5, -4.5)});
    SetMacroRecording(false);
    const std::string added = MacroRecorderState().text;
    ASSERT_NE(added.find("ADDBREAKTAB"), std::string::npos) << added;
    const std::string byMenu = Output({});
    EXPECT_FALSE(byMenu == loaded);

    MacroRecorderState().text.clear();
    CurrentSelectFilter().mode = kSelectItem;
    SetMacroRecording(true);
    Menu(kCmdDeleteBreakTab, {At(4.5, -4.5)});
    SetMacroRecording(false);
    const std::string deleted = MacroRecorderState().text;
    ASSERT_NE(deleted.find("DELETEBREAKTAB"), std::string::npos) << deleted;
    const std::string byMenuDeleted = Output({});
    EXPECT_FALSE(byMenuDeleted == byMenu);

    LoadJob();
    RunMacro("ACTIVELAYER 2\n" + added);
    EXPECT_EQ(FirstDifference(Output({}), byMenu), "") << added;
    RunMacro(deleted);
    EXPECT_EQ(FirstDifference(Output({}), byMenuDeleted), "") << deleted;
}

// A redline text goes where the REDLINE block's GO puts it, with the text its GO line gives, on the
// active layer's redline layer; a TEXT block inside the REDLINE block only sets the text settings.
TEST_F(FabricationKeywordsTest, ARedlineTextIsPlacedAtItsPoint)
{
    LoadJob();
    const std::string loaded = Output({});
    RunMacro("REDLINE\nMODE 0\nTEXT\nHEIGHT 0.1\nADDTEXT \"Not this\", 1, 1\nEND\nGO \"Check the slot\", 5, -2\nEND\n");
    const std::string redlined = Output({});
    EXPECT_FALSE(redlined == loaded);
    EXPECT_NE(redlined.find("Check the slot"), std::string::npos);
    EXPECT_EQ(redlined.find("Not this"), std::string::npos);
}
