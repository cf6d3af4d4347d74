// The elements in the slots of an impedance coupon: an empty slot, a single-ended trace, an
// edge-coupled pair on one layer and a broadside-coupled pair on two adjacent layers. An element
// picks its reference planes among its neighbours, draws its holes, traces, planes and labels
// when the coupon lays it out, and writes and reads itself as a requirement-set entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "pxdb/stackup/ReqSet.h"

class CZCoupon;
class CLayer;
class CLayerTable;
class CDbItem;

enum ZElementKind : int {
    kZElementEmpty = 0,
    kZElementSingleEnded = 1,
    kZElementEdgeCoupled = 2,
    kZElementBroadside = 3,
};

// Impedance structures (the requirement sets' value list): 1 STRIPLINE ... 11.
enum ZStructure : int {
    kZStripline = 1,
    kZPlaneLessStripline = 2,
    kZMicrostripEmbedded = 3,
    kZMicrostripNoMask = 4,
    kZMicrostripMaskCovered = 5,
    kZMicrostripDualMask = 6,
    kZCoplanarStripline = 7,
    kZCoplanarEmbedded = 8,
    kZCoplanarNoMask = 9,
    kZCoplanarMaskCovered = 10,
    kZCoplanarDualMask = 11,
};

// A value as an element keeps it: without its name, and a value that is not finite unset.
pxdb::CReqSetProperty ZCleanValue(const pxdb::CReqSetProperty& p);

// "STRIPLINE" ... for 1 to 11, empty otherwise.
const char* ZStructureText(int structure);

class CZCouponBaseElement {
public:
    CZCouponBaseElement(const CZCouponBaseElement&) = delete;
    CZCouponBaseElement& operator=(const CZCouponBaseElement&) = delete;
    // Unregisters from the slots of its reference (and partner) layers and deletes what it drew.
    virtual ~CZCouponBaseElement();

    // --- kind
    virtual int GetKind() const = 0;
    bool IsDummy() const { return GetKind() == kZElementEmpty; }
    virtual const char* GetKindText() const = 0;
    virtual int GetWidth() const { return 2; }
    virtual bool UsesBothPadRows() const { return true; }
    virtual int LabelCount() const { return 4; }
    virtual bool IsSupported(int structure) const = 0;
    virtual bool UsesReferences() const = 0;
    virtual bool NeedsOneReference() const = 0;
    virtual bool NeedsBothReferences() const = 0;
    bool IsComplete() const;

    // --- identity and layers
    int GetId() const { return m_id; }
    bool IsTopElement() const { return m_top; }
    int GetBand() const { return m_top ? 1 : 0; }
    int GetSignalLayer() const { return m_signal; }
    int GetTopRefLayer() const { return m_topRef; }
    int GetBottomRefLayer() const { return m_bottomRef; }
    virtual int GetPartnerLayer() const { return -1; }
    // The layer's name, "CZ_<id>" for a layer without one, empty for no layer.
    std::string LayerNameText(int layer) const;

    // Registers with the new layer's slot in the band and leaves the old one's; false unchanged.
    bool SetRefLayer(bool top, int layer);
    // As SetRefLayer, doing nothing unless the element uses references (the pages' and the
    // dialog's form).
    bool SetRefLayerGuarded(bool top, int layer);
    // "<Remove>" or empty: none; else the layer of exactly that name; false for an unknown name.
    bool SetTopRefLayerByName(const char* name);
    bool SetBottomRefLayerByName(const char* name);

    // --- values
    int GetStructure() const { return m_structure; }
    // A change runs ResolveReferences.
    bool SetStructure(int structure);
    const std::vector<int>& GetAvailableStructures() const { return m_available; }
    void UpdateAvailableStructures();
    virtual void ResolveReferences() = 0;
    // Line width in database units (rounded).
    int GetLineWidth() const;
    const pxdb::CReqSetProperty& GetLineWidthValue() const { return m_lineWidth; }
    const pxdb::CReqSetProperty& GetImpedanceValue() const { return m_impedance; }
    void SetLineWidthValue(const pxdb::CReqSetProperty& p) { m_lineWidth = ZCleanValue(p); }
    void SetImpedanceValue(const pxdb::CReqSetProperty& p) { m_impedance = ZCleanValue(p); }
    // Pairs keep a spacing; the others ignore it.
    virtual void SetSpacingValue(const pxdb::CReqSetProperty&) {}
    virtual int GetSpacing() const { return 0; }
    bool GetRadiusCorners() const { return m_radiusCorners; }
    void SetRadiusCorners(bool on) { m_radiusCorners = on; }
    bool GetShowFlag() const { return m_show; }
    // The flag of every element of the coupon on the same signal layer.
    void SetShowFlag(bool on);
    STRID GetSetFrom() const { return m_setFrom; }
    void SetSetFrom(STRID id) { m_setFrom = id; }

    // --- labels: the text trimmed, split at commas into as many labels as the kind has
    bool SetLabelsText(const char* text);
    std::string GetLabelsText() const;
    const std::string& GetLabel(int i) const;

    // --- stored entry (null for the empty slot)
    virtual pxdb::CGeneralReqSetEntry* MakeStoredEntry() const;

    // --- layout and drawing
    int GetPosition() const { return m_position; }
    virtual void SetPosition(int position);
    // Deletes every item it drew that is still on its layer.
    void DeleteItems();
    void ForgetItems() { m_drawn.clear(); }
    void ForgetLayerItems(const CLayer* layer);
    void Redraw();
    size_t CountDrawnItems() const { return m_drawn.size(); }

    // --- the empty slot's bookkeeping (neutral answers for trace elements)
    virtual bool HasRefSignal() const { return false; }
    virtual CZCouponBaseElement* GetRefSignal() const { return nullptr; }
    virtual void SetRefSignal(CZCouponBaseElement*) {}
    virtual void ClearRefSignal() {}
    virtual bool HasRefPlaneUsers() const { return false; }
    virtual int GetRefPlaneUserCount() const { return 0; }
    virtual void AddRefPlaneUser(CZCouponBaseElement*) {}
    virtual void RemoveRefPlaneUser(CZCouponBaseElement*) {}
    virtual void ClearRefPlaneUsers() {}
    virtual bool IsRefPlaneOf(const CZCouponBaseElement*) const { return false; }
    virtual bool IsRefSignalOf(const CZCouponBaseElement*) const { return false; }
    virtual bool HasOtherRefPlaneUser(const CZCouponBaseElement*) const { return false; }
    virtual bool HasOtherRefSignal(const CZCouponBaseElement*) const { return false; }

    // Gives up references and partner (before the element is replaced).
    virtual void ReleaseLayers();

    static void ResetIdCounter();

protected:
    CZCouponBaseElement(CZCoupon* coupon, int signalLayer, bool top);
    // Reads the common properties of an entry; the kind reads its own afterwards.
    void ReadCommon(const pxdb::CReqSetEntry& entry);
    void WriteCommon(pxdb::CGeneralReqSetEntry& entry) const;
    // The slot's element of that layer in this element's band, or null.
    CZCouponBaseElement* SlotOf(int layer) const;
    bool IsOuterLayer() const;
    void ClearReferences();
    // The references the structure needs, on the planes of the band: both, or one (below first);
    // an unsupported structure becomes the side's default, one that needs both and lacks one
    // becomes structure 4. noReference decides what a structure needing one and finding none
    // becomes (true: resolve again; false: stop without references). Bounded passes.
    void ResolveOnPlanes(const std::function<bool()>& noReference);

    virtual void DrawHoles() {}
    virtual void DrawTraces() {}
    void DrawPlanes();
    void DrawLabels();
    void DrawPlane(int layer);
    // Adds an item drawn on the layer to the element's list; makes the layer visible when shown.
    void Track(CLayer* layer);
    void DeleteLayerItems(int layer);
    STRID DrawnMark() const;

    CZCoupon* m_coupon;
    int m_id;
    bool m_top;
    bool m_radiusCorners = false;
    bool m_show = false;
    int m_signal;
    int m_topRef = -1;
    int m_bottomRef = -1;
    pxdb::CReqSetProperty m_lineWidth;
    pxdb::CReqSetProperty m_impedance;
    int m_structure = 0;
    std::vector<int> m_available;
    STRID m_setFrom = 0;
    int m_position = -1;
    std::vector<std::string> m_labels;

    struct Drawn {
        int layer;
        int64_t index;
        CDbItem* item;
    };
    std::vector<Drawn> m_drawn;
};

class CZCouponDummy : public CZCouponBaseElement {
public:
    CZCouponDummy(CZCoupon* coupon, int signalLayer, bool top);
    ~CZCouponDummy() override;
    int GetKind() const override { return kZElementEmpty; }
    const char* GetKindText() const override;
    int GetWidth() const override { return 0; }
    bool UsesBothPadRows() const override { return false; }
    int LabelCount() const override { return 0; }
    bool IsSupported(int) const override { return false; }
    bool UsesReferences() const override { return false; }
    bool NeedsOneReference() const override { return false; }
    bool NeedsBothReferences() const override { return false; }
    void ResolveReferences() override {}
    pxdb::CGeneralReqSetEntry* MakeStoredEntry() const override { return nullptr; }
    void SetPosition(int) override {}
    void ReleaseLayers() override {}

    bool HasRefSignal() const override { return m_partner != nullptr; }
    CZCouponBaseElement* GetRefSignal() const override { return m_partner; }
    void SetRefSignal(CZCouponBaseElement* e) override;
    void ClearRefSignal() override;
    bool HasRefPlaneUsers() const override { return !m_users.empty(); }
    int GetRefPlaneUserCount() const override { return static_cast<int>(m_users.size()); }
    void AddRefPlaneUser(CZCouponBaseElement* e) override;
    void RemoveRefPlaneUser(CZCouponBaseElement* e) override;
    void ClearRefPlaneUsers() override;
    bool IsRefPlaneOf(const CZCouponBaseElement* e) const override;
    bool IsRefSignalOf(const CZCouponBaseElement* e) const override { return e && m_partner == e; }
    bool HasOtherRefPlaneUser(const CZCouponBaseElement* e) const override;
    bool HasOtherRefSignal(const CZCouponBaseElement* e) const override { return m_partner && m_partner != e; }
    // Offers "<Set From>" while the window has definitions and the slot serves nothing.
    void UpdateSetFrom();

private:
    CZCouponBaseElement* m_partner = nullptr;
    std::vector<CZCouponBaseElement*> m_users;
};

class CZCouponSingleEnded : public CZCouponBaseElement {
public:
    CZCouponSingleEnded(CZCoupon* coupon, int signalLayer, bool top);
    CZCouponSingleEnded(CZCoupon* coupon, const pxdb::CReqSetEntry& entry);
    int GetKind() const override { return kZElementSingleEnded; }
    const char* GetKindText() const override { return "SINGLE_ENDED"; }
    bool UsesBothPadRows() const override { return false; }
    int LabelCount() const override { return 2; }
    bool IsSupported(int s) const override;
    bool UsesReferences() const override { return true; }
    bool NeedsOneReference() const override;
    bool NeedsBothReferences() const override;
    void ResolveReferences() override;

protected:
    void DrawHoles() override;
    void DrawTraces() override;
};

// Both pair kinds: a spacing and four labels.
class CZCouponPair : public CZCouponBaseElement {
public:
    void SetSpacingValue(const pxdb::CReqSetProperty& p) override { m_spacing = ZCleanValue(p); }
    int GetSpacing() const override;
    const pxdb::CReqSetProperty& GetSpacingValue() const { return m_spacing; }
    pxdb::CGeneralReqSetEntry* MakeStoredEntry() const override;

protected:
    CZCouponPair(CZCoupon* coupon, int signalLayer, bool top, const char* labelStem);
    void ReadPair(const pxdb::CReqSetEntry& entry);
    void DrawHoles() override;
    // Trace 1 (row 1) and trace 2 (row 0) of the pair on the given layers.
    void DrawPairTraces(int layer1, int layer2);
    pxdb::CReqSetProperty m_spacing;
};

class CZCouponEdgeCoupled : public CZCouponPair {
public:
    CZCouponEdgeCoupled(CZCoupon* coupon, int signalLayer, bool top);
    CZCouponEdgeCoupled(CZCoupon* coupon, const pxdb::CReqSetEntry& entry);
    int GetKind() const override { return kZElementEdgeCoupled; }
    const char* GetKindText() const override { return "EDGE_COUPLED"; }
    bool IsSupported(int s) const override { return s >= 1 && s <= 11; }
    bool UsesReferences() const override { return m_structure != 0 && m_structure != kZPlaneLessStripline; }
    bool NeedsOneReference() const override;
    bool NeedsBothReferences() const override;
    void ResolveReferences() override;

protected:
    void DrawTraces() override { DrawPairTraces(m_signal, m_signal); }
};

class CZCouponBroadsideCoupled : public CZCouponPair {
public:
    CZCouponBroadsideCoupled(CZCoupon* coupon, int signalLayer, bool top);
    CZCouponBroadsideCoupled(CZCoupon* coupon, const pxdb::CReqSetEntry& entry);
    ~CZCouponBroadsideCoupled() override;
    int GetKind() const override { return kZElementBroadside; }
    const char* GetKindText() const override { return "BROADSIDE_COUPLED"; }
    bool IsSupported(int s) const override { return s == kZStripline || s == kZPlaneLessStripline; }
    bool UsesReferences() const override { return m_structure == kZStripline; }
    bool NeedsOneReference() const override { return m_structure == kZStripline; }
    bool NeedsBothReferences() const override { return m_structure == kZStripline; }
    void ResolveReferences() override;
    int GetPartnerLayer() const override { return m_partner; }
    bool SetPartnerLayer(int layer);
    bool SetPartnerLayerByName(const char* name);
    pxdb::CGeneralReqSetEntry* MakeStoredEntry() const override;
    void ReleaseLayers() override;

protected:
    void DrawTraces() override { DrawPairTraces(m_signal, m_partner); }

private:
    bool FindPartner();
    int m_partner = -1;
};
