// The DRC results of a CAM350 database kept until the load ends: each "*DRC_ERROR" entry with
// the one or two design objects it points at. At the end every entry finds its items on the
// design and becomes an analysis error of the program.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

class CAnalysisError;
class CDbText;
class CLayer;
class CLayerTable;

namespace cam350 {

struct CDrcConversion;

// An object a DRC entry points at: its layer (a layer-table index) and the entry's reference
// point.
class CDRCErrObj {
public:
    virtual ~CDRCErrObj();
    // The slot, on the object's layer, of the design item the object describes (the first in
    // slot order); -1 for none.
    virtual int FindItem(const CDrcConversion& c) const = 0;
    // 0 a graphic, 1 a pad, 2 a drill.
    virtual int GetObjKind() const = 0;
    // Where the object lies (a pad's or drill's location; the reference point otherwise).
    virtual TPt<int> GetLocation() const { return reference; }
    // A drill's size; 0 for the others.
    virtual int GetDrillSize() const { return 0; }
    // The two ends of a drawn object; false for the others.
    virtual bool GetEnds(TPt<int>& start, TPt<int>& end) const
    {
        (void)start;
        (void)end;
        return false;
    }
    virtual int GetDcode() const { return -1; }

    int layer = -1;
    TPt<int> reference{0, 0};
};

class CDRCErrObjGr : public CDRCErrObj {
public:
    int GetObjKind() const override { return 0; }
    int GetDcode() const override { return dcode; }
    int dcode = -1;
};

class CDRCErrObjGrLine : public CDRCErrObjGr {
public:
    int FindItem(const CDrcConversion& c) const override;
    bool GetEnds(TPt<int>& s, TPt<int>& e) const override
    {
        s = start;
        e = end;
        return true;
    }
    TPt<int> start, end;
};

class CDRCErrObjGrArc : public CDRCErrObjGr {
public:
    int FindItem(const CDrcConversion& c) const override;
    bool GetEnds(TPt<int>& s, TPt<int>& e) const override
    {
        s = start;
        e = end;
        return true;
    }
    TPt<int> start, end, centre;
    int value = 0;
};

class CDRCErrObjGrCirc : public CDRCErrObjGr {
public:
    int FindItem(const CDrcConversion& c) const override;
    TPt<int> centre;
    int radius = 0;
};

class CDRCErrObjGrPoly : public CDRCErrObjGr {
public:
    int FindItem(const CDrcConversion& c) const override;
    std::vector<TPt<int>> points;
    int value = 0;
};

class CDRCErrObjGrText : public CDRCErrObjGr {
public:
    CDRCErrObjGrText();
    ~CDRCErrObjGrText() override;
    int FindItem(const CDrcConversion& c) const override;
    std::unique_ptr<CDbText> text;
};

class CDRCErrObjPad : public CDRCErrObj {
public:
    int FindItem(const CDrcConversion& c) const override;
    int GetObjKind() const override { return 1; }
    TPt<int> GetLocation() const override { return location; }
    int GetDcode() const override { return dcode; }
    TPt<int> location;
    int dcode = -1;
};

class CDRCErrObjDrill : public CDRCErrObj {
public:
    int FindItem(const CDrcConversion& c) const override;
    int GetObjKind() const override { return 2; }
    TPt<int> GetLocation() const override { return location; }
    int GetDrillSize() const override { return size; }
    TPt<int> location;
    int size = 0;
};

// What an entry's conversion needs of the load: the design, aperture sizes, layer types, and the
// items of a layer by place (made once per layer and item type, so that each entry's search looks
// at the items at its points only).
struct CDrcConversion {
    explicit CDrcConversion(CLayerTable& d) : design(d) {}
    CLayerTable& design;
    // The slots, in slot order, of the live items of the type on the layer that have a point
    // (a flash's or drill's location, a draw's or arc's start, a text's location, any polygon
    // corner) at p; empty for a layer the design lacks.
    const std::vector<int>& SlotsAt(int layer, int type, const TPt<int>& p) const;
    // The width and height of a D-code's aperture (0 and 0 when it is not defined).
    void ApertureSize(int dcode, int& w, int& h) const;
    int LayerType(int index) const;

private:
    using Places = std::unordered_map<std::uint64_t, std::vector<int>>;
    mutable std::map<std::pair<int, int>, Places> m_places;
};

// One "*DRC_ERROR" entry. The kind (1-13) decides which object plays the first and the second
// role and what analysis error it gives.
class CDRC {
public:
    explicit CDRC(int kind);
    virtual ~CDRC();
    virtual const CDRCErrObj* GetFirstObj(const CDrcConversion& c) const;
    virtual const CDRCErrObj* GetSecondObj(const CDrcConversion& c) const;
    int GetKind() const { return m_kind; }
    // The analysis error of the entry, or null when an object it needs is missing.
    virtual std::unique_ptr<CAnalysisError> CreateError(const CDrcConversion& c) const;
    virtual bool IsSupported() const { return true; }

    TPt<int> point1{0, 0}, point2{0, 0};
    int tolerance = 0, distance = 0;
    int passId = -1;
    int hairlineDcode = -1;
    std::unique_ptr<CDRCErrObj> object1, object2;

protected:
    // A role: the first object when it is there and the test holds of its layer type, else the
    // second.
    const CDRCErrObj* FirstWhen(bool (*test)(int layerType), const CDrcConversion& c) const;
    const CDRCErrObj* FirstUnless(bool (*test)(int layerType), const CDrcConversion& c) const;

private:
    int m_kind;
};

class CDRCPad2Pad : public CDRC {
public:
    CDRCPad2Pad() : CDRC(1) {}
};
class CDRCTrk2Pad : public CDRC {
public:
    CDRCTrk2Pad() : CDRC(2) {}
    const CDRCErrObj* GetFirstObj(const CDrcConversion& c) const override;
    const CDRCErrObj* GetSecondObj(const CDrcConversion& c) const override;
};
class CDRCTrk2Trk : public CDRC {
public:
    CDRCTrk2Trk() : CDRC(3) {}
};
class CDRCOutline : public CDRC {
public:
    CDRCOutline() : CDRC(4) {}
    const CDRCErrObj* GetFirstObj(const CDrcConversion& c) const override;
    const CDRCErrObj* GetSecondObj(const CDrcConversion& c) const override;
};
class CDRCMinTrk : public CDRC {
public:
    CDRCMinTrk() : CDRC(5) {}
};
class CDRCMinPad : public CDRC {
public:
    CDRCMinPad() : CDRC(6) {}
};
class CDRCRedunPad : public CDRC {
public:
    CDRCRedunPad() : CDRC(7) {}
    bool IsSupported() const override { return false; }
};
class CDRCPadMask : public CDRC {
public:
    explicit CDRCPadMask(int kind = 8) : CDRC(kind) {}
    const CDRCErrObj* GetFirstObj(const CDrcConversion& c) const override;
    const CDRCErrObj* GetSecondObj(const CDrcConversion& c) const override;
};
class CDRCDrlMask : public CDRCPadMask {
public:
    CDRCDrlMask() : CDRCPadMask(9) {}
};
class CDRCDrlPad : public CDRC {
public:
    CDRCDrlPad() : CDRC(10) {}
    const CDRCErrObj* GetFirstObj(const CDrcConversion& c) const override;
    const CDRCErrObj* GetSecondObj(const CDrcConversion& c) const override;
};
class CDRCDrlWOPad : public CDRC {
public:
    CDRCDrlWOPad() : CDRC(11) {}
    bool IsSupported() const override { return false; }
};
class CDRCPadWODrl : public CDRC {
public:
    CDRCPadWODrl() : CDRC(12) {}
};
class CDRCDrlTrk : public CDRC {
public:
    CDRCDrlTrk() : CDRC(13) {}
    const CDRCErrObj* GetFirstObj(const CDrcConversion& c) const override;
    const CDRCErrObj* GetSecondObj(const CDrcConversion& c) const override;
    bool IsSupported() const override { return false; }
};

// The entry class of a kind 1-13; null for any other.
std::unique_ptr<CDRC> MakeDrcEntry(int kind);
// The kind of a "DRC_TYPE" bit value (0 for a value no kind has).
int DrcKindOfType(int value);

// A parameter record of the error blocks.
struct CDrcParameter {
    int kind = 0, id = 0, value = 0, second = 0;
};

}  // namespace cam350
