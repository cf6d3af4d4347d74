// The Gerber commands through the dispatcher: Convert to Custom's window input driven by scripted
// view events (typed points, the click delay, cancelling, a window that picks nothing), its name
// dialog through the window dialogs port, File > Export > Gerber and Gerber to NC.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "apertures/CustomAp.h"
#include "appsvc/FakePorts.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "commands/add/PointEntry.h"
#include "io/gerber/GerberExport.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "io/gerber/GerberWriter.h"
#include "layers/Layer.h"
#include "layers/NcTools.h"
#include "macro/Macro.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "shell/Dispatcher.h"
#include "shell/GerberCommands.h"
#include "shell/HotKeyActions.h"
#include "shell/ShellOperations.h"
#include "shell/WindowDialogs.h"
#include "support/Units.h"

namespace fs = std::filesystem;

namespace {

std::string ReadGerberFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

namespace {

// The dialogs as a user answers them: each records that it was shown and says OK or Cancel.
struct ScriptedGerberDialogs final : IWindowDialogs {
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowExportGerber(CExportGerberModel& dialog) override
    {
        ++shown;
        dialog.SetFolder(folder);
        return answer;
    }
    bool ShowGerberToCustom(CGerberToCustomModel& dialog) override
    {
        ++shown;
        dialog.name = name;
        dialog.replace = replace;
        return answer;
    }
    bool ShowGerberToNC(CGerberToDrillModel& dialog) override
    {
        ++shown;
        dialog.source = source;
        dialog.SetTarget(target);
        return answer;
    }
    int shown = 0;
    bool answer = true;
    std::string folder, name = "pads";
    bool replace = true;
    int source = 0, target = 2;
};

class GerberCommandsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Other tests of the run may have taken a number over for their own operation.
        RegisterGerberCommands();
        SetClock(&clock);
        SetWindowDialogs(&dialogs);
        CurrentSelectFilter().Reset();
        m_apertures->SetShape(12, ApShapeRound, kInch / 20, kInch / 20, 0, -1);
        top = m_table->GetLayer(0);
        ASSERT_TRUE(top->AddFlash(TPt<int>(kInch, kInch), 12, 0, 0, 0, false));
        ASSERT_TRUE(top->AddFlash(TPt<int>(2 * kInch, kInch), 12, 0, 0, 0, false));
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        SetWindowDialogs(nullptr);
        SetMacroRecording(false);
        SetClock(nullptr);
        ShellTest::TearDown();
    }
    // The same design again, as the test began, with the session's remembered choices gone.
    void StartAgain()
    {
        TearDown();
        // The fixture's macro library goes back first, so that it is installed once again.
        SetMacroLibrary(macros.previous);
        SetUp();
        dialogs.shown = 0;
    }
    // A typed point, as the coordinate entry sends it.
    void Escape() { CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1}); }
    int LiveFlashes(int dcode)
    {
        int n = 0;
        for (int64_t k = 0; k < top->GetSlotCount(); ++k)
            if (CDbItem* item = LiveLayerItem(*top, k))
                n += item->GetType() == ITEM_FLASH && item->GetDCodeValue() == dcode ? 1 : 0;
        return n;
    }

    CFixedClock clock{CFixedClock::MakeTime(2026, 12, 17), 1000};
    ScriptedGerberDialogs dialogs;
    CLayer* top = nullptr;
};

TEST_F(GerberCommandsTest, AWindowBecomesACustomAndTheCommandWaitsForTheNext)
{
    SetMacroRecording(true);
    // The dispatcher shows the select filter first; the operation is the window input.
    ASSERT_TRUE(RunCommandOperation(2280, 0));
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(2280, CurrentCommand());
    EXPECT_EQ("enter first point...", GetPrompt());

    Type(0, 0);
    EXPECT_EQ(1, WindowInputPoints());
    EXPECT_EQ("enter second point...", GetPrompt());
    // Within the click delay, and at the first point, the second click is ignored.
    clock.AdvanceMs(100);
    Type(3 * kInch, 2 * kInch);
    EXPECT_EQ(1, WindowInputPoints());
    EXPECT_EQ(0, dialogs.shown);
    clock.AdvanceMs(500);
    Type(0, 0);
    EXPECT_EQ(1, WindowInputPoints());

    Type(3 * kInch, 2 * kInch);
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ(TRct<int>(0, 0, 3 * kInch, 2 * kInch), GerberToCustomSettings().window);
    EXPECT_EQ("pads", GerberToCustomSettings().name);
    EXPECT_EQ(0, LiveFlashes(12));
    int custom = -1;
    for (int64_t k = 0; k < top->GetSlotCount(); ++k)
        if (CDbItem* item = LiveLayerItem(*top, k))
            custom = item->GetDCodeValue();
    ASSERT_GE(custom, 10);
    EXPECT_TRUE(m_apertures->GetAt(custom)->IsCustom());
    // Recorded as a block with the dialog's choices and the window.
    EXPECT_EQ("GERBER2CUSTOM\n\tApName\t\t\"pads\"\n\tReplace\t\t$$YES\n\tGO\t\t0, 0, 3, 2\nEND\n",
              MacroRecorderState().text);
    // The command stays for the next window.
    EXPECT_TRUE(IsCommandActive());
    EXPECT_EQ(0, WindowInputPoints());
    EXPECT_EQ("enter first point...", GetPrompt());

    // Escape drops a first point, then ends the command.
    Type(0, 0);
    Escape();
    EXPECT_EQ(0, WindowInputPoints());
    EXPECT_TRUE(IsCommandActive());
    Escape();
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(GerberCommandsTest, EmptyWindowsAndCancelledNamesChangeNothing)
{
    GetDesignEnv().MacroRunning = 0;
    // The dispatcher shows the select filter first; the operation is the window input.
    ASSERT_TRUE(RunCommandOperation(2280, 0));
    // A window that picks nothing starts again without a dialog.
    Type(5 * kInch, 5 * kInch);
    clock.AdvanceMs(600);
    Type(6 * kInch, 6 * kInch);
    EXPECT_EQ(0, dialogs.shown);
    EXPECT_EQ(0, WindowInputPoints());
    // Cancel in the dialog: no custom, the items stay.
    dialogs.answer = false;
    const int customs = m_apertures->GetCustomApCount();
    Type(0, 0);
    clock.AdvanceMs(600);
    Type(3 * kInch, 2 * kInch);
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_EQ(customs, m_apertures->GetCustomApCount());
    EXPECT_EQ(2, LiveFlashes(12));
    EXPECT_EQ("g2c", GerberToCustomSettings().name);
}

TEST_F(GerberCommandsTest, UnderAMacroThereIsNoDelayAndNoDialog)
{
    GetDesignEnv().MacroRunning = 1;
    GerberToCustomSettings().name = "frommacro";
    GerberToCustomSettings().replace = false;
    StartGerberToCustom();
    Type(0, 0);
    Type(3 * kInch, 2 * kInch);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(0, dialogs.shown);
    EXPECT_EQ(2, LiveFlashes(12));
    bool found = false;
    for (int i = 0; i < m_apertures->GetCustomApCount(); ++i)
        found = found || m_apertures->GetCustomApAt(i)->name == "frommacro";
    EXPECT_TRUE(found);
}

TEST_F(GerberCommandsTest, TheCoordinateDialogsTypePointsIntoTheWindowInput)
{
    // The absolute-coordinates action stands for its dialog: it types the point and says OK.
    const HotKeyOperation before = RegisterHotKeyOperation(5, [] {
        GetDesignEnv().AbsCoords.x = kInch;
        GetDesignEnv().AbsCoords.y = kInch / 2;
        return 1;
    });
    apptest::FakeWindowSide side;
    side.drawingWindow = true;
    EXPECT_FALSE(IsPointEntryEnabled());
    ASSERT_TRUE(RunCommandOperation(2280, 0));
    EXPECT_TRUE(IsPointEntryEnabled());
    RunHotKeyAction(5);
    EXPECT_EQ(1, WindowInputPoints());
    Escape();
    Escape();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_FALSE(IsPointEntryEnabled());

    // The generic inputs take typed points the same way; recorded into the caller's open line.
    SetMacroRecording(true);
    RecordMacroCommandNoSettings(0x1002);
    TRct<int> window;
    StartTwoPointInput("Compare", nullptr, &window);
    EXPECT_TRUE(IsPointEntryEnabled());
    RunHotKeyAction(5);
    clock.AdvanceMs(600);
    Type(0, 0);
    EXPECT_EQ(TRct<int>(0, 0, kInch, kInch / 2), window);
    EXPECT_FALSE(IsPointEntryEnabled());
    EndMacroRecordCommand();
    EXPECT_EQ("ADDDRAW\t\t1, 0.5, 0, 0\n", MacroRecorderState().text);
    RegisterHotKeyOperation(5, before);
}

TEST_F(GerberCommandsTest, TwoPointAndPointInputHandTheirResultAndEnd)
{
    TRct<int> window;
    TRct<int> seen;
    SetCurrentCommand(-1);
    StartTwoPointInput("Compare", [&](const TRct<int>& r) { seen = r; }, &window);
    EXPECT_EQ(6, CurrentCommand());
    EXPECT_EQ("enter first point...", GetPrompt());
    Type(2 * kInch, 0);
    clock.AdvanceMs(600);
    Type(0, kInch);
    EXPECT_EQ(TRct<int>(0, 0, 2 * kInch, kInch), window);
    EXPECT_EQ(window, seen);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(-1, CurrentCommand());

    TPt<int> point(0, 0);
    int calls = 0;
    StartPointInput("Origin", [&](const TPt<int>&) { ++calls; }, &point);
    EXPECT_EQ("enter point...", GetPrompt());
    Type(7, 9);
    EXPECT_EQ(TPt<int>(7, 9), point);
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(IsCommandActive());

    // Cancel without a point ends the input without a call.
    StartPointInput("Origin", [&](const TPt<int>&) { ++calls; });
    Escape();
    EXPECT_EQ(1, calls);
    EXPECT_FALSE(IsCommandActive());
}

TEST_F(GerberCommandsTest, ExportGerberWritesTheLayersAndRecordsTheCommand)
{
    pxtest::TempFolder out{"gerber-commands-export"};
    dialogs.folder = out.Path();
    SetMacroRecording(true);
    top->SetLyrName("TOP.GB");
    ASSERT_EQ(1, DispatchCommand(1710));
    EXPECT_EQ(1, dialogs.shown);
    EXPECT_TRUE(fs::exists(fs::path(out / "TOP.gbr")));
    EXPECT_EQ(out.Path(), ExportGerberFolder());
    EndMacroRecordCommand();
    SetMacroRecording(false);
    // The export format block, then the layer's file as EXPORTGERBER writes it again.
    const std::string recorded = MacroRecorderState().text;
    EXPECT_EQ(recorded.rfind("EXPORTFORMAT\t\t\"Gerber\"\n", 0), 0u) << recorded;
    const std::string block = "END\nEXPORTGERBER\n\tOutFile\t\"" + (out / "TOP.gbr") + "\", 1\n\tGO\nEND\n";
    ASSERT_GE(recorded.size(), block.size());
    EXPECT_EQ(recorded.substr(recorded.size() - block.size()), block) << recorded;
    const std::string written = ReadGerberFile(out / "TOP.gbr");
    fs::remove(fs::path(out / "TOP.gbr"));
    LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", out / "replay.mac");
    ASSERT_EQ(RunMacroByName("Main"), 1);
    GetDesignEnv().MacroRunning = 0;
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(ReadGerberFile(out / "TOP.gbr"), written);
    SetMacroRecording(true);

    // Only capturing the settings for the macro editor writes nothing.
    fs::remove(fs::path(out / "TOP.gbr"));
    MacroRecorderState().text.clear();
    SetRecordingOnly(true);
    DispatchCommand(1710);
    SetRecordingOnly(false);
    EXPECT_FALSE(fs::exists(fs::path(out / "TOP.gbr")));
    EXPECT_EQ("", MacroRecorderState().text);

    // Cancelled: nothing written.
    dialogs.answer = false;
    DispatchCommand(1710);
    EXPECT_FALSE(fs::exists(fs::path(out / "TOP.gbr")));
}

TEST_F(GerberCommandsTest, GerberToNcConvertsIntoTheChosenLayer)
{
    SetMacroRecording(true);
    GetDesignEnv().ActiveLayer = 0;
    ASSERT_EQ(1, DispatchCommand(2290));
    EXPECT_EQ(1, dialogs.shown);
    CLayer* nc = m_table->GetLayer(2);
    EXPECT_EQ(LT_NC, nc->Type);
    int converted = 0;
    for (int64_t k = 0; k < nc->GetSlotCount(); ++k)
        if (CDbItem* item = LiveLayerItem(*nc, k))
            converted += item->IsNC() ? 1 : 0;
    EXPECT_EQ(2, converted);
    EXPECT_EQ("GERBER2NC\n\tFromLayer\t1\n\tToLayer\t\t3\n\tNCTableName\t\"<New Table>\"\n\tGO\nEND\n",
              MacroRecorderState().text);
    EXPECT_EQ(0, GerberToNcChoice().source);
    EXPECT_EQ(2, GerberToNcChoice().target);

    // Into the NC layer: its own table is the only choice; the items join it.
    CGerberToDrillModel dialog(*m_table, 0);
    ASSERT_TRUE(dialog.Open());
    dialog.SetTarget(2);
    ASSERT_NE(nullptr, nc->GetToolTableEntry());
    EXPECT_EQ((std::vector<std::string>{nc->GetToolTableEntry()->GetName()}), dialog.TableChoices());
    EXPECT_FALSE(dialog.TableChoiceEnabled());
    dialog.SetTarget(3);
    ASSERT_GE(dialog.TableChoices().size(), 2u);
    EXPECT_EQ(kNewToolTableChoice, dialog.TableChoices()[0]);
    EXPECT_TRUE(dialog.TableChoiceEnabled());
}

TEST_F(GerberCommandsTest, DrillsOnAnNcLayerAreReplacedByADrillOfAPatternTool)
{
    CLayer* nc = m_table->GetLayer(1);
    CNCToolTable* table = nc->GetNCToolTable();
    ASSERT_NE(nullptr, table);
    table->AddSimpleTool(1, NC_TOOL_DRILL, kInch / 40, NC_USAGE_BOTH, 0);
    ASSERT_TRUE(nc->AddDrill(TPt<int>(kInch, 3 * kInch), 1, -1, 0, 0, 0, false));
    ASSERT_TRUE(nc->AddDrill(TPt<int>(2 * kInch, 3 * kInch), 1, -1, 0, 0, 0, false));
    CurrentSelectFilter().SetLayers({1});
    GetDesignEnv().MacroRunning = 0;
    dialogs.name = "holes";
    // The dispatcher shows the select filter first; the operation is the window input.
    ASSERT_TRUE(RunCommandOperation(2280, 0));
    Type(0, 2 * kInch);
    clock.AdvanceMs(600);
    Type(3 * kInch, 4 * kInch);
    ASSERT_EQ(1, dialogs.shown);

    std::vector<CDbItem*> live;
    for (int64_t k = 0; k < nc->GetSlotCount(); ++k)
        if (CDbItem* item = LiveLayerItem(*nc, k))
            live.push_back(item);
    ASSERT_EQ(1u, live.size());
    EXPECT_EQ(TPt<int>(3 * kInch / 2, 3 * kInch), live[0]->GetLocation());
    const CNCTool* tool = table->FindTool(live[0]->GetTool());
    ASSERT_NE(nullptr, tool);
    EXPECT_GE(tool->number, FirstPatternToolNumber());
    EXPECT_EQ("holes", tool->GetPatternName());
    // The Top layer's flashes were outside the filter.
    EXPECT_EQ(2, LiveFlashes(12));

    // A window over the pattern drill makes a custom of the pattern's shape: as wide as the first.
    dialogs.name = "again";
    dialogs.replace = false;
    clock.AdvanceMs(600);
    Type(0, 2 * kInch);
    clock.AdvanceMs(600);
    Type(3 * kInch, 4 * kInch);
    ASSERT_EQ(2, dialogs.shown);
    int holes = -1, again = -1;
    for (int d = 10; d < 10000; ++d) {
        const CCustomAp* c = m_apertures->IsDefined(d) ? m_apertures->GetCustomAp(d) : nullptr;
        if (c && c->name == "holes")
            holes = d;
        if (c && c->name == "again")
            again = d;
    }
    ASSERT_GE(holes, 10);
    ASSERT_GE(again, 10);
    EXPECT_NEAR(m_apertures->GetWidth(holes), m_apertures->GetWidth(again), kInch / 100);
    EXPECT_NEAR(m_apertures->GetHeight(holes), m_apertures->GetHeight(again), kInch / 100);
}

}  // namespace

namespace {

// What a conversion left on a layer: each live item's kind, code and extents, and the custom
// apertures by name and size.
struct tagLAYERSHOT {
    std::vector<std::string> items;
    std::vector<std::string> customs;
    std::string table;
    bool operator==(const tagLAYERSHOT&) const = default;
};

tagLAYERSHOT Shot(CLayer& layer, CApertureList& apertures)
{
    tagLAYERSHOT s;
    for (int64_t k = 0; k < layer.GetSlotCount(); ++k)
        if (CDbItem* item = LiveLayerItem(layer, k)) {
            const TRct<int> r = item->GetExtents();
            s.items.push_back(std::to_string(item->GetType()) + " " + std::to_string(item->GetDCodeValue()) + " " +
                              std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," +
                              std::to_string(r.y2));
        }
    for (int i = 0; i < apertures.GetCustomApCount(); ++i)
        s.customs.push_back(apertures.GetCustomApAt(i)->name);
    if (layer.GetToolTableEntry())
        s.table = layer.GetToolTableEntry()->GetName();
    return s;
}

}  // namespace

// Replaying what the recorder wrote does what the user did: the same custom aperture and the same
// replacement, from a design as it was before.
TEST_F(GerberCommandsTest, ARecordedCustomBlockReplaysTheConversion)
{
    SetMacroRecording(true);
    ASSERT_TRUE(RunCommandOperation(2280, 0));
    Type(0, 0);
    clock.AdvanceMs(600);
    Type(3 * kInch, 2 * kInch);
    EndActiveCommand();
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    const tagLAYERSHOT interactive = Shot(*top, *m_apertures);
    ASSERT_EQ(1u, interactive.items.size());
    ASSERT_EQ(std::vector<std::string>{"pads"}, interactive.customs);

    // The same design again, with the remembered choices gone.
    StartAgain();
    ASSERT_EQ("g2c", GerberToCustomSettings().name);
    LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", "replay.mac");
    ASSERT_EQ(1, RunMacroByName("Main"));
    EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
    EXPECT_EQ(0, dialogs.shown);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(interactive, Shot(*top, *m_apertures));

    // Typed from the design's origin: the window lies where the view shows it.
    StartAgain();
    GetDesignEnv().DesignOffset[0] = kInch;
    LoadMacroText("MACRO Main\nGERBER2CUSTOM\nAPNAME \"moved\"\nREPLACE $$YES\nGO 0.5, 1, 2.5, 2\nEND\nENDMACRO\n",
                  "replay.mac");
    ASSERT_EQ(1, RunMacroByName("Main"));
    EXPECT_EQ(1, LiveFlashes(12)) << "only the flash at 1 inch lies in the window";
}

TEST_F(GerberCommandsTest, ARecordedGerberToNcBlockReplaysTheConversion)
{
    SetMacroRecording(true);
    GetDesignEnv().ActiveLayer = 0;
    ASSERT_EQ(1, DispatchCommand(2290));
    SetMacroRecording(false);
    const std::string recorded = MacroRecorderState().text;
    const tagLAYERSHOT interactive = Shot(*m_table->GetLayer(2), *m_apertures);
    ASSERT_EQ(2u, interactive.items.size());

    StartAgain();
    LoadMacroText("MACRO Main\n" + recorded + "ENDMACRO\n", "replay.mac");
    ASSERT_EQ(1, RunMacroByName("Main"));
    EXPECT_EQ(0, LastMacroError()) << LastMacroErrorMessage();
    EXPECT_EQ(0, dialogs.shown);
    EXPECT_EQ(LT_NC, m_table->GetLayer(2)->Type);
    EXPECT_EQ(interactive, Shot(*m_table->GetLayer(2), *m_apertures));

    // A layer of the wrong kind is the conversion's refusal ($STATUS 0); a layer that does not
    // exist stops the macro.
    StartAgain();
    LoadMacroText("MACRO Main\nSETGLOBAL $status = -1\nGERBER2NC\nFROMLAYER 2\nTOLAYER 3\nGO\nEND\n"
                  "SET $status = $$STATUS\nGERBER2NC\nFROMLAYER 1\nTOLAYER 99\nGO\nEND\nENDMACRO\n",
                  "replay.mac");
    RunMacroByName("Main");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("Invalid source layer type.", Boxes().front().request.text);
    EXPECT_EQ(0, GetRealVariable(FindMacroVariable("status")));
    EXPECT_EQ(kMacroSyntax, LastMacroError());
    EXPECT_NE(LastMacroErrorMessage().find("Invalid target layer number."), std::string::npos);
    EXPECT_EQ(0, GetLogAssumeCount());
}
