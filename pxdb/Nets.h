/*
 * Declares the classes that tie pads, copper and test equipment to nets. They refer to one another
 * by raw pointer: a net lists its pads, a probe lists the pads it is assigned, and a test
 * connection joins two ends made of a pin, a probe and a further placeable. Values are written
 * through Do or AddChild, and the getters only read them back. Objects start with null pointers
 * and zero or default values, so readers must expect links that are not filled in yet.
 */
#pragma once
// Connectivity of the board database: nets with their pads, copper and attachments, reference
// nets, supplies, and the electrical test model (test nets, pins, probes, connections).
#include <cstdint>

#include "pxdb/DbBase.h"

namespace pxdb {

// Named entity holding three separate child lists. It is not a placeable: its position on the
// board comes entirely from its polygons and pads.
class PXDB_API CNet : public CNamedEntity {
public:
    // CNet::Do passes the first and last enumerators as bounds, so the values need to stay
    // contiguous and in order.
    enum NetType : int { NT_SIGNAL = 0, NT_POWER = 1, NT_GROUND = 2, NT_NOCONNECT = 3, NT_UNKNOWN = 4 };
    explicit CNet(STRID name = 0) : CNamedEntity(name) {}
    CNet(const CNet&) = default;
    CNet& operator=(const CNet&) = default;
    ~CNet() override;

    const char* GetClassName() const override { return "CNet"; }
    DbClass GetClass() const override { return DBC_NET; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;
    void GetChildren(TList<CDbObj*>& children) const override;
    using CDbBase::AddChild;
    // Declaring any AddChild here hides the inherited overloads by name; the using-declaration
    // above brings them back for the other child types.
    void AddChild(CNetPad* c) override;
    void AddChild(CReferenceNet* c) override;
    void AddChild(CPolygon* c) override;

    NetType GetNetType() const { return m_type; }
    // The iterators start at the head of the live list, not a copy, and are available only on a
    // non-const net.
    TIter<CPolygon*> GetFirstPoly() { return m_polys.GetFirst(); }
    TIter<CNetPad*> GetFirstNetPad() { return m_pads.GetFirst(); }
    TIter<CDbObj*> GetFirstAttachment() { return m_attachments.GetFirst(); }
    // The first net pad of that name and usage (0: any usage), or null.
    CNetPad* FindPad(STRID name, int usage = 0) const;

private:
    NetType m_type = NT_SIGNAL;
    TList<CPolygon*> m_polys;
    TList<CNetPad*> m_pads;
    // Held as CDbObj* although AddChild accepts only reference nets, so GetFirstAttachment callers
    // have to check the class of what they get.
    TList<CDbObj*> m_attachments;
};

// A placed pad of a net. The usage decides how m_pinOrPadStack is read, so the two fields must be
// kept in agreement.
class PXDB_API CNetPad : public CPlaceable {
public:
    // Usage 2: the pad is a component's footprint pin; every other usage points at a pad stack.
    enum NetPadUsage : int { NPU_NONE = 0, NPU_VIA = 1, NPU_COMPONENT_PIN = 2, NPU_TEST_POINT = 3, NPU_FIDUCIAL = 4 };
    enum AccessDesc : int { AD_NONE = 0, AD_TOP = 1, AD_BOTTOM = 2, AD_BOTH = 3 };
    // The default usage is a via, so a pad built with a name alone expects a pad stack. Usage is
    // narrowed to 16 bits without a range check.
    explicit CNetPad(STRID name = 0, int usage = NPU_VIA) : CPlaceable(name), m_usage((std::int16_t)usage) {}
    // Copying duplicates the pointers, not their targets: both pads then refer to the same
    // component and the same pin or pad stack.
    CNetPad(const CNetPad&) = default;
    CNetPad& operator=(const CNetPad&) = default;
    ~CNetPad() override;

    const char* GetClassName() const override { return "CNetPad"; }
    DbClass GetClass() const override { return DBC_NETPAD; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    // The pad stack's extents through the placement.
    void GetExtents(TRct<int>& extents) const override;
    void Draw(CViewport* viewport) const override;

    int GetAccessDesc() const { return m_access; }
    int GetUsage() const { return m_usage; }
    // Reported when the usage is not 2; the field all the same.
    CComp* GetComp() const;
    // Logs when the usage is not 2, and gives null if the field does not hold a footprint pin.
    CFootprintPin* GetPin() const;
    // Works for any usage and logs nothing, which makes it the accessor to use for geometry.
    const CPadStack* GetPadStack() const;

private:
    std::int16_t m_access = AD_NONE;
    std::int16_t m_usage = NPU_VIA;
    // Meaningful for usage 2. The defaulted destructor does not delete it.
    CComp* m_comp = nullptr;
    // Typed as the common base because it holds either of two classes; the getters recover the
    // real one with dynamic_cast.
    CDbObj* m_pinOrPadStack = nullptr;  // CFootprintPin with usage 2, else CPadStack
};

// A net that another is measured against.
class PXDB_API CReferenceNet : public CDbObj {
public:
    CReferenceNet() = default;
    CReferenceNet(const CReferenceNet&) = default;
    CReferenceNet& operator=(const CReferenceNet&) = default;
    ~CReferenceNet() override;

    const char* GetClassName() const override { return "CReferenceNet"; }
    DbClass GetClass() const override { return DBC_REFERENCENET; }
    // The class has no getters, so the net and the kind are reached only through this call.
    bool Do(DoAction action, PropId id, VARIABLE& value) override;

private:
    CNet* m_net = nullptr;
    int m_kind = 0;  // RefKind: 0 ground, 1 power, 2 shield
};

// Electrical settings for testing a net. It has no name of its own, and the net it stores is the
// ground reference.
class PXDB_API CTestNet : public CDbObj {
public:
    CTestNet() = default;
    CTestNet(const CTestNet&) = default;
    CTestNet& operator=(const CTestNet&) = default;
    ~CTestNet() override;

    const char* GetClassName() const override { return "CTestNet"; }
    DbClass GetClass() const override { return DBC_TESTNET; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    CNet* GetGroundReference() const { return m_ground; }
    double GetBiasVoltage() const { return m_bias; }
    double GetLeakageCurrent() const { return m_leakage; }
    double GetDwellTime() const { return m_dwell; }
    double GetRiseTime() const { return m_rise; }
    double GetFallTime() const { return m_fall; }

private:
    CNet* m_ground = nullptr;
    // All start at 0 and go through Do with no bounds given, so a reader cannot tell an unset
    // value from a real zero.
    double m_bias = 0, m_leakage = 0, m_dwell = 0, m_rise = 0, m_fall = 0;
};

// A named source with a voltage and a current limit, linked to the net it belongs to and to a
// reference net.
class PXDB_API CSupply : public CNamedEntity {
public:
    explicit CSupply(STRID name = 0) : CNamedEntity(name) {}
    CSupply(const CSupply&) = default;
    CSupply& operator=(const CSupply&) = default;
    ~CSupply() override;

    const char* GetClassName() const override { return "CSupply"; }
    DbClass GetClass() const override { return DBC_SUPPLY; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    double GetVoltage() const { return m_voltage; }
    double GetCurrentLimit() const { return m_currentLimit; }
    CNet* GetNet() const { return m_net; }
    CNet* GetReferenceNet() const { return m_refNet; }

private:
    double m_voltage = 0;
    double m_currentLimit = 0;
    // Both nets are plain pointers that may be null, and nothing here requires them to differ.
    CNet* m_net = nullptr;
    CNet* m_refNet = nullptr;
};

// A named pin with a list of locations, which can mix objects of different classes.
class PXDB_API CTestPin : public CNamedEntity {
public:
    explicit CTestPin(STRID name = 0) : CNamedEntity(name) {}
    CTestPin(const CTestPin&) = default;
    CTestPin& operator=(const CTestPin&) = default;
    ~CTestPin() override;

    const char* GetClassName() const override { return "CTestPin"; }
    DbClass GetClass() const override { return DBC_TESTPIN; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    // Every placeable kind is a location.
    using CDbBase::AddChild;
    // Each overload funnels into AddLoc. A new placeable type with its own AddChild in the base
    // needs an override here too, or its objects will not reach m_locs.
    void AddChild(CPlaceable* c) override;
    void AddChild(CInstance* c) override;
    void AddChild(CBoard* c) override;
    void AddChild(CImage* c) override;
    void AddChild(CNetPad* c) override;
    void AddChild(CComp* c) override;
    void AddChild(CDevice* c) override;
    void AddChild(CPackagePin* c) override;
    void AddChild(CSchSymbolPin* c) override;
    void AddChild(CFootprint* c) override;
    void AddChild(CFootprintPin* c) override;
    void AddChild(CHole* c) override;
    void AddChild(CShape* c) override;
    void AddChild(CText* c) override;
    void AddChild(CPrimitive* c) override;
    TIter<CPlaceable*> GetFirstLoc() { return m_locs.GetFirst(); }

private:
    void AddLoc(CPlaceable* c);
    // Order of insertion is kept and duplicates are not filtered, so adding an object twice lists
    // it twice.
    TList<CPlaceable*> m_locs;
};

// A placed probe with its mechanical data and the net pads assigned to it.
class PXDB_API CTestProbe : public CPlaceable {
public:
    // These enumerators name the values of 8-bit fields, so added values must fit in 127. The
    // getters return int rather than the enum type, and callers compare against the names.
    enum ProbeType : int { PRT_UNKNOWN = 0, PRT_SPRING = 1, PRT_FLYING = 2, PRT_BED = 3 };
    enum TipType : int { TT_UNKNOWN = 0, TT_CROWN = 1, TT_SPEAR = 2, TT_CUP = 3, TT_FLAT = 4 };
    enum ProbeAttach : int { PA_UNKNOWN = 0, PA_PAD = 1, PA_VIA = 2, PA_PIN = 3 };
    explicit CTestProbe(STRID name = 0) : CPlaceable(name) {}
    CTestProbe(const CTestProbe&) = default;
    CTestProbe& operator=(const CTestProbe&) = default;
    ~CTestProbe() override;

    const char* GetClassName() const override { return "CTestProbe"; }
    DbClass GetClass() const override { return DBC_TESTPROBE; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    using CDbBase::AddChild;
    // Only net pads are collected here; other child types go to the inherited overloads.
    void AddChild(CNetPad* c) override;

    int GetProbeType() const { return m_probeType; }
    int GetTipType() const { return m_tipType; }
    int GetProbeAttach() const { return m_attach; }
    int GetProbeSize() const { return m_size; }
    int GetRecepticleDepth() const { return m_depth; }
    double GetSpring() const { return m_spring; }
    TIter<CNetPad*> GetFirstNetPad() { return m_pads.GetFirst(); }

private:
    std::int8_t m_probeType = 0;
    std::int8_t m_tipType = 0;
    std::int8_t m_attach = 0;
    // There is no getter for the side; it is read through Do with ProbeSide.
    std::int8_t m_side = 0;  // ProbeSide: 0 top, 1 bottom
    // Size and depth are passed to Do's helper with a minimum of 0 and no explicit maximum.
    int m_size = 0;
    int m_depth = 0;
    double m_spring = 0;
    TList<CNetPad*> m_pads;
};

// One connection with two ends. Members ending in 1 describe the first end and those ending in 2
// the second, with the same three links on each.
class PXDB_API CTestConnect : public CNamedEntity {
public:
    // BT_NONE and BT_COAX serve as the bounds in Do, so a type added after BT_COAX means changing
    // that call.
    enum BunchType : int { BT_NONE = 0, BT_TWISTED = 1, BT_SHIELDED = 2, BT_COAX = 3 };
    explicit CTestConnect(STRID name = 0) : CNamedEntity(name) {}
    CTestConnect(const CTestConnect&) = default;
    CTestConnect& operator=(const CTestConnect&) = default;
    ~CTestConnect() override;

    const char* GetClassName() const override { return "CTestConnect"; }
    DbClass GetClass() const override { return DBC_TESTCONNECT; }
    bool Do(DoAction action, PropId id, VARIABLE& value) override;
    STRID GetBunchLabel() const { return m_bunchLabel; }
    BunchType GetBunchType() const { return m_bunchType; }
    CTestPin* GetTestPin1() const { return m_pin1; }
    CTestProbe* GetTestProbe1() const { return m_probe1; }
    // Declared as CPlaceable* rather than a specific class, so a caller needing more must find out
    // the actual type.
    CPlaceable* GetFixElec1() const { return m_fix1; }
    CTestPin* GetTestPin2() const { return m_pin2; }
    CTestProbe* GetTestProbe2() const { return m_probe2; }
    CPlaceable* GetFixElec2() const { return m_fix2; }

private:
    STRID m_bunchLabel = 0;
    BunchType m_bunchType = BT_NONE;
    // The six links are raw pointers that the destructor leaves alone and a copied connection
    // shares with its source.
    CTestPin* m_pin1 = nullptr;
    CTestProbe* m_probe1 = nullptr;
    CPlaceable* m_fix1 = nullptr;
    CTestPin* m_pin2 = nullptr;
    CTestProbe* m_probe2 = nullptr;
    CPlaceable* m_fix2 = nullptr;
};

}  // namespace pxdb
