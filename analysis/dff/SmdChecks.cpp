// The SMD pitch and spacing checks: pairs of SMT pads of an outer layer too close together,
// found through a grid of the pads and reported in the order of the pad list.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/AnalysisCheck.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "analysis/dff/DffRun.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "fab/ItemGap.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// Finds SMT pads of a layer that lie too close together, and SMT parts too close to through-hole
// parts. GetSMDPads collects the pads in slot order, PadRecords adds position and size, and
// CPadGrid narrows the pairs that PitchViolation or SpacingViolation then measures. RunSmdCheck
// picks the measure for ScanPads, which adds the errors to the setup's current pass.
// MeasureSMTPitch uses the same records without the grid. SMDThruHoleSpacingCheck works apart from
// the setup: it compares whole parts and hands over an error list of its own.
struct SmdPad {
    CDbItem* item;
    TPt<int> at;
    int size;  // the larger dimension of its aperture
};

bool IsSmtDCode(const CApertureList& apertures, int dcode)
{
    const CAperture* ap = apertures.GetAt(dcode);
    return ap && ap->GetType() == ApTypeSMT;
}

// The pad pairs to test: each pad's grid neighbours after it in the list, in list order.
class CPadGrid {
public:
    // The cell side is the reach, so two pads within reach of each other on both axes lie in the
    // same cell or in adjoining ones. A reach below 1 becomes 1, which keeps Cell from dividing by
    // zero.
    CPadGrid(const std::vector<SmdPad>& pads, int64_t reach) : m_cell(std::max<int64_t>(reach, 1))
    {
        for (size_t i = 0; i < pads.size(); ++i)
            m_cells[Key(Cell(pads[i].at.x), Cell(pads[i].at.y))].push_back(i);
    }
    // The indices after i whose cells neighbour pad i's, ascending.
    void Neighbours(const std::vector<SmdPad>& pads, size_t i, std::vector<size_t>& out) const
    {
        out.clear();
        const int64_t cx = Cell(pads[i].at.x), cy = Cell(pads[i].at.y);
        for (int64_t x = cx - 1; x <= cx + 1; ++x)
            for (int64_t y = cy - 1; y <= cy + 1; ++y)
                if (auto it = m_cells.find(Key(x, y)); it != m_cells.end())
                    for (size_t j : it->second)
                        if (j > i)
                            out.push_back(j);
        // The cells are visited by position and not by list order; without the sort the errors,
        // and which of them fall under the cap, would follow the grid's layout.
        std::sort(out.begin(), out.end());
    }

private:
    int64_t Cell(int v) const
    {
        // Division truncates towards zero, so negatives are lowered to the floor: with a cell of
        // 10, -5 gives 0 and then -1, while -20 stays at -2. Otherwise cell 0 would span -9 to 9.
        const int64_t c = static_cast<int64_t>(v) / m_cell;
        return v < 0 && static_cast<int64_t>(v) % m_cell != 0 ? c - 1 : c;
    }
    static uint64_t Key(int64_t x, int64_t y)
    {
        return (static_cast<uint64_t>(x) << 32) ^ (static_cast<uint64_t>(y) & 0xffffffffu);
    }
    int64_t m_cell;
    std::unordered_map<uint64_t, std::vector<size_t>> m_cells;
};

// The distance of a pitch violation, or -1.
int PitchViolation(const SmdPad& a, const SmdPad& b, int64_t limit, double limitSquared)
{
    const int64_t dx = std::llabs(static_cast<int64_t>(a.at.x) - b.at.x);
    const int64_t dy = std::llabs(static_cast<int64_t>(a.at.y) - b.at.y);
    if (dx > limit || dy > limit)
        return -1;
    const double s = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
    // The limit itself passes: with a limit of 100, pads 60 and 80 apart on the axes give 10000
    // and no violation, while 60 and 79 give 9841, reported as 99 after truncation.
    if (!(s < limitSquared))
        return -1;
    return static_cast<int>(std::sqrt(s));
}

// The edge-to-edge distance of a spacing violation, or -1.
int SpacingViolation(const SmdPad& a, const SmdPad& b, int spacing)
{
    const int64_t r = static_cast<int64_t>(a.size) + b.size;
    // r adds the full sizes and not the halves, so this only drops distant pairs. With sizes 40
    // and 60 and a spacing of 10, pads 111 apart on an axis are dropped and pads 110 apart are
    // measured exactly.
    if (std::llabs(static_cast<int64_t>(a.at.x) - b.at.x) - r > spacing ||
        std::llabs(static_cast<int64_t>(a.at.y) - b.at.y) - r > spacing)
        return -1;
    CItemGap gap;
    gap.first = a.item;
    gap.second = b.item;
    gap.Measure();
    // A gap equal to the spacing is still a violation, unlike a pitch equal to its limit; the
    // small margin absorbs rounding in the measured distance.
    if (gap.distance > spacing + 1e-6)
        return -1;
    // Clamped so that ScanPads does not take a negative distance for the -1 of a pair that passes.
    return static_cast<int>(std::llround(std::max(gap.distance, 0.0)));
}

}  // namespace

// Returns true only with at least two pads, enough for a pair; on false the list may still hold a
// single one. A null setup means the whole layer, with selected items included.
bool GetSMDPads(CAnalysisSetup* setup, int layerNumber, std::vector<CDbItem*>& out)
{
    out.clear();
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table ? table->GetLayer(layerNumber) : nullptr;
    CApertureList* apertures = table ? table->GetApertureList() : nullptr;
    if (!layer || !apertures)
        return false;
    bool any = false;
    for (int d = 0; d < kDCodeCount && !any; ++d)
        any = IsSmtDCode(*apertures, d);
    if (!any)
        return false;
    const bool useWindow = setup && (setup->flags & CAnalysisSetup::kWindowMode) != 0;
    const bool skipGroup = setup && (setup->flags & CAnalysisSetup::kIgnoreSelGroup) != 0;
    const TRct<int> area = useWindow ? setup->window : layer->GetExtents(false);
    for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
        CItemSlot* slot = layer->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || !IsSmtDCode(*apertures, slot->item->GetDCodeValue()))
            continue;
        if (skipGroup && (slot->state & SLOT_SELECTED) != 0)
            continue;
        const TRct<int> e = slot->item->GetExtents();
        if (e.x2 < area.x1 || e.x1 > area.x2 || e.y2 < area.y1 || e.y1 > area.y2)
            continue;
        out.push_back(slot->item);
    }
    return out.size() >= 2;
}

namespace {

// Call this only after GetSMDPads has returned true: the layer table and its aperture list are
// used here without a test. The records keep the order of items, and maxSize gets the largest
// size, 0 if no aperture is found.
std::vector<SmdPad> PadRecords(const std::vector<CDbItem*>& items, int& maxSize)
{
    CApertureList* apertures = GetLayerTable()->GetApertureList();
    std::vector<SmdPad> pads;
    pads.reserve(items.size());
    maxSize = 0;
    for (CDbItem* item : items) {
        const CAperture* ap = apertures->GetAt(item->GetDCodeValue());
        const int size = ap ? std::max(ap->GetWidth(), ap->GetHeight()) : 0;
        maxSize = std::max(maxSize, size);
        pads.push_back({item, item->GetLocation(), size});
    }
    return pads;
}

// Pairs scanned in list order, each violation an error of the pass, up to the error cap.
template <class Violation, class Make>
void ScanPads(CAnalysisSetup& setup, int layerNumber, int64_t reach, Violation violation, Make make)
{
    std::vector<CDbItem*> items;
    CAnalysisPass* pass = setup.GetCurrentPass();
    if (!pass || !GetSMDPads(&setup, layerNumber, items))
        return;
    int maxSize = 0;
    const std::vector<SmdPad> pads = PadRecords(items, maxSize);
    // A negative reach carries a spacing between edges and becomes a distance between centres by
    // adding the largest size twice: -10 with a largest pad of 40 gives 2 * 40 + 10 = 90.
    const CPadGrid grid(pads, reach < 0 ? 2 * static_cast<int64_t>(maxSize) - reach : reach);
    std::vector<size_t> near;
    for (size_t i = 0; i + 1 < pads.size(); ++i) {
        if (setup.CountErrors() >= setup.maxErrors)
            return;
        grid.Neighbours(pads, i, near);
        for (size_t j : near) {
            const int d = violation(pads[i], pads[j]);
            if (d < 0)
                continue;
            if (setup.CountErrors() >= setup.maxErrors)
                return;
            pass->Errors().Append(make(pads[i].item, pads[j].item, d));
        }
        CheckAbort();
    }
}

}  // namespace

// Leaves pitch at INT_MAX and returns false when GetSMDPads finds no pair to measure. The setup is
// null, so neither the window nor the select group narrows the search.
bool MeasureSMTPitch(int layerNumber, int& pitch)
{
    pitch = INT_MAX;
    std::vector<CDbItem*> items;
    if (!GetSMDPads(nullptr, layerNumber, items))
        return false;
    int maxSize = 0;
    const std::vector<SmdPad> pads = PadRecords(items, maxSize);
    double limitSquared = static_cast<double>(INT_MAX) * INT_MAX;
    for (size_t i = 0; i + 1 < pads.size(); ++i)
        for (size_t j = i + 1; j < pads.size(); ++j)
            if (const int d = PitchViolation(pads[i], pads[j], pitch, limitSquared); d >= 0) {
                // Each hit tightens the limit, so later pairs must beat it: distances of 120, 80
                // and 95 give 120, then 80, and 95 is rejected.
                pitch = d;
                limitSquared = static_cast<double>(d) * d;
            }
    return true;
}

// Returns false only when the check is not a CDFFCheck; a run that finds no pads or stops at the
// error cap still returns true. Type 88 measures between centres, other types between edges.
bool RunSmdCheck(CAnalysisSetup& setup, CAnalysisCheck& check, int layerNumber)
{
    const auto* dff = dynamic_cast<const CDFFCheck*>(&check);
    if (!dff)
        return false;
    const int value = dff->size;
    if (check.checkType == 88) {
        const double limitSquared = static_cast<double>(value) * value;
        ScanPads(
            setup, layerNumber, value,
            [&](const SmdPad& a, const SmdPad& b) { return PitchViolation(a, b, value, limitSquared); },
            [&](CDbItem* a, CDbItem* b, int d) {
                auto* e = new CDFFSMDPitchError;
                e->SetPads(a, b, value, d);
                return e;
            });
    } else {
        // Pads farther apart than both sizes and the spacing are never tested.
        ScanPads(
            setup, layerNumber, -static_cast<int64_t>(value),
            [&](const SmdPad& a, const SmdPad& b) { return SpacingViolation(a, b, value); },
            [&](CDbItem* a, CDbItem* b, int d) {
                auto* e = new CDFFSMDSpacingError;
                e->SetPads(a, b, value, d);
                return e;
            });
    }
    return true;
}

namespace {

// The pads of a part's pins on the layer of a slot (null for a pin without a pad there).
std::vector<CDbItem*> PinPads(const CPartBlock& part, CLayer* layer, int slot)
{
    // One entry per pin, nulls included, so that index i still means pin i + 1 when
    // SMDThruHoleSpacingCheck names the pins. A null layer gives nulls throughout.
    std::vector<CDbItem*> pads;
    for (const tagPARTPIN& pin : part.GetPins()) {
        CDbItem* pad = nullptr;
        if (layer && pin.uid[static_cast<size_t>(slot)] != 0) {
            const int index = layer->FindItemByUID(static_cast<int>(pin.uid[static_cast<size_t>(slot)]));
            pad = index >= 0 ? layer->GetItem(index) : nullptr;
        }
        pads.push_back(pad);
    }
    return pads;
}

// The pad's extents with its aperture's size, whatever the extents switch says.
TRct<int> SizedPadExtents(const CDbItem& pad)
{
    TRct<int> e = pad.GetExtents();
    CApertureList* apertures = GetLayerTable() ? GetLayerTable()->GetApertureList() : nullptr;
    const CAperture* ap = apertures ? apertures->GetAt(pad.GetDCodeValue()) : nullptr;
    // Half of the larger dimension is used on both axes: a 60 by 20 aperture at (100, 100) gives
    // at least 70 to 130 in x and in y. The box may thus be larger than the pad.
    const int half = ap ? std::max(ap->GetWidth(), ap->GetHeight()) / 2 : 0;
    const TPt<int> at = pad.GetLocation();
    return TRct<int>(std::min(e.x1, at.x - half), std::min(e.y1, at.y - half), std::max(e.x2, at.x + half),
                     std::max(e.y2, at.y + half));
}

TRct<int> PadArea(const std::vector<CDbItem*>& pads, bool& any)
{
    any = false;
    TRct<int> r(0, 0, 0, 0);
    for (const CDbItem* pad : pads) {
        if (!pad)
            continue;
        const TRct<int> e = SizedPadExtents(*pad);
        r = any ? TRct<int>(std::min(r.x1, e.x1), std::min(r.y1, e.y1), std::max(r.x2, e.x2), std::max(r.y2, e.y2)) : e;
        any = true;
    }
    return r;
}

// The gap between two boxes (0 when they meet).
int64_t BoxGap(const TRct<int>& a, const TRct<int>& b)
{
    // An axis on which the boxes overlap adds 0. Gaps of 30 in x and 40 in y give 50; the root is
    // cut to a whole number, so the result is not above the real gap.
    const int64_t dx = std::max<int64_t>({0, int64_t(b.x1) - a.x2, int64_t(a.x1) - b.x2});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.y1) - a.y2, int64_t(a.y1) - b.y2});
    return static_cast<int64_t>(std::sqrt(double(dx) * dx + double(dy) * dy));
}

}  // namespace

// Returns -1 without a layer table or through-hole parts, -2 without SMT parts on the wanted
// sides, and otherwise the number of errors, 0 included. top and bottom select only the SMT parts.
int SMDThruHoleSpacingCheck(bool top, bool bottom, int minSpacing)
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return -1;
    std::vector<CPartBlock*> thru, smd;
    for (CPartBlock* part : table->GetPartBlocks()) {
        if (!part || part->GetPins().empty())
            continue;
        if (!PartCatalog().IsNotThruHole(*part))
            thru.push_back(part);
        else if (part->Top ? top : bottom)
            smd.push_back(part);
    }
    if (thru.empty())
        return -1;
    if (smd.empty())
        return -2;
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("SMD ThruHole Spacing Errors");
    list->startTime = CurrentTime();
    std::vector<std::string> reports;
    for (CPartBlock* p : thru) {
        // The through-hole part's pads of each side, made when first needed.
        std::vector<CDbItem*> padsOf[2];
        bool made[2] = {false, false};
        for (CPartBlock* s : smd) {
            const int side = s->Top ? 0 : 1;
            CLayer* outer = s->Top ? table->GetTopLayer() : table->GetBottomLayer();
            const std::vector<CDbItem*> smdPads = PinPads(*s, outer, s->Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM);
            bool anySmd = false, anyThru = false;
            const TRct<int> rs = PadArea(smdPads, anySmd);
            if (!made[side]) {
                padsOf[side] = PinPads(*p, outer, s->Top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM);
                made[side] = true;
            }
            const TRct<int> rp = PadArea(padsOf[side], anyThru);
            std::string report;
            if (anySmd && anyThru && BoxGap(rs, rp) < minSpacing) {
                double best = -1;
                CDbItem *bestSmd = nullptr, *bestThru = nullptr;
                for (size_t i = 0; i < smdPads.size(); ++i) {
                    CDbItem* pad = smdPads[i];
                    if (!pad) {
                        report += report.empty() ? "\tPart: " + s->GetRefDes() + ", Pins: " + std::to_string(i + 1)
                                                 : ", " + std::to_string(i + 1);
                        continue;
                    }
                    for (CDbItem* other : padsOf[side]) {
                        // The boxes cover the pads and their gap is rounded down, so a pair whose
                        // boxes are already best or more apart cannot be nearer and is not
                        // measured.
                        if (!other || (best >= 0 && double(BoxGap(SizedPadExtents(*pad), SizedPadExtents(*other))) >= best))
                            continue;
                        CItemGap gap;
                        gap.first = pad;
                        gap.second = other;
                        gap.Measure();
                        if (best < 0 || gap.distance < best) {
                            best = gap.distance;
                            bestSmd = pad;
                            bestThru = other;
                        }
                    }
                }
                // One error at most for a pair of parts, for its nearest pads, and only below
                // minSpacing: a gap equal to it passes.
                if (bestSmd && best < minSpacing) {
                    auto* e = new CDFFSMDThruHoleSpacingError;
                    e->SetPads(bestSmd, bestThru, minSpacing, static_cast<int>(std::llround(std::max(best, 0.0))));
                    list->Append(e);
                }
            } else if (!anySmd) {
                for (size_t i = 0; i < smdPads.size(); ++i)
                    report += report.empty() ? "\tPart: " + s->GetRefDes() + ", Pins: " + std::to_string(i + 1)
                                             : ", " + std::to_string(i + 1);
            }
            // The same SMT part comes up again for each through-hole part, so its report is kept
            // once, compared by its text.
            if (!report.empty() && std::find(reports.begin(), reports.end(), report) == reports.end())
                reports.push_back(report);
        }
    }
    if (!reports.empty()) {
        AddLogLine("The following SMD parts do not have flashes for one or more pins, unable to check spacing at "
                   "those pins:",
                   LOG_WARNING);
        for (const std::string& r : reports)
            AddLogLine(r, LOG_WARNING);
    }
    // Read before the release below, after which list is null. The error list is handed over only
    // if it holds errors; otherwise it is freed here on return.
    const int errors = list->GetCount();
    if (errors > 0) {
        list->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), list.release());
    }
    return errors;
}
