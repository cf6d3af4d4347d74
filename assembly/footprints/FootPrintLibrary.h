// The design's footprint library: footprints (land patterns with their pins, outline, centroid and
// drawings), the devices (part types) that use them, and per pin and stencil shape set the paste
// shape a pin receives, with the step areas and fixed paste gaps of stepped stencils.
//
// Footprints in a library and devices in a footprint stay in natural name order (runs of digits
// compare by value). Footprint and device numbers are the persistent identities that parts and
// files refer to; they come from two counters that only grow during a session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "model/UserProp.h"
#include "stencil/StencilShapeSet.h"

class CAnalysisErrorList;
class CAperture;
class CApertureList;
class CDbItem;
class CDbPoly;
class CFootPrint;
class CFootPrintLibrary;
class CIPCComponent;
class CLayer;
class CLayerTable;
class CStencilMatchCriteria;
class IPinLabelCanvas;

// ---------------------------------------------------------------------------------------
// number counters (session values)

// The highest footprint and device numbers issued or read so far; 0 after a session reset.
int HighestFootPrintNumber();
int HighestDeviceNumber();
// The number a new footprint (device) takes: the counter plus one, which becomes the counter.
int NextFootPrintNumber();
int NextDeviceNumber();
// Readers raise the counters to every number they read; a lower number changes nothing.
void RaiseFootPrintNumber(int number);
void RaiseDeviceNumber(int number);

// ---------------------------------------------------------------------------------------
// small records

// Mount type of a pin.
enum PinMountType : int32_t {
    PIN_MOUNT_UNKNOWN = 0,
    PIN_MOUNT_THROUGH = 1,
    PIN_MOUNT_BLIND = 2,
    PIN_MOUNT_SURFACE = 3,
};

// Side of the part body a pin lies on.
enum PinSide : int32_t {
    PIN_SIDE_CENTER = 0,
    PIN_SIDE_LEFT = 1,
    PIN_SIDE_RIGHT = 2,
    PIN_SIDE_TOP = 3,
    PIN_SIDE_BOTTOM = 4,
    PIN_SIDE_UNKNOWN = 5,
};

// Usage of a package marking (the library file's words).
enum PackageMarkingUsage : int32_t {
    PMU_NONE = 0,
    PMU_REFDES = 1,
    PMU_PARTNAME = 2,
    PMU_TARGET = 3,
    PMU_POLARITY_MARKING = 4,
    PMU_ATTRIBUTE_GRAPHICS = 5,
    PMU_PIN_ONE = 6,
};

// Kinds of the first field of a footprint and a device, which list rows tell them apart by.
constexpr int32_t FP_KIND_FOOTPRINT = 1;
constexpr int32_t FP_KIND_DEVICE = 2;
// A footprint's match tolerance unless its record says otherwise: a thousandth of an inch.
constexpr int32_t FP_DEFAULT_TOLERANCE = 2540;

// One paste-shape assignment of a pin: the shape of that name in the shape set of that name.
struct _SHAPE_INFO {
    STRID shapeSet = 0;
    STRID shape = 0;
    std::uint16_t cached = 0;
};

// Per-pin paste-shape assignments of a footprint or a device. A device's table has its
// footprint's table as parent: a pin the device assigns nothing to shows the footprint's shape.
class CPasteShapeTable {
public:
    CPasteShapeTable() = default;
    CPasteShapeTable(const CPasteShapeTable&) = delete;
    CPasteShapeTable& operator=(const CPasteShapeTable&) = delete;

    int GetPinCount() const { return pinCount; }
    bool HasLists() const { return !lists.empty(); }
    // Frees every list and makes count empty ones; a parent of another count is resized too.
    void Resize(int count);
    // Resized to the other's count with the other's parent, then every assignment copied (cached
    // values 0).
    void CopyFrom(const CPasteShapeTable& other);
    // Every assignment and every list freed; the count stays.
    void Clear();
    // Every assignment of this table found in the other (cached values not compared).
    bool Equals(const CPasteShapeTable& other) const;
    // This table's own assignment of the pin in the set; 0 when none (the parent is not asked).
    STRID GetOwnShape(int pin, STRID shapeSet) const;
    // The pin's shape in the set: this table's own, else the parent's; 0 when neither has one.
    STRID GetShape(int pin, STRID shapeSet) const;
    // Sets (shape 0: removes) this table's own assignment of the pin in the set; false for a pin
    // outside the table.
    bool SetShape(int pin, STRID shapeSet, STRID shape);
    // The pin's own list; null outside the table or without lists.
    const std::vector<_SHAPE_INFO>* GetList(int pin) const;
    std::vector<_SHAPE_INFO>* GetList(int pin);

    int pinCount = 0;
    std::vector<std::vector<_SHAPE_INFO>> lists;  // one per pin; empty when the table has none
    CPasteShapeTable* parent = nullptr;
};

// A step area of a footprint or device for one shape set.
class CStepData {
public:
    // Flag bits.
    static constexpr std::uint32_t KEEP_PASTE_CLEARANCE = 0x01;
    static constexpr std::uint32_t KEEP_ELECTRICAL_CLEARANCE = 0x02;
    static constexpr std::uint32_t KEEP_OUTLINE_CLEARANCE = 0x04;
    static constexpr std::uint32_t ROUND_CORNERS = 0x08;
    static constexpr std::uint32_t IMPORTED_POLYGONS = 0x10;
    static constexpr std::uint32_t CONFORM_TO_OUTLINE = 0x20;
    static constexpr std::uint32_t STEP_PER_PIN = 0x40;

    CStepData();
    explicit CStepData(STRID set);
    // Every field and a copy of every polygon item.
    CStepData(const CStepData& other);
    CStepData& operator=(const CStepData&) = delete;
    ~CStepData();

    // Deletes every polygon item and clears the imported bit.
    void ClearPolygons();
    // Appends each polygon item to the list (not handed over).
    void CollectPolygons(std::vector<CDbPoly*>& list) const;
    // Key, flags, thickness id and the four values equal.
    bool SameSettings(const CStepData& other) const;
    // Same settings, as many polygons, and imported polygons equal within 30 units.
    bool IsSameAs(const CStepData& other) const;

    STRID shapeSet = 0;
    int32_t thicknessId = -1;  // -1: none
    std::uint32_t flags = KEEP_PASTE_CLEARANCE;
    int32_t pasteClearance = 0;
    int32_t electricalClearance = 0;
    int32_t outlineClearance = 0;
    int32_t cornerRadius = 0;
    std::vector<std::unique_ptr<CDbPoly>> polygons;  // outline is the area, voids are holes
};

using StepDataList = std::vector<std::unique_ptr<CStepData>>;
void ClearStepDataList(StepDataList& list);
// The target emptied, then a copy of every record of the source in order.
void CopyStepDataList(StepDataList& target, const StepDataList& source);
// Takes out and deletes the first record of the shape set; false when there is none.
bool RemoveStepData(StepDataList& list, STRID shapeSet);
// Same length and, for each record of the first, a record of the same key in the second that is
// the same.
bool CompareStepLists(const StepDataList& first, const StepDataList& second);
// The first record of the shape set; null when none.
CStepData* FindStepData(const StepDataList& list, STRID shapeSet);

// A fixed paste-to-paste gap between two pins in one shape set.
struct CFixedGap {
    STRID shapeSet = 0;
    int32_t gap = 0;
    int32_t pinA = 0;
    int32_t pinB = 0;
};

// A design item made for a pin (its pad or its paste opening), with the pin's index.
struct CPinItem {
    int pin = -1;
    CDbItem* item = nullptr;  // not owned
};

// A mark of an assembly or silkscreen drawing: flashed by an aperture, else drawn by its outline.
class CPackageMarking {
public:
    CPackageMarking() = default;
    CPackageMarking(const CPackageMarking& other);
    CPackageMarking& operator=(const CPackageMarking& other);
    CPackageMarking(CPackageMarking&&) noexcept = default;
    CPackageMarking& operator=(CPackageMarking&&) noexcept = default;

    int32_t usage = PMU_NONE;
    int32_t aperture = -1;  // D-code; -1: drawn by the outline
    std::unique_ptr<CPolygon> outline;
    TPt<int> location;
    CTransform transform;
};

// The assembly drawing or the silkscreen of a footprint.
class CFootPrintDrawing {
public:
    CFootPrintDrawing() = default;
    CFootPrintDrawing(const CFootPrintDrawing& other);
    CFootPrintDrawing& operator=(const CFootPrintDrawing& other);

    // Every outline polygon deleted and the markings emptied.
    void Clear();
    bool IsEmpty() const { return outlines.empty() && markings.empty(); }

    std::vector<std::unique_ptr<CPolygon>> outlines;
    std::vector<CPackageMarking> markings;
};

// Keyword of a marking usage and back; unknown keywords read as PMU_NONE, unknown codes give "".
int GetMarkingUsageCode(const std::string& keyword);
const char* GetMarkingUsageName(int code);

// ---------------------------------------------------------------------------------------
// pins

class CPin {
public:
    CPin() = default;
    // Copies everything but the extents cache, the export D-code, the selected flag and the grid
    // place; the paste cache starts over.
    CPin(const CPin& other);
    CPin& operator=(const CPin& other);
    // A move takes everything: the pin array grows and shrinks by moves without losing marks.
    CPin(CPin&&) noexcept = default;
    CPin& operator=(CPin&&) noexcept = default;

    // The location, plus the transform's translation with the flag.
    TPt<int> GetLocation(bool withTransform) const;
    void SetLocation(const TPt<int>& p);
    // Cached extents: the aperture's extents at the pin (transform included) when the D-code is
    // defined in the list, else a square 12,700 units each side of the location.
    const TRct<int>& GetExtents(const CApertureList& apertures) const;
    int GetHeight(const CApertureList& apertures) const;
    int PadWidth(const CApertureList& apertures) const;
    void ClearExtents() { extents = TRct<int>(0, 0, 0, 0); }
    bool IsSelected() const { return aperture != -1 && selected != 0; }
    void SetSelected(bool on);
    void ResetPasteCache();
    std::string GetName() const;

    // Equal location, drill, paste justification and offset, side, transform and mount type, and
    // the same D-code or apertures equal within 2540 exactly; no pad never equals a pad.
    bool Equals(const CPin& other, const CApertureList& apertures) const;
    // Shifted by the offset the pin lies exactly on the other; drills agree; the same D-code, a
    // pin without pad, or placed apertures equal within 2540 at the exact rotation.
    bool EqualsShifted(const CPin& other, const TPt<int>& offset, const CApertureList& apertures) const;

    // --- pad aperture matching
    // Shape code of the pin's aperture; -1 without one.
    int GetApertureShape(const CApertureList& apertures) const;
    bool HasRectangularPad(const CApertureList& apertures) const;
    // An aperture whose extents exceed 10 units in width or height.
    bool HasSizedAperture(const CApertureList& apertures) const;
    // Loose test that collects candidate flashes.
    bool ApertureMatches(const CApertureList& apertures, const CAperture& flash, int tolerance) const;
    bool CanMatchFlashAperture(const CApertureList& apertures, const CAperture& flash, int angle, int tolerance) const;
    bool MatchesFlashAperture(const CApertureList& apertures, const CAperture& flash, int angle, int tolerance) const;
    // Strict equality of the pin's placed pad with an aperture (null: none), giving the rotation
    // between them.
    bool MatchAperture(const CApertureList& apertures, const CAperture* other, int tolerance, int* rotation,
                       bool exact) const;
    bool MatchesPinAperture(const CApertureList& apertures, const CPin& other, int tolerance, int* rotation,
                            bool exact) const;

    // --- members of other services (their own sources)
    bool TakeUserPinData(CDbItem& pad, const std::string& designator);
    void FromFlash(const CDbItem& flash, CLayer* drillLayer, bool bothOuterLayers, CApertureList& apertures);
    void FromAperture(const CAperture& ap, CApertureList& apertures);
    void FromItem(const CDbItem& item, CApertureList& apertures);
    void TakeFlashAperture(const CAperture& flashAperture, int partRotation, const TPt<int>& origin, bool force,
                           bool mirrored, CApertureList& apertures);
    void Mirror(CFootPrint& footprint);
    void UnmirrorAperture(CFootPrint& footprint);
    void Rotate(CFootPrint& footprint, int angle);
    void RotateSide(int angle);
    void SetPlacedAperture(CApertureList& apertures);
    void SplitName();

    int32_t orderIndex = 0;
    TPt<int> location;
    CTransform transform;
    int32_t aperture = -1;  // D-code of the pad; -1: no pad
    int32_t placedAperture = -1;  // the pad turned and mirrored by the transform
    STRID name = 0;
    STRID title = 0;
    STRID padStackRef = 0;
    int32_t mountType = PIN_MOUNT_UNKNOWN;
    int32_t drillSize = 0;
    int32_t noPasteMarker = -1;
    mutable TRct<int> extents{0, 0, 0, 0};  // all zero: not computed
    int32_t side = PIN_SIDE_UNKNOWN;
    int32_t pasteJustification = 0;
    TPt<int> pasteOffset;
    int32_t rowCode = 0;
    STRID pasteCacheSet = 0;
    STRID pasteCacheShape = 0;
    int32_t pasteCacheDCode = -1;
    CDbItem* item = nullptr;  // the design item the pin was made from; not owned
    int32_t exportDCode = -1;
    std::uint8_t selected = 0;
    int32_t gridRow = 0;
    int32_t gridColumn = 0;
    int32_t nameKind = 5;  // 0 digits, 1 letters+digits, 2 digits+letters, 3 letters, 4 other, 5 not analysed
    std::string letterPart;
    int32_t numberPart = -1;
};

// ---------------------------------------------------------------------------------------
// devices

class CDevice {
public:
    // For reading: number -1 (the reader sets it), prefix "RD", no texts.
    explicit CDevice(CFootPrint* footprint);
    // A full copy: same number, same footprint.
    CDevice(const CDevice& source);
    // A copy for another footprint: number, texts and colour; the paste shapes re-parented to the
    // footprint's table; the step data copied; category and class 0.
    CDevice(CFootPrint* footprint, const CDevice& source);
    CDevice& operator=(const CDevice&) = delete;
    ~CDevice();

    int GetPinCount() const;
    TRct<int> GetExtents() const;
    std::string GetDisplayName(bool withFootPrint) const;
    bool ContentEquals(const CDevice& other) const;
    // The same device for a library merge: equal texts, then names ignoring case (only when the
    // flag is clear and the design came from a CAD database), paste shapes (an empty table passes),
    // category and class, step lists.
    bool IsSameAs(const CDevice& other, bool skipName) const;

    int32_t kind = FP_KIND_DEVICE;
    int32_t number = -1;
    CFootPrint* footprint = nullptr;
    std::string name;
    std::string partNumber;
    std::string refDesPrefix = "RD";
    std::string value;
    std::string tolerance;
    std::string description;
    int32_t colour = 0;
    std::uint8_t deleted = 0;
    int32_t replacement = -1;  // the device whose number its parts take when deleted; -1: parts go
    std::uintptr_t mergeMark = 0;
    CPasteShapeTable pasteShapes;
    std::uint8_t currentRow = 0;
    std::uint8_t expandedRow = 0;
    StepDataList stepData;
    STRID category = 0;
    STRID deviceClass = 0;
};

// ---------------------------------------------------------------------------------------
// footprints

class CFootPrint : public CPropertyManager {
public:
    // A footprint with the next number and its defaults, in no library yet.
    explicit CFootPrint(CFootPrintLibrary* library = nullptr);
    // The same defaults without a number (0) or a name, for copies and readers that bring their own.
    struct NoNumberTag {};
    CFootPrint(CFootPrintLibrary* library, NoNumberTag);
    CFootPrint(const CFootPrint&) = delete;
    CFootPrint& operator=(const CFootPrint&) = delete;
    ~CFootPrint();

    // --- construction and ownership
    // A copy with a new number and new device numbers.
    static std::unique_ptr<CFootPrint> CopyAsNew(const CFootPrint& source);
    // A copy that keeps every number and every device field, for the library.
    static std::unique_ptr<CFootPrint> CopyExact(const CFootPrint& source, CFootPrintLibrary* library);
    // Builders (their own sources).
    static std::unique_ptr<CFootPrint> FromStencilMatch(const CStencilMatchCriteria& match, STRID shapeSet,
                                                        STRID shape, CFootPrintLibrary* library);
    static std::unique_ptr<CFootPrint> FromItems(const std::string& name, const std::vector<CDbItem*>& items,
                                                 CLayer* drillLayer, int tolerance, CFootPrintLibrary* library);
    void Assign(const CFootPrint& source);
    // Frees the pins, deletes the devices and fixed gaps, empties the outline, clears the paste
    // shapes and deletes the step data.
    void Clear();
    void ClearOutline();
    // Clears the deleted flag, the selected, origin-moved, defer, mirrored and merged marks and the
    // stop flag.
    void ClearMarks();
    // Marks the footprint and all its devices deleted (or not).
    void SetDeleted(bool on);
    // A new device with the next number and a paste-shape table sized to the pins, added in name
    // order; colour -1 takes the default.
    CDevice* NewDevice(const std::string& name = {}, const std::string& partNumber = {},
                       const std::string& prefix = {}, int colour = -1, const std::string& description = {},
                       const std::string& value = {}, const std::string& tolerance = {});
    // Inserts in name order and sets the device's footprint.
    CDevice* AddDevice(std::unique_ptr<CDevice> device);
    // Takes the device out and deletes it; false when it is not this footprint's.
    bool RemoveDevice(CDevice* device);
    // Replaces the pins as a whole; the paste-shape tables follow the new count.
    void SetPins(std::vector<CPin> newPins);
    int GetPinCount() const { return static_cast<int>(pins.size()); }

    // --- comparisons
    bool Equals(const CFootPrint& other) const;
    bool PinsEqual(const CFootPrint& other) const;
    bool PinsEqualShifted(const CFootPrint& other) const;
    // Whether the other footprint is the same land pattern, possibly turned: the rotation that
    // turns it onto this one (thousandths of a degree) and, on no, the first difference met.
    bool Compare(const CFootPrint& other, int& rotation, bool baseName, std::string& message) const;
    // Every pin's transform and aperture agree once the other is turned by the rotation.
    bool ComparePins(const CFootPrint& other, int rotation, std::string& message) const;

    // --- small operations
    void ResetPasteCaches();
    void ResetPinStates();
    void ResetExportDCodes();
    void SetFixedGap(STRID shapeSet, int gap, int pinA, int pinB);
    bool RemoveFixedGap(STRID shapeSet, int pin);
    // Moves the paste items of each fixed gap of the set so that their gap becomes the fixed one.
    // Each item comes with its pin's index; the last entry of a pin counts.
    void ApplyFixedGaps(const std::vector<CPinItem>& electrical, const std::vector<CPinItem>& paste,
                        STRID shapeSet) const;
    // The aperture list the pins' D-codes refer to: the library's table's, else the design's.
    CApertureList& GetApertures() const;
    CLayerTable* GetApertureTable() const;

    // --- services (their own sources)
    CDevice* FindDeviceByName(const std::string& name) const;
    CDevice* FindDeviceById(int number) const;
    CDevice* FindDeviceByPartNumber(const std::string& text) const;
    CDevice* FindDeviceByPrefix(const std::string& text) const;
    CDevice* GetDeviceAt(int n) const;
    int CountDevices() const;
    const CPin& GetPin(int index) const;
    TPt<int> GetPinLocation(int index) const;
    int FindPinIndex(const CPin& pin) const;
    int FindPinByItem(const CDbItem* item) const;
    const CPin* FindPinAtPoint(const TPt<int>& p) const;
    bool IsPinThroughHole(int index) const;
    // Some pin is through-hole (the part needs paste and pads on both sides).
    bool HasThroughHolePin() const;
    TPt<int> GetPinCellSize(int index) const;
    int FirstSelectedPin() const;
    int NextSelectedPin(int index) const;
    int CountSelectedPins() const;
    void InvertPinSelection();
    TRct<int> GetPinExtents() const;
    TRct<int> GetPinCentreExtents() const;
    TRct<int> GetPinCentreExtentsAt(const TPt<int>& p, int angle) const;
    TRct<int> GetOutlineExtents() const;
    TRct<int> GetExtents() const;
    bool IsOutlineDefault() const;
    int GetMountType();
    const char* GetMountTypeName();
    int GetPitch();
    int GetMinPinClearance();
    int GetRowNeighbourGap(int index) const;
    int GetColumnNeighbourGap(int index) const;
    int GetFarthestPinPair(int& second) const;
    double GetMinPadArea() const;

    // --- geometry (their own sources)
    TPt<int> MoveOriginToPinOne(bool moveAll);
    void MirrorPins(bool mirror);
    void Mirror();
    void UnmirrorPinApertures();
    void Rotate(int angle);
    void ReversePinOrder();
    int FarthestPinFromFirst() const;
    int FirstPinSpan(int& index) const;
    int MinPinDistance() const;
    int MaxPinPadSize() const;
    int MaxPinSize() const;
    int MaxPinNameLength() const;
    int GetPinSide(int index);
    void SetDefaultOutline();
    void SetDefaultRefDesLocation();
    void UpdateCentroid();
    void UpdateApertureRange();
    int GetSymmetryAngle();
    // Puts the flashes into pin order: each pin, placed at the angle (x negated first for flashes on
    // bottom-side layers unless new bottom parts stay unmirrored), takes the nearest unused flash
    // within the tolerance, the centres of the pins' and the flashes' extents laid on each other.
    // False and the list unchanged when a pin finds none (a null entry never counts as a flash).
    bool OrderFlashesByPins(std::vector<CDbItem*>& flashes, int angle) const;
    void PrepareExportDCodes();
    void DuplicateShapeSet(STRID source, STRID target);
    int CountRoundPins() const;
    int CountRectangularPins() const;

    // --- pin patterns, sides and order (their own sources)
    // Arrangement code of the pins (0 none, 1 two columns, 2 two rows, 3-5 four sides, 6-8 grid,
    // 9 one row, 10 one column, 11 diamond of four, 12 three pins off a line with an apex over the
    // middle of the other two); rotation receives the base rotation.
    int GetPinPattern(const std::vector<CPin>& pinSet, int& rotation) const;
    int GetOwnPinPattern(int& rotation) const;
    bool IsGridPattern() const;
    // Side of pin index from the pin-centre rectangle and its centre alone.
    int GetPinSideCode(const TRct<int>& rect, const TPt<int>& centre, int index) const;
    // Computes the side code of every pin.
    void ClassifyPinSides();
    // The side rule by the pin-centre rectangle's edges; false when it does not decide.
    // The side rule of round pins mixed with square, rectangular or oblong ones (these even and at
    // least six): sides by the box of the latter; false when it does not decide.
    bool ClassifyRectangularPinSides();
    bool ClassifyByEdges(const TRct<int>& pinCentres);
    // The side rule by the inner edges of the outermost pads (footprints of up to 100 pins).
    bool ClassifyByPadExtents();
    // Puts the pins into the order of their arrangement (names by pattern when asked); false and
    // the footprint unchanged when no order is found.
    bool OrderPinsByPattern(bool nameByPattern);
    // The builders' last step: mirrored back for the bottom side, then ordered, else only the
    // origin moved to pin 1.
    void OrderBuiltPins(bool nameByPattern, bool bottomSide);

    // --- naming, pin names and labels (their own sources)
    std::string GetDefaultName();
    std::string GetPinName(int index) const;
    void Rename(const std::string& newName);
    void NumberPinNames();
    std::string MakeUniqueName(const std::string& text) const;
    bool CheckUniquePinNames(CAnalysisErrorList& errors, int length) const;
    bool ApplyNamingScheme(int scheme);
    void SetGridPinName(int index, const CPin& source, int row, int column, bool rowFirst, const std::string& letters);
    bool PinLabelsFit(IPinLabelCanvas& dc);
    void DrawPinNames(IPinLabelCanvas& dc, const TPt<int>* offset, const CTransform* transform, bool inverse);

    int32_t kind = FP_KIND_FOOTPRINT;
    // (the property list is the CPropertyManager base: made on the first property)
    int32_t number = 0;
    std::string name;
    std::string pinOneName;
    std::string pinOneOrientation;
    int32_t height = 0;
    std::string comment;
    CFootPrintDrawing assembly;
    CFootPrintDrawing silkscreen;
    TPt<int> centroid;
    TPt<int> insertionPoint;  // (0, 0): not set
    TPt<int> refDesLocation;  // (0, 0): not set
    CPolygon outline;
    std::vector<CPin> pins;  // pin indices are places in this array; pin 1 is the first
    std::vector<std::unique_ptr<CDevice>> devices;
    std::uint8_t deleted = 0;
    std::uint8_t selected = 0;
    std::uint8_t expanded = 0;
    std::uint8_t originMoved = 0;
    std::uint8_t used = 0;
    std::uint8_t deferTwoPin = 0;
    std::uint8_t mirrored = 0;
    std::uint8_t merged = 0;
    std::uint8_t singleColumn = 0;
    std::uintptr_t stopSearch = 0;
    int32_t symmetryAngle = -1;  // -1: not computed
    int32_t accumulatedRotation = 0;
    int32_t largestApertureSize = 0;
    int32_t smallestApertureSize = 0;
    int32_t outlineOffset = 0;
    int32_t tolerance = FP_DEFAULT_TOLERANCE;
    int32_t pinLabelFit = 2;  // 1 fits, 0 not, 2 not computed
    int32_t minPinClearance = INT32_MAX;  // INT32_MAX: not computed
    int32_t pitch = INT32_MAX;
    int32_t mountTypeClass = 3;  // 3: not computed
    CFootPrintLibrary* library = nullptr;
    CPasteShapeTable pasteShapes;
    int32_t pasteAssignedCount = -2;  // -2 not computed, -1 all pins
    STRID pasteAssignedSet = 0;
    std::int64_t createdTime = 0;
    std::int64_t modifiedTime = 0;
    std::vector<CFixedGap> fixedGaps;
    StepDataList stepData;
};

// ---------------------------------------------------------------------------------------
// the library

class CFootPrintLibrary {
public:
    explicit CFootPrintLibrary(CLayerTable* owner = nullptr);
    // A copy of a whole library: every footprint kept with its numbers, the shape sets copied.
    CFootPrintLibrary(const CFootPrintLibrary& source);
    CFootPrintLibrary& operator=(const CFootPrintLibrary&) = delete;
    ~CFootPrintLibrary();

    // Empties the library (shape sets first, then every footprint) and fills it from the source.
    void Assign(const CFootPrintLibrary& source);
    // Deletes every shape set, then every footprint.
    void Clear();
    // A new footprint with the defaults, added in name order.
    CFootPrint* NewFootPrint();
    // Inserts before the first footprint whose name compares greater and sets its library.
    CFootPrint* AddFootPrint(std::unique_ptr<CFootPrint> footprint);
    // Takes the footprint out of the list when it is there and deletes it.
    void RemoveFootPrint(CFootPrint* footprint);
    // Takes the footprint out of the list without deleting it; null when it is not there.
    std::unique_ptr<CFootPrint> DetachFootPrint(CFootPrint* footprint);
    // After a rename: the footprint moved to its place in name order.
    void Resort(CFootPrint* footprint);

    // Exact, case-sensitive; deleted footprints are skipped.
    CFootPrint* FindFootPrintByName(const std::string& name) const;
    // Null at once for a number above the highest issued; deleted footprints are skipped.
    CFootPrint* FindFootPrintById(int number) const;

    void ClearMergedFlags();
    // The pin ordering of every footprint, deleted ones included.
    void OrderAllPins();
    void ResetPasteCaches();
    void InvalidatePasteCache(STRID shapeSet, STRID shape);
    void ResetPinLabelFit();
    CApertureList& GetApertures() const;

    // --- services (their own sources)
    CFootPrint* FindMatchingFootPrint(const CFootPrint& footprint, bool sameBase) const;
    CFootPrint* GetNextFootPrint(const CFootPrint& footprint) const;
    CFootPrint* GetPreviousFootPrint(const CFootPrint& footprint) const;
    CDevice* FindDeviceByName(const std::string& name) const;
    CDevice* FindDeviceById(int number) const;
    CDevice* FindDeviceByPartNumber(const std::string& text) const;
    bool DeviceNameExists(const std::string& name) const;
    bool DevicePartNumberExists(const std::string& text) const;
    void DuplicateShapeSet(STRID source, STRID target);
    bool HasUniqueNames() const;
    void SetPinNumbersFromZero();
    void SetPinNumbersFromOne();
    std::string UniqueFootPrintName(const std::string& base) const;
    std::string MakeFootPrintName(const std::string& text, bool surface, int pinCount) const;
    std::string UniqueDeviceName(const char* base, bool forceNumber) const;
    bool CheckUniquePinNames(CAnalysisErrorList& errors, int length) const;
    // The first footprint (deleted ones skipped) with the component's pin count that has a pin of
    // each component pin's name, lying within the tolerance of it once the first pins are laid on
    // each other, whose pad matches the aperture of the pad the component pin stands on (a pin
    // standing on no pad is matched by place alone); null when none.
    CFootPrint* FindForComponent(CIPCComponent& component, int tolerance) const;

    size_t GetCount() const { return footprints.size(); }
    CFootPrint* GetAt(size_t i) const { return i < footprints.size() ? footprints[i].get() : nullptr; }

    std::vector<std::unique_ptr<CFootPrint>> footprints;
    CLayerTable* owner = nullptr;
    StencilShapeSets shapeSets;

private:
    void RebuildNumberIndex() const;
    // Places in the list by footprint number, checked at every use (a cache).
    mutable std::unordered_map<int, size_t> m_placeByNumber;
};

// ---------------------------------------------------------------------------------------
// the design's library

// The design's library, made on first use; it lives as long as the layer table.
CFootPrintLibrary& GetFootPrintLibrary(CLayerTable& design);
// The design's library when it has one yet; null otherwise.
CFootPrintLibrary* FindFootPrintLibrary(const CLayerTable& design);
