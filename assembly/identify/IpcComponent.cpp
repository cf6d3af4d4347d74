#include "assembly/identify/IpcComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "apertures/Aperture.h"
#include "core/Quoting.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

constexpr int kIpcPadReach = 2540;
constexpr size_t kIpcWrapAt = 1020;

// The numbers after a quoted text: blanks and commas skipped, then decimal or hex fields.
bool NextIpcNumber(std::string_view& s, long& out, int base)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ','))
        ++i;
    s.remove_prefix(i);
    if (s.empty())
        return false;
    const std::string text(s.substr(0, std::min<size_t>(s.size(), 24)));
    char* end = nullptr;
    const unsigned long u = base == 16 ? std::strtoul(text.c_str(), &end, 16) : 0;
    const long v = base == 16 ? static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(u)))
                              : std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return false;
    out = v;
    s.remove_prefix(static_cast<size_t>(end - text.c_str()));
    return true;
}

long IpcNumberOr0(std::string_view& s, int base)
{
    long v = 0;
    return NextIpcNumber(s, v, base) ? v : 0;
}

// Of two pads, the one whose larger then smaller dimension is larger; the newer on a tie.
CDbItem* ChooseLargerPad(CDbItem* a, CDbItem* b)
{
    if (!b)
        return a;
    if (!a)
        return b;
    const CAperture* pa = a->GetAperture(a->GetDCodeValue());
    const CAperture* pb = b->GetAperture(b->GetDCodeValue());
    if (!pa)
        return b;
    if (!pb)
        return a;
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
    const TPt<int> at(x, y);
    std::vector<CDbItem*> near;
    CDbBrowse browse(layer, false);
    // Every flash that reaches the point, not only those inside it.
    browse.mode |= FILTER_MODE_CROSSING;
    browse.CollectInWindow(layer, TRct<int>(x, y, x, y), near);
    tagIPCBESTPAD bestThrough, bestSurface;
    for (CDbItem* item : near) {
        if (item->GetType() != ITEM_FLASH || !item->HitTest(at))
            continue;
        const CAperture* ap = item->GetAperture(item->GetDCodeValue());
        if (!ap || (ap->GetType() != ApTypeThruHole && ap->GetType() != ApTypeSMT))
            continue;
        const bool isThrough = ap->GetType() == ApTypeThruHole;
        const TPt<int> loc = item->GetLocation();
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

TRct<int> CIPCComponent::GetExtents() const
{
    if (pins.empty())
        return TRct<int>(0, 0, 0, 0);
    if (pins.size() == 1) {
        const CIPCPin& p = pins.front();
        return TRct<int>(p.x - 254000, p.y - 254000, p.x + 254000, p.y + 254000);
    }
    TRct<int> box(pins[0].x, pins[0].y, pins[0].x, pins[0].y);
    for (const CIPCPin& p : pins)
        box = TRct<int>(std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y));
    return box;
}

int CIPCComponent::GetMinPinSpacing() const
{
    int64_t best = -1;
    for (size_t i = 0; i < pins.size(); ++i)
        for (size_t j = i + 1; j < pins.size(); ++j) {
            const int64_t s = std::max(std::llabs(static_cast<int64_t>(pins[i].x) - pins[j].x),
                                       std::llabs(static_cast<int64_t>(pins[i].y) - pins[j].y));
            if (s > 0 && (best < 0 || s < best))
                best = s;
        }
    return best > INT32_MAX ? INT32_MAX : static_cast<int>(best);
}

int CIPCComponent::GetMarkerSize() const
{
    const int s = GetMinPinSpacing();
    if (s <= 0)
        return 254000;
    return s < 76203 ? 25400 : s / 3;
}

std::string CIPCComponent::GetText(bool fileForm) const
{
    char buffer[64];
    std::string out = QuoteString(name);
    std::snprintf(buffer, sizeof buffer, ", %d, %d, %d", top ? 1 : 0, surfaceMount ? 1 : 0, state);
    out += buffer;
    size_t running = out.size() + 50;
    for (const CIPCPin& pin : pins) {
        std::string text = "(" + QuoteString(pin.name);
        std::snprintf(buffer, sizeof buffer, ", %d, %d, %d, %x, %x)", pin.number, pin.top ? 1 : 0,
                      pin.through ? 1 : 0, static_cast<uint32_t>(pin.x), static_cast<uint32_t>(pin.y));
        text += buffer;
        running += text.size() + 1;
        if (fileForm && running > kIpcWrapAt) {
            out += ",\\\n\t\t\t";
            running = text.size() + 15;
        } else {
            out += ",";
        }
        out += text;
    }
    return out;
}

void CIPCComponent::Read(std::string_view text)
{
    pins.clear();
    const size_t open = text.find('(');
    std::string_view header = text.substr(0, open);
    size_t end = 0;
    name = ExtractQuoted(header, &end);
    header.remove_prefix(std::min(end, header.size()));
    top = IpcNumberOr0(header, 10) != 0;
    surfaceMount = IpcNumberOr0(header, 10) != 0;
    state = static_cast<int>(IpcNumberOr0(header, 10));
    std::string_view rest = open == std::string_view::npos ? std::string_view() : text.substr(open);
    while (!rest.empty()) {
        const size_t start = rest.find('(');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start + 1);
        // The closing bracket after the quoted name (a name may hold one).
        size_t nameEnd = 0;
        CIPCPin pin;
        pin.name = ExtractQuoted(rest, &nameEnd);
        const size_t close = rest.find(')', std::min(nameEnd, rest.size()));
        if (close == std::string_view::npos)
            break;
        std::string_view fields = rest.substr(std::min(nameEnd, close), close - std::min(nameEnd, close));
        pin.number = static_cast<int>(IpcNumberOr0(fields, 10));
        pin.top = IpcNumberOr0(fields, 10) != 0;
        pin.through = IpcNumberOr0(fields, 10) != 0;
        pin.x = static_cast<int>(IpcNumberOr0(fields, 16));
        pin.y = static_cast<int>(IpcNumberOr0(fields, 16));
        pins.push_back(std::move(pin));
        rest.remove_prefix(close + 1);
    }
}
