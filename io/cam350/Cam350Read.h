// The CAM350 database reader: a plain-text file of keyword records read word by word straight
// into a design's layer table and aperture list. One reader per open; the record readers of
// every block share its field readers, its modal drawing state and its layer map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "io/cam350/Cam350Drc.h"
#include "io/cam350/Cam350Keywords.h"
#include "io/cam350/Cam350Text.h"

class CLayerTable;
class CLayer;
class CNCTool;
class CNCToolTable;
class INcToolTable;
class CAperture;
class CDbPoly;
class CDbText;
class CDbItem;
class CDesignFileContext;
class CAnalysisError;
class CAnalysisErrorList;
class CAnalysisSetup;
struct tagADPRIM;

struct tagCAM350VENT;

namespace cam350 {

// What every reading operation answers.
enum ReadResult : int {
    kDone = 0,
    kEndOfInput = -1,
    kTooLong = 1,    // a word longer than the buffer that was to take it
    kFormatError = 2,
};

// The longest word a record's field takes (the size ReadWord is given for names and numbers).
constexpr std::size_t kWordBuffer = 1024;

// A file's bytes through one buffer (or a text held in memory), one character at a time.
class CInput {
public:
    CInput() = default;
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;
    ~CInput();

    // Through platform/RegularFile.h: never blocks on a FIFO; false when it cannot be opened.
    bool OpenFile(const std::string& path);
    void OpenText(std::string text);
    void Close();

    // The next character (0-255), or -1 at end of input.
    int Get()
    {
        if (m_pos == m_data.size() && !Refill())
            return -1;
        const int c = static_cast<unsigned char>(m_data[m_pos++]);
        // CR LF, LF and CR each end one line.
        if (c == '\r' || (c == '\n' && m_previous != '\r'))
            ++m_line;
        m_previous = c;
        return c;
    }
    // The next character without taking it; -1 at end of input.
    int Peek()
    {
        if (m_pos == m_data.size() && !Refill())
            return -1;
        return static_cast<unsigned char>(m_data[m_pos]);
    }
    // The last character taken; -1 when none was.
    int Previous() const
    {
        return m_pos > 0 ? static_cast<unsigned char>(m_data[m_pos - 1]) : m_lastOfBuffer;
    }
    std::int64_t Position() const { return m_consumed + static_cast<std::int64_t>(m_pos); }
    std::int64_t Length() const { return m_length; }
    // The line (from 1) of the last character taken.
    int Line() const { return m_line - (m_previous == '\r' || m_previous == '\n' ? 1 : 0); }

private:
    bool Refill();

    std::FILE* m_file = nullptr;
    std::string m_data;
    std::size_t m_pos = 0;
    std::int64_t m_consumed = 0;  // bytes before m_data
    int m_lastOfBuffer = -1;  // the last character of the buffer before m_data
    std::int64_t m_length = 0;
    int m_line = 1;  // of the next character
    int m_previous = -1;
};

// One layer record of the file.
struct CLyrInfo {
    int number = 0;
    std::string name;
    int kind = -1;  // 0-21, -1 for any other value
    int flashColor = 0;
    int drawColor = 0;
    bool visible = true;
    bool test = false;
    int toolTable = -1;
    int target = 0;  // layer-table index
};

// A padstack: pairs of CAM350 layer number and D-code, in file order.
struct CCam350PadStack {
    std::string name;
    std::vector<std::pair<int, int>> pairs;
};

// A composite: layers added dark or clear over a background.
struct CCompoLyr {
    int number = 0;  // layer-table index as the file writes it
    bool dark = true;
    int flag = 0;
    bool duplicate = false;  // a later entry of a layer that an earlier entry holds
};
struct CCompo {
    int number = 0;
    int layerCount = 0;
    bool dark = true;  // background polarity
    std::string name;
    std::vector<CCompoLyr> layers;
};

// The parameters of one "*APERTURES2" line.
struct CCam350ApParams {
    int a = 0, sa = 0, ag = 0, b = 0, c = 0, cs = 0, d = 0, g = 0, h = 0, hc = 0, hg = 0, hn = 0, hs = 0, hx = 0;
    int id = 0, is = 0, le = 0, lw = 0, ms = 0, n = 0, od = 0, os = 0, r = 0, ra = 0, rg = 0, rl = 0, ro = 0;
    int rw = 0, s = 0, vc = 0, vg = 0, vn = 0, vs = 0, vx = 0, w = 0;
    unsigned corners = 0;  // ll 1, ul 2, lr 4, ur 8
    bool oc = true, se = true;
    char ma = ' ';
    std::string nm;
};

// "the <what> <count> is more than the rest of the file can hold": a count field's fault.
std::string CountFault(const char* what, long long count);
// "the <what> <count> is negative".
std::string NegativeCountFault(const char* what, long long count);
// "%ld" as the records write it: optional blanks and sign, digits; text after them is ignored.
// A value outside 32 bits is refused rather than wrapped.
bool ParseLongText(std::string_view text, int& value);
// "%lf" the same way, whatever the locale; only finite values.
bool ParseRealText(std::string_view text, double& value);
// Layer type of a CAM350 layer kind; colour name of a CAM350 colour number.
int LayerTypeOfKind(int kind);
const char* Cam350ColourName(int n);

// Aperture number of an item record -> D-code.
int ApertureNumberToDCode(int n);
int ApShapeFromName(std::string_view word);
int ApShapeFromNameV1(std::string_view word);
int ApSubtypeFromName(std::string_view word);
// A moire of one ring made from a target size.
std::unique_ptr<CAperture> MoireOfSize(int x, int type, int rotation);
// The undefined aperture's size for a parameter set.
int UndefinedApertureSize(const CCam350ApParams& p);

// A regular step-and-repeat grid from the offsets of its copies (database units); false when
// they form none (a remainder of 5 units or more).
struct StepRepeatGrid {
    int columns = 1, rows = 1, xStep = 0, yStep = 0;
};
bool BuildStepRepeatGrid(const std::vector<TPt<int>>& offsets, StepRepeatGrid& grid);

// The error kind (0-9) of a fabrication or compare error block, -1 for another keyword.
int FabricationBlockKind(Kw block);

// A component's placement of a point of its own: mirror (kind 1 negates y, 2 x, 3 both), rotate
// about the origin by the angle in degrees, move to the location.
TPt<int> TransformComponentPoint(const TPt<int>& point, const TPt<int>& location, double angle, int mirror);
// A component angle in degrees as thousandths of a degree (whole turns dropped; 0 when not finite).
int ComponentAngleThousandths(double degrees);

// The direction from the centre to the point, thousandths of a degree from 0 to 359999.
int DirectionAngle(const TPt<int>& centre, const TPt<int>& to);

// The panel editor's settings and parameters, kept for the panel design.
struct CCam350PanelSettings {
    TPt<int> dimension{0, 0};
    int borderX1 = 0, borderY1 = 0, borderX2 = 0, borderY2 = 0;
    TPt<int> minImageSpacing{0, 0};
    bool autoCalculate = false;
    bool useSpaceBetween = false;
    bool computeCopies = false;
    int imageRotation = 0;
    TPt<int> imageSpacing{0, 0};
    int copiesX = 0, copiesY = 0;
};

// The design's extents as "DB_EXT" gives them.
struct CCam350Extents {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The head of every NC path record.
struct CNcHead {
    int layer = 0;  // CAM350 layer number
    int tool = 0;  // CAM350 tool number
    int width = 0;
    int compensation = 0;
    int setting = -1;  // the mill path's compensation index
    int srValue = 0;  // 0: not repeated
    bool hasSecond = false;
    int secondTool = -1;
    bool inPanel = false;
    int toolId = -1, secondId = -1;  // resolved tool numbers
};

// One "NC_LOC" record: kind 0 hit, 1 plunge, 2 point, 3 extract, 4 arc, 6 tab, 7 list start,
// 8 none (a record that ends the list).
struct CNcLocation {
    int kind = 8;
    TPt<int> point{0, 0};
    TPt<int> centre{0, 0};
    int size = 0;
    bool flag = false;
    int value = -1;
};

// One vent of "*PE_VENTS", kept for the panel's vent conversion.
struct CC350VentDotRow {
    bool enabled = false;
    bool square = false;
    int size = 0, step = 0, third = 0;
    int value = -1;
};
struct CC350VentHatchLine {
    bool enabled = false;
    int first = 0, second = 0;
    double real = 0.0;
    int value = -1;
};
struct CC350Vent {
    std::string name;
    int pattern = 0;  // 1 dots, 2 hatch, 0 solid
    int panelOffset = 0, imageOffset = 0, symbolOffset = 0, galvanicWidth = 0;
    TPt<int> patternOffset{0, 0};
    bool polarity = false, galvanic = false, outline = false, noPartials = false, offsetState = false;
    CC350VentDotRow dotRows[2];
    int dotYStep = 0;
    CC350VentHatchLine hatchLines[3];
    std::vector<int> layers;  // CAM350 layer numbers counted from 0
};

// Which layers of a design a symbol's pad, graphic or text goes on: kind 1 every layer but NC and
// external-net layers (an Other layer only when it holds items), 2 every copper layer, 3 every
// layer of the type, any other kind the first layer of the type when the ordinal is 0.
struct CLayerSelector {
    int kind = 4;
    int type = -1;
    int ordinal = 0;
};
std::vector<int> SelectLayers(const CLayerTable& table, const CLayerSelector& selector);

struct CSymPad {
    TPt<int> at{0, 0};
    int dcode = -1;
    CLayerSelector selector;
};
struct CSymGraphic {
    CLayerSelector selector;
    std::unique_ptr<CDbItem> item;
};
struct CSymVText {
    CLayerSelector selector;
    int style = 0;
    TPt<int> at{0, 0};
    TPt<int> second{0, 0};
    std::string text;
    int value = 0;
    std::string valueText;  // set by a variable-text entry
    int dcode = -1;
};
struct C350InstDrillPath {
    CNcHead head;
    int tool = -1;
    std::vector<TPt<int>> hits;
};
struct C350Instance {
    TPt<int> at{0, 0};
    int angle = 0;  // thousandths of a degree
    int context = 1;
    bool done = false;
    std::vector<std::unique_ptr<C350InstDrillPath>> drillPaths;
};
struct CSymbol {
    std::string name;
    int type = 1;
    TPt<int> anchor{0, 0};
    TRct<int> outline = TRct<int>::Empty();
    CLayerSelector current;
    std::vector<CSymPad> pads;
    std::vector<CSymGraphic> graphics;
    std::vector<CSymVText> texts;
    std::vector<std::unique_ptr<C350Instance>> instances;
};

// One "*PE_IMAGE": a placed copy of the board in the panel.
struct C350Image {
    int number = -1;
    TPt<int> at{0, 0};
    int angle = 0;  // thousandths of a degree
    bool mirror = false;
    TRct<int> box{0, 0, 0, 0};
    TRct<int> boxOffset{0, 0, 0, 0};
};

// The extension of a symbol file by the symbol's type.
const char* SymbolFileExtension(int type);
// A symbol name as a bare file name: the characters a file name cannot hold spelt as two letters
// (? qm, " dq, / fs, \\ bs, < lt, > gt, * as, | br, : cn, $ ds), then reduced to a safe bare name
// (no leading dot, control character or ".."); "" when nothing usable remains.
std::string EscapeSymbolName(const std::string& name);
// The symbol file of an instance in the folder: "<name>_L<layer>.<ext>" for an instance with drill
// paths (the first one's CAM350 layer), else "<name>.<ext>". "" for a name that reduces to nothing.
std::string SymbolFileName(const std::string& folder, const CSymbol& symbol, const C350Instance& instance);
// The input file's title as a safe bare name ("" when nothing usable remains).
std::string SafeInputTitle(const std::string& path);

// Writes the context's design as a native design file (a temporary file renamed over the target
// once every byte is written); false, after reporting the path and the reason, when it fails.
bool SaveCam350Design(CDesignFileContext& ctx, const std::string& path);

// Whether the file is a CAM350 database; opens and closes it itself, reports nothing.
bool IsCam350File(const std::string& path);
// The same test on text (a file's first bytes): complete words only.
bool IsCam350Text(std::string_view text);

class CCam350Reader {
public:
    explicit CCam350Reader(CLayerTable& design);
    CCam350Reader(const CCam350Reader&) = delete;
    CCam350Reader& operator=(const CCam350Reader&) = delete;
    ~CCam350Reader();

    // Loads the file into the design; true on success.
    bool Open(const std::string& path);
    // The same for a text held in memory (named by path in the messages).
    bool OpenText(const std::string& path, std::string text);

    // --- field readers: each answers a ReadResult and writes its value only on success
    int ReadWord(std::string& word, std::size_t size);
    Kw ReadKeyword(int& result, std::string& text);
    int ReadInteger(int& value);
    // ReadInteger whose fault names the field ("coordinate").
    int ReadWholeField(int& value, const char* field);
    int ReadReal(double& value);
    int ReadFlag(bool& flag);
    int ReadPoint(TPt<int>& point);
    int ReadSize(int& size);
    int ReadAngle(int& angle);
    int ReadApertureRef(int& dcode);
    int ReadLayerRef(int& index);
    int ReadArcFields(TPt<int>& centre, TPt<int>& start, TPt<int>& end, int& size, int& value);
    int ReadCircleFields(TPt<int>& centre, int& radius, int& value);
    int ReadRange(int& a, int& b);
    int ReadRestOfLine(std::string& text);
    // A text in double quotes (\" inside it is a quote), shorter than size characters.
    int ReadQuotedText(std::string& text, std::size_t size);
    // The vertices of a list record and its trailing integer; the result says why none was read.
    int ReadVertexList(std::vector<TPt<int>>& points, int& trailing);
    int SkipLine();
    // Skips the rest of a block's end keyword line. The block is whole once its end keyword is
    // read, so the end of the input there is no cut: the next word read at the top finds it.
    void SkipBlockEndLine();
    // A block that lists one kind of record up to its end keyword: each record goes to its reader,
    // any other word skips as an unknown record of the block's context would.
    int ReadRecordList(Kw recordId, Kw endId, int context, int (CCam350Reader::*record)());
    // What a block's record handler answers: the result of reading its record (the block goes on
    // while that is kDone), a record none of the block's, or the block's end with its result.
    struct RecordStep {
        RecordStep(int read) : result(read) {}  // a record read: the block goes on while kDone
        static RecordStep Other()
        {
            RecordStep s(kDone);
            s.other = true;
            return s;
        }
        static RecordStep End(int result)
        {
            RecordStep s(result);
            s.ends = true;
            return s;
        }
        int result;
        bool other = false;
        bool ends = false;
    };
    // Skips the rest of the end keyword's line and ends the block being read.
    RecordStep EndBlockLine();
    // Reads a block's records: each keyword goes to the handler (called with its Kw, and the word
    // as read where it takes one); a record none of the block's skips as SkipOtherRecord does for
    // the block's context. Ends with the first result that is not kDone, or with the one the
    // handler ends the block with.
    template <class Handler>
    int ReadBlockRecords(int context, Handler&& handler)
    {
        std::string word;
        int r = kDone;
        for (;;) {
            const Kw id = ReadKeyword(r, word);
            if (r != kDone)
                return r;
            RecordStep step(kDone);
            if constexpr (std::is_invocable_v<Handler&, Kw, const std::string&>)
                step = handler(id, std::as_const(word));
            else
                step = handler(id);
            if (step.ends)
                return step.result;
            if (step.other)
                SkipOtherRecord(word, context, r);
            else
                r = step.result;
            if (r != kDone)
                return r;
        }
    }
    // The next word without taking it (the next ReadWord answers it).
    int PeekWord(std::string& word);
    int SkipBlock(std::string_view keyword);
    int SkipBlock(Kw id);
    // The modal records; false for any other id (result untouched then).
    bool ReadModalRecord(Kw id, int& result);
    void LogUnknownRecord(int context, std::string_view word);

    // --- layers
    int MapLayer(int number) const;
    // The layer that a CAM350 layer number addresses, or null (logged once per number).
    CLayer* GetMappedLayer(int number);
    bool IsLayerInUse(int index) const;
    bool IsLayerMapped(int index) const;
    int FindFreeLayer() const;
    // A free layer of that type, colours (by name), visibility and name; -1 when none is free.
    int AddSpecialLayer(int type, const char* flashColour, const char* drawColour, bool visible, const char* name);

    // --- apertures and layers made the first time a record needs them; -1 (null) when none
    // could be had, and the next request tries again
    // kind 1 TopTestPoint, 2 BotTestPoint, 3 ThruTestPoint
    int GetTestPointDcode(int kind);
    // side 2 the BotTestPoints layer, any other the TopTestPoints layer
    int GetTestPointLayer(int side);
    int GetCentroidLayer();
    int GetMoireDcode();
    int GetHairlineDcode();
    // The design's border layer: its first Border layer, else an unmapped Other layer made one.
    CLayer* GetBorderLayer(CLayerTable& table);
    // The test-point layers made during the load become the test-point settings' layers.
    void SetTestPointState();

    // --- DRC results: entries turned into analysis errors, block errors filed at once, the
    // parameter list of the error blocks (the one read last wins)
    void ConvertDrcEntries();
    void AddBlockError(int kind, int layer, int id, const TRct<int>& extents);
    void AddGenericError(int layer, const TRct<int>& extents, const char* text);
    void AddDrcParameter(const CDrcParameter& p);
    const CDrcParameter* FindDrcParameter(int kind, int id) const;
    void ClearDrcParameters();
    // The converted results go to the analysis results (end of a load).
    void HandOverAnalysis();
    const std::vector<std::unique_ptr<CDRC>>& DrcEntries() const { return m_drcEntries; }
    const CAnalysisSetup* ImportedSetup() const { return m_importSetup.get(); }

    // --- what a load leaves, for its callers and tests
    const std::map<int, CLyrInfo>& Layers() const { return m_layers; }
    double Version() const { return m_version; }
    bool UnknownRecordMet() const { return m_unknownMet; }
    int CurrentDCode() const { return m_dcode; }
    int CurrentWidth() const { return m_width; }
    int CurrentLayerNumber() const { return m_layer; }
    bool Metric() const { return m_metric; }
    // fonts by name, text styles by number; null when none
    const CFontHeader* FindFont(const std::string& name) const;
    const CTextInfo* FindTextStyle(int number) const;
    const std::vector<std::unique_ptr<CCompo>>& Composites() const { return m_composites; }
    int Resolution() const { return m_resolution; }
    const CCam350Extents& DesignExtents() const { return m_extents; }
    const CCam350PanelSettings& PanelSettings() const { return m_panel; }
    const std::vector<std::unique_ptr<CC350Vent>>& Vents() const { return m_vents; }
    // The vents as the panel's layer sets take them, their layers mapped to design layers.
    std::vector<tagCAM350VENT> PanelVents() const;
    bool ToolTablesByNumber() const { return m_toolTablesByNumber; }
    // The CAM350 numbers of what the NC blocks made; -1 for anything else.
    int Cam350TableNumber(const INcToolTable* table) const;
    int Cam350ToolNumber(const CNCTool* tool) const;

    // --- NC records
    int ReadNCLocation(CNcLocation& loc);
    int ReadDrillLocations(int layerNumber, int toolId, int srValue, bool inPanel);
    // The tool number of the tool with that CAM350 number in the table of that CAM350 number; -1 none.
    int FindToolId(int tableNumber, int toolNumber) const;
    int ReadDrillTools(bool test);
    int ReadCompensationValues(CNCToolTable& table);

    // --- symbols: the library in file order; a "*SYMBOLINST" makes the database panelised
    const std::vector<std::unique_ptr<CSymbol>>& Symbols() const { return m_symbols; }
    bool Panelised() const { return m_panelCtx != nullptr; }
    // The panel design, made with the current design's layers the first time a panel record, a
    // panel image or a symbol instance needs it; null when there is no design to copy.
    CLayerTable* PanelTable();
    const std::vector<C350Image>& PanelImages() const { return m_panelImages; }
    // Deletes the regular files (never through a link) that the instances' symbol files will
    // take; writes one symbol design file per distinct name into the folder. False, after
    // reporting the path, when a file could not be written.
    void DeleteOldSymbolFiles(const std::string& folder);
    bool WriteSymbolFiles(const std::string& folder);
    // The instances handed to the panel record of the panel design, one placement record per
    // symbol file with the places and angles of the instances that share it; nothing without a
    // panel record or a folder.
    void PlaceSymbolInstances(CLayerTable& panel, const std::string& folder);
    // The files the load wrote, in order.
    const std::vector<std::string>& CreatedFiles() const { return m_createdFiles; }

    // --- composites, built when the file has been read
    bool CheckCompositeRoom();
    void BuildCompositeLayers(CLayerTable& table);
    void BuildAllCompositeLayers();

private:
    bool Run(const std::string& path);
    int Dispatch(Kw id, const KeywordEntry* entry, const std::string& word);
    int SeekEndKeyword(std::string_view end);
    int ReadNumberWord(std::string& word);
    void ApplyDisplayUnits();
    bool Finish();
    // The image, symbol and panel files of a panelised database; false when one was not written.
    bool FinishPanelised();
    std::string ChooseOutputFolder();
    void ReportFailure(const std::string& text);
    // A field of the current record that does not read: what is wrong with it, at the line of the
    // last word read, for the load's closing message (the first fault counts). kFormatError.
    int FieldFault(const std::string& what);
    // The closing line of a load that a record stopped: the record, its line, what did not read.
    void ReportRecordFault();
    int SkipLaterBlock(const KeywordEntry* entry, const std::string& word, const char* what);

    // settings
    int ReadDesignSetting(Kw id);
    int ReadMachineSetting(Kw id);
    int ReadFileExtension();
    int ReadGrid();
    int ReadViewOptions(bool last);
    int ReadViewSetting(Kw id);
    int ReadPanelSettings();
    int ReadPanelParameters();
    // Skips the rest of the line and the count lines after it.
    int SkipLines(int count);

    int ReadStepRepeat();
    int ReadPads(int version);
    int ReadVias(int version);
    int ReadPadstack(int version);
    int PlacePadstack(int number, const TPt<int>& at, int value, std::uint64_t net);
    int ReadCustomAperture();
    int ReadFonts();
    int ReadComposites();
    int ReadComposite();
    int ReadFontHeader(bool third);
    int ReadTextStyle();
    int ReadText();
    // A "TEXT2" record as a text item and its step-and-repeat value (not added anywhere).
    int ReadTextItem(std::unique_ptr<CDbText>& text, int& value);
    // components
    int ReadComponent();
    int ReadComponentPads();
    int ReadComponentPins(int form);
    int ReadComponentPolygon();
    int ReadComponentVoids(CDbPoly& item);
    int ReadComponentText();
    int ReadFootprintLibrary();
    // DRC rules, entries and results
    int ReadDrcRules(int form);
    int ReadDrcErrors();
    int ReadDrcError();
    int ReadDrcErrObj(std::unique_ptr<CDRCErrObj>& obj);
    int ReadDrcGraphicObj(std::unique_ptr<CDRCErrObj>& obj);
    int ReadDrcPadObj(std::unique_ptr<CDRCErrObj>& obj);
    int ReadDrcDrillObj(std::unique_ptr<CDRCErrObj>& obj);
    int ReadFabricationErrors(int kind);
    int ReadDrcParameters();
    // test fixture
    int ReadProbeDefinitions();
    int ReadProbeDefinition();
    int ReadFixtureTestPoints();
    int ReadFixtureTestPoint();
    int ReadFixtureRule();
    int ReadFixtureView();
    bool SkipOtherRecord(const std::string& word, int context, int& result);
    CAnalysisSetup& ImportedCheck();
    CAnalysisErrorList& ImportedList(std::unique_ptr<CAnalysisErrorList>& list, const char* name);
    void FileInImportedPass(std::unique_ptr<CAnalysisError> e);
    TPt<int> PlaceInComponent(const TPt<int>& p) const;
    // An error shown once a load: the flag is set by the first.
    void ReportOnce(bool& flag, const std::string& text);
    // A text item of a style at a position; null for an unknown style.
    std::unique_ptr<CDbText> MakeStyledText(int dcode, int styleNumber, int longest, int x, int y);
    void FinishCustomLibrary();
    // layers
    int ReadLayerRecords(int form);
    int CreateLayers();
    int ReadImportFileNames();
    int ReadLayerSets();
    int ReadLayerSet();
    int ReadCurrentLayer();
    // NC layers take the design's tool table of their kind.
    void AssignNcToolTables();
    // apertures
    int ReadApertures1();
    int ReadApertures2();
    int ReadApParams(CCam350ApParams& params, std::string& unknown);
    bool SetAperture(int dcode, CAperture* ap);
    // drawn shapes: false when the shape could not be made (the D-code is then untouched)
    bool DefineDrawnAperture(int dcode, const char* shape, std::vector<tagADPRIM*> prims, int rotation);
    bool MakeBarAperture(int dcode, const CCam350ApParams& p, bool dogBone);
    bool MakeDPackAperture(int dcode, const CCam350ApParams& p);
    bool MakeHomePlateAperture(int dcode, const CCam350ApParams& p, int kind);
    // items
    int ReadLine(bool teardrop);
    int ReadArc();
    int ReadCircle();
    int ReadPolygon();
    int ReadVoids(CDbPoly& item);
    int ReadFills(CDbPoly& item, const std::vector<TPt<int>>& points, int value);
    int AddVertexList(const std::vector<TPt<int>>& points, int value, int layerNumber, int dcode);
    int AddMillPolyline(const std::vector<TPt<int>>& points, int value, int layerNumber, int tool);
    int AddArcItem(const TPt<int>& centre, const TPt<int>& start, const TPt<int>& end, int value);
    int AddFlashItem(const TPt<int>& at, int layerNumber, int dcode, std::uint64_t net, int value);
    uint32_t ItemFlags(int value) const;
    // NC data (Cam350NcTools.cpp, Cam350NcPaths.cpp)
    int ReadToolTables(Kw endId);
    int ReadToolTable(int version);
    int ReadToolTableEnd();
    int ReadToolRecord(int version);
    int ReadMillTools();
    int ReadMillTabs();
    int ReadPadDrillHoles();
    int ReadNcPaths();
    int ReadNcHead(CNcHead& head, int version);
    int ResolveNcTool(int layerNumber, int toolNumber) const;
    int ReadDrillPath(int version);
    int ReadMillPath(int version);
    int ReadMillSlot(int version);
    int ReadMillCircle(int version);
    int ReadDrilledItem(Kw id, int version);
    // The layer an NC record goes onto; null drops it (a panel record, a layer off the table).
    CLayer* NcTargetLayer(int layerNumber, bool inPanel);
    void AssignNcToolTablesByNumber();
    // The table an NC layer record names: by CAM350 number after a tool-tables block, else by
    // its kind's table name; null when the design has none.
    INcToolTable* NcTableOfRecord(const CLyrInfo& info) const;
    // The mapped layer of an NC record, given its tool table first while it is empty.
    CLayer* GetNcLayer(int number);
    // vents (Cam350Vents.cpp)
    int ReadVents();
    int ReadVent(CC350Vent& vent);
    int ReadVentLayers(CC350Vent& vent);
    // Vents of a design with no panel record to take them.
    void LogUnconvertedVents();

    // symbols (Cam350Symbols.cpp)
    int ReadSymbolLibrary();
    int ReadSymbol(CSymbol& symbol);
    int ReadSymbolGraphics(CSymbol& symbol);
    int ReadSymbolPolygon(CSymbol& symbol, bool& ended);
    int ReadSymbolPads(CSymbol& symbol);
    int ReadVariableTexts();
    int ReadSymbolInstances();
    int ReadSymbolInstance();
    int ReadInstanceDrillPaths(C350Instance& instance);
    CSymbol* FindSymbol(const std::string& name);
    int ReadPanelImages();
    int ReadPanelImage();
    bool WriteSymbolFile(const CSymbol& symbol, const C350Instance& instance, const std::string& path);
    // Each distinct symbol file name of each symbol, once, with the instances that share it.
    void ForEachSymbolFile(
        const std::string& folder,
        const std::function<void(const CSymbol&, const std::string&, const std::vector<const C350Instance*>&)>& visit);

    CLayerTable& m_design;
    CInput m_in;
    int m_testPointDcodes[3] = {-1, -1, -1};  // Top, Bot, Thru
    int m_moireDcode = -1;
    int m_hairlineDcode = -1;
    int m_topTestLayer = -1;
    int m_botTestLayer = -1;
    int m_centroidLayer = -1;
    std::string m_path;
    bool m_atLineStart = true;  // the last character taken ended a line
    bool m_hasPeeked = false;
    std::string m_peeked;
    bool m_peekedAtLineStart = false;
    int m_peekedLine = 0;
    int m_wordLine = 0;  // where the last word read began

    // modal state
    int m_dcode = -1;
    int m_layer = 0;
    int m_width = -1;
    std::uint64_t m_net = 0;
    int m_fill = 0;
    bool m_filled = true;
    bool m_outline = true;
    int m_currentApId = -1;
    bool m_metric = false;
    int m_resolution = 0;
    TPt<int> m_windowCentre{0, 0};
    CCam350Extents m_extents;
    CCam350PanelSettings m_panel;
    bool m_insideSettings = false;

    // layers
    std::map<int, CLyrInfo> m_layers;
    int m_layerRecords = 0;
    int m_highestLayer = -1;
    bool m_drillNcLayer = false;
    bool m_testNcLayer = false;
    std::set<int> m_badLayerNumbers;  // reported once each

    std::vector<std::unique_ptr<CCam350PadStack>> m_padstacks;
    std::map<std::string, CFontHeader> m_fonts;
    std::map<int, CTextInfo> m_textStyles;
    std::vector<std::unique_ptr<CCompo>> m_composites;
    std::set<std::string> m_missingFaces;  // reported once each
    bool m_missingPadstackMet = false;
    // the "*CMP" block being read
    struct CComponentState {
        TPt<int> location{0, 0};
        double angle = 0;
        int mirror = 0;
        int value = 0;
        TPt<int> padCentre{0, 0};
    };
    CComponentState m_component;
    bool m_smtSideMet = false;
    bool m_smtLayerMissingMet = false;
    bool m_silkMissingMet[2] = {false, false};  // Silk Top, Silk Bot
    // DRC results until the load ends
    std::vector<std::unique_ptr<CDRC>> m_drcEntries;
    std::vector<CDrcParameter> m_drcParameters;
    std::unique_ptr<CAnalysisSetup> m_importSetup;  // "Imported From Cam350"
    std::unique_ptr<CAnalysisErrorList> m_layerCompareErrors;
    std::unique_ptr<CAnalysisErrorList> m_unsupportedErrors;
    bool m_badErrorLayerMet = false;
    bool m_probeLimitMet = false;
    double m_version = 0;
    bool m_unknownMet = false;
    bool m_stepRepeat = false;
    int m_stepRepeatNumber = -1;
    std::set<std::string> m_skippedKinds;  // one information line per kind
    std::string m_cutRecord;  // the record being read, which end of input or a fault cut
    int m_recordLine = 0;  // where it began
    std::string m_fault;  // what did not read in it
    int m_faultLine = 0;
    bool m_prevUndo = false;

    // NC data: the CAM350 numbers of the tables, tools and tabs the file made
    bool m_toolTablesByNumber = false;
    INcToolTable* m_currentToolTable = nullptr;
    std::map<const INcToolTable*, int> m_toolTableNumbers;
    std::map<const CNCTool*, int> m_toolNumbers;
    std::vector<std::pair<int, STRID>> m_millTabNumbers;
    bool m_toolOutsideTableMet = false;
    std::vector<std::unique_ptr<CC350Vent>> m_vents;
    bool m_insidePanel = false;
    std::vector<std::unique_ptr<CSymbol>> m_symbols;
    std::unique_ptr<CDesignFileContext> m_panelCtx;
    bool m_panelUnavailableMet = false;
    std::vector<C350Image> m_panelImages;
    std::vector<std::string> m_createdFiles;
};

}  // namespace cam350
