/*
 * Converts drawn pads by comparing pictures of them within one net. The constructor copies the
 * example's items to a scratch layer, measures them and switches extents to true size until the
 * destructor runs. FindPads then makes one pass per rotation: it prepares the pattern, sizes two
 * equal bitmaps, draws the pattern, gathers candidates sorted by net and lets MatchByBitmap try a
 * pattern-sized window from each unclaimed one. Matches collect in m_matches for the replacement
 * that follows. RunNetDrawnPadConversion drives it all and makes sure nets exist before FindPads,
 * since grouping depends on them.
 */
#include "fab/drawn/DpConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "fab/CopperArea.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netlist/NetlistCheck.h"
#include "netlist/extract/NetlistGeneration.h"

namespace {

constexpr int kDpcCommand = 2300;

// While a macro runs the text goes to the log, so that no message box holds the macro up.
void DpcWarning(const char* text)
{
    if (GetDesignEnv().MacroRunning)
        AddLogLine(text, LOG_WARNING);
    else
        ShowMessage(48, "Warning", text);
}

// The result is an index into the filter's layer list, or -1 when no layer is ticked.
int DpcFirstFilterLayer()
{
    const std::vector<int>& layers = CurrentSelectFilter().layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] != 0)
            return static_cast<int>(i);
    return -1;
}

// The list must not be empty: the box starts from the first item's extents and grows from there.
TRct<int> DpcGroupBox(const std::vector<const CDbItem*>& items)
{
    TRct<int> box = items.front()->GetExtents();
    for (const CDbItem* item : items) {
        const TRct<int> r = item->GetExtents();
        box.x1 = std::min(box.x1, r.x1);
        box.y1 = std::min(box.y1, r.y1);
        box.x2 = std::max(box.x2, r.x2);
        box.y2 = std::max(box.y2, r.y2);
    }
    return box;
}

// An item without a store slot can't carry the flag and counts as unclaimed.
bool DpcSlotClaimed(const CDbItem& item)
{
    const CItemSlot* slot = item.GetStoreSlot();
    return slot && (slot->state & SLOT_CONVERTED) != 0;
}

// Ties the undo frame to a scope, so it is closed on every way out, including an exception from
// the replacement.
class CDpcUndoFrame {
public:
    CDpcUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CDpcUndoFrame() { UndoRecorder().EndUndoFrame("Drawn Pad Conversion"); }
    CDpcUndoFrame(const CDpcUndoFrame&) = delete;
    CDpcUndoFrame& operator=(const CDpcUndoFrame&) = delete;
};

}  // namespace

CDpConvert::CDpConvert(CLayerTable& design, const tagDPC& settings) : CDrawToFlash(design, false)
{
    m_layer = design.GetLayer(DpcFirstFilterLayer());
    m_patternLayer = DrawToFlashPatternLayer(settings);
    if (m_patternLayer)
        m_scratch[0]->CopyItemsFrom(*m_patternLayer, false);
    // Pictures and windows cover what the items paint: extents include the aperture while the
    // matcher lives.
    m_trueSizeWas = GetTrueSizeExtents();
    // This has to come before the pattern is measured below, or its box would leave out the width
    // that the apertures add, while the candidates' extents include it.
    SetTrueSizeExtents(true);
    std::vector<const CDbItem*> patternItems;
    m_scratch[0]->ResetBrowser(false);
    for (CDbItem* item = m_scratch[0]->BrowseNext(); item; item = m_scratch[0]->BrowseNext())
        patternItems.push_back(item);
    // An empty pattern leaves the box as the base class set it; FindPads skips a rotation that has
    // no pattern items.
    if (!patternItems.empty()) {
        const TRct<int> box = DpcGroupBox(patternItems);
        m_pattern.xMin = box.x1;
        m_pattern.yMin = box.y1;
        m_pattern.width = box.x2 - box.x1;
        m_pattern.height = box.y2 - box.y1;
    }
    m_pattern.tolerance = settings.Tolerance;
    m_method = settings.Method;
    m_customsOnly = settings.CustomsOnly;
    m_apertureShape = settings.ApertureShape;
    m_newPadX = settings.NewPadSizeX;
    m_newPadY = settings.NewPadSizeY;
    m_specifiedDcode = settings.SpecifiedDcode;
    m_replaceRotated = settings.ReplaceRotated;
    m_includeIsolated = settings.IncludeIsolated;
    m_resolution = DrawnPadResolution(settings.Tolerance);
    // Flags left in the slots by earlier work would make MatchByBitmap skip those items, so they
    // are cleared before the first pass. They are used only with replace rotated.
    if (m_replaceRotated && m_layer)
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            if (CItemSlot* slot = m_layer->GetSlot(i))
                slot->state &= ~static_cast<uint32_t>(SLOT_CONVERTED);
}

// Clears the claim flags again, so they don't outlast the search, and puts back the extents mode
// found at construction.
CDpConvert::~CDpConvert()
{
    ReleaseImages();
    if (m_replaceRotated && m_layer)
        for (int64_t i = 0; i < m_layer->GetSlotCount(); ++i)
            if (CItemSlot* slot = m_layer->GetSlot(i))
                slot->state &= ~static_cast<uint32_t>(SLOT_CONVERTED);
    SetTrueSizeExtents(m_trueSizeWas);
}

// A lone item passes without building polygons. Several items pass only when they merge into
// exactly one polygon, because a candidate group is taken from a single net. If no polygon list
// comes back, the count is 0 and the check fails.
bool CDpConvert::CheckSingleShape()
{
    CLayer& scratch = *m_scratch[0];
    int count = 0;
    scratch.ResetBrowser(false);
    for (CDbItem* item = scratch.BrowseNext(); item; item = scratch.BrowseNext())
        ++count;
    if (count == 1)
        return true;
    const std::unique_ptr<CZandroPolyList> polys = MakePolyList(scratch, PolyListMode(), false, 0);
    const int shapes = polys ? polys->NumPolys() : 0;
    if (shapes == 1)
        return true;
    if (!GetDesignEnv().MacroRunning) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "For conversions using net connectivity all selected data must form a single contiguous "
                      "shape, the selected data forms %d shapes, no matches are possible.",
                      shapes);
        ShowMessage(48, "Warning", text);
    }
    return false;
}

bool CDpConvert::SetUpImages()
{
    ReleaseImages();
    IDrawnPadImage* draw = GetDrawnPadImage();
    if (!draw)
        return false;
    m_size = DrawnPadImageSize(m_pattern.width, m_pattern.height, m_resolution);
    if (m_size.pixels <= 0)
        return false;
    // The drawing surface of a picture takes its bytes a pixel as a copper-area band does.
    const int64_t memory = CopperAreaBandMemory();
    // Dividing the memory rather than multiplying the pixels avoids overflow, and max keeps the
    // divisor from being 0. With 1,000,000 bytes and 4 bytes a pixel, up to 250,000 pixels pass.
    if (memory <= 0 || m_size.pixels > memory / std::max(1, draw->BytesPerPixel())) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "The pattern is too large to compare: %d x %d pixels at %d pixels an inch exceed the band "
                      "memory.",
                      m_size.widthPx, m_size.heightPx, m_resolution);
        DpcWarning(text);
        return false;
    }
    try {
        // Both pictures get the same size and scale, so their bits can be compared position by
        // position.
        for (tagDRAWNPADIMAGE* image : {&m_patternImage, &m_candidateImage}) {
            image->widthPx = m_size.widthPx;
            image->heightPx = m_size.heightPx;
            // Pixels per database unit, with 2540000 units to the inch: at 1000 pixels an inch one
            // pixel covers 2540 units.
            image->scale = m_resolution / 2540000.0;
            image->bits.assign(static_cast<size_t>(m_size.bytes), 0);
        }
    } catch (const std::bad_alloc&) {
        ReleaseImages();
        DpcWarning("Memory allocation failure.");
        return false;
    }
    m_allowed = DrawnPadAllowedDifference(m_size.pixels, m_ratio);
    m_imagesReady = true;
    return true;
}

void CDpConvert::ReleaseImages()
{
    m_patternImage = tagDRAWNPADIMAGE();
    m_candidateImage = tagDRAWNPADIMAGE();
    m_imagesReady = false;
}

namespace {

// The picture's window: from the lower-left corner as many units as its pixels cover.
TRct<int> DpcImageWindow(int x1, int y1, const tagDRAWNPADIMAGE& image)
{
    // Worked back from the pixel count, so the window spans whole pixels and needn't equal the
    // pattern's size exactly. At 1000 pixels an inch, 100 pixels give 254000 units.
    const int w = static_cast<int>(std::lround(image.widthPx / image.scale));
    const int h = static_cast<int>(std::lround(image.heightPx / image.scale));
    return TRct<int>(x1, y1, x1 + w, y1 + h);
}

}  // namespace

// Needs SetUpImages first, which supplies the bitmap and the scale that the window is worked out
// from. The items are drawn from the scratch layer of the current rotation.
void CDpConvert::RenderPattern()
{
    m_patternImage.window = DpcImageWindow(m_pattern.xMin, m_pattern.yMin, m_patternImage);
    GetDrawnPadImage()->DrawItems(*m_scratch[m_rotation & 3], m_pattern.items, m_patternImage);
}

// Compares against the picture left by RenderPattern, which stays valid for the whole rotation;
// only the candidate picture is redrawn. Both windows start at their lower-left corner, so equal
// shapes fall on equal pixels. A difference of exactly m_allowed still matches.
bool CDpConvert::RenderGroup(const std::vector<const CDbItem*>& group, const TRct<int>& window)
{
    m_candidateImage.window = DpcImageWindow(window.x1, window.y1, m_candidateImage);
    GetDrawnPadImage()->DrawItems(*m_layer, group, m_candidateImage);
    return DrawnPadImageDifference(m_patternImage.bits, m_candidateImage.bits, m_allowed) <= m_allowed;
}

void CDpConvert::CollectCandidates()
{
    std::vector<tagD2FCANDIDATE>& candidates = m_candidates[m_rotation & 3];
    candidates.clear();
    try {
        CDbBrowse browse(CurrentSelectFilter());
        browse.SetLayer(m_layer, true);
        for (CDbItem* item = nullptr; browse.GetNext(item);) {
            // Net 0 means the item belongs to no net. Such items take part only when isolated ones
            // are included, and are then grouped together as if net 0 were a net.
            if (item->GetNet() == 0 && !m_includeIsolated)
                continue;
            const TRct<int> r = item->GetExtents();
            // An item wider or higher than the pattern can't be part of a match. The subtraction
            // is done in 64 bits so that far-apart coordinates don't overflow.
            if (static_cast<int64_t>(r.x2) - r.x1 > m_pattern.width ||
                static_cast<int64_t>(r.y2) - r.y1 > m_pattern.height)
                continue;
            candidates.push_back({0, item});
        }
    } catch (const std::bad_alloc&) {
        // An empty list makes FindPads skip matching for this rotation, instead of working on half
        // the items.
        candidates.clear();
        DpcWarning("Memory allocation failure.");
        return;
    }
    // MatchByBitmap relies on this order: a net's items stand together, so its group scan can stop
    // at the first item of another net.
    std::stable_sort(candidates.begin(), candidates.end(), [](const tagD2FCANDIDATE& a, const tagD2FCANDIDATE& b) {
        if (a.item->GetNet() != b.item->GetNet())
            return a.item->GetNet() < b.item->GetNet();
        return DrawToFlashRefLess(*a.item, *b.item);
    });
}

// A candidate's mark is 0 while it is free and negative once it belongs to a match. Each free
// candidate in turn is treated as the first item of a pad: its position gives a window, later
// items of its net that fit the window form the group, and the group's picture decides.
bool CDpConvert::MatchByBitmap(const char* caption)
{
    const int r = m_rotation & 3;
    std::vector<tagD2FCANDIDATE>& candidates = m_candidates[r];
    const size_t n = candidates.size();
    const TPt<int> anchor = DrawToFlashAnchor(m_pattern);
    const long long tol = m_pattern.tolerance;
    // Marks count downwards, so those given in this pass run from entryMatch to m_nextMatch + 1.
    // If the pass starts at -5 and finds two matches, m_nextMatch is -7 and an abort frees the
    // marks -5 and -6, leaving earlier ones alone.
    const int entryMatch = m_nextMatch;
    const size_t before = m_matches.size();
    ProgressHandle progress = m_quiet ? ProgressHandle() : BeginProgress(caption);
    std::vector<const CDbItem*> group;
    std::vector<size_t> members;
    for (size_t j = 0; j < n; ++j) {
        if (!m_quiet)
            SetProgressPos(progress, static_cast<int>((j + 1) * 100 / n));
        if (CheckAbort(false)) {
            // an abort leaves this rotation without matches
            for (tagD2FCANDIDATE& c : candidates)
                if (c.mark <= entryMatch && c.mark > m_nextMatch)
                    c.mark = 0;
            m_nextMatch = entryMatch;
            m_matches.resize(before);
            m_matchCount[r] = 0;
            if (!m_quiet)
                EndProgress(progress);
            return false;
        }
        const CDbItem& item = *candidates[j].item;
        // The mark covers claims made in this rotation. The slot flag covers those of earlier
        // rotations, which keep separate candidate lists.
        if (candidates[j].mark < 0 || (m_replaceRotated && DpcSlotClaimed(item)))
            continue;
        // From here cx and cy become the corner from which the window is placed. A polygon uses
        // the lower-left corner of its extents; flashes, draws and arcs step back half the
        // aperture, so a reference at 1000 with an aperture 400 wide gives 800. Other types, or a
        // missing aperture, keep the reference point.
        const TPt<int> ref = DrawToFlashReferencePoint(item);
        long long cx = ref.x, cy = ref.y;
        const int type = item.GetType();
        if (type == ITEM_POLY) {
            const TRct<int> e = item.GetExtents();
            cx = e.x1;
            cy = e.y1;
        } else if (type == ITEM_FLASH || type == ITEM_DRAW || type == ITEM_ARC) {
            const auto* gerber = dynamic_cast<const CDbGerber*>(&item);
            if (const CAperture* ap = gerber ? m_apertures.GetAt(gerber->GetDCode()) : nullptr) {
                cx -= ap->GetWidth() / 2;
                cy -= ap->GetHeight() / 2;
            }
        }
        const long long wx1 = cx + anchor.x, wy1 = cy + anchor.y;
        const long long wx2 = wx1 + m_pattern.width, wy2 = wy1 + m_pattern.height;
        // A window that misses the item's own reference point can't belong to a pad that begins
        // with this item.
        if (ref.x < wx1 || ref.x > wx2 || ref.y < wy1 || ref.y > wy2)
            continue;
        const uint64_t net = item.GetNet();
        const int match = m_nextMatch;
        group.clear();
        members.clear();
        // The scan begins at j itself, so a pad is found from whichever of its items sorts first.
        for (size_t f = j; f < n; ++f) {
            if (candidates[f].mark < 0)
                continue;
            const CDbItem& other = *candidates[f].item;
            const TRct<int> e = other.GetExtents();
            // Another net, or an item starting right of the window, ends the scan.
            if (other.GetNet() != net || e.x1 > wx2)
                break;
            if (m_replaceRotated && DpcSlotClaimed(other))
                continue;
            // Items wholly above or below are passed over without ending the scan, as later ones
            // may still lie inside.
            if (e.y2 < wy1 || e.y1 > wy2)
                continue;
            // clipped to the window it keeps its extents within the tolerance
            if (wx1 - e.x1 > tol || e.x2 - wx2 > tol || wy1 - e.y1 > tol || e.y2 - wy2 > tol)
                continue;
            // The mark is provisional until the picture has been compared; a failed group gets 0
            // again below. The indices are kept in members for that purpose.
            candidates[f].mark = match;
            group.push_back(&other);
            members.push_back(f);
        }
        // Even item j can drop out, when it reaches beyond the window by more than the tolerance.
        if (group.empty())
            continue;
        const TRct<int> box = DpcGroupBox(group);
        const long long w = static_cast<long long>(box.x2) - box.x1;
        const long long h = static_cast<long long>(box.y2) - box.y1;
        // The cheap size test comes first and spares the drawing for groups that can't match. With
        // a pattern 1000 wide and a tolerance of 20, widths from 980 to 1020 go on to RenderGroup.
        const bool ok = std::llabs(w - m_pattern.width) <= tol && std::llabs(h - m_pattern.height) <= tol &&
                        RenderGroup(group, TRct<int>(static_cast<int>(wx1), static_cast<int>(wy1),
                                                     static_cast<int>(wx2), static_cast<int>(wy2)));
        if (ok) {
            // The match is placed at the middle of the group's real box, not of the window. A box
            // from 100 to 405 is 305 wide; half of that rounds to 153, giving 253.
            CENTROID c;
            c.x = static_cast<int>(box.x1 + std::lround(static_cast<double>(w) * 0.5));
            c.y = static_cast<int>(box.y1 + std::lround(static_cast<double>(h) * 0.5));
            c.rotation = r;
            c.net = net;
            m_matches.push_back(c);
            --m_nextMatch;
            ++m_matchCount[r];
            // Marks end with this rotation's list, so the claim is also noted in the item slots.
            // Without it a symmetrical pad would match again at the next turn.
            if (m_replaceRotated)
                for (const CDbItem* member : group)
                    if (CItemSlot* slot = member->GetStoreSlot())
                        slot->state |= SLOT_CONVERTED;
        } else {
            // Freed members can still join a group that starts from a later item.
            for (size_t f : members)
                candidates[f].mark = 0;
        }
    }
    if (!m_quiet)
        EndProgress(progress);
    return m_matchCount[r] > 0;
}

// m_rotation selects the scratch layer and the candidate list used by the helpers, so it is set
// before they run. The pictures are rebuilt for each turn because a quarter turn exchanges width
// and height. A turn whose pattern is empty or whose pictures fail is skipped, and the others
// still run.
bool CDpConvert::FindPads()
{
    if (!m_layer)
        return false;
    bool any = false;
    const int rotations = m_replaceRotated ? 4 : 1;
    for (int r = 0; r < rotations; ++r) {
        if (r > 0)
            RotatePattern(r);
        m_rotation = r;
        m_matchCount[r] = 0;
        PreparePattern();
        if (m_pattern.items.empty() || !SetUpImages())
            continue;
        RenderPattern();
        CollectCandidates();
        // MatchByBitmap stands left of the || so that it runs even when an earlier rotation has
        // already found something.
        if (!m_candidates[r].empty())
            any = MatchByBitmap(r == 0 ? " Finding pads" : " Finding rotated pads") || any;
        ReleaseImages();
    }
    return any;
}

int CDpConvert::ReplaceMatches()
{
    CDpcUndoFrame frame;
    return CDrawToFlash::ReplaceMatches();
}

int RunNetDrawnPadConversion(CLayerTable& design)
{
    tagDPC& settings = GetDesignEnv().DrawToFlash;
    CDpConvert engine(design, settings);
    CLayer* layer = engine.ConvertedLayer();
    if (!layer || !engine.CheckSingleShape())
        return 0;
    // Paired with RemoveTempHiddenDCodes, which every exit from here on calls.
    engine.NoteFirstFreeHiddenDCode();
    const int number = layer->GetNumber();
    if (number >= 0 && static_cast<size_t>(number) >= settings.NetStamps.size())
        settings.NetStamps.resize(static_cast<size_t>(number) + 1, 0);
    // The stamp lets a layer's nets be built once per run: a layer already stamped with RunStamp
    // goes straight to the search. A negative layer number has no stamp entry, so its nets are
    // built on each call.
    if (number < 0 || settings.NetStamps[static_cast<size_t>(number)] != settings.RunStamp) {
        if (!layer->IsCopperLayer()) {
            // Set before the netlist is generated, so ClearTemporaryNets also cleans up a layer
            // where generation failed.
            layer->flags |= kLayerTemporaryNets;
            // Items smaller than 2540 units, a thousandth of an inch, get the doubled resolution.
            const int resolution = layer->GetSmallestItemSize() < 2540 ? 4000 : 2000;
            if (GenerateLayerNetlist(*layer, resolution, false, !GetDesignEnv().MacroRunning) <= 0) {
                engine.RemoveTempHiddenDCodes();
                return 0;
            }
        } else if (!EnsureNetlist(design, kDpcCommand, true, GetDesignEnv().MacroRunning ? 1 : -1,
                                  GetDesignEnv().MacroRunning)) {
            engine.RemoveTempHiddenDCodes();
            return 0;
        }
        if (number >= 0)
            settings.NetStamps[static_cast<size_t>(number)] = settings.RunStamp;
    }
    if (engine.FindPads() && engine.ConfirmMatches("%d matching drawn pads found.\nReplace?"))
        engine.ReplaceMatches();
    engine.RemoveTempHiddenDCodes();
    UpdateNavigatorCustomApertures();
    UpdateNavigatorApertures();
    // This counts the pads found, also when the user declined to replace them.
    return engine.GetMatchCount();
}

// Works by the flag alone, so copper layers whose nets came from the design's netlist keep them.
void ClearTemporaryNets(CLayerTable& design)
{
    for (int i = 0; i < design.GetCount(); ++i) {
        CLayer* layer = design.GetLayer(i);
        if (!layer || (layer->flags & kLayerTemporaryNets) == 0)
            continue;
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            item->SetNet(0);
        layer->flags &= ~kLayerTemporaryNets;
        layer->NetID = 0;
    }
}
