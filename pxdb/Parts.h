/*
 * Declares part classes whose data is private and reached in two ways: inline accessors handle
 * much of it directly, and the virtual Do handles it by property id. The objects refer to each
 * other in a chain: a component points to its device and footprint, a device to its package,
 * family and pins, and a device pin to its package, footprint and symbol pins. These relations are
 * raw pointers, held singly or in lists; single pointers start null and string ids start at 0.
 * Copying is member by member except in CPackagePin, which copies selected bits.
 */
#pragma once
// The part model of the board database: packages with bodies and pins, footprints with pins,
// outlines and markings, schematic symbols, device families, devices with pins, descriptions and
// values, placed components and mechanical parts.
#include <cstdint>

#include "pxdb/DbBase.h"

namespace pxdb {

// A forward declaration is enough because this header handles CBomItem by pointer only. Code that
// looks inside one needs pxdb/Bom.h.
class CBomItem;

// The body of a part as devices refer to it. It has a name but, unlike CFootprint, is not a
// CPlaceable. A copy takes over the target pointer, so it shares the target shape with the
// original.
class PXDB_API CPackage : public CNamedEntity {
public:
    // The values run from 0 to 5 without a gap. Do passes only the two ends as limits, so a gap
    // would not be caught by them.
    enum PackageType : int { PT_OTHER = 0, PT_SMD = 1, PT_THROUGH_HOLE = 2, PT_BGA = 3, PT_CHIP = 4, PT_MIXED = 5 };
    explicit CPackage(STRID name = 0) : CNamedEntity(name) {}
    // Declaring the copy operations and the destructor suppresses the implicit move operations, so
    // moving such an object copies it. The other classes declared in this pattern behave the same
    // way.
    CPackage(const CPackage&) = default;
    CPackage& operator=(const CPackage&) = default;
    ~CPackage() override;

    const char* GetClassName() const override { return "CPackage"; }
    DbClass GetClass() const override { return DBC_PACKAGE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    using CDbBase::AddChild;
    // Overriding some AddChild overloads hides the inherited ones from name lookup. The
    // using-declaration brings them back, so a call with another child type still compiles and
    // reaches the base version.
    void AddChild(CPackageBody* c) override;
    void AddChild(CPackagePin* c) override;

    CShape* GetTarget() const { return m_target; }
    PackageType GetPackageType() const { return m_type; }
    int GetPackageHeight() const { return m_height; }
    int GetPackageStandoff() const { return m_standoff; }
    // Built anew from two integers on each call, so changing the returned point does not move the
    // centroid.
    TPt<int> GetCentroid() const { return TPt<int>(m_centroidX, m_centroidY); }
    // Not const, like the other GetFirst methods here, so a list cannot be walked through a const
    // object.
    TIter<CPackageBody*> GetFirstBody() { return m_bodies.GetFirst(); }
    TIter<CPackagePin*> GetFirstPin() { return m_pins.GetFirst(); }

private:
    CShape* m_target = nullptr;
    PackageType m_type = PT_OTHER;
    int m_height = 0;
    int m_standoff = 0;
    int m_centroidX = 0;
    int m_centroidY = 0;
    TList<CPackageBody*> m_bodies;
    TList<CPackagePin*> m_pins;
};

// Makes one shape usable as a child of CPackage. The shape pointer is all it adds to CDbObj, and
// it may be null.
class PXDB_API CPackageBody : public CDbObj {
public:
    explicit CPackageBody(CShape* shape = nullptr) : m_shape(shape) {}
    CPackageBody(const CPackageBody&) = default;
    CPackageBody& operator=(const CPackageBody&) = default;
    ~CPackageBody() override;

    const char* GetClassName() const override { return "CPackageBody"; }
    DbClass GetClass() const override { return DBC_PACKAGEBODY; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    CShape* GetShape() const { return m_shape; }

private:
    CShape* m_shape = nullptr;
};

// Packs the pin's type and exit as signed fields into one word and keeps the pin-one mark in the
// inherited flags. The getters here unpack what Do packs, and the two hand-written copy operations
// use a mask over both fields, so a change of the layout has to be made in all of these places.
class PXDB_API CPackagePin : public CPlaceable {
public:
    // Pin one is flag bit 0 of the object.
    static constexpr unsigned PIN_ONE = 1;

    explicit CPackagePin(STRID name = 0) : CPlaceable(name) {}
    // The pin word as a file holds it: type in bits 0-7, exit in bits 8-14.
    CPackagePin(STRID name, std::uint32_t pinWord) : CPlaceable(name), m_pinWord(pinWord) {}
    // Copies type, exit and the testable bit field by field; the rest of those words stays
    // zero in the copy.
    CPackagePin(const CPackagePin& o);
    CPackagePin& operator=(const CPackagePin& o);
    ~CPackagePin() override;

    const char* GetClassName() const override { return "CPackagePin"; }
    DbClass GetClass() const override { return DBC_PACKAGEPIN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    // The cast to int8_t restores the sign of the low byte: 0x05 gives 5 and 0xfe gives -2.
    int GetPinType() const { return (int)(std::int8_t)(m_pinWord & 0xff); }
    // Shifting left by 17 moves bit 14, the sign of the field, to bit 31 and drops whatever lies
    // above it. The signed shift right by 25 then brings the seven bits down with the sign
    // extended. For example, 0x4000 becomes 0x80000000 and then -64, while 0x3f00 gives 63. The
    // cast has to stay between the shifts: an unsigned right shift would turn -64 into 64.
    int GetPinExit() const { return (int)((std::int32_t)(m_pinWord << 17) >> 25); }
    CShape* GetPinShadow() const { return m_pinShadow; }
    bool IsPinOne() const { return (GetFlags() & PIN_ONE) != 0; }
    // Uses the PinOne property by way of SetField instead of touching the flags here. IsPinOne
    // reads the flag that the PinOne case of Do writes.
    void SetPinOne(bool on) { SetField(PropId::PinOne, on); }

private:
    std::uint32_t m_pinWord = 0;
    std::uint32_t m_testWord = 0;  // bit 0: the pin can be probed
    std::int8_t m_side = 0;  // PinSide: 0 top, 1 bottom, 2 both
    std::int8_t m_shapeCode = 0;  // PinShapeCode: the pad's basic shape in the source
    CShape* m_pinShadow = nullptr;
};

// A marking on a footprint: an aperture, primitive or shape placed at a location.
struct PXDB_API CPackageMarking {
    int usage = 0;
    // A raw pointer, so copies of a marking refer to the same object. It is null in a new marking,
    // and the struct does nothing to keep the object alive.
    CDbBase* object = nullptr;
    TPt<int> location;
    CTransform placement;
};

// Holds the pins, the shapes and the assembly and silk artwork that components refer to through
// GetFootprint. The artwork comes in two forms, polygons by pointer and markings as structs. The
// class declares no AddChild overloads of its own; pins and shapes enter through the FootprintPins
// and Shapes properties, while markings have the direct adders below.
class PXDB_API CFootprint : public CPlaceable {
public:
    explicit CFootprint(STRID name = 0) : CPlaceable(name) {}
    CFootprint(const CFootprint&) = default;
    CFootprint& operator=(const CFootprint&) = default;
    ~CFootprint() override;

    const char* GetClassName() const override { return "CFootprint"; }
    DbClass GetClass() const override { return DBC_FOOTPRINT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    // Answers the virtual query with the stored pointer, which is null until the Context property
    // is set.
    const CContext* GetContext() const override { return m_context; }

    TIter<CFootprintPin*> GetFirstFootprintPin() { return m_pins.GetFirst(); }
    // The first pin of that name, or null.
    CFootprintPin* FindPin(STRID name) const;
    TIter<CDbObj*> GetFirstShape() { return m_shapes.GetFirst(); }
    // Markings are kept by value.
    void AddAssemblyMarking(const CPackageMarking& m) { m_assemblyMarkings.AddTail(m); }
    void AddSilkMarking(const CPackageMarking& m) { m_silkMarkings.AddTail(m); }
    TIter<CPackageMarking> GetFirstAssemblyMarking() { return m_assemblyMarkings.GetFirst(); }
    TIter<CPackageMarking> GetFirstSilkMarking() { return m_silkMarkings.GetFirst(); }
    TIter<CPolygon*> GetFirstAssemblyPolygon() { return m_assemblyPolygons.GetFirst(); }
    TIter<CPolygon*> GetFirstSilkPolygon() { return m_silkPolygons.GetFirst(); }
    // The bill items linked to the footprint (not owned).
    TList<CBomItem*>& GetBomItems() { return m_bomItems; }
    int GetPinOneOrientation() const { return m_pinOneOrientation; }
    STRID GetComment() const { return m_comment; }
    STRID GetPinOneName() const { return m_pinOneName; }
    // X and Y are separate properties, so between the two Set calls the point combines a new
    // coordinate with an old one.
    TPt<int> GetInsertionPoint() const { return TPt<int>(m_insertionX, m_insertionY); }
    int GetHeight() const { return m_height; }

private:
    TList<CBomItem*> m_bomItems;
    int m_pinOneOrientation = 0;
    STRID m_comment = 0;
    // A string id and not a link to the pin. FindPin(GetPinOneName()) gives the pin itself, or
    // null when no pin has that name.
    STRID m_pinOneName = 0;
    int m_insertionX = 0;
    int m_insertionY = 0;
    int m_height = 0;
    TList<CPolygon*> m_assemblyPolygons;
    TList<CPackageMarking> m_assemblyMarkings;
    TList<CPolygon*> m_silkPolygons;
    TList<CPackageMarking> m_silkMarkings;
    CContext* m_context = nullptr;
    TList<CFootprintPin*> m_pins;
    TList<CDbObj*> m_shapes;
};

// One pin of a footprint, with a pad stack and polygons for its copper. Several fields can be
// changed by a direct setter as well as through Do; the setters store at once and do not pass
// through the property path.
class PXDB_API CFootprintPin : public CPlaceable {
public:
    enum PinMountType : int { PM_UNKNOWN = 0, PM_SMT = 1, PM_THROUGH_HOLE = 2, PM_PRESS_FIT = 3 };
    explicit CFootprintPin(STRID name = 0) : CPlaceable(name) {}
    CFootprintPin(const CFootprintPin&) = default;
    CFootprintPin& operator=(const CFootprintPin&) = default;
    ~CFootprintPin() override;

    const char* GetClassName() const override { return "CFootprintPin"; }
    DbClass GetClass() const override { return DBC_FOOTPRINTPIN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

    // The stack is const through this pointer, so users of the pin can read its pads but not alter
    // them. A pin gets other pads by being pointed to another stack.
    const CPadStack* GetPadStack() const { return m_padStack; }
    TIter<CPolygon*> GetFirstPoly() { return m_polys.GetFirst(); }
    // Returns the member itself and not a copy, so writing through the reference moves the origin
    // without a call to SetOrg or Do.
    TPt<int>& GetOrg() { return m_org; }
    void SetOrg(const TPt<int>& p) { m_org = p; }
    PinMountType GetMountType() const { return m_mountType; }
    // Stores the value as given. The MountType property is the route that passes limits.
    void SetMountType(PinMountType t) { m_mountType = t; }
    STRID GetTitle() const { return m_title; }
    void SetTitle(STRID t) { m_title = t; }
    STRID GetPadstackDefRef() const { return m_padstackDefRef; }
    void SetPadstackDefRef(STRID r) { m_padstackDefRef = r; }
    // The drill of a pin whose format gives it with the pads, not as a hole of the stack (0: none).
    int GetDrillSize() const { return m_drillSize; }
    // Anything below 1 is stored as 0, so GetDrillSize returns no negative size: -5 becomes 0 and
    // 300 stays 300.
    void SetDrillSize(int size) { m_drillSize = size > 0 ? size : 0; }

private:
    const CPadStack* m_padStack = nullptr;
    TList<CPolygon*> m_polys;
    TPt<int> m_org;
    PinMountType m_mountType = PM_UNKNOWN;
    STRID m_title = 0;
    STRID m_padstackDefRef = 0;
    // Do has no case for this member. Apart from copying the pin, SetDrillSize is how it changes.
    int m_drillSize = 0;
};

// Keeps pins apart from drawn content. Instances, shapes, texts, polygons and primitives end up
// together in one list in the order they were added, so whoever walks GetFirstShape must expect
// mixed classes.
class PXDB_API CSchSymbol : public CNamedEntity {
public:
    explicit CSchSymbol(STRID name = 0) : CNamedEntity(name) {}
    CSchSymbol(const CSchSymbol&) = default;
    CSchSymbol& operator=(const CSchSymbol&) = default;
    ~CSchSymbol() override;

    const char* GetClassName() const override { return "CSchSymbol"; }
    DbClass GetClass() const override { return DBC_SCHSYMBOL; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    const CContext* GetContext() const override { return m_context; }
    using CDbBase::AddChild;
    void AddChild(CInstance* c) override;
    void AddChild(CSchSymbolPin* c) override;
    void AddChild(CShape* c) override;
    void AddChild(CText* c) override;
    void AddChild(CPolygon* c) override;
    void AddChild(CPrimitive* c) override;

    TIter<CSchSymbolPin*> GetFirstSymbolPin() { return m_pins.GetFirst(); }
    TIter<CDbObj*> GetFirstShape() { return m_shapes.GetFirst(); }

private:
    // Common end of the AddChild overloads other than the one for pins. A null child is dropped
    // there and not stored.
    void AddShape(CDbObj* c);
    CContext* m_context = nullptr;
    TList<CSchSymbolPin*> m_pins;
    TList<CDbObj*> m_shapes;
};

// The pin's position on the symbol comes from CPlaceable. The shape pointer adds its drawing and
// may be null.
class PXDB_API CSchSymbolPin : public CPlaceable {
public:
    explicit CSchSymbolPin(STRID name = 0) : CPlaceable(name) {}
    CSchSymbolPin(const CSchSymbolPin&) = default;
    CSchSymbolPin& operator=(const CSchSymbolPin&) = default;
    ~CSchSymbolPin() override;

    const char* GetClassName() const override { return "CSchSymbolPin"; }
    DbClass GetClass() const override { return DBC_SCHSYMBOLPIN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    CShape* GetShape() const { return m_shape; }

private:
    CShape* m_shape = nullptr;
};

// Electrical figures that can be shared: a CDevice and a single CDevicePin can each point to a
// family. Nothing here decides which one applies when both are set, so code that reads them has to
// choose.
class PXDB_API CFamily : public CNamedEntity {
public:
    enum OpenInput : int { OI_UNKNOWN = 0, OI_HIGH = 1, OI_LOW = 2, OI_FLOAT = 3 };
    enum Load : int { LD_UNKNOWN = 0, LD_TTL = 1, LD_CMOS = 2, LD_ECL = 3, LD_OTHER = 4 };
    explicit CFamily(STRID name = 0) : CNamedEntity(name) {}
    CFamily(const CFamily&) = default;
    CFamily& operator=(const CFamily&) = default;
    ~CFamily() override;

    const char* GetClassName() const override { return "CFamily"; }
    DbClass GetClass() const override { return DBC_FAMILY; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    double GetDriveHigh() const { return m_driveHigh; }
    double GetDriveLow() const { return m_driveLow; }
    double GetRecvHigh() const { return m_recvHigh; }
    double GetRecvLow() const { return m_recvLow; }
    OpenInput GetOpenInput() const { return m_openInput; }
    double GetEdgeSpeed() const { return m_edgeSpeed; }
    Load GetLoad() const { return m_load; }

private:
    // These start at 0, so an unset figure cannot be told from one that was set to 0.
    double m_driveHigh = 0, m_driveLow = 0, m_recvHigh = 0, m_recvLow = 0;
    OpenInput m_openInput = OI_UNKNOWN;
    double m_edgeSpeed = 0;
    Load m_load = LD_UNKNOWN;
};

// The part type behind placed components. Components point to it through GetDevice, so a change
// made here shows in every component that points to this device. Family and package are single
// links and may be null.
class PXDB_API CDevice : public CPlaceable {
public:
    enum DeviceType : int { DT_UNKNOWN = 0, DT_ELECTRICAL = 1, DT_MECHANICAL = 2, DT_DOCUMENT = 3 };
    explicit CDevice(STRID name = 0) : CPlaceable(name) {}
    CDevice(const CDevice&) = default;
    CDevice& operator=(const CDevice&) = default;
    ~CDevice() override;

    const char* GetClassName() const override { return "CDevice"; }
    DbClass GetClass() const override { return DBC_DEVICE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    using CDbBase::AddChild;
    void AddChild(CDeviceValue* c) override;
    void AddChild(CDeviceDesc* c) override;
    void AddChild(CDevicePin* c) override;

    DeviceType GetDeviceType() const { return m_type; }
    CFamily* GetFamily() const { return m_family; }
    CPackage* GetPackage() const { return m_package; }
    TIter<CDevicePin*> GetFirstPin() { return m_pins.GetFirst(); }
    TIter<CDbObj*> GetFirstAttachment() { return m_attachments.GetFirst(); }

private:
    DeviceType m_type = DT_UNKNOWN;
    CFamily* m_family = nullptr;
    CPackage* m_package = nullptr;
    TList<CDevicePin*> m_pins;
    // Holds the values and descriptions added by AddChild. The Attachments property reaches the
    // same list.
    TList<CDbObj*> m_attachments;
};

// Joins a logical pin to its counterparts in the footprint, the package and the schematic symbol.
// The links start null and have a property each, so a reader must expect some to be missing. Its
// own family pointer stands beside the one of the device.
class PXDB_API CDevicePin : public CNamedEntity {
public:
    enum PinFunc : int {
        PF_UNKNOWN = 0,
        PF_INPUT = 1,
        PF_OUTPUT = 2,
        PF_BIDIR = 3,
        PF_POWER = 4,
        PF_GROUND = 5,
        PF_NC = 6
    };
    explicit CDevicePin(STRID name = 0) : CNamedEntity(name) {}
    CDevicePin(const CDevicePin&) = default;
    CDevicePin& operator=(const CDevicePin&) = default;
    ~CDevicePin() override;

    const char* GetClassName() const override { return "CDevicePin"; }
    DbClass GetClass() const override { return DBC_DEVICEPIN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    PinFunc GetPinFunc() const { return m_func; }
    STRID GetCircuitNumber() const { return m_circuit; }
    CFootprintPin* GetFootprintPin() const { return m_footprintPin; }
    CPackagePin* GetPackagePin() const { return m_packagePin; }
    CFamily* GetFamily() const { return m_family; }
    CSchSymbol* GetSymbol() const { return m_symbol; }
    CSchSymbolPin* GetSymbolPin() const { return m_symbolPin; }

private:
    PinFunc m_func = PF_UNKNOWN;
    STRID m_circuit = 0;
    CFootprintPin* m_footprintPin = nullptr;
    CPackagePin* m_packagePin = nullptr;
    CFamily* m_family = nullptr;
    CSchSymbol* m_symbol = nullptr;
    CSchSymbolPin* m_symbolPin = nullptr;
};

// Identifies a part by an enterprise reference, a part id and a revision. CDevice and CMechanical
// accept it as a child, and one device can carry several, told apart by GetDescType.
class PXDB_API CDeviceDesc : public CDbObj {
public:
    enum DeviceDesc : int { DD_UNKNOWN = 0, DD_MANUFACTURER = 1, DD_VENDOR = 2, DD_INTERNAL = 3 };
    CDeviceDesc() = default;
    CDeviceDesc(const CDeviceDesc&) = default;
    CDeviceDesc& operator=(const CDeviceDesc&) = default;
    ~CDeviceDesc() override;

    const char* GetClassName() const override { return "CDeviceDesc"; }
    DbClass GetClass() const override { return DBC_DEVICEDESC; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    DeviceDesc GetDescType() const { return m_type; }
    STRID GetEnterpriseRef() const { return m_enterpriseRef; }
    STRID GetPartId() const { return m_partId; }
    STRID GetPartRevision() const { return m_partRevision; }

private:
    DeviceDesc m_type = DD_UNKNOWN;
    // These are string ids, with 0 standing for a text that has not been set.
    STRID m_enterpriseRef = 0;
    STRID m_partId = 0;
    STRID m_partRevision = 0;
};

// A device's electrical value: its kind and nominal, lowest and highest value.
class PXDB_API CDeviceValue : public CDbObj {
public:
    CDeviceValue() = default;
    CDeviceValue(const CDeviceValue&) = default;
    CDeviceValue& operator=(const CDeviceValue&) = default;
    ~CDeviceValue() override;

    const char* GetClassName() const override { return "CDeviceValue"; }
    DbClass GetClass() const override { return DBC_DEVICEVALUE; }
    // The class has no getters, so its kind and its three numbers are read and written through
    // this method.
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

private:
    int m_kind = 0;  // ValueKind: 0 none, 1 resistance, 2 capacitance, 3 inductance, 4 other
    double m_nominal = 0;
    double m_minimum = 0;
    double m_maximum = 0;
};

// One placement of a device on the board. What placements can share sits behind the device and
// footprint pointers, while the designator, side, variant, populate flag and attachments belong to
// the single component. Attachments are relative to the placement, so moving the component moves
// them in GetExtents and Draw without touching them.
class PXDB_API CComp : public CPlaceable {
public:
    // There is no enumerator for 0, the value m_mountType starts with. GetMountType returns a
    // plain int, and the property is passed without limits, so callers have to expect other
    // numbers than these two.
    enum MountType : int { MT_SMT = 1, MT_THROUGH_HOLE = 2 };
    explicit CComp(STRID name = 0) : CPlaceable(name) {}
    CComp(const CComp&) = default;
    CComp& operator=(const CComp&) = default;
    ~CComp() override;

    const char* GetClassName() const override { return "CComp"; }
    DbClass GetClass() const override { return DBC_COMP; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;
    void GetChildren(TList<CDbObj*>& children) const override;
    using CDbBase::AddChild;
    void AddChild(CInstance* c) override;
    void AddChild(CShape* c) override;
    void AddChild(CText* c) override;
    void AddChild(CPolygon* c) override;

    STRID GetRefDes() const { return m_refDes; }
    STRID GetOldRefDes() const { return m_oldRefDes; }
    CDevice* GetDevice() const { return m_device; }
    CFootprint* GetFootprint() const { return m_footprint; }
    TIter<CDbObj*> GetFirstAttachment() { return m_attachments.GetFirst(); }
    int GetAlternateDecal() const { return m_alternateDecal; }
    CBomItem* GetBomItem() const { return m_bomItem; }
    STRID GetPartName() const { return m_partName; }
    bool IsPopulate() const { return m_populate; }
    int GetMountType() const { return m_mountType; }
    // The bill item and populate flag the design writer links the component to.
    void SetBomItem(CBomItem* item) { m_bomItem = item; }
    // Writes the member directly, as SetBomItem does, without going through Do.
    // SetBomItem(nullptr) unlinks the item.
    void SetPopulate(bool on) { m_populate = on; }
    int GetPartHeight() const { return m_partHeight; }
    int GetStandoff() const { return m_standoff; }
    int GetWeight() const { return m_weight; }

private:
    // Takes the base pointer, so the AddChild overloads share one path and one null check.
    void Attach(CDbObj* c);
    CBomItem* m_bomItem = nullptr;
    int m_partHeight = 0;
    int m_standoff = 0;
    int m_weight = 0;
    STRID m_partName = 0;
    // Starts true, so a component whose flag nobody sets counts as populated.
    bool m_populate = true;
    int m_mountType = 0;
    int m_side = 0;  // CompSide: 0 top, 1 bottom
    int m_variant = 0;  // CompVariant: the assembly variant the placement belongs to
    // Kept beside the inherited placement. GetExtents and Draw use GetLoc() and not this number,
    // so changing it does not turn the part.
    int m_rotation = 0;  // CompRotation: the source's own rotation, thousandths of a degree
    STRID m_refDes = 0;
    STRID m_oldRefDes = 0;
    CDevice* m_device = nullptr;
    CFootprint* m_footprint = nullptr;
    TList<CDbObj*> m_attachments;
    int m_alternateDecal = 0;
};

// A placed part without device, footprint or designator. It takes more kinds of children than
// CComp, and its extents and drawing follow the same rules: the attachments through the placement,
// or the base class's result when there are none.
class PXDB_API CMechanical : public CPlaceable {
public:
    explicit CMechanical(STRID name = 0) : CPlaceable(name) {}
    CMechanical(const CMechanical&) = default;
    CMechanical& operator=(const CMechanical&) = default;
    ~CMechanical() override;

    const char* GetClassName() const override { return "CMechanical"; }
    DbClass GetClass() const override { return DBC_MECHANICAL; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;
    using CDbBase::AddChild;
    void AddChild(CInstance* c) override;
    void AddChild(CDeviceDesc* c) override;
    void AddChild(CHole* c) override;
    void AddChild(CShape* c) override;
    void AddChild(CText* c) override;
    void AddChild(CPolygon* c) override;
    void AddChild(CPrimitive* c) override;

    int GetPartHeight() const { return m_partHeight; }
    int GetStandoff() const { return m_standoff; }
    TIter<CDbObj*> GetFirstAttachment() { return m_attachments.GetFirst(); }

private:
    void Attach(CDbObj* c);
    int m_partHeight = 0;
    int m_standoff = 0;
    // Draw walks this list from the front, so the order in which children are added is the order
    // in which they are drawn.
    TList<CDbObj*> m_attachments;
};

}  // namespace pxdb
