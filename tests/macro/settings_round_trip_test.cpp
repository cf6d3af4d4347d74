// The settings recorder read back: for every block whose settings the recorder writes, the block
// recorded from a session's settings and replayed into a fresh session sets each setting again.
// The walk over the keyword table keeps the table of cases complete.
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MacroFixture.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/Color.h"
#include "appsvc/CommandSettings.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberToCustom.h"
#include "io/gerber/GerberToNC.h"
#include "io/nc/NcExport.h"
#include "apertures/ApListFile.h"
#include "fab/PolyOverUnder.h"
#include "fab/RasterToVector.h"
#include "nc/NcLayerTransfer.h"
#include "nc/NcOptimize.h"
#include "layers/TestPointItems.h"
#include "netlist/aot/AotExport.h"
#include "netlist/ipc356/IpcExportOptions.h"
#include "netlist/testpoints/TestPointDialogs.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PrintSettings.h"
#include "analysis/AnalysisSetup.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "macro/MacroState.h"
#include "layers/LayerTypes.h"
#include "layers/Layer.h"
#include "macro/DrcRecord.h"
#include "macro/Keywords.h"
#include "macro/MacroBodies.h"
#include "macro/MacroRecorder.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "nc/tools/MillTab.h"
#include "panel/MergeData.h"
#include "stencil/StencilFile.h"
#include "stencil/StencilSettings.h"
#include "stencil/StencilShape.h"

namespace {

// The settings the program keeps behind the shell: stored and read back as the program does.
class CRecorderShell : public CQuietMacroShell {
public:
    // The shell works in pairs: a replayed line ends in a setter, and the recorder and the cases
    // ask the getter. A value that gets lost on the way in or out therefore shows as a difference
    // between the two sessions.
    void SetChangeToolsTool(int t) override { tool = t; }
    int ChangeToolsTool() override { return tool; }
    void SetEditSetting(MacroEditSetting s, int v) override { edit[static_cast<int>(s)] = v; }
    // A setting that was never stored falls back to the interface's own answer, so the defaults
    // are not repeated here. This works only while a fresh shell has an empty map; an entry put in
    // at the start would hide the fallback.
    int EditSetting(MacroEditSetting s) override
    {
        const auto it = edit.find(static_cast<int>(s));
        return it == edit.end() ? IMacroShell::EditSetting(s) : it->second;
    }
    // Only the side and the shape go back to their defaults. The diameter keeps its last value, so
    // it must be given again by a line or it carries over from the block before.
    void ResetClipSettings() override
    {
        clipOutside = false;
        clipShape = 0;
    }
    // Takes exactly one character from 0 to 3 and turns it into its number: "3" gives 3. An empty
    // text, "4" or "10" is refused, and the shape set before stays as it was.
    bool SetClipShape(const std::string& text) override
    {
        if (text.size() != 1 || text[0] < '0' || text[0] > '3')
            return false;
        clipShape = text[0] - '0';
        return true;
    }
    void SetClipOutside(bool outside) override { clipOutside = outside; }
    void SetClipDiameter(int d) override { clipDiameter = d; }
    bool ClipOutside() override { return clipOutside; }
    int ClipShape() override { return clipShape; }
    int ClipDiameter() override { return clipDiameter; }
    // The list is built in two steps, emptied once and then filled a layer at a time. The order of
    // the calls is kept and a repeated layer is stored twice, so the comparison also sees a list
    // that comes back in another order.
    void ClearDestinationLayers() override { destinations.clear(); }
    void AddDestinationLayer(int layer) override { destinations.push_back(layer); }
    std::vector<int> DestinationLayers() override { return destinations; }
    void SetMillCompensationSide(const std::string& text) override
    {
        // Only the first letter counts, in either case: "Left" and "l" give 1, "right" gives 2.
        // Other texts, the empty one included, give 0.
        const char c = text.empty() ? '\0' : text[0];
        millSide = c == 'L' || c == 'l' ? 1 : c == 'R' || c == 'r' ? 2 : 0;
    }
    int MillCompensationSide() override { return millSide; }
    // As the program's shell: the mode the merge-data command runs with.
    void SetMergeDataMode(int mode) override { MergeDataMode() = mode; }
    void SetMoveDestination(int layer) override { moveLayer = layer; }
    int MoveDestinationLayer() override { return moveLayer; }
    // Assigning a new object over this one puts each member back to its initial value without
    // moving the shell. The address has to stay the same, since the interpreter holds a pointer to
    // it and the cases use it by name.
    void Reset() { *this = CRecorderShell(); }

    int tool = 1;
    std::map<int, int> edit;
    // Minus one stands for no destination layer. Other values count from 0, so 2 is recorded as
    // "ToLayer 3".
    int moveLayer = -1;
    bool clipOutside = false;
    int clipShape = 0;
    // 0.2 inch at 2540000 units to the inch, the value that the CLIP row test finds as "Diameter
    // 0.2" when it changes nothing but the shape.
    int clipDiameter = 508000;
    std::vector<int> destinations;
    // 0 is neither side, 1 is left and 2 is right, as SetMillCompensationSide assigns them.
    int millSide = 0;
};

// One shell for the whole suite. The cases are built before a fixture exists, and their functions
// have to name the shell they will set and read later, so it cannot be a fixture member. The price
// is that state lasts from test to test, which is why Begin and the row test reset it first.
CRecorderShell g_shell;

// The values of a settings record as one text, compared before and after the replay.
class Sig {
public:
    // Seventeen significant digits tell apart two different doubles, so a factor that comes back
    // off by its last bit gives another text. The bar after each value keeps neighbours from
    // running together: 1 and 23 read "1|23|", while 12 and 3 read "12|3|".
    template <class T>
    Sig& operator<<(const T& v)
    {
        std::ostringstream out;
        out.precision(17);
        out << v;
        m_text += out.str() + '|';
        return *this;
    }
    // A stream cannot print a vector, so layer lists need their own form. Each number is followed
    // by a comma and the list by a bar: {0, 2} gives "0,2,|" and an empty list gives just the bar,
    // which still differs from a list holding 0.
    Sig& operator<<(const std::vector<int>& v)
    {
        for (int n : v)
            m_text += std::to_string(n) + ',';
        m_text += '|';
        return *this;
    }
    // The implicit conversion is what lets a case return a chain of values directly: its function
    // type promises a string, and the returned Sig turns into one.
    operator std::string() const { return m_text; }

private:
    std::string m_text;
};

// Lists the numbers of the codes that are switched on, so a failure shows "10,11,12,20," and not a
// long row of zeros and ones. With no code on, the text is empty.
std::string DcodeFlags(const std::vector<bool>& d)
{
    std::string out;
    for (size_t i = 0; i < d.size(); ++i)
        if (d[i])
            out += std::to_string(i) + ",";
    return out;
}

std::vector<bool> SomeDcodes()
{
    // The vector has a flag for each code the filter knows, all off to begin with. Three
    // neighbouring codes and one on its own are then switched on, so the list has to come back
    // right both for a run and for a single code.
    std::vector<bool> d(kToolFilterDcodes, false);
    for (int n : {10, 11, 12, 20})
        d[static_cast<size_t>(n)] = true;
    return d;
}

// The selection the editing blocks record, away from its defaults.
void SetSelection()
{
    CSelectFilter& f = CurrentSelectFilter();
    // Three kinds, a window mode and clear data only: each of these has to differ from what a
    // fresh filter holds, or a line that was lost in the replay would go unnoticed. The filter is
    // shared by the editing blocks, so many cases use this one function.
    f.SetKinds({ITEM_FLASH, ITEM_DRAW, ITEM_ARC});
    f.mode = 2;  // window
    f.clearWanted = 1;
    f.darkWanted = 0;
}

// The recorded part of the selection: the item types that have lines, the mode unless the block
// takes none, the polarity.
std::string SelectionSig(bool withMode)
{
    const CSelectFilter& f = CurrentSelectFilter();
    Sig sig;
    // The list names only the item types that a recorded line exists for; a type without one could
    // not come back from the text and would fail the comparison for no reason. The size is tested
    // before the element is read, and a type beyond the end of the vector counts as not selected.
    for (int type : {ITEM_FLASH, ITEM_DRAW, ITEM_ARC, ITEM_TEXT, ITEM_POLY, ITEM_DRILL, ITEM_SLOT, ITEM_DRILLED_CIRCLE,
                     ITEM_DRILLED_TEXT, ITEM_MILL_PATH, ITEM_MILL_CIRCLE})
        sig << (type < static_cast<int>(f.kinds.size()) && f.kinds[static_cast<size_t>(type)] != 0);
    // A block that does not touch the mode gets -1 in its place, so both sessions have the same
    // text there whatever the mode is. The two polarity switches come last and are compared in
    // either case.
    return sig << (withMode ? static_cast<int>(f.mode) : -1) << static_cast<int>(f.darkWanted)
               << static_cast<int>(f.clearWanted);
}
std::string SelectionSig() { return SelectionSig(true); }

// The check is written into each rule that has one of this type, so the rules stay alike and
// differ only in their layer. A value of 0 switches the check off, a positive one switches it on,
// and the second value goes to 0 unless it is given. A type that no rule has changes nothing.
void SetDrcCheck(int type, int value, int value2 = 0)
{
    for (tagMACDRCRULE& rule : MacroDrcRecord().rules)
        for (tagMACDRCCHECK& c : rule.checks)
            if (c.type == type) {
                c.value = value;
                c.value2 = value2;
                c.enabled = value > 0;
            }
}

std::string DrcSig()
{
    const tagMACDRCRECORD& r = MacroDrcRecord();
    Sig s;
    // Reading the first rule is enough for the checks, because SetDrcCheck writes the same values
    // into all of them. It needs at least one rule to be there. The layers do differ from rule to
    // rule, so they are gathered from the whole list below.
    for (const tagMACDRCCHECK& c : r.rules.front().checks)
        s << c.type << c.value << c.value2 << c.enabled;
    std::vector<int> layers;
    for (const tagMACDRCRULE& rule : r.rules)
        layers.push_back(rule.layer);
    return s << layers << r.runName << r.reportFile << r.flags << r.maxErrors << r.ruleFile << r.drillLayer;
}

// The definition and the current tab have to lead to the same string id, so both take the name
// from here. It contains a space, which also means that the recorded name needs its quotes.
constexpr const char* kBreakTab = "Macro Tab";

// Adds a break tab of 0.01 inch, 25400 units, to the layer table, which takes ownership of it. The
// switch decides what the recorder asks for at the end of ADDBREAKTAB: a fixed tab is placed with
// one point, a variable one with a start and an end.
void AddBreakTab(bool variable)
{
    auto tab = std::make_unique<CMillTab>(TAB_BREAK);
    tab->Name = StringId(kBreakTab);
    tab->Size = 25400;
    tab->SizeVariable = variable;
    GetLayerTable()->AddMillTab(std::move(tab));
}

// One block and what is needed to take it through two sessions. The functions run in a fixed
// order: prepare as each session begins, settings before and after set, then select ahead of each
// recording, and settings again on the fresh session before and after the replay. They fetch the
// records anew on each call, since a restart lies between them.
struct tagROUNDTRIPCASE {
    const char* block;
    std::function<void()> prepare;  // the design both sessions need (may be empty)
    std::function<void()> set;  // the settings away from their defaults
    std::function<std::string()> settings;  // the settings as text
    // Some blocks serve more than one command, and the number tells the recorder which one it is
    // writing for: with 2570 PADREMOVAL records the type "Isolated", with 2580 "Stacked". Minus
    // one is passed where the block alone is enough.
    int commandNumber = -1;
    const char* line = nullptr;  // the block's own line, when it takes arguments
    // Has to run again before each recording, because the format record it selects is deselected
    // after each one. Empty for blocks that find their record without help.
    std::function<void()> select = nullptr;  // makes the block's record the one the rows read
};

std::string RecordBlock(const char* keyword, int commandNumber, const char* line = nullptr);

// The settings of a block as the recorder writes them: for blocks whose records have no other
// accessor here, what the replay must give back is the same text.
std::function<std::string()> RecordedText(const char* keyword, const char* line = nullptr,
                                          std::function<void()> select = nullptr)
{
    // The returned function records the block when it is called, not now, so it shows the settings
    // of that moment. It keeps the keyword and the line as plain pointers, so they must outlive
    // the case; the callers pass string literals.
    return [keyword, line, select] {
        // The settings are read while recording is off, but writing the text needs it on. The
        // state found is put back afterwards, so reading a case's settings does not change how the
        // next macro runs.
        const bool was = MacroRecorderState().recording;
        SetMacroRecording(true);
        if (select)
            select();
        const std::string text = RecordBlock(keyword, -1, line);
        // The selected record would otherwise stay selected for the next block that records
        // formats. Called for the blocks without a select function too, where there is nothing to
        // undo.
        SelectFormatRecord(nullptr);
        SetMacroRecording(was);
        return text;
    };
}

// The blocks whose rows other families built: a value or two away from the defaults, compared as
// the recorded text.
void AddRecordedTextCases(std::vector<tagROUNDTRIPCASE>& cases)
{
    // Import and export formats live in two separate records of the same kind. FORMAT and
    // IMPORTFORMAT read the input record, EXPORTFORMAT the output one, and each case has to select
    // the same record that it changes, or the text would not show the change.
    const auto drill = [] { SelectFormatRecord(&EnvFormats().Input(kFormatKindDrill)); };
    const auto outputDrill = [] { SelectFormatRecord(&EnvFormats().Output(kFormatKindDrill)); };
    for (const char* block : {"FORMAT", "IMPORTFORMAT"})
        cases.push_back({block, nullptr,
                         [] {
                             tagFILEFORMAT& f = EnvFormats().Input(kFormatKindDrill);
                             f.integerDigits = 3;
                             f.decimalDigits = 3;
                             f.metric = 1;
                             f.zeroSuppression = kZeroTrailing;
                         },
                         RecordedText(block, "\"Drill\"", drill), -1, "\"Drill\"", drill});
    cases.push_back({"EXPORTFORMAT", nullptr,
                     [] {
                         tagFILEFORMAT& f = EnvFormats().Output(kFormatKindDrill);
                         f.integerDigits = 3;
                         f.metric = 1;
                     },
                     RecordedText("EXPORTFORMAT", "\"Drill\"", outputDrill), -1, "\"Drill\"", outputDrill});
    for (const auto& [block, kind] : {std::pair{"PLOTHPGL", kPlotHpgl}, std::pair{"PLOTPS", kPlotPostScript}})
        cases.push_back({block, nullptr,
                         [kind = kind] {
                             // The plot kind comes from a structured binding, which a C++17 lambda
                             // cannot capture by its name alone; the capture makes a copy of it.
                             // The copy is needed in any case, as the loop variable is gone by the
                             // time the case runs.
                             tagPLOT& p = GetDesignEnv().Plots[static_cast<size_t>(kind)];
                             p.OutFile = "/cam/new\\tab\\plot.out";  // backslashes read back as typed
                             p.Scale = 2.5;
                             p.PadsOnly = 1;
                             p.Rotate = 1;
                         },
                         RecordedText(block)});
    cases.push_back({"EXPORTIPCD356A", nullptr,
                     [] {
                         GetCurrentExportSettings().OutFile = "/cam/board.ipc";
                         GetCurrentExportSettings().Ipc.IncludeIsolatedPads = 1;
                         // One unit more than a thousandth of an inch, 2540 + 1. Written with
                         // three or four decimals it would come back as 2540, so the recorder has
                         // to give enough digits for a single unit. The values ending in an odd
                         // unit in other cases, such as 12701 or 25401, put the same demand on
                         // their lines.
                         GetCurrentExportSettings().Ipc.VectorFillSize = 2541;
                     },
                     RecordedText("EXPORTIPCD356A")});
    cases.push_back({"EXPORTDXF", nullptr,
                     [] {
                         GetDesignEnv().DxfExport.OutputFile = "/cam/board.dxf";
                         GetDesignEnv().DxfExport.Metric = 1;
                     },
                     RecordedText("EXPORTDXF")});
    for (const char* block : {"IMPORTDXF", "MERGEDXF"})
        cases.push_back({block, nullptr,
                         [] {
                             GetDesignEnv().DxfImport.FileName = "/cam/in.dxf";
                             GetDesignEnv().DxfImport.Scale = 2.0;
                             GetDesignEnv().DxfImport.PlaceAtOrigin = 1;
                         },
                         RecordedText(block)});
    for (const char* block : {"IMPORTHPGL", "MERGEHPGL"})
        cases.push_back({block, nullptr,
                         [] {
                             GetDesignEnv().HpglIn.Rotate = 1;
                             GetDesignEnv().HpglIn.SmallPlotSize = 1;
                         },
                         RecordedText(block)});
    // The profile outlives a session: each session starts from the keys' defaults.
    cases.push_back({"EXPORTBITMAP",
                     [] {
                         // These are the same seven keys that the next function writes. A key
                         // added there has to be added here too: otherwise the second session
                         // would begin with the first one's value and fail the check that it
                         // starts from the defaults.
                         for (const char* key :
                              {"Filename", "Format", "DPI", "BW", "Bg Color", "UseExtentsFrom", "BatchMode"})
                             ProfilePutString("Export Bitmap", key, static_cast<const char*>(nullptr));
                     },
                     [] {
                         // The path has a space in it, so the recorded line depends on its quotes.
                         // The other values are numbers or a single word.
                         ProfilePutString("Export Bitmap", "Filename", "/cam/board view.png");
                         ProfilePutString("Export Bitmap", "Format", "PNG");
                         ProfilePutInt("Export Bitmap", "DPI", 300);
                         ProfilePutInt("Export Bitmap", "BW", 0);
                         ProfilePutInt("Export Bitmap", "Bg Color", 0);
                         ProfilePutInt("Export Bitmap", "UseExtentsFrom", 0);
                         ProfilePutInt("Export Bitmap", "BatchMode", 0);
                     },
                     RecordedText("EXPORTBITMAP")});
    for (const char* block : {"EXPORTGERBER", "EXPORTDPF"})
        cases.push_back({block, nullptr,
                         [block] {
                             // The file list is filled by running a small macro of its own, the
                             // way a user would fill it. The block has an OUTFILE line and no GO,
                             // so it sets the file without exporting it. The block's name is
                             // captured by value because this runs long after the loop has ended.
                             LoadMacroText(std::string("MACRO SetUp\n") + block +
                                               "\nOUTFILE \"/cam/top layer.out\", 2\nEND\nENDMACRO\n",
                                           "setup.mac");
                             RunMacroByName("SetUp");
                         },
                         RecordedText(block)});
    cases.push_back({"POUR", nullptr,
                     [] {
                         // The lines of POUR are written according to the fill pattern, so the
                         // pattern is set to 3, dotted, with values for the dots, the border and
                         // the hatch lines all away from the defaults.
                         tagAP_POUR& p = GetDesignEnv().ApPour;
                         p.BorderSource = 1;
                         p.FillMethod = 0;
                         p.FillType = 1;
                         p.VectorPattern = 3;
                         p.Hatch[0] = {20, 12700, 45.0, false};
                         p.Hatch[2] = {-1, 2540, 90.0, false};
                         p.DestLayer = 2;
                         p.DrawClearance = 7620;
                         p.FlashClearance = 10160;
                         p.BorderDcode = 20;
                         p.FillDcode = 11;
                         p.FillStyle = 1;
                         p.MinimumSize = 5080;
                         p.Smooth = false;
                         p.DotDcode = 12;
                         p.RowSpacing = 25400;
                         p.ColumnSpacing = 50800;
                         p.CentreToCentre = false;
                         p.RowStagger = false;
                         p.OffsetRow1 = -2540;
                         p.OffsetRow2 = 12700;
                     },
                     RecordedText("POUR")});
    cases.push_back({"PRINT", nullptr,
                     [] {
                         tagPRINTSETTINGS& p = PrintSettingsInForce();
                         // Neither the window nor the screen switch is among these flags, since
                         // the two choose what is printed and have their own cases in the row
                         // test.
                         p.flags = kPrintCenter | kPrintOverlay | kPrintBatch | kPrintColor | kPrintFitToPage;
                         p.scale = 2.5;
                         p.overlap = 12700;
                         p.addBorder = true;
                         // The dollar signs and the comma are part of the text. They have to come
                         // back as typed: the quoted line must not be split at the comma, nor the
                         // names in it be replaced by values.
                         p.borderText = "$DESIGN, $LAYERNAME";
                         p.printerName = "Plotter 2";
                         p.orientation = 2;
                         p.paperSize = 9;
                         p.paperSource = 7;
                         p.copies = 3;
                         p.firstPage = 2;
                         p.lastPage = 4;
                     },
                     RecordedText("PRINT")});
    cases.push_back({"SPREAD", nullptr,
                     [] {
                         tagLYRSPREAD& s = GetDesignEnv().LayerSpread;
                         s.Rows = 2;
                         s.Columns = 3;
                         s.TabX = 25400;
                         s.Layer = 1;
                         // Only the lowest option bit is set. Rows and columns differ from each
                         // other so that a swap of the two would be seen.
                         s.Options = 0x1;
                     },
                     RecordedText("SPREAD")});
    cases.push_back({"GERBER2CUSTOM", nullptr,
                     [] {
                         GerberToCustomSettings().name = "MyCustom";
                         GerberToCustomSettings().replace = true;
                     },
                     RecordedText("GERBER2CUSTOM")});
    for (const char* block : {"GERBER2NC", "GERBER2DRILL"})
        cases.push_back({block, nullptr,
                         [] {
                             GerberToNcChoice().source = 1;
                             GerberToNcChoice().target = 2;
                         },
                         RecordedText(block)});
    cases.push_back({"NETLIST", nullptr,
                     [] {
                         tagNETLIST_SETTINGS& n = GetDesignEnv().Netlists[0];
                         n.Metric = 1;
                         // The bit is added to the flags already there, so the other bits keep
                         // their defaults and only one line of the block has to change.
                         n.Flags |= 0x4000u;
                         n.DrillLayer = 2;
                     },
                     RecordedText("NETLIST")});
    cases.push_back({"CREATEMILLPATHFROM", nullptr,
                     [] {
                         CreateMillingTag& m = GetDesignEnv().Milling;
                         m.Tool = 3;
                         m.DblPath = 1;
                         m.PlungeLength = 2540;
                     },
                     RecordedText("CREATEMILLPATHFROM")});
    cases.push_back({"EXPORTAOT", nullptr,
                     [] {
                         AotState().folder = "/cam/aot";
                         AotState().settings.checkSum = 1;
                     },
                     RecordedText("EXPORTAOT")});
    cases.push_back({"DCEXPAND", nullptr, [] { CurrentSelectFilter().SetDCodesFromText("10"); },
                     RecordedText("DCEXPAND")});
    // A lambda without captures turns into a plain function pointer, which the cases below copy.
    // They call it each time they need the record and so never hold a reference from the time the
    // list was built, which a restart could leave behind.
    tagTESTPOINTSETTINGS& (*tp)() = [] () -> tagTESTPOINTSETTINGS& { return DefaultRecords().TestPoints; };
    cases.push_back({"TESTPOINTSETUP", nullptr,
                     [tp] {
                         tp().FlyingProbe = false;
                         tp().GridSize = 127000;
                     },
                     RecordedText("TESTPOINTSETUP")});
    // TESTPOINTS writes the grid it shares with TESTPOINTSETUP and nothing of its own lines.
    cases.push_back({"TESTPOINTS", nullptr, [tp] { tp().GridSize = 190500; }, [tp] { return Sig() << tp().GridSize; }});
    // One option bit is added for each of the next two blocks, which share the same option word.
    // Each is compared by its own recorded text, so the bit must appear among the lines of the
    // block it belongs to.
    cases.push_back({"TESTPOINTGENERATION", nullptr, [tp] { tp().Options |= kTestPointDoubleSided; },
                     RecordedText("TESTPOINTGENERATION")});
    cases.push_back({"TESTPOINTADD", nullptr, [tp] { tp().Options |= kTestPointByFlash; },
                     RecordedText("TESTPOINTADD")});
    cases.push_back({"TESTPOINTSTAGGER", nullptr, [tp] { tp().Top.ProbeSpacing = 127000; },
                     RecordedText("TESTPOINTSTAGGER")});
    cases.push_back({"TESTPOINTSAVEFIXTURE", nullptr, [tp] { tp().NetlistFile = "/cam/fixture.nl"; },
                     RecordedText("TESTPOINTSAVEFIXTURE")});
    cases.push_back({"TESTPOINTPROBETABLE", nullptr,
                     [] {
                         // The probe starts from its own defaults and three fields are changed. It
                         // goes into entry 3, so the recorded table has to carry the entry's
                         // number as well as the values; an entry written to another place would
                         // give another text.
                         tagPROBEENTRY probe;
                         probe.Diameter = 50800;
                         probe.Length = 5080000;
                         probe.MaxDeflection = 2540;
                         SetProbeEntry(3, probe);
                     },
                     RecordedText("TESTPOINTPROBETABLE")});
}

std::vector<tagROUNDTRIPCASE> Cases()
{
    // The list is built anew on each call, once to create the tests and once for the walk over the
    // keyword table. Nothing is run while it is built: the functions stored in it act later,
    // inside a test. That is why they take little more than literals, loop values and the shell by
    // name.
    std::vector<tagROUNDTRIPCASE> cases;
    cases.push_back({"DRC", nullptr,
                     [] {
                         tagMACDRCRECORD& r = MacroDrcRecord();
                         // The path has a space and the run name has quotation marks of its own.
                         // Both have to survive being written between quotes and read back.
                         r.reportFile = "/cam/drc report.txt";
                         r.runName = "Run \"A\"";
                         SetDrcCheck(0x20, 2540);
                         SetDrcCheck(0x21, 5080);
                         SetDrcCheck(0x22, 7620);
                         SetDrcCheck(0x24, 10160);
                         SetDrcCheck(0x25, 12700);
                         SetDrcCheck(0x28, 3810);
                         // This check takes two values, and they differ so that swapping or
                         // dropping one would show. The checks above are given one value and leave
                         // the second at 0.
                         SetDrcCheck(0x2A, 25400, 12701);
                         // Three rules get a layer of their own, which needs a record with at
                         // least three rules. The layers are stored from 0 and written from 1, so
                         // these become 1, 3 and 4 in the block.
                         r.rules[0].layer = 0;
                         r.rules[1].layer = 2;
                         r.rules[2].layer = 3;
                         r.drillLayer = 4;
                         r.flags = CAnalysisSetup::kWellBehaved | CAnalysisSetup::kWindowMode;
                         r.maxErrors = 250;
                         r.ruleFile = "rules.drc";
                     },
                     DrcSig});
    cases.push_back({"PAD2PAD", nullptr,
                     [] {
                         // The block shares its record with DRC and is compared through the same
                         // signature, so it also shows that the replay of PAD2PAD leaves the other
                         // checks and the file names at their defaults.
                         SetDrcCheck(0x20, 3302);
                         MacroDrcRecord().rules[0].layer = 1;
                         MacroDrcRecord().maxErrors = 7;
                     },
                     DrcSig});
    cases.push_back({"DAVAZI", nullptr,
                     [] {
                         tagDAVAZI& s = GetDesignEnv().Davazi;
                         s.ReportFile = "/cam/heads.txt";
                         s.Append = 1;
                         s.PadToPad = 2540;
                         s.PadToTrace = 5081;
                         s.HostOffset = 1270;
                         // The two limits are fractions, and the second needs three decimals:
                         // written with two, 0.755 would come back as another number and fail.
                         s.MinPercent = 0.25;
                         s.MaxPercent = 0.755;
                         // Three layers in a row and one after a gap, so the list has to come back
                         // exactly as it was, in the same order and with the gap.
                         s.Filter.Layers = {0, 1, 2, 4};
                         s.DestLayer = 3;
                         s.Filter.Dcodes = SomeDcodes();
                         s.Window = 1;
                     },
                     [] {
                         const tagDAVAZI& s = GetDesignEnv().Davazi;
                         return Sig() << s.ReportFile << s.Append << s.PadToPad << s.PadToTrace << s.HostOffset
                                      << s.MinPercent << s.MaxPercent << s.Filter.Layers << s.DestLayer
                                      << DcodeFlags(s.Filter.Dcodes) << s.Window;
                     }});
    cases.push_back({"TEARDROPS", nullptr,
                     [] {
                         tagTEARDROP& s = GetDesignEnv().Teardrop;
                         s.ReportFile = "/cam/drops.txt";
                         s.Append = 1;
                         s.PadToTrace = 2541;
                         s.TraceToTrace = 3810;
                         // The percentage and the two tee sizes are factors without a unit of
                         // length, unlike the clearances above them, which are whole units. A line
                         // that converted one as if it were the other would miss by a factor of
                         // 2540000.
                         s.HostOffsetPercent = 0.5;
                         s.TeeLength = 1.5;
                         s.TeeWidth = 2.25;
                         s.Filter.Layers = {1, 3};
                         s.Filter.Dcodes = SomeDcodes();
                         s.Window = 1;
                         s.DeleteExisting = 1;
                     },
                     [] {
                         const tagTEARDROP& s = GetDesignEnv().Teardrop;
                         return Sig() << s.ReportFile << s.Append << s.PadToTrace << s.TraceToTrace
                                      << s.HostOffsetPercent << s.TeeLength << s.TeeWidth << s.Filter.Layers
                                      << DcodeFlags(s.Filter.Dcodes) << s.Window << s.DeleteExisting;
                     }});
    cases.push_back({"PADREMOVAL", nullptr,
                     [] {
                         // The block has a command number, 2570, which makes the recorder write
                         // the isolated kind of removal. Window mode is compared as a plain
                         // setting here, as the block is recorded without its GO lines.
                         tagPADREMV& s = GetDesignEnv().PadRemoval;
                         s.Filter.Layers = {0, 2};
                         s.Filter.Dcodes = SomeDcodes();
                         s.Window = 1;
                         s.Tolerance = 5080;
                         s.DrilledOnly = true;
                     },
                     [] {
                         const tagPADREMV& s = GetDesignEnv().PadRemoval;
                         return Sig() << s.Filter.Layers << DcodeFlags(s.Filter.Dcodes) << s.Window << s.Tolerance
                                      << s.DrilledOnly;
                     },
                     2570});
    cases.push_back({"PANELIZE", nullptr,
                     [] {
                         // The first panel record is changed directly. The signature also holds
                         // the number of the current panel, so the replay must fill this record
                         // and not another one, and must leave the choice of panel as it was.
                         tagPANEL& p = GetDesignEnv().Panels[0];
                         p.Rows = 3;
                         p.Columns = 4;
                         p.ImageOffsetX = 25400;
                         p.ImageOffsetY = 12701;
                         // The value is no round fraction of an inch: 12345 units are 0.00486...
                         // inch. It comes back only if the line has enough digits for the nearest
                         // unit to be the same one.
                         p.VentToImage = 12345;
                         p.VentSpacingX = 50800;
                         p.VentSpacingY = 76200;
                         p.VentDcode = 12;
                         p.VentLayer = 2;
                         p.Options = 0x3;
                         p.Text = "/cam/panel.txt";
                     },
                     [] {
                         const tagPANEL& p = GetDesignEnv().Panels[0];
                         return Sig() << GetDesignEnv().CurrentPanel << p.Rows << p.Columns << p.ImageOffsetX
                                      << p.ImageOffsetY << p.VentToImage << p.VentSpacingX << p.VentSpacingY
                                      << p.VentDcode << p.VentLayer << p.Options << p.Text;
                     }});
    cases.push_back({"FIXSS", nullptr,
                     [] {
                         tagSSFIX& s = GetDesignEnv().SilkscreenFix;
                         s.PadLayer = 0;
                         s.SilkLayer = 2;
                         s.Spacing = 12701;
                         s.Window = 1;
                     },
                     [] {
                         const tagSSFIX& s = GetDesignEnv().SilkscreenFix;
                         return Sig() << s.PadLayer << s.SilkLayer << s.Spacing << s.Window;
                     }});
    cases.push_back({"CHANGETOOLS", nullptr,
                     [] {
                         // The selection is set as well, so its lines are part of the recorded
                         // block and must have bodies for the replay to go ahead. The comparison
                         // itself takes only the tool, which the shell keeps.
                         SetSelection();
                         g_shell.tool = 7;
                     },
                     [] { return Sig() << g_shell.tool; }});
    // The design of both sessions gets aperture 12, the code this block changes items to. Begin
    // defines only 10 and 20, and the added one has to be there in the fresh session before the
    // block is replayed.
    cases.push_back({"TRANSCODE", [] { GetLayerTable()->GetApertureList()->SetAperture(12, new CApRound(20000)); },
                     [] {
                         SetSelection();
                         g_shell.SetEditSetting(MacroEditSetting::TranscodeDcode, 12);
                     },
                     [] {
                         return Sig() << g_shell.EditSetting(MacroEditSetting::TranscodeDcode) << SelectionSig();
                     }});
    cases.push_back({"PANELIZEMERGEDATA", nullptr,
                     [] {
                         // The mode goes to the shell's SetMergeDataMode in the replay, which
                         // stores it in the same place that is set here. So this case passes
                         // through the shell on one side only.
                         SetSelection();
                         MergeDataMode() = 3;
                     },
                     [] { return Sig() << MergeDataMode() << SelectionSig(); }});
    cases.push_back({"COPY", nullptr, SetSelection, [] { return SelectionSig(true); }});
    cases.push_back({"MOVE", nullptr,
                     [] {
                         SetSelection();
                         g_shell.moveLayer = 2;
                     },
                     [] { return Sig() << g_shell.moveLayer << SelectionSig(); }});
    for (const char* block : {"ERASE", "SEGMENTARCS", "EXPLODENCDATA", "COMBINEMILLPATHS", "DELETEBREAKTAB",
                              "SELECTFILTER", "SELECTCRITERIA"})
        cases.push_back({block, nullptr, SetSelection, [] { return SelectionSig(true); }});
    cases.push_back({"ROTATE", nullptr,
                     [] {
                         SetSelection();
                         // Half a degree, so the angle must be kept as a fraction; cut to a whole
                         // number it would come back as 37. The pivot is set with it, as the two
                         // are separate lines.
                         GetDesignEnv().Rotate.Degrees = 37.5;
                         GetDesignEnv().Rotate.Pivot = 1;
                     },
                     [] {
                         return Sig() << GetDesignEnv().Rotate.Degrees << GetDesignEnv().Rotate.Pivot << SelectionSig();
                     }});
    cases.push_back({"DCODESCALE", nullptr,
                     [] {
                         SetSelection();
                         // With Fixed on, the two scales are sizes in whole units and not factors:
                         // 50801 is one unit above 0.02 inch. The switch has to come back too, or
                         // the same numbers would be read in the other sense.
                         GetDesignEnv().DcodeScale.Fixed = 1;
                         GetDesignEnv().DcodeScale.ScaleX = 50801;
                         GetDesignEnv().DcodeScale.ScaleY = 76200;
                     },
                     [] {
                         const tagDSCALE& d = GetDesignEnv().DcodeScale;
                         return Sig() << d.Fixed << d.ScaleX << d.ScaleY << SelectionSig();
                     }});
    cases.push_back({"POLARITY", nullptr,
                     [] {
                         SetSelection();
                         g_shell.SetEditSetting(MacroEditSetting::PolarityClear, 1);
                     },
                     [] { return Sig() << g_shell.EditSetting(MacroEditSetting::PolarityClear) << SelectionSig(); }});
    cases.push_back({"MIRROR", nullptr,
                     [] {
                         SetSelection();
                         MirrorSettings().Direction = 2;
                         MirrorSettings().Pivot = 1;
                     },
                     [] { return Sig() << MirrorSettings().Direction << MirrorSettings().Pivot << SelectionSig(); }});
    cases.push_back({"JOIN", nullptr,
                     [] {
                         // Unlike the editing blocks around it, JOIN is given no selection and
                         // compares none. Its three settings have no record in the design and live
                         // only in the shell's map.
                         g_shell.SetEditSetting(MacroEditSetting::JoinMode, 2);
                         g_shell.SetEditSetting(MacroEditSetting::JoinTrimSecond, 1);
                         g_shell.SetEditSetting(MacroEditSetting::JoinSize, 2541);
                     },
                     [] {
                         return Sig() << g_shell.EditSetting(MacroEditSetting::JoinMode)
                                      << g_shell.EditSetting(MacroEditSetting::JoinTrimSecond)
                                      << g_shell.EditSetting(MacroEditSetting::JoinSize);
                     }});
    for (const char* block : {"ADDARRAY", "VENT"})
        cases.push_back({block, nullptr,
                         [] {
                             // The spacing and the code belong to the design environment and are
                             // shared by both blocks. The code is 20 because Begin defines that
                             // aperture in both sessions.
                             GetDesignEnv().ArraySpacing[0] = 25401;
                             GetDesignEnv().ArraySpacing[1] = 50800;
                             GetDesignEnv().CurrentDcode = 20;
                         },
                         [] {
                             const tagDESIGNENV& e = GetDesignEnv();
                             return Sig() << e.ArraySpacing[0] << e.ArraySpacing[1] << e.CurrentDcode;
                         }});
    cases.push_back({"EXPORTIPCD356TESTPOINTS", nullptr,
                     [] {
                         // The settings are the same record that EXPORTIPCD356A uses, with other
                         // switches. Comparing the recorded text shows that each block writes the
                         // lines for its own switches.
                         GetCurrentExportSettings().OutFile = "/cam/tp.ipc";
                         GetCurrentExportSettings().Ipc.IncludeProbePoints = 1;
                         GetCurrentExportSettings().Ipc.BottomLayerProbePoints = 1;
                     },
                     RecordedText("EXPORTIPCD356TESTPOINTS")});
    cases.push_back({"UNSEGMENTARCS", nullptr,
                     [] {
                         tagUNSEGMENT_ARCS& u = GetDesignEnv().UnsegmentArcs;
                         u.ReportFile = "/cam/arcs.txt";
                         u.Layer = 2;
                         u.MinimumSegments = 6;
                         // These lengths are stored as fractions, not as whole database units, so
                         // they are compared with all their digits. 0.0025 has to come back as the
                         // same double and not just as the nearest unit.
                         u.ShortSegmentLength = 0.002;
                         u.MaximumLength = 0.05;
                         u.LengthTolerance = 0.0025;
                         u.AngleTolerance = 7.5;
                         u.AttachShortSegments = 0;
                     },
                     [] {
                         const tagUNSEGMENT_ARCS& u = GetDesignEnv().UnsegmentArcs;
                         return Sig() << u.ReportFile << u.Layer << u.MinimumSegments << u.ShortSegmentLength
                                      << u.MaximumLength << u.LengthTolerance << u.AngleTolerance
                                      << u.AttachShortSegments;
                     }});
    cases.push_back({"SCALELAYERS", nullptr,
                     [] {
                         tagSCALE& c = GetDesignEnv().Scale;
                         c.ScaleX = 1.25;
                         c.ScaleY = 0.5;
                         // One offset is a unit above 0.01 inch and the other is negative, so both
                         // the digits and the sign have to be recorded. The layer is stored as 1
                         // and typed as 2.
                         c.OffsetX = 25401;
                         c.OffsetY = -12700;
                         c.Layer = 1;
                     },
                     [] {
                         const tagSCALE& c = GetDesignEnv().Scale;
                         return Sig() << c.ScaleX << c.ScaleY << c.OffsetX << c.OffsetY << c.Layer;
                     }});
    cases.push_back({"CLIP", nullptr,
                     [] {
                         SetSelection();
                         g_shell.clipOutside = true;
                         // The shape must be 3 here: the recorder writes no diameter line for a
                         // rectangle, and the 25402 below would then be missing from the block and
                         // lost in the replay.
                         g_shell.clipShape = 3;
                         g_shell.clipDiameter = 25402;
                     },
                     [] {
                         return Sig() << g_shell.clipOutside << g_shell.clipShape << g_shell.clipDiameter
                                      << SelectionSig();
                     }});
    // The layers are deliberately out of order. A replay that sorted them would give {0, 2, 4} and
    // fail, since the signature lists them as they stand.
    cases.push_back({"DESTLAYERS", nullptr, [] { g_shell.destinations = {2, 0, 4}; },
                     [] { return Sig() << g_shell.destinations; }});
    cases.push_back({"EXTENSIONS", nullptr,
                     [] {
                         // Two of the lists are changed and the rest keep their defaults. The
                         // first holds two extensions with a semicolon between them, which has to
                         // stay inside the quoted value.
                         GetDesignEnv().Extensions.Set(kExtGerber, "gbx;gbr");
                         GetDesignEnv().Extensions.Set(kExtIpc2581, "cvg");
                     },
                     RecordedText("EXTENSIONS")});
    cases.push_back({"TESTPOINTSFROMEXTNET", nullptr,
                     [] {
                         CommandSettingsRecords().NetlistCompare.TopLayer = 0;
                         CommandSettingsRecords().NetlistCompare.BottomLayer = 3;
                         CommandSettingsRecords().NetlistCompare.Use099 = false;
                     },
                     [] {
                         const tagNLCSETTINGS& n = CommandSettingsRecords().NetlistCompare;
                         return Sig() << n.TopLayer << n.BottomLayer << n.Use099;
                     }});
    cases.push_back({"TEXT", nullptr,
                     [] {
                         tagTEXT& t = GetDesignEnv().Text;
                         t.Height = 25401;
                         t.Width = 12700;
                         t.Rotate = 90;
                         t.Slant = 15;
                         t.Mirror = 1;
                         t.FontName = StringId("Stroke");
                         t.LSpace = 1.5;
                         t.CSpace = 0.75;
                     },
                     [] {
                         const tagTEXT& t = GetDesignEnv().Text;
                         // The font is compared by its name and not by its string id, as an id
                         // need not be the same number in a new session. An id of 0 means that no
                         // font is set and gives an empty text.
                         return Sig() << t.Height << t.Width << t.Rotate << t.Slant << t.Mirror
                                      << (t.FontName ? StringPtr(t.FontName) : "") << t.LSpace << t.CSpace;
                     }});
    const auto report = [] {
        // One record serves the aperture report and the three tool reports, so they share this
        // function. APREPORT leaves the table name alone, and its being part of the text shows
        // that the replay does so too.
        tagAPREP& r = GetDesignEnv().ApReport;
        return Sig() << r.ReportFile << r.Layer << r.Table;
    };
    cases.push_back({"APREPORT", nullptr,
                     [] {
                         GetDesignEnv().ApReport.ReportFile = "/cam/apertures.txt";
                         GetDesignEnv().ApReport.Layer = 2;
                     },
                     report});
    for (const char* block : {"NCREPORT", "DRILLREPORT", "MILLREPORT"})
        cases.push_back({block, nullptr,
                         [] {
                             GetDesignEnv().ApReport.ReportFile = "/cam/tools.txt";
                             // Here -1 is the stored form of layer 0, no particular layer. The
                             // table name carries quotation marks, so they must be escaped inside
                             // the quoted line.
                             GetDesignEnv().ApReport.Layer = -1;
                             GetDesignEnv().ApReport.Table = "Table \"1\"";
                         },
                         report});
    cases.push_back({"ADVANCEDSORT", nullptr,
                     [] {
                         tagANNEALPARAMS& a = GetDesignEnv().NcInfo.Anneal;
                         a.StartLevel = 250.5;
                         a.ChangeRate = 0.95;
                         a.LevelDuration = 800;
                         a.XCompensation = 1.5;
                         a.YCompensation = 0.25;
                     },
                     [] {
                         const tagANNEALPARAMS& a = GetDesignEnv().NcInfo.Anneal;
                         return Sig() << a.StartLevel << a.ChangeRate << a.LevelDuration << a.XCompensation
                                      << a.YCompensation;
                     }});
    cases.push_back({"MILLPATHCOMPENSATION", nullptr,
                     [] {
                         SetSelection();
                         g_shell.millSide = 2;
                     },
                     [] { return Sig() << g_shell.millSide << SelectionSig(); }});
    for (const char* block : {"EXPORTDRILL", "DRILL", "EXPORTNC"})
        cases.push_back({block, nullptr,
                         [] {
                             // The settings of these blocks lie in two places, the NC record and
                             // the macro's own export options. The signature also lists switches
                             // that are not changed here, such as drillData and stepAndRepeat, so
                             // a replayed line that altered one by mistake would be found.
                             tagNC_INFO& nc = GetDesignEnv().NcInfo;
                             nc.OutFile = "/cam/board.drl";
                             nc.SwathWidth = 12701;
                             nc.SortType = kNcSortY;
                             nc.Layer = 3;
                             nc.Window = 0;
                             tagNCEXPORTOPTIONS& o = NcExportSettings().macroOptions;
                             o.renumberTools = true;
                             o.startNumber = 5;
                             o.segmentArcs = true;
                             o.millData = false;
                             o.exportUnusedTools = true;
                         },
                         [] {
                             const tagNC_INFO& nc = GetDesignEnv().NcInfo;
                             const tagNCEXPORTOPTIONS& o = NcExportSettings().macroOptions;
                             return Sig() << nc.OutFile << nc.SwathWidth << nc.SortType << nc.Layer << nc.Window
                                          << o.renumberTools << o.startNumber << o.segmentArcs << o.drillData
                                          << o.millData << o.stepAndRepeat << o.overrideToolDiameter
                                          << o.exportUnusedTools;
                         }});
    // MILL: the mill settings and the tool file, with the NC export lines it shares.
    cases.push_back({"MILL", nullptr,
                     [] {
                         tagDESIGNENV& env = GetDesignEnv();
                         CreateMillingTag& m = env.Milling;
                         // The lengths and modes come from the milling record, the tool file from
                         // the second entry of the environment's list, and the output file and
                         // swath from the NC record that the export blocks use. One replayed block
                         // has to reach all of them.
                         m.OverShoot = 12701;
                         m.Length = 2540;
                         m.Layer = 2;
                         m.Tool = 7;
                         m.Mode = 2;
                         m.Compensate = 1;
                         m.ConvArcs = 0;
                         m.SkipSlots = 1;
                         m.DblPath = 1;
                         env.ToolFiles[1] = "/cam/mill.tls";
                         env.NcInfo.OutFile = "/cam/board.rou";
                         env.NcInfo.SwathWidth = 25401;
                         NcExportSettings().macroOptions.millData = false;
                     },
                     [] {
                         const tagDESIGNENV& env = GetDesignEnv();
                         const CreateMillingTag& m = env.Milling;
                         return Sig() << m.OverShoot << m.Length << m.Layer << m.Tool << m.Mode << m.Compensate
                                      << m.ConvArcs << m.SkipSlots << m.DblPath << env.ToolFiles[1]
                                      << env.NcInfo.OutFile << env.NcInfo.SwathWidth
                                      << NcExportSettings().macroOptions.millData;
                     }});
    for (const char* block : {"OPTIMIZENC", "OPTIMIZEDRILL"})
        cases.push_back({block, nullptr,
                         [] {
                             tagNC_INFO& nc = GetDesignEnv().NcInfo;
                             nc.SwathWidth = 25401;
                             // The sort type is a different one from the export case, so between
                             // the two more than one of its names is written and read back.
                             nc.SortType = kNcSortWander;
                             nc.Layer = 2;
                             nc.ToolSort = 1;
                         },
                         [] {
                             const tagNC_INFO& nc = GetDesignEnv().NcInfo;
                             return Sig() << nc.SwathWidth << nc.SortType << nc.Layer << nc.ToolSort;
                         }});
    for (const char* block : {"NC2GERBER", "DRILL2GERBER", "MILL2GERBER"})
        cases.push_back({block, nullptr,
                         [] {
                             // Source and target differ, so the two lines cannot be mixed up
                             // without failing. Both are stored from 0 and the same pair is used
                             // for the three blocks.
                             NcToGerberLayers().source = 4;
                             NcToGerberLayers().target = 1;
                         },
                         [] { return Sig() << NcToGerberLayers().source << NcToGerberLayers().target; }});
    for (const char* block : {"IMPORTAP", "MERGEAP"})
        cases.push_back({block, nullptr,
                         [] {
                             // Folder and file are kept apart in the record and compared apart. A
                             // replay that put the whole path into one of them would fail even
                             // though the path as a whole was right.
                             ApertureListImportSettings().folder = "/cam/apertures";
                             ApertureListImportSettings().file = "board.apt";
                             ApertureListImportSettings().converter = 2;
                         },
                         [] {
                             const ApListImportSettings& a = ApertureListImportSettings();
                             return Sig() << a.folder << a.file << a.converter;
                         }});
    // The settings file outlives a session: each session starts it from the defaults.
    cases.push_back({"POLYOVERUNDERSIZE",
                     [] {
                         PolyOverUnderSettings() = tagPOLYOVERUNDER();
                         SavePolyOverUnderSettings();
                     },
                     [] {
                         SetSelection();
                         // The settings are loaded before they are changed and saved afterwards,
                         // because the file is what counts for them. Changing only the record in
                         // memory would be lost at the next load, and reading the case's settings
                         // starts with one.
                         LoadPolyOverUnderSettings();
                         tagPOLYOVERUNDER& o = PolyOverUnderSettings();
                         o.outerOversize = 0;
                         o.voidOversize = 1;
                         o.byAmount = 0;
                         o.amount = 12701;
                         o.percent = 12.5;
                         o.basis = 2;
                         SavePolyOverUnderSettings();
                     },
                     [] {
                         // Loading first means that the comparison sees the file and not just
                         // memory: after a replay the values are found only if the lines also
                         // saved them.
                         LoadPolyOverUnderSettings();
                         const tagPOLYOVERUNDER& o = PolyOverUnderSettings();
                         return Sig() << static_cast<int>(o.outerOversize) << static_cast<int>(o.voidOversize)
                                      << static_cast<int>(o.byAmount) << o.amount << o.percent << o.basis
                                      << SelectionSig();
                     }});
    // The session's colour table names the colours the lines give.
    cases.push_back(
        {"HILICOLORS",
         [] {
             for (const auto& [index, name] : {std::pair{3, "blue"}, std::pair{5, "red"}, std::pair{6, "green"}}) {
                 tagCOLORENTRY& e = ProgramColors().entries[static_cast<size_t>(index)];
                 e.defined = true;
                 // Any colour will do as long as the entries differ: 3 gives 0x303030, 5 gives
                 // 0x505050 and 6 gives 0x606060. The lines find a colour by its name, so both
                 // sessions need the same names at the same places.
                 e.rgb = static_cast<uint32_t>(index) * 0x101010u;
                 e.name = name;
             }
         },
         [] {
             QueryHighlightColor() = 3;
             SelectHighlightColor() = 5;
             DrcHighlightColor() = 6;
         },
         [] { return Sig() << QueryHighlightColor() << SelectHighlightColor() << DrcHighlightColor(); }});
    cases.push_back({"RASTER2VECTOR", nullptr,
                     [] {
                         tagAP_POUR& v = GetRasterToVectorSettings();
                         ResetRasterToVectorSettings(v);
                         v.VectorPattern = 2;
                         v.BorderDcode = 20;
                         v.FillDcode = 10;
                         v.FillStyle = 1;
                         v.Hatch[1] = tagHATCHLINE{20, 25401, 45.0, false};
                         v.Hatch[2].Dcode = -1;
                         v.Outset = true;
                         v.CheckDifferences = true;
                         v.DifferenceTolerance = 1271;
                     },
                     [] {
                         tagAP_POUR& v = GetRasterToVectorSettings();
                         ResetRasterToVectorSettings(v);
                         Sig sig;
                         sig << GetDesignEnv().ActiveLayer << v.VectorPattern << v.BorderDcode << v.FillDcode
                             << v.FillStyle << v.Outset << v.CheckDifferences << v.DifferenceTolerance;
                         // Each hatch line adds its code, step and angle. The first one is not
                         // changed by the case and has to keep its defaults, while a code of -1 in
                         // the third has to come back as it is.
                         for (const tagHATCHLINE& h : v.Hatch)
                             sig << h.Dcode << h.Step << h.Angle;
                         return std::string(sig);
                     }});
    cases.push_back({"SELECTGROUP", nullptr,
                     [] {
                         // The group command has a filter of its own, separate from the one the
                         // editing blocks share. Setting the shared filter here would leave the
                         // recorded text at its defaults and fail the case.
                         CSelectFilter& f = GroupSelectFilter();
                         f.SetKinds({ITEM_DRILL, ITEM_SLOT});
                         f.mode = 2;  // window
                         f.darkWanted = 0;
                     },
                     RecordedText("SELECTGROUP")});
    // HILIDCODE takes its BY line and leaves the mode alone.
    cases.push_back({"HILIDCODE", nullptr,
                     [] {
                         SetSelection();
                         CurrentSelectFilter().mode = 1;
                     },
                     [] { return SelectionSig(false); }});
    cases.push_back({"ADDBREAKTAB", [] { AddBreakTab(false); },
                     [] { GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId(kBreakTab)); },
                     [] {
                         // The current tab is held as a string id in a wider integer. The name it
                         // stands for is compared; 0 means that no tab is chosen, which is how the
                         // session begins.
                         const STRID tab = static_cast<STRID>(GetDesignEnv().CurrentMillTab);
                         return Sig() << (tab ? StringPtr(tab) : "");
                     }});
    cases.push_back({"DRAWNPADS", nullptr,
                     [] {
                         SetSelection();
                         tagDPC& s = GetDesignEnv().DrawToFlash;
                         s.SpecifiedDcode = 20;
                         s.Tolerance = 2541;
                         s.Method = 1;
                         s.ApertureShape = 2;
                         s.NewPadSizeX = 25400;
                         s.NewPadSizeY = 12700;
                         s.ReplaceRotated = 1;
                         // A switch that goes from on to off has to be recorded as well, not just
                         // those that go on. If the recorder wrote only the ones that are set, a
                         // fresh session would keep UseNets at its default.
                         s.UseNets = 0;
                         s.IncludeIsolated = 1;
                         s.CustomsOnly = 1;
                     },
                     [] {
                         const tagDPC& s = GetDesignEnv().DrawToFlash;
                         return Sig() << s.SpecifiedDcode << s.Tolerance << s.Method << s.ApertureShape
                                      << s.NewPadSizeX << s.NewPadSizeY << s.ReplaceRotated << s.UseNets
                                      << s.IncludeIsolated << s.CustomsOnly << SelectionSig();
                     }});
    cases.push_back({"AUTODRAWNPADS", nullptr,
                     [] {
                         tagAUTODPC& s = GetDesignEnv().AutoDrawToFlash;
                         s.ControlLayer = 1;
                         s.PasteExpansion = 2541;
                         s.MaxSizeX = 63500;
                         s.MaxSizeY = 50800;
                         s.Tolerance = 1271;
                         s.ReplaceRotated = true;
                         s.Window = true;
                         s.UseCustom = true;
                     },
                     [] {
                         const tagAUTODPC& s = GetDesignEnv().AutoDrawToFlash;
                         // The layers are part of the text though the case does not set them. They
                         // show that the replay leaves them as a fresh session has them.
                         return Sig() << s.ControlLayer << s.PasteExpansion << s.MaxSizeX << s.MaxSizeY << s.Tolerance
                                      << s.ReplaceRotated << s.Window << s.UseCustom << s.Layers;
                     }});
    const auto shapeSig = [] {
        const CStencilConversionSettings& c = GetStencilConversionSettings();
        const CStencilShape& s = c.shape;
        Sig sig;
        sig << (s.name ? StringPtr(s.name) : "") << s.kind;
        // Each size has a method and one number that belongs to it, and the others may hold
        // leftovers that are not recorded. So only that number is compared and a 0 stands in for
        // the rest: a height of 80.5 percent adds the method, 80.5 and 0, and a width by amount
        // adds its method, 0 and 25400.
        for (int i = 0; i < kModifierCount; ++i)
            sig << s.Mod(i).method << (s.Mod(i).method == kModPercent ? s.Mod(i).percent : 0.0)
                << (s.Mod(i).method == kModPercent ? 0 : s.Mod(i).method == kModAbsolute ? s.Mod(i).absolute
                                                                                         : s.Mod(i).amount);
        return sig << s.GetInnerRadius() << s.justifyInward << s.useJustification << s.reverseDirection
                   << s.windowPane << s.horizontalGaps << s.verticalGaps << s.areaCheck << s.areaUsePercentSizes
                   << s.areaMinPercent << s.areaMaxPercent;
    };
    // CONVERTSTENCILS also writes the settings file's name.
    const auto convertSig = [shapeSig] { return shapeSig() << GetStencilConversionSettings().filePath; };
    const auto setShape = [] {
        CStencilConversionSettings& c = GetStencilConversionSettings();
        CStencilShape& s = c.shape;
        s.name = StringId("Home 80");
        s.kind = kShapeHomePlate;
        // Height and corner radius go by percent and the width by an amount, so both forms of a
        // size line are written in the same block. The sizes not named here keep their defaults
        // and are compared as well.
        s.Mod(kModHeight).method = kModPercent;
        s.Mod(kModHeight).percent = 80.5;
        s.Mod(kModWidth).method = kModAmount;
        s.Mod(kModWidth).amount = 25400;
        s.Mod(kModCornerRadius).method = kModPercent;
        s.Mod(kModCornerRadius).percent = 10;
        s.justifyInward = true;
        s.useJustification = true;
        s.reverseDirection = true;
        s.windowPane = true;
        s.horizontalGaps = 2;
        s.verticalGaps = 3;
        s.areaCheck = true;
        s.areaMinPercent = 50;
        s.areaMaxPercent = 90;
        c.filePath = "/cam/stencil.ini";
    };
    cases.push_back({"STENCILSHAPE", nullptr, setShape, shapeSig});
    cases.push_back({"CONVERTSTENCILS", nullptr,
                     [setShape] {
                         // The shape is set by the same function as for STENCILSHAPE. The
                         // selection is added because this block works on items, and its lines are
                         // then part of the text that is replayed.
                         setShape();
                         SetSelection();
                     },
                     convertSig});
    cases.push_back({"PASTEMASK", nullptr,
                     [] {
                         CPasteMask& m = DefaultRecords().PasteMask;
                         // The switches are not free to choose. The recorder writes the rounding
                         // amount only with RoundCorners on and Percent off, the spacings only
                         // with DetectFinePitch, and the size limit only with IgnoreSmallPads.
                         // With one of them off, the values that hang on it would be missing from
                         // the text and lost.
                         m.Top = false;
                         m.MaximumErrors = 55;
                         m.ThruDrillLayer = 4;
                         m.Undersize = 5081;
                         m.RoundCorners = true;
                         m.Percent = false;
                         m.AmountValue = 2540;
                         m.AlignmentTolerance = 1270;
                         m.DetectFinePitch = true;
                         m.FinePitchEdgeToEdge = true;
                         m.FinePitchSpacing = 25400;
                         m.UndersizePerpindicular = 2540;
                         m.UndersizeParallel = 1270;
                         m.IgnoreSmallPads = true;
                         m.IgnoreSize = 12700;
                         m.IgnoreSelectGroup = true;
                         m.ConvertDrawnMask = true;
                         m.FixErrors = true;
                     },
                     [] {
                         const CPasteMask& m = DefaultRecords().PasteMask;
                         return Sig() << m.Top << m.Bottom << m.MaximumErrors << m.ThruDrillLayer << m.Undersize
                                      << m.RoundCorners << m.Percent << m.PercentValue << m.AmountValue
                                      << m.AlignmentTolerance << m.DetectFinePitch << m.FinePitchEdgeToEdge
                                      << m.FinePitchSpacing << m.UndersizePerpindicular << m.UndersizeParallel
                                      << m.IgnoreSmallPads << m.IgnoreSize << m.IgnoreSelectGroup
                                      << m.ConvertDrawnMask << m.FixErrors;
                     }});
    AddRecordedTextCases(cases);
    return cases;
}

// Blocks with recorder rows that are not replayed here, and why.
const std::map<std::string, std::string> kNotReplayed = {
    {"SETUPBREAKTABS", "writes a template for the user to fill in, not values"},
    {"LAYERN", "its rows read the block's layer: replayed onto it by LayerRowsReplayOntoTheLayer"},
    {"COMPOSITE2LAYER", "its lines fill the block's own record, which becomes the command's settings when GO "
                        "converts"},
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter.
// Without it a failure would print the bytes of the struct, which say nothing and hold addresses
// that change from run to run.
void PrintTo(const tagROUNDTRIPCASE& c, std::ostream* out) { *out << c.block; }

// Turns a block's name into the id the recorder and the keyword lookups work with. A name that is
// not in the table gives -1, which must not be used as an index.
int BlockId(const char* keyword)
{
    const int index = FindKeywordIndexByName(keyword, true);
    return index >= 0 ? MacroKeywordAt(index).id : -1;
}

// The block's settings lines as the recorder writes them, without its GO lines (a replay only
// sets, it does not run the command), closed by END.
std::string RecordBlock(const char* keyword, int commandNumber, const char* line)
{
    // The assignment drops the text of an earlier recording, so each call starts clean. No line
    // break follows the keyword or its argument, because the recorder begins its rows with one:
    // FORMAT and its kind give the keyword, a tab and "Drill" in quotes as the first line.
    MacroRecorderState().text = keyword;
    if (line)
        MacroRecorderState().text += std::string("\t") + line;
    uint16_t flags = 0;
    // The false asks for the settings without the closing GO lines. In that form the recorder does
    // not close the block either, so END is added by hand below; asked for the GO lines, it writes
    // END itself.
    RecordCommandSettings(BlockId(keyword), commandNumber, false, flags, 1);
    MacroRecorderState().text += "END\n";
    return MacroRecorderState().text;
}

// The first keyword of each recorded line that has no body in the block yet; empty when all have.
std::string LinesWithoutBody(const char* block, const std::string& text)
{
    const int id = BlockId(block);
    const tagMACKEYWORD* opener = FindMacroKeyword(block, kContextMacro, 1);
    // If the block's own keyword has no code behind it, none of its lines can be replayed.
    // Returning the block's name makes the result non-empty, which the caller takes as the reason
    // to skip.
    if (!opener || !IsMacroKeywordBuilt(*opener))
        return block;
    std::string missing;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the block's own line
    while (std::getline(lines, line)) {
        std::string word;
        std::istringstream(line) >> word;
        // The recorder writes mixed case, such as "MaxErrors", and the word is looked up in
        // capitals. The cast to unsigned char is needed because toupper is undefined for negative
        // characters.
        for (char& c : word)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A blank line has no keyword to look up, and END closes the block and is not one of its
        // settings. Both would otherwise be listed as missing.
        if (word.empty() || word == "END")
            continue;
        // The lookup is made within the block, since the same word can stand for different things
        // in different blocks: SCALE and LAYER are lines of more than one.
        const tagMACKEYWORD* k = FindMacroKeyword(word, id, 2);
        if (!k || !HasMacroLineBody(id, *k))
            missing += (missing.empty() ? "" : ", ") + word;
    }
    return missing;
}

class SettingsRoundTripTest : public MacroTest, public ::testing::WithParamInterface<tagROUNDTRIPCASE> {
protected:
    void SetUp() override
    {
        MacroTest::SetUp();
        Begin();
    }
    void TearDown() override
    {
        // The shell is taken away from the interpreter before the session ends. The object itself
        // is global and lives on, so the next test must install it again, which Begin does.
        SetMacroShell(nullptr);
        MacroTest::TearDown();
    }
    void Begin()
    {
        // Everything a session of a case starts from, used by SetUp and again after the restart so
        // that the two sessions begin alike. The design comes before the apertures, since the
        // layer table they are added to belongs to it, and the case's own preparation comes last
        // so that it can build on both.
        g_shell.Reset();
        SetMacroShell(&g_shell);
        UseDesign();
        CLayerTable& t = *GetLayerTable();
        // The codes 10 and 20 are used by many cases for pads, fills and borders. Both sessions
        // need them, as a line may name a code that has to exist.
        t.GetApertureList()->SetAperture(10, new CApRound(10000));
        t.GetApertureList()->SetAperture(20, new CApRound(30000));
        // Many cases have nothing to prepare and leave the function empty. Calling an empty
        // std::function throws, so it is tested first.
        if (GetParam().prepare)
            GetParam().prepare();
    }
};

TEST_P(SettingsRoundTripTest, TheReplayedBlockSetsEverySettingBack)
{
    const tagROUNDTRIPCASE& c = GetParam();
    // Taken before anything is changed, this text does two jobs: it proves that the case really
    // moves the settings, and later that the fresh session has forgotten them.
    const std::string defaults = c.settings();
    c.set();
    const std::string recorded = c.settings();
    // Without this check a case whose values happen to be the defaults would pass even if its
    // lines did nothing at all. It stops here, as the rest of the test would prove nothing.
    ASSERT_NE(recorded, defaults) << c.block << ": the case leaves the settings at their defaults";
    SetMacroRecording(true);
    if (c.select)
        c.select();
    const std::string text = RecordBlock(c.block, c.commandNumber, c.line);
    SelectFormatRecord(nullptr);
    SetMacroRecording(false);
    // The recorder marks a row it has no code for with this word. It would then be missing from
    // the replay, so the failure is reported here with the text that shows which row it is.
    EXPECT_EQ(text.find("(Unhandled"), std::string::npos) << text;

    const std::string missing = LinesWithoutBody(c.block, text);
    // Skipping comes before the replay, because a line that cannot run would stop the macro and
    // hide how the others fare. The message lists the missing lines, so the case starts to count
    // by itself once they are there.
    if (!missing.empty())
        GTEST_SKIP() << c.block << ": the block's lines " << missing << " have no body yet; recorded:\n" << text;

    // The restart throws away the first session with its settings, and Begin builds the same
    // design again. Between this point and the replay the text is the only thing that carries the
    // values over.
    Restart();
    Begin();
    // If a setting survived the restart, the comparison after the replay would succeed without the
    // lines having done anything. Settings kept in a profile or a file need a prepare function for
    // this reason.
    ASSERT_EQ(c.settings(), defaults) << "the fresh session starts from the defaults";
    Run(Wrap(text));
    ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << text;
    EXPECT_EQ(c.settings(), recorded) << text;
    // Recorded again, the settings give the same text.
    SetMacroRecording(true);
    // The second recording catches what the signature may leave out. A value that lost a unit on
    // its way through inches, or a line that is written in another form after reading, gives
    // another text here.
    if (c.select)
        c.select();
    EXPECT_EQ(RecordBlock(c.block, c.commandNumber, c.line), text);
    SelectFormatRecord(nullptr);
    SetMacroRecording(false);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SettingsRoundTripTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<tagROUNDTRIPCASE>& info) {
                             // The block's name becomes the test's name, so a failing case can be
                             // run on its own. GoogleTest wants these names unique and made of
                             // letters, digits and underscores, so a block can have only one case
                             // in the list.
                             return std::string(info.param.block);
                         });

// Every block keyword whose settings the recorder writes (every line a row, none unhandled) has a
// round-trip case, or a reason why it is not replayed.
TEST(SettingsRoundTripWalk, EveryBlockWithRowsHasACase)
{
    std::set<std::string> cased;
    // Only the names are needed; the functions of the cases are not called. A name that is in the
    // list is taken as covered, whatever its case compares.
    for (const tagROUNDTRIPCASE& c : Cases())
        cased.insert(c.block);
    SetMacroRecording(true);
    for (int i = 0; i < MacroKeywordCount(); ++i) {
        const tagMACKEYWORD& k = MacroKeywordAt(i);
        // Three kinds of entries are passed over: keywords that open no block, blocks that do not
        // stand directly in a macro, judged by their first context, and names whose lookup leads
        // to an entry with another id.
        if (!IsBlockKeywordId(k.id) || *k.contexts != kContextMacro || BlockId(k.keyword) != k.id)
            continue;
        const std::string text = RecordBlock(k.keyword, -1);
        // A settings row starts with a tab, and a block without rows is just its keyword and END.
        // So a single tab in the text is enough to tell that the recorder has something to write
        // for this block.
        const bool rows = text.find('\t') != std::string::npos;
        if (!rows || text.find("(Unhandled") != std::string::npos)
            continue;
        EXPECT_TRUE(cased.count(k.keyword) || kNotReplayed.count(k.keyword))
            << k.keyword << " writes settings rows but has no round-trip case:\n"
            << text;
    }
    SetMacroRecording(false);
    // The recorder's text is shared by the whole program. The last block's lines are cleared so
    // that a later test does not find them in front of its own.
    MacroRecorderState().text.clear();
}

// The rows' own forms: the lines written only under a condition, on both sides of it, and the GO
// lines the blocks end with.
struct tagROWCASE {
    // A case names the block, changes some settings and lists pieces of text that must or must not
    // appear. The name is only shown with a failure and may contain spaces, unlike the names of
    // the round-trip cases.
    const char* name;
    const char* block;
    std::function<void()> set;
    // Each piece is compared with its tabs and line breaks. A piece that covers several lines also
    // fixes their order and that nothing stands between them; pieces of their own may appear in
    // any order.
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // Needed where one block is recorded for several commands: SELECTGROUP writes mode 0, 2 or 3
    // for the numbers 1620, 1630 and 1600, and mode 1 without a number.
    int commandNumber = -1;
};

class SettingsRowsTest : public MacroTest {};

TEST_F(SettingsRowsTest, ConditionalLinesAndGoLines)
{
    // The two lines a block ends with when it asks for a window: the prompt that fills four
    // variables and the GO that uses them. The cases in window mode expect exactly this piece, and
    // the others expect a bare GO.
    const auto window = std::string("\tGetWindow\t\"Enter Window Coordinates\", $lx, $ly, $ux, $uy\n"
                                    "\tGO\t\t$lx, $ly, $ux, $uy\n");
    const tagROWCASE cases[] = {
        {"DRC without layers", "DRC", [] {}, {"\tMaxErrors\t100\n", "\tWindowMode\t$$NO\n\tMaxErrors", "\tGO\nEND\n"},
         {"\tLayer", "DrillLayer", "UseToolSize"}},
        {"DRC with layers", "DRC",
         [] {
             // Only two of the rules get a layer, stored as 0 and 2, and the line must read 1, 3.
             // The rules without one are left out of the list, and the case above shows that the
             // line disappears when none has a layer.
             MacroDrcRecord().rules[0].layer = 0;
             MacroDrcRecord().rules[1].layer = 2;
             MacroDrcRecord().flags = CAnalysisSetup::kWindowMode;
         },
         {"\tLayer\t\t1, 3\n", "\tWindowMode\t$$YES\n", "\tGO\nEND\n"}, {"GetWindow"}},
        {"PAD2PAD", "PAD2PAD", [] { SetDrcCheck(0x20, 2540); }, {"\tSpacing\t\t0.001\n", "\tMaxErrors\t100\n"},
         {"Pad2Pad"}},
        {"DAVAZI in window mode", "DAVAZI", [] { GetDesignEnv().Davazi.Window = 1; },
         {"\tWindowMode\t$$YES\n", window, "\tFromLayer\t\"All\"\n"}, {"\tGO\nEND"}},
        {"DAVAZI without", "DAVAZI", [] {}, {"\tWindowMode\t$$NO\n", "\tGO\nEND\n"}, {"GetWindow"}},
        {"TEARDROPS appending", "TEARDROPS",
         [] {
             GetDesignEnv().Teardrop.ReportFile = "/r.txt";
             GetDesignEnv().Teardrop.Append = 1;
         },
         {"\tRepFile\t\t\"/r.txt\", 1\n"}, {}},
        {"EXPORTBITMAP without a file name", "EXPORTBITMAP",
         [] {
             // Both rows change what is stored: a missing file name is written as "untitled", and
             // of the format only the part before the colon is kept, so the description must not
             // show up.
             ProfilePutString("Export Bitmap", "Filename", static_cast<const char*>(nullptr));
             ProfilePutString("Export Bitmap", "Format", "PNG:Portable Network Graphic");
         },
         {"\tOutFile\t\t\"untitled\"\n", "\tFormat\t\t\"PNG\"\n", "\tGO\nEND\n"}, {"Portable"}},
        {"POUR of an unknown type", "POUR", [] { GetDesignEnv().ApPour.VectorPattern = 7; },
         {"\tType\t\t0\t# 0 == outline, 1 == solid, 2 == hatched, 3 == dotted\n", "\tLayer\t\t0\n"},
         {"MinArea", "\tDCode"}},
        {"POUR of a dotted fill", "POUR", [] { GetDesignEnv().ApPour.VectorPattern = 3; },
         {"\tType\t\t3\t", "\tDotData\t\t10, 0.04, 0.04, 1, 1, 0.02, 0\n"}, {}},
        {"PRINT of a window", "PRINT", [] { PrintSettingsInForce().flags = kPrintWindow; },
         {"\tWindowMode\t$$YES\n", window}, {"\tGO\nEND"}},
        {"PRINT of the view", "PRINT", [] { PrintSettingsInForce().flags = kPrintScreen; },
         {"\tWindowMode\t$$NO\n", "\tScreen\t\t$$YES\n", "\tGO\nEND\n"}, {"GetWindow"}},
        {"EXPORTGERBER of the active layer", "EXPORTGERBER", [] {}, {"\tOutFile\t\t\"\", 0\n"}, {}},
        {"isolated pad removal", "PADREMOVAL", [] {}, {"\tType\t\t\"Isolated\"\n"}, {"Stacked"}, 2570},
        {"stacked pad removal", "PADREMOVAL", [] {}, {"\tType\t\t\"Stacked\"\n"}, {"Isolated"}, 2580},
        {"PANELIZE without document", "PANELIZE", [] {}, {"\tVirtual\t\t0\n", "\tVentLayer\t1\n"}, {"Document"}},
        {"COPY", "COPY", [] {}, {"\tInPlace\t\t$$NO\n"}, {"ToLayer"}},
        {"CLIP of a rectangle", "CLIP", [] {}, {"\tOutside\t\t$$NO\n", "\tType\t\t\"0\"\n"}, {"Diameter"}},
        {"CLIP of a size and centre", "CLIP", [] { g_shell.clipShape = 3; }, {"\tType\t\t\"3\"\n\tDiameter\t0.2\n"},
         {}},
        {"DESTLAYERS of none", "DESTLAYERS", [] {}, {}, {"Layer"}},
        {"new selection", "SELECTGROUP", [] {}, {"\tMode\t\t0\n\tGO\n\tMode\t\t1\n"}, {}, 1610},
        {"clearing the group", "SELECTGROUP", [] {}, {"\tMode\t\t0\n"}, {"\tGO\n\tMode"}, 1620},
        {"removing from the group", "SELECTGROUP", [] {}, {"\tMode\t\t2\n"}, {}, 1630},
        {"inverting the group", "SELECTGROUP", [] {}, {"\tMode\t\t3\n"}, {}, 1600},
        {"SELECTGROUP on its own", "SELECTGROUP", [] {}, {"\tMode\t\t1\n"}, {}},
        {"MOVE", "MOVE", [] { g_shell.moveLayer = 2; }, {"\tInPlace\t\t$$NO\n", "\tToLayer\t3\n"}, {}},
        {"DRAWNPADS", "DRAWNPADS", [] {}, {"\tApertureShape\t$$", "\tCustomsOnly\t$$"}, {"CreateDCodes"}},
        {"AUTODRAWNPADS in window mode", "AUTODRAWNPADS", [] { GetDesignEnv().AutoDrawToFlash.Window = true; },
         {"\tWindow\t\t$$YES\n", window}, {}},
        {"ADDBREAKTAB without a definition", "ADDBREAKTAB", [] {},
         {"\tName\t\t\"Tab Name\"\n", "\tGetWindow\t\"Enter Coordinates\", $lx, $ly\n\tGO\t\t$lx, $ly\n"}, {}},
        {"ADDBREAKTAB of a fixed tab", "ADDBREAKTAB",
         [] {
             // The tab is defined first and then made the current one by its string id. Being
             // fixed in size it takes one point, so the prompt speaks of coordinates and not of a
             // start and an end.
             AddBreakTab(false);
             GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId(kBreakTab));
         },
         {"\tName\t\t\"Macro Tab\"\n", "\tGetWindow\t\"Enter Coordinates\", $lx, $ly\n"}, {"Start and End"}},
        {"ADDBREAKTAB of a variable tab", "ADDBREAKTAB",
         [] {
             // The same tab with a variable size needs two points. Only the switch differs from
             // the case before, so it alone decides between the two prompts.
             AddBreakTab(true);
             GetDesignEnv().CurrentMillTab = static_cast<std::int64_t>(StringId(kBreakTab));
         },
         {"\tGetWindow\t\"Enter Start and End Coordinates\", $lx, $ly, $ux, $uy\n\tGO\t\t$lx, $ly, $ux, $uy\n"}, {}},
        {"PASTEMASK with its switches off", "PASTEMASK",
         [] {
             // With the three switches off the lines that depend on them must be gone. The
             // expected pieces run from a switch straight into the next independent line, which
             // shows that nothing stands between them.
             DefaultRecords().PasteMask.RoundCorners = false;
             DefaultRecords().PasteMask.DetectFinePitch = false;
             DefaultRecords().PasteMask.IgnoreSmallPads = false;
         },
         {"\tRoundCorners\t\t$$NO\n\tAlignmentTolerance", "\tFinePitchPads\t\t$$NO\n\tIgnoreSmallPads\t\t$$NO\n"
                                                        "\tIgnoreSelectGroup",
          "\tGO\t\t\t\t$$PMGENERATE/$$PMOPTIMIZE\n"},
         {"Percent", "AmountValue", "EdgeToEdge", "SmallPadThreshold"}},
        {"PASTEMASK rounding by percent", "PASTEMASK",
         [] {
             // With Percent left as it is, the percentage is written and the amount is not. The
             // size limit of 63500 units must read 0.025 inch.
             DefaultRecords().PasteMask.RoundCorners = true;
             DefaultRecords().PasteMask.IgnoreSmallPads = true;
             DefaultRecords().PasteMask.IgnoreSize = 63500;
         },
         {"\tRoundCorners\t\t$$YES\n\tPercent\t\t\t$$YES\n\tPercentValue\t\t\t10\n",
          "\tSmallPadThreshold\t\t0.025\n"},
         {"AmountValue"}},
        {"PASTEMASK rounding by amount", "PASTEMASK",
         [] {
             // The other branch of the rounding: Percent is off, so the amount takes the place of
             // the percentage. Fine pitch is on as well and brings its own four lines, with 50800
             // units written as 0.02.
             DefaultRecords().PasteMask.RoundCorners = true;
             DefaultRecords().PasteMask.Percent = false;
             DefaultRecords().PasteMask.DetectFinePitch = true;
             DefaultRecords().PasteMask.FinePitchSpacing = 50800;
         },
         {"\tPercent\t\t\t$$NO\n\tAmountValue\t\t\t0.005\n",
          "\tFinePitchPads\t\t$$YES\n\tEdgeToEdge\t\t\t$$NO\n\tSpacing\t\t\t0.02\n\tPerpendicular\t\t\t0.006\n"
          "\tParallel\t\t\t0.003\n"},
         {"PercentValue"}},
        {"STENCILSHAPE sizes", "STENCILSHAPE",
         [] {
             // The second value of a size line tells how to read the first: 80.5 percent is
             // written as 80.500 with $$YES, and an amount of 25400 units as 0.01 with $$NO. The
             // smallest area follows the same rule, 2540 units giving 0.001 and $$NO.
             CStencilShape& shape = GetStencilConversionSettings().shape;
             shape.kind = kShapeFixedArray;
             shape.Mod(kModHeight).method = kModPercent;
             shape.Mod(kModHeight).percent = 80.5;
             shape.Mod(kModWidth).method = kModAmount;
             shape.Mod(kModWidth).amount = 25400;
             shape.areaUsePercentSizes = false;
             shape.areaMin = 2540;
         },
         {"\tType\t\t\t$$SSFIXEDARRAY\n", "\tHeight\t\t\t80.500, $$YES\n", "\tWidth\t\t\t0.01, $$NO\n",
          "\tMinimumArea\t\t0.001, $$NO\n", "\tJustification\t\t$$SJOUTWARD\n"},
         {"ByPercent", "WindowPaneByPercent", "AreaByPercent"}},
        {"STENCILSHAPE of a bullet", "STENCILSHAPE", [] { GetStencilConversionSettings().shape.kind = kShapeBullet; },
         {"\tType\t\t\t$$SSBULLET\n", "\tMinimumArea\t\t40, $$YES\n"}, {}},
        {"CONVERTSTENCILS", "CONVERTSTENCILS", [] {},
         {"\tFileName\t\t\"\"\n", "\tGetWindow\t\t\"Enter Window Coordinates\", $lx, $ly, $ux, $uy\n"
                                     "\tGO\t\t\t$lx, $ly, $ux, $uy\nEND\n"},
         {}},
        {"MILL", "MILL",
         [] {
             // The stored values and the written ones can be compared line by line: 12700 units
             // are 0.005, 2540 are 0.001, and layer 1 is written as 2. Tool and mode are written
             // as they are stored.
             CreateMillingTag& m = GetDesignEnv().Milling;
             m.OverShoot = 12700;
             m.Length = 2540;
             m.Layer = 1;
             m.Tool = 4;
             m.Mode = 1;
             m.DblPath = 1;
             GetDesignEnv().ToolFiles[1] = "/cam/mill.tls";
         },
         {"\tOverShoot\t0.005\n", "\tMaxGap\t\t0.001\n", "\tToolFile\t\"/cam/mill.tls\"\n", "\tLayer\t\t2\n",
          "\tTool\t\t4\n", "\tMode\t\t1\n", "\tDblPath\t\t$$YES\n", "\tGO\nEND\n"},
         {"Priority", "AddPlunge", "TabSize", "ExplodeCustoms", "RepFile", "MergeLayer", "PreDrill", "GetWindow"}},
        // The NC export's window switch marks bit 64 or 128, not the window GO.
        {"MILL in window mode", "MILL", [] { GetDesignEnv().NcInfo.Window = 1; },
         {"\tWindowMode\t$$YES\n", "\tGO\nEND\n"}, {"GetWindow"}},
        {"TESTPOINTS", "TESTPOINTS", [] {}, {"\tGridSize\t", "\tGO\nEND\n"},
         {"Fixture", "NetFile", "MapFile", "ToolFile", "ProbeSize", "MaxDeflect", "TpLayer", "EndsOnly", "Isolated",
          "AddByNet"}},
        {"FIXSS", "FIXSS", [] { GetDesignEnv().SilkscreenFix.Window = 1; },
         {"\tWindowMode\t$$YES\n", "\tGO\nEND\n"}, {}},
    };
    for (const tagROWCASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new session, a reset shell and a new design, so the lines it
        // finds come from its own settings and the defaults. The order matters: the shell goes in
        // before the design is set up, and the settings are changed last.
        Restart();
        g_shell.Reset();
        SetMacroShell(&g_shell);
        UseDesign();
        c.set();
        SetMacroRecording(true);
        MacroRecorderState().text = c.block;
        uint16_t flags = 0;
        // RecordBlock is not used here, as it leaves out the GO lines and closes the block itself.
        // The true asks for them, and the recorder then adds END on its own.
        RecordCommandSettings(BlockId(c.block), c.commandNumber, true, flags, 1);
        const std::string text = MacroRecorderState().text;
        SetMacroRecording(false);
        // The shell is taken out before the checks, so the restart at the head of the next round
        // finds none installed, just as the first round does.
        SetMacroShell(nullptr);
        EXPECT_EQ(text.find("(Unhandled"), std::string::npos) << text;
        for (const std::string& line : c.present)
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        for (const std::string& line : c.absent)
            EXPECT_EQ(text.find(line), std::string::npos) << line << " in\n" << text;
    }
}

// The template the break-tab setup writes, line for line.
TEST_F(SettingsRowsTest, BreakTabSetupWritesItsTemplate)
{
    SetMacroRecording(true);
    MacroRecorderState().text = "SETUPBREAKTABS";
    uint16_t flags = 0;
    RecordCommandSettings(BlockId("SETUPBREAKTABS"), -1, true, flags, 1);
    SetMacroRecording(false);
    // The names of the five tab kinds and the two sides are taken from the tab class, so the
    // expected text follows if a name changes. The rest of the template is fixed and is compared
    // to the last tab.
    const std::string types = "\"" + CMillTab::KindName(0) + "\", \"" + CMillTab::KindName(1) + "\", \"" +
                              CMillTab::KindName(2) + "\", \"" + CMillTab::KindName(3) + "\", or \"" +
                              CMillTab::KindName(4) + "\"";
    EXPECT_EQ("SETUPBREAKTABS\n"
              "\tName\t\t\"Tab Name\"\n"
              "\tType\t\t" + types + "\n"
              "\tSide\t\t\"" + CMillTab::SideName(0) + "\" or \"" + CMillTab::SideName(1) + "\"\n"
              "\tSize\t\t<Size>\n"
              "\tSizeFixed\t$$YES or $$NO\n"
              "\tSizeVariable\t$$YES or $$NO\n"
              "\tPerfSize\t<Perforation Size>\t\t(For stitched types only)\n"
              "\tPerfCount\t<Perforation Count>\t\t(For stitched types only)\n"
              "\tPerfSpace\t<Perforation Spacing>\t\t(For stitched types only)\n"
              "\tBorderOffset\t<Border Offset>\t\t(For stitched types only)\n"
              "\tLegLength\t<Entry/Exit Leg Length>\t(For crown break types only)\n"
              "\tLegAngle\t<Entry/Exit Leg Angle>\t(For crown break types only)\n"
              "\tGO\n"
              "END\n",
              MacroRecorderState().text);
}

}  // namespace

// LAYERN's layer rows: the block recorded for a layer and replayed onto that layer of a fresh
// design sets its file, name, aperture list, type, polarity, file kind, extents, key, net id,
// virtual flag, visibility and comment lines again (the rows without a line of their own are left
// out).
TEST_F(SettingsRowsTest, LayerRowsReplayOntoTheLayer)
{
    // A set of comments, the one line they must be recorded as, and the comments that the layer
    // has before the replay. The last part lets a case show that the line replaces comments and
    // does not add to them.
    struct tagCOMMENTCASE {
        const char* name;
        std::vector<std::string> comments;  // stored as COMMENTS stores them
        const char* line;  // the recorded line
        std::vector<std::string> before;  // the fresh session's comments before the replay
    };
    // All comments go into a single quoted line, joined by a backslash and an n. Backslashes in
    // the text are doubled, so the path with \n in it is not taken for a line break. The comment
    // ending in a backslash is followed by a space before the closing quote, and the replay must
    // still give it back without that space.
    const tagCOMMENTCASE cases[] = {
        {"several lines with quotes, backslashes and a tab",
         {"first \"quoted\" line", "C:\\cam\\n.gbr", "tab\there", "ends in \\"},
         "\tComments\t\"first \\\\\\\"quoted\\\\\\\" line\\nC:\\\\cam\\\\n.gbr\\ntab\\there\\nends in \\\\ \"\n",
         {}},
        {"none, replayed over comments", {}, "\tComments\t\"\"\n", {"old one", "old two"}},
    };
    for (const tagCOMMENTCASE& c : cases) {
        SCOPED_TRACE(c.name);
        UseDesign();
        const auto comments = [](const std::vector<std::string>& lines) {
            CLayer& l = *GetLayerTable()->GetLayer(1);
            // The old comments are cleared first, so the list given is exactly what the layer has
            // afterwards; an empty list leaves none. The layer is looked up on each call, because
            // the restart in the middle of the test replaces the whole table.
            l.ClearComments();
            for (const std::string& line : lines)
                l.AddComment(line);
        };
        const auto set = [&] {
            CLayer& l = *GetLayerTable()->GetLayer(1);
            l.SetFile("/cam/in/top.gbr");
            l.SetLyrName("Top Copper");
            l.ApList = StringId("top.apl");
            l.Type = LT_INNER;
            l.Polarity = 0;
            l.Ftype = 2;
            // The extents are stored in units and written in inches, -2540 as -0.001 and 254000 as
            // 0.1. One side is negative and one is 0, so both forms appear in the line.
            l.extents = TRct<int>(-2540, 0, 254000, 508000);
            // The key counts from 0 in the layer and from 1 in the macro, so 4 is recorded as 5.
            // The net id below has no such shift: 7 is written as 7.
            l.Key = 4;
            l.NetID = 7;
            l.Virtual = 1;
            l.Visibility = 2;
            comments(c.comments);
        };
        const auto settings = [] {
            const CLayer& l = *GetLayerTable()->GetLayer(1);
            std::ostringstream out;
            // The number of comments goes in before the comments themselves. Without it a comment
            // that contained a bar would look the same as two comments.
            out << l.File << "|" << l.LyrName << "|" << l.ApList << "|" << l.Type << "|" << l.Polarity << "|"
                << l.Ftype << "|" << l.extents.x1 << "," << l.extents.y1 << "," << l.extents.x2 << ","
                << l.extents.y2 << "|" << l.Key << "|" << l.NetID << "|" << l.Virtual << "|" << l.Visibility << "|" << l.GetComments().size();
            for (const std::string& comment : l.GetComments())
                out << "|" << comment;
            return out.str();
        };
        // The first session gets the same earlier comments as the fresh one will, so the two texts
        // of the untouched layer can be compared further down.
        comments(c.before);
        const std::string defaults = settings();
        set();
        const std::string recorded = settings();
        ASSERT_NE(recorded, defaults);
        SetMacroRecording(true);
        // The rows of LAYERN read the layer that the running block stands for. No macro is running
        // here, so the index is set by hand for the recording and put back to -1 afterwards. The
        // argument "2" is the same layer counted from 1.
        MacroRun().currentLayer = 1;
        const std::string text = RecordBlock("LAYERN", -1, "2");
        MacroRun().currentLayer = -1;
        SetMacroRecording(false);
        for (const char* line : {"\tFile\t\t\"/cam/in/top.gbr\"\n", "\tLyrName\t\t\"Top Copper\"\n",
                                 "\tApList\t\t\"top.apl\"\n", "\tPolarity\t\"Clear\"\n", "\tKey\t\t5\n", "\tNetID\t\t7\n",
                                 "\tVirtual\t\t$$YES\n", "\tExtents\t\t-0.001, 0, 0.1, 0.2\n", "\tVisibility\t\"Ref\"\n", c.line})
            EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
        // Some rows must not be there: this one belongs to the rows without a line of their own,
        // and leaving it out is different from marking it as unhandled, which is checked next.
        EXPECT_EQ(text.find("NCToolTable"), std::string::npos) << text;
        EXPECT_EQ(text.find("(Unhandled"), std::string::npos) << text;
        // The format blocks inside LAYERN are recorded by their own blocks.
        EXPECT_EQ(text.find("FORMAT"), std::string::npos) << text;
        Restart();
        UseDesign();
        // The earlier comments are put back into the new design, so the second case really has
        // something for its empty line to remove. Then the layer must look as it did before the
        // settings were made.
        comments(c.before);
        ASSERT_EQ(settings(), defaults);
        Run(Wrap(text));
        ASSERT_EQ(LastMacroError(), 0) << LastMacroErrorMessage() << "\n" << text;
        EXPECT_EQ(settings(), recorded) << text;
        // The next case begins by setting up a design without a restart of its own, so the session
        // is ended here. Otherwise it would start with this case's layer.
        Restart();
    }
}
