// The mask errors: their records in the design file and on screen, items, layers, highlight, and
// the fix of an opening without a pad (the other fixes go through the mask fix port).
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/ErrorFields.h"
#include "analysis/MaskFix.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Port.h"
#include "core/Viewport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"

namespace {

// Answers while no fix is installed: it hands back the error's present state, so CMaskError::Fix
// stores the value that was there before.
class CNoMaskFix final : public IMaskFix {
public:
    int Fix(CMaskError& error) override { return error.GetFixState(); }
};

constinit TPort<IMaskFix, CNoMaskFix> maskFixPort;

// Id 0 means no layer. Callers have to test for it before comparing, as a null layer would
// otherwise match a reference whose layerId is 0.
int32_t MaskLayerIdOf(const CLayer* layer) { return layer ? static_cast<int32_t>(layer->ID) : 0; }

// An itemId of 0 stands for an empty reference and is not looked up.
bool MaskRefResolves(CAnalysisItemRef& ref) { return ref.itemId != 0 && ResolveItemReference(ref) != nullptr; }

// A stored reference: the layer id (0 when no layer has it) and the item's $$UID.
void ReadMaskRef(CDrcFieldReader& in, CAnalysisItemRef& ref)
{
    int32_t layerId = 0, uid = 0;
    in.Next('x', layerId);
    in.Next('x', uid);
    ref.Clear();
    ResolveItemRef(ref, static_cast<uint32_t>(layerId), static_cast<uint32_t>(uid));
    // A negative index after the lookup means that no layer has the stored id. With the id set to
    // 0, GetLayerCount and DropLayer skip the reference, and a later file record holds 0 instead
    // of the dead id.
    if (ref.layerIndex < 0)
        ref.layerId = 0;
}

// A reference on a layer named elsewhere in the record (the second opening of a spacing error).
void ReadMaskRefOn(CDrcFieldReader& in, int32_t layerId, CAnalysisItemRef& ref)
{
    // Only the UID is in the record here, so the reference that carries the layer has to be read
    // first. If that layer was not found, its id is already 0 and 0 is looked up.
    int32_t uid = 0;
    in.Next('x', uid);
    ref.Clear();
    ResolveItemRef(ref, static_cast<uint32_t>(layerId), static_cast<uint32_t>(uid));
    if (ref.layerIndex < 0)
        ref.layerId = 0;
}

bool ReadMaskFlag(CDrcFieldReader& in)
{
    int32_t v = 0;
    in.Next('x', v);
    return v != 0;
}

int ReadMaskValue(CDrcFieldReader& in)
{
    int32_t v = 0;
    in.Next('x', v);
    return v;
}

// Fields have no names in the record, only their order: row flag, edge-to-edge flag, spacing. The
// file form of an error read with this helper has to end with the same three in the same order.
void ReadMaskRowFields(CDrcFieldReader& in, CMaskError& e)
{
    e.isRow = ReadMaskFlag(in);
    e.finePitchEdgeToEdge = ReadMaskFlag(in);
    e.finePitchSpacing = ReadMaskValue(in);
}

}  // namespace

IMaskFix::~IMaskFix() = default;

void SetMaskFix(IMaskFix* fix) { maskFixPort.Install(fix); }

// ---------------------------------------------------------------------------------------
// the base

CMaskError::CMaskError(int type) : CRefError(type) { m_fixState = 1; }

CMaskError::CMaskError(int type, CDbItem* first, bool row, int spacing, bool edgeToEdge)
    : CRefError(type), isRow(row), finePitchSpacing(spacing), finePitchEdgeToEdge(edgeToEdge)
{
    // A new error starts in state 1, neither 0 (not fixable) nor 2 (fixed); the spacing and trace
    // constructors overwrite it afterwards.
    m_fixState = 1;
    SetAnalysisItemRefFromItem(item, first);
}

CMaskError::CMaskError(int type, CDbItem* first, CDbItem* second, bool row, int spacing, bool edgeToEdge)
    : CMaskError(type, first, row, spacing, edgeToEdge)
{
    SetAnalysisItemRefFromItem(item2, second);
}

// The base is copied with RootCopy::FixOnly, so the list is written by hand. A field added to this
// class has to be added here too, or copies get its default value.
CMaskError::CMaskError(const CMaskError& o)
    : CRefError(o, RootCopy::FixOnly),
      item(o.item),
      item2(o.item2),
      isRow(o.isRow),
      finePitchSpacing(o.finePitchSpacing),
      finePitchEdgeToEdge(o.finePitchEdgeToEdge)
{
}

std::string CMaskError::Shown(const char* caption, int value) { return caption + FormatCoord(value); }

int CMaskError::GetItemCount() const
{
    CAnalysisItemRef first = item, second = item2;
    if (MaskRefResolves(second))
        return 2;
    return MaskRefResolves(first) ? 1 : 0;
}

int CMaskError::GetLayerCount() const
{
    // A layer counts when its id is not 0 and Refresh finds it. Two items on the layer with id 5
    // give 1, items on existing layers 5 and 7 give 2.
    CAnalysisLayerRef first{item.layerIndex, item.layerId}, second{item2.layerIndex, item2.layerId};
    const bool firstExists = item.layerId != 0 && first.Refresh() >= 0;
    const bool secondExists = item2.layerId != 0 && second.Refresh() >= 0;
    if (!secondExists)
        return firstExists ? 1 : 0;
    if (firstExists && item.layerId == item2.layerId)
        return 1;
    return 2;
}

bool CMaskError::IsValid() { return MaskRefResolves(item); }

bool CMaskError::DropLayer(const CLayer* layer)
{
    // Nothing is removed here: the answer says whether the error refers to the layer. A null layer
    // gives id 0 and the answer false, even when item2 is empty and its layerId is 0.
    const int32_t id = MaskLayerIdOf(layer);
    return id != 0 && (id == item.layerId || id == item2.layerId);
}

// Either item is enough to show the error. If its layers are visible and RectFillsView accepts its
// extents, it is marked in place; otherwise hidden layers are switched on and the view moves to
// it. The result is the plain extents in the first case, the inflated ones in the second, and all
// zeros when both items are gone.
TRct<int> CMaskError::Highlight()
{
    const TRct<int> none(0, 0, 0, 0);
    IAnalysisView& view = AnalysisView();
    CDbItem* first = MaskRefResolves(item) ? ResolveItemReference(item) : nullptr;
    CDbItem* second = MaskRefResolves(item2) ? ResolveItemReference(item2) : nullptr;
    if (!first && !second) {
        view.Beep();
        return none;
    }
    SetHighlighted(true);
    // Start from the empty rectangle, not from none: a union with (0, 0, 0, 0) could pull the
    // origin into the extents.
    TRct<int> r = TRct<int>::Empty();
    bool visible = true;
    std::vector<CLayer*> layers;
    for (CDbItem* it : {first, second}) {
        if (!it)
            continue;
        r.Union(it->GetExtents());
        if (CLayer* layer = it->GetLayer()) {
            layers.push_back(layer);
            visible = visible && layer->Visibility != 0;
        }
    }
    const int slot = CreateHighlight();
    if (slot >= 0 && visible && RectFillsView(r, 40)) {
        view.CallHighlightProc(slot, -2, 1, RopCopyPen);
        return r;
    }
    bool shown = false;
    for (CLayer* layer : layers)
        if (layer->Visibility == 0) {
            layer->SetVisible(1, false);
            shown = true;
        }
    if (shown)
        ColorBarChanged(false);
    r.Inflate(254000);
    view.SetViewWindow(r);
    return r;
}

int CMaskError::Fix()
{
    m_fixState = maskFixPort.Get().Fix(*this);
    return m_fixState;
}

// ---------------------------------------------------------------------------------------
// opening without a pad (122)

void CMaskMissingElecPadError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadMaskRef(in, item);
    // The record names one item only. Clearing the other keeps an object that is read again from
    // holding an old second item, which GetItemCount and DropLayer would still see.
    item2.Clear();
}

// The file form and ReadData are a pair: ReadData takes the fields by position, so a field added,
// dropped or moved in one has to change in the other. The shown form is free to differ.
std::string CMaskMissingElecPadError::FormatData(bool fileForm) const
{
    if (fileForm)
        return ErrorFieldsJoined({ErrorHexField(item.layerId), ErrorHexField(item.itemId)});
    return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item)});
}

int CMaskMissingElecPadError::Fix()
{
    CDbItem* opening = MaskRefResolves(item) ? ResolveItemReference(item) : nullptr;
    CLayer* layer = opening ? opening->GetLayer() : nullptr;
    // An opening that is gone, or on no layer, cannot be deleted; the error becomes not fixable
    // (0).
    if (!layer)
        return m_fixState = 0;
    return DeleteInFixFrame(*opening, *layer, "Fix Solder Mask Missing Electrical Pad", true);
}

// ---------------------------------------------------------------------------------------
// misalignment (123)

void CSMMisalignmentError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadMaskRef(in, item);
    ReadMaskRef(in, item2);
    tolerance = ReadMaskValue(in);
    distance = ReadMaskValue(in);
    ReadMaskRowFields(in, *this);
}

std::string CSMMisalignmentError::FormatData(bool fileForm) const
{
    if (fileForm)
        return ErrorFieldsJoined({ErrorHexField(item.layerId), ErrorHexField(item.itemId), ErrorHexField(item2.layerId), ErrorHexField(item2.itemId), ErrorHexField(tolerance),
                       ErrorHexField(distance), ErrorHexField(isRow), ErrorHexField(finePitchEdgeToEdge), ErrorHexField(finePitchSpacing)});
    return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item), ErrorShownLayer(item2.layerId), ErrorShownUid(item2), FormatCoord(tolerance),
                   FormatCoord(distance)});
}

bool CSMMisalignmentError::GetRequired(int& out) const
{
    out = tolerance;
    return true;
}

bool CSMMisalignmentError::GetActual(int& out) const
{
    out = distance;
    return true;
}

// ---------------------------------------------------------------------------------------
// missing opening (124)

void CSMMissingMaskPadError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadMaskRef(in, item);
    item2.Clear();
    oversize = ReadMaskValue(in);
    ReadMaskRowFields(in, *this);
    // The record does not hold the mask layer: the fix finds it from the pad's side.
    maskLayer = CAnalysisLayerRef();
}

std::string CSMMissingMaskPadError::FormatData(bool fileForm) const
{
    if (fileForm)
        return ErrorFieldsJoined({ErrorHexField(item.layerId), ErrorHexField(item.itemId), ErrorHexField(oversize), ErrorHexField(isRow), ErrorHexField(finePitchEdgeToEdge),
                       ErrorHexField(finePitchSpacing)});
    return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item), FormatCoord(oversize)});
}

bool CSMMissingMaskPadError::DropLayer(const CLayer* layer)
{
    const int32_t id = MaskLayerIdOf(layer);
    // The base check covers the layers of item and item2 but not maskLayer. The test for 0 keeps a
    // null layer from matching a maskLayer whose id is 0.
    return CMaskError::DropLayer(layer) || (id != 0 && id == maskLayer.id);
}

// ---------------------------------------------------------------------------------------
// minimum oversize (125)

void CSMMinSizeError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadMaskRef(in, item);
    ReadMaskRef(in, item2);
    desired = ReadMaskValue(in);
    minimum = ReadMaskValue(in);
    actual = ReadMaskValue(in);
    ReadMaskRowFields(in, *this);
}

std::string CSMMinSizeError::FormatData(bool fileForm) const
{
    if (fileForm)
        return ErrorFieldsJoined({ErrorHexField(item.layerId), ErrorHexField(item.itemId), ErrorHexField(item2.layerId), ErrorHexField(item2.itemId), ErrorHexField(desired),
                       ErrorHexField(minimum), ErrorHexField(actual), ErrorHexField(isRow), ErrorHexField(finePitchEdgeToEdge), ErrorHexField(finePitchSpacing)});
    return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item), ErrorShownLayer(item2.layerId), ErrorShownUid(item2), FormatCoord(desired),
                   FormatCoord(minimum), FormatCoord(actual)});
}

std::string CSMMinSizeError::GetRuleText() const
{
    return "Oversize - Desired: " + FormatCoord(desired) + ", Minimum: " + FormatCoord(minimum);
}

// ---------------------------------------------------------------------------------------
// opening spacing (126)

CSMSpacingError::CSMSpacingError(CDbItem* openingA, CDbItem* openingB, CDbItem* padA, CDbItem* padB, bool isRowA,
                                 bool isRowB, int fpSpacing, bool edgeToEdge)
    : CMaskError(126, openingA, openingB, isRowA, fpSpacing, edgeToEdge), isRow2(isRowB)
{
    SetAnalysisItemRefFromItem(pad, padA);
    SetAnalysisItemRefFromItem(pad2, padB);
    // Both pads are needed for a fix: with padA given and padB null the state is 0. This replaces
    // the 1 set by the base constructor.
    m_fixState = padA && padB ? 1 : 0;
}

void CSMSpacingError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadMaskRef(in, item);
    // Both openings are on the mask layer.
    ReadMaskRefOn(in, item.layerId, item2);
    ReadMaskRef(in, pad);
    ReadMaskRef(in, pad2);
    desired = ReadMaskValue(in);
    minimum = ReadMaskValue(in);
    spacing = ReadMaskValue(in);
    actual = ReadMaskValue(in);
    // ReadMaskRowFields does not fit here, as isRow2 stands between the row flag and the
    // edge-to-edge flag. A tail of 1, 0, 1, 500 gives isRow true, isRow2 false, edge-to-edge true
    // and spacing 500; the helper would read edge-to-edge false and spacing 1.
    isRow = ReadMaskFlag(in);
    isRow2 = ReadMaskFlag(in);
    finePitchEdgeToEdge = ReadMaskFlag(in);
    finePitchSpacing = ReadMaskValue(in);
}

std::string CSMSpacingError::FormatData(bool fileForm) const
{
    // The layer id of item2 is left out because ReadData takes it from item. That makes 15 fields;
    // writing the id as well would shift each later field by one place.
    if (fileForm)
        return ErrorFieldsJoined({ErrorHexField(item.layerId), ErrorHexField(item.itemId), ErrorHexField(item2.itemId), ErrorHexField(pad.layerId), ErrorHexField(pad.itemId),
                       ErrorHexField(pad2.layerId), ErrorHexField(pad2.itemId), ErrorHexField(desired), ErrorHexField(minimum), ErrorHexField(spacing), ErrorHexField(actual),
                       ErrorHexField(isRow), ErrorHexField(isRow2), ErrorHexField(finePitchEdgeToEdge), ErrorHexField(finePitchSpacing)});
    return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item), ErrorShownUid(item2), ErrorShownLayer(pad.layerId), ErrorShownUid(pad), ErrorShownLayer(pad2.layerId),
                   ErrorShownUid(pad2), FormatCoord(desired), FormatCoord(minimum), FormatCoord(spacing), FormatCoord(actual)});
}

bool CSMSpacingError::DropLayer(const CLayer* layer)
{
    const int32_t id = MaskLayerIdOf(layer);
    return CMaskError::DropLayer(layer) || (id != 0 && (id == pad.layerId || id == pad2.layerId));
}

// ---------------------------------------------------------------------------------------
// opening to trace (127)

CSMTraceError::CSMTraceError(CDbItem* opening, CDbItem* trace, CDbItem* padItem, bool row, int fpSpacing,
                             bool edgeToEdge)
    : CMaskError(127, opening, trace, row, fpSpacing, edgeToEdge)
{
    SetAnalysisItemRefFromItem(pad, padItem);
    // One pad is enough here, unlike the spacing error; without it the state is 0.
    m_fixState = padItem ? 1 : 0;
}

void CSMTraceError::ReadData(const char* text)
{
    CDrcFieldReader in(text);
    ReadMaskRef(in, item);
    ReadMaskRef(in, item2);
    ReadMaskRef(in, pad);
    desired = ReadMaskValue(in);
    minimum = ReadMaskValue(in);
    spacing = ReadMaskValue(in);
    actual = ReadMaskValue(in);
    ReadMaskRowFields(in, *this);
}

std::string CSMTraceError::FormatData(bool fileForm) const
{
    // The pad's layer id passes through LiveLayerId before it is written, while the ids of item
    // and item2 go out as they are held.
    if (fileForm)
        return ErrorFieldsJoined({ErrorHexField(item.layerId), ErrorHexField(item.itemId), ErrorHexField(item2.layerId), ErrorHexField(item2.itemId),
                       ErrorHexField(static_cast<int32_t>(LiveLayerId(pad.layerId))), ErrorHexField(pad.itemId), ErrorHexField(desired),
                       ErrorHexField(minimum), ErrorHexField(spacing), ErrorHexField(actual), ErrorHexField(isRow), ErrorHexField(finePitchEdgeToEdge),
                       ErrorHexField(finePitchSpacing)});
    return ErrorFieldsJoined({ErrorShownLayer(item.layerId), ErrorShownUid(item), ErrorShownLayer(item2.layerId), ErrorShownUid(item2), ErrorShownLayer(pad.layerId), ErrorShownUid(pad),
                   FormatCoord(desired), FormatCoord(minimum), FormatCoord(spacing), FormatCoord(actual)});
}

// Two errors are the same when their layer ids and item indexes agree; distances are not compared.
// With this error at indexes 4 and 9, another trace error at 4 and 9 on the same layers is a
// duplicate. A negative index gives false, so errors with lost items are not taken as equal. An
// error already in the list can match itself, so ask before adding it.
bool CSMTraceError::IsDuplicateIn(const CAnalysisErrorList& list) const
{
    CAnalysisItemRef opening = item, trace = item2;
    const int openingAt = GetAnalysisItemIndex(opening), traceAt = GetAnalysisItemIndex(trace);
    for (const CAnalysisError* e : list.Errors()) {
        // The type test has to come before the cast, as static_cast checks nothing at run time.
        if (!e || e->GetType() != 127)
            continue;
        const auto* t = static_cast<const CSMTraceError*>(e);
        CAnalysisItemRef otherOpening = t->item, otherTrace = t->item2;
        if (t->item.layerId == item.layerId && t->item2.layerId == item2.layerId &&
            GetAnalysisItemIndex(otherOpening) == openingAt && GetAnalysisItemIndex(otherTrace) == traceAt &&
            openingAt >= 0 && traceAt >= 0)
            return true;
    }
    return false;
}

bool CSMTraceError::DropLayer(const CLayer* layer)
{
    const int32_t id = MaskLayerIdOf(layer);
    return CMaskError::DropLayer(layer) || (id != 0 && id == pad.layerId);
}
