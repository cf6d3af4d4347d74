// Writing NC layers as drill and rout programs: what is written and in which order, the
// coordinate transform, tool renumbering, tool patterns and their repeats, operator messages and
// stops, and the file itself (written whole, translated to the file's character code, then put in
// place). The dialect text comes from a writer derived from CExportNC: Excellon, Excellon 2 and
// Takeuchi (NcExcellonWriter.cpp), Sieb & Meyer 1000 and 3000/5000 (NcSiebMeyerWriter.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "io/FormatOptions.h"

class CDbInstance;
class CDbItem;
class CDbMillPath;
class IMillRout;
class CLayer;
class CLayerTable;
class CNCTool;
class CNCToolTable;
class IFormatWriter;
struct tagFILEFORMAT;

struct tagNCEXPORTOPTIONS {
    bool drillData = true;
    bool millData = true;
    bool stepAndRepeat = false;  // consecutive hits of one pattern tool as a repeated unit
    bool segmentArcs = false;
    bool overrideToolDiameter = false;  // the Excellon C word last
    bool parkCommand = false;  // Sieb & Meyer trailer
    bool renumberTools = false;
    int startNumber = 1;
    bool exportUnusedTools = false;
    bool exportCompensationTable = false;
    std::string folder;
};

// The item flag of an NC item written outside the panel's step and repeat.
constexpr std::uint32_t kNcOutsideRepeat = 0x100;

// A panel's step and repeat writes one line per position; more positions stop the export.
constexpr long long kNcMaxPanelPositions = 10000;

// Operator messages are cut to their last 20 characters.
constexpr std::size_t kNcMaxOperatorMessage = 20;
// Most patterns written inside one another.
constexpr std::size_t kNcMaxPatternNesting = 64;

// Where a layer is written: its file name reduced to a bare name (no folder, drive or "..") in
// the options' folder, so a design never chooses where files go. A layer without a usable name
// is written as "layer<number>.drl".
std::string NcOutputPath(const CLayer& layer, const tagNCEXPORTOPTIONS& options);
// The same for a file name given instead of the layer's own.
std::string NcOutputPath(const std::string& fileName, int layerNumber, const tagNCEXPORTOPTIONS& options);

// The options of the writer "NC (Drill/Mill)": what the export window or the macro's settings
// chose. A writer given none writes as a macro run does, with the session's macro options and NC
// file name in the environment's NC export format, asking nothing.
class CNcExportRequest final : public CFormatOptions {
public:
    const tagFILEFORMAT* format = nullptr;  // null: the environment's NC export format
    tagNCEXPORTOPTIONS options;
    // The window's run: existing files are asked about before anything is written.
    bool confirm = true;
    // Written under this name instead of each layer's own file name (the macro's NC file name).
    std::string fileName;
};

// Registered in the program's format registry by the composition root: the writer of the
// request's NC layers (the folder of the options is where their files go; the request's path
// names it, "." for the current folder).
std::unique_ptr<IFormatWriter> MakeNcFormatWriter();

// What the NC export keeps for the session besides the format: the output origin added to every
// written point, and the options and file name of the macro path.
struct tagNCEXPORTSETTINGS {
    TPt<int> outputOrigin{0, 0};
    tagNCEXPORTOPTIONS macroOptions;
    std::string macroFileName;  // empty: the layer's own file name
};
tagNCEXPORTSETTINGS& NcExportSettings();

// Writes one NC layer in the format's dialect to its output path. With askOrder (and no macro
// running), a layer with items outside the NC order asks first whether to go on; No skips it and
// counts as done. False when an exception ended the run or nothing could be written (reported);
// the file that was there stays unless the whole new program was written.
bool ExportNCLayer(const tagFILEFORMAT& format, CLayer& layer, const tagNCEXPORTOPTIONS& options,
                   bool askOrder = false);
// The same into the path given.
bool ExportNCLayerTo(const tagFILEFORMAT& format, CLayer& layer, const tagNCEXPORTOPTIONS& options, bool askOrder,
                     const std::string& path);
// The NC layers of the list that hold items, in its order, each under the file name given or its
// own in the options' folder; with confirm, existing files are asked about first (No leaves the
// layer out). Stops at the first layer whose export fails. False when cancelled or a layer failed.
bool ExportNCLayerList(const CLayerTable& design, const tagFILEFORMAT& format, const tagNCEXPORTOPTIONS& options,
                       const std::vector<int>& layers, bool confirm, const std::string& fileName = {});

// For each layer marked for export, not empty and of type NC, in layer order: an existing output
// file is replaced only after asking (Yes, Yes to All, No unmarks the layer, Cancel). False on
// Cancel.
bool ConfirmNCOverwrites(CLayerTable& design, const tagNCEXPORTOPTIONS& options);
// Asks about existing files, then writes every marked, non-empty NC layer in layer order; stops at
// the first layer whose export fails. False when cancelled or a layer failed.
bool ExportNCLayers(CLayerTable& design, const tagFILEFORMAT& format, const tagNCEXPORTOPTIONS& options);
// The macro path: the layer by number with the session's macro options and NC file name (the
// layer's file name is put back afterwards) in the environment's NC export format. False for a
// layer that is not an NC layer or whose export failed.
bool ExportNCLayerFromMacro(CLayerTable& design, int layerNumber);
// The same with the write given the request the macro path made.
bool ExportNCLayerFromMacro(CLayerTable& design, int layerNumber,
                            const std::function<bool(const CNcExportRequest&, int layer)>& write);

// One entry of the NC order walk: an NC item, or a block instance of the design's work layer with
// the tool its order entry names (-1 all), and the entry's place in the order (-1 none).
struct tagNCWALKENTRY {
    CDbItem* item = nullptr;
    int order = -1;
    int tool = -1;
};
// The layer's NC items and the instances whose blocks hold NC items for it, in NC order: the
// ordered ones by their place (an item's order number, an order entry's sequence; ties by place
// on the layer, items before instances), then the unordered items in layer order and the
// unordered instances in work-layer order. An instance is listed once per order entry.
std::vector<tagNCWALKENTRY> NcExportOrder(CLayer& layer, bool withInstances = true);
// Some NC item of the layer, or some instance whose block holds NC items for it, has no place in
// the NC order.
bool NcOrderOutOfDate(CLayer& layer);
// The program text of one layer (before any character-code translation); false for a dialect
// without a writer.
bool ExportNCLayerText(const tagFILEFORMAT& format, CLayer& layer, const tagNCEXPORTOPTIONS& options,
                       std::string& text);

class CExportNC {
public:
    explicit CExportNC(const tagNCEXPORTOPTIONS& options);
    virtual ~CExportNC();
    CExportNC(const CExportNC&) = delete;
    CExportNC& operator=(const CExportNC&) = delete;

    // Writes the layer's program into the text.
    void Run(CLayer& layer, const tagFILEFORMAT& format, std::string& text);

    // The renumbered number of a tool, and back.
    int MapTool(int number) const;
    int UnmapTool(int number) const;

protected:
    // --- the dialect
    virtual void WriteHeader() = 0;
    virtual void WriteTrailer() = 0;
    virtual void BeginRepeatBlock() = 0;
    virtual void EndRepeatDefinition(const TPt<int>& origin) = 0;
    virtual void RepeatAt(const TPt<int>& point, const TPt<int>& previous) = 0;
    virtual void EndRepeatBlock() = 0;
    // The panel's step and repeat around the items: opened when active, closed with the
    // repetitions of every panel position.
    void OpenPanelRepeat();
    virtual void ClosePanelRepeat() = 0;
    virtual bool SelectTool(int tool, double feed, int index) = 0;
    virtual long long ToOutputInteger(long long value) const = 0;
    // A database value's output integer, `convert` giving it unrounded: rounded to the nearest,
    // but never past the output of the database range's ends (a point on its edge read back
    // beyond the range, and so not at all).
    template <class Convert>
    static long long RoundOutput(long long value, Convert convert)
    {
        long long n = std::llround(convert(static_cast<double>(value)));
        if (value <= INT32_MAX && value >= INT32_MIN)
            n = std::clamp(n, static_cast<long long>(std::ceil(convert(static_cast<double>(INT32_MIN)))),
                           static_cast<long long>(std::floor(convert(static_cast<double>(INT32_MAX)))));
        return n;
    }
    // The highest tool number the dialect's tool table holds.
    virtual int HighestToolNumber() const = 0;
    // An output integer as the file writes it.
    virtual std::string FormatInteger(long long n) const = 0;
    std::string FormatCoordinate(long long value) const { return FormatInteger(ToOutputInteger(value)); }
    virtual void WriteDrill(const CDbItem& item) = 0;
    virtual void WriteSlot(const CDbItem& item) = 0;
    virtual void WriteDrilledCircle(const CDbItem& item) = 0;
    virtual void WriteDrilledText(const CDbItem& item) = 0;
    virtual void WriteRoutSegment(const CDbMillPath& item, int side, const TPt<int>& from, const TPt<int>& to, bool arc,
                                  const TPt<int>& centre, bool cw, bool first, bool last) = 0;
    virtual void WriteMillPath(const CDbMillPath& item);
    virtual void WriteMillCircle(const CDbItem& item) = 0;
    virtual void WriteOptionalStop(const CDbItem& item, bool before) = 0;
    virtual void WriteOperatorMessage(const std::string& text) = 0;
    virtual void WriteComment(const std::string& text) = 0;

    // --- shared
    void WriteItems(CLayer& layer);
    void WriteEntry(const tagNCWALKENTRY& entry);
    void WriteItem(const CDbItem& item);
    void WriteBlock(const CDbInstance& instance, int tool);
    void WriteToolPattern(const CDbItem& hit);
    bool Exports(const tagNCWALKENTRY& entry) const;
    bool IsRepeatOf(const tagNCWALKENTRY& a, const tagNCWALKENTRY& b) const;
    // The point as the file gives it: absolute, or the difference from the last output point.
    TPt<long long> ToOutputPoint(const TPt<int>& p) const;
    // Writes the X and Y words; returns the output point (absolute) that becomes the last written.
    TPt<long long> WriteXY(const TPt<int>& p, bool full);
    bool SameOutput(const TPt<long long>& a, const TPt<long long>& b) const;
    void WriteMillVertices(const CDbMillPath& item, int side);
    static std::unique_ptr<IMillRout> OutputRout(const CDbMillPath& item);
    std::string CutMessage(const std::string& text) const;
    void Line(const std::string& text) { m_out += text, m_out += "\r\n"; }
    void BuildToolMap();
    void MapToolZero();
    CNCTool* Tool(int number) const;

    tagNCEXPORTOPTIONS m_options;
    const tagFILEFORMAT* m_format = nullptr;
    CLayer* m_layer = nullptr;
    CNCToolTable* m_table = nullptr;
    std::string m_out;
    int m_digits = 6;
    int m_tool = -1;
    double m_feed = 0;
    int m_index = -1;
    int m_motion = 3;  // 0 linear, 1 clockwise, 2 counter-clockwise, 3 drill, 4 other
    TPt<long long> m_last{-1, -1};  // the last written output point (absolute)
    bool m_repeatOpen = false;
    bool m_inBlock = false;  // writing a block instance's items from their temporary layer
    bool m_peck = false;
    int m_what = 0;  // 0 drills and mills, 1 drills only, 2 mills only
    std::vector<std::pair<int, int>> m_map;  // tool -> exported number
    std::vector<int> m_patternTools;  // the pattern tools being written, outermost first
    TPt<long long> m_outputOffset{0, 0};
    bool m_started = false;  // a point was written (the incremental reference is the last one)
    // The layer's virtual panel: rows, columns, column step (X) and row step (Y).
    bool m_stepRepeat = false;
    int m_rows = 1, m_columns = 1, m_stepX = 0, m_stepY = 0;
    // Progress: entries to write and written.
    std::size_t m_count = 0, m_written = 0, m_polls = 0;
    int m_shown = 0;
    std::intptr_t m_progress = 0;
};
