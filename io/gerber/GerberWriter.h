// The Gerber writer: one layer of a design as an RS-274-X or RS-274-D file, or the block part of a
// FIRE9000 file. Every choice of the output comes from the export format descriptor given to the
// writer. Files go through CAtomicFile: every write is checked, and a failed write leaves the
// file that was there before.
//
// Two halves: the layer writer (parameters, aperture definitions, polarity, the item walk,
// composites and step-and-repeat) and the block output (D-code selections, G codes, coordinates,
// D functions, regions and the net and user-data comments).
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "core/StringTable.h"
#include "core/TPt.h"

class CAtomicFile;
class CZandroPolyList;
class CApertureList;
class CDbItem;
class CDbPoly;
class CPolygon;
class CLayer;
class CLayerTable;
class CTransform;
struct tagAPMACRO;
struct tagFILEFORMAT;

// Record flags of one output block.
enum : uint32_t {
    kRecFlash = 0x1,  // D03
    kRecDraw = 0x2,  // D01; neither: a move (D02)
    kRecLinear = 0x4,  // else circular
    kRecClockwise = 0x8,
    kRecSegment = 0x10,
    kRecRegion = 0x40,  // inside G36/G37
};

// One block before it is formatted; coordinates in output units.
struct tagGERBEROUTREC {
    uint32_t flags = kRecLinear;
    int dcode = 0;
    uint64_t net = 0;
    long long x = 0;
    long long y = 0;
    STRID userData = 0;
    long long i = 0;
    long long j = 0;
};

// What the caller knows that the writer must not ask for (interactive state is passed in).
struct tagGERBERWRITEOPTIONS {
    // The Shift key was held when the command started (the polarity note's "Shift only" setting).
    bool shiftHeld = false;
    // The file name a layer is exported to (FIRE9000 names the next sublayer's file); the layer's
    // name when not given.
    std::function<std::string(const CLayer&)> exportFileName;
    // Threads that format a layer's item blocks side by side: 0 one per core, 1 the walk alone on
    // the calling thread. The file's bytes are the same either way.
    unsigned threads = 0;
    // The run's layers still to be written, numbers in the design a write starts with: a later
    // sublayer of a composite goes into its file (RS-274-X) or is named as its next file
    // (FIRE9000) only when it is among them, and a layer leaves them once written. Null: none.
    std::set<int>* pending = nullptr;
};

// The writer's output text. A block is formatted straight into it: room is reserved past its end,
// written, and the end moved over what was written.
class CGerberOutText {
public:
    CGerberOutText() = default;
    CGerberOutText(CGerberOutText&& other) noexcept { *this = std::move(other); }
    CGerberOutText& operator=(CGerberOutText&& other) noexcept
    {
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    // Where the next bytes go, with room for at least n of them.
    char* Reserve(size_t n)
    {
        if (m_capacity - m_size < n)
            Grow(n);
        return m_data.get() + m_size;
    }
    // The text ends at end, within the room reserved last.
    void SetEnd(const char* end) { m_size = static_cast<size_t>(end - m_data.get()); }
    // Where the appended bytes went.
    char* Append(std::string_view text);
    void Clear() { m_size = 0; }

    const char* Data() const { return m_data.get(); }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

private:
    void Grow(size_t n);

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The item of slot k of the layer when it is neither deleted nor unlinked; null otherwise.
CDbItem* LiveLayerItem(const CLayer& layer, int64_t k);

// The next layer continues the same composite (a later sublayer of it).
bool ContinuesComposite(const CLayer& layer, const CLayer& next);

class CGerberWriter final : public CGerberApOutput {
public:
    // The descriptor is the export format; the writer may switch its zero suppression to Leading
    // (RS-274-X needs one) and notes its degenerate-arc warning in it.
    explicit CGerberWriter(tagFILEFORMAT& format, tagGERBERWRITEOPTIONS options = {});
    ~CGerberWriter() override;
    CGerberWriter(const CGerberWriter&) = delete;
    CGerberWriter& operator=(const CGerberWriter&) = delete;

    // Writes the layer (0-based index) of the table to a new file at the path, through a temporary
    // file renamed at the end. True on success; false after the reason was shown and logged, the
    // old file kept.
    bool WriteGerberLayer(const CLayerTable& table, int layer, const std::string& path, const CTransform* transform = nullptr,
                          const TPt<int>* offset = nullptr);
    // Continues a file the caller opened (a panel image, a layer of a combined file): nested writes
    // no end of file; inPanel writes no step-and-repeat statement. The caller commits the file.
    bool WriteGerberLayer(CAtomicFile& file, const CLayerTable& table, int layer, const CTransform* transform,
                          const TPt<int>* offset, bool nested, bool inPanel);

    // --- output functions other writers reuse (valid while a file is open)
    // Translates by the format's character set and writes; false when a byte was not taken.
    bool WriteGerberBytes(std::string_view text);
    // "%" text EOB "%" EOL.
    bool WriteParameter(std::string_view text);
    // "%AM" name terminator, the macro's lines in the format's units, "%" EOL.
    bool WriteApertureMacro(const tagAPMACRO& macro);
    // The layer's comment lines behind the comment code, when the format writes comments.
    bool WriteLayerComments(const CLayer& layer);
    const std::string& CommentCode() const { return m_commentCode; }
    const std::string& Terminator() const { return m_terminator; }

    // --- CGerberApOutput: what aperture definitions write through
    bool IsMetric() const override;
    uint32_t GetFormatFlags() const override;
    bool WriteParameterBlock(const std::string& text) override;
    bool WriteMacroDefinition(const tagAPMACRO& macro) override;

    // --- block output
    void ResetBlockState();
    // Formats and writes one record; throws the "Disk Full!" abort when the file does not take it.
    void WriteGerberBlock(const tagGERBEROUTREC& rec, bool circular);
    void WriteFlashRecord(const CDbItem& flash);
    // prevKind/prevEnd: the previous item of the walk (ITEM_NONE at the start).
    void WriteDrawOrArcRecord(const CDbItem& item, int prevKind, const TPt<int>& prevEnd);
    // True when a draw with the aperture is written as a stroke of its definition.
    bool StrokesAsWritten(const CAperture& ap) const;
    // A draw or arc whose aperture cannot stroke, written as regions of the area it sweeps;
    // false when it is written as a stroke.
    bool WriteSweptDraw(const CDbItem& item);
    // An outline not filled whose aperture cannot stroke, written as regions of the area its
    // strokes sweep (its voids' outlines too); false when it is written as strokes.
    bool WriteSweptOutline(const CDbPoly& poly);
    // The swept shapes as regions with the net (and the user data of the polygon given).
    bool WriteSweptRegions(CZandroPolyList& polys, uint64_t net, const CDbPoly* userDataOf);
    // A filled polygon with voids is written as regions of its pieces around the voids; one that
    // cannot be cut so ends the write with an error.
    void WriteGerberPolygon(const CDbPoly& poly);
    void CloseRegionAndQuadrant();
    // False when the arc's ends fall on one output point and it is neither a full circle nor
    // within 0.181 degrees of one (such an arc is written as a draw, with a warning once).
    bool IsArcDrawable(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end, bool clockwise);
    // I and J (output units) of a region's arc from start to end about centre (design points).
    TPt<long long> RegionArcOffsets(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end) const;
    // A design point with the transform, the offsets and the design offset, in database units.
    TPt<double> PlacedPoint(const TPt<int>& p) const;
    // A design point placed for output: transform and offset, the design offset, output units, and
    // the difference to the previous point in incremental mode.
    void PlacePoint(const TPt<int>& p, long long& x, long long& y);

    // Set by tests and the FIRE9000 writer that write blocks without a whole layer.
    void SetTarget(CAtomicFile* file, CApertureList* apertures);
    // Pushes what is buffered to the file; false on a failed write.
    bool Flush();

private:
    // The item walk's memory of the previous item: whether a draw needs a move to its start.
    struct WalkState {
        int prevKind = 0;  // ITEM_NONE
        TPt<int> prevEnd;
        long long count = 0;
    };
    // The calling thread writes its text to the file each time it grows past this.
    static constexpr size_t kFlushSize = size_t{1} << 16;
    // Bytes a slot's item gives at least, as most of them are written (a flash's block); the file's
    // size is guessed from it.
    static constexpr uint64_t kLeastBlockBytes = 16;
    // Below twice this many slots a layer is walked on the calling thread alone.
    static constexpr int64_t kMinRangeSlots = 256;
    static constexpr unsigned kMaxThreads = 64;
    // Slots each thread notes at least when the D-codes in use are noted side by side.
    static constexpr int64_t kMinMarkSlots = int64_t{1} << 16;
    // The threads of a layer's walks (the options' count, 0 one per core), at most kMaxThreads.
    unsigned WalkThreads() const;
    struct BlockState;
    struct RangeWalk;
    // How the item walk runs: on the calling thread (asks, warns and logs), on a helper thread
    // (gives the range back when it would have to), or catching up with the state before a range
    // (output thrown away, nothing shown).
    enum class WalkMode { Calling, Helper, CatchUp };
    // Thrown by a helper's walk at anything only the calling thread may do.
    struct HelperCannot {};
    void ThrowUnlessCalling() const;
    BlockState Capture(const WalkState& walk) const;
    void Restore(const BlockState& state, WalkState& walk);
    void CopySetUpOf(const CGerberWriter& other, const std::atomic<bool>* cancel);
    void WriteRange(const CLayerTable& table, CLayer& source, int64_t begin, int64_t end, WalkState& walk);
    void WriteItemsSideBySide(const CLayerTable& table, CLayer& source, WalkState& walk, unsigned threads);
    void HelperLoop(RangeWalk& shared, const CLayerTable& table, CLayer& source);
    void SetUpFormat();
    void Emit(std::string_view text);
    [[noreturn]] static void DiskFull();
    void EmitPolarity(int polarity);
    bool WriteLayerInto(const CLayerTable& table, int layer, const CTransform* transform, const TPt<int>* offset, bool nested,
                        bool inPanel, bool openedHere);
    void WriteFileHeader(const CLayerTable& table, int layer);
    // The panel images that feed the layer, before anything of the layer itself: stepped by
    // their patterns, or (inPanel) at every placement.
    void WritePanelImages(const CLayerTable& table, int layer, const CTransform* transform, bool inPanel);
    void MarkUsedApertures(const CLayerTable& table, int layer);
    void BuildDCodeMap();
    int MapDCode(int d) const;
    // The D-code has an aperture whose definition the file holds (a region needs none).
    bool IsDefinedAperture(int d) const;
    void WriteParameters(const CLayerTable& table, CLayer& layer, bool openedHere);
    // The FS and MO statements of the format.
    void EmitFormatAndUnits();
    // The used apertures of the list that the file does not hold yet; those it holds are only
    // mapped onto their D-codes.
    void WriteApertureDefinitions();
    // What the write gives, kept rather than written.
    std::string Captured(const std::function<void()>& write);
    // The file's D-code for a definition (its text as written for D-code 0): the one an equal
    // definition has, else own when the file has not taken it, else a free one. fresh: the file
    // does not hold the definition yet, and the code is now taken for it.
    int FileDCodeFor(int d, int own, const std::string& text, bool& fresh);
    // The panel's own apertures, defined (once per file) before its images'.
    void DefinePanelApertures(const CLayerTable& table, const CTransform* transform);
    // The name of a macro of the body (written with an empty name) when the file holds it.
    std::string WrittenMacroOf(const std::string& body, int index, int d) const;
    std::tuple<const CApertureList*, bool, int, bool> FileMapKey() const;
    std::string OutputNameOf(int definition) const;
    bool WriteCustomMacro(int definition, const std::string& name, int rotation, bool mirror);
    std::string ShortName(const std::string& name);
    std::string LegalMacroName(const std::string& name) const;
    bool MacroNameTaken(const std::string& name) const;
    void WriteStepRepeat(const CLayerTable& table, CLayer& layer);
    void WriteItems(const CLayerTable& table, CLayer& source, CLayer& layer);
    void WriteItem(const CLayerTable& table, CDbItem& item, int polarity, WalkState& walk);
    bool ExpandFlash(const CLayerTable& table, CDbItem& flash, int polarity, WalkState& walk);
    void ChangePolarity(int value);
    // FIRE9000: the parameter and aperture blocks as comment lines.
    bool WriteFire9000Header(const CLayerTable& table, CLayer& layer);
    bool WriteFire9000Line(std::string_view record);
    // Polygons of D-codes that flashes or draws use too move, after a Yes, to new apertures; the
    // polygon D-codes, dark and clear. False when the user said No.
    bool SeparatePolygonApertures(CLayer& layer, std::vector<int>& exposed, std::vector<int>& inverse);
    std::string ExportFileNameOf(const CLayer& layer) const;
    void ReportFailure(const std::string& what, unsigned icon, int logType);
    // What every block needs of the format, taken when the format is set up.
    struct BlockFormat {
        // Output units are value / 2.54 / divisor in inches, value / divisor in millimetres, as
        // ToOutputUnits reckons them; not plain: digits outside 0-6, which ToOutputUnits clamps.
        bool inch = true;
        bool plain = false;
        double divisor = 1.0;
        int width = 0;  // the digits of a coordinate before suppression
        size_t terminatorSize = 0;
        char terminator[48] = {};
    };
    void SetUpBlockFormat();
    // The corners of one contour as a region (filled) or as draws and arcs of the base's aperture.
    void WriteContour(const CPolygon& contour, const tagGERBEROUTREC& base, bool filled);
    // ToOutputUnits and PlacePoint for the item blocks (defined and used in the block output only).
    inline long long OutputUnits(double value) const;
    inline void PlaceBlockPoint(const TPt<int>& p, long long& x, long long& y);
    // A coordinate in the export format's digits and zero suppression, written at out (at most
    // 41 characters; bytes of those 41 past the coordinate may change); the end of what was written.
    inline char* PutCoordinate(char* out, long long v) const;
    // Ends the write: the value (output units) has more digits than the format with trailing
    // zeros suppressed can read back.
    [[noreturn]] void CoordinateTooWide(long long v) const;
    // With trailing zeros suppressed, more integer digits for a layer whose coordinates need them
    // (before its format statement; the descriptor gets its own back after the layer).
    void WidenIntegerDigits(CLayer& layer);
    // A G or D code's number: "01" unless leading zeros are suppressed (at most 11 characters).
    char* PutCode(char* out, int n) const;

    // The layer of the design a write started with is among the run's pending layers.
    bool Pending(const CLayerTable& table, int layer) const;
    void Written(const CLayerTable& table, int layer);

    tagFILEFORMAT& m_format;
    tagGERBERWRITEOPTIONS m_options;
    const CLayerTable* m_startTable = nullptr;
    CAtomicFile* m_file = nullptr;
    std::unique_ptr<CAtomicFile> m_ownFile;
    CGerberOutText m_buffer;
    BlockFormat m_blockFormat;
    bool m_writeFailed = false;
    std::string m_path;
    std::string m_layerName;
    CApertureList* m_apertures = nullptr;
    const CTransform* m_transform = nullptr;
    TPt<int> m_offset;
    bool m_hasOffset = false;
    // The design offset, read once per layer rather than once per point.
    TPt<double> m_designOffset;
    WalkMode m_walkMode = WalkMode::Calling;
    const std::atomic<bool>* m_cancel = nullptr;
    // Per D-code, taken at the start of a layer's walk: whether a flash of it is expanded into
    // regions, and by which threads.
    enum FlashExpands : uint8_t {
        kFlashNever,  // not during this walk
        kFlashAsk,  // not now; a scratching aperture's answer changes once its graphic is built
        kFlashExpands,  // merged: the polygon operations run on the calling thread only
        // Laid out layer by layer from a graphic already built, which is only read: helpers too.
        kFlashLaysOut,
    };
    std::vector<uint8_t> m_flashMayExpand;
    void NoteFlashExpansion();

    // writer state
    std::string m_terminator;
    std::string m_eob;
    std::string m_eol;
    std::string m_commentCode = "G04";
    int m_polarity = 1;
    bool m_clearSeen = false;
    bool m_polarityNoted = false;
    int m_shortNameCounter = 1;
    std::vector<int> m_dcodeMap;
    // Whose D-code map and flash table are read: a helper reads its calling writer's, which stay
    // as they are during the walk.
    const CGerberWriter* m_tables = this;
    // Every macro name written to the file (the files images are written into included).
    std::vector<std::string> m_writtenMacros;
    // One file's aperture definitions across the image layers written into it: a D-code and a
    // macro name are defined once, equal definitions share one.
    struct FileDefinitions {
        // Who wrote a definition: the list, its D-code (a custom definition's index for a macro)
        // and what the file holds it under. Equal definitions of different lists share one; of
        // one list they stay apart, as the list keeps them.
        struct Entry {
            const CApertureList* list;
            int d;
            int index;
            int code;
            std::string name;
        };
        std::map<std::string, std::vector<Entry>> byText;
        std::vector<uint8_t> taken;  // by D-code
        bool panelDefined = false;
        std::map<std::string, std::vector<Entry>> macroByBody;
        // The D-code map of a list written so (transform given, angle, mirror), for its layers
        // that follow without definitions of their own.
        using MapKey = std::tuple<const CApertureList*, bool, int, bool>;
        std::map<MapKey, std::vector<int>> maps;
        void Clear()
        {
            maps.clear();
            byText.clear();
            taken.clear();
            panelDefined = false;
            macroByBody.clear();
        }
    };
    FileDefinitions m_fileDefs;
    std::string* m_capture = nullptr;
    // The step-and-repeat statement of a pattern, written after its image's definitions (before
    // its first item), so that no definition stands inside the repeated block.
    std::string m_pendingStep;
    std::vector<std::string> m_outputNames;
    bool m_aperturesWritten = false;
    bool m_scratchInverted = false;

    // block state
    int m_lastD = -1;
    uint64_t m_lastNet = 0;
    long long m_lastX = LLONG_MIN;
    long long m_lastY = LLONG_MIN;
    int m_lastMode = 0;  // 0 none, 1 linear, 2 clockwise, 3 counter-clockwise
    int m_lastDFunc = 0;  // 0 none, 1 draw, 2 move, 3 flash
    bool m_multiQuadrant = false;
    // The walk read or set the quadrant mode since this was last cleared: a range formatted
    // without doing either gives the same text whatever mode it starts in, and leaves it so.
    bool m_quadrantUsed = false;
    bool MultiQuadrant()
    {
        m_quadrantUsed = true;
        return m_multiQuadrant;
    }
    void SetMultiQuadrant(bool on)
    {
        m_quadrantUsed = true;
        m_multiQuadrant = on;
    }
    bool m_regionOpen = false;
    bool m_fireArcSeen = false;
    long long m_prevX = 0;
    long long m_prevY = 0;
};
