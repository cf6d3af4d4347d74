/*
 * Holds the pins of a netlist component and finds the copper pad each pin stands on. A pin
 * searches the outer layer of its side, through a layer browse or a prepared flash index, and both
 * routes end in the same choice by hole type, distance and size. The pad found is cached with its
 * unique id and checked before reuse. Spacing, extents and text are computed on a plain record
 * copied from the component, and reading text fills the component back from such a record.
 */
#include "assembly/identify/IpcComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "analysis/PartRecordText.h"
#include "apertures/Aperture.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "assembly/parts/FlashIndex.h"
#include "model/GerberItems.h"

namespace {

// Pads whose centres lie within this distance of the pin's point count as equally near, so size
// decides between them.
constexpr int kIpcPadReach = 2540;

// Of two pads, the one whose larger then smaller dimension is larger; the newer on a tie.
CDbItem* ChooseLargerPad(CDbItem* a, CDbItem* b)
{
    if (!b)
        return a;
    if (!a)
        return b;
    const CAperture* pa = a->GetAperture(a->GetDCodeValue());
    const CAperture* pb = b->GetAperture(b->GetDCodeValue());
    // A pad without an aperture loses to the other one, and if both lack one, b is returned.
    if (!pa)
        return b;
    if (!pb)
        return a;
    // Comparing larger with larger and smaller with smaller makes orientation irrelevant: 100 by
    // 50 against 50 by 100 is a tie, and b wins.
    const int aMax = std::max(pa->GetWidth(), pa->GetHeight()), aMin = std::min(pa->GetWidth(), pa->GetHeight());
    const int bMax = std::max(pb->GetWidth(), pb->GetHeight()), bMin = std::min(pb->GetWidth(), pb->GetHeight());
    if (aMax != bMax)
        return aMax > bMax ? a : b;
    if (aMin != bMin)
        return aMin > bMin ? a : b;
    return b;
}

struct tagIPCBESTPAD {
    CDbItem* pad = nullptr;
    int distance = 0;
    void Keep(CDbItem* candidate, int d)
    {
        // Within reach the larger pad wins, otherwise the nearer. With a kept distance of 100, a
        // larger pad at 2000 replaces it; with 3000 kept, one at 2600 does so by being nearer. The
        // distance may stay unchanged in the size case, as both values are within reach.
        if (!pad) {
            pad = candidate;
            distance = d;
        } else if (distance <= kIpcPadReach && d <= kIpcPadReach) {
            pad = ChooseLargerPad(pad, candidate);
        } else if (d < distance) {
            pad = candidate;
            distance = d;
        }
    }
};

tagIPCCOMPONENT IpcRecordOf(const CIPCComponent& c)
{
    tagIPCCOMPONENT r;
    r.name = c.name;
    r.top = c.top;
    r.surfaceMount = c.surfaceMount;
    r.state = c.state;
    r.pins.reserve(c.pins.size());
    for (const CIPCPin& p : c.pins)
        r.pins.push_back({p.name, p.number, p.x, p.y, p.top, p.through});
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------

CIPCPin::CIPCPin(std::string pinName, const TPt<int>& at, int accessSide)
    : name(std::move(pinName)), number(NumberOfName(name)), x(at.x), y(at.y), top(accessSide != 3),
      through(accessSide != 1 && accessSide != 3)
{
}

int CIPCPin::NumberOfName(std::string_view text)
{
    if (text.empty())
        return 0;
    // Longer digit runs than an int holds are no number.
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    // "12" and "012" both give 12, while "A1" gives -1. The nine-character limit counts leading
    // zeros too, and 999999999 still fits a 32-bit int. The copy supplies the terminating null
    // atoi needs.
    return std::atoi(std::string(text).c_str());
}

TPt<int> CIPCPin::GetLocation(CLayerTable* design)
{
    if (const CDbItem* pad = GetPad(design))
        return pad->GetLocation();
    return TPt<int>(x, y);
}

CDbItem* CIPCPin::GetPad(CLayerTable* design)
{
    if (!design)
        design = GetLayerTable();
    CLayer* layer = design ? (top ? design->GetTopLayer() : design->GetBottomLayer()) : nullptr;
    if (m_pad) {
        // A pad deleted or replaced since it was found is searched for again.
        const CItemSlot* slot = m_pad->GetStoreSlot();
        // The unique id tells the pad found earlier from another item that has since taken its
        // place.
        if (layer && slot && slot->HasLiveItem() && slot->item == m_pad && m_pad->GetUniqueId() == m_padUid)
            return m_pad;
        m_pad = nullptr;
    }
    if (!layer)
        return nullptr;
    m_pad = FindPad(layer);
    m_padUid = m_pad ? m_pad->GetUniqueId() : 0;
    return m_pad;
}

CDbItem* CIPCPin::FindPad(CLayer* layer) const
{
    if (!layer || !layer->HasStorage())
        return nullptr;
    std::vector<CDbItem*> near;
    CDbBrowse browse(layer, false);
    // Every flash that reaches the point, not only those inside it.
    browse.mode |= FILTER_MODE_CROSSING;
    // The window is the single point of the pin.
    browse.CollectInWindow(layer, TRct<int>(x, y, x, y), near);
    return ChoosePad(near);
}

CDbItem* CIPCPin::FindPad(const CFlashIndex& index) const
{
    const std::vector<CDbFlash*> flashes = index.Query(TRct<int>(x, y, x, y));
    return ChoosePad(std::vector<CDbItem*>(flashes.begin(), flashes.end()));
}

// The first pad of the pin's own kind within reach is taken at once. Failing that, the best pad of
// each kind is kept and the pin's kind is preferred, even when the other kind lies nearer.
CDbItem* CIPCPin::ChoosePad(const std::vector<CDbItem*>& near) const
{
    const TPt<int> at(x, y);
    tagIPCBESTPAD bestThrough, bestSurface;
    for (CDbItem* item : near) {
        if (item->GetType() != ITEM_FLASH || !item->HitTest(at))
            continue;
        const CAperture* ap = item->GetAperture(item->GetDCodeValue());
        if (!ap || (ap->GetType() != ApTypeThruHole && ap->GetType() != ApTypeSMT))
            continue;
        const bool isThrough = ap->GetType() == ApTypeThruHole;
        const TPt<int> loc = item->GetLocation();
        // The subtraction is done in double so that far-apart coordinates cannot overflow an int.
        // The cast cuts the fraction, so 2540.9 still counts as within reach.
        const int d = static_cast<int>(std::hypot(static_cast<double>(loc.x) - x, static_cast<double>(loc.y) - y));
        if (isThrough == through && d <= kIpcPadReach)
            return item;
        (isThrough ? bestThrough : bestSurface).Keep(item, d);
    }
    if (!bestSurface.pad)
        return bestThrough.pad;
    if (!bestThrough.pad)
        return bestSurface.pad;
    return through ? bestThrough.pad : bestSurface.pad;
}

// Passing null empties the cache, so the next GetPad searches again.
void CIPCPin::SetPad(CDbItem* pad)
{
    m_pad = pad;
    m_padUid = pad ? pad->GetUniqueId() : 0;
}

// ---------------------------------------------------------------------------------------

CIPCPin* CIPCComponent::FindPin(std::string_view pinName)
{
    for (CIPCPin& pin : pins)
        if (pin.name == pinName)
            return &pin;
    return nullptr;
}

bool CIPCComponent::HasDuplicatePinNames() const
{
    // The names are sorted in a copy because the order of the pins must stay; equal names then
    // stand side by side.
    std::vector<std::string> names;
    for (const CIPCPin& pin : pins)
        names.push_back(pin.name);
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

void CIPCComponent::SetPinSides(bool onTop)
{
    for (CIPCPin& pin : pins)
        pin.top = onTop;
}

tagIPCCOMPONENT CIPCComponent::Record() const { return IpcRecordOf(*this); }

TRct<int> CIPCComponent::GetExtents() const { return IpcComponentExtents(IpcRecordOf(*this).pins); }

int CIPCComponent::GetMinPinSpacing() const { return IpcMinPinSpacing(IpcRecordOf(*this).pins); }

int CIPCComponent::GetMarkerSize() const { return IpcMarkerSize(IpcRecordOf(*this).pins); }

std::string CIPCComponent::GetText(bool fileForm) const { return IpcComponentText(IpcRecordOf(*this), fileForm); }

void CIPCComponent::Read(std::string_view text)
{
    tagIPCCOMPONENT r;
    ReadIpcComponentText(text, r);
    name = std::move(r.name);
    top = r.top;
    surfaceMount = r.surfaceMount;
    state = r.state;
    // The pins are built anew and start without a cached pad, so the first GetPad on each one
    // searches the layer.
    pins.clear();
    pins.reserve(r.pins.size());
    for (tagIPCPIN& p : r.pins) {
        CIPCPin pin;
        pin.name = std::move(p.name);
        pin.number = p.number;
        pin.x = p.x;
        pin.y = p.y;
        pin.top = p.top;
        pin.through = p.through;
        pins.push_back(std::move(pin));
    }
}
