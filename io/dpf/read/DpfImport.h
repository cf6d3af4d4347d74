// BARCO DPF photoplot files read onto a layer: a scan pass turns the records into levels of
// aperture definitions and DPF items, a translation pass turns those into flashes, draws, arcs,
// filled contours and the apertures they need. All state belongs to one CDpfImport.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "io/FormatOptions.h"

class CApertureList;
class CLayer;
class CLayerTable;
class IFormatReader;

// Record kinds of the reader (the letter that starts a record).
enum DpfRecordKind : int {
    kDpfEnd = -1,
    kDpfOpenLevel = 1,
    kDpfCloseLevel = 2,
    kDpfUnits = 3,
    kDpfIgnoredP = 7,
    kDpfFlash = 8,
    kDpfMove = 9,
    kDpfDraw = 10,
    kDpfArc = 11,
    kDpfIgnoredI = 12,
    kDpfName = 13,
    kDpfAperture = 14,
    kDpfIgnoredS = 15,
    kDpfIgnoredX = 16,
    kDpfIgnoredY = 17,
    kDpfIgnoredG = 22,
    kDpfVectorGroup = 23,
};

// DPF shape codes of a definition.
enum DpfShape : int {
    kDpfCircle = 30,
    kDpfSquare = 31,
    kDpfRectangle = 32,
    kDpfDonut = 33,
    kDpfBox = 34,
    kDpfText = 35,
    kDpfContour = 36,
    kDpfComplex = 37,
    kDpfBlock = 38,
    kDpfThermal = 39,
};

constexpr std::uint32_t kDpfMirrorX = 0x40;
constexpr std::uint32_t kDpfMirrorY = 0x80;
constexpr int kDpfMaxLevels = 256;
constexpr std::size_t kDpfMaxRecord = 2047;

// The record reader over a file's bytes.
class CDpfRecordReader {
public:
    explicit CDpfRecordReader(std::string bytes) : m_buf(std::move(bytes)) {}
    // The next record: its text (without its letter), for A and P records the leading number, and
    // whether the text held a definition ("=" and what follows). kDpfEnd at the end of input.
    // Throws CCommandAbortException for a record longer than kDpfMaxRecord characters.
    // A V record's number is 1 when its two opening parentheses opened the group.
    int Next(std::string& text, int& number, bool& hasDefinition);
    std::size_t Position() const { return m_pos; }
    std::size_t Size() const { return m_buf.size(); }
    // The 1-based line where the last record began.
    int RecordLine();

private:
    int PeekPrintable(std::size_t from) const;

    std::string m_buf;
    std::size_t m_pos = 0;
    std::size_t m_recordStart = 0;
    std::size_t m_counted = 0;  // bytes whose line ends are in m_line
    int m_line = 1;
};

struct tagREALDCODE {
    int dcode = 0;
    bool fromBlock = false;
    double rotation = 0;
    int mirror = 0;
    double scale = 0;
};

struct DpfItem;
struct DpfLevelData;

struct DpfDefinition {
    int number = 0;
    int reference = 0;
    int shape = 0;
    int size1 = 0, size2 = 0;  // database units
    std::uint32_t mirror = 0;
    double rotation = 0, scale = 0;
    int reverse = 0;
    int corner = 0;  // 42 A, 43 C, 44 R, 45 S
    double corner1 = 0, corner2 = 0;  // inches
    double stroke = 0;
    double textWidth = 0, textHeight = 0;
    std::string text;
    std::shared_ptr<DpfLevelData> block;  // what the parentheses after it held
    int squareDonut = 0;
    int thermalCorner1 = 0, thermalCorner2 = 0;
    double gap = 0;
    int spokes = 0;
    double spokeAngle = 0;
    int style = 0;
    int variant = -1;  // index of the next definition under the same number
    CApertureList* list = nullptr;
    int dcode = 0;
    std::vector<tagREALDCODE> realised;
    bool conversionLogged = false;
    bool measured = false;
    int line = 0;  // of the record that defined it
    int fileNumber = 0;  // the number the file gives it (a variant has a number of its own)
};

struct DpfItem {
    int kind = 0;  // 0 contour end, 8 flash, 10 draw, 11 arc
    bool clockwise = false;
    int aperture = -1;
    int line = 0;  // of its record
    std::string name;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// A level layer: its definitions and its items.
struct DpfLevelData {
    std::vector<DpfDefinition> definitions;
    std::vector<DpfItem> items;
};

struct DpfSettings {
    bool createCustoms = true;
    bool unitsGlobal = true;
};

class CDpfImport {
public:
    CDpfImport(CLayerTable& design, CLayer& layer, const DpfSettings& settings);
    ~CDpfImport();
    // Both passes over the bytes; false with a message when the scan did not reach the end. With
    // undoFrame the translation is one undo step "Import DPF".
    bool Read(std::string bytes, bool undoFrame = true);
    // The scan pass alone (the fuzz target runs both); false when it stopped.
    bool Scan(std::string bytes);
    // The translation of what Scan stored.
    bool Translate();
    std::int64_t ItemCount() const { return m_itemCount; }
    const DpfLevelData& Top() const { return *m_top; }

private:
    // A vector group moves the draws and arcs stored from its opening to its closing; its options
    // come after its closing parentheses, so it is applied when they are read.
    struct VectorGroup {
        double x = 0, y = 0, rotation = 0, scale = 1.0;
        std::uint32_t mirror = 0;
        std::size_t first = 0, last = 0;  // the level's items it holds
        int parent = -1;  // the enclosing group of the same level
        int closings = 0;  // closing parentheses read
        bool applies = false;  // closed with its options
    };
    struct Level {
        int units = 6;  // 4 mm, 5 inch, 6 mils
        int aperture = -1;
        std::string name;
        double px = 0, py = 0, qx = 0, qy = 0, cx = 0, cy = 0;
        std::shared_ptr<DpfLevelData> data;
        int current = -1;  // the current definition in data (-1 the scratch one)
        bool blockMode = false;
        // The groups opened since this level's outermost open group opened, in that order, and
        // the ones still open.
        std::vector<VectorGroup> groups;
        std::vector<int> open;
    };
    struct Transform {
        double rotation = 0;
        std::uint32_t mirror = 0;
        int reverse = 0;
        double scale = 0;
        double x = 0, y = 0;
    };
    // scan pass
    void Record(int kind, std::string& text, int number, bool hasDefinition);
    double ToInches(double v, int units) const;
    void ParsePoint(const std::string& text, double& x, double& y) const;
    void ParseDefinition(DpfDefinition& d, const std::string& text, int units);
    void ParseOptions(const std::vector<std::string>& fields, std::size_t from, DpfDefinition& d, int units);
    int FindOrAddDefinition(Level& level, const DpfDefinition& d);
    int LastVariant(const DpfLevelData& data, int number) const;
    void Store(int kind, double x1, double y1, double x2, double y2, double x3, double y3, bool cw);
    void OpenGroup(Level& level, std::string text);
    void CloseGroup(Level& level, const std::string& text);
    // Moves the items of the level's groups, each once, when its outermost group has closed.
    void ApplyGroups(Level& level);
    // The groups a file leaves open move nothing themselves; those closed inside them do.
    void EndOpenGroups();

    // translation pass
    struct Contour;
    void TranslateLevel(DpfLevelData& data, const std::string& levelName, bool blockMode, CLayer& target,
                        CApertureList& list);
    TPt<int> Place(int depth, double x, double y, bool blockMode, int& polarity);
    double TotalScale(int depth) const;
    double TotalRotation(int depth) const;
    int MirrorParity(int depth) const;
    int DefinitionDCode(DpfDefinition& d, CApertureList& list, double scale, int rotation, int mirror);
    int PlacedDCode(DpfDefinition& d, CApertureList& list, int depth);
    void OutlineFlash(const std::vector<std::pair<double, double>>& outline, double ox, double oy, int depth,
                      bool blockMode, CLayer& target, CApertureList& list, const std::string& name);
    // True when the block was flashed as one custom aperture.
    bool FlashBlock(DpfDefinition& d, DpfLevelData& data, const DpfItem& item, int depth, bool blockMode,
                    CLayer& target, CApertureList& list);
    bool FlashBlockAsCustom(DpfDefinition& d, DpfLevelData& contents, const DpfItem& item, int depth, CLayer& target,
                            CApertureList& list);
    void FlashText(DpfDefinition& d, const DpfItem& item, int depth, bool blockMode, CLayer& target,
                   CApertureList& list);
    bool MeasureBlock(DpfDefinition& d, DpfLevelData& data, double& w, double& h);
    DpfLevelData* BlockContents(DpfLevelData& data, const DpfDefinition& d, int hops = 0);
    // Why BlockContents found nothing for a flash at that line: what the definition is and which
    // one broke its chain of references.
    std::string NoContentsReason(const DpfLevelData& data, const DpfDefinition& d, int line) const;

    CLayerTable& m_design;
    CLayer& m_layer;
    DpfSettings m_settings;
    std::vector<Level> m_levels;
    std::shared_ptr<DpfLevelData> m_top;
    DpfDefinition m_scratch;
    int m_openGroups = 0;
    int m_recordLine = 0;
    std::vector<int> m_flashing;  // numbers of the blocks being placed, outermost first
    int m_nextVariant = 65535;
    std::int64_t m_itemCount = 0;
    std::vector<Transform> m_transforms;
    int m_depth = -1;
    std::int64_t m_placed = 0;  // items placed by the translation, blocks counted each time
    DpfDefinition m_default;
};

// One DPF file onto the layer; with report a file that cannot be opened is told. In batch the
// caller tidies the custom apertures once after all its files; without undoFrame it owns the undo
// frame too. 1 when read, 0 when not.
int ImportDpfFile(CLayerTable& design, CLayer& layer, const std::string& path, bool report, bool batch = false,
                  bool undoFrame = true);

// What a read through the reader "BARCO DPF" asks beyond the request: the read as an undo step
// "Import DPF" of its own. None: the caller's undo frame holds it.
class CDpfReadOptions final : public CFormatOptions {
public:
    bool undoStep = false;
};

// The reader "BARCO DPF", last in the open chain: it takes a file only when its import file type
// is BARCO DPF. A request without a layer is a file being opened, read through the batch import
// onto the design's next free layer; one with a layer reads the file onto that layer, a file it
// cannot open shown in a box when the request is interactive, else logged. The custom apertures
// are left for the caller to tidy once after its files.
std::unique_ptr<IFormatReader> MakeDpfFormatReader();
