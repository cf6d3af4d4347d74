// The command blocks of the macro language against the menu commands they stand for, on a real
// job of the shared test data (skipped when it is absent): its top copper, mask, outline and
// plated drill file. Each row runs the menu command, its dialog answered by script, on a fresh
// copy of the job in a session of its own, then the block in another fresh session; the layers
// must be written as the same Gerber and NC bytes, and differ from the job as read (the command
// did something). PLOTPS writes the PostScript File > Export > PostScript writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramNcPorts.h"
#include "ShellFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "commands/add/Join.h"
#include "commands/add/AddPolygonDialog.h"
#include "commands/edit/OriginArray.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Transcode.h"
#include "commands/edit/Undo.h"
#include "core/Session.h"
#include "fab/PolyOverUnder.h"
#include "io/FormatRegistry.h"
#include "io/export/plot/PlotDialogs.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberWriter.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcFormats.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "nc/NcLayerTransfer.h"
#include "nc/NcOptimizeDialog.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "shell/CommandState.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "support/TempFolder.h"
#include "support/Units.h"
#include "view/ViewWindow.h"

namespace fs = std::filesystem;

namespace {

fs::path DataRoot()
{
    const char* env = std::getenv("PRADELIX_SHARED_TESTDATA");
    return fs::path(env && *env ? env : PRADELIX_SHARED_TESTDATA);
}

// The job: a KiCad board with its regions, flashes and draws, and its plated holes.
const fs::path kGerbers = fs::path("gerber") / "kicad8-g4-arena-top";
const char* const kCopper = "arena_top_12-12-F_Cu.gtl";
const char* const kMask = "arena_top_12-12-F_Mask.gts";
const char* const kOutline = "arena_top_12-12-Edge_Cuts.gm1";
const fs::path kBlocksDrill = fs::path("drill") / "kicad8-g4-arena-top" / "arena_top_12-12-PTH.drl";
const std::time_t kStart = CFixedClock::MakeTime(2027, 1, 1);

// The menu commands' dialogs as a user fills them in, with the values of the row.
struct BlockDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowTranscode(CTranscodeDialog& d) override
    {
        d.dcodeText = std::to_string(dcode);
        return d.Accept();
    }
    bool ShowPolarity(CPolarityDialog& d) override
    {
        d.clear = clear;
        return true;
    }
    bool ShowPolyOverUnder(CPolyOverUnderDlg& d) override
    {
        d.outerOversize = 0;
        d.byAmount = 1;
        d.amountText = "0.004";
        return true;
    }
    bool ShowJoin(CJoinDialog& d) override
    {
        d.mode = kJoinChamfer;
        d.sizeText = "0.1";
        return true;
    }
    bool ShowAddArray(CAddArrayDialog& d) override
    {
        d.xText = "0.1";
        d.yText = "0.2";
        return d.Accept();
    }
    bool ShowRasterToVector(CRasterToVectorDialog& d, tagAP_POUR& settings) override
    {
        d.layerText = std::to_string(layer + 1);
        return d.OnOK(settings);
    }
    bool ShowNcToGerber(CDrillToGerberDialog& d) override
    {
        d.source = std::to_string(layer + 1);
        d.target = std::to_string(target + 1);
        return d.OnOK();
    }
    bool ShowOptimizeNC(COptimizeDialog& d) override
    {
        d.SetLayerText(std::to_string(layer + 1));
        d.SetSortType(1);
        d.SetSwathWidth(0.2);
        tagNC_INFO out;
        return d.OnOK(out);
    }
    bool ShowExportPostScript(CPlotDialogModel& d) override
    {
        d.work.OutFile = plotFile;
        d.work.Scale = 0.5;
        d.work.MediaWidth = 17 * kInch;
        d.work.MediaHeight = 11 * kInch;
        // The PostScript dialog's Fill.
        d.work.Options |= 1u;
        return d.Apply();
    }
    int dcode = 10;
    bool clear = true;
    int layer = 0;
    int target = 0;
    std::string plotFile;
};

// Where the job's files went (zero-based layers; -1 not loaded), a free layer, and a D-code the
// job defines that the commands give items.
struct tagROLES {
    int copper = -1, mask = -1, outline = -1, drill = -1, free = -1;
    int dcode = 0;
    std::string plotFile;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first line where the menu's text and the macro's differ, for the failure message.
std::string FirstDifference(const std::string& menu, const std::string& macro)
{
    std::size_t at = 0;
    while (at < menu.size() && at < macro.size() && menu[at] == macro[at])
        ++at;
    const auto line = [at](const std::string& text) {
        const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
        return text.substr(from, std::min<std::size_t>(text.find('\n', at) - from, 120));
    };
    return "at byte " + std::to_string(at) + " of " + std::to_string(menu.size()) + " and " +
        std::to_string(macro.size()) + ": menu \"" + line(menu) + "\", macro \"" + line(macro) + "\"";
}

class MacroCommandBlocksTest : public shelltest::CommandTest<BlockDialogs> {
protected:
    void SetUp() override
    {
        if (!fs::is_regular_file(DataRoot() / kGerbers / kMask) || !fs::is_regular_file(DataRoot() / kBlocksDrill))
            GTEST_SKIP() << "no shared testdata";
        CommandTest::SetUp();
        m_ports.Install();
        m_ready = true;
    }
    void TearDown() override
    {
        if (!m_ready)
            return;
        if (IsCommandActive())
            EndActiveCommand();
        SetCurrentLayerTable(nullptr);
        ResetUndo();
        m_ports.Restore();
        CommandTest::TearDown();
        m_job.reset();
    }

    // A session of its own (its own settings file, so that what one run saved is not read by the
    // other) and the job read into a new design, which is the current one.
    tagROLES Fresh(bool withCopper)
    {
        if (IsCommandActive())
            EndActiveCommand();
        GetDesignEnv().MacroRunning = 0;
        SetCurrentLayerTable(nullptr);
        ResetUndo();
        m_job.reset();
        auto folder = std::make_unique<pxtest::TempFolder>("blocks-session");
        SetSettingsPath(*folder / "settings.ini");
        m_session = std::move(folder);
        HeadlessUiPort().Clear();
        ResetSession();
        // The session's reset put the system clock back.
        SetClock(&clock);
        clock.Set(kStart, 1000);
        CurrentSelectFilter().Reset();
        EXPECT_TRUE(SetUndoEnabled(true));
        GetDesignEnv().Undo = 1;
        m_job = std::make_unique<tagJOB>();
        CLayerTable& design = m_job->table;
        tagROLES roles;
        std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
        std::unique_ptr<IFormatReader> drill = MakeNcFormatReader();
        const auto read = [&](IFormatReader& reader, const fs::path& path) {
            EXPECT_TRUE(CFormatRegistry::ReadWith(reader, path.string(), design)) << path;
            for (int i = 0; i < design.GetCount(); ++i)
                if (const CLayer* l = design.GetLayer(i); l && l->File == path.string())
                    return i;
            ADD_FAILURE() << "no layer holds " << path;
            return -1;
        };
        if (withCopper)
            roles.copper = read(*gerber, DataRoot() / kGerbers / kCopper);
        roles.mask = read(*gerber, DataRoot() / kGerbers / kMask);
        roles.outline = read(*gerber, DataRoot() / kGerbers / kOutline);
        roles.drill = read(*drill, DataRoot() / kBlocksDrill);
        for (int i = 0; i < design.GetCount() && roles.free < 0; ++i)
            if (CLayer* l = design.GetLayer(i); l && l->IsEmpty(true) && l->Type != LT_NC)
                roles.free = i;
        EXPECT_GE(roles.free, 0);
        for (int i = 0; i < design.GetCount(); ++i)
            design.GetLayer(i)->Visibility = 1;
        const CApertureList* apertures = design.GetApertureList();
        for (int d = kFirstUserDCode; apertures && d <= apertures->GetLastDCode(); ++d)
            if (apertures->IsDefined(d))
                roles.dcode = d;
        EXPECT_GE(roles.dcode, kFirstUserDCode);
        SetCurrentLayerTable(&design);
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().ActiveLayer = roles.free;
        SetViewWindowRect(TRct<int>(-20 * kInch, -20 * kInch, 20 * kInch, 20 * kInch));
        EXPECT_TRUE(ResetUndo());
        HeadlessUiPort().Clear();
        roles.plotFile = m_out / "plot.ps";
        return roles;
    }

    // Every layer with items: a Gerber layer as metric RS-274-X with six decimals (finer than the
    // database unit), an NC layer as its program; the plot file when there is one.
    std::map<std::string, std::string> Written(const tagROLES& roles)
    {
        std::map<std::string, std::string> out;
        // The writer dates its files: both runs write at the same time.
        clock.Set(kStart, clock.Ticks());
        CLayerTable& design = m_job->table;
        for (int i = 0; i < design.GetCount(); ++i) {
            CLayer* layer = design.GetLayer(i);
            if (!layer || layer->IsEmpty(true))
                continue;
            const std::string name = "layer " + std::to_string(i + 1);
            if (layer->Type == LT_NC) {
                std::string text;
                EXPECT_TRUE(ExportNCLayerText(EnvFormats().Output(kFormatKindDrill), *layer, tagNCEXPORTOPTIONS(), text))
                    << name;
                out[name] = text;
                continue;
            }
            tagFILEFORMAT format = EnvFormats().Output(kFormatKindGerber);
            format.dialect = kDialectRS274X;
            format.metric = 1;
            format.integerDigits = 4;
            format.decimalDigits = 6;
            format.mode = kModeAbsolute;
            format.zeroSuppression = kZeroLeading;
            const std::string path = m_out / "layer.gbr";
            CGerberWriter writer(format);
            EXPECT_TRUE(writer.WriteGerberLayer(design, i, path)) << name;
            out[name] = FileText(path);
        }
        if (fs::exists(roles.plotFile)) {
            out["plot"] = FileText(roles.plotFile);
            fs::remove(roles.plotFile);
        }
        return out;
    }

    // The macro "Main" with the text; false when it stopped with an error.
    bool RunBlock(const std::string& text)
    {
        LoadMacroText("MACRO Main\n" + text + "ENDMACRO\n", m_out / "block.mac");
        EXPECT_EQ(1, RunMacroByName("Main"));
        EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage() << "\n" << text;
        return LastMacroError() == 0;
    }

    // A point typed in inches.
    void TypeInches(double x, double y) { Type(static_cast<int>(x * kInch), static_cast<int>(y * kInch)); }

    struct tagJOB {
        tagJOB() : apertures(false), table(&apertures)
        {
            table.Reset(0);
            table.InitAllLayers(false);
        }
        CApertureList apertures;
        CLayerTable table;
    };

    CProgramNcPorts m_ports;
    std::unique_ptr<pxtest::TempFolder> m_session;
    pxtest::TempFolder m_out{"blocks-out"};
    std::unique_ptr<tagJOB> m_job;
    bool m_ready = false;
};

// Two draws meeting at a corner off the board, on the free layer, for Join.
void AddCorner(CLayerTable& design, const tagROLES& roles)
{
    CLayer* layer = design.GetLayer(roles.free);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->AddDraw(TPt<int>(kInch / 2, kInch / 2), TPt<int>(3 * kInch / 2, kInch / 2), roles.dcode, 0, 0,
                               0, false));
    ASSERT_TRUE(layer->AddDraw(TPt<int>(3 * kInch / 2, kInch / 2), TPt<int>(3 * kInch / 2, 3 * kInch / 2),
                               roles.dcode, 0, 0, 0, false));
}

}  // namespace

TEST_F(MacroCommandBlocksTest, EachBlockChangesTheJobAsItsMenuCommandDoes)
{
    struct tagROW {
        const char* name;
        bool copper;
        // The set-up both runs share (items of the test's own, the active layer).
        std::function<void(CLayerTable&, const tagROLES&)> prepare;
        // The menu command, its dialog answered by the row's values.
        std::function<void(const tagROLES&)> menu;
        std::function<std::string(const tagROLES&)> macro;
    };
    const auto n = [](int layer) { return std::to_string(layer + 1); };
    const auto none = [](CLayerTable&, const tagROLES&) {};
    const auto corner = [](CLayerTable& design, const tagROLES& r) { AddCorner(design, r); };
    const auto arrayMenu = [this](const tagROLES& r) {
        GetDesignEnv().CurrentDcode = r.dcode;
        RunCommandOperation(kCmdAddArray, 0);
        TypeInches(0.5, 0.5);
        TypeInches(1.0, 1.5);
    };
    const auto arrayMacro = [n](const char* opener) {
        return [n, opener](const tagROLES& r) {
            return "ACTIVELAYER " + n(r.free) + "\n" + opener + "\nSPACING 0.1, 0.2\nDCODE " + std::to_string(r.dcode) +
                "\nGO 0.5, 0.5, 1, 1.5\nEND\n";
        };
    };
    const auto ncGerberMenu = [this](const tagROLES& r) {
        dialogs.layer = r.drill;
        dialogs.target = r.free;
        RunCommandOperation(2270, 0);
    };
    const auto ncGerberMacro = [n](const char* opener) {
        return [n, opener](const tagROLES& r) {
            return std::string(opener) + "\nFROMLAYER " + n(r.drill) + "\nTOLAYER " + n(r.free) +
                "\nUSELEGEND $$NO\nGO\nEND\n";
        };
    };
    const auto optimizeMenu = [this](const tagROLES& r) {
        dialogs.layer = r.drill;
        RunCommandOperation(2340, 0);
    };
    const auto optimizeMacro = [n](const char* opener) {
        return [n, opener](const tagROLES& r) {
            return std::string(opener) + "\nLAYER " + n(r.drill) + "\nMETHOD \"Y\"\nSWATH 0.2\nGO\nEND\n";
        };
    };
    const tagROW rows[] = {
        {"TRANSCODE", false, none,
         [this](const tagROLES& r) {
             CurrentSelectFilter().mode = kSelectLayer;
             CurrentSelectFilter().SetLayers({r.mask});
             dialogs.dcode = r.dcode;
             RunCommandOperation(kCmdEditTranscode, 0);
         },
         [n](const tagROLES& r) {
             return "TRANSCODE\nBY 3\nLAYER " + n(r.mask) + "\nNEWDCODE " + std::to_string(r.dcode) + "\nGO\nEND\n";
         }},
        {"POLARITY", false, none,
         [this](const tagROLES& r) {
             CurrentSelectFilter().mode = kSelectWindow;
             CurrentSelectFilter().SetLayers({r.mask});
             dialogs.clear = true;
             RunCommandOperation(kCmdEditPolarity, 0);
             TypeInches(-20, -20);
             TypeInches(20, 20);
         },
         [n](const tagROLES& r) {
             return "POLARITY\nBY 1\nLAYER " + n(r.mask) + "\nSETTO \"Clear\"\nGO -20, -20, 20, 20\nEND\n";
         }},
        {"POLYOVERUNDERSIZE", true, none,
         [this](const tagROLES& r) {
             CurrentSelectFilter().mode = kSelectLayer;
             CurrentSelectFilter().SetLayers({r.copper});
             HeadlessUiPort().PushAnswer(IdYes);
             RunCommandOperation(kCmdPolyOverUnder, 0);
         },
         [n](const tagROLES& r) {
             return "POLYOVERUNDERSIZE\nBY 3\nLAYER " + n(r.copper) +
                 "\nOVERSIZE $$NO\nBYAMOUNT $$YES\nAMOUNT 0.004\nGO\nEND\n";
         }},
        {"JOIN", false, corner,
         [this](const tagROLES&) {
             RunCommandOperation(kCmdJoin, 0);
             TypeInches(1.0, 0.5);
             TypeInches(1.5, 1.0);
         },
         [](const tagROLES&) { return std::string("JOIN\nMODE 1\nSIZE 0.1\nGO 1, 0.5, 1.5, 1\nEND\n"); }},
        {"ADDARRAY", false, none, arrayMenu, arrayMacro("ADDARRAY")},
        {"VENT", false, none, arrayMenu, arrayMacro("VENT")},
        {"RASTER2VECTOR", true, none,
         [this](const tagROLES& r) {
             dialogs.layer = r.copper;
             RunCommandOperation(2310, 0);
         },
         [n](const tagROLES& r) { return "RASTER2VECTOR\nLAYER " + n(r.copper) + "\nGO\nEND\n"; }},
        {"NC2GERBER", false, none, ncGerberMenu, ncGerberMacro("NC2GERBER")},
        {"DRILL2GERBER", false, none, ncGerberMenu, ncGerberMacro("DRILL2GERBER")},
        {"MILL2GERBER", false, none, ncGerberMenu, ncGerberMacro("MILL2GERBER")},
        {"OPTIMIZENC", false, none, optimizeMenu, optimizeMacro("OPTIMIZENC")},
        {"OPTIMIZEDRILL", false, none, optimizeMenu, optimizeMacro("OPTIMIZEDRILL")},
        {"PLOTPS", false,
         [](CLayerTable& design, const tagROLES& r) {
             // The mask and the outline only: a page of their own, small enough to compare whole.
             for (int i = 0; i < design.GetCount(); ++i)
                 design.GetLayer(i)->Visibility = i == r.mask || i == r.outline ? 1 : 0;
         },
         [this](const tagROLES& r) {
             dialogs.plotFile = r.plotFile;
             RunCommandOperation(1750, 0);
         },
         [](const tagROLES& r) {
             return "PLOTPS\nOUTFILE \"" + r.plotFile + "\"\nSCALE 0.5\nMEDIASIZE 17, 11\nMODE \"Fill\"\nGO\nEND\n";
         }},
    };
    for (const tagROW& row : rows) {
        SCOPED_TRACE(row.name);
        tagROLES roles = Fresh(row.copper);
        row.prepare(m_job->table, roles);
        const std::map<std::string, std::string> before = Written(roles);
        row.menu(roles);
        if (IsCommandActive())
            EndActiveCommand();
        const std::vector<HeadlessMessageRecord> boxes = Boxes();
        const std::string said = boxes.empty() ? std::string("no message") : boxes.back().request.text;
        const std::map<std::string, std::string> menu = Written(roles);

        roles = Fresh(row.copper);
        row.prepare(m_job->table, roles);
        const std::string text = row.macro(roles);
        if (!RunBlock(text))
            continue;
        EXPECT_FALSE(IsCommandActive());
        const std::map<std::string, std::string> macro = Written(roles);

        EXPECT_TRUE(menu != before) << "the menu command changed nothing (" << said << ")";
        ASSERT_EQ(macro.size(), menu.size());
        for (const auto& [name, bytes] : menu) {
            const auto it = macro.find(name);
            ASSERT_NE(it, macro.end()) << name;
            EXPECT_TRUE(it->second == bytes) << name << " differs: " << FirstDifference(bytes, it->second) << "\n" << text;
        }
    }
}

// File > Export > PostScript records a PLOTPS block of the settings its dialog left; run on a
// fresh copy of the job, whose PostScript settings are the defaults again, the block writes the
// same file.
TEST_F(MacroCommandBlocksTest, ARecordedPostScriptPlotReplaysFromItsBlock)
{
    tagROLES roles = Fresh(false);
    tagPLOT& plot = GetDesignEnv().Plots[kPlotPostScript];
    plot.Rotate = 1;
    plot.OffsetX = kInch / 4;
    plot.OffsetY = kInch / 8;
    plot.Border = 1;
    dialogs.plotFile = roles.plotFile;
    MacroRecorderState().text.clear();
    SetMacroRecording(true);
    RunCommandOperation(1750, 0);
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    ASSERT_TRUE(fs::exists(roles.plotFile))
        << (Boxes().empty() ? std::string("no message") : Boxes().back().request.text);
    const std::string first = FileText(roles.plotFile);
    fs::remove(roles.plotFile);
    ASSERT_EQ(recorded.rfind("PLOTPS\n", 0), 0u) << recorded;
    EXPECT_EQ(recorded.find("Unhandled"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tMode\t\t\"Fill\"\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tGO\nEND\n"), std::string::npos) << recorded;

    roles = Fresh(false);
    ASSERT_TRUE(RunBlock(recorded));
    ASSERT_TRUE(fs::exists(roles.plotFile));
    const std::string replayed = FileText(roles.plotFile);
    EXPECT_TRUE(replayed == first) << FirstDifference(first, replayed);
}
