#pragma once
// The board database's common bases: CDbBase (class code, the Do property protocol, extents,
// drawing, hit tests, the AddChild overloads), CDbObj (flags and layer), CNamedEntity (name and
// user properties) and CPlaceable (placement and polarity).
//
// Ownership: a reader makes objects with new and hands each to its domain
// (CPcbDomain::AddObject), which frees each exactly once. Child lists and copies only point.
#include <climits>
#include <cstdint>
#include <string>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "pxdb/PxdbExport.h"

class CViewport;

namespace pxdb {

class CDbBase;
class CDbObj;
class CNamedEntity;
class CPlaceable;
class CPcbDomain;
class CContext;
class CPropertyList;
class CUserProp;
class CInstance;
class CBoard;
class CImage;
class CSlot;
class CWell;
class CCutout;
class COutline;
class COutlineObj;
class CNet;
class CNetPad;
class CReferenceNet;
class CComp;
class CFamily;
class CDeviceValue;
class CDeviceDesc;
class CDevice;
class CDevicePin;
class CPackage;
class CPackageBody;
class CPackagePin;
class CSchSymbol;
class CSchSymbolPin;
class CFootprint;
class CFootprintPin;
class CPadStack;
class CHole;
class CSimpleHole;
class CLayerSwap;
class CLayerSet;
class CSingleLayer;
class CBarrelDef;
class CBarrel;
class CShape;
class CText;
class CStdFont;
class CPolygon;
class CPolyCrn;
class CPrimitive;
class CProfile;
class CFillContext;
class CLineContext;
class CGenCAMComment;
class CGenCAMEnterprise;
class CGenCAMPerson;
class CGenCAMSchedule;
class CGenCAMHeader;
class CGenCAMHeaderItem;
class CNamedDbList;

// Class codes answered by GetClass.
enum DbClass : int {
    DBC_NONE = 0,
    DBC_DBOBJ = 2,
    DBC_PROPERTYLIST = 3,
    DBC_PLACEABLE = 5,
    DBC_APERTURE = 6,
    DBC_HOSTINFO = 7,
    DBC_GENCAMHEADERITEM = 8,
    DBC_GENCAMHEADER = 9,
    DBC_GENCAMSCHEDULE = 10,
    DBC_GENCAMPERSON = 11,
    DBC_GENCAMENTERPRISE = 12,
    DBC_GENCAMCOMMENT = 13,
    DBC_LINECONTEXT = 14,
    DBC_FILLCONTEXT = 15,
    DBC_PROFILE = 16,
    DBC_CONTEXT = 17,
    DBC_PRIMITIVE = 18,
    DBC_POLYCRN = 19,
    DBC_POLYGON = 20,
    DBC_STDFONT = 21,
    DBC_INSTANCE = 22,
    DBC_TEXT = 23,
    DBC_SHAPE = 24,
    DBC_BARREL = 25,
    DBC_BARRELDEF = 26,
    DBC_LAYER = 27,
    DBC_SINGLELAYER = 28,
    DBC_LAYERSET = 29,
    DBC_DRILLLAYERSET = 30,
    DBC_LAYERSWAP = 31,
    DBC_DRILLTOOL = 32,
    DBC_SIMPLEHOLE = 33,
    DBC_HOLE = 34,
    DBC_PADSTACK = 35,
    DBC_FOOTPRINTPIN = 36,
    DBC_FOOTPRINT = 37,
    DBC_SCHSYMBOLPIN = 38,
    DBC_SCHSYMBOL = 39,
    DBC_PACKAGEPIN = 40,
    DBC_PACKAGEBODY = 41,
    DBC_PACKAGE = 42,
    DBC_FAMILY = 43,
    DBC_DEVICEDESC = 44,
    DBC_DEVICEPIN = 45,
    DBC_DEVICEVALUE = 46,
    DBC_DEVICE = 47,
    DBC_MECHANICAL = 51,
    DBC_COMP = 52,
    DBC_REFERENCENET = 53,
    DBC_TESTNET = 54,
    DBC_NETPAD = 55,
    DBC_NET = 56,
    DBC_SUPPLY = 57,
    DBC_TESTPIN = 58,
    DBC_TESTPROBE = 59,
    DBC_TESTCONNECT = 60,
    DBC_OUTLINEOBJ = 61,
    DBC_OUTLINE = 62,
    DBC_CUTOUT = 63,
    DBC_WELL = 64,
    DBC_KEEPOUT = 65,
    DBC_SLOT = 66,
    DBC_IMAGE = 67,
    DBC_BOARD = 68,
    DBC_PCBDOMAIN = 69,
    DBC_NAMEDDBLIST = 70,
};

// What a Do call does with the property: read it, write it, or count a list.
//  Get   scalar: the value into the carrier. List: the element at the index the carrier's
//        `i` holds (0 = head).
//  Set   scalar: the carrier's value, type- and range-checked. List: appends the carrier's
//        object (or handle); null is refused.
//  Count list: its count as an Int. Refused for a scalar.
// Every refusal (unknown property for the class, wrong carrier type, value out of range,
// read-only field, index past the end) answers false and leaves the object as it was.
enum class DoAction : int { Get = 0, Set = 1, Count = 2 };

// Property identifiers of the Do protocol; one identifier may serve several classes.
enum class PropId : int {
    // Common bases.
    Flags = 1,
    Layer = 2,
    Name = 3,
    UserProps = 4,
    Location = 5,
    Positive = 6,
    SourceId = 7,  // the named entity's 64-bit source identifier
    Context = 8,
    Children = 9,
    Object = 10,
    Objects = 11,
    Props = 12,
    Width = 13,
    Height = 14,
    Thickness = 15,
    Material = 16,
    Barrel = 17,
    Surface = 18,
    MirroredLayer = 19,
    Angle = 20,
    Profile = 21,
    Attachments = 22,
    Polygons = 23,
    NetPads = 24,
    Shapes = 25,
    Pins = 26,
    Device = 27,
    Family = 28,
    Net = 29,
    Value = 30,
    Type = 31,
    DCode = 32,
    Comment = 33,
    MountType = 34,
    Populate = 35,
    Shape = 36,
    Revision = 37,
    Extents = 38,
    // Domain, host information, boards, panels, images.
    LogEntries = 40,
    HostInfo = 41,
    LayerCount = 42,
    Layers = 43,
    ObjectCount = 44,
    Boms = 45,
    HostFormat = 46,
    HostSoftware = 47,
    HostSoftwareVersion = 48,
    OriginationDate = 49,
    LastChangeDate = 50,
    HostUnits = 51,
    HostPrecision = 52,
    HostFileVersion = 53,
    HostStepCount = 54,
    GenCAMHeader = 55,
    NamedLists = 56,
    Consistency = 57,
    StepHeader = 58,  // the panel's step header, as a record pointer
    // Layers and contexts.
    LayerFlags = 60,
    CopperThickness = 61,
    DielectricConst = 62,
    LayerUse = 63,
    RouteDirection = 64,
    RouteWord = 65,
    Selectable = 66,
    SurfaceWord = 67,
    GenCAMLayer = 68,
    MaterialCode = 69,
    ReqSetRefs = 70,
    DrillLayer = 71,
    OriginalLayer = 72,
    SwapWithLayer = 73,
    Color = 74,
    LineContext = 75,
    FillContext = 76,
    Style = 77,
    Length = 78,
    Space = 79,
    EndCap = 80,
    Teardrop = 81,
    WhichEnd = 82,
    ParamA = 83,
    ParamB = 84,
    ParamC = 85,
    Pitch1 = 86,
    Angle1 = 87,
    Pitch2 = 88,
    Angle2 = 89,
    FinishedLMC = 90,
    FinishedMMC = 91,
    StartLMC = 92,
    StartMMC = 93,
    URL = 94,
    LayerFunction = 95,  // the layer function code of the CAD source
    // Pad stacks, holes and geometry.
    Holes = 100,
    Pads = 101,
    Diameter = 102,
    StartLayer = 103,
    EndLayer = 104,
    HoleType = 105,
    Primitive = 106,
    BarrelDef = 107,
    SymbolShape = 108,
    DrillTool = 109,
    ToolNumber = 110,
    ToolWord = 111,
    NonPlated = 112,
    DrillSize = 113,
    FinishedSize = 114,
    MinTol = 115,
    MaxTol = 116,
    MinThickness = 117,
    MaxThickness = 118,
    PlatingReqSet = 119,
    Barrels = 120,
    Graphic = 121,
    InsideDiameter = 122,
    StartAngle = 123,
    SpokeCount = 124,
    SpokeWidth = 125,
    AirGap = 126,
    AirGapEndStyle = 127,
    OuterShape = 128,
    InnerShape = 129,
    RectCornerStyle = 130,
    RectCorners = 131,
    RectRadius = 132,
    AlternatePrimitives = 133,
    AlternateThermal = 134,
    Entity = 135,
    Usage = 136,
    KeepoutType = 137,
    Closed = 138,
    Circle = 139,
    Cutout = 140,
    Corners = 141,
    Arc = 142,
    Clockwise = 143,
    TextWidth = 144,
    TextHeight = 145,
    LineWidth = 146,
    Box = 147,
    FontName = 148,
    // Packages, footprints, devices and components.
    PinOne = 149,
    MaterialContext = 150,
    ConVoltage = 151,
    ConCurrent = 152,
    IsoVoltage = 153,
    CutMode = 154,
    NominalAngle = 155,
    Depth = 156,
    GrooveWidth = 157,
    Target = 158,
    PackageType = 159,
    PackageHeight = 160,
    PackageStandoff = 161,
    CentroidX = 162,
    CentroidY = 163,
    Bodies = 164,
    PinWord = 165,
    PinType = 166,
    PinExit = 167,
    PinTestable = 168,
    PinSide = 169,
    PinShapeCode = 170,
    PinShadow = 171,
    BomItems = 172,
    PinOneOrientation = 173,
    PinOneName = 174,
    InsertionX = 175,
    InsertionY = 176,
    AssemblyPolygons = 177,
    AssemblyMarkings = 178,
    SilkPolygons = 179,
    SilkMarkings = 180,
    FootprintPins = 181,
    PadStack = 182,
    Origin = 183,
    Title = 184,
    PadstackDefRef = 185,
    SymbolPins = 186,
    DriveHigh = 187,
    DriveLow = 188,
    RecvHigh = 189,
    RecvLow = 190,
    OpenInput = 191,
    EdgeSpeed = 192,
    Load = 193,
    DeviceType = 194,
    Package = 195,
    PinFunc = 196,
    CircuitNumber = 197,
    FootprintPin = 198,
    PackagePin = 199,
    Symbol = 200,
    SymbolPin = 201,
    DescType = 202,
    EnterpriseRef = 203,
    PartId = 204,
    PartRevision = 205,
    ValueKind = 206,
    Nominal = 207,
    Minimum = 208,
    Maximum = 209,
    BomItem = 210,
    PartName = 211,
    CompSide = 212,
    CompVariant = 213,
    CompRotation = 214,
    RefDes = 215,
    OldRefDes = 216,
    Footprint = 217,
    AlternateDecal = 218,
    PartHeight = 219,
    Standoff = 220,
    Weight = 221,
    // Nets and test records.
    NetType = 230,
    AccessDesc = 231,
    Comp = 232,
    PinOrPadStack = 233,
    ReferenceNet = 234,
    RefKind = 235,
    GroundReference = 236,
    BiasVoltage = 237,
    LeakageCurrent = 238,
    DwellTime = 239,
    RiseTime = 240,
    FallTime = 241,
    Voltage = 242,
    CurrentLimit = 243,
    Locations = 244,
    ProbeType = 245,
    TipType = 246,
    ProbeAttach = 247,
    ProbeSide = 248,
    ProbeSize = 249,
    RecepticleDepth = 250,
    Spring = 251,
    BunchLabel = 252,
    BunchType = 253,
    TestPin1 = 254,
    TestProbe1 = 255,
    FixElec1 = 256,
    TestPin2 = 257,
    TestProbe2 = 258,
    FixElec2 = 259,
    // Header records.
    Version = 270,
    Dimension = 271,
    GridValue = 272,
    Language = 273,
    AngleUnit = 274,
    Increment = 275,
    Origination = 276,
    SoftwarePackage = 277,
    SoftwareRev = 278,
    CertStatus = 279,
    CertCategory = 280,
    SheetCount = 281,
    HeaderTitle = 282,
    Author = 283,
    Approver = 284,
    ApprovalDate = 285,
    Company = 286,
    Customer = 287,
    Project = 288,
    Security = 289,
    Notes = 290,
    Source = 291,
    Destination = 292,
    HeaderItems = 293,
    Schedules = 294,
    Persons = 295,
    Enterprises = 296,
    Comments = 297,
    ItemType = 298,
    Id = 299,
    FormalName = 300,
    Number = 301,
    StartDate = 302,
    Duration = 303,
    EndDate = 304,
    GivenName = 305,
    FamilyName = 306,
    Position = 307,
    Email = 308,
    Phone = 309,
    Fax = 310,
    Street = 311,
    City = 312,
    Region = 313,
    PostCode = 314,
    Country = 315,
    Url = 316,
    Code = 317,
    Text = 318,
};

// The kind of value a VARIABLE carries.
enum class VarType : std::uint8_t { None, Bool, Int, Double, Str, Object, Point, Rect, Transform, Record };

// The carrier of one property value. `i` carries Bool, Int and Str values (and the index of a
// list Get); `rec` carries records that are not database objects (bills of materials, package
// markings, step repeats).
struct PXDB_API VARIABLE {
    VarType type = VarType::None;
    long long i = 0;
    double d = 0;
    CDbBase* obj = nullptr;
    void* rec = nullptr;
    TPt<int> pt;
    TRct<int> rc;
    CTransform tf;

    static VARIABLE Bool(bool b);
    static VARIABLE Int(long long v);
    static VARIABLE Double(double v);
    static VARIABLE Str(STRID s);
    static VARIABLE Object(CDbBase* o);
    static VARIABLE Point(const TPt<int>& p);
    static VARIABLE Rect(const TRct<int>& r);
    static VARIABLE Transform(const CTransform& t);
    static VARIABLE Record(void* r);
    // The carrier of a list Get: the element's index.
    static VARIABLE Index(int index);
};

// Reports a call of a base operation that the class does not implement (LogError with the
// name of this header and the operation's line).
PXDB_API void ReportBaseCall(int line);

class PXDB_API CDbBase : public CoreBase {
public:
    CDbBase() = default;
    CDbBase(const CDbBase&) = default;
    CDbBase& operator=(const CDbBase&) = default;
    ~CDbBase() override;

    const char* GetClassName() const override { return "CDbBase"; }
    // Not implemented by any class of the database: reported, 0.
    std::size_t SizeOf() const override;

    virtual DbClass GetClass() const;
    virtual bool Do(DoAction action, PropId id, VARIABLE& value);
    virtual void DumpObject(std::string& out) const;
    virtual bool IsInstance() const { return false; }
    virtual STRID GetName() const { return 0; }
    virtual const CContext* GetContext() const { return nullptr; }
    // All four coordinates 0 unless the class knows better.
    virtual void GetExtents(TRct<int>& extents) const;
    // Draws through the database painter (DbPainter.h) in the viewport's current transform.
    virtual void Draw(CViewport* viewport) const;
    // Appends the object's children (pointers; the list does not own them).
    virtual void GetChildren(TList<CDbObj*>& children) const;
    virtual int GetLayer() const { return 0; }
    virtual unsigned GetFlags() const { return 0; }
    // The object's extents meet the rectangle (edges included).
    virtual bool SelectHitTest(const TRct<int>& window) const;
    // The point lies within the object's extents (edges included).
    virtual bool SelectHitTest(const TPt<int>& point) const;

    // The child overloads a class does not accept report the call and drop the child.
    virtual void AddChild(CInstance*);
    virtual void AddChild(CBoard*);
    virtual void AddChild(CImage*);
    virtual void AddChild(CSlot*);
    virtual void AddChild(CWell*);
    virtual void AddChild(CCutout*);
    virtual void AddChild(COutline*);
    virtual void AddChild(COutlineObj*);
    virtual void AddChild(CNet*);
    virtual void AddChild(CNetPad*);
    virtual void AddChild(CReferenceNet*);
    virtual void AddChild(CComp*);
    virtual void AddChild(CFamily*);
    virtual void AddChild(CDeviceValue*);
    virtual void AddChild(CDeviceDesc*);
    virtual void AddChild(CDevice*);
    virtual void AddChild(CDevicePin*);
    virtual void AddChild(CPackage*);
    virtual void AddChild(CPackageBody*);
    virtual void AddChild(CPackagePin*);
    virtual void AddChild(CSchSymbol*);
    virtual void AddChild(CSchSymbolPin*);
    virtual void AddChild(CFootprint*);
    virtual void AddChild(CFootprintPin*);
    virtual void AddChild(CPadStack*);
    virtual void AddChild(CHole*);
    virtual void AddChild(CSimpleHole*);
    virtual void AddChild(CLayerSwap*);
    virtual void AddChild(CLayerSet*);
    virtual void AddChild(CSingleLayer*);
    virtual void AddChild(CBarrelDef*);
    virtual void AddChild(CBarrel*);
    virtual void AddChild(CShape*);
    virtual void AddChild(CText*);
    virtual void AddChild(CStdFont*);
    virtual void AddChild(CPolygon*);
    virtual void AddChild(CPolyCrn*);
    virtual void AddChild(CPrimitive*);
    virtual void AddChild(CContext*);
    virtual void AddChild(CProfile*);
    virtual void AddChild(CFillContext*);
    virtual void AddChild(CLineContext*);
    virtual void AddChild(CGenCAMComment*);
    virtual void AddChild(CGenCAMEnterprise*);
    virtual void AddChild(CGenCAMPerson*);
    virtual void AddChild(CGenCAMSchedule*);
    virtual void AddChild(CGenCAMHeader*);
    virtual void AddChild(CGenCAMHeaderItem*);
    virtual void AddChild(CPlaceable*);
    virtual void AddChild(CNamedDbList*);

    // Sets a boolean property through Do.
    bool SetField(PropId id, bool value);
};

// Flags in bits 0-21 and a layer index of its own. (The layer was once packed into the top ten
// bits of the flag word, which turned layer 512 into -512 while designs hold up to 1023
// layers; it now has a full int, and the flag bits stay where they were.)
class PXDB_API CDbObj : public CDbBase {
public:
    static constexpr unsigned FLAG_MASK = 0x3fffffu;  // bits 0-21
    // Layer numbers a domain gives out: 1 to MAX_LAYER; -1 means none.
    static constexpr int MAX_LAYER = 1023;

    CDbObj() = default;
    CDbObj(const CDbObj&) = default;
    CDbObj& operator=(const CDbObj&) = default;
    ~CDbObj() override;

    const char* GetClassName() const override { return "CDbObj"; }
    DbClass GetClass() const override { return DBC_DBOBJ; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    unsigned GetFlags() const override { return m_flags & FLAG_MASK; }
    int GetLayer() const override { return m_layer; }
    // Keeps the flags.
    void SetLayer(int layer) { m_layer = layer; }
    // Every bit of the mask is set among the flag bits; a mask bit above bit 21 never is.
    bool AllFlagsSet(unsigned mask) const { return (m_flags & mask) == mask; }
    // At least one bit of the mask is set among the flag bits.
    bool AnyFlagsSet(unsigned mask) const { return (m_flags & mask & FLAG_MASK) != 0; }

    // A domain the object's layer and references are checked against: the layer is 0 or -1
    // (none) or a layer the domain has. With `repair`, a bad layer becomes -1. True when valid.
    virtual bool Validate(CPcbDomain* domain, bool repair);

protected:
    // Bits above 21 are dropped.
    void SetFlagBits(unsigned bits, bool on)
    {
        bits &= FLAG_MASK;
        m_flags = on ? (m_flags | bits) : (m_flags & ~bits);
    }

private:
    unsigned m_flags = 0;
    int m_layer = 0;
};

class PXDB_API CNamedEntity : public CDbObj {
public:
    CNamedEntity() = default;
    explicit CNamedEntity(STRID name) : m_name(name) {}
    CNamedEntity(const CNamedEntity&) = default;
    CNamedEntity& operator=(const CNamedEntity&) = default;
    ~CNamedEntity() override;

    const char* GetClassName() const override { return "CNamedEntity"; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    STRID GetName() const override { return m_name; }
    void SetName(STRID name) { m_name = name; }
    // May be null; the domain owns the list (and through it the properties).
    CPropertyList* GetUserPropList() const { return m_props; }
    void SetUserPropList(CPropertyList* props) { m_props = props; }
    // The identifier the source data gave the entity (0 when none).
    long long GetSourceId() const { return m_sourceId; }

private:
    STRID m_name = 0;
    CPropertyList* m_props = nullptr;
    long long m_sourceId = 0;
};

class PXDB_API CPlaceable : public CNamedEntity {
public:
    CPlaceable() = default;
    explicit CPlaceable(STRID name) : CNamedEntity(name) {}
    CPlaceable(const CPlaceable&) = default;
    CPlaceable& operator=(const CPlaceable&) = default;
    ~CPlaceable() override;

    const char* GetClassName() const override { return "CPlaceable"; }
    DbClass GetClass() const override { return DBC_PLACEABLE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    // One unit around the placement origin in x and in y.
    void GetExtents(TRct<int>& extents) const override;
    // A marker at the placement origin.
    void Draw(CViewport* viewport) const override;

    CTransform& GetLoc() { return m_loc; }
    const CTransform& GetLoc() const { return m_loc; }
    bool IsPositive() const { return (m_placeFlags & 1) != 0; }
    void SetPositive(bool on) { m_placeFlags = on ? (m_placeFlags | 1) : (m_placeFlags & ~1); }

private:
    CTransform m_loc;
    std::uint8_t m_placeFlags = 1;
};

}  // namespace pxdb
