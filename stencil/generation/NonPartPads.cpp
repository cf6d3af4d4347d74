/*
 * Finds flashes on a layer that no part accounts for and reports them as analysis errors. A search
 * starts with NewNonPartPadList, passes that list to FindNonPartPads for each side, and ends with
 * FinishNonPartPads, which stores or drops the list and shows the result. For each layer the parts
 * are reduced to claimants, which a grid of cells indexes so that a flash is tested against nearby
 * parts only. The choice to hide the result box is kept in a session value shared by the accessors
 * and FinishNonPartPads.
 */
#include "stencil/generation/NonPartPads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"

namespace {

// Returns a reference into the session value, so the same call serves for reading and for
// assigning.
bool& Suppressed()
{
    static CSessionValue<bool> suppressed(SessionTier::Domain, "stencilgen.nonPartPadBoxSuppressed", false);
    return *suppressed;
}

// A part that may claim flashes of the layer: its box, its match distance and its pins' places.
struct Claimant {
    TRct<int> box;
    int64_t distance = 0;
    std::vector<TPt<int>> pins;
};

std::vector<Claimant> Claimants(CLayerTable& design, bool topLayer)
{
    std::vector<Claimant> out;
    for (CPartBlock* part : design.GetPartBlocks()) {
        if (part->Unassociated)
            continue;
        // A through-hole part counts for both sides, whichever side it is placed on.
        if (part->Top != topLayer && PartIsNotThruHole(*part))
            continue;
        Claimant c;
        const CFootPrint* footprint = PartFootprint(*part);
        // The distance serves twice: it widens the box below and limits how far a pin may be from
        // a flash in ClaimantGrid::Claimed.
        c.distance = footprint ? footprint->tolerance : 2540;
        TRct<int> padBox;
        bool anyPad = false;
        for (int pin = 0, n = PartPinCount(*part); pin < n; ++pin)
            if (CDbItem* item = PartPinItem(*part, pin)) {
                c.pins.push_back(PartItemCentre(*item));
                const TRct<int> r = item->GetExtents();
                // The first pad's box is taken as it is, so the initial value of padBox never
                // enters the union.
                padBox = anyPad ? TRct<int>(std::min(padBox.x1, r.x1), std::min(padBox.y1, r.y1),
                                            std::max(padBox.x2, r.x2), std::max(padBox.y2, r.y2))
                                : r;
                anyPad = true;
            }
        // Without the part's geometry its pins' pads give its box.
        if (!part->GetExtents(c.box)) {
            // With neither geometry nor pads there is no place to test, so the part claims
            // nothing.
            if (!anyPad)
                continue;
            c.box = padBox;
        }
        // The flash's box is compared with the box grown by the match distance: a pin within it
        // may lie just outside the part's own box.
        c.box.Inflate(static_cast<int>(c.distance));
        out.push_back(std::move(c));
    }
    return out;
}

// Boxes that merely touch count as meeting: one ending at x 10 meets one starting at x 10 if their
// y ranges meet too.
bool Meets(const TRct<int>& a, const TRct<int>& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// The claimants in a grid of cells at least as large as the largest of their boxes: a flash asks
// only the claimants of the cells its box meets.
class ClaimantGrid {
public:
    explicit ClaimantGrid(std::vector<Claimant> claimants) : m_claimants(std::move(claimants))
    {
        // The lower bound gives a usable cell size even without claimants: the cell is then 2541
        // wide.
        int64_t largest = 2540;
        for (const Claimant& c : m_claimants)
            largest = std::max<int64_t>(largest, std::max<int64_t>(int64_t{c.box.x2} - c.box.x1, int64_t{c.box.y2} - c.box.y1));
        // The cell is larger than any claimant's box, so a box reaches into at most two cells per
        // axis and is entered in at most four.
        m_cell = largest + 1;
        for (std::size_t i = 0; i < m_claimants.size(); ++i)
            ForCells(m_claimants[i].box, [&](int64_t key) { m_cells[key].push_back(i); });
        m_seen.assign(m_claimants.size(), 0);
    }

    // Two boxes that meet have a common point and so a common cell, which is why looking in the
    // flash's own cells finds every claimant whose box meets it. The call updates the stamps, so
    // it is not const.
    bool Claimed(const TRct<int>& box, const TPt<int>& at)
    {
        // A new stamp makes all marks of earlier queries stale without clearing m_seen. The marks
        // start at 0 and the first query uses 1.
        ++m_stamp;
        bool claimed = false;
        ForCells(box, [&](int64_t key) {
            // A return inside the visitor ends one cell only; this test makes the remaining cells
            // cheap once a pin was found.
            if (claimed)
                return;
            const auto it = m_cells.find(key);
            if (it == m_cells.end())
                return;
            for (const std::size_t i : it->second) {
                // A claimant entered in several cells is tested once per flash.
                if (m_seen[i] == m_stamp)
                    continue;
                m_seen[i] = m_stamp;
                const Claimant& c = m_claimants[i];
                if (!Meets(c.box, box))
                    continue;
                for (const TPt<int>& p : c.pins) {
                    // Widened before subtracting, so distant coordinates do not overflow an int.
                    // Example with distance 2540: offsets 1800 and 1793 give 6454849, below 2541
                    // squared (6456681), so a pin about 2540.64 away still claims the flash.
                    const int64_t dx = int64_t{p.x} - at.x, dy = int64_t{p.y} - at.y;
                    // Compared squared: the whole-number distance at most the match distance.
                    if (dx * dx + dy * dy < (c.distance + 1) * (c.distance + 1)) {
                        claimed = true;
                        return;
                    }
                }
            }
        });
        return claimed;
    }

private:
    template <class Visit>
    void ForCells(const TRct<int>& r, Visit visit) const
    {
        // Rounds down, also below zero: with a cell of 2541, -1 falls in cell -1 and 0 in cell 0,
        // where integer division would put both in cell 0.
        const auto cell = [&](int v) { return static_cast<int64_t>(std::floor(static_cast<double>(v) / m_cell)); };
        for (int64_t cx = cell(r.x1); cx <= cell(r.x2); ++cx)
            for (int64_t cy = cell(r.y1); cy <= cell(r.y2); ++cy)
                visit((cx << 32) ^ (cy & 0xFFFFFFFF));
    }

    std::vector<Claimant> m_claimants;
    std::unordered_map<int64_t, std::vector<std::size_t>> m_cells;
    std::vector<unsigned> m_seen;
    unsigned m_stamp = 0;
    int64_t m_cell = 1;
};

}  // namespace

bool NonPartPadBoxSuppressed() { return Suppressed(); }
void SetNonPartPadBoxSuppressed(bool on) { Suppressed() = on; }

std::unique_ptr<CAnalysisErrorList> NewNonPartPadList()
{
    CAnalysisResults& results = AnalysisResults();
    // Several lists may carry the name, so the lookup is repeated until it finds none; the loop
    // relies on each removal taking the list out of the results.
    while (CAnalysisErrorList* old = FindErrorList(results, kNonPartPadListName)) {
        for (CAnalysisError* e : old->Errors())
            if (e)
                e->Unhighlight();
        RemoveErrorList(results, old);
    }
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId(kNonPartPadListName);
    list->startTime = std::time(nullptr);
    return list;
}

int FindNonPartPads(CLayerTable& design, CLayer* copper, CAnalysisErrorList& list)
{
    // Leaves before the busy state is set, so a missing layer needs no cleanup.
    if (!copper)
        return 0;
    SetPromptText("Finding non-part pads");
    SetBusy(true, false);
    ClaimantGrid claimants(Claimants(design, copper->Type != LT_BOTTOM));
    int found = 0;
    copper->ResetBrowser(false);
    // The browse position is kept in the layer itself, so the flashes are gathered first and the
    // work on them cannot disturb the walk.
    std::vector<CDbItem*> flashes;
    for (CDbItem* item = copper->BrowseNext(); item; item = copper->BrowseNext())
        if (item->GetType() == ITEM_FLASH && ItemPartMark(*item) == -1)
            flashes.push_back(item);
    for (CDbItem* flash : flashes) {
        if (claimants.Claimed(flash->GetExtents(), flash->GetLocation()))
            continue;
        list.Append(new CPasteUnassociatedPadError(*flash));
        ++found;
    }
    SetBusy(false, false);
    return found;
}

std::string FinishNonPartPads(std::unique_ptr<CAnalysisErrorList>& list)
{
    if (!list)
        return {};
    std::string text;
    if (const int count = list->GetCount(); count > 0) {
        text = std::to_string(count) + " non-part pads were found.";
        list->stopTime = std::time(nullptr);
        // The results take over the list, and release leaves the caller's pointer null.
        AddAnalysisErrorList(AnalysisResults(), list.release());
    } else {
        text = "No non-part pads were found.";
        list.reset();
    }
    AddLogLine(text, LOG_INFORMATION);
    // Holding Shift brings a suppressed box back with its check already set; clearing it there
    // turns the box on again for later searches.
    if (!GetDesignEnv().MacroRunning && (!Suppressed() || (GetModifierKeys() & kHotKeyShift) != 0)) {
        CMessageBoxEx box("Part Identification", text, {"OK"}, true, Suppressed());
        box.SetIcon(kBoxIconInformation);
        box.DoModal();
        Suppressed() = box.GetCheck();
    }
    return text;
}

std::string RunNonPartPadSearch(CLayerTable& design)
{
    // Both sides go into one list, so the reported number is their sum and a missing layer just
    // adds nothing.
    SetPrompt("Paste Non-part Pads", nullptr);
    std::unique_ptr<CAnalysisErrorList> list = NewNonPartPadList();
    FindNonPartPads(design, design.FindLayerByType(LT_TOP), *list);
    FindNonPartPads(design, design.FindLayerByType(LT_BOTTOM), *list);
    std::string text = FinishNonPartPads(list);
    SetPrompt(nullptr, nullptr);
    return text;
}

std::string ReportUnidentifiedPads(CLayerTable& design, bool top, bool bottom)
{
    // The first layer found in the order copper, paste, mask is used; null if the side has none of
    // them, which FindNonPartPads accepts.
    const auto sideLayer = [&design](int copper, int paste, int mask) {
        CLayer* layer = design.FindLayerByType(copper);
        if (!layer)
            layer = design.FindLayerByType(paste);
        if (!layer)
            layer = design.FindLayerByType(mask);
        return layer;
    };
    SetPrompt("Paste Non-part Pads", nullptr);
    std::unique_ptr<CAnalysisErrorList> list = NewNonPartPadList();
    if (top)
        FindNonPartPads(design, sideLayer(LT_TOP, LT_PASTE_TOP, LT_MASK_TOP), *list);
    if (bottom)
        FindNonPartPads(design, sideLayer(LT_BOTTOM, LT_PASTE_BOT, LT_MASK_BOT), *list);
    std::string text = FinishNonPartPads(list);
    SetPrompt(nullptr, nullptr);
    return text;
}
