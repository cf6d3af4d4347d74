// The impedance coupon: a 2.4 x 0.55 in strip with 48 drilled test pads in two rows along its
// centre line and two element slots (upper and lower band) per signal layer of the coupon design.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TList.h"
#include "core/TPt.h"
#include "panel/coupons/Coupon.h"
#include "panel/coupons/ImpedanceElement.h"

class CCouponDesign;
class CLayer;
class CLayerTable;
namespace pxdb {
class CReqSet;
}

// The fixed geometry, in database units.
struct tagZCOUPONGEOMETRY {
    int halfLength;      // outline X -1.2 .. 1.2
    int halfWidth;       // outline Y -0.275 .. 0.275
    int padPitch;        // 0.1
    int firstPadX;       // -1.15
    int padRowY;         // 0.05
    int padSize;         // 0.06
    int maskSize;        // 0.07
    int holeSize;        // 0.04
    int borderWidth;     // 0.001
    int planeHalfLength; // 1.19
    int planeInner;      // 0.1
    int planeOuter;      // 0.265
    int traceHalfLength; // 1.15
    int traceInner;      // 0.14125
    int traceOuter;      // 0.22375
    int traceCentre;     // 0.1825
    int traceStart;      // 0.09125
    int labelGap;        // 0.01
};
const tagZCOUPONGEOMETRY& ZCouponGeometry();

inline constexpr int kZPadCount = 48;
inline constexpr int kZBandColumns = 24;

// What the Setup Coupons window keeps for every impedance coupon (the border and thru-hole
// drill layers are the coupon design's).
struct tagZCOUPONSETTINGS {
    bool centreToCentre = false;  // differential pair spacing measured centre to centre
    bool haveImpedanceDefs = false;  // the window has impedance definitions to offer
};
// A session value.
tagZCOUPONSETTINGS& ZCouponSettings();

class CZCoupon : public CCoupon {
public:
    // A new coupon: one pair of empty slots per signal layer of the design.
    CZCoupon(int id, CCouponDesign* design);
    // From a stored requirement set; entries it cannot place are logged and left out.
    CZCoupon(CCouponDesign* design, const pxdb::CReqSet& stored);
    ~CZCoupon() override;

    void ForgetItems() override;
    void ForgetLayerItems(CLayer* layer) override;
    bool Validate() override;
    void ClearLayers() override;
    int GetType() const override { return kCouponZ; }
    bool Check(std::string& message) override;
    bool Generate() override;
    pxdb::CReqSet* WriteSpec(TList<pxdb::CReqSet*>& reqSets) override;
    bool UsesLayer(int layer) override;

    CLayerTable* GetDesign() const;
    int ThruHoleLayer() const;

    // --- slots
    int GetSlotCount() const { return static_cast<int>(m_elements.size()); }
    int GetSignalLayerCount() const { return static_cast<int>(m_signalLayers.size()); }
    int GetSignalLayer(int k) const;
    // Null (reported) outside the table.
    CZCouponBaseElement* GetElement(int slot) const;
    // The band-1 slot of the layer; -1 for a layer without a slot.
    int GetLayerSlot(int layer) const;
    // The signal order of a layer (0 first), -1 when not a slot layer.
    int GetSignalIndex(int layer) const;
    CZCouponBaseElement* FindElement(int layer, int band) const;
    int GetPlaneLayerBelow(int layer, int band) const;
    int GetPlaneLayerAbove(int layer, int band) const;
    // `asking` is the element that looks for a partner (the layer's own element when null).
    int GetPartnerLayerBelow(int layer, int band, const CZCouponBaseElement* asking = nullptr) const;
    int GetPartnerLayerAbove(int layer, int band, const CZCouponBaseElement* asking = nullptr) const;
    CZCouponBaseElement* ChangeElementKind(int slot, int kind);
    bool CanUseKind(int slot, int kind) const;
    int CountColumns(int band) const;
    int CountLayerUses(int layer, bool shownOnly) const;
    int GetElementPosition(const CZCouponBaseElement* element) const;
    void DeleteElementItems();
    void LayoutElements();
    bool IsDestroying() const { return m_destroying; }

    // The pad of a column (0..23) and row (0 below the centre line, 1 above).
    static TPt<int> PadAt(int column, int row);

private:
    void MakeEmptySlots();

    std::vector<int> m_signalLayers;
    std::vector<std::unique_ptr<CZCouponBaseElement>> m_elements;
    bool m_destroying = false;
};

// The factory row of the type.
CCoupon* ZCouponFromStored(CCouponDesign* design, const pxdb::CReqSet& stored);
CCoupon* NewZCoupon(int id, CCouponDesign* design);

// Whether the layer type is one the coupons treat as signal (Top, Inner, Bottom, Plane Pos).
bool IsZSignalLayerType(int type);
