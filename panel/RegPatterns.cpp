/*
 * Finds regular grids among the panel instances on a design's work layer and describes each as one
 * pattern with an origin, counts and pitches. FindRegPatterns collects the instances and sorts
 * them into runs that share image file, angle, mirror and flip. AppendPatterns groups each run
 * twice with GroupAlong, by columns and by rows, and keeps the better result. Instances that fit
 * no grid come out as patterns of one by one, so every collected instance is covered.
 */
#include "panel/RegPatterns.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/ItemStore.h"

namespace {

// One placed copy, with the values for sorting and grouping read out once. Drafts point at these
// records, so the array holding them must not move while patterns are being built.
struct tagPatternInstance {
    const CDbInstance* instance = nullptr;
    const CPanelBlock* block = nullptr;
    int x = 0, y = 0;
    int angle = 0;
    bool mirror = false;
    uint32_t flipBits = 0;
};

// A pattern under construction: origin, pitches and counts along a primary axis (the one
// grouped first) and a secondary one.
struct tagPatternDraft {
    const tagPatternInstance* first = nullptr;
    int64_t primary = 0, secondary = 0;  // origin along each axis
    // A pitch stays 0 while its count is 1. The 64-bit width holds the difference of any two
    // 32-bit coordinates.
    int64_t pitchP = 0, pitchS = 0;
    int64_t countP = 1, countS = 1;
};

// Runs of one coordinate (primary), stepping along the other; then the runs merged across.
std::vector<tagPatternDraft> GroupAlong(std::vector<const tagPatternInstance*> run, bool columns)
{
    auto p = [columns](const tagPatternInstance* i) { return int64_t{columns ? i->x : i->y}; };
    auto s = [columns](const tagPatternInstance* i) { return int64_t{columns ? i->y : i->x}; };
    // Sorting by primary, then secondary, puts each line's members next to each other in rising
    // order, so comparing with the last line is enough and pitches come out positive.
    std::stable_sort(run.begin(), run.end(), [&](const auto* a, const auto* b) {
        return std::make_pair(p(a), s(a)) < std::make_pair(p(b), s(b));
    });
    std::vector<tagPatternDraft> lines;
    for (const tagPatternInstance* i : run) {
        if (!lines.empty()) {
            tagPatternDraft& d = lines.back();
            // A second copy at the same place would give a zero pitch: it starts a pattern.
            const bool joins = p(i) == d.primary &&
                               ((d.countS == 1 && s(i) != d.secondary) ||
                                (d.countS > 1 && s(i) == d.secondary + d.countS * d.pitchS));
            if (joins) {
                if (d.countS == 1)
                    d.pitchS = s(i) - d.secondary;
                ++d.countS;
                continue;
            }
        }
        lines.push_back({i, p(i), s(i), 0, 0, 1, 1});
    }
    // Lines of equal length, start and pitch merge across in order; grouping them by that key
    // first keeps a regular grid linear.
    std::map<std::tuple<int64_t, int64_t, int64_t>, std::vector<size_t>> byKey;
    for (size_t k = 0; k < lines.size(); ++k)
        byKey[{lines[k].countS, lines[k].secondary, lines[k].pitchS}].push_back(k);
    std::vector<bool> absorbed(lines.size(), false);
    for (auto& [key, members] : byKey) {
        for (size_t a = 0; a < members.size(); ++a) {
            if (absorbed[members[a]])
                continue;
            tagPatternDraft& head = lines[members[a]];
            // A line that does not fit is passed over, not taken as the end. For lines at 0, 100,
            // 150 and 200 the head takes 100 and 200 with pitch 100, and 150 later becomes a head
            // itself.
            for (size_t b = a + 1; b < members.size(); ++b) {
                if (absorbed[members[b]])
                    continue;
                const tagPatternDraft& other = lines[members[b]];
                // Lines at the same primary, which come from stacked copies, must not merge, as
                // that would give a zero pitch.
                const bool accepts = (head.countP == 1 && other.primary != head.primary) ||
                                     (head.countP > 1 && other.primary == head.primary + head.countP * head.pitchP);
                if (!accepts)
                    continue;
                if (head.countP == 1)
                    head.pitchP = other.primary - head.primary;
                ++head.countP;
                absorbed[members[b]] = true;
            }
        }
    }
    std::vector<tagPatternDraft> out;
    for (size_t k = 0; k < lines.size(); ++k)
        if (!absorbed[k])
            out.push_back(lines[k]);
    return out;
}

size_t CountSinglePatterns(const std::vector<tagPatternDraft>& v)
{
    return static_cast<size_t>(
        std::count_if(v.begin(), v.end(), [](const tagPatternDraft& d) { return d.countP == 1 && d.countS == 1; }));
}

// Two coordinates can lie further apart than 32 bits can hold: -2000000000 to 2000000000 is
// 4000000000, which is limited to 2147483647.
int32_t PitchValue(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void AppendPatterns(const std::vector<const tagPatternInstance*>& run, std::vector<CRegPattern>& out)
{
    const std::vector<tagPatternDraft> columns = GroupAlong(run, true);
    const std::vector<tagPatternDraft> rows = GroupAlong(run, false);
    // Fewer patterns win, then fewer single ones, then columns. For (0,0), (0,10), (0,20) and
    // (50,0) both ways give two patterns, but columns leave (50,0) single while rows leave none,
    // so rows are used.
    const bool useColumns = columns.size() < rows.size() ||
                            (columns.size() == rows.size() && CountSinglePatterns(columns) <= CountSinglePatterns(rows));
    for (const tagPatternDraft& d : useColumns ? columns : rows) {
        CRegPattern pattern;
        pattern.block = const_cast<CPanelBlock*>(d.first->block);
        // The first instance's transform (angle, mirror and flip) at its location.
        pattern.transform = d.first->instance->GetTransform();
        pattern.transform.SetOrigin(d.first->x, d.first->y);
        // Grouping by columns makes x the primary axis and grouping by rows makes it y, so pitches
        // and counts are swapped back to x and y here.
        const int64_t pitchX = useColumns ? d.pitchP : d.pitchS, pitchY = useColumns ? d.pitchS : d.pitchP;
        pattern.countX = static_cast<int32_t>(useColumns ? d.countP : d.countS);
        pattern.countY = static_cast<int32_t>(useColumns ? d.countS : d.countP);
        pattern.pitchX = pattern.countX > 1 ? PitchValue(pitchX) : 0;
        pattern.pitchY = pattern.countY > 1 ? PitchValue(pitchY) : 0;
        out.push_back(pattern);
    }
}

}  // namespace

// Patterns are appended to out without clearing it. False means that there is no work layer or no
// panel instance on it.
bool FindRegPatterns(const CLayerTable* design, std::vector<CRegPattern>& out)
{
    CLayer* work = design ? design->GetWorkLayer() : nullptr;
    if (!work)
        return false;
    std::vector<tagPatternInstance> all;
    for (int64_t i = 0, n = work->GetSlotCount(); i < n; ++i) {
        const CItemSlot* slot = work->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_INSTANCE)
            continue;
        const auto* instance = static_cast<const CDbInstance*>(slot->item);
        if (!instance->IsPanelInstance())
            continue;
        const TPt<int> at = instance->GetLocation();
        const CTransform& t = instance->GetTransform();
        all.push_back({instance, static_cast<const CPanelBlock*>(instance->GetInstanceBlock()), at.x, at.y,
                       t.GetAngle(), t.GetMirrorX(), t.GetAngleWord() & ~CTransform::ANGLE_MASK});
    }
    if (all.empty())
        return false;
    // Mirrored or flipped copies are stepped apart from plain ones: a pattern has one transform.
    auto key = [](const tagPatternInstance& i) {
        return std::make_tuple(std::cref(i.block->GetImage().FileName), i.angle, i.mirror, i.flipBits);
    };
    // Equal keys must be adjacent for the scan below, which cuts a run wherever the key changes.
    // File names are compared exactly, so a difference in case separates runs.
    std::stable_sort(all.begin(), all.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    for (size_t start = 0; start < all.size();) {
        size_t end = start + 1;
        while (end < all.size() && key(all[end]) == key(all[start]))
            ++end;
        std::vector<const tagPatternInstance*> run;
        for (size_t k = start; k < end; ++k)
            run.push_back(&all[k]);
        AppendPatterns(run, out);
        start = end;
    }
    return true;
}

std::string GetRegPatternImageName(const CRegPattern& pattern)
{
    return pattern.block ? pattern.block->GetImage().FileName : std::string();
}
