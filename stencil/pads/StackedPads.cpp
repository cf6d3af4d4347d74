/*
 * Pads lying closer together than a tolerance are grouped layer by layer, and each group is
 * compared pair by pair to find duplicates and pads buried in larger ones. StackedPadRemoval
 * drives this in two modes: removal deletes the marked pads after a confirmation per layer, while
 * finding records errors for the navigator and can pass an overlong list on to RemoveStackedPads.
 * CStackedRun does the classification for one layer and leaves its verdict in the state of each
 * pad. Deletions run inside undo frames, and macro runs show no message boxes.
 */
#include "stencil/pads/StackedPads.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerRanges.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/tools/NCTool.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "stencil/pads/PadToolFrame.h"

namespace {

// Errors beyond this many are not put into the navigator.
constexpr int kStackedNavigatorLimit = 10000;
constexpr int kStackedBreakEvery = 200;

// One pad as the classification sees it. Groups hold pointers to these records and the column
// index holds their positions, so the vector must not grow or be reordered while a CStackedRun
// works on it.
struct tagSTACKEDPAD {
    TPt<int> at;
    int code = -1;  // D-code, or NC tool
    CDbItem* item = nullptr;
    int index = -1;  // slot order: the order in which the layer received the items
    int state = 0;  // 0 not decided, 1 to be removed, -1 out of the pairing
    bool grouped = false;
};

bool StackedIsPad(const CDbItem* item) { return item->GetType() == ITEM_FLASH || item->GetType() == ITEM_DRILL; }

std::vector<tagSTACKEDPAD> StackedPadList(CLayer& layer, const TRct<int>* window)
{
    std::vector<tagSTACKEDPAD> pads;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || !StackedIsPad(slot->item))
            continue;
        CDbItem* item = slot->item;
        // Meeting the window is enough here; the pad need not lie wholly inside.
        if (window && !item->GetExtents().Intersect(*window))
            continue;
        tagSTACKEDPAD p;
        p.at = item->GetLocation();
        p.code = item->GetType() == ITEM_DRILL ? item->GetTool() : item->GetDCodeValue();
        p.item = item;
        p.index = static_cast<int>(i);
        pads.push_back(p);
    }
    // The order by x, then y, then slot fixes which pad starts a group, so equal input gives equal
    // groups.
    std::sort(pads.begin(), pads.end(), [](const tagSTACKEDPAD& a, const tagSTACKEDPAD& b) {
        return a.at.x != b.at.x ? a.at.x < b.at.x : (a.at.y != b.at.y ? a.at.y < b.at.y : a.index < b.index);
    });
    return pads;
}

// The subtraction is done in long long: -2000000000 and 2000000000 are 4000000000 apart, more than
// an int holds.
long long StackedDelta(int a, int b) { return std::llabs(static_cast<long long>(a) - b); }

class CStackedRun {
public:
    // The tolerance must be at least 1, since Column divides by it. A null error list is allowed
    // and means that nothing is reported.
    CStackedRun(CLayer& layer, int tolerance, CAnalysisErrorList* errors)
        : m_layer(layer), m_tolerance(tolerance), m_errors(errors)
    {}
    // Marks the pads to remove; the decisions made.
    int Classify(std::vector<tagSTACKEDPAD>& pads)
    {
        BuildColumns(pads);
        int decisions = 0;
        long long visited = 0;
        std::vector<tagSTACKEDPAD*> group;
        for (size_t i = 0; i < pads.size(); ++i) {
            // The counter includes pads already grouped, so a long stretch of them still lets the
            // user break in.
            if (++visited % kStackedBreakEvery == 0)
                CheckUserBreak(false, false);
            if (pads[i].grouped)
                continue;
            // Distances are taken from the pad that starts the group and do not chain. With a
            // tolerance of 100 and pads at x 0, 80 and 160 on one y, the first two form a group
            // and the third starts its own.
            group.assign(1, &pads[i]);
            pads[i].grouped = true;
            Gather(pads, pads[i], group);
            if (group.size() < 2)
                continue;
            // Slot order puts the pad the layer received first in front, and Pair relies on this
            // to keep the older of two equal pads.
            std::sort(group.begin(), group.end(),
                      [](const tagSTACKEDPAD* a, const tagSTACKEDPAD* b) { return a->index < b->index; });
            // Pad e meets the later pads until it is decided itself. Of three equal pads the first
            // marks the second and the third, which makes two decisions and leaves one pad.
            for (size_t e = 0; e < group.size(); ++e)
                for (size_t f = e + 1; f < group.size() && group[e]->state == 0; ++f) {
                    if (group[f]->state != 0)
                        continue;
                    // A clear pad over a dark one is a design choice, not a stack.
                    if (group[e]->item->IsClear() != group[f]->item->IsClear())
                        break;
                    // Only a pair with a pad to remove counts. An undecided pair sets the state of
                    // both, which also ends the loop for e.
                    if (Pair(*group[e], *group[f]))
                        ++decisions;
                }
        }
        return decisions;
    }

private:
    long long Column(int x) const
    {
        const long long v = x;
        // Plain division would round towards zero and make column 0 nearly twice as wide. With a
        // tolerance of 100, x from 0 to 99 is column 0, from -100 to -1 column -1, and -101 falls
        // into column -2.
        return v >= 0 ? v / m_tolerance : -((-v - 1) / m_tolerance) - 1;
    }
    // The pads by columns as wide as the tolerance, each column by y: a group lies in three
    // neighbouring columns and a y range, so a grid of pads sharing one x is not scanned whole.
    void BuildColumns(std::vector<tagSTACKEDPAD>& pads)
    {
        m_byColumn.clear();
        m_byColumn.reserve(pads.size());
        // Each cell keeps the position in pads rather than a pointer, and the y as long long for
        // the differences taken in Gather.
        for (size_t i = 0; i < pads.size(); ++i)
            m_byColumn.push_back({Column(pads[i].at.x), pads[i].at.y, i});
        std::sort(m_byColumn.begin(), m_byColumn.end());
    }
    void Gather(std::vector<tagSTACKEDPAD>& pads, const tagSTACKEDPAD& centre, std::vector<tagSTACKEDPAD*>& group)
    {
        const long long c = Column(centre.at.x);
        const long long low = static_cast<long long>(centre.at.y) - m_tolerance;
        // A pad less than one tolerance away in x can be at most one column to the side.
        for (long long column = c - 1; column <= c + 1; ++column) {
            // With SIZE_MAX as the pad, the search starts behind every cell at y equal to low,
            // because a distance of exactly the tolerance no longer counts. For a centre at y 500
            // and a tolerance of 100, the scan covers 401 to 599.
            auto it = std::upper_bound(m_byColumn.begin(), m_byColumn.end(), tagCELL{column, low, SIZE_MAX});
            // Three columns reach further than the tolerance to either side, so the x distance is
            // still checked for each cell.
            for (; it != m_byColumn.end() && it->column == column && it->y - centre.at.y < m_tolerance; ++it)
                if (StackedDelta(pads[it->pad].at.x, centre.at.x) < m_tolerance)
                    Join(centre, pads[it->pad], group);
        }
    }
    void Join(const tagSTACKEDPAD& centre, tagSTACKEDPAD& other, std::vector<tagSTACKEDPAD*>& group)
    {
        // The centre turns up in its own scan, and pads of earlier groups may too; neither may
        // join, so a pad belongs to one group at most.
        if (other.grouped || other.item == centre.item || StackedDelta(other.at.y, centre.at.y) >= m_tolerance)
            return;
        other.grouped = true;
        group.push_back(&other);
    }
    void Report(tagSTACKEDPAD& pad, int kind)
    {
        // A removal run has no list, and there the states alone carry the result.
        if (!m_errors)
            return;
        auto* e = new CStackedPadError(pad.item, kind);
        e->tolerance = static_cast<int>(m_tolerance);  // the run's, which a caller may set apart
        m_errors->Append(e);
    }
    bool SameTool(const tagSTACKEDPAD& e, const tagSTACKEDPAD& f)
    {
        // Different tool numbers still match when neither has a tool in the layer's table, or when
        // both have one of equal size and neither is of type 2. If just one has a tool, they
        // differ.
        if (e.code == f.code)
            return true;
        CNCTool* a = m_layer.GetNCTool(e.code);
        CNCTool* b = m_layer.GetNCTool(f.code);
        if (!a && !b)
            return true;
        return a && b && a->size == b->size && a->type != 2 && b->type != 2;
    }
    // True when one of the two is to go.
    bool Pair(tagSTACKEDPAD& e, tagSTACKEDPAD& f)
    {
        if (m_layer.IsNCLayer()) {
            if (SameTool(e, f)) {
                // f comes later in slot order, so the older hit stays.
                f.state = 1;
                Report(e, CStackedPadError::kDuplicate);
                Report(f, CStackedPadError::kDuplicate);
                return true;
            }
            return Undecided(e, f);
        }
        CAperture* a = e.item->GetAperture(e.code);
        CAperture* b = f.item->GetAperture(f.code);
        // Without both apertures the sizes cannot be compared, so neither pad is removed.
        if (!a || !b)
            return Undecided(e, f);
        tagSTACKEDPAD* candidate = nullptr;
        int kind = CStackedPadError::kDuplicate;
        if (a->IsEqual(*b)) {
            candidate = &f;
        } else {
            CAperture* larger = nullptr;
            CAperture* smaller = nullptr;
            // A pad counts as smaller only if both its width and its height are. Apertures of 50
            // by 20 and 40 by 30, or of 40 by 20 and 40 by 10, give no candidate and the pair
            // stays undecided.
            if (b->GetWidth() < a->GetWidth() && b->GetHeight() < a->GetHeight()) {
                candidate = &f;
                larger = a;
                smaller = b;
            } else if (a->GetWidth() < b->GetWidth() && a->GetHeight() < b->GetHeight()) {
                // Here the older pad is the one to go: size outweighs slot order once the
                // apertures differ.
                candidate = &e;
                larger = b;
                smaller = a;
            }
            if (!candidate)
                return Undecided(e, f);
            // Smaller extents do not prove that the pad is covered, so the shapes have the last
            // word.
            kind = ClassifyBuried(*larger, *smaller);
            if (kind == CStackedPadError::kOverlapped)
                return Undecided(e, f);
        }
        candidate->state = 1;
        Report(*candidate, kind);
        return true;
    }
    bool Undecided(tagSTACKEDPAD& e, tagSTACKEDPAD& f)
    {
        // Both pads leave the pairing for good, so a later pad of the group can no longer mark
        // either of them for removal.
        e.state = -1;
        f.state = -1;
        Report(e, CStackedPadError::kOverlapped);
        Report(f, CStackedPadError::kOverlapped);
        return false;
    }

    struct tagCELL {
        long long column;
        long long y;
        size_t pad;
        // Gather's search and its early stop depend on this order of column, then y, then
        // position.
        bool operator<(const tagCELL& o) const
        {
            return column != o.column ? column < o.column : (y != o.y ? y < o.y : pad < o.pad);
        }
    };
    CLayer& m_layer;
    // Kept as long long so that the column and distance arithmetic is done in that width.
    long long m_tolerance;
    CAnalysisErrorList* m_errors;
    std::vector<tagCELL> m_byColumn;
};

// The pattern must use %lld for its numbers, as both are passed as long long. A pattern with a
// single number ignores b, and longer results are cut at 199 characters.
std::string StackedText(const char* pattern, long long a, long long b = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The destructor ends the busy state and clears the prompt on every way out, a user break thrown
// as an exception included.
class CStackedBusy {
public:
    CStackedBusy() { SetBusy(true, false); }
    ~CStackedBusy()
    {
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    CStackedBusy(const CStackedBusy&) = delete;
    CStackedBusy& operator=(const CStackedBusy&) = delete;
};

}  // namespace

std::string PadLayersText(const std::vector<int>& layers, int layerCount)
{
    return layers.empty() ? std::string("All") : LayerIndexListToText(layers, layerCount);
}

// Judges the two apertures by themselves, without the offset between the flashes. kDiminutive and
// kDissimilar both let the smaller pad go; kOverlapped keeps both.
int ClassifyBuried(CAperture& larger, CAperture& smaller)
{
    // Two simple apertures of one shape, rotation and mirroring need no polygons, since the caller
    // has found the smaller one less in both width and height. The larger must be solid, because a
    // pad inside an opening would not be covered.
    if (larger.IsSolid() && larger.GetShapeType() == smaller.GetShapeType() && larger.IsSimple() &&
        smaller.IsSimple() && larger.GetRotation() == smaller.GetRotation() &&
        larger.IsMirrored() == smaller.IsMirrored() && larger.GetType() == smaller.GetType())
        return CStackedPadError::kDiminutive;
    std::unique_ptr<CZandroPolyList> big(ApertureToPolyList(larger));
    std::unique_ptr<CZandroPolyList> small(ApertureToPolyList(smaller));
    // A smaller aperture without any area has nothing that could stick out, so it counts as
    // buried. A larger one without area covers nothing, hence the opposite answer below.
    if (!small || small->IsEmpty())
        return CStackedPadError::kDissimilar;
    if (!big || big->IsEmpty())
        return CStackedPadError::kOverlapped;
    // What remains of the smaller shape decides. A round pad of 40 leaves nothing outside a square
    // of 60, but a square of 50 has a diagonal of about 71 and its corners stick out of a round
    // pad of 60.
    std::unique_ptr<CZandroPolyList> outside(small->Subtract(big.get(), 3));
    return !outside || outside->IsEmpty() ? CStackedPadError::kDissimilar : CStackedPadError::kOverlapped;
}

tagSTACKEDRUN StackedPadRemoval(CLayerTable& table, const tagPADREMV& settings, const TRct<int>* window, bool find)
{
    tagSTACKEDRUN run;
    const bool macro = GetDesignEnv().MacroRunning != 0;
    // A tolerance of 0 or less becomes 1, which still finds pads at exactly the same location and
    // keeps the column division valid.
    const int tolerance = std::max(1, settings.Tolerance);
    // Exists only in find mode, and the null pointer otherwise switches off the reporting in
    // CStackedRun.
    std::unique_ptr<CAnalysisErrorList> errors;
    if (find) {
        errors = std::make_unique<CAnalysisErrorList>();
        errors->name = StringId("Stacked Pads");
        errors->startTime = CurrentTime();
    }
    AddTimedLogLine(find ? "Begin Stacked Pad Analysis." : "Begin Stacked Pad Removal.", LOG_INFORMATION);
    AddLogLine("Layers: " + PadLayersText(settings.Filter.Layers, table.GetCount()), LOG_INFORMATION);
    AddLogLine(std::string("Window Mode: ") + (window ? "Yes" : "No"), LOG_INFORMATION);
    AddLogLine("Tolerance: " + FormatCoord(tolerance), LOG_INFORMATION);
    {
        SetPrompt(find ? "Find Stacked Pads" : "Stacked Pad Removal", "working...");
        CStackedBusy busy;
        CPadToolFrame frame("Stacked Pad Removal");
        const std::vector<int>& only = settings.Filter.Layers;
        for (int n = 0; n < table.GetCount(); ++n) {
            CLayer* layer = table.GetLayer(n);
            if (!layer || layer->Type == LT_EXTERNAL_NET || layer->IsEmpty(true))
                continue;
            if (!only.empty() && std::find(only.begin(), only.end(), n) == only.end())
                continue;
            std::vector<tagSTACKEDPAD> pads = StackedPadList(*layer, window);
            if (pads.empty())
                continue;
            CStackedRun classify(*layer, tolerance, errors.get());
            const int count = classify.Classify(pads);
            // In find mode the classification has already filled the error list, so nothing is
            // left to do for the layer.
            if (find || count <= 0)
                continue;
            if (!macro) {
                const std::string question = StackedText("Remove %lld stacked pad(s) from layer %lld?", count, n + 1);
                // A refusal skips this layer only; the next one asks again.
                if (ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm", question) != IdYes)
                    continue;
            }
            int removed = 0;
            // Undecided pads have state -1 and untouched ones 0, so both stay.
            for (tagSTACKEDPAD& p : pads)
                if (p.state == 1 && layer->DeleteItem(p.item, true, false, false))
                    ++removed;
            ++run.layersChanged;
            run.removed += removed;
            AddLogLine(StackedText("Removed %lld stacked pad(s) from L%lld:", removed, n + 1) + layer->GetName(),
                       LOG_INFORMATION);
        }
    }
    // The undo frame and the busy state have ended with the block above, before the messages
    // below, and a removal from here opens its own frame.
    if (find) {
        errors->stopTime = CurrentTime();
        // This counts reports, not pairs: an undecided pair adds two, a buried pad one.
        run.found = errors->GetCount();
        if (run.found > 0) {
            const std::string found = StackedText("%lld stacked/buried pads found.", run.found);
            AddLogLine(found, LOG_WARNING);
            // A list of exactly 10000 is already too long.
            if (run.found < kStackedNavigatorLimit) {
                // The list is released to the analysis results, so errors is null from here on and
                // the code below uses the count taken before.
                AddAnalysisErrorList(AnalysisResults(), errors.release());
                run.listed = true;
                if (!macro)
                    ShowMessage(MsgOk | MsgIconInformation, "Find Stacked Pads",
                                found + "\n\nUse Navigator to View/Fix.");
            } else {
                AddLogLine("Too many errors to put in Navigator.", LOG_WARNING);
                // A macro only reports: deleting is Remove mode's work, or the user's answer here.
                if (!macro) {
                    const std::string question = found +
                        "\n\nThis many errors will not fit in the Navigator.\nWould you like to remove the stacked "
                        "pads now?\n";
                    if (ShowMessage(MsgYesNo | MsgIconWarning, "Find Stacked Pads", question) == IdYes) {
                        // The list was not released on this path, so it can be read here and is
                        // freed when the function returns.
                        run.removed = RemoveStackedPads(table, *errors);
                        AddLogLine("Stacked pads removed.", LOG_INFORMATION);
                    } else {
                        AddLogLine("Stacked pads not removed.", LOG_WARNING);
                    }
                }
            }
        } else {
            AddLogLine("No stacked/buried pads found.", LOG_INFORMATION);
            if (!macro)
                ShowMessage(MsgOk | MsgIconInformation, "Find Stacked Pads", "No stacked/buried pads found.");
        }
    } else {
        const std::string note =
            StackedText("%lld stacked pad(s) removed from %lld layer(s).", run.removed, run.layersChanged);
        if (!macro)
            ShowMessage(MsgOk | MsgIconInformation, "Note", note);
        // With a single changed layer its own line above already says the same, so the total is
        // logged only for several layers or when nothing was removed.
        if (run.layersChanged > 1 || run.removed == 0)
            AddLogLine(note, LOG_INFORMATION);
    }
    AddTimedLogLine(find ? "End Stacked Pad Analysis." : "End Stacked Pad Removal.", LOG_INFORMATION);
    return run;
}

// Works from references instead of the pads of a fresh scan, so the design may have changed since
// the list was made. Entries of another error class are passed over without being counted.
int RemoveStackedPads(CLayerTable& table, CAnalysisErrorList& list)
{
    SetPrompt("Stacked Pads", StackedText("Removing %lld stacked/buried pads...", list.GetCount()).c_str());
    CStackedBusy busy;
    // gone takes the stacked pad entries whose item cannot be resolved, lies in another table or
    // is not deleted.
    int removed = 0, gone = 0;
    {
        CPadToolFrame frame("Remove Stacked/Buried Pads");
        for (CAnalysisError* e : list.Errors()) {
            auto* pad = dynamic_cast<CStackedPadError*>(e);
            CDbItem* item = pad ? ResolveItemReference(pad->item) : nullptr;
            CLayer* layer = item ? item->GetLayer() : nullptr;
            // The references name the current design's layers; another table is left alone.
            if (layer && layer->GetOwner() == &table && layer->DeleteItem(item, true, false, false))
                ++removed;
            else if (pad)
                ++gone;
        }
    }
    if (gone > 0)
        AddLogLine(StackedText("%lld stacked/buried pad(s) no longer in the design were skipped.", gone), LOG_WARNING);
    return removed;
}

CStackedPadDialog::CStackedPadDialog(tagPADREMV& settings, CLayerTable& table, bool find)
    : m_settings(settings), m_table(table), m_find(find)
{}

void CStackedPadDialog::Open()
{
    layers = PadLayersText(m_settings.Filter.Layers, m_table.GetCount());
    tolerance = FormatCoord(m_settings.Tolerance);
    window = (m_settings.Window & 0x1) != 0;
}

bool CStackedPadDialog::Accept()
{
    // The copy carries along the settings this dialog does not show, and a refused text changes
    // nothing.
    tagPADREMV work = m_settings;
    if (!work.Filter.SetLayersFromText(layers, m_table.GetCount())) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Layer list not valid.");
        return false;
    }
    double value = 0;
    // A text that is no number is refused before anything is stored.
    if (!ParseNumber(tolerance, value)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Tolerance not valid.");
        return false;
    }
    work.Tolerance = UserToDbUnits(value, GetDesignEnv().ViewMetric != 0);
    work.Window = window ? (work.Window | 0x1) : (work.Window & ~0x1);
    m_settings = work;
    // The tolerance is also stored on its own, and only after all texts have passed.
    StoreStackedPadTolerance(m_settings.Tolerance);
    return true;
}
