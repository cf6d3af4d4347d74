// Test coupons: the base every coupon type derives from, the type and usage tables they share, and
// the helpers that turn a coupon into requirement-set entries and back. A coupon draws only into
// its coupon design (CouponDesign.h), never into the board.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "core/TRct.h"
#include "pxdb/stackup/ReqSet.h"

struct CIpc2581Options;
class CCouponDesign;
class CLayer;
class CLayerTable;
struct tagCOUPONTEXT;
struct tagFILEFORMAT;

// ---- Coupon types -------------------------------------------------------------------------------

enum CouponType : int {
    kCouponZ = 0,
    kCouponD = 1,
    kCouponPropagatedD = 2,
    kCouponCitc = 3,
    kCouponInvalid = 4,
};
// "Z Coupon", "D Coupon", "Propagated D Coupon", "CITC Coupon"; "<Invalid>" for any other number.
const char* CouponTypeName(int type);
// 0-3 for the four names (exact), 4 for anything else.
int CouponTypeFromName(std::string_view name);
int CouponTypeFromName(STRID name);
// The type named by a requirement set's first entry when that is a general entry; 4 otherwise.
int CouponTypeOfReqSet(const pxdb::CReqSet& reqSet);

// ---- Layer usages -------------------------------------------------------------------------------

enum CouponUsage : int {
    kUsageTopSignalConnect = 0,
    kUsageTopPlaneConnect = 1,
    kUsageBottomSignalConnect = 2,
    kUsageBottomPlaneConnect = 3,
    kUsageInnerSignalConnect = 4,
    kUsageInnerPlaneConnect = 5,
    kUsageSignal = 6,
    kUsagePlane = 7,
    kUsageSignalNoPads = 8,
    kUsagePlaneNoPads = 9,
    kUsageUnused = 10,
    kUsageInvalid = 11,  // a name outside the table; Check reports it
    kUsageCount = 11,
};
// The table's name; "" for 11 and any other number.
const char* CouponUsageName(int usage);
// 0-10 for a name of the table (exact), 11 for anything else.
int CouponUsageFromName(std::string_view name);
// Whether the usage draws pads by default; 6 and 7 from the settings ("Create Coupon",
// "Generate Signal Layer Pads" and "Generate Positive Plane Pads", default 1).
bool UsageGeneratesPads(int usage);
// Writes the setting behind usages 6/8 or 7/9; other usages are ignored.
void SaveUsagePadDefault(int usage, bool flag);
inline bool IsConnectUsage(int u) { return u >= 0 && u <= 5; }
inline bool IsTopConnectUsage(int u) { return u == 0 || u == 1; }
inline bool IsBottomConnectUsage(int u) { return u == 2 || u == 3; }
inline bool IsInnerConnectUsage(int u) { return u == 4 || u == 5; }
inline bool IsNonConnectUsage(int u) { return u >= 6 && u <= 9; }
inline bool IsPlaneUsage(int u) { return u == 1 || u == 3 || u == 5 || u == 7 || u == 9; }
inline bool IsSignalUsage(int u) { return u == 0 || u == 2 || u == 4 || u == 6 || u == 8; }
bool AreUsagesCompatible(int a, int b);

// A coupon signal layer: type Top, Inner, Bottom or Plane Pos.
bool IsCouponSignalLayer(const CLayer& layer);
bool IsCouponSignalLayerNumber(const CLayerTable& design, int n);
// The layer, or null when n is not a valid layer number of the table.
CLayer* GetLayerIfValid(const CLayerTable& design, int n);

// One coupon signal layer of a CITC, D or propagated D coupon.
struct SCouponLayerInfo {
    bool generatePads = false;
    int layer = -1;  // -1: the referenced layer name was not found
    int usage = kUsageSignal;
    int usage2 = kUsageSignal;  // the second net's usage (propagated D coupon)
};
// A reference to design layer n: usages Signal, or Plane for a Plane Pos layer; no pads.
SCouponLayerInfo NewLayerInfo(const CLayerTable& design, int n);
// which 0 sets usage (and generatePads from UsageGeneratesPads), 1 sets usage2; false when the
// value was already that.
bool SetLayerUsage(SCouponLayerInfo& info, int which, int usage);
// A signal-layer row of the CITC and D pages: column 0 the layer's name, 1 its usage, 2 "Yes" or
// "No" for its pads; empty for any other column.
std::string CouponLayerRowText(const CLayerTable& design, const SCouponLayerInfo& row, int column);
// Where the usage stands in a usage chooser's entries; 0 when it is not among them.
int UsageChoiceIndex(const std::vector<int>& choices, int usage);

// ---- Messages -----------------------------------------------------------------------------------

// Appends one blank when the message is not empty, then the sentence.
void AppendMessage(std::string& message, std::string_view sentence);
// true when 0 < a <= b.
inline bool IsPositiveAtMost(long long a, long long b) { return 0 < a && a <= b; }
// A length in the display units, as the coupon messages show it.
std::string FormatCouponLength(int length);

// ---- Text settings ------------------------------------------------------------------------------

// Section "Create Coupon", values "<type> Char Line Width", "... Char Width", "... Char Height",
// "... Char Spacing" (thousandths, written rounded). Unusable stored values read as the defaults.
void ReadCouponTextSettings(tagCOUPONTEXT& text, const char* typeName);
bool WriteCouponTextSettings(const tagCOUPONTEXT& text, const char* typeName);

// ---- Requirement-set properties -----------------------------------------------------------------
// Each Add... appends a property named `name` to the entry. Lengths are written in millimetres
// when the display is metric, else in inches.

void AddLengthProperty(pxdb::CReqSetEntry& entry, int length, const char* name);
void AddNumberProperty(pxdb::CReqSetEntry& entry, long long n, const char* name);
void AddAngleProperty(pxdb::CReqSetEntry& entry, int angle, const char* name);
void AddTextProperty(pxdb::CReqSetEntry& entry, std::string_view text, const char* name);
void AddYesNoProperty(pxdb::CReqSetEntry& entry, bool flag, const char* name);
// Nothing is added when n is not a valid layer of the design (returns false).
bool AddLayerProperty(pxdb::CReqSetEntry& entry, const CLayerTable& design, int layer, const char* name);
bool AddUsageProperty(pxdb::CReqSetEntry& entry, const CLayerTable& design, int layer, int usage,
                      const char* name);
void AddCopiedProperty(pxdb::CReqSetEntry& entry, const pxdb::CReqSetProperty& value, const char* name);

// Reading: every value from a design file or an import is bounded here.
// A length in database units: millimetres or inches by the unit code, 0 for another unit, an
// unset value or one outside the 32-bit range.
int PropertyToDbUnits(const pxdb::CReqSetProperty& p);
// Rounded half away from zero and clamped to [lo, hi]; `fallback` for an unset or non-finite value.
int PropertyToInt(const pxdb::CReqSetProperty& p, int lo = INT_MIN, int hi = INT_MAX, int fallback = 0);
// Thousandths of a degree, truncated; 0 when unset or out of range.
int PropertyToAngle(const pxdb::CReqSetProperty& p);
bool PropertyIsYes(const pxdb::CReqSetProperty& p);
// The property's text ("" when it has none).
std::string PropertyText(const pxdb::CReqSetProperty& p);
// The first layer whose name equals the property's layer name, or -1.
int FindLayerByPropertyName(const CLayerTable& design, const pxdb::CReqSetProperty& p);
// The property's name as text.
std::string_view PropertyName(const pxdb::CReqSetProperty& p);

// "Layer Reference" entries: with singleNet "Usage" and "Generate Pads", else "Net 1 Usage" (usage2)
// and "Net 2 Usage" (usage). Appended to the set; null when the layer is not valid.
pxdb::CReqSetEntry* MakeLayerReferenceEntry(pxdb::CReqSet& set, const SCouponLayerInfo& info,
                                            const CLayerTable& design, const char* entryName, bool singleNet);
SCouponLayerInfo ReadLayerReference(const pxdb::CReqSetEntry& entry, const CLayerTable& design);

// The design's coupon requirement sets removed (deleted) from the list; returns how many.
int RemoveCouponSpecs(TList<pxdb::CReqSet*>& reqSets);

// ---- The base -----------------------------------------------------------------------------------

class CCoupon {
public:
    // A new coupon (id > 0) is named "<type name> <id>", exports "<name>.xml" into folder
    // "<name>"; with id -1 the names stay empty for the constructor from a requirement set.
    CCoupon(int id, CCouponDesign* design, int type);
    CCoupon(const CCoupon&) = delete;
    CCoupon& operator=(const CCoupon&) = delete;
    virtual ~CCoupon();

    // Drop references to generated items (all, or those of one layer).
    virtual void ForgetItems() {}
    virtual void ForgetLayerItems(CLayer* /*layer*/) {}
    // Runs Check and keeps its result in valid.
    virtual bool Validate();
    // A coupon that drills thru holes takes the NC layer and answers true.
    virtual bool SetThruHoleLayer(int /*layer*/) { return false; }
    // Empties every non-empty layer of the coupon design.
    virtual void ClearLayers();
    virtual int GetType() const = 0;
    bool IsType(int type) const { return type == GetType(); }
    const char* GetTypeName() const { return CouponTypeName(GetType()); }
    // Empties message and appends one sentence per problem; true when none.
    virtual bool Check(std::string& message) = 0;
    // Draws the coupon into the coupon design; false when the check failed (its message drawn
    // instead). May throw CCommandAbortException ("Unable to define aperture").
    virtual bool Generate() = 0;
    // Appends one requirement set named `name` describing the coupon; returns it (owned by the list).
    virtual pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) = 0;
    virtual bool UsesLayer(int layer) = 0;

    // false when the name is unchanged; export names that still begin with the old name follow it.
    bool SetName(const char* newName);
    // The export names, or "Invalid Format" when Check fails.
    std::string GetExportFolderText();
    std::string GetExportFileNameText();

    // The identity entry: a general entry named after the type with "Coupon Id", "Export File
    // Name" and "Export File Folder", appended to a new set named `name` that is appended to the
    // list. The type adds its own properties and entries after it.
    pxdb::CReqSet* BeginStoredSet(TList<pxdb::CReqSet*>& reqSets, pxdb::CReqSetEntry** identity);
    // Reads name, id and export names from a set written by BeginStoredSet; the identity entry (null
    // when the first entry is not the type's general entry).
    pxdb::CReqSetEntry* ReadIdentity(const pxdb::CReqSet& reqSet);

    // Part of drawing and export (CouponExport.cpp).
    // Writes the message into the outline on the layer, in as few lines as fit.
    void DrawErrorText(CLayer* layer, const std::string& message, const TRct<int>& outline);
    // Moves the coupon design so the lower-left of the border layer lies at (0, 0).
    void MoveToOrigin();
    // Generates and writes each non-empty layer into parentFolder/<safe exportFolder>; false when
    // the folder cannot be made or any layer fails (reason in error).
    bool ExportGerberNC(const std::string& parentFolder, const tagFILEFORMAT& gerberFormat,
                        const tagFILEFORMAT& ncFormat, std::string* error = nullptr);

    // Generates the coupon and writes it as the IPC-2581 file parentFolder/<safe exportFileName>;
    // false when the name is not usable or the file was not written (reason in error; the file
    // that was there stays).
    bool ExportIpc2581(const std::string& parentFolder, const CIpc2581Options& options, std::string* error = nullptr);

    CCouponDesign* Design() const { return design; }
    CLayerTable& Layers() const;

    int id = -1;
    bool valid = true;
    CCouponDesign* design = nullptr;
    std::string name;
    std::string exportFileName;
    std::string exportFolder;
};

// The type's own constructor from a requirement set; registered by each type so that the dialog,
// the fuzz target and the tests build coupons without knowing the classes.
using CouponFromStoredFn = CCoupon* (*)(CCouponDesign* design, const pxdb::CReqSet& reqSet);
using NewCouponFn = CCoupon* (*)(int id, CCouponDesign* design);
struct SCouponFactory {
    CouponFromStoredFn fromStored = nullptr;
    NewCouponFn create = nullptr;
};
// The factory of a type 0-3 (both null while that type is not built).
const SCouponFactory& CouponFactory(int type);
// A coupon of the type named by the set's first entry, or null (unknown type or no factory).
CCoupon* CouponFromStored(CCouponDesign* design, const pxdb::CReqSet& reqSet);
