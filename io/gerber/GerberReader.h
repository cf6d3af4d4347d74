// The Gerber reader: one RS-274-X, RS-274-D or FIRE9000 file becomes flashes, draws, arcs and
// filled polygons on a layer, and on the polarity, layer-name and step-and-repeat layers it
// inserts after it. One pass over the blocks, nothing searched among earlier items.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "io/FormatOptions.h"
#include "io/gerber/GerberReaderState.h"
#include "layers/Layer.h"

class CApertureList;
class CDbItem;
class CDbPoly;
class CLayer;
class CLayerTable;
class CPolyCrn;
class CPolygon;
class CRegionMergeRun;
class CEieDcodeTable;
class CFire9000Header;
class CGerberBlockReader;
class IByteSource;
class IFormatReader;
class IFormatWriter;
struct tagAPMACRO;
struct tagBLOCKSCAN;
struct tagCOORDXFORM;
struct tagDESIGNENV;
struct tagFILEFORMAT;
struct tagLEXBATCH;
struct tagLEXEDBLOCK;
struct tagQUICKBOUNDS;
struct tagQUICKPLACE;

// State flags of the reader's item record.
enum : uint32_t {
    RDR_FLASH = 0x1,
    RDR_DRAW = 0x2,
    RDR_LINEAR = 0x4,
    RDR_CW = 0x8,
    RDR_360 = 0x10,
    RDR_CLEAR = 0x20,
    RDR_FILL = 0x40,
    RDR_OTHER_EXPOSURE = 0x400,
};
// Item-flag bit the reader uses on its own record: the first corner of a contour.
constexpr uint32_t kReaderContourStart = 0x2000;

// Configuration bits (CEnvironment::Flags) the reader reads.
enum : uint32_t {
    kCfgAttrNewLayer = 0x20,
    kCfgModalFlashes = 0x40,
    kCfgNoApTransforms = 0x200,
    kCfgLnNewLayer = 0x80000,
    kCfgLnNamesLayer = 0x100000,
    kCfgFirstMacroWins = 0x4000000,
    kCfgAutoCloseContour = 0x2000000,
};

// Layer importFlags bits the reader sets.
enum : uint32_t {
    kLayerTransformed = 0x1,
    kLayerComplete = 0x2,
    // Named by the layer before it (a FIRE9000 NEXT) and waiting for its own file, which the
    // batch import reads after that layer's.
    kLayerChained = 0x4,
};

// Bounds on what a file may ask for.
constexpr int kMaxVirtualPanels = 99;
constexpr int kMaxIncludeDepth = 1;
constexpr long long kMaxStepRepeatCopies = 1000000;
constexpr int kMaxApertureBlockDepth = 32;
constexpr long long kMaxApertureBlockObjects = 5000000;  // placed by block flashes in one read

// The modal item record of a file: the state after the last block.
struct tagREADERITEM {
    uint32_t state = RDR_LINEAR;
    int dcode = 10;
    uint32_t itemFlags = 0;
    uint64_t net = 0;
    TPt<int> pt;
    STRID userData = 0;
};

// A KO statement (database units).
struct tagKNOCKOUT {
    int polarity = 1;  // 1 dark, 0 clear
    int border = 0;
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// Arc data of one block.
struct tagREADERARC {
    TPt<int> centre;
    int sweep = 0;
    bool cw = false;
};

// Items held for one store call. Its room is made before a stretch is written, so an item
// is added without a capacity check; the room is kept from run to run.
class CRunBuffer {
public:
    bool empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    const tagRUNITEM* data() const { return m_items.get(); }
    void clear() { m_count = 0; }
    void push_back(const tagRUNITEM& item)
    {
        *Room(1) = item;
        ++m_count;
    }
    // Where the next n items go; Commit(end) then takes those written up to end.
    tagRUNITEM* Room(size_t n)
    {
        if (m_capacity - m_count < n) {
            const size_t capacity = std::max(m_count + n, 2 * m_capacity);
            std::unique_ptr<tagRUNITEM[]> items(new tagRUNITEM[capacity]);
            std::copy(m_items.get(), m_items.get() + m_count, items.get());
            m_items = std::move(items);
            m_capacity = capacity;
        }
        return m_items.get() + m_count;
    }
    void Commit(const tagRUNITEM* end) { m_count = static_cast<size_t>(end - m_items.get()); }

private:
    std::unique_ptr<tagRUNITEM[]> m_items;
    size_t m_count = 0;
    size_t m_capacity = 0;
};

// What a read was told from outside: the import offset and scale (process-wide, kept by the
// design file and the Scale settings).
struct tagGERBERIMPORTXFORM {
    TPt<int> offset;
    double scaleX = 1.0;
    double scaleY = 1.0;
};
// The session's import offset and scale.
tagGERBERIMPORTXFORM& GerberImportTransform();

class CRunStore;

class CGerberReader {
public:
    CGerberReader();
    ~CGerberReader();
    CGerberReader(const CGerberReader&) = delete;
    CGerberReader& operator=(const CGerberReader&) = delete;

    // Reads the bytes into the layer (and the layers it inserts after it). 1 when read to the end
    // or an accepted M02; 0 when stopped. progress, when given, gets 0-100 of length bytes.
    // preview: nothing shown or logged, no layer inserted, SR statements only counted. path names
    // the file in messages and gives the folder of include files (the layer's file when empty).
    // state: the read's working state, built by the caller (BuildGerberReaderState) and kept for
    // it to destroy; without one the reader builds its own for this read.
    int Read(IByteSource& source, CLayer* target, const std::function<void(int)>& progress, bool preview,
             long long length = 0, const std::string& path = {}, GerberReaderState* state = nullptr);

    // What the last read left for the caller.
    int SRStatementsSeen() const { return m_state->srSeen; }
    int SRFlattened() const { return m_state->srFlattened; }
    int SRPlaced() const { return m_state->srPlaced; }
    int UndefinedCount() const { return m_undefinedCount; }
    // The layer the read ended on (the last polarity layer).
    CLayer* CurrentLayer() const { return m_layer; }
    const std::string& CustomPrefix() const { return m_state->customPrefix; }
    // The file ended with its end code; a cut (or empty) file did not.
    bool SawEndCode() const { return m_pastM02 || m_endCodeSeen; }

    // --- the frame, for the parameter and step-and-repeat steps
    CLayer* CurrentReadLayer() const;
    void ReaderLog(std::string_view text, int type) const;
    tagFILEFORMAT* Format() const { return m_format; }

private:
    enum { kBlockDone, kBlockStop, kBlockEndData };
    // set-up, loop, end
    void SetUp(IByteSource& source, CLayer* target, bool preview, const std::string& path);
    bool Loop(const std::function<void(int)>& progress);
    // The loop with the blocks cut and scanned on lexer threads (plain ASCII RS-274-X): 1 or 0 as
    // Loop, -1 when the threads could not be started (nothing read).
    int LexedLoop(const std::function<void(int)>& progress);
    int StepBlock(const char* block, const tagLEXEDBLOCK& rec, const std::function<void(int)>& progress);
    // Every 200th block: the held run stored (or handed on), the abort checked, progress reported.
    int PeriodicStep(const tagLEXEDBLOCK& rec, const std::function<void(int)>& progress);
    // The batch's quick blocks from `from` (before `limit`) taken in the short way while the
    // reader's state allows it: the number taken (0 when the state does not allow it at all).
    size_t QuickBlocks(const tagLEXBATCH& batch, size_t from, size_t limit);
    // A quick D02 block in arc mode taken in the short way when the state allows it (false: not
    // taken, nothing changed).
    bool QuickArcModeMove(const tagLEXEDBLOCK& rec);
    // A quick arc's block taken in the short way when the state allows it (false: not taken,
    // nothing changed).
    bool QuickArc(const tagLEXEDBLOCK& rec);
    // The batch's arcs and moves in arc mode from `from` (before `limit`) taken in the short way
    // while the reader's state allows it: the number taken (0: none, nothing changed).
    size_t QuickArcBlocks(const tagLEXBATCH& batch, size_t from, size_t limit);
    // The centre of a quick arc's block from start to end in the given state, as HandleBlock finds
    // it; false where the long way must decide (offsets it logs of or that make no arc, a sweep
    // that makes a line or a small arc).
    bool QuickArcCentre(const tagBLOCKSCAN& scan, const TPt<int>& start, const TPt<int>& end, uint32_t state,
                        TPt<int>& centre) const;
    // A quick D01 or D02 block in fill mode taken in the short way when the state allows it (false:
    // not taken, nothing changed).
    bool QuickCorner(const tagLEXEDBLOCK& rec);
    // The batch's D01 blocks from `from` (before `limit`) on an open contour with corners taken in
    // the short way while the state allows it: the number taken (0: none, nothing changed).
    size_t QuickCorners(const tagLEXBATCH& batch, size_t from, size_t limit);
    // A block of only G36 (begin) or G37 taken in the short way when the state allows it: a
    // HandleBlock result, or -1 when not taken (nothing changed).
    int QuickFill(const tagLEXEDBLOCK& rec, bool begin);
    // What the short ways of single blocks share: the block's placed coordinates (false where the
    // state's placing does not hold or they ask for the origin shift, nothing changed); the block
    // counted and its coordinates taken (bounds, unrotated values, current point); the state with
    // its exposure cleared and clear polarity set as a D code sets them.
    bool PlaceQuick(const tagBLOCKSCAN& scan, tagQUICKPLACE& at);
    void TakeQuick(const tagLEXEDBLOCK& rec, const tagQUICKPLACE& at);
    uint32_t QuickExposure(uint32_t state);
    void EndQuick();  // what every block taken so leaves: the state kept as the last block's
    // What a stretch of blocks taken in a short way leaves, its last block given: the blocks
    // counted, the bounds, unrotated values and point reached, the state the last block left.
    void EndStretch(const tagLEXEDBLOCK& lastBlock, size_t taken, const tagQUICKBOUNDS& bounds, double unrotatedX,
                    double unrotatedY, const TPt<int>& last, uint32_t state, bool clear);
    // The scan's placed coordinates hold for the reader's present state and format.
    // (Inline in GerberReader.cpp, where it is used.)
    bool PlacedNow(const tagBLOCKSCAN& scan);
    bool PlacedAgain(const tagBLOCKSCAN& scan);  // the whole look: the state and format compared
    bool EndOfFile();
    void CleanUp(int result);
    int HandleBlock(const char* block, const tagLEXEDBLOCK& rec);
    bool HandleComment(const char* text);
    bool SelectAperture(int d);
    void ReadCoordinate(const char* block, const tagBLOCKSCAN& scan, int letter, double& valueMm);
    // placed: the block's coordinates placed ahead with the reader's current state (or null).
    void ApplyCoordinates(const bool present[2], const double values[2], bool incremental,
                          const tagBLOCKSCAN* placed);
    // Every step of a coordinate (units, scale, origin shift, offsets, rotation), kept out of line
    // so the placed coordinates' short way stays short.
    [[gnu::noinline]] void ApplyCoordinateSteps(const bool present[2], const double values[2], bool incremental,
                                                const tagBLOCKSCAN* placed);
    tagCOORDXFORM CurrentCoordXform(const tagDESIGNENV& designEnv) const;
    void RotateImage(double& x, double& y) const;
    void ReadOffsets(const char* block, const tagBLOCKSCAN& scan, const int at[2], TPt<int>& ij, bool& flat);
    // The offsets read (millimetres, per axis after the swap) in database units.
    TPt<int> OffsetUnits(double v[2], const bool present[2], bool& flat) const;
    bool Ask(std::string_view caption, std::string_view text);
    bool QuestionsAllowed() const;
    void ShiftOrigin(int axis, double coordinate);
    void QuadrantRule();
    uint32_t QuadrantBits() const;  // what QuadrantRule adds to the state
    void ArcsNotModal();
    bool IsSmallArc(const tagREADERARC& arc) const;
    bool SmallArcAsLine(const tagREADERARC& arc);
    void FinishNegativeImage();

    // items and polygon fill
    bool AddReaderItem(tagREADERITEM& rec, bool expose, const tagREADERARC* arc);
    bool AddPolygonCorner(const tagREADERARC* arc, bool arcBlock);
    bool EndPolygonFill();
    bool ClosePolygon();
    // The open contour's corners moved onto m_contour, closed.
    void CloseContour();
    bool AddReaderPolygon(CLayer* layer, CDbPoly& item);
    // Regions of a run of regions are held and stored together, their clean-ups made side by side
    // on several threads, in the order read; called before anything else adds to, moves or reads a
    // layer's items.
    bool FlushHeldRegions();
    // The merging form: into the layer's last polygon, as a void of it, or split into pieces.
    bool MergeReaderPolygon(CLayer* layer, CDbPoly& item);
    // Builds the polygon of a run of merged regions into the layer; called before anything
    // else adds to, moves or reads the layer's items.
    bool FlushRegionMerge();
    bool IsValidContour() const;
    void NoteApertureDraw(int dcode);
    // A flash, draw or arc: held in the run while runs are on, else stored at once.
    bool StoreReaderItem(CLayer* layer, const tagRUNITEM& item);
    // Stores the held run; called before anything else adds to, moves or reads the layer's
    // items, asks a question or reports progress.
    // Without heldRegionsToo, for a region's own blocks, the regions held stay held while no run
    // is stored.
    bool FlushItemRun(bool heldRegionsToo = true);
    // A block that starts or ends a region (G36, G37).
    static bool IsRegionBoundary(const char* b) { return b[0] == 'G' && b[1] == '3' && (b[2] == '6' || b[2] == '7') && !b[3]; }
    // Hands a large held run on to the store's thread, where there is one, without waiting.
    bool HandOnItemRun();
    // Waits until the store's thread has stored every run handed on.
    bool WaitStored();
    static void KeepArcCentre(tagRUNITEM& item);

    // parameters and polarity layers
    int ClassifyParameter(const char* block) const;
    void DispatchParameter(const char* block);
    void ParseFormatStatement(const char* block);
    void DefineMacroStart(const char* name);
    void FinishMacro();
    void OpenIncludeFile(const char* block);
    // LM, LR and LS that would change what follows: logged once.
    void LoadTransformNotApplied(const char* block);
    bool StartGerberLayer(const char* name, int polarity, bool forced);
    void FinishPolarityLayer(CLayer* layer, int type);
    std::string CompositeLayerName() const;
    void ParseOffset(const char* block, bool image);
    void CloneReaderFormat();
    bool OwnsFormat() const;

    // aperture blocks (%ABDnn*% ... %AB*%): recorded on a layer of their own, each flash of the
    // D-code copies their objects to the flash point
    void BeginApertureBlock(const char* block);
    void EndApertureBlock();
    bool FlashApertureBlock(const TPt<int>& at);
    // Where the file's origin lies in database units with the placing now in force.
    TPt<int> PlacedOrigin() const;
    // Items read now are clear: clear polarity on a layer without composites, or in a block.
    bool ClearInForce() const;

    // step-and-repeat and knock-out
    struct tagSR {
        int columns = 0, rows = 0;
        int xStep = 0, yStep = 0;
    };
    tagSR ParseStepRepeat(const char* block) const;
    void BeginStepRepeat(const char* block);
    bool FlattenStepRepeat(bool finalCall);
    void DefineVirtualPanel(const char* block);
    void CountStepRepeat(const char* block);
    int FindPanelEntry(const tagSR& sr);
    void ParseKnockout(const char* block);
    bool AddKnockoutPolygon(const tagKNOCKOUT& ko, CLayer* layer, int dcode);
    bool DrawBorderKnockouts(CLayer* layer);
    int ParseUnits(const char*& p) const;

    // the read
    GerberReaderState m_ownState;
    GerberReaderState* m_state = &m_ownState;
    std::unique_ptr<CGerberBlockReader> m_blocks;
    class CCountingSource;
    CCountingSource* m_progressSource = nullptr;
    std::string m_includeFolder;
    std::string m_fileName;
    long long m_fileLength = 0;
    long long m_blockCount = 0;
    long long m_nextPeriodic = 200;  // the block count at which PeriodicStep runs next
    // The lexer's batch state last found equal to the reader's own, with its coordinate format;
    // forgotten at a new batch and whenever a block may change the state.
    const tagCOORDXFORM* m_placedWith = nullptr;
    int m_placedKey[3] = {0, 0, 0};  // zero suppression, integer and decimal digits
    int m_blockLine = 0;  // the block reader's line count after the current block
    int m_regionLine = 0;  // the line of the G36 that began the region being read
    bool m_abortCheck = false;
    bool m_dcodeRangeLogged = false;
    uint32_t m_fillMode = 0;
    std::unique_ptr<CEieDcodeTable> m_eie;
    std::unique_ptr<CFire9000Header> m_fire;

    CLayer* m_target = nullptr;
    CLayer* m_layer = nullptr;  // the current polarity layer
    CLayerTable* m_table = nullptr;
    CApertureList* m_apertures = nullptr;
    tagFILEFORMAT* m_format = nullptr;
    std::shared_ptr<tagFILEFORMAT> m_ownedFormat;
    bool m_preview = false;
    bool m_messages = true;
    uint32_t m_config = 0;

    // settings read at the start
    bool m_convertZeroDraws = true;
    bool m_includeOpenShutter = false;
    bool m_openShutterAsked = false;
    bool m_openShutterExcluded = false;
    bool m_smallArcAsked = false;
    bool m_replaceSmallArcs = false;
    bool m_fewPointsWarned = false;
    bool m_zeroDrawLogged = false;
    bool m_mnLogged = false;
    bool m_arcIJWarned = false;
    bool m_arcFlashWarned = false;
    bool m_arcModalAsked = false;
    bool m_pastM02 = false;
    bool m_pastM02Accepted = false;
    bool m_endCodeSeen = false;  // M00 or M30
    bool m_stop = false;

    // item state
    tagREADERITEM m_cur;
    tagREADERITEM m_prev;
    TPt<int> m_lastPoint;
    int m_lastDCode = 10;
    bool m_firstItem = true;
    bool m_modalFlashes = false;
    int m_quadrantMode = 0;
    bool m_commentSinceItem = false;
    bool m_currentHasItems = false;
    int m_undefinedCount = 0;
    std::vector<uint8_t> m_undefinedLogged;  // per D-code

    // coordinates
    double m_accX = 0, m_accY = 0;
    bool m_shifted = false;
    double m_unrotated[2] = {0, 0};
    bool m_scaleInUse = false;
    bool m_importScale = false;
    tagGERBERIMPORTXFORM m_import;

    // image parameters
    bool m_swapXY = false;
    bool m_mirrorA = false, m_mirrorB = false;
    int m_offsetA = 0, m_offsetB = 0;
    int m_imageOffsetA = 0, m_imageOffsetB = 0;
    int m_rotation = 0;
    // Layer rotation (RO), thousandths of a degree, any angle; counted with the image's.
    int m_layerRotation = 0;
    bool m_roApertureLogged = false;
    int TotalRotation() const { return (m_rotation + m_layerRotation) % 360000; }
    // Image justify (IJ), applied to everything read once the file ends.
    struct tagJUSTIFY {
        bool centre = false;
        int offset = 0;  // database units; lower left when not centred
    };
    bool m_justifySet = false;
    tagJUSTIFY m_justify[2];
    void ParseImageJustify(const char* block);
    void JustifyImage();
    double m_scaleA = 1.0, m_scaleB = 1.0;
    int m_paramClass = -1;
    tagAPMACRO* m_macro = nullptr;
    // The statements of the macro being defined, added when its body ends.
    std::vector<std::string> m_macroBody;
    bool m_negativeImage = false;  // IPNEG in force: LP's polarities are swapped
    int m_negativeLayer = -1;

    // polarity layers
    int m_layerNumber = 0;
    int m_firstLayerNumber = 0;
    int m_polarityLayers = 0;

    // polygon fill
    int m_contourCorners = 0;
    std::unique_ptr<CPolygon> m_contour;
    // The open contour's corners, gathered here (the room kept from contour to contour) and moved
    // onto m_contour when it is built into an item.
    std::vector<CPolyCrn> m_contourCrns;
    TPt<int> m_contourFirst;
    // Regions merged into the layer's last polygon and not yet built into it.
    std::unique_ptr<CRegionMergeRun> m_regionRun;
    // Items read and not yet stored (the lexed read only): stored together, one lock and one
    // extents update for the run.
    bool m_runs = false;
    CLayer* m_runLayer = nullptr;
    CRunBuffer m_run;
    // A large layer's runs are stored on a thread of their own; whatever else reads or changes the
    // layer or the apertures waits for it first.
    std::unique_ptr<CRunStore> m_runStore;
    // Regions read and not yet stored (FlushHeldRegions).
    struct tagHELDREGION {
        CLayer* layer = nullptr;
        std::unique_ptr<CDbPoly> poly;
    };
    std::vector<tagHELDREGION> m_heldRegions;

    // aperture blocks
    struct tagBLOCKFRAME {
        int code = -1;  // -1: refused, read and dropped
        std::unique_ptr<CLayer> layer;
        bool clear = false;
        TPt<int> origin;
        int savedDCode = 10;
        int savedBlock = -1;
    };
    struct tagAPERTUREBLOCK {
        std::unique_ptr<CLayer> layer;
        TPt<int> origin;
    };
    std::vector<tagBLOCKFRAME> m_blockFrames;
    std::map<int, tagAPERTUREBLOCK> m_apertureBlocks;
    int m_curBlock = -1;  // the selected D-code is this block's
    bool m_blockDrawLogged = false;
    long long m_blockObjectsPlaced = 0;
    bool m_loadTransformLogged = false;

    // step-and-repeat and knock-out
    tagSR m_sr;
    bool m_srActive = false;
    std::unique_ptr<CLayer> m_scratch;
    std::vector<tagKNOCKOUT> m_koImmediate;
    std::vector<tagKNOCKOUT> m_koBorder;
    bool m_koLogged = false;
};

// The options of the reader "Gerber Layer" (kind Layers) for a caller that prepared the layer
// (its name, file and import format set): the file onto the request's layer (a number in the
// design), with the caller's progress and reader state. Without options the reader takes the
// design's first free layer and names and sets it up itself.
class CGerberLayerReadOptions final : public CFormatOptions {
public:
    std::function<void(int)> progress;
    GerberReaderState* state = nullptr;  // null: the reader's own for this read
    // The caller puts back what a read that failed left, as it always has, and rethrows what the
    // read threw: the registry is told the file was read, and what follows says how it went.
    bool callerCleansUp = false;
    mutable int result = 0;  // the reader's: 1 read to the end or an accepted M02, 0 stopped
    mutable bool sawEndCode = false;
    mutable std::exception_ptr thrown;
};

// Registered in the program's format registry by the composition root: "Gerber Layer".
std::unique_ptr<IFormatReader> MakeGerberFormatReader();
// The writer of one layer per file in the environment's Gerber export format (GerberWriter.h).
std::unique_ptr<IFormatWriter> MakeGerberFormatWriter();
