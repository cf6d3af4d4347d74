/*
 * Checks solder paste flashes against drills, mask openings and each other, and collects the
 * violations in a CAnalysisErrorList. Each ...Run function makes a list, finds the layers by type,
 * calls the check for every side asked for, then passes the list to Report, which adds it to the
 * analysis results only if it holds errors. The checks narrow candidates by bounding box first and
 * measure exact geometry afterwards. Boxes depend on a global extents setting, so the checks and
 * collectors hold a CTrueSizes guard while they read them. FinishPasteAnalysis then logs and shows
 * the text a run returned.
 */
#include "stencil/paste/PasteChecks.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "fab/ItemGap.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/RegionTree.h"
#include "platform/UiPort.h"

namespace {

using PolyPtr = std::unique_ptr<CZandroPolyList>;

// Flash boxes with their aperture sizes while a check runs; the previous setting comes back.
class CTrueSizes {
public:
    // Guards may nest: an inner one saves true and puts true back, so the outer scope keeps its
    // setting, and only the outermost restores the original value.
    CTrueSizes() : m_was(GetTrueSizeExtents()) { SetTrueSizeExtents(true); }
    ~CTrueSizes() { SetTrueSizeExtents(m_was); }
    // A copy would restore the setting a second time, possibly in the middle of another check.
    CTrueSizes(const CTrueSizes&) = delete;
    CTrueSizes& operator=(const CTrueSizes&) = delete;

private:
    bool m_was;
};

TRct<int> Grown(TRct<int> r, int by)
{
    // The rectangle is taken by value, so the caller's box is not changed.
    r.Inflate(by);
    return r;
}

bool Meets(const TRct<int>& a, const TRct<int>& b)
{
    // Edges count as meeting: a box ending at x 10 and one starting at x 10 pass, so candidates at
    // exactly the limit are not lost before measuring.
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// The live items of the kinds on the layer whose boxes meet the window, in layer order.
std::vector<CDbItem*> LiveItems(CLayer& layer, const TRct<int>& window, std::initializer_list<int> kinds)
{
    std::vector<CDbItem*> out;
    // A layer without a store counts as empty, not as a failure.
    CItemStore* store = layer.GetStore();
    if (!store)
        return out;
    for (int64_t i = 0, n = store->GetCount(); i < n; ++i) {
        CItemSlot* slot = store->SlotAt(i);
        // Slots can be vacant or hold items that are no longer live; both must be passed over
        // before the item is used.
        if (!slot || !slot->IsLive() || !slot->item)
            continue;
        CDbItem* item = slot->item;
        if (std::find(kinds.begin(), kinds.end(), item->GetType()) == kinds.end())
            continue;
        if (Meets(item->GetExtents(), window))
            out.push_back(item);
    }
    return out;
}

// The result depends on the extents setting, so callers create their CTrueSizes before calling
// this.
TRct<int> SearchWindow(CLayer& layer) { return Grown(DesignLayers().GetLayerExtents(&layer, true), kPasteSearchMargin); }

// The edge-to-edge distance, a negative measure taken as 0.
int Distance(const CDbItem& a, const CDbItem& b)
{
    CItemGap gap;
    gap.first = &a;
    gap.second = &b;
    // Overlapping items thus compare as distance 0 and violate any clearance from 0 up.
    return std::max(gap.Measure(), 0);
}

template <class Error>
Error* NewPairError(CDbItem* first, CDbItem* second, int required, int actual)
{
    // Returned as a raw pointer for the list's Append; the errors then live and die with the list.
    auto* e = new Error;
    e->SetItems(first, second);
    e->required = required;
    e->actual = std::max(actual, 0);
    return e;
}

// The progress bar and abort check of one check, ended on every way out.
class CCheckProgress {
public:
    explicit CCheckProgress(const char* caption)
    {
        // An abort left over from before must be cleared first, or the first poll would end the
        // new check at once.
        ClearAbort();
        BeginAbortCheck(true);
        m_bar = BeginProgress(caption);
    }
    ~CCheckProgress()
    {
        EndProgress(m_bar);
        EndAbortCheck();
    }
    CCheckProgress(const CCheckProgress&) = delete;
    CCheckProgress& operator=(const CCheckProgress&) = delete;
    void Set(int position) { SetProgressPos(m_bar, position); }
    static bool Aborted() { return CheckAbort(false); }

private:
    ProgressHandle m_bar = 0;
};

std::unique_ptr<CAnalysisErrorList> NewList(const char* name)
{
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId(name);
    list->startTime = std::time(nullptr);
    return list;
}

// Hands a list with errors to the results; an empty one is deleted. The error count.
int Report(std::unique_ptr<CAnalysisErrorList> list)
{
    const int count = list->GetCount();
    if (count == 0)
        return 0;
    // The stop time is set before the hand-over, because after release() the list belongs to the
    // results and must not be touched here.
    list->stopTime = std::time(nullptr);
    AddAnalysisErrorList(AnalysisResults(), list.release());
    return count;
}

// Side 0 is top only, 1 is bottom only and any other value means both: for 2, SideTop and
// SideBottom are both true.
bool SideTop(int side) { return side != 1; }
bool SideBottom(int side) { return side != 0; }

}  // namespace

tagPASTETOPASTE MacroPasteToPaste(int within, int between, int side)
{
    tagPASTETOPASTE p;
    p.withinSpacing = within;
    p.betweenSpacing = between;
    p.searchDistance = std::max(within, between);
    // Macro runs have no error limit, the same as a negative maximum in the dialog.
    p.maxErrors = p.remainingErrors = INT_MAX;
    p.checkTop = SideTop(side) ? 1 : 0;
    p.checkBottom = SideBottom(side) ? 1 : 0;
    return p;
}

std::vector<CDbItem*> CollectPasteDrills(CLayer& nc)
{
    // The guard comes before SearchWindow, so the window and the item boxes are read under the
    // same setting.
    CTrueSizes sizes;
    return LiveItems(nc, SearchWindow(nc), {ITEM_DRILL, ITEM_SLOT});
}

std::vector<CDbItem*> CollectFlashes(CLayer& layer, const TRct<int>& window)
{
    CTrueSizes sizes;
    return LiveItems(layer, window, {ITEM_FLASH});
}

// ---------------------------------------------------------------------------------------
// paste on drill

void CheckPasteOnDrill(const std::vector<CDbItem*>& drills, CLayer& paste, int clearance, CAnalysisErrorList& list)
{
    CTrueSizes sizes;
    std::unique_ptr<CItemRegionNode> tree = BuildFlashTree(paste);
    CCheckProgress progress("Processing drills:");
    const int total = std::max<int>(1, static_cast<int>(drills.size()));
    int counter = 0;
    for (CDbItem* drill : drills) {
        std::vector<CDbItem*> near;
        // Growing the drill's box by the clearance finds every flash whose box could be near
        // enough; corners let in some that are farther, which the measured distance below sorts
        // out.
        tree->FlashesInRect(Grown(drill->GetExtents(), clearance), near);
        if (near.empty())
            continue;
        for (CDbItem* flash : near) {
            const int d = Distance(*flash, *drill);
            // The limit itself is an error: with clearance 2540, a distance of 2540 is listed and
            // 2541 is not.
            if (d <= clearance)
                list.Append(NewPairError<CPasteOnDrillError>(flash, drill, clearance, d));
        }
        counter += 100;
        progress.Set(counter / total);
        if (CCheckProgress::Aborted())
            break;
    }
}

// ---------------------------------------------------------------------------------------
// paste to mask

CDbItem* FindMatchingMaskPad(const TRct<int>& p, const std::vector<CDbItem*>& maskFlashes)
{
    // Matching works on bounding boxes only; the true outlines are compared later in
    // PasteFitsOpening.
    CTrueSizes sizes;
    CDbItem* best = nullptr;
    double bestArea = 0;
    for (CDbItem* flash : maskFlashes) {
        const TRct<int> m = flash->GetExtents();
        // Containment either way ends the search at once, so the first such flash in list order
        // wins, even over an earlier one that overlapped partly.
        if (m.x1 <= p.x1 && m.y1 <= p.y1 && m.x2 >= p.x2 && m.y2 >= p.y2)
            return flash;
        if (p.x1 <= m.x1 && p.y1 <= m.y1 && p.x2 >= m.x2 && p.y2 >= m.y2)
            return flash;
        // The first operand is widened to double, so neither the difference nor the product can
        // overflow int. A pad from 0 to 10 and an opening from 5 to 15 on both axes give 5 by 5,
        // area 25.
        const double w = double(std::min(m.x2, p.x2)) - std::max(m.x1, p.x1);
        const double h = double(std::min(m.y2, p.y2)) - std::max(m.y1, p.y1);
        const double area = w > 0 && h > 0 ? w * h : 0.0;
        // The strict comparison keeps the earlier flash on a tie and refuses area 0, so flashes
        // that merely touch or lie apart never match and the result may be null.
        if (area > bestArea) {
            bestArea = area;
            best = flash;
        }
    }
    return best;
}

namespace {

// Whether the paste lies inside the one mask opening with the clearance all round.
bool PasteFitsOpening(const CZandroPolyList& pastePolys, const CZandroPolyList& maskPolys, int clearance)
{
    // The void count below only makes sense against a single opening, so a mask shape of several
    // polygons fails straight away.
    if (maskPolys.NumPolys() != 1)
        return false;
    // Opening minus paste leaves a ring of bare opening. Paste that covers the opening leaves
    // nothing, and paste that cuts it apart leaves several pieces; both fail.
    PolyPtr ring(maskPolys.Subtract(&pastePolys, 6));
    if (!ring || ring->IsEmpty() || ring->NumPolys() != 1)
        return false;
    const CZandroPoly* r = ring->GetFirstPoly();
    // The paste must stand wholly inside the opening: one void per paste polygon.
    if (r->NumVoids() != pastePolys.NumPolys())
        return false;
    PolyPtr voids(r->ExtractVoids());
    const int voidCount = voids ? voids->NumPolys() : 0;
    PolyPtr sized(r->Size(clearance));
    if (!sized || sized->IsEmpty())
        return false;
    // The result is owned either way: a new difference, or a copy of the sized ring when there are
    // no voids to take off.
    PolyPtr rest(voids && !voids->IsEmpty() ? sized->Subtract(voids.get(), 3) : new CZandroPolyList(*sized));
    // The clearance holds only if what remains is one piece with as many voids as the ring had
    // before sizing.
    return rest && !rest->IsEmpty() && rest->NumPolys() == 1 && rest->GetFirstPoly()->NumVoids() == voidCount;
}

}  // namespace

bool CheckPasteToMask(CLayer& paste, CLayer& mask, int clearance, CAnalysisErrorList& list, std::string& message)
{
    CTrueSizes sizes;
    // The paste layer's window also limits the mask flashes, so openings far from any paste are
    // not collected.
    const TRct<int> window = SearchWindow(paste);
    const std::vector<CDbItem*> pasteFlashes = CollectFlashes(paste, window);
    CLayerTable* owner = paste.GetOwner();
    // Gives the layer number from 1 for messages, using the paste layer's table if the layer has
    // no owner, and 0 if it is not found.
    const auto number = [&](CLayer& layer) {
        CLayerTable* t = layer.GetOwner() ? layer.GetOwner() : owner;
        for (int i = 0; t && i < t->GetCount(); ++i)
            if (t->GetLayer(i) == &layer)
                return i + 1;
        return 0;
    };
    // False with a message is kept for missing data; a check that ran returns true, with or
    // without errors, and also when it was aborted.
    if (pasteFlashes.empty()) {
        message = "No paste data on layer " + std::to_string(number(paste));
        return false;
    }
    const std::vector<CDbItem*> maskFlashes = CollectFlashes(mask, window);
    if (maskFlashes.empty()) {
        message = "No mask data on layer " + std::to_string(number(mask));
        return false;
    }
    CCheckProgress progress("Processing paste:");
    const auto error = [&](CDbItem* pad, CDbItem* opening) {
        // Unlike the pair errors this one carries no measured distance, since the fit test answers
        // only yes or no.
        auto* e = new CPasteToMaskError;
        e->SetItems(pad, opening);
        e->required = clearance;
        list.Append(e);
    };
    const int total = static_cast<int>(pasteFlashes.size());
    for (int done = 0; done < total; ++done) {
        // The product is computed in 64 bits before dividing; with 8 pads, the third (done 2)
        // shows 25.
        progress.Set(static_cast<int>(100LL * done / total));
        if (CCheckProgress::Aborted())
            break;
        CDbItem* pad = pasteFlashes[static_cast<size_t>(done)];
        CDbItem* opening = FindMatchingMaskPad(pad->GetExtents(), maskFlashes);
        // With no opening overlapping the pad, the error names the pad alone, its second item
        // being null.
        if (!opening) {
            error(pad, nullptr);
            continue;
        }
        PolyPtr pastePolys = ItemListToPolyList({pad}, true);
        // Paste that yields no polygon has nothing to compare and is skipped without an error,
        // whereas an opening without polygons is reported like a missing one.
        if (!pastePolys || pastePolys->IsEmpty())
            continue;
        PolyPtr maskPolys = ItemListToPolyList({opening}, true);
        if (!maskPolys || maskPolys->IsEmpty()) {
            error(pad, nullptr);
            continue;
        }
        if (!PasteFitsOpening(*pastePolys, *maskPolys, clearance))
            error(pad, opening);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// paste to paste

std::unique_ptr<CItemRegionNode> BuildFlashTree(CLayer& layer)
{
    // The kind table is built once and indexed by item type, with only flashes switched on.
    static const auto kinds = [] {
        std::vector<int> k(kKindArraySize, 0);
        k[ITEM_FLASH] = 1;
        return k;
    }();
    // No guard is taken here: the caller must already hold a CTrueSizes, so that the tree and the
    // later searches in it use the same boxes.
    return BuildRegionTree(&layer, kinds.data(), false);
}

void CheckPasteToPastePad(CItemRegionNode& tree, CDbItem& pad, tagPASTETOPASTE& params)
{
    CTrueSizes sizes;
    std::vector<CDbItem*> near;
    // The box is grown by the larger of the two spacings; which one applies is known only per
    // neighbour.
    tree.FlashesInRect(Grown(pad.GetExtents(), params.searchDistance), near);
    for (CDbItem* other : near) {
        // The pad may still be in the tree when this is called, and must not be measured against
        // itself.
        if (other == &pad)
            continue;
        // Pads with the same block id are held to the within spacing, others to the between
        // spacing. With 5000 and 10160, a gap of 8000 passes inside a block but is an error across
        // blocks.
        const int spacing = pad.GetBlockId() == other->GetBlockId() ? params.withinSpacing : params.betweenSpacing;
        const int d = Distance(pad, *other);
        if (d > spacing)
            continue;
        // Without a list the errors are only counted down, not recorded.
        if (params.list)
            params.list->Append(NewPairError<CPasteToPasteError>(&pad, other, spacing, d));
        // The count is shared through params across pads and layers; with 3 left, the third error
        // brings it to 0 and ends the search.
        if (--params.remainingErrors < 1)
            return;
    }
}

bool CheckPasteToPasteLayer(CLayer& paste, tagPASTETOPASTE& params)
{
    CTrueSizes sizes;
    std::unique_ptr<CItemRegionNode> tree = BuildFlashTree(paste);
    // Counted before the loop draws pads from the tree, so the progress has a fixed total; 0
    // returns here and is never divided by.
    const int total = tree->Count();
    if (total == 0)
        return true;
    CCheckProgress progress(paste.Type == LT_PASTE_BOT ? "Processing bottom paste:" : "Processing top paste:");
    int counter = 0;
    // Each pad is taken out before the search, so it is compared with the pads still in the tree
    // and a pair is not listed from both ends.
    while (CDbItem* pad = tree->TakeOne()) {
        CheckPasteToPastePad(*tree, *pad, params);
        if (params.remainingErrors <= 0)
            break;
        // Steps of 100 keep the percentage in integers: 4 pads show 25, 50, 75 and 100.
        counter += 100;
        progress.Set(counter / total);
        // False is kept for the user's abort, which makes PasteToPasteRun leave out the bottom
        // layer.
        if (CCheckProgress::Aborted())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// runs

unsigned RunPasteOnDrill(CLayerTable& design, int drillLayer, int clearance, int side)
{
    return static_cast<unsigned>(PasteOnDrillRun(design, drillLayer, clearance, SideTop(side), SideBottom(side)).count);
}

int RunPasteToMask(CLayerTable& design, int clearance, int side)
{
    return PasteToMaskRun(design, clearance, SideTop(side), SideBottom(side)).count;
}

int RunPasteToPaste(CLayerTable& design, tagPASTETOPASTE& params) { return PasteToPasteRun(design, params).count; }

std::string PasteCountText(int count, const char* what)
{
    if (count == 0)
        return std::string("No ") + what + " errors found.";
    if (count == 1)
        return std::string("Found 1 ") + what + " error";
    return "Found " + std::to_string(count) + " " + what + " errors";
}

tagPASTERESULT PasteOnDrillRun(CLayerTable& design, int drillLayer, int clearance, bool top, bool bottom)
{
    tagPASTERESULT result;
    // The index is tested before GetLayer, as it can come from a caller that did not go through
    // the dialog; -1 ends here with the message below.
    CLayer* nc = drillLayer >= 0 && drillLayer < design.GetCount() ? design.GetLayer(drillLayer) : nullptr;
    if (!nc || nc->Type != LT_NC) {
        result.text = "No drill layer.";
        return result;
    }
    SetPromptText("Getting drills...");
    // Collected once and used for both sides, since the drills do not depend on the paste layer.
    const std::vector<CDbItem*> drills = CollectPasteDrills(*nc);
    if (drills.empty()) {
        result.text = "No drills on drill layer, nothing to check.";
        return result;
    }
    auto list = NewList("Paste On Drill");
    // A side that was asked for but has no paste layer is left out without a message. Both sides
    // add to the same list, so the count covers them together.
    if (CLayer* paste = top ? design.FindLayerByType(LT_PASTE_TOP) : nullptr)
        CheckPasteOnDrill(drills, *paste, clearance, *list);
    if (CLayer* paste = bottom ? design.FindLayerByType(LT_PASTE_BOT) : nullptr)
        CheckPasteOnDrill(drills, *paste, clearance, *list);
    result.count = Report(std::move(list));
    result.text = PasteCountText(result.count, "paste on drill");
    return result;
}

tagPASTERESULT PasteToMaskRun(CLayerTable& design, int clearance, bool top, bool bottom)
{
    tagPASTERESULT result;
    auto list = NewList("Paste To Mask");
    const struct {
        bool on;
        int paste, mask;
    } sides[] = {{top, LT_PASTE_TOP, LT_MASK_TOP}, {bottom, LT_PASTE_BOT, LT_MASK_BOT}};
    for (const auto& s : sides) {
        CLayer* paste = s.on ? design.FindLayerByType(s.paste) : nullptr;
        CLayer* mask = s.on ? design.FindLayerByType(s.mask) : nullptr;
        // A side needs both its layers; if one is missing, the side is passed over and does not
        // stop the other.
        if (!paste || !mask)
            continue;
        std::string message;
        // Missing data on one side ends the whole run: if the top listed 3 errors and the bottom
        // has no mask flashes, those 3 are dropped and only the message is returned.
        if (!CheckPasteToMask(*paste, *mask, clearance, *list, message)) {
            result.text = message;
            return result;  // the list goes with its errors
        }
    }
    result.count = Report(std::move(list));
    result.text = PasteCountText(result.count, "paste to mask");
    return result;
}

tagPASTERESULT PasteToPasteRun(CLayerTable& design, tagPASTETOPASTE& params)
{
    tagPASTERESULT result;
    auto list = NewList("Paste To Paste");
    // The record only borrows the list; ownership stays with the local pointer until Report.
    params.list = list.get();
    // Reset here so that the same record can be run again with its full limit.
    params.remainingErrors = params.maxErrors;
    bool aborted = false;
    if (CLayer* paste = params.checkTop ? design.FindLayerByType(LT_PASTE_TOP) : nullptr)
        aborted = !CheckPasteToPasteLayer(*paste, params);
    if (CLayer* paste = params.checkBottom && !aborted ? design.FindLayerByType(LT_PASTE_BOT) : nullptr)
        CheckPasteToPasteLayer(*paste, params);
    // The record outlives this call and the list may be deleted by Report, so the borrowed pointer
    // is cleared first.
    params.list = nullptr;
    result.count = Report(std::move(list));
    result.text = PasteCountText(result.count, "paste to paste");
    return result;
}

void FinishPasteAnalysis(const char* title, const std::string* text)
{
    // A null text only clears the prompt: no log line and no box. With a text, the log line is
    // written in a macro too, and only the box is held back.
    if (text) {
        AddLogLine(std::string(title) + ": " + *text, LOG_INFORMATION);
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconInformation, title, *text);
    }
    // Reached on every path, so a prompt such as "Getting drills..." does not stay behind.
    SetPrompt(nullptr, nullptr);
}

std::string FormatItemLocation(const CDbItem& item)
{
    const TPt<int> at = item.GetLocation();
    return "(" + FormatCoord(at.x) + ", " + FormatCoord(at.y) + ")";
}
