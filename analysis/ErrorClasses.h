// The concrete analysis error classes, family by family, and the error factory that makes the
// class of a type code (the factory of the design-file reader). Errors hold ids, never pointers
// into the design: layer id and "$$UID" of items, net names, part ids, layer-set ids. What a
// class reads and writes of its own data, how it is fixed and highlighted belongs to the
// subsystem that makes it; until then the class keeps its data text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/CentroidMarks.h"
#include "analysis/PartRecordText.h"
#include "apertures/Aperture.h"
#include "core/TPt.h"
#include "layers/PartCatalog.h"
#include "model/Browse.h"

class CDbItem;
class CDrcFieldReader;
class CLayer;
class CLayerTable;
class CPartBlock;

// The errors whose items are named by references: count, position, item, layer from the list
// of references the class exposes.
class CRefError : public CAnalysisError {
public:
    // A highlight still registered for the error's list is taken off the view.
    ~CRefError() override;
    int GetItemCount() const override;
    int GetItemPosition(int i) override;
    CDbItem* GetItem(int i) override;
    int GetLayerCount() const override;
    int GetLayerIndex(int i) override;
    CLayer* GetLayer(int i) override;
    // Every named item still resolves.
    bool IsValid() override;
    // The base test until the family's owner refines it.
    bool Matches(CAnalysisError& other) override { return IsSameSpot(other); }
    // Lists the items that still exist and registers their drawing in the highlight colour (the
    // slot; -1 without items). A slot registered for the list already is kept.
    int CreateHighlight() override;
    // Highlights the items: drawn at once when they fill the view, else zoomed to with a margin
    // of 0.1 inch; the rectangle shown. An error that cannot be shown beeps (all-zero rectangle).
    TRct<int> Highlight() override;
    // The items are drawn plainly once more and the highlight is removed.
    void Unhighlight() override;
    void ReleaseItems() override;
    // The items resolved for the highlight; copies start with an empty list.
    CDbSelectedList& ResolvedItems() { return m_resolved; }

protected:
    using CAnalysisError::CAnalysisError;
    // Takes the highlight off the view (a registered slot is drawn plainly and freed) and empties
    // the resolved list.
    void DropHighlight();
    CDbSelectedList m_resolved;
    // The references of the items the error is about (in item order).
    virtual std::vector<CAnalysisItemRef*> ItemRefs() = 0;
    std::vector<CAnalysisItemRef*> ConstItemRefs() const { return const_cast<CRefError*>(this)->ItemRefs(); }
};

// --- design rules
class CDrcError : public CRefError {
public:
    explicit CDrcError(int type);
    // The reference made from the item (it receives a $$UID when it has none).
    CDrcError(int type, CDbItem* item);
    // From a layer index and a position on it; an invalid layer is reported.
    CDrcError(int type, int layerIndex, int itemPosition);
    ~CDrcError() override;
    CAnalysisError* Clone() const override { return new CDrcError(*this); }
    int GetLayerCount() const override { return 1; }
    // The same spot and the same item on the same layer.
    bool Matches(CAnalysisError& other) override;
    // Highlights the item (and the second item of the spacing kinds) and shows them; with the item
    // gone it beeps and gives the all-zero rectangle.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    void ReleaseItems() override;
    int CreateHighlight() override { return GetHighlightSlot(); }
    // Plain record: file "%x, %x" (layer id, $$UID), display "%d, %d" (layer number + 1, item
    // position). Missing fields read as 0 and leave the reference unresolved.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The first item still resolves.
    bool IsValid() override;

    CAnalysisItemRef item;

protected:
    CDrcError(const CDrcError& o) : CRefError(o, RootCopy::ExtentsAndFix), item(o.item) {}
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item}; }
};

class CDrcSpacingError : public CDrcError {
public:
    explicit CDrcSpacingError(int type) : CDrcError(type) {}
    CAnalysisError* Clone() const override { return new CDrcSpacingError(*this); }
    // Two when the second reference names an item that is there, else one.
    int GetItemCount() const override;
    int GetLayerCount() const override { return 2; }
    // Spacing record: file "%x, %x, %x, %x, %x, %x" (actual, required, layer id, $$UID, second
    // layer id, second $$UID); display the values as coordinates, layer numbers + 1, positions.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // Both items resolve (a pad-to-drill error's drill only when it has an id).
    bool IsValid() override;
    // The same spot and the same two items, in either order.
    bool Matches(CAnalysisError& other) override;
    // "Actual spacing: ", the actual value shown with as many more decimals (up to 9) as it
    // takes to tell it from a larger required value.
    std::string GetDescription(int option) override;
    virtual bool GetRequired(int& out) const;
    virtual bool GetActual(int& out) const;

    int required = 0;
    int actual = 0;
    CAnalysisItemRef item2;

protected:
    CDrcSpacingError(const CDrcSpacingError& o) = default;
    std::vector<CAnalysisItemRef*> ItemRefs() override;
    std::string ValueText(const char* caption) const;
};

// A spacing error that a geometric fix repairs (the DRC library's, through its port).
class CDrcFixableSpacingError : public CDrcSpacingError {
public:
    explicit CDrcFixableSpacingError(int type) : CDrcSpacingError(type) {}
    CAnalysisError* Clone() const override { return new CDrcFixableSpacingError(*this); }
    // An error whose items are gone keeps its state.
    int Fix() override;

protected:
    CDrcFixableSpacingError(const CDrcFixableSpacingError& o) = default;
};

class CDrcDrillError : public CDrcSpacingError {
public:
    explicit CDrcDrillError(int type) : CDrcSpacingError(type) {}
    CAnalysisError* Clone() const override { return new CDrcDrillError(*this); }
    // The spacing record and the second-is-item flag ("%d").
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The first item resolves and the second part exists (its item, or without the flag its layer).
    bool IsValid() override;
    int GetLayerCount() const override;
    int GetLayerIndex(int i) override;
    // Each item framed by " \n"; without the flag the second layer's label follows.
    std::string GetItemsText() override;
    std::string GetDescription(int option) override;
    std::string GetRuleText() const override;
    uint8_t secondIsItem = 0;  // 0: the second reference names only a drill position

protected:
    CDrcDrillError(const CDrcDrillError& o) = default;
};

class CDrcPadToMaskError : public CDrcDrillError {
public:
    explicit CDrcPadToMaskError(int type) : CDrcDrillError(type) {}
    CAnalysisError* Clone() const override { return new CDrcPadToMaskError(*this); }
    // Grows the mask opening (the DRC library's fix, through its port).
    int Fix() override;

protected:
    CDrcPadToMaskError(const CDrcPadToMaskError& o) = default;
};
class CDrcTraceToMaskError : public CDrcSpacingError {
public:
    explicit CDrcTraceToMaskError(int type) : CDrcSpacingError(type) {}
    CAnalysisError* Clone() const override { return new CDrcTraceToMaskError(*this); }
    // Shrinks or shaves the mask opening (the DRC library's fix, through its port).
    int Fix() override;

protected:
    CDrcTraceToMaskError(const CDrcTraceToMaskError& o) = default;
};

class CDrcMinSizeError : public CDrcSpacingError {
public:
    explicit CDrcMinSizeError(int type) : CDrcSpacingError(type) {}
    CAnalysisError* Clone() const override { return new CDrcMinSizeError(*this); }
    std::string GetDescription(int) override { return ValueText("Actual size: "); }
    // "Required size: " and the rule.
    std::string GetRuleText() const override;
    bool IsValid() override { return CDrcError::IsValid(); }

protected:
    CDrcMinSizeError(const CDrcMinSizeError& o) = default;
};

class CDrcPadToSilkError : public CDrcSpacingError {
public:
    explicit CDrcPadToSilkError(int type) : CDrcSpacingError(type) {}
    CAnalysisError* Clone() const override { return new CDrcPadToSilkError(*this); }
    // The spacing record followed by ", %x, %x, %x, %x, %d" per replacement draw (start, end,
    // D-code); every draw is read back.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The spacing text, and what to do when the silkscreen item is not a draw or is gone.
    std::string GetDescription(int option) override;
    // Replaces the silkscreen item by the replacement draws in the error's own undo frame (state
    // 2); state 0 when the item is gone.
    int Fix() override;
    // Copies of the silkscreen draws the error concerns (the copy takes copies).
    std::vector<std::shared_ptr<const CDbItem>> silkDraws;

protected:
    CDrcPadToSilkError(const CDrcPadToSilkError& o);
};

class CDrcIsolatedDrillError : public CDrcError {
public:
    CDrcIsolatedDrillError();
    CAnalysisError* Clone() const override { return new CDrcIsolatedDrillError(*this); }
    std::string GetDescription(int) override { return "Isolated(unconnected) drill"; }
    std::string GetRuleText() const override { return "n/a"; }
    // The drill resolves and its drill layer still exists.
    bool IsValid() override;
    // File "%x, %x, %x" (layer id, $$UID, drill layer id); display layer numbers + 1, position.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    CAnalysisLayerRef drillLayer;

protected:
    CDrcIsolatedDrillError(const CDrcIsolatedDrillError& o) = default;
};

class CDupItemError : public CDrcError {
public:
    CDupItemError();
    // Fixable: the fix deletes the duplicate item.
    explicit CDupItemError(CDbItem* item);
    CAnalysisError* Clone() const override { return new CDupItemError(*this); }
    std::string GetRuleText() const override { return ""; }
    // "Item has been successfully deleted." once fixed, "Item has been manually deleted." when the
    // item went otherwise, else "n/a".
    std::string GetDescription(int option) override;
    // Deletes the duplicate in the error's own undo frame (state 2); with the item gone nothing
    // can be fixed (state 0).
    int Fix() override;

protected:
    CDupItemError(const CDupItemError& o) = default;
};

// --- mill paths
class CMillSelfIntersectError : public CRefError {
public:
    CMillSelfIntersectError();
    // The overlap found on the mill path at that position of the layer; the extents grow by half
    // the path's tool (0.1 inch when the item does not resolve).
    CMillSelfIntersectError(const TRct<int>& overlap, int layerNumber, int itemIndex);
    ~CMillSelfIntersectError() override;
    CAnalysisError* Clone() const override { return new CMillSelfIntersectError(*this); }
    // Shown: with its items resolving (a self-overlap: its layer), the error is highlighted, its
    // layer made visible and the view zoomed to it unless it fills 40 % of the view of a visible
    // layer already (then only the highlight is drawn); the view window. Else the empty rectangle.
    TRct<int> Highlight() override;
    // A filled rectangle over the extents on the class's marker layer (made on the first
    // highlight), drawn in the error colour; the slot.
    int CreateHighlight() override;
    void Unhighlight() override;
    // The highlight off, the marker deleted, and the marker layer with the class's last marker.
    void ReleaseItems() override;
    // The class's marker layer; null while none of its errors is highlighted.
    static CLayer* MarkerLayer();

    // "Location:  x,  y": the centre in display units.
    std::string GetDescription(int) override;
    std::string GetRuleText() const override { return "N/A"; }
    // File "%x, %x, %x, %x, %x, %x" (layer id, $$UID, extents); display layer number + 1 and
    // position in decimal, then the extents in hex. Missing fields read as 0.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    CAnalysisItemRef item;

protected:
    CMillSelfIntersectError(const CMillSelfIntersectError& o) : CRefError(o, RootCopy::ExtentsOnly), item(o.item) {}
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item}; }
    // Copies start without a marker.
    std::vector<CDbItem*> m_markers;
};
class CMillIntersectError : public CRefError {
public:
    CMillIntersectError();
    // Two mill items of one layer whose cuts overlap there; the extents grow by half the larger
    // tool of the items that resolve.
    CMillIntersectError(const TRct<int>& overlap, int layerNumber, int firstIndex, int secondIndex);
    ~CMillIntersectError() override;
    CAnalysisError* Clone() const override { return new CMillIntersectError(*this); }
    // Shown: with its items resolving (a self-overlap: its layer), the error is highlighted, its
    // layer made visible and the view zoomed to it unless it fills 40 % of the view of a visible
    // layer already (then only the highlight is drawn); the view window. Else the empty rectangle.
    TRct<int> Highlight() override;
    // A filled rectangle over the extents on the class's marker layer (made on the first
    // highlight), drawn in the error colour; the slot.
    int CreateHighlight() override;
    void Unhighlight() override;
    // The highlight off, the marker deleted, and the marker layer with the class's last marker.
    void ReleaseItems() override;
    // The class's marker layer; null while none of its errors is highlighted.
    static CLayer* MarkerLayer();

    std::string GetDescription(int) override;
    std::string GetRuleText() const override { return "N/A"; }
    // File "%x, %x, %x, %x, %x, %x, %x" (layer id, both $$UIDs, extents); display layer number
    // + 1, both positions (-1 when gone), the extents in hex.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    CAnalysisItemRef item, item2;

protected:
    CMillIntersectError(const CMillIntersectError& o)
        : CRefError(o, RootCopy::ExtentsOnly), item(o.item), item2(o.item2)
    {}
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item, &item2}; }
    std::vector<CDbItem*> m_markers;
};

// --- fabrication
class CDFFPolygonError : public CAnalysisError {
public:
    // The same spot, the same layer id and the same net.
    bool Matches(CAnalysisError& other) override;
    explicit CDFFPolygonError(int type);
    // Makes the error a finding of a check on the layer (which must exist: reported otherwise):
    // fixable with a polygon, else not; the polygon's polarity follows the layer (SetFillPolarity).
    void SetFinding(int layerNumber, const TRct<int>& extents, std::unique_ptr<CDbItem> polygon, int size);
    ~CDFFPolygonError() override;
    CAnalysisError* Clone() const override { return new CDFFPolygonError(*this); }
    // "Location:  x,  y" (the centre) and "Size:  s" (the check's limit).
    std::string GetDescription(int) override;
    std::string GetRuleText() const override;
    bool HasShape() const override { return true; }
    TRct<int> GetExtents() override;
    int GetLayerCount() const override { return 1; }
    int GetLayerIndex(int) override { return layer.Refresh(); }
    CLayer* GetLayer(int) override { return layer.GetLayer(); }
    bool IsValid() override { return layer.Refresh() >= 0; }
    // On its own layer only.
    bool DropLayer(const CLayer* layer) override;
    // A filled box of the stored extents on the analysis's scratch layer (made once), registered in
    // the highlight colour; -1 without the error's layer.
    int CreateHighlight() override;
    // Draws the box when it fills the view and the layer is shown, else shows the layer and zooms to
    // it with a margin of 0.1 inch; the view's window then (all-zero, nothing done, without the
    // error's layer).
    TRct<int> Highlight() override;
    // Takes the highlight off the view (the box is kept).
    void Unhighlight() override;
    // Takes the highlight off and deletes the box.
    void ReleaseItems() override;
    // With its layer or its outline gone nothing can be fixed (state 0); else the fabrication
    // library's fill (the errors of its families) through its port.
    int Fix() override;
    // Takes the outline of the defect.
    void SetPolygon(std::unique_ptr<CDbItem> polygon);
    const CDbItem* GetPolygon() const { return m_polygon.get(); }
    CDbItem* GetPolygon() { return m_polygon.get(); }
    // File "%x, %x, %x, %x, %x, %x" (layer id, stored extents, size); display "%d, %x, %x, %x, %x,
    // %d" (layer number + 1, extents, state). Missing fields keep their values.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The polygon is drawn clear where the shape is a gap in the layer's copper: acid traps, resist
    // slivers and pin holes on a "Plane Neg" layer, copper slivers on any other layer.
    virtual void SetFillPolarity();

    int size = 0;
    CAnalysisLayerRef layer;
    int work = 0;
    uint64_t net = 0;  // set by the fix's validation

protected:
    // The copy owns a copy of the polygon.
    CDFFPolygonError(const CDFFPolygonError& o);

private:
    std::unique_ptr<CDbItem> m_polygon;
    CDbSelectedList m_resolved;
    std::vector<CDbItem*> m_scratchItems;  // the box drawn for the highlight
};

class CDFFAcidTrapError : public CDFFPolygonError {
public:
    CDFFAcidTrapError();
    CDFFAcidTrapError(int layerNumber, const TRct<int>& extents, std::unique_ptr<CDbItem> polygon, int size,
                      int angle);
    CAnalysisError* Clone() const override { return new CDFFAcidTrapError(*this); }
    // The size and the angle limit in degrees.
    std::string GetRuleText() const override;
    // The polygon record and ", %x" (file: thousandths of a degree; a record without it reads
    // 45000) or ", %g" (display: degrees).
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    int angle = 0;  // thousandths of a degree

protected:
    CDFFAcidTrapError(const CDFFAcidTrapError& o) = default;
};

// The fabrication errors named by references. Their highlight lists the design's items or, where
// those are gone, shapes of their own on the analysis's scratch layer (made once per error).
class CDFFRefError : public CRefError {
public:
    ~CDFFRefError() override;
    // Lists what the error highlights and registers it (kept when registered already); -1 when the
    // error cannot be shown or has nothing to show.
    int CreateHighlight() override;
    // Highlights the error: drawn at once when it fills the view and its layers are shown, else its
    // layers shown and the view zoomed to it with a margin of 0.1 inch; the view's window then
    // (all-zero, nothing done, when the error cannot be shown).
    TRct<int> Highlight() override;
    // Takes the highlight off the view.
    void Unhighlight() override;
    // Takes the highlight off and deletes the error's own shapes.
    void ReleaseItems() override;

protected:
    explicit CDFFRefError(int type) : CRefError(type) {}
    CDFFRefError(const CDFFRefError& o, RootCopy how) : CRefError(o, how) {}
    // Whether the error's layers are there to show it on.
    virtual bool CanShow() = 0;
    // Fills the highlight list (empty beforehand).
    virtual void FillHighlight() = 0;
    // The layers made visible to show the error; none leaves visibility alone.
    virtual std::vector<CLayer*> ShownLayers() = 0;
    // The list is drawn in the items' own colours before its highlight goes, instead of the
    // error's area being redrawn.
    virtual bool RedrawsItemsOnClear() const { return false; }
    // Inches round the extents when the view zooms to the error.
    virtual double ZoomMargin() const { return 0.1; }
    // A rectangle or a copy of an item on the scratch layer, listed for the highlight.
    void ListScratchBox(const TRct<int>& box);
    void ListScratchCopy(const CDbItem& item);
    void ListScratchLine(const TPt<int>& from, const TPt<int>& to);
    void ListItem(const CDbItem* item);
    std::vector<CDbItem*> m_scratchItems;
};

class CDFFSldrBrdgError : public CDFFRefError {
public:
    CDFFSldrBrdgError();
    // Two copper items (null when none was found) exposed in one mask opening, the mask item;
    // fixable only when all three were found and the distance is at least 0.005 inch.
    CDFFSldrBrdgError(int copperLayer, const TRct<int>& extents, CDbItem* copper1, CDbItem* copper2, int maxDistance,
                      int tolerance, int measured, int maskLayer, CDbItem* maskItem);
    // File: copper layer id, extents, the three $$UIDs, measured and maximum distance, mask layer
    // id, tolerance (all "%x"); display: layer number, extents, the mask and copper positions, the
    // distances in display units, mask layer number, state.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The same spot, mask item and layer, and the same copper pair in either order.
    bool Matches(CAnalysisError& other) override;
    CAnalysisError* Clone() const override { return new CDFFSldrBrdgError(*this); }
    // The mask layer exists and the three items resolve.
    bool IsValid() override;
    // A mask dam between the flash and the other copper item (the fabrication library's fix).
    int Fix() override;
    // On its mask layer.
    bool DropLayer(const CLayer* layer) override;
    std::string GetDescription(int) override;
    std::string GetRuleText() const override;
    int maxDistance = 0, tolerance = 0, actual = 0;
    CAnalysisItemRef item1, item2, item3;
    CAnalysisLayerRef layer;

protected:
    CDFFSldrBrdgError(const CDFFSldrBrdgError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item1, &item2, &item3}; }
    // Both copper items (the mask item is not highlighted); the extents on the scratch layer
    // without the first. Shown with the copper and the mask layer.
    bool CanShow() override;
    void FillHighlight() override;
    std::vector<CLayer*> ShownLayers() override;
};

class CDFFStrvdThermError : public CDFFRefError {
public:
    CDFFStrvdThermError();
    // The starved flash (fixable); the error's layer and extents are the flash's.
    CDFFStrvdThermError(CDbItem* flash, double clearanceFraction, int minimumSpokes, int clearSpokes);
    // File "%x, %x, %x, %x, %x, %d, %d, %d, %x" (layer id, extents, whole percent, clear spokes,
    // minimum spokes, the flash's $$UID); display the layer number, extents, percent, state, the
    // spokes and the flash's position.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The same spot, layer and flash.
    bool Matches(CAnalysisError& other) override;
    // Turns the thermal until it is no longer starved (the fabrication library's fix).
    int Fix() override;
    // On its own layer.
    bool DropLayer(const CLayer* layer) override;
    CAnalysisError* Clone() const override { return new CDFFStrvdThermError(*this); }
    // Its layer exists, or its thermal still resolves.
    bool IsValid() override;
    std::string GetDescription(int) override;
    // The clearance in percent, and the spokes that must be clear (0: all of them).
    std::string GetRuleText() const override;
    double minClearance = 0;
    int minClearSpokes = 0, clearTies = 0;
    CAnalysisLayerRef layer;
    CAnalysisItemRef thermal;

protected:
    CDFFStrvdThermError(const CDFFStrvdThermError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&thermal}; }
    // The flash, or the extents on the scratch layer without it.
    bool CanShow() override { return layer.Refresh() >= 0; }
    void FillHighlight() override;
    std::vector<CLayer*> ShownLayers() override { return {layer.GetLayer()}; }
};

class CDFFIsoThermError : public CDFFRefError {
public:
    CDFFIsoThermError();
    // A thermal cut off by the over-etch and the nearest thermal it should reach (none: null);
    // never fixable.
    CDFFIsoThermError(CDbItem* isolated, CDbItem* connected, int overEtch);
    // File "%x, %x, %x, %x, %x, %x, %x, %x" (the isolated flash's layer id, extents, over-etch,
    // both $$UIDs); display the layer number, extents, over-etch in display units, both positions.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The same spot and the same two flashes in either order.
    bool Matches(CAnalysisError& other) override;
    // On the layer of either flash.
    bool DropLayer(const CLayer* layer) override;
    // The isolated flash only: the connected one is named, not counted.
    int GetItemCount() const override { return item1.IsEmpty() ? 0 : 1; }
    CAnalysisError* Clone() const override { return new CDFFIsoThermError(*this); }
    // Both items resolve.
    bool IsValid() override;
    std::string GetDescription(int) override;
    int size = 0;
    CAnalysisItemRef item1, item2;

protected:
    CDFFIsoThermError(const CDFFIsoThermError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item1, &item2}; }
    // A copy of the isolated flash on the scratch layer and a line to the connected flash (a box
    // round the isolated one without it); the layers' visibility is left alone.
    bool CanShow() override { return true; }
    void FillHighlight() override;
    std::vector<CLayer*> ShownLayers() override { return {}; }
};

class CDFFSMDError : public CDFFRefError {
public:
    explicit CDFFSMDError(int type) : CDFFRefError(type) {}
    // The two pads of the layer (unfixable); the extents join both pads'.
    void SetPads(CDbItem* first, CDbItem* second, int requiredValue, int measured);
    // File "%x, %x, %x, %x, %x, %x, %x, %x, %x" (pad 1's layer id, extents, both $$UIDs, measured,
    // required); display the layer number, extents, both positions, both values in display units.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The same spot and the same pads in either order.
    bool Matches(CAnalysisError& other) override;
    // On the layer of either pad.
    bool DropLayer(const CLayer* layer) override;
    CAnalysisError* Clone() const override { return new CDFFSMDError(*this); }
    // Both pads resolve.
    bool IsValid() override;
    // A length in display units.
    static std::string DistanceText(int value);
    int required = 0, actual = 0;
    CAnalysisItemRef pad1, pad2;

protected:
    CDFFSMDError(const CDFFSMDError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&pad1, &pad2}; }
    // The two pads themselves, on pad 1's layer.
    bool CanShow() override;
    void FillHighlight() override;
    std::vector<CLayer*> ShownLayers() override { return {GetLayer(0)}; }
    bool RedrawsItemsOnClear() const override { return true; }
};

// The SMD distances, each shown after its caption.
#define PX_SMD_ERROR(Name, code, caption)                                                                              \
    class Name : public CDFFSMDError {                                                                                 \
    public:                                                                                                            \
        Name() : CDFFSMDError(code) {}                                                                                 \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
        std::string GetDescription(int) override { return caption + DistanceText(actual); }                            \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) = default;                                                                                 \
    };
PX_SMD_ERROR(CDFFSMDPitchError, 87, "Center to center distance:  ")
PX_SMD_ERROR(CDFFSMDSpacingError, 88, "Edge to edge distance:  ")
PX_SMD_ERROR(CDFFSMDThruHoleSpacingError, 90, "SMD to ThruHole distance:  ")
#undef PX_SMD_ERROR

class CDFFLyr2LyrRegError : public CDFFRefError {
public:
    CDFFLyr2LyrRegError();
    // The checked layer's flash and the reference (drill) layer's hit of the best pair (null:
    // none); the extents join both items'.
    CDFFLyr2LyrRegError(CDbItem* checked, int referenceLayer, CDbItem* reference, int tolerance, int congruence,
                        int state);
    CAnalysisError* Clone() const override { return new CDFFLyr2LyrRegError(*this); }
    // Its layer exists and both items resolve.
    bool IsValid() override;
    // File "%x, %x, %x, %x, %x, %d, %x, %x, %x, %x" (extents, tolerance, congruence, the checked
    // item's layer id and $$UID, the reference layer id and the reference $$UID); display the
    // checked layer number, extents, tolerance in display units, congruence, checked position,
    // reference layer number and position.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // "To Align <checked> to <reference>:" and the offset (reference less checked) with the
    // congruence, or "Unknown alignment".
    std::string GetDescription(int option) override;
    // The same spot, reference layer and both items.
    bool Matches(CAnalysisError& other) override;
    // Moves the checked layer onto the reference (the fabrication library's fix, through its port).
    int Fix() override;
    // On the reference layer or either item's layer.
    bool DropLayer(const CLayer* layer) override;
    int tolerance = 0, congruence = 0;
    CAnalysisLayerRef layer;  // the reference layer
    CAnalysisItemRef item1, item2;  // the checked flash, the reference hit

protected:
    CDFFLyr2LyrRegError(const CDFFLyr2LyrRegError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item1, &item2}; }
    // A copy of the checked flash and a line to where it should be, on the scratch layer; shown
    // with both layers.
    bool CanShow() override { return GetLayerIndex(1) >= 0; }
    void FillHighlight() override;
    std::vector<CLayer*> ShownLayers() override { return {GetLayer(0), GetLayer(1)}; }
    double ZoomMargin() const override { return 0.2; }
};

// --- test points: the test point by its id (the netlist library answers what it is now), the
// other object by id, layer id, $$UID or part name; all found again at each use.
class CDftTpError : public CDFFRefError {
public:
    explicit CDftTpError(int type) : CDFFRefError(type) {}
    // "Side: Top|Bottom" and the test point's lines.
    std::string GetItemsText() override;
    // "Actual spacing: " as the DRC shows it.
    std::string GetDescription(int option) override;
    // The test point's pad rectangle (stored).
    TRct<int> GetExtents() override;
    // The test point can be found.
    bool IsValid() override;
    // The same spot, the same non-zero test point and equal values.
    bool Matches(CAnalysisError& other) override;
    int required = 0, actual = 0;
    int testPointId = 0;  // the net's id for a missing test point
    int side = 1;         // 1 top, 3 bottom

protected:
    CDftTpError(const CDftTpError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {}; }
    // A box round the pad on the scratch layer; the layers' visibility stays.
    bool CanShow() override { return IsValid(); }
    void FillHighlight() override;
    std::vector<CLayer*> ShownLayers() override { return {}; }
    // Values and the first id as the file has them; the side from the text's first letter.
    void StoreValues(int32_t a, int32_t r, int32_t id);
    std::string SideText() const { return side == 3 ? "Bottom" : "Top"; }
    // "actual, required, side, x, y" of the display forms.
    std::string DisplayHead() const;
};
// The side from its text: 3 when it starts with 'B'.
int DftSideFromText(const char* text);

class CDftTp2LayerError : public CDftTpError {
public:
    explicit CDftTp2LayerError(int type) : CDftTpError(type) {}
    // File "%x, %x, %x, %x, %s" (actual, required, test point id, layer id, side); display adds
    // the layer number (-1 when gone).
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    bool IsValid() override;
    bool Matches(CAnalysisError& other) override;
    CAnalysisLayerRef otherLayer;

protected:
    CDftTp2LayerError(const CDftTp2LayerError& o) = default;
};
class CDftTp2TpError : public CDftTpError {
public:
    CDftTp2TpError();
    CAnalysisError* Clone() const override { return new CDftTp2TpError(*this); }
    // File "%x, %x, %x, %x, %s" (actual, required, both ids, side); display both locations.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    // Both pad rectangles joined, kept once set.
    TRct<int> GetExtents() override;
    bool IsValid() override;
    bool Matches(CAnalysisError& other) override;
    int otherTestPointId = 0;

protected:
    CDftTp2TpError(const CDftTp2TpError& o) = default;
};
class CDftTp2RoutError : public CDftTpError {
public:
    CDftTp2RoutError();
    CAnalysisError* Clone() const override { return new CDftTp2RoutError(*this); }
    // File "%x, %x, %x, %x, %x, %s" (actual, required, test point id, item layer id, $$UID, side).
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    bool IsValid() override;
    bool Matches(CAnalysisError& other) override;
    CAnalysisItemRef millPath;

protected:
    CDftTp2RoutError(const CDftTp2RoutError& o) = default;
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&millPath}; }
};
class CDftTp2ComponentError : public CDftTpError {
public:
    CDftTp2ComponentError();
    CAnalysisError* Clone() const override { return new CDftTp2ComponentError(*this); }
    // File "%x, %x, %x, %s, %s" (actual, required, test point id, part name, side).
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    bool IsValid() override;
    bool Matches(CAnalysisError& other) override;
    std::string componentName;

protected:
    CDftTp2ComponentError(const CDftTp2ComponentError& o) = default;
};
class CDftTpMissingError : public CDftTpError {
public:
    CDftTpMissingError();
    CAnalysisError* Clone() const override { return new CDftTpMissingError(*this); }
    std::string GetDescription(int) override { return "No Test Points found"; }
    // File "%x, %s" (net id, side); display the net's name.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    // The net's extents.
    TRct<int> GetExtents() override;
    bool IsValid() override;
    std::vector<CAnalysisItemRef> items;  // the net's items for the highlight

protected:
    CDftTpMissingError(const CDftTpMissingError& o) = default;
    std::vector<CAnalysisItemRef*> ItemRefs() override;
    // The net's items that still exist, else a box round the net.
    void FillHighlight() override;
};

// --- netlist compare: the error of types 104-108 while the netlist subsystem has not registered
// its classes; it keeps the text it was read with.
class CNLCError : public CRefError {
public:
    explicit CNLCError(int type);
    CAnalysisError* Clone() const override { return new CNLCError(*this, RootCopy::ExtentsOnly); }
    std::string GetRuleText() const override { return ""; }
    CAnalysisLayerRef externalLayer;
    std::vector<STRID> externalNets;
    int internalNetId = -1;
    std::vector<CAnalysisItemRef> items;

protected:
    CNLCError(const CNLCError& o, RootCopy how);
    std::vector<CAnalysisItemRef*> ItemRefs() override;
};

// --- embedded passives: the resistor flash, the limits of the check and the measured values.
// Records: file "layer id, $$UID, extents (4), values" in hexadecimal, display the same with the
// layer number + 1 ("%d") and the item's position (ffffffff when gone) in front. The highlight
// is drawn on one temporary layer that every passive error shares (PassiveHighlightLayer).
class CEPError : public CRefError {
public:
    explicit CEPError(int type) : CRefError(type) {}
    // From a check: the reference of the flash (it receives a $$UID when it has none) and the
    // flash's extents grown on every side by an eighth of the larger size of its aperture.
    CEPError(int type, CDbItem* resistor);
    ~CEPError() override;
    CAnalysisError* Clone() const override { return new CEPError(*this); }
    // No items of their own to list (the resistor flash is reached through GetResistor).
    int GetItemCount() const override { return 0; }
    int GetItemPosition(int) override { return -1; }
    CDbItem* GetItem(int) override { return nullptr; }
    // Layer 0 is the passive layer, layer 1 the conductive layer its record names.
    int GetLayerCount() const override { return 2; }
    int GetLayerIndex(int i) override;
    CLayer* GetLayer(int i) override;
    bool DropLayer(const CLayer* layer) override;
    // The flash still resolves and keeps both of its bars.
    bool IsValid() override;
    bool CanHighlight() override { return GetLayer(0) != nullptr; }
    // Never the same as another error: a run reports each passive afresh.
    bool Matches(CAnalysisError&) override { return false; }
    // Missing fields keep their values; the reference is restored from the layer id and $$UID.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The rectangle (and the crosses of a to-copper error) on the shared layer, registered in the
    // highlight colour; a slot registered for the list already is kept.
    int CreateHighlight() override;
    // Highlights and shows the error: drawn at once when its extents fill 40 percent of the view,
    // else zoomed to; answers the view then (the empty rectangle when the layer is gone).
    TRct<int> Highlight() override;
    // The highlight is taken off and the extents redrawn; the marks stay for the next time.
    void Unhighlight() override;
    // The highlight and its marks go (the shared layer with the last of them).
    void ReleaseItems() override;
    // Fixable classes repair through the passive fixes (EPFix.h); a flash or bar gone makes the
    // error not fixable.
    int Fix() override;
    // The resistor flash (null unless the reference resolves to a flash) and its bars.
    CDbItem* GetResistor();
    CDbItem* GetBar1();
    CDbItem* GetBar2();
    // The highlight marks now on the shared layer.
    const std::vector<CDbItem*>& Marks() const { return m_marks; }

    CAnalysisItemRef item;

protected:
    CEPError(const CEPError& o) : CRefError(o, RootCopy::ExtentsAndFix), item(o.item) {}
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item}; }
    // The class's values in record order.
    virtual std::vector<int32_t*> RecordValues() { return {}; }
    virtual bool CanBeFixed() const { return false; }
    // Adds the error's marks to the shared layer.
    virtual void BuildHighlight();
    // The caption and the value in display units.
    static std::string Shown(const char* caption, int value);
    std::vector<CDbItem*> m_marks;  // on the shared highlight layer, never copied
};

// The classes that hold a limit and a measured value, shown after their captions; records hold
// the measured value, then the limit.
class CEPLimitError : public CEPError {
public:
    std::string GetDescription(int) override { return Shown(m_actualCaption, actual); }
    std::string GetRuleText() const override { return Shown(m_limitCaption, limit); }
    int limit = 0;  // the tolerance or the minimum of the check
    int actual = 0;

protected:
    CEPLimitError(int type, const char* limitCaption, const char* actualCaption)
        : CEPError(type), m_limitCaption(limitCaption), m_actualCaption(actualCaption)
    {}
    CEPLimitError(int type, const char* limitCaption, const char* actualCaption, CDbItem* resistor, int limitValue,
                  int measured, int state)
        : CEPError(type, resistor), limit(limitValue), actual(measured), m_limitCaption(limitCaption),
          m_actualCaption(actualCaption)
    {
        m_fixState = state;
    }
    CEPLimitError(const CEPLimitError& o) = default;
    std::vector<int32_t*> RecordValues() override { return {&actual, &limit}; }
    bool CanBeFixed() const override { return true; }

private:
    const char* m_limitCaption;
    const char* m_actualCaption;
};

#define PX_EP_LIMIT_ERROR(Name, code, limitCaption, actualCaption)                                                     \
    class Name : public CEPLimitError {                                                                                \
    public:                                                                                                            \
        Name() : CEPLimitError(code, limitCaption, actualCaption) {}                                                   \
        Name(CDbItem* resistor, int limitValue, int measured, int state = 1)                                           \
            : CEPLimitError(code, limitCaption, actualCaption, resistor, limitValue, measured, state)                  \
        {}                                                                                                             \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) = default;                                                                                 \
    };
PX_EP_LIMIT_ERROR(CEPAlignmentError, 111, "Tolerance: ", "Misalignment: ")
PX_EP_LIMIT_ERROR(CEPTBarOverlapError, 112, "Minimum Overlap: ", "Actual Overlap: ")
PX_EP_LIMIT_ERROR(CEPTBarExtensionError, 114, "Minimum Extension: ", "Actual Extension: ")
#undef PX_EP_LIMIT_ERROR

// Its undo also refreshes the resistor's entry in the navigator (through the passive fixes).
class CEPTBarWidthError : public CEPLimitError {
public:
    CEPTBarWidthError() : CEPLimitError(115, "Minimum Width: ", "Actual Width: ") {}
    CEPTBarWidthError(CDbItem* resistor, int limitValue, int measured, int state = 1)
        : CEPLimitError(115, "Minimum Width: ", "Actual Width: ", resistor, limitValue, measured, state)
    {}
    CAnalysisError* Clone() const override { return new CEPTBarWidthError(*this); }
    int Unfix() override;

protected:
    CEPTBarWidthError(const CEPTBarWidthError& o) = default;
};

class CEPTBarOverEtchError : public CEPError {
public:
    CEPTBarOverEtchError() : CEPError(113) {}
    CEPTBarOverEtchError(CDbItem* resistor, int requiredOverlap, int state)
        : CEPError(113, resistor), value(requiredOverlap)
    {
        m_fixState = state;
    }
    CAnalysisError* Clone() const override { return new CEPTBarOverEtchError(*this); }
    // "Location: " and the flash's location, or the centre of the extents once it is gone.
    std::string GetDescription(int) override;
    std::string GetRuleText() const override { return "N/A"; }
    int value = 0;  // the required overlap

protected:
    CEPTBarOverEtchError(const CEPTBarOverEtchError& o) = default;
    std::vector<int32_t*> RecordValues() override { return {&value}; }
    bool CanBeFixed() const override { return true; }
};

// Width and height against their limits (the minimum or the maximum size of the check); records
// hold the measured width, the limit width, the measured height, the limit height.
class CEPSizeError : public CEPError {
public:
    std::string GetDescription(int) override;
    std::string GetRuleText() const override;
    int limitWidth = 0, actualWidth = 0, limitHeight = 0, actualHeight = 0;

protected:
    CEPSizeError(int type, const char* limitWord) : CEPError(type), m_limitWord(limitWord) {}
    CEPSizeError(int type, const char* limitWord, CDbItem* resistor, int lw, int aw, int lh, int ah)
        : CEPError(type, resistor), limitWidth(lw), actualWidth(aw), limitHeight(lh), actualHeight(ah),
          m_limitWord(limitWord)
    {}
    CEPSizeError(const CEPSizeError& o) = default;
    std::vector<int32_t*> RecordValues() override { return {&actualWidth, &limitWidth, &actualHeight, &limitHeight}; }

private:
    const char* m_limitWord;
};
class CEPMinSizeError : public CEPSizeError {
public:
    CEPMinSizeError() : CEPSizeError(116, "Minimum") {}
    CEPMinSizeError(CDbItem* resistor, int lw, int aw, int lh, int ah)
        : CEPSizeError(116, "Minimum", resistor, lw, aw, lh, ah)
    {}
    CAnalysisError* Clone() const override { return new CEPMinSizeError(*this); }

protected:
    CEPMinSizeError(const CEPMinSizeError& o) = default;
};
class CEPMaxSizeError : public CEPSizeError {
public:
    CEPMaxSizeError() : CEPSizeError(117, "Maximum") {}
    CEPMaxSizeError(CDbItem* resistor, int lw, int aw, int lh, int ah)
        : CEPSizeError(117, "Maximum", resistor, lw, aw, lh, ah)
    {}
    CAnalysisError* Clone() const override { return new CEPMaxSizeError(*this); }

protected:
    CEPMaxSizeError(const CEPMaxSizeError& o) = default;
};

// Records hold the measured spacing, the required one, the nearest point on the resistor and the
// nearest point on the copper.
class CEPToCopperError : public CEPError {
public:
    CEPToCopperError() : CEPError(118) {}
    CEPToCopperError(CDbItem* resistor, int required, int measured, const TPt<int>& onResistor,
                     const TPt<int>& onCopper)
        : CEPError(118, resistor), minimum(required), actual(measured), resistorPoint(onResistor),
          copperPoint(onCopper)
    {}
    CAnalysisError* Clone() const override { return new CEPToCopperError(*this); }
    std::string GetDescription(int) override { return Shown("Actual Spacing: ", actual); }
    std::string GetRuleText() const override { return Shown("Minimum Spacing: ", minimum); }
    int minimum = 0, actual = 0;
    TPt<int> resistorPoint, copperPoint;

protected:
    CEPToCopperError(const CEPToCopperError& o) = default;
    std::vector<int32_t*> RecordValues() override
    {
        return {&actual, &minimum, &resistorPoint.x, &resistorPoint.y, &copperPoint.x, &copperPoint.y};
    }
    // The rectangle, then (while the flash resolves) the line between the two points with a cross
    // at each, or one X where they coincide.
    void BuildHighlight() override;
};

// The temporary layer of the passive errors' highlights while one of them has marks; else null.
const CLayer* PassiveHighlightLayer();

// --- solder and paste masks
// Every mask error names a first item (the opening; for the missing opening the electrical pad)
// and maybe a second (the pad, the other opening or the trace), and keeps the run's fine-pitch
// settings so that a fix can rebuild a row. State 1 open, 2 fixed, 0 cannot be fixed. The fixes
// change apertures and rows, which live above the analysis: they go through the mask fix port
// (analysis/MaskFix.h).
class CMaskError : public CRefError {
public:
    explicit CMaskError(int type);
    CMaskError(int type, CDbItem* first, bool isRow, int finePitchSpacing, bool finePitchEdgeToEdge);
    CMaskError(int type, CDbItem* first, CDbItem* second, bool isRow, int finePitchSpacing, bool finePitchEdgeToEdge);
    CAnalysisError* Clone() const override { return new CMaskError(*this); }
    // The rule value and the measured value of the classes that have them.
    virtual bool GetRequired(int&) const { return false; }
    virtual bool GetActual(int&) const { return false; }
    // True when the list already reports this problem (the opening-to-trace errors only).
    virtual bool IsDuplicateIn(const CAnalysisErrorList&) const { return false; }
    // 2 while the second item exists, else 1 while the first does, else 0.
    int GetItemCount() const override;
    // 0 with the first layer gone and no second; 1 without a second layer or when both are one.
    int GetLayerCount() const override;
    // The first item still exists.
    bool IsValid() override;
    bool CanFix() override { return m_fixState == 1 && IsValid(); }
    // Only the layers the error names take it with them.
    bool DropLayer(const CLayer* layer) override;
    std::string GetRuleText() const override { return "n/a"; }
    std::string GetDescription(int) override { return "n/a"; }
    // The items highlighted; hidden layers of the items are shown and the view zooms to them with
    // a margin of 0.1 inch unless they already fill it.
    TRct<int> Highlight() override;
    // Through the mask fix port; the new state.
    int Fix() override;
    // The first item still exists, and the second when the class needs it; for the fixes.
    CDbItem* FirstItem() { return ResolveItemReference(item); }
    CDbItem* SecondItem() { return item2.itemId ? ResolveItemReference(item2) : nullptr; }

    CAnalysisItemRef item;
    CAnalysisItemRef item2;
    bool isRow = false;
    int finePitchSpacing = 0;
    bool finePitchEdgeToEdge = false;

protected:
    CMaskError(const CMaskError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item, &item2}; }
    static std::string Shown(const char* caption, int value);
};

// An opening that no electrical pad matches: one item, the opening.
class CMaskMissingElecPadError : public CMaskError {
public:
    CMaskMissingElecPadError() : CMaskError(122) {}
    explicit CMaskMissingElecPadError(CDbItem* opening) : CMaskError(122, opening, false, 0, false) {}
    CAnalysisError* Clone() const override { return new CMaskMissingElecPadError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // Deletes the opening in the error's own undo frame (state 2); state 0 when it is gone.
    int Fix() override;

protected:
    CMaskMissingElecPadError(const CMaskMissingElecPadError& o) = default;
};

// First item the opening, second the electrical pad (or its row's representative pad).
class CSMMisalignmentError : public CMaskError {
public:
    CSMMisalignmentError() : CMaskError(123) {}
    CSMMisalignmentError(CDbItem* opening, CDbItem* pad, bool isRow, int finePitchSpacing, bool edgeToEdge)
        : CMaskError(123, opening, pad, isRow, finePitchSpacing, edgeToEdge)
    {
    }
    CAnalysisError* Clone() const override { return new CSMMisalignmentError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return Shown("Misalignment distance: ", distance); }
    std::string GetRuleText() const override { return Shown("Tolerance: ", tolerance); }
    bool GetRequired(int& out) const override;
    bool GetActual(int& out) const override;
    int tolerance = 0, distance = 0;

protected:
    CSMMisalignmentError(const CSMMisalignmentError& o) = default;
};

// One item, the electrical pad (for a row its representative pad), and the mask layer the
// opening goes on.
class CSMMissingMaskPadError : public CMaskError {
public:
    CSMMissingMaskPadError() : CMaskError(124) {}
    CSMMissingMaskPadError(CDbItem* pad, bool isRow, int finePitchSpacing, bool edgeToEdge)
        : CMaskError(124, pad, isRow, finePitchSpacing, edgeToEdge)
    {
    }
    CAnalysisError* Clone() const override { return new CSMMissingMaskPadError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override { return Shown("Oversize: ", oversize); }
    bool DropLayer(const CLayer* layer) override;
    int oversize = 0;
    CAnalysisLayerRef maskLayer;

protected:
    CSMMissingMaskPadError(const CSMMissingMaskPadError& o) = default;
};

// First item the opening, second the electrical pad.
class CSMMinSizeError : public CMaskError {
public:
    CSMMinSizeError() : CMaskError(125) {}
    CSMMinSizeError(CDbItem* opening, CDbItem* pad, bool isRow, int finePitchSpacing, bool edgeToEdge)
        : CMaskError(125, opening, pad, isRow, finePitchSpacing, edgeToEdge)
    {
    }
    CAnalysisError* Clone() const override { return new CSMMinSizeError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return Shown("Actual Oversize: ", actual); }
    std::string GetRuleText() const override;
    int desired = 0, minimum = 0, actual = 0;

protected:
    CSMMinSizeError(const CSMMinSizeError& o) = default;
};

// First item opening A, second opening B (both on the mask layer); the two electrical pads
// beside them. Open only when both pads are known.
class CSMSpacingError : public CMaskError {
public:
    CSMSpacingError() : CMaskError(126) {}
    CSMSpacingError(CDbItem* openingA, CDbItem* openingB, CDbItem* padA, CDbItem* padB, bool isRowA, bool isRowB,
                    int finePitchSpacing, bool edgeToEdge);
    CAnalysisError* Clone() const override { return new CSMSpacingError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return Shown("Actual Spacing: ", actual); }
    std::string GetRuleText() const override { return Shown("Minimum Spacing: ", spacing); }
    bool DropLayer(const CLayer* layer) override;
    int desired = 0, minimum = 0, spacing = 0, actual = 0;
    CAnalysisItemRef pad;
    CAnalysisItemRef pad2;
    bool isRow2 = false;

protected:
    CSMSpacingError(const CSMSpacingError& o) = default;
};

// First item the opening, second the trace (a draw or arc of the electrical layer); the
// opening's electrical pad beside them. Open only when the pad is known.
class CSMTraceError : public CMaskError {
public:
    CSMTraceError() : CMaskError(127) {}
    CSMTraceError(CDbItem* opening, CDbItem* trace, CDbItem* pad, bool isRow, int finePitchSpacing, bool edgeToEdge);
    CAnalysisError* Clone() const override { return new CSMTraceError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return Shown("Actual Spacing: ", actual); }
    std::string GetRuleText() const override { return Shown("Minimum Spacing: ", spacing); }
    // An opening-to-trace error of the list names the same opening and trace (by layer id and
    // position on the layer).
    bool IsDuplicateIn(const CAnalysisErrorList& list) const override;
    bool DropLayer(const CLayer* layer) override;
    int desired = 0, minimum = 0, spacing = 0, actual = 0;
    CAnalysisItemRef pad;

protected:
    CSMTraceError(const CSMTraceError& o) = default;
};

// The paste-mask errors keep the run's undersizes and corner rounding, so that a repair builds the
// opening the run would have built. Their repairs go through the paste fix port
// (analysis/PasteFix.h); each lands in the error's own undo frame.
class CPasteMaskError : public CMaskError {
public:
    explicit CPasteMaskError(int type) : CMaskError(type) {}
    CPasteMaskError(int type, CDbItem* first, CDbItem* second, int undersizeValue, int perpendicular, int parallel,
                    bool row, int fpSpacing, bool edgeToEdge, const PasteRoundingOptions& rounding)
        : CMaskError(type, first, second, row, fpSpacing, edgeToEdge), undersize(undersizeValue),
          perpendicularUndersize(perpendicular), parallelUndersize(parallel), corners(rounding)
    {
    }
    CAnalysisError* Clone() const override { return new CPasteMaskError(*this); }
    // Through the paste fix port; the new state.
    int Fix() override;

    int undersize = 0;
    int perpendicularUndersize = 0;
    int parallelUndersize = 0;
    PasteRoundingOptions corners;

protected:
    CPasteMaskError(const CPasteMaskError& o) = default;
    // The fine-pitch fields and the corner rounding, as every stored form ends.
    void ReadTail(CDrcFieldReader& in);
    std::vector<std::string> TailFields() const;
};

// One item, the copper pad that has no opening.
class CPMMissingMaskPadError : public CPasteMaskError {
public:
    CPMMissingMaskPadError() : CPasteMaskError(128) {}
    CPMMissingMaskPadError(CDbItem* pad, int undersizeValue, int perpendicular, int parallel, bool row, int fpSpacing,
                           bool edgeToEdge, const PasteRoundingOptions& rounding)
        : CPasteMaskError(128, pad, nullptr, undersizeValue, perpendicular, parallel, row, fpSpacing, edgeToEdge,
                          rounding)
    {
    }
    CAnalysisError* Clone() const override { return new CPMMissingMaskPadError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override { return Shown("Undersize: ", undersize); }
    bool GetRequired(int& out) const override
    {
        out = undersize;
        return true;
    }

protected:
    CPMMissingMaskPadError(const CPMMissingMaskPadError& o) = default;
};

// First item the paste flash, second its copper pad; the undersizes stay 0.
class CPMMisalignmentError : public CPasteMaskError {
public:
    CPMMisalignmentError() : CPasteMaskError(129) {}
    CPMMisalignmentError(CDbItem* flash, CDbItem* pad, int toleranceValue, int distance,
                         const PasteRoundingOptions& rounding)
        : CPasteMaskError(129, flash, pad, 0, 0, 0, false, 0, false, rounding), tolerance(toleranceValue),
          misalignment(distance)
    {
    }
    CAnalysisError* Clone() const override { return new CPMMisalignmentError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return Shown("Misalignment distance: ", misalignment); }
    std::string GetRuleText() const override { return Shown("Tolerance: ", tolerance); }
    bool GetRequired(int& out) const override
    {
        out = tolerance;
        return true;
    }
    bool GetActual(int& out) const override
    {
        out = misalignment;
        return true;
    }
    int tolerance = 0, misalignment = 0;

protected:
    CPMMisalignmentError(const CPMMisalignmentError& o) = default;
};

// First item the paste flash, second the copper pad (for a fine-pitch pad the row's central flash).
class CPMMinSizeError : public CPasteMaskError {
public:
    CPMMinSizeError() : CPasteMaskError(130) {}
    CPMMinSizeError(CDbItem* flash, CDbItem* pad, int undersizeValue, int actual, int perpendicular, int parallel,
                    bool row, int fpSpacing, bool edgeToEdge, const PasteRoundingOptions& rounding)
        : CPasteMaskError(130, flash, pad, undersizeValue, perpendicular, parallel, row, fpSpacing, edgeToEdge,
                          rounding),
          actualUndersize(actual)
    {
    }
    CAnalysisError* Clone() const override { return new CPMMinSizeError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return Shown("Actual Undersize: ", actualUndersize); }
    std::string GetRuleText() const override { return Shown("Desired Undersize: ", undersize); }
    bool GetRequired(int& out) const override
    {
        out = undersize;
        return true;
    }
    bool GetActual(int& out) const override
    {
        out = actualUndersize;
        return true;
    }
    int actualUndersize = 0;

protected:
    CPMMinSizeError(const CPMMinSizeError& o) = default;
};

// Items as for the minimum size: an opening whose corners are not as the rounding asks.
class CPMCornerError : public CPasteMaskError {
public:
    CPMCornerError() : CPasteMaskError(131) {}
    CPMCornerError(CDbItem* flash, CDbItem* pad, int undersizeValue, int perpendicular, int parallel, bool row,
                   int fpSpacing, bool edgeToEdge, const PasteRoundingOptions& rounding)
        : CPasteMaskError(131, flash, pad, undersizeValue, perpendicular, parallel, row, fpSpacing, edgeToEdge,
                          rounding)
    {
    }
    CAnalysisError* Clone() const override { return new CPMCornerError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // What was asked for and, opposite to it, what the opening has.
    std::string GetDescription(int) override
    {
        return corners.roundingOn ? "Corners not rounded as specified." : "Corners rounded.";
    }
    std::string GetRuleText() const override { return corners.roundingOn ? "Rounded corners" : "Nonrounded corners"; }

protected:
    CPMCornerError(const CPMCornerError& o) = default;
};

// The paste checks' findings: the paste flash first, the drill, mask flash or other paste flash
// second (empty when the error names one item). Paste to mask (182) keeps no actual distance.
class CPasteAnalysisError : public CRefError {
public:
    explicit CPasteAnalysisError(int type) : CRefError(type) {}
    CAnalysisError* Clone() const override { return new CPasteAnalysisError(*this); }
    void SetFixState(int) override {}  // never fixable
    // Names the items (a mask item always goes second); the extents cover their boxes. A null
    // second item leaves the second reference empty.
    void SetItems(CDbItem* first, CDbItem* second);
    // File "%x, %x, %x, %x, %x" (first layer id, first $$UID, second layer id, second $$UID,
    // required) and for 183 and 184 the actual distance as a sixth field; display the layer
    // numbers + 1, the item positions (-1 once gone) and the values as coordinates. Fields that do
    // not read stay at their defaults; an id the design lacks names no item.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    bool HasActual() const { return m_type != 182; }
    // "Required Clearance: <required>"; paste to paste "Required Within Spacing: " when both
    // items carry one part number, else "Required Between Spacing: ".
    std::string GetRuleText() const override;
    // The actual distance (paste on drill, paste to paste) and one line per item still there;
    // paste to mask: one line per item naming its layer type.
    std::string GetDescription(int option) override;
    // The stored extents, else the union of the boxes of the items still there (all zeros when none).
    TRct<int> GetExtents() override;
    // The item layers are switched on when hidden; drawn when the extents fill the view, else the
    // view zooms to them grown by 0.1 inch. Beeps and gives all zeros without the paste item.
    TRct<int> Highlight() override;
    // Paste to mask: its paste item resolves; the others: both items resolve.
    bool IsValid() override;
    // Only the layers of its two items take the error with them.
    bool DropLayer(const CLayer* layer) override;
    int required = 0, actual = 0;
    CAnalysisItemRef item1, item2;

protected:
    CPasteAnalysisError(const CPasteAnalysisError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override { return {&item1, &item2}; }
};

// --- one layer and at most one item (conversions, perforations, stencils, stacked pads)
class CItemValuesError : public CRefError {
public:
    explicit CItemValuesError(int type) : CRefError(type) {}
    CAnalysisError* Clone() const override { return new CItemValuesError(*this, RootCopy::ExtentsOnly); }
    int GetLayerCount() const override { return 1; }
    int GetLayerIndex(int) override { return layer.Refresh(); }
    CLayer* GetLayer(int) override { return layer.GetLayer(); }
    CAnalysisLayerRef layer;
    CAnalysisItemRef item;
    STRID nameId = 0;  // the perforations' tab definition

protected:
    CItemValuesError(const CItemValuesError& o, RootCopy how);
    std::vector<CAnalysisItemRef*> ItemRefs() override;
    // "Location:  x,  y": the centre of the extents in display units, five decimals.
    std::string LocationText();
    // A length in display units with five decimals.
    static std::string Decimals5(int value);
};

// A place where the vector fill differs from the raster area by more than the tolerance.
class CR2VDiffError : public CItemValuesError {
public:
    CR2VDiffError() : CItemValuesError(173) {}
    ~CR2VDiffError() override;
    CAnalysisError* Clone() const override { return new CR2VDiffError(*this); }
    std::string GetDescription(int) override { return LocationText(); }
    std::string GetRuleText() const override { return "Size: " + Decimals5(size); }
    // File "%x, %x, %x, %x, %x, %x": layer id, the box, the size; an id that names no layer leaves
    // the layer unset; a text that does not read changes nothing. Display "%d, %x, %x, %x, %x, %d":
    // layer number + 1, the box, the fix state.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    bool IsValid() override { return layer.Refresh() >= 0; }
    // A filled rectangle of the box on the analysis's scratch layer, made once.
    int CreateHighlight() override;
    // The layer is shown; the marker is drawn when the box fills the view, else zoomed to. The
    // empty rectangle; with the layer gone nothing is shown.
    TRct<int> Highlight() override;
    // The marker is taken off the view and its place painted again; it stays for the next showing.
    void Unhighlight() override;
    // Takes the highlight off and deletes the marker.
    void ReleaseItems() override;
    int size = 0;

protected:
    CR2VDiffError(const CR2VDiffError& o) : CItemValuesError(o, RootCopy::ExtentsOnly), size(o.size) {}

private:
    std::vector<CDbItem*> m_markers;
};

// A check area of the automatic drawn-pad conversion: the rectangle checked, on the control layer.
class CAD2FError : public CItemValuesError {
public:
    ~CAD2FError() override;
    std::string GetDescription(int) override { return LocationText(); }
    std::string GetRuleText() const override { return "Tolerance: " + Decimals5(tolerance); }
    // The layer by its id and number, the rectangle and the tolerance.
    void Set(const CLayer& on, const TRct<int>& rectangle, int checkTolerance);
    // File "%x, %x, %x, %x, %x, %x": layer id, the rectangle, the tolerance; an id that names no
    // layer leaves the layer unset; a text that does not read changes nothing. Display "%d, %x,
    // %x, %x, %x, %d": layer number + 1, the rectangle, the serial number.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    bool IsValid() override { return layer.Refresh() >= 0; }
    // A filled rectangle on the analysis's scratch layer, made once.
    int CreateHighlight() override;
    // The layer is shown; the marker drawn when the rectangle fills the view, else zoomed to.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    void ReleaseItems() override;
    int tolerance = 0;

protected:
    using CItemValuesError::CItemValuesError;
    CAD2FError(const CAD2FError& o) : CItemValuesError(o, RootCopy::ExtentsOnly), tolerance(o.tolerance) {}

private:
    std::vector<CDbItem*> m_markers;
};
class CAD2FNoDataError : public CAD2FError {
public:
    CAD2FNoDataError() : CAD2FError(174) {}
    CAnalysisError* Clone() const override { return new CAD2FNoDataError(*this); }

protected:
    CAD2FNoDataError(const CAD2FNoDataError& o) = default;
};
class CAD2FNoApError : public CAD2FError {
public:
    CAD2FNoApError() : CAD2FError(175) {}
    CAnalysisError* Clone() const override { return new CAD2FNoApError(*this); }

protected:
    CAD2FNoApError(const CAD2FNoApError& o) = default;
};

// The tab definition is named by nameId; the extents are the tab's area.
class CPerfError : public CItemValuesError {
public:
    ~CPerfError() override;
    std::string GetDescription(int) override { return LocationText(); }
    std::string GetRuleText() const override;
    // File "%x, %x, %x, %x, %x, %x, %x, %x, \"%s\"": layer id, the extents, tab size, spacing, border
    // offset and the tab name (up to 199 characters); an id that names no layer reads as none. A
    // text that does not read changes nothing. Display: layer number + 1 first, in "%d".
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // Still true of the design: the layer is there, the definition of that name in the layer's
    // design has the stored size, and its spacing and border offset (taken over) are not zero.
    bool IsValid() override;
    // A filled rectangle of the extents on the perforation errors' shared temporary layer.
    int CreateHighlight() override;
    // The empty rectangle without the layer; else the view rectangle after showing the layer and
    // drawing (the extents fill the view) or zooming to the extents.
    TRct<int> Highlight() override;
    // The highlight goes and the rectangle with it; the shared layer goes with its last item.
    void Unhighlight() override;
    void ReleaseItems() override;
    int tabSize = 0, perfSpacing = 0, borderOffset = 0;

protected:
    using CItemValuesError::CItemValuesError;
    CPerfError(const CPerfError& o)
        : CItemValuesError(o, RootCopy::ExtentsOnly), tabSize(o.tabSize), perfSpacing(o.perfSpacing),
          borderOffset(o.borderOffset)
    {}

private:
    CDbSelectedList m_resolved;
    std::vector<CDbItem*> m_boxes;
};
// The perforation errors' shared temporary layer, null when none is alive.
const CLayer* PerforationHighlightLayer();
class CPerfGenError : public CPerfError {
public:
    CPerfGenError() : CPerfError(177) {}
    CAnalysisError* Clone() const override { return new CPerfGenError(*this); }

protected:
    CPerfGenError(const CPerfGenError& o) = default;
};
class CPerfSpaceError : public CPerfError {
public:
    CPerfSpaceError() : CPerfError(178) {}
    CAnalysisError* Clone() const override { return new CPerfSpaceError(*this); }

protected:
    CPerfSpaceError(const CPerfSpaceError& o) = default;
};

// One item a stencil shape replaced: its aperture shape and size, or a draw and its length.
struct tagSTENCILREPLACED {
    int shapeKind = -1;
    int width = 0, height = 0;
    int draw = 0;  // 0: a flash
    int length = 0;
};
// What a stencil conversion record keeps of the shape it used.
struct tagSTENCILINFOSHAPE {
    std::string name;
    int kind = 21;
    int width = 0, height = 0;  // absolute values of the shape's modifiers
};
// The records of a manual stencil conversion (what was replaced, by which shape, the area change).
// Their highlight is a filled rectangle over the extents on one marker layer shared by all of
// them, which goes with its last rectangle.
class CStencilInfoBase : public CItemValuesError {
public:
    ~CStencilInfoBase() override;
    std::string GetRuleText() const override { return "No rule for Stencil Information"; }
    bool IsValid() override { return layer.Refresh() >= 0; }
    // File: the numbers ("%x" layer id, the extents, "%d" count, [spacing], "%lf" area change), then
    // "_Shape_(" quoted name, kind, width, height ")" and the items. Display: the layer number + 1
    // and the names of shape kind and aperture shapes. Numbers that do not all read leave the
    // defaults; a missing marker text leaves shape and items unread.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int option) override;
    int CreateHighlight() override;
    // Layer gone: the empty rectangle and nothing shown. Else the layer shown, the marker drawn
    // when the extents fill the view, else zoomed to; the empty rectangle.
    TRct<int> Highlight() override;
    // The marker is taken off the view; it stays for the next showing.
    void Unhighlight() override;
    // Deletes the marker; the shared marker layer goes when it is empty.
    void ReleaseItems() override;
    std::string shapeName;
    int shapeKind = 21;  // names no shape until the stencil tool sets it
    int width = 0, height = 0;
    int converted = 0;
    double areaChange = 0;  // percent per conversion

protected:
    using CItemValuesError::CItemValuesError;
    // The layer of that number (-1: none) and the shape's fields.
    CStencilInfoBase(int type, const tagSTENCILINFOSHAPE& shape, int layerNumber, int itemsConverted, double change);
    // Copies start without a marker.
    CStencilInfoBase(const CStencilInfoBase& o)
        : CItemValuesError(o, RootCopy::ExtentsOnly), shapeName(o.shapeName), shapeKind(o.shapeKind), width(o.width),
          height(o.height), converted(o.converted), areaChange(o.areaChange)
    {}
    virtual int ItemCount() const = 0;
    virtual tagSTENCILREPLACED* Replaced() = 0;
    virtual int* Spacing() { return nullptr; }

private:
    CDbSelectedList m_shown;
    std::vector<CDbItem*> m_markers;
};
// The stencil conversion records' marker layer, null when none is alive.
const CLayer* StencilInfoMarkerLayer();
// The display names of the stencil shape kinds, owned by the stencil library above (installed by
// the composition root).
class IStencilKindNames {
public:
    virtual ~IStencilKindNames();
    virtual std::string KindName(int kind) = 0;
};
// Null uninstalls; the names are then "Kind %d".
void SetStencilKindNames(IStencilKindNames* names);
// The replaced item's aperture shape and sizes, or a draw and its length.
tagSTENCILREPLACED DescribeReplaced(const CDbItem* item);
class CStencilInfoSingle : public CStencilInfoBase {
public:
    CStencilInfoSingle() : CStencilInfoBase(179) {}
    // One replaced item; the extents are its box.
    CStencilInfoSingle(const tagSTENCILINFOSHAPE& shape, int layerNumber, const CDbItem* item, int itemsConverted,
                       double change);
    CAnalysisError* Clone() const override { return new CStencilInfoSingle(*this); }
    tagSTENCILREPLACED replaced;

protected:
    CStencilInfoSingle(const CStencilInfoSingle& o) = default;
    int ItemCount() const override { return 1; }
    tagSTENCILREPLACED* Replaced() override { return &replaced; }
};
class CStencilInfoDouble : public CStencilInfoBase {
public:
    CStencilInfoDouble() : CStencilInfoBase(180) {}
    // A replaced pair; the spacing is the distance of their locations, truncated; the extents
    // cover both boxes.
    CStencilInfoDouble(const tagSTENCILINFOSHAPE& shape, int layerNumber, const CDbItem* first, const CDbItem* second,
                       int itemsConverted, double change);
    CAnalysisError* Clone() const override { return new CStencilInfoDouble(*this); }
    tagSTENCILREPLACED replaced[2];
    int spacing = 0;

protected:
    CStencilInfoDouble(const CStencilInfoDouble& o) = default;
    int ItemCount() const override { return 2; }
    tagSTENCILREPLACED* Replaced() override { return replaced; }
    int* Spacing() override { return &spacing; }
};

// A pad that shares its place with another on one layer (kind 1 "Stacked Duplicate", 2 "Buried
// Diminutive Size", 3 "Buried Dissimilar Size and/or Shape", 4 "Overlapped"); the fix deletes it.
class CStackedPadError : public CItemValuesError {
public:
    enum Kind { kNone = 0, kDuplicate = 1, kDiminutive = 2, kDissimilar = 3, kOverlapped = 4 };
    CStackedPadError() : CItemValuesError(181) { m_fixState = 1; }
    // The finding for a pad: the run's tolerance from the design's pad removal settings; an
    // overlap is shown only, never fixed.
    CStackedPadError(CDbItem* pad, int kind);
    CAnalysisError* Clone() const override { return new CStackedPadError(*this); }
    int GetLayerCount() const override { return 0; }
    int GetLayerIndex(int) override { return -1; }
    CLayer* GetLayer(int) override { return nullptr; }
    // The kind's name; any other kind is "Not valid".
    std::string GetDescription(int) override;
    std::string GetRuleText() const override { return "Tolerance: " + FormatCoordText(tolerance); }
    // File "%d, %x, %x, %x": kind, tolerance, layer id (0 once the layer is gone), item $$UID.
    // Display "%d, %s, %d, %d": kind, tolerance as coordinate text, layer number + 1 (0 when
    // gone), item $$UID. A record that does not read whole leaves the error as it was.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // Deletes the pad in the error's own undo frame; a pad already gone leaves state 0.
    int Fix() override;
    // The pad's layer is shown when hidden, then the pad is highlighted as one item is.
    TRct<int> Highlight() override;
    static const char* KindName(int kind);
    int kind = 0;
    int tolerance = 0;
    int value = -1;

protected:
    // Made again from the item reference alone: fixable, kind and tolerance as new.
    CStackedPadError(const CStackedPadError& o) : CItemValuesError(o, RootCopy::TypeOnly)
    {
        layer = {};
        m_fixState = 1;
    }
    static std::string FormatCoordText(int value);
};

// A flash on an outer copper layer that belongs to no part and lies under no pin of one.
class CPasteUnassociatedPadError : public CItemValuesError {
public:
    CPasteUnassociatedPadError() : CItemValuesError(149) {}
    // The pad's reference, its layer and its box.
    explicit CPasteUnassociatedPadError(CDbItem& pad);
    CAnalysisError* Clone() const override { return new CPasteUnassociatedPadError(*this); }
    std::string GetRuleText() const override { return "No Rules"; }
    std::string GetDescription(int) override { return "n/a"; }
    // File "%x, %x": the layer's unique id and the pad's $$UID; display "%d, %d": the layer's
    // unique id + 1 and the $$UID. A layer id that names no layer leaves number -1 and id 0; the
    // extents are cleared. A text that does not read changes nothing.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The pad still resolves.
    bool IsValid() override;
    // The pad's layer switched on when hidden, then the pad highlighted as one item is (zoomed to
    // with 0.1 inch around unless it fills the view; a beep when it is gone).
    TRct<int> Highlight() override;
    int value = -1;

protected:
    CPasteUnassociatedPadError(const CPasteUnassociatedPadError& o) : CItemValuesError(o, RootCopy::TypeOnly)
    {
        layer = o.layer;
        item = o.item;
        m_extents = o.m_extents;
    }
};

// --- parts, assembly and bills of materials: parts, footprints and pins by id, texts by value
class CPartsError : public CAnalysisError {
public:
    bool Matches(CAnalysisError& other) override { return IsSameSpot(other); }
    explicit CPartsError(int type) : CAnalysisError(type) {}
    CAnalysisError* Clone() const override { return new CPartsError(*this, RootCopy::ExtentsOnly); }

protected:
    // The family's copies keep the extents and start with fix state 0.
    CPartsError(const CPartsError& o) : CAnalysisError(o, RootCopy::ExtentsOnly) {}
    CPartsError(const CPartsError& o, RootCopy how) : CAnalysisError(o, how) {}
};

// The marks an error drew for its highlight and their registration list; a copy starts with none
// (the marks belong to the error that drew them).
struct CPartErrorMarks {
    std::vector<CDbItem*> items;
    CDbSelectedList resolved;
    CPartErrorMarks() = default;
    CPartErrorMarks(const CPartErrorMarks&) {}
    CPartErrorMarks& operator=(const CPartErrorMarks&) { return *this; }
};

// A component the IPC part identification could not make a part of, and the pins the error is
// about. The pads are looked up again each time (through the part catalogue), never kept.
class CPIIPC : public CPartsError {
public:
    std::string GetRuleText() const override { return "No rule for IPC Part Identification"; }
    // "Part <name>:" and a line per pin in the class's own form.
    std::string GetDescription(int) override;
    // The component's text form (the file form breaks long lines of pins); the extents are the
    // component's.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The outer copper layer of the component's side exists.
    bool IsValid() override;
    ~CPIIPC() override;
    // The markers drawn once (a plus of the component's marker size at every pin and the class's
    // own marks) and registered; the slot.
    int CreateHighlight() override;
    // Highlights, switches the component's layers on and zooms unless the extents fill the view.
    TRct<int> Highlight() override;
    // The registration off and the place painted again; the markers stay for the next showing.
    void Unhighlight() override;
    // The highlight off and the markers deleted (the family's layer goes with its last marker).
    void ReleaseItems() override;
    // The outer copper layer of the component's side switched on when hidden; true when it was.
    virtual bool ShowComponentLayers();
    // The extents taken from the component.
    void TakeComponentExtents();
    tagIPCCOMPONENT component;

protected:
    using CPartsError::CPartsError;
    CPIIPC(const CPIIPC& o) = default;
    virtual std::string PinLines() = 0;
    // The class's marks besides the pluses: h the marker size, x the X markers' half size.
    virtual void AddMarks(CLayer& layer, int h, int x) = 0;
    CPartErrorMarks m_marks;
    static std::string PinName(const tagIPCPIN& pin);
    // The pad the pin stands on, null when none; where the pin is (its pad's place when found).
    static CDbItem* PinPad(const tagIPCPIN& pin);
    static TPt<int> PinLocation(const tagIPCPIN& pin);
};
#define PX_IPC_ERROR(Name, code)                                                                                       \
    class Name : public CPIIPC {                                                                                       \
    public:                                                                                                            \
        Name() : CPIIPC(code) {}                                                                                       \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) : CPIIPC(o) {}                                                                             \
        std::string PinLines() override;                                                                               \
        void AddMarks(CLayer& layer, int h, int x) override;                                                           \
    };
// Both outer layers are the pin side error's.
class CPIIPCPinSide : public CPIIPC {
public:
    CPIIPCPinSide() : CPIIPC(134) {}
    CAnalysisError* Clone() const override { return new CPIIPCPinSide(*this); }
    bool ShowComponentLayers() override;

protected:
    CPIIPCPinSide(const CPIIPCPinSide& o) : CPIIPC(o) {}
    std::string PinLines() override;
    void AddMarks(CLayer& layer, int h, int x) override;
};
PX_IPC_ERROR(CPIIPCMissingPad, 135)
PX_IPC_ERROR(CPIIPCFPPinMissing, 136)
PX_IPC_ERROR(CPIIPCDupPinName, 137)
#undef PX_IPC_ERROR

// A part of a centroid list that no part of the design matches.
class CPICentroid : public CPartsError {
public:
    CPICentroid() : CPartsError(138) {}
    CAnalysisError* Clone() const override { return new CPICentroid(*this); }
    // "Part <ref> at <x, y> is undefined." and the pins it defines.
    std::string GetDescription(int) override;
    // The tolerance (value) and the drill layer's number (from 1, 0 for none).
    std::string GetRuleText() const override;
    // "drill layer id, tolerance, " in hex, then the part's text form; on display the drill layer
    // by its number from 1. The extents are the part's.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The outer copper layer of the part's side exists and so does the drill layer.
    bool IsValid() override;
    // The centroid part's markers (analysis/CentroidMarks.h); the slot.
    int CreateHighlight() override;
    // Nothing without the outer layer of the part's side; else the markers, that layer switched on
    // when hidden, and the view zoomed unless the extents fill it.
    TRct<int> Highlight() override;
    // The markers' registration off with a redraw; they stay for the next showing.
    void Unhighlight() override;
    // The markers deleted.
    void ReleaseItems() override;
    int value = 0;
    CAnalysisLayerRef layer;
    tagCENTROIDPART part;

protected:
    CPICentroid(const CPICentroid& o) = default;

private:
    CCentroidMarks m_marks;
};

class CPISSUndefined : public CPartsError {
public:
    CPISSUndefined() : CPartsError(139) {}
    CAnalysisError* Clone() const override { return new CPISSUndefined(*this); }
    // The reference designator and where its text stands; "Invalid Error!" when the text is gone.
    std::string GetDescription(int) override;
    // As the centroid error: the tolerance (value) and the drill layer's number.
    std::string GetRuleText() const override;
    // "tolerance, text layer id, text $$UID, drill layer id" in hex; on display the tolerance as
    // a coordinate, the layers by number from 1 and the text by its position.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The text still exists and so does the drill layer.
    bool IsValid() override;
    int value = 0;
    CAnalysisItemRef text;  // the silkscreen text
    CAnalysisLayerRef layer;
    int value2 = -1;

protected:
    CPISSUndefined(const CPISSUndefined& o) = default;
};

class CPISSDuplicate : public CPartsError {
public:
    CPISSDuplicate() : CPartsError(140) {}
    CAnalysisError* Clone() const override { return new CPISSDuplicate(*this); }
    std::string GetRuleText() const override { return "No rule for Duplicate SilkScreen Reference Designators"; }
    // The heading of the places of the designator; "Invalid Error!" without one.
    std::string GetDescription(int) override;
    // "count, extents" in hex, then " (layer id, $$UID)" per text; on display the count, the
    // extents, the error's state and each text's layer number from 1 and position.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // Every text still exists.
    bool IsValid() override;
    STRID refDes = 0;
    std::vector<CAnalysisItemRef> texts;  // the texts that carry it
    int value = -1;

protected:
    CPISSDuplicate(const CPISSDuplicate& o) = default;
};

// The layer table's record of two such parts is CUniqueRefDesError; the error is named apart.
class CUniqueRefDesAnalysisError : public CPartsError {
public:
    CUniqueRefDesAnalysisError() : CPartsError(141) {}
    // The extents are the union of the two parts'.
    CUniqueRefDesAnalysisError(const CPartBlock& first, const CPartBlock& second, int numberOfCharacters);
    CAnalysisError* Clone() const override { return new CUniqueRefDesAnalysisError(*this); }
    // The extents are those of the parts still in the design (empty when both are gone).
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override;
    // Both designators; "???\n" once either part is gone.
    std::string GetDescription(int option) override;
    // Both parts are still in the design.
    bool IsValid() override;
    // The parts that remain highlighted in place and their sides shown; the view zooms unless the
    // extents fill it.
    TRct<int> Highlight() override;
    // Only when shown: the parts' highlights off, the view redrawn while a part remains.
    void Unhighlight() override;
    int firstPart = -1, secondPart = -1;
    int characters = 0;

protected:
    CUniqueRefDesAnalysisError(const CUniqueRefDesAnalysisError& o) = default;
};

// A footprint whose pin names agree in their first characters: the pairs of pins (indexes from 0)
// that do. Its footprint is found by number in the current design's library through the part
// catalogue; its highlight is a cross over each such pin's pad on the first part of the footprint,
// drawn on a temporary layer that all these errors share.
class CFPUniquePinNameError : public CPartsError {
public:
    CFPUniquePinNameError() : CPartsError(142) {}
    // The extents are those of the design's first part of the footprint, when there is one.
    CFPUniquePinNameError(int footprintNumber, int numberOfCharacters, const CLayerTable* design);
    ~CFPUniquePinNameError() override;
    CAnalysisError* Clone() const override { return new CFPUniquePinNameError(*this); }
    // "%x, %x" footprint and characters, then " (%x, %x)" per pair ("%d" on display).
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override;
    // "Footprint <name>: Pin names not unique in first <n> characters:" and a line per pair with
    // the two pin names; "???\n" when the footprint is not in the library.
    std::string GetDescription(int option) override;
    // A part still uses the footprint.
    bool IsValid() override;
    // The crosses drawn once, registered in the query colour; -1 without a part.
    int CreateHighlight() override;
    // Highlights, shows the part's side and zooms unless the extents fill the view.
    TRct<int> Highlight() override;
    // The registration off and the place painted again; the crosses stay for the next showing.
    void Unhighlight() override;
    // The highlight off and the crosses deleted (the shared layer goes with its last item).
    void ReleaseItems() override;
    // The first part of the design whose footprint is the error's; null when none.
    CPartBlock* FindErrorPart() const;
    void AddPinPair(int pinA, int pinB) { pinPairs.emplace_back(pinA, pinB); }
    int footprintId = -1;
    int characters = 0;
    // Pin indexes from 0 in the footprint's pin list; by value: a copy has pairs of its own.
    std::vector<std::pair<int, int>> pinPairs;
    int value = -1;

protected:
    // The crosses and their registration are the source's own: a copy makes its own.
    CFPUniquePinNameError(const CFPUniquePinNameError& o)
        : CPartsError(o), footprintId(o.footprintId), characters(o.characters), pinPairs(o.pinPairs), value(o.value)
    {}

private:
    std::vector<CDbItem*> m_markers;
    CDbSelectedList m_resolved;
};
// The design's first part whose footprint has that number; null when none.
CPartBlock* FindPartOfFootprint(const CLayerTable& design, int footprintNumber);
// The layer the unique-pin-name errors draw their crosses on; null while none is alive.
const CLayer* UniquePinNameMarkerLayer();

// A part whose pads or drills were not found: one flag per pin of the part (1: the pin has the
// fault). The part is found by its id each time, so the error outlives it.
class CAREDeviceError : public CPartsError {
public:
    ~CAREDeviceError() override;
    std::string GetRuleText() const override;
    // A line per flagged pin whose pad exists: its footprint name and the pad's location.
    std::string GetItemsText() override;
    // X marks over the flagged pins' pads on the family's marker layer, registered once.
    int CreateHighlight() override;
    TRct<int> Highlight() override;
    void Unhighlight() override;
    // The registration off and the marks deleted; the marker layer goes with its last mark.
    void ReleaseItems() override;
    bool IsValid() override;
    // Flags one pin (from 0) in the union; others are ignored.
    void SetPin(int pin);
    int partId = -1;
    int padCount = 0;
    std::vector<uint8_t> padFlags;  // the union of the fault flags
    int tolerance = 0;

protected:
    CAREDeviceError(int type, int tolerance, const CPartBlock* part);
    using CPartsError::CPartsError;
    CAREDeviceError(const CAREDeviceError& o) = default;
    // Reads "part, pins, tolerance" (hex) and the pin list that follows them into padFlags.
    const char* ReadHead(const char* text, bool withDrillLayer, CAnalysisLayerRef* drillLayer);
    std::string FormatHead(bool fileForm, const CAnalysisLayerRef* drillLayer) const;
    // "Pin <name> at <x, y>" lines for the flagged pins of one flag array.
    std::string PinLines(const CPartBlock& part, const std::vector<uint8_t>& flags) const;
    CPartErrorMarks m_marks;
};
class CAREMissingPadError : public CAREDeviceError {
public:
    CAREMissingPadError() : CAREDeviceError(143) {}
    CAnalysisError* Clone() const override { return new CAREMissingPadError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // "Part <ref> missing pads on the <side> layer"; "Part ???" when the part is gone.
    std::string GetDescription(int) override;
    bool IsValid() override;

protected:
    CAREMissingPadError(const CAREMissingPadError& o) = default;
};
class CAREMissingDrlError : public CAREDeviceError {
public:
    CAREMissingDrlError() : CAREDeviceError(144) {}
    CAnalysisError* Clone() const override { return new CAREMissingDrlError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override;
    // "Part <ref> missing drills"; "Part ???" when the part is gone.
    std::string GetDescription(int) override;
    bool IsValid() override;
    CAnalysisLayerRef drillLayer;  // found again by its id in a copy

protected:
    CAREMissingDrlError(const CAREMissingDrlError& o) : CAREDeviceError(o) { drillLayer.SetId(o.drillLayer.id); }
};
// Pins without a pad on the outer layer of the part's side (primary), of the other side
// (secondary), and pins without a drill.
class CAREMissingPadDrlError : public CAREDeviceError {
public:
    enum Kind : int { Primary = 0, Secondary = 1, Drill = 2 };
    CAREMissingPadDrlError() : CAREDeviceError(145) {}
    // Every flag clear, one per pin of the part; the extents are the part's.
    CAREMissingPadDrlError(int tolerance, const CPartBlock& part) : CAREDeviceError(145, tolerance, &part)
    {
        for (auto& flags : perPad)
            flags.assign(static_cast<std::size_t>(padCount), 0);
    }
    CAnalysisError* Clone() const override { return new CAREMissingPadDrlError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetItemsText() override;
    std::string GetRuleText() const override;
    std::string GetDescription(int) override;
    bool IsValid() override;
    void FlagAll(Kind kind);
    void Flag(Kind kind, int pin);
    // The drill layer by number (-1: none, id 0).
    void SetDrillLayer(int layerNumber);
    std::vector<uint8_t> perPad[3];
    CAnalysisLayerRef drillLayer;

protected:
    CAREMissingPadDrlError(const CAREMissingPadDrlError& o) : CAREDeviceError(o)
    {
        for (int i = 0; i < 3; ++i)
            perPad[i] = o.perPad[i];
        drillLayer.SetId(o.drillLayer.id);
    }
};

// A pin (index in the part) where it should be and the pads and drill it is misaligned with.
struct tagPINRECORD {
    int pin = 0;
    TPt<int> at;
    CAnalysisItemRef primary, secondary, drill;
};
class CAREPinAlignmentError : public CPartsError {
public:
    CAREPinAlignmentError() : CPartsError(146) {}
    // The extents are the part's; the pin goes in through AddPin.
    CAREPinAlignmentError(int tolerance, const CPartBlock& part, int pin, const TPt<int>& expected, CDbItem* item);
    ~CAREPinAlignmentError() override;
    CAnalysisError* Clone() const override { return new CAREPinAlignmentError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override;
    std::string GetDescription(int) override;
    int CreateHighlight() override;
    TRct<int> Highlight() override;
    void Unhighlight() override;
    void ReleaseItems() override;
    bool IsValid() override;
    // The pin's record (made with this expected point when new; a record keeps its first point);
    // a drill goes to the drill reference, a pad on the part's own side to the primary one, else
    // to the secondary.
    void AddPin(int pin, const TPt<int>& expected, CDbItem* item, bool partOnTop);
    int partId = -1;
    int value = 0;  // the tolerance
    std::vector<tagPINRECORD> pins;  // by value: a copy has records of its own

protected:
    CAREPinAlignmentError(const CAREPinAlignmentError& o) = default;
    CPartErrorMarks m_marks;
};

class CAREAssociatePartError : public CPartsError {
public:
    CAREAssociatePartError() : CPartsError(147) {}
    // The extents are the part's when it exists.
    explicit CAREAssociatePartError(int partId);
    CAnalysisError* Clone() const override;
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetRuleText() const override { return "No rule for associating part errors"; }
    std::string GetDescription(int) override;
    bool IsValid() override;
    // The part's own highlight: its slot, -1 when the part is gone.
    int CreateHighlight() override;
    // The part highlighted and brought into the view; nothing when it is gone.
    TRct<int> Highlight() override;
    // The part's highlight off with a redraw.
    void Unhighlight() override;
    int partId = -1;
    std::vector<int> pins;  // the pins that could not be associated; empty: the whole part failed

protected:
    CAREAssociatePartError(const CAREAssociatePartError& o) = default;
};

// The pins of one part that stencil generation could not give a paste opening, a problem code
// per pin (0 none, else a PinCode).
class CStencilGenerationError : public CPartsError {
public:
    enum PinCode : int {
        kPinOk = 0,
        kNoShape = 1,
        kNoPinFlash = 2,
        kNoPinAperture = 3,
        kInvalidAperture = 4,
        kNoPadAperture = 5,
        kFixedGap = 6
    };
    CStencilGenerationError() : CPartsError(148) {}
    // For the part: its id and extents, a code per pin record (all the code when allPins is set,
    // else 0).
    CStencilGenerationError(const CPartBlock& part, bool allPins, int code);
    // Its highlight taken off the view and its crosses deleted.
    ~CStencilGenerationError() override;
    CAnalysisError* Clone() const override { return new CStencilGenerationError(*this); }
    std::string GetRuleText() const override { return "No Rules"; }
    // The heading naming the part and its side, then a line per problem code with its pins;
    // "Part ???\n" when the part is gone.
    std::string GetDescription(int) override;
    // "%d, %d" part id and pin count, then ", %d" per code (both forms). Reading takes a count
    // from 0 to the pins a part holds (the part's own pins when it is in the design); any other
    // count reads no codes (logged). Pieces beyond the count are ignored, missing ones stay 0.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    bool IsValid() override;
    // Crosses over the faulty pins' pads on the family's marker layer, drawn once, registered.
    int CreateHighlight() override;
    TRct<int> Highlight() override;
    void Unhighlight() override;
    // The highlight off and the crosses deleted (the marker layer goes with its last one).
    void ReleaseItems() override;
    // A code is stored only for a pin the record has.
    void SetCode(int pin, int code);
    int GetCode(int pin) const;
    bool HasErrors() const;
    static const char* CodeLabel(int code);
    int partId = -1;
    std::vector<int> padEntries;  // the code of each pin
    int value = -1;

protected:
    CStencilGenerationError(const CStencilGenerationError& o) : CPartsError(o), partId(o.partId), padEntries(o.padEntries) {}
    CPartErrorMarks m_marks;
};

// Two parts too close: their ids, the distance against the minimum, the two closest points.
class CAAError : public CPartsError {
public:
    std::string GetRuleText() const override;
    int parts[2] = {-1, -1};
    int distance = 0, minimum = 0;
    TPt<int> p1, p2;
    int value = -1;

protected:
    using CPartsError::CPartsError;
    CAAError(const CAAError& o) = default;
};
#define PX_AA_ERROR(Name, code)                                                                                        \
    class Name : public CAAError {                                                                                     \
    public:                                                                                                            \
        Name() : CAAError(code) {}                                                                                     \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) = default;                                                                                 \
    };
PX_AA_ERROR(CAAP2PError, 150)
PX_AA_ERROR(CAAP2OError, 151)
PX_AA_ERROR(CAAO2OError, 152)
#undef PX_AA_ERROR

// A part compared with a centroid file: the part by id.
class CPartError : public CPartsError {
public:
    std::string GetRuleText() const override { return m_rule; }
    // The part's id: "%x" in the file form, "%d" readable.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The part still exists.
    bool IsValid() override;
    // The extents are the part's when the part is given (the part's id taken).
    void TakePart(const CPartBlock& part);
    // The part highlighted and the outline of the error's extents drawn once on the layer all part
    // comparison errors share, registered in the highlight colour; the slot (-1: the part is gone).
    int CreateHighlight() override;
    // The outer layer of the part's side switched on when hidden; zoomed unless the extents fill
    // the view, else drawn at once.
    TRct<int> Highlight() override;
    // The part's highlight and the registration off; the outline stays for the next showing.
    void Unhighlight() override;
    // The registration off and the outline deleted (the shared layer goes with its last item).
    void ReleaseItems() override;
    ~CPartError() override;
    int partId = -1;
    int value = -1;

protected:
    CPartError(int type, const char* rule) : CPartsError(type), m_rule(rule) {}
    CPartError(const CPartError& o) = default;

private:
    const char* m_rule;
    CPartErrorMarks m_marks;
};
class CNoDataError : public CPartError {
public:
    CNoDataError() : CPartError(153, "No rule for No Data Error") {}
    CAnalysisError* Clone() const override { return new CNoDataError(*this); }
    // "<ref> not found in file"; "Missing part." or "Missing device." when those are gone.
    std::string GetDescription(int) override;

protected:
    CNoDataError(const CNoDataError& o) = default;
};
class CLocationError : public CPartError {
public:
    CLocationError() : CPartError(156, "No rule for Location Error") {}
    CAnalysisError* Clone() const override { return new CLocationError(*this); }
    // Part id, x and y: "%x %x %x" in the file form; readable the id and the two coordinates in
    // the design's units.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The file's location against the part's extents as they are now.
    std::string GetDescription(int) override;
    TPt<int> location;  // from the centroid file

protected:
    CLocationError(const CLocationError& o) = default;
};
class CSideError : public CPartError {
public:
    CSideError() : CPartError(157, "No rule for Side Error") {}
    CAnalysisError* Clone() const override { return new CSideError(*this); }
    // The part's side against the centroid file's; "Missing part." when the part is gone.
    std::string GetDescription(int) override;

protected:
    CSideError(const CSideError& o) = default;
};
class CPinError : public CPartError {
public:
    CPinError() : CPartError(158, "No rule for Pin Error") {}
    CAnalysisError* Clone() const override { return new CPinError(*this); }
    // "<id> NamePinNums(<indexes>) LocPinNums(<indexes>)", hex in the file form.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override;
    // The part exists and at least one pin differs.
    bool IsValid() override;
    std::vector<int> namesDiffer, locationsDiffer;  // pin indexes, 0 the first pin

protected:
    CPinError(const CPinError& o) = default;
};

// A device field of parts that differs from the value a file gives; one error gathers every part
// with the same wrong file value, whatever their devices.
class CDeviceError : public CPartsError {
public:
    std::string GetRuleText() const override { return m_rule; }
    // "<file text> PartIds(<ids>)": the ids hex in the file form, decimal readable.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The class's sentence with the device's value and the file's, then a line per part still
    // there; "No parts" or "No device" when those are gone.
    std::string GetDescription(int) override;
    // At least one of the parts still exists.
    bool IsValid() override;
    // Every part still there shown and highlighted, the outer layers of their sides alone
    // visible; zoomed unless the extents fill the view. Nothing when no part is left.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    ~CDeviceError() override;
    // The device field this class compares, from the catalogue's answer.
    std::string DeviceValue(const tagCATALOGDEVICE& device) const;
    // The part's id once, the extents grown by the part's.
    void AddPart(const CPartBlock& part);
    // The same for a part the caller knows is not listed yet.
    void AppendPart(const CPartBlock& part);
    std::vector<int> partIds;
    std::string fileValue;

protected:
    CDeviceError(int type, const char* rule) : CPartsError(type), m_rule(rule) {}
    CDeviceError(const CDeviceError& o) = default;

private:
    const char* m_rule;
};
#define PX_DEVICE_ERROR(Name, code, rule)                                                                              \
    class Name : public CDeviceError {                                                                                 \
    public:                                                                                                            \
        Name() : CDeviceError(code, rule) {}                                                                           \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) = default;                                                                                 \
    };
PX_DEVICE_ERROR(CPartNumberError, 154, "No rule for Part Number Error")
PX_DEVICE_ERROR(CDeviceNameError, 155, "No rule for Device Name Error")
PX_DEVICE_ERROR(CBOMDescriptionError, 160, "No rule for Description Error")
PX_DEVICE_ERROR(CBOMValueError, 161, "No rule for Value Error")
PX_DEVICE_ERROR(CBOMToleranceError, 162, "No rule for Tolerance Error")
#undef PX_DEVICE_ERROR

// A new device error of the type (154, 155, 160, 161 or 162; null for any other) for one part.
std::unique_ptr<CDeviceError> MakeDeviceError(int type, const std::string& fileValue, const CPartBlock& part);
// The part joins the list's device error of that type and file text (exact, with case), else a new
// one is appended. The error that holds the part; null for a type that is no device error.
CDeviceError* AddDeviceError(CAnalysisErrorList& list, int type, const std::string& fileValue, const CPartBlock& part);

class CMissingPartError : public CPartsError {
public:
    CMissingPartError() : CPartsError(159) {}
    // A copy of the file's entry; its extents are the entry's.
    explicit CMissingPartError(const tagCENTROIDPART& entry);
    CAnalysisError* Clone() const override { return new CMissingPartError(*this); }
    std::string GetDescription(int) override { return part.refDes + " is not defined"; }
    std::string GetRuleText() const override { return "No rule for Missing Part Error"; }
    // The entry's text form without line breaks.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The entry's markers (analysis/CentroidMarks.h) at the file's location; the slot.
    int CreateHighlight() override;
    // The outer layers of the entry's side (both when it has none) alone visible, the markers
    // shown; zoomed unless the extents fill the view.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    void ReleaseItems() override;
    TRct<int> GetExtents() override;
    tagCENTROIDPART part;
    int value = -1;

protected:
    CMissingPartError(const CMissingPartError& o) = default;

private:
    CCentroidMarks m_marks;
};

class CBOMMissingPartError : public CPartsError {
public:
    CBOMMissingPartError() : CPartsError(163) {}
    explicit CBOMMissingPartError(std::string refDes) : CPartsError(163), partName(std::move(refDes)) {}
    CAnalysisError* Clone() const override { return new CBOMMissingPartError(*this); }
    std::string GetDescription(int) override { return partName + " is not defined"; }
    std::string GetRuleText() const override { return "No rule for BOM Missing Part Error"; }
    // The reference designator (read trimmed).
    void ReadData(const char* text) override;
    std::string FormatData(bool) const override { return partName; }
    // Nothing to show: says so in a "Note" box.
    TRct<int> Highlight() override;
    std::string partName;

protected:
    // Only the part's name.
    CBOMMissingPartError(const CBOMMissingPartError& o) : CPartsError(o, RootCopy::TypeOnly), partName(o.partName) {}
};

// --- test points of nets
// A net whose flashes on the copper layer of a side (or both) lack test points. The fields after
// the root: the sides, the net's name, the net's items the highlight shows.
class CTPError : public CAnalysisError {
public:
    // The extents are the net's items on the given sides of the current design; a side without
    // any item is dropped.
    CTPError(int type, bool top, bool bottom, STRID net);
    ~CTPError() override;
    CAnalysisError* Clone() const override { return new CTPError(*this); }
    // Base comparison, then the same sides and net.
    bool Matches(CAnalysisError& other) override;
    // Text "top, bottom, minx, miny, maxx, maxy, \"net\"": decimal in the design file, else the
    // extents in hex.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // From the double-sided-testing option as it is now.
    std::string GetRuleText() const override;
    std::string GetDescription(int option) override;
    // Registers the net's items and the markers of its flashes (an X on a flash with a test point,
    // else a circle, on the marker layer), both in the error colour; the items' slot.
    int CreateHighlight() override;
    TRct<int> Highlight() override;
    // Both registrations off.
    void Unhighlight() override;
    void ReleaseItems() override { Cleanup(); }
    // The net still has items on the error's sides.
    bool IsValid() override;
    // The highlight off, the markers deleted (and the marker layer with the last of them).
    void Cleanup();
    // The marker layer that all test-point errors share; null while none has markers.
    static CLayer* MarkerLayer();
    const CDbSelectedList& Markers() const { return m_markers; }
    int GetMarkerSlot() const { return m_markerSlot; }

    uint8_t missingTop = 0, missingBottom = 0;
    STRID net = 0;

protected:
    CTPError(const CTPError& o);
    // The net's flashes, draws, arcs, polygons and texts on the side's copper layer.
    std::vector<CDbItem*> NetItems(bool top, bool flashesOnly) const;
    void AddFlashMarker(CLayer& layer, CDbItem& flash);
    CDbSelectedList m_highlight;
    CDbSelectedList m_markers;
    std::vector<CDbItem*> m_markerItems;
    int m_markerSlot = -1;
};

// --- error lists of single commands and compares
class CGenericError : public CRefError {
public:
    CGenericError();
    CGenericError(const char* message, int firstLayerIndex, int secondLayerIndex);
    ~CGenericError() override;
    CAnalysisError* Clone() const override { return new CGenericError(*this); }
    // Its items, or without them a rectangle of its extents drawn on a scratch layer of its own.
    int CreateHighlight() override;
    // Shows its first layer; draws the highlight when the error already fills the view on a layer
    // that was shown, else zooms to it. The empty rectangle.
    TRct<int> Highlight() override;
    void Unhighlight() override { ReleaseItems(); }
    // Takes the highlight off, deletes the scratch items (and the scratch layer once it is empty).
    void ReleaseItems() override;
    // "<id 1>, <id 2>, <min x>, <min y>, <max x>, <max y>" in hexadecimal; a layer id that names no
    // layer leaves that layer unset. A text that does not read changes nothing.
    void ReadData(const char* text) override;
    // The file form above; for display the two layer numbers (from 1, 0 for none) in decimal.
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return description; }
    bool IsValid() override { return layer1.Refresh() >= 0; }
    bool DropLayer(const CLayer* layer) override;
    int GetLayerCount() const override { return layer2.id ? 2 : 1; }
    int GetLayerIndex(int i) override { return i == 0 ? layer1.Refresh() : layer2.Refresh(); }

    std::string message;
    CAnalysisLayerRef layer1, layer2;
    std::vector<CAnalysisItemRef> items;
    std::string description;

protected:
    CGenericError(const CGenericError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override;

private:
    // The rectangles drawn for the highlight on the scratch layer.
    std::vector<CDbItem*> m_scratchItems;
};

// A region where two compared layers differ; the extents are the region's bounding box. In a
// design compare the second layer is one of the other design: its id and number are kept as
// stored and never looked up in the current design.
class CMiscLyrCompare : public CAnalysisError {
public:
    CMiscLyrCompare();
    ~CMiscLyrCompare() override;
    CAnalysisError* Clone() const override { return new CMiscLyrCompare(*this); }
    // "%x, %x, %x, %x, %x, %x, %d": first layer, second layer, extents, design-compare flag. A
    // layer value reads as a layer id unless it is 0, which is layer number 0. A text that does
    // not read changes nothing.
    void ReadData(const char* text) override;
    // File form: the two layer ids; display form: the two layer numbers counted from 1.
    std::string FormatData(bool fileForm) const override;
    int GetLayerCount() const override { return 2; }
    int GetLayerIndex(int i) override;
    CLayer* GetLayer(int i) override;
    bool DropLayer(const CLayer* layer) override;
    // True for the first layer, else the second (a gone second layer matches only no layer).
    bool IsOnLayer(const CLayer* layer);
    std::string GetRuleText() const override;
    std::string GetDescription(int) override;
    // A design-compare error stays while either layer is there, else both must be.
    bool IsValid() override;
    // A filled rectangle of the extents on the scratch layer, registered as the highlight.
    int CreateHighlight() override;
    // Shows the difference: zooms to it (0.2 inch margin) unless it fills the view on shown
    // layers, else draws the highlight; the view rectangle. Empty when its layers are gone.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    void ReleaseItems() override;
    // Same spot on the same first layer, one extents within the other's grown by the larger
    // tolerance.
    bool Matches(CAnalysisError& other) override;

    // The current number of the second layer: refreshed in the current design unless the error
    // comes from a design compare.
    int SecondLayerNumber();

    CAnalysisLayerRef layer1, layer2;
    bool designCompare = false;
    int tolerance = 0;

protected:
    CMiscLyrCompare(const CMiscLyrCompare& o);

private:
    CDbSelectedList m_highlight;
    std::vector<CDbItem*> m_scratchItems;
};

class CPolyFilletError : public CRefError {
public:
    CPolyFilletError();
    // A corner of the polygon item too short for the radius; the extents are the square of the
    // radius about the corner.
    CPolyFilletError(CDbItem* polygon, const TPt<int>& corner, int radius, double minimum, double maximum,
                     double cornerAngle);
    ~CPolyFilletError() override;
    CAnalysisError* Clone() const override { return new CPolyFilletError(*this); }
    // "%x, %x, %x, %x, %x, %lf, %lf, %lf": layer id, item id, corner, radius, the three angles.
    // A field that does not parse ends the record; the ones before it are kept.
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    // The location and corner angle, then the two edges at the corner while the polygon lives.
    std::string GetDescription(int) override;
    std::string GetRuleText() const override;
    // Markers on the analysis's scratch layer, made on the first showing: a cross of the radius
    // at the corner and, while the polygon lives, copies of its two edges there.
    int CreateHighlight() override;
    // With the polygon gone or its layer unknown nothing is shown; else the layer is shown and the
    // markers drawn when they fill the view, else zoomed to. The empty rectangle.
    TRct<int> Highlight() override;
    void Unhighlight() override;
    // Takes the highlight off and deletes the markers.
    void ReleaseItems() override;
    void SetCornerExtents();
    CAnalysisItemRef item;
    TPt<int> point;
    int value = 0;
    double tangentialDifference = 0, minAngle = 0, maxAngle = 0;
    std::vector<CAnalysisItemRef> items;

protected:
    CPolyFilletError(const CPolyFilletError& o);
    std::vector<CAnalysisItemRef*> ItemRefs() override;

private:
    std::vector<CDbItem*> m_markers;
};

// The leaf classes: a constructor without arguments that passes the class's code and fix state,
// and the copy.
#define PX_ANALYSIS_ERROR(Name, Base, code, fix)                                                                       \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        Name() : Base(code) { m_fixState = fix; }                                                                      \
        CAnalysisError* Clone() const override { return new Name(*this); }                                             \
                                                                                                                       \
    protected:                                                                                                         \
        Name(const Name& o) = default;                                                                                 \
    };
// Two drills at one place: the pair record "%x, %x, %x, %x" (layer id, $$UID twice), no values.
class CDrcCoincidentDrillError : public CDrcSpacingError {
public:
    CDrcCoincidentDrillError() : CDrcSpacingError(52) { m_fixState = 1; }
    CAnalysisError* Clone() const override { return new CDrcCoincidentDrillError(*this); }
    void ReadData(const char* text) override;
    std::string FormatData(bool fileForm) const override;
    std::string GetDescription(int) override { return ""; }
    std::string GetRuleText() const override { return "n/a"; }
    // Deletes one of the two drills in the error's own undo frame (state 2); an error whose drills
    // are gone keeps its state.
    int Fix() override;

protected:
    CDrcCoincidentDrillError(const CDrcCoincidentDrillError& o) = default;
    // The smaller drill; on equal sizes the second.
    virtual CDbItem* DrillToDelete(CDbItem* first, CDbItem* second) const;
    virtual const char* FixCaption() const { return "Fix Coincident Drill"; }
};

PX_ANALYSIS_ERROR(CDrcPadToPadError, CDrcFixableSpacingError, 31, 1)
PX_ANALYSIS_ERROR(CDrcPadToTraceError, CDrcFixableSpacingError, 32, 1)
PX_ANALYSIS_ERROR(CDrcTraceToTraceError, CDrcFixableSpacingError, 33, 1)
PX_ANALYSIS_ERROR(CDrcMinPadSizeError, CDrcMinSizeError, 34, 0)
PX_ANALYSIS_ERROR(CDrcMinTraceSizeError, CDrcMinSizeError, 35, 0)
PX_ANALYSIS_ERROR(CDrcStubError, CDrcError, 36, 0)
PX_ANALYSIS_ERROR(CDrcDrillToDrillError, CDrcSpacingError, 37, 0)
PX_ANALYSIS_ERROR(CDrcDrillAnnulusError, CDrcDrillError, 38, 0)
PX_ANALYSIS_ERROR(CDrcDrillToCopperError, CDrcDrillError, 39, 0)
PX_ANALYSIS_ERROR(CDrcPadToDrillError, CDrcSpacingError, 40, 0)
PX_ANALYSIS_ERROR(CDrcPlaneToDrillError, CDrcSpacingError, 41, 0)
PX_ANALYSIS_ERROR(CDrcPadToMaskTopError, CDrcPadToMaskError, 42, 1)
PX_ANALYSIS_ERROR(CDrcPadToMaskBotError, CDrcPadToMaskError, 43, 1)
PX_ANALYSIS_ERROR(CDrcTraceToMaskTopError, CDrcTraceToMaskError, 44, 1)
PX_ANALYSIS_ERROR(CDrcTraceToMaskBotError, CDrcTraceToMaskError, 45, 1)
PX_ANALYSIS_ERROR(CDrcDrillToMaskTopError, CDrcDrillError, 46, 0)
PX_ANALYSIS_ERROR(CDrcDrillToMaskBotError, CDrcDrillError, 47, 0)
PX_ANALYSIS_ERROR(CDrcPadToSilkTopError, CDrcPadToSilkError, 48, 1)
PX_ANALYSIS_ERROR(CDrcPadToSilkBotError, CDrcPadToSilkError, 49, 1)
PX_ANALYSIS_ERROR(CDrcMissingDrillError, CDrcError, 50, 0)
PX_ANALYSIS_ERROR(CDrcPadToBorderError, CDrcSpacingError, 54, 0)
PX_ANALYSIS_ERROR(CDrcTraceToBorderError, CDrcSpacingError, 55, 0)
PX_ANALYSIS_ERROR(CDrcMissingMaskTopError, CDrcError, 56, 0)
PX_ANALYSIS_ERROR(CDrcMissingMaskBotError, CDrcError, 57, 0)
PX_ANALYSIS_ERROR(CDrcPlaneDirectError, CDrcDrillError, 58, 0)
PX_ANALYSIS_ERROR(CDrcViaToViaError, CDrcFixableSpacingError, 61, 1)
PX_ANALYSIS_ERROR(CDrcViaToPadError, CDrcFixableSpacingError, 62, 1)
PX_ANALYSIS_ERROR(CDrcViaToTraceError, CDrcFixableSpacingError, 63, 1)
PX_ANALYSIS_ERROR(CDrcViaToBorderError, CDrcSpacingError, 64, 0)
PX_ANALYSIS_ERROR(CDrcViaDrillAnnulusError, CDrcDrillError, 65, 0)
PX_ANALYSIS_ERROR(CDrcViaDirectToPlaneError, CDrcDrillError, 66, 0)
PX_ANALYSIS_ERROR(CDrcViaToDrillError, CDrcDrillError, 67, 0)
PX_ANALYSIS_ERROR(CDrcViaToMaskTopError, CDrcPadToMaskError, 68, 1)
PX_ANALYSIS_ERROR(CDrcViaToMaskBotError, CDrcPadToMaskError, 69, 1)
PX_ANALYSIS_ERROR(CDrcViaDrillToMaskTopError, CDrcDrillError, 70, 0)
PX_ANALYSIS_ERROR(CDrcViaDrillToMaskBotError, CDrcDrillError, 71, 0)
PX_ANALYSIS_ERROR(CDrcViaToSilkTopError, CDrcPadToSilkError, 72, 1)
PX_ANALYSIS_ERROR(CDrcViaToSilkBotError, CDrcPadToSilkError, 73, 1)
PX_ANALYSIS_ERROR(CDrcViaMissingMaskTopError, CDrcError, 74, 0)
PX_ANALYSIS_ERROR(CDrcViaMissingMaskBotError, CDrcError, 75, 0)
PX_ANALYSIS_ERROR(CDrcViaMinSizeError, CDrcMinSizeError, 76, 0)
PX_ANALYSIS_ERROR(CEPToDrillError, CDrcSpacingError, 119, 0)
PX_ANALYSIS_ERROR(CDFFCopperSliverError, CDFFPolygonError, 80, 0)
PX_ANALYSIS_ERROR(CDFFResistSliverError, CDFFPolygonError, 81, 0)
PX_ANALYSIS_ERROR(CDFFMaskSliverError, CDFFPolygonError, 82, 0)
PX_ANALYSIS_ERROR(CDFFPinHoleError, CDFFPolygonError, 86, 0)
PX_ANALYSIS_ERROR(CDftTp2ExposedCopperError, CDftTp2LayerError, 96, 0)
PX_ANALYSIS_ERROR(CDftTp2BorderError, CDftTp2LayerError, 98, 0)
PX_ANALYSIS_ERROR(CDftTp2SolderMaskError, CDftTp2LayerError, 100, 0)
PX_ANALYSIS_ERROR(CPasteToMaskError, CPasteAnalysisError, 182, 0)
PX_ANALYSIS_ERROR(CPasteOnDrillError, CPasteAnalysisError, 183, 0)
PX_ANALYSIS_ERROR(CPasteToPasteError, CPasteAnalysisError, 184, 0)
#undef PX_ANALYSIS_ERROR

class CDrcRedundantDrillError : public CDrcCoincidentDrillError {
public:
    CDrcRedundantDrillError() { m_type = 53; }
    CAnalysisError* Clone() const override { return new CDrcRedundantDrillError(*this); }

protected:
    // The second, unless it is a drill of its own and the first one was generated for a mill path.
    CDbItem* DrillToDelete(CDbItem* first, CDbItem* second) const override;
    const char* FixCaption() const override { return "Fix Redundant Drill"; }

protected:
    CDrcRedundantDrillError(const CDrcRedundantDrillError& o) = default;
};


class CTPMissing : public CTPError {
public:
    CTPMissing() : CTPError(166, false, false, 0) {}
    CTPMissing(bool top, bool bottom, STRID net) : CTPError(166, top, bottom, net) { m_fixState = 1; }
    CAnalysisError* Clone() const override { return new CTPMissing(*this); }
    // Test points on every flash of the net on the error's sides that can take one: state 2 when
    // the net has two or more then, else 0 (fewer than two flashes: nothing is added).
    int Fix() override;
    int Unfix() override;

protected:
    CTPMissing(const CTPMissing& o) : CTPError(o) { m_fixState = o.m_fixState; }
};
class CTPTooFew : public CTPError {
public:
    CTPTooFew() : CTPError(167, false, false, 0) {}
    CTPTooFew(bool top, bool bottom, STRID net) : CTPError(167, top, bottom, net) {}
    CAnalysisError* Clone() const override { return new CTPTooFew(*this); }

protected:
    CTPTooFew(const CTPTooFew& o) : CTPError(o) {}
};

// The error of a type code, or null for a code no error uses. Code 64 makes the class that
// reports 54. The caller owns the error.
CAnalysisError* CreateAnalysisError(int type);
// The class of a type made by a subsystem above the analysis (installed at start-up); it takes
// the place of the factory's own row. Null uninstalls.
using AnalysisErrorMaker = CAnalysisError* (*)();
void RegisterErrorMaker(int type, AnalysisErrorMaker make);
// The error of a name (ErrorTypeFromName, then the factory); null for an unknown name.
CAnalysisError* CreateErrorByName(const char* name);
