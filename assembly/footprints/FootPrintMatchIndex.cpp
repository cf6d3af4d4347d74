#include "assembly/footprints/FootPrintMatchIndex.h"

#include <algorithm>
#include <string>

#include "appsvc/Messages.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintNaming.h"
#include "core/AsciiText.h"

namespace {

std::size_t CommonBeginning(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

}  // namespace

CFootPrint* PickMatchingFootPrint(const std::vector<CFootPrint*>& candidates, const CFootPrint& footprint,
                                  bool sameBase)
{
    const bool pinless = footprint.GetPinCount() == 0;
    const std::string base = sameBase && !pinless ? BaseFootPrintName(footprint.name) : std::string();
    CFootPrint* result = nullptr;
    std::size_t resultCommon = 0;
    for (CFootPrint* fp : candidates) {
        if (!fp || fp->deleted || fp->merged || fp == &footprint)
            continue;
        if (pinless) {
            if (fp->GetPinCount() == 0 && SameNoCase(fp->name, footprint.name))
                return fp;
            continue;
        }
        if (!fp->PinsEqualShifted(footprint))
            continue;
        if (SameNoCase(fp->name, footprint.name))
            return fp;
        if (sameBase && !SameNoCase(BaseFootPrintName(fp->name), base))
            continue;
        const std::size_t common = CommonBeginning(fp->name, footprint.name);
        if (!result || common > resultCommon) {
            result = fp;
            resultCommon = common;
        }
    }
    return result;
}

std::size_t CFootPrintMatchIndex::KeyHash::operator()(const Key& k) const
{
    std::size_t h = k.pins * 0x9E3779B97F4A7C15ull;
    for (const std::int64_t v : {k.dx, k.dy, k.lastX, k.lastY})
        h ^= static_cast<std::size_t>(v) + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

CFootPrintMatchIndex::Key CFootPrintMatchIndex::KeyOf(const CFootPrint& footprint)
{
    const auto& pins = footprint.pins;
    if (pins.size() < 2)
        return {pins.size(), 0, 0, 0, 0};
    const auto& first = pins.front().location;
    const auto& second = pins[1].location;
    const auto& last = pins.back().location;
    return {pins.size(), static_cast<std::int64_t>(second.x) - first.x, static_cast<std::int64_t>(second.y) - first.y,
            static_cast<std::int64_t>(last.x) - first.x, static_cast<std::int64_t>(last.y) - first.y};
}

CFootPrintMatchIndex::CFootPrintMatchIndex(const CFootPrintLibrary& library)
{
    for (const auto& fp : library.footprints)
        if (fp)
            m_buckets[KeyOf(*fp)].push_back(fp.get());
}

CFootPrint* CFootPrintMatchIndex::Find(const CFootPrint& footprint, bool sameBase) const
{
    const auto it = m_buckets.find(KeyOf(footprint));
    if (it == m_buckets.end())
        return nullptr;
    // A merge renames footprints as it goes: their order is the names' order now.
    std::vector<CFootPrint*> candidates = it->second;
    std::stable_sort(candidates.begin(), candidates.end(), [](const CFootPrint* a, const CFootPrint* b) {
        return CompareNatural(a->name, b->name) < 0;
    });
    return PickMatchingFootPrint(candidates, footprint, sameBase);
}
