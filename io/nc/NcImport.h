// The NC program readers: one Excellon-family or Sieb & Meyer drill and rout program becomes NC
// items on an NC layer and tools of the layer's NC tool table. CNCImport holds what both dialect
// families share (lines, tokens, numbers, the position, tools, item emission, stops, operator
// messages, pattern tools and the reader's messages) and reads Excellon, Excellon 2 and Takeuchi;
// CNCImportSiebMeyer reads Sieb & Meyer 1000 and 3000/5000.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "platform/RegularFile.h"

class CLayer;
class CDbItem;
class CDbMillPath;
class CNCTool;
class CNCToolTable;
struct tagFILEFORMAT;

// Text helpers every NC reader shares: the text up to the next letter, and a decimal number of at
// most 63 characters (false for anything strtod cannot read whole or that is not finite).
std::string_view NcUpToLetter(std::string_view s);
bool NcReadDecimal(std::string_view s, double& out);

// What the import dialog adds to the format record for an NC read.
struct tagNCIMPORTOPTIONS {
    // Plating of the imported holes: 0 Plated, 1 Non-plated, 2 Both.
    int plating = 0;
    // Sieb & Meyer: millimetres per coordinate unit.
    double siebMeyerScale = 0.01;
    // The tool table chosen in the dialog, or none.
    CNCToolTable* toolTable = nullptr;
};

// Kinds of the reader's messages: each is reported once per import.
enum NcReportKind : unsigned {
    kNcMismatch = 1,
    kNcUnrecognized = 2,
    kNcUnimplemented = 4,
    kNcUnexpected = 8,
    kNcText16 = 16,
    kNcText32 = 32,
    kNcInvalidG84 = 64,
    kNcAllKinds = 0xFFFFFFFFu,
};

// Bounds on what a program may ask for.
constexpr int kNcMaxRepeat = 10000;  // R and W counts, G81/G82 pins
constexpr int kNcMaxVariants = 500;  // cached mirrored and swapped pattern variants
constexpr std::size_t kNcMaxFileBytes = kMaxImportFileBytes;
constexpr int kNcMaxNumberDigits = 18;

// The tool table every import into a layer that already holds tools goes through; made on first
// use, it lives for the session.
CNCToolTable& ImportTempTable();
// The next number of the "%s_%02d" pattern-tool names; counts from 1 for each session.
int NextPatternNameNumber();

// Reads the file at path onto the layer with the format record. quiet: the preview's reading
// (nothing logged or asked); toolTable: the table to use, or null; batch: no "Importing" or
// "Import Complete." lines; keepTable: the layer's table stays as the caller set it. An abort of
// the Sieb & Meyer reader leaves this function after what was read has been merged. False when
// the read stopped before the end of the program (what was read stays on the layer), when the
// file could not be opened, or when no reader takes the format's dialect (the layer untouched).
bool ImportNCFile(const std::string& path, CLayer& layer, tagFILEFORMAT& format, bool quiet, CNCToolTable* toolTable,
                  bool batch, bool keepTable, const tagNCIMPORTOPTIONS& options = {});
// The same over bytes in memory; name stands for the file in messages and names a new table.
bool ImportNCData(std::string data, const std::string& name, CLayer& layer, tagFILEFORMAT& format, bool quiet,
                  CNCToolTable* toolTable, bool batch, bool keepTable, const tagNCIMPORTOPTIONS& options = {});

class CNCImport {
public:
    CNCImport(CLayer& layer, tagFILEFORMAT& format, const tagNCIMPORTOPTIONS& options, bool batch);
    virtual ~CNCImport();
    CNCImport(const CNCImport&) = delete;
    CNCImport& operator=(const CNCImport&) = delete;

    // Reads the whole file; false after "Can't open %s". Logs "Importing %s" unless quiet or batch.
    bool Open(bool quiet, const std::string& path);
    // The program's bytes from memory (tests, fuzzing, the import of data already read).
    void OpenData(bool quiet, std::string data, const std::string& name);

    virtual void Import();
    virtual bool IsSiebMeyer() const { return false; }

    // The finding or making of a tool on the target layer's table (null without a table).
    CNCTool* DefineTool(int number, bool defined, int size = 0, double plunge = 0, double retract = 0, int speed = 0,
                        int maxHits = 0, int depth = 0);

    // What the reader reported in this import (the bits of NcReportKind).
    unsigned ReportedMask() const { return m_reported; }
    // The read stopped before the end of the program (a No answer or a structural error).
    bool Aborted() const { return m_aborted; }

protected:
    // --- lines and tokens
    bool ReadRawLine(std::string& out);
    bool ReadLine();
    void ReuseLine();
    void Rewind();
    virtual bool NextToken();
    // The line from the current token on (what is left after the tokens already taken).
    std::string_view Rest() const;

    // --- numbers and the position
    virtual bool ParseCoord(std::string_view text, int& out);
    virtual double ParseFeed(std::string_view text, bool retract);
    // The first X and Y of the text (the rest of the line when empty); returns how many.
    int ParseXY(long long& x, long long& y, bool& hasX, bool& hasY, std::string_view text);
    void UpdatePosition();
    void UpdatePositionFrom(std::string_view text);
    TPt<int> Shifted(long long x, long long y) const;
    bool OnDestination() const;
    int PlatingRequest() const;

    // --- items
    void CheckNoTool();
    void AddDrillHits();
    void AddSlotHits(long long startX, long long startY);
    void AddMillCircle(bool clockwise, bool inside, long long cx, long long cy, int radius);
    bool AddDrillAt(CLayer& layer, const TPt<int>& at, int tool);
    void BeginRout();
    void FlushRout();
    void RoutLine();
    void RoutArc(bool clockwise);
    // The arc from the last point to the current one; its centre given (I and J of the line) or,
    // without one, found from the radius.
    void AppendArc(bool clockwise, const TPt<long long>* offsets = nullptr);
    // The centre I and J give as offsets from the last point, when it lies as far from both ends
    // of the arc to the current point; false otherwise.
    bool GivenArcCentre(const TPt<long long>& offsets, TPt<int>& centre) const;
    // The centre at the radius from both ends whose arc is the shorter; false when none meets.
    bool ArcCentreOf(const TPt<int>& start, const TPt<int>& end, int radius, bool clockwise, TPt<int>& centre) const;
    void AfterAdd(bool added);
    void ApplyPendingMarks(CDbItem* item);
    virtual void OptionalStop();
    void OperatorMessage(std::string_view text);

    // --- patterns
    void BeginPattern();
    void FlushPatternLayer();
    int MakePatternTool(CLayer& layer, CNCToolTable& table, TPt<int>& origin, int level, const char* name);
    void ExplodePatternHits(CLayer& layer);
    void RenumberToolsAbove99();
    void UpdateToolKinds();

    // --- messages
    void Report(unsigned kind, const std::string& text);
    void Reported(unsigned kind, const char* format, std::string_view text);
    void Abort(const char* text);

    // --- Excellon
    virtual void ParseHeader();
    virtual void ParseToolDef();
    void PrescanToolSizes();
    void RunHeader(bool fromM48);
    void Dispatch();
    void DualInLine();
    void RoutedCircle(bool clockwise);
    void DrilledCircle();
    void Slot();
    void EndOfPattern();
    void RepeatPattern();
    void DrilledText(bool vertical);
    CNCToolTable* TargetTable() const;

    // The file
    std::string m_data;
    std::size_t m_readPos = 0;
    std::string m_name;
    std::string m_path;
    CLayer& m_destination;
    CLayer* m_target;
    std::unique_ptr<CLayer> m_patternLayer;
    tagFILEFORMAT& m_format;
    tagNCIMPORTOPTIONS m_options;
    bool m_quiet = false;
    bool m_batch = false;
    bool m_aborted = false;
    // The Excellon program's end (M30) was read: a file without it was cut short.
    bool m_programEnded = false;

    // The line and its token
    std::string m_line;
    std::size_t m_tokPos = 0;
    std::size_t m_tokLen = 0;
    bool m_fresh = true;
    bool m_reuse = false;
    int m_lineNumber = 0;
    char m_letter = 0;
    int m_number = 0;
    std::string m_numberText;

    // Unit and format flags
    bool m_metric = false;
    bool m_padded = false;
    bool m_incremental = false;
    bool m_format2 = true;
    bool m_scaling = false;
    double m_scaleX = 1, m_scaleY = 1;
    TPt<int> m_importOffset;
    int m_digitsM = 2, m_digitsN = 4;

    // Position
    long long m_x = 0, m_y = 0;
    long long m_prevX = 0, m_prevY = 0;
    long long m_zeroX = 0, m_zeroY = 0;
    int m_repeat = 1;
    long long m_stepX = 0, m_stepY = 0;
    bool m_rangeLogged = false;

    // Hit template and motion
    int m_tool = 0;
    uint32_t m_itemFlags = 0;
    int m_motion = 0;
    int m_compSide = 0;
    int m_compIndex = -1;
    double m_feed = 0;
    bool m_toolUp = false;  // after M16 or M17, until M15
    long long m_i = 0, m_j = 0;
    int m_radius = 0;

    // The rout path being built
    std::unique_ptr<CDbMillPath> m_rout;
    bool m_routHasVertices = false;
    long long m_routEndX = 0, m_routEndY = 0;

    // Marks and messages
    bool m_pendingStop = false;
    bool m_pendingMessage = false;
    std::string m_pendingText;
    unsigned m_reported = 0;
    bool m_noToolSuppressed = false;
    bool m_noToolAnswered = false;
    bool m_definedZero = false;  // the file gave tool 0 a size: T0 selects it

    // Tools
    bool m_toolsAbove99 = false;
    bool m_decimalToolSizes = false;
    bool m_sequential = false;
    int m_nextSequential = 1;
    int m_headerComments = 0;
    // The plating a header's ";TYPE=" comment gives the tools defined after it (-1: none, the
    // import's own choice).
    int m_statedUsage = -1;
    bool m_headerSearch = true;

    // Patterns
    int m_patternDepth = 0;
    int m_patternTool = -1;
    int m_basePatternTool = -1;
    long long m_placeX = 0, m_placeY = 0;
    long long m_originX = 0, m_originY = 0;
    long long m_accX = 0, m_accY = 0;
    struct tagVARIANT {
        int tool = -1;
        std::array<int, 3> modifiers{};
        long long a = 0, b = 0;
    };
    std::vector<tagVARIANT> m_variants;
    bool m_variantsLogged = false;
};

class CNCImportSiebMeyer final : public CNCImport {
public:
    CNCImportSiebMeyer(CLayer& layer, tagFILEFORMAT& format, const tagNCIMPORTOPTIONS& options);
    ~CNCImportSiebMeyer() override;

    void Import() override;
    bool IsSiebMeyer() const override { return true; }

    static constexpr int kMaxBlockDepth = 5;

protected:
    bool ParseCoord(std::string_view text, int& out) override;
    double ParseFeed(std::string_view text, bool retract) override;
    void ParseHeader() override;
    void OptionalStop() override;

private:
    bool TakeCode(std::string_view code, bool remove, bool exact = false);
    std::string TakeValue();
    void ParseToolTable();
    void ToolLine();
    // A "$"-separated table; with `sizeFirst` a leading "$" ends tool 1's size field and is kept.
    void DollarTable(std::string text, bool sizeFirst);
    void BeginBlock();
    void EndBlock();
    void CallBlock();
    bool BlockInUse(int depth) const;
    void WorkLine();

    struct tagBLOCK {
        std::unique_ptr<CLayer> owned;
        CLayer* layer = nullptr;
        long long originX = 0, originY = 0;
        int opened = 0;
        int tool = -1;
        long long itemCount = 0;
    };
    std::array<tagBLOCK, kMaxBlockDepth + 1> m_blocks;
    int m_depth = 0;
    long long m_lastIndex = -1;
    std::size_t m_found = 0;  // where the last code was found
    bool m_row = false;
    int m_rowCount = 0;
    long long m_rowStepX = 0, m_rowStepY = 0;
    bool m_v2 = false;
    std::string m_drilledText;  // what followed the last M97 or M98
};
