// Finding the characters of a set on a layer: the layer prepared, every definition scanned for at
// each angle asked, and the search of a folder for the set that finds most.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/ItemConversions.h"
#include "fab/drawn/CharData.h"
#include "fab/drawn/CharDefs.h"
#include "fab/drawn/DrawnTextFailures.h"
#include "fab/drawn/StrDef.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Browse.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

TRct<int> CfUnion(const TRct<int>& a, const TRct<int>& b)
{
    return TRct<int>(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
}

bool CfOverlaps(const TRct<int>& a, const TRct<int>& b)
{
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

bool CfInside(const TRct<int>& inner, const TRct<int>& outer)
{
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

bool CfFits(const TRct<int>& r, long long limit)
{
    return static_cast<long long>(r.x2) - r.x1 <= limit && static_cast<long long>(r.y2) - r.y1 <= limit;
}

// A stroked polyline no larger than the largest character plus the tolerance.
bool CfCandidatePolyline(const CDbItem& item, long long limit)
{
    return item.IsVectorPoly() && CfFits(item.GetExtents(), limit);
}

std::string CfFormat(const char* format, const std::string& a)
{
    std::string out = format;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, a);
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CCharData::CCharData(const std::vector<CDbItem*>& group, const CCharDef& definition, int at)
    : character(definition.character), angle(NormalizeCharAngle(at)), items(group)
{
    for (size_t i = 0; i < items.size(); ++i)
        extents = i == 0 ? items[i]->GetExtents() : CfUnion(extents, items[i]->GetExtents());
    // Equivalents are stored relative to the definition itself, so the angle of the find is added:
    // an equivalent at 180000 on a character found at 270000 gives 450000, normalized to 90000.
    for (const CCharInfo& e : definition.equivalents)
        alternatives.push_back({e.character, NormalizeCharAngle(e.angle + angle)});
}

CCharData::CCharData(CDbItem* item) : items{item}, extents(item->GetExtents()) {}

void CCharData::AddItem(CDbItem* item)
{
    extents = items.empty() ? item->GetExtents() : CfUnion(extents, item->GetExtents());
    items.push_back(item);
}

TPt<int> CCharData::GetCentre() const
{
    // Summed in 64 bits against overflow; the division truncates toward zero, so -3 and 0 give -1.
    return TPt<int>(static_cast<int>((static_cast<long long>(extents.x1) + extents.x2) / 2),
                    static_cast<int>((static_cast<long long>(extents.y1) + extents.y2) / 2));
}

// A corner of the extents, moved inwards by inset on both axes, that goes round with the reading
// angle. The table holds the corner for each quarter turn, unmirrored first: angle 0 takes x1,y2,
// or x2,y2 when mirrored; 90000 takes x1,y1, or x1,y2. Angles between quarter turns use the one
// below, so 135000 counts as 90000.
TPt<int> CCharData::GetReferencePoint(bool mirrored, int inset) const
{
    static const int corners[4][2] = {{3, 2}, {0, 3}, {1, 0}, {2, 1}};
    const int quadrant = std::clamp(angle / 90000, 0, 3);
    const int corner = corners[quadrant][mirrored ? 1 : 0];
    switch (corner) {
    case 0:
        return TPt<int>(extents.x1 + inset, extents.y1 + inset);
    case 1:
        return TPt<int>(extents.x2 - inset, extents.y1 + inset);
    case 2:
        return TPt<int>(extents.x2 - inset, extents.y2 - inset);
    default:
        return TPt<int>(extents.x1 + inset, extents.y2 - inset);
    }
}

// Settles on the reading with the smallest angle. The current one stays unless an alternative lies
// strictly lower, and among equal alternatives the first wins: a 6 at 180000 with a 9 at 0 becomes
// 9 at 0. The alternatives are dropped afterwards, so ReadAt then succeeds only for the angle
// chosen.
void CCharData::ResolveAmbiguity()
{
    const CCharInfo* best = nullptr;
    for (const CCharInfo& a : alternatives)
        if (a.angle < angle && (!best || a.angle < best->angle))
            best = &a;
    if (best) {
        character = best->character;
        angle = best->angle;
    }
    alternatives.clear();
}

// Switches to the reading at exactly this angle. The swap keeps the former reading among the
// alternatives, so a later call can return to it; on false nothing has changed.
bool CCharData::ReadAt(int at)
{
    if (at == angle)
        return true;
    for (CCharInfo& a : alternatives)
        if (a.angle == at) {
            std::swap(a.character, character);
            std::swap(a.angle, angle);
            return true;
        }
    return false;
}

void CCharData::DeleteItems()
{
    for (CDbItem* item : items)
        if (CLayer* layer = item->GetLayer())
            layer->DeleteItem(item, true, false, false);
    items.clear();
}

// ---------------------------------------------------------------------------------------------

void CCharDefs::ClearFound() { m_found.clear(); }

void CCharDefs::ClearWorkLists()
{
    m_found.clear();
    m_strings.clear();
}

// Reserves for the current source, at most one candidate per slot, so it has to follow
// PrepareSourceLayer, which may replace m_source by the copy.
void CCharDefs::AllocateCandidates()
{
    m_candidates[0].clear();
    if (m_source)
        m_candidates[0].reserve(static_cast<size_t>(std::max<int64_t>(0, m_source->GetSlotCount())));
}

void CCharDefs::FreeCandidates()
{
    m_candidates[0].clear();
    m_candidates[0].shrink_to_fit();
}

// Brings the source into the state ScanForDefinition expects: items to pass over carry
// SLOT_CONVERTED, and polylines are split so that their strokes can match. When a copy is made,
// m_source points to it on return, so a caller must set the source layer again before the next
// run.
void CCharDefs::PrepareSourceLayer(const TRct<int>& window)
{
    if (!m_source)
        return;
    CLayer& source = *m_source;
    for (int64_t i = 0, n = source.GetSlotCount(); i < n; ++i)
        if (CItemSlot* slot = source.GetSlot(i))
            slot->state &= ~static_cast<uint32_t>(SLOT_CONVERTED);
    // A character may lie turned, so both sides of an item are measured against the longer side of
    // the largest one: 50000 by 80000 with tolerance 1270 gives 81270.
    const TPt<int> most = GetMaxCharSize();
    const long long limit = static_cast<long long>(GetTolerance()) + std::max(most.x, most.y);
    const TRct<int> layerBox = source.GetExtents(true);
    // A window that misses the layer altogether is taken as no window, and then no item is marked.
    const bool whole = window == layerBox || !CfOverlaps(window, layerBox);
    bool anyPolyline = false;
    for (int64_t i = 0, n = source.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = source.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        if (whole) {
            anyPolyline = anyPolyline || CfCandidatePolyline(*slot->item, limit);
            if (anyPolyline)
                break;
            continue;
        }
        if (CfInside(slot->item->GetExtents(), window))
            anyPolyline = anyPolyline || CfCandidatePolyline(*slot->item, limit);
        else
            slot->state |= SLOT_CONVERTED;
    }
    if (!anyPolyline)
        return;
    if (m_destination == m_source) {
        AddLogLine("Draw to text: Polylines that could be part of a character have been exploded.", LOG_INFORMATION);
    } else {
        m_charScratch->Clear(false);
        if (!m_charScratch->Init(false))
            throw CMallocException();
        // Marked items are left out of the copy, so the window still holds there although the
        // marks stay behind on the original. Items too large for a character are left out too.
        for (int64_t i = 0, n = source.GetSlotCount(); i < n; ++i) {
            CItemSlot* slot = source.GetSlot(i);
            if (!slot || !slot->HasLiveItem() || (slot->state & SLOT_CONVERTED) != 0 ||
                !CfFits(slot->item->GetExtents(), limit))
                continue;
            std::unique_ptr<CDbItem> copy(slot->item->Clone());
            if (!copy)
                throw CMallocException();
            copy->ClearFlag(IF_DIMENSION_ANCHOR);
            m_charScratch->AddItem(copy.get(), 0, false, false);
        }
        m_source = m_charScratch.get();
    }
    CLayer& target = *m_source;
    // Gathered before the explode, which works on the same layer, so that the slot walk is over by
    // the time its items change.
    std::vector<CDbPoly*> polylines;
    for (int64_t i = 0, n = target.GetSlotCount(); i < n; ++i) {
        CItemSlot* slot = target.GetSlot(i);
        if (slot && slot->HasLiveItem() && (slot->state & SLOT_CONVERTED) == 0 &&
            CfCandidatePolyline(*slot->item, limit))
            if (auto* poly = dynamic_cast<CDbPoly*>(slot->item))
                polylines.push_back(poly);
    }
    UndoRecorder().BeginUndoFrame();
    for (CDbPoly* poly : polylines)
        PolylineToDraws(*poly, &target, 0, true);
    UndoRecorder().EndUndoFrame("Draw To Text Explode Polylines");
}

// Scans for the definitions in the order given. That order matters: the strokes of a find are
// marked as used, so an earlier definition takes them from a later one that would match them too.
void CCharDefs::IdentifyCharacters(const std::vector<CCharDef*>& sorted, bool rotated, bool mirrored,
                                   const char* caption)
{
    if (sorted.empty())
        return;
    m_progress = BeginProgress(caption);
    m_progressPos = 0;
    // Each definition and angle is worth 100 steps: 20 definitions at four angles make 8000, and
    // after five scans the bar is at 500 * 100 / 8000 = 6.
    m_progressTotal = static_cast<int>(sorted.size()) * (rotated ? 4 : 1) * 100;
    // A destructor ends the progress display, so an exception out of a scan closes it too.
    struct ProgressEnd {
        intptr_t& handle;
        ~ProgressEnd()
        {
            EndProgress(handle);
            handle = 0;
        }
    } end{m_progress};
    // Has to come before the scans, because CCharData copies the equivalents at the moment of a
    // find.
    ComputeEquivalents();
    for (const CCharDef* def : sorted) {
        for (int r = 0; r < (rotated ? 4 : 1); ++r) {
            FindDefinition(*def, GetRotationAngle(r), mirrored);
            m_progressPos += 100;
            SetProgressPos(m_progress, m_progressTotal > 0 ? m_progressPos * 100 / m_progressTotal : 0);
        }
    }
}

// Explodes the definition onto m_scratch[0], brings it into the position asked and scans for it.
// The scratch layer and m_pattern are overwritten by the next call, so nothing may hold on to
// them.
void CCharDefs::FindDefinition(const CCharDef& def, int angle, bool mirrored)
{
    CLayer& pattern = *m_scratch[0];
    pattern.Clear(false);
    pattern.Init(false);
    // a definition without a drawing gives no pattern and is passed over
    if (!def.ExplodeOnto(pattern)) {
        pattern.Clear(false);
        pattern.Init(false);
        return;
    }
    // The helper mirrors after turning, which reverses the sense of the turn. Passing -angle
    // cancels this: the result is the mirrored character turned by +angle.
    TurnCharLayerItems(pattern, mirrored ? -angle : angle, mirrored);
    int count = 0;
    const TRct<int> box = CharLayerItemBox(pattern, count);
    if (count == 0)
        return;
    m_pattern.xMin = box.x1;
    m_pattern.yMin = box.y1;
    m_pattern.width = box.x2 - box.x1;
    m_pattern.height = box.y2 - box.y1;
    m_rotation = 0;
    PreparePattern();
    ScanForDefinition(def, angle, mirrored);
    m_pattern.items.clear();
    pattern.Clear(false);
    pattern.Init(false);
}

// Collects the source items that could be strokes of the pattern, lets ScanDrawToFlashCandidates
// group them, and turns each group into one entry of m_found.
void CCharDefs::ScanForDefinition(const CCharDef& def, int angle, bool)
{
    if (!m_source)
        return;
    std::vector<bool> types(32, false);
    for (const CDbItem* item : m_pattern.items)
        if (item->GetType() >= 0 && item->GetType() < 32)
            types[static_cast<size_t>(item->GetType())] = true;
    const int tolerance = GetTolerance();
    const D2FApertureCompare same = [this, tolerance](int a, int b) { return ApertureEquivalent(a, b, tolerance); };
    std::vector<tagD2FCANDIDATE>& candidates = m_candidates[0];
    candidates.clear();
    for (int64_t i = 0, n = m_source->GetSlotCount(); i < n; ++i) {
        CheckAbort(true);
        CItemSlot* slot = m_source->GetSlot(i);
        if (!slot || !slot->HasLiveItem() || (slot->state & SLOT_CONVERTED) != 0)
            continue;
        const CDbItem& item = *slot->item;
        const int type = item.GetType();
        // the pattern's item types only, as the select filter would pass them
        if (type < 0 || type >= 32 || !types[static_cast<size_t>(type)])
            continue;
        if (IsCandidateItem(item, same))
            candidates.push_back({0, &item});
    }
    if (candidates.empty())
        return;
    int next = -1;
    std::vector<CENTROID> matches;
    const int found = ScanDrawToFlashCandidates(candidates, m_pattern, 0, next, same, matches,
                                                [] { return CheckAbort(true); });
    if (found == 0)
        return;
    // A find is a set of candidates sharing one negative mark; candidates still at 0 belong to
    // none.
    std::map<int, std::vector<CDbItem*>, std::greater<int>> groups;
    for (const tagD2FCANDIDATE& c : candidates)
        if (c.mark < 0)
            groups[c.mark].push_back(const_cast<CDbItem*>(c.item));
    // groups -1, -2, ... in the order they were found
    std::vector<std::pair<int, std::vector<CDbItem*>>> ordered(groups.begin(), groups.end());
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [mark, items] : ordered) {
        // The comparison ensures that the slot still holds this item before it is marked. From
        // here on, later definitions and angles pass over these strokes.
        for (CDbItem* item : items)
            if (CItemSlot* slot = m_source->GetSlot(item->GetStoreIndex()); slot && slot->item == item)
                slot->state |= SLOT_CONVERTED;
        m_found.push_back(std::make_unique<CCharData>(items, def, angle));
    }
    candidates.clear();
}

// Tries the files of the folder on the layer and offers the one with most finds. They are read
// into this set itself, not a spare one, and the characters found are only counted.
bool CCharDefs::FindBestCharSet(const std::string& folder, int layerNumber, bool rotated, bool mirrored)
{
    CLayer* layer = m_design.GetLayer(layerNumber);
    if (!layer)
        return false;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // the folder is listed by its path: the process's current folder is never changed
    if (!std::filesystem::is_directory(folder, ec)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Search folder does not exist.");
        return false;
    }
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(it->path());
    // Directory order is unspecified; sorting makes the outcome of a tie repeatable.
    std::sort(files.begin(), files.end());
    SetBusy(true, false);
    CDrawnTextAbortScope abortable;
    const char* searching = "Searching for character set definition files...";
    SetPrompt("Drawn Text Conversion", searching);
    const TRct<int> window = layer->GetExtents(true);
    bool anyLoaded = false;
    int best = 0;
    std::string bestPath, bestName;
    try {
        for (const auto& file : files) {
            if (ReadCharSetFile(file.string()) != kCsdLoaded)
                continue;
            anyLoaded = true;
            const std::string caption = CfFormat("Identifying characters using %s", file.filename().string());
            SetPrompt("Drawn Text Conversion", caption.c_str());
            const std::vector<CCharDef*> sorted = GetSortedCharDefs();
            if (!sorted.empty()) {
                ClearWorkLists();
                // Set anew for each file, since PrepareSourceLayer may have left m_source on the
                // scratch copy. The null destination makes it work on that copy, so trying a file
                // explodes no polyline on the real layer.
                m_source = layer;
                m_destination = nullptr;
                PrepareSourceLayer(window);
                AllocateCandidates();
                IdentifyCharacters(sorted, rotated, mirrored, caption.c_str());
                // Strictly more is needed, so of two files with 12 finds each the first by path
                // stays.
                if (static_cast<int>(m_found.size()) > best) {
                    best = static_cast<int>(m_found.size());
                    bestPath = file.string();
                    bestName = file.filename().string();
                }
            }
            FreeCandidates();
            m_charScratch->Clear(false);
            m_charScratch->Init(false);
            SetPrompt("Drawn Text Conversion", searching);
        }
    } catch (...) {
        // A failure ends the search but not the function: the best file so far is still offered
        // after the cleanup.
        ReportDrawnTextFailure(std::current_exception());
    }
    FreeCandidates();
    ClearWorkLists();
    m_scratch[0]->Clear(false);
    m_scratch[0]->Init(false);
    m_source = layer;
    SetPrompt(nullptr, nullptr);
    SetBusy(false, false);
    if (!anyLoaded) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", CfFormat("No character set definitions found in %s!", folder));
        return false;
    }
    if (best == 0) {
        const std::string text = "Character set definitions found in " + folder +
                                 " did not identify any characters on layer " + std::to_string(layerNumber + 1) + "!";
        ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
        return false;
    }
    const std::string question = "Character set definitions " + bestName + " identified " + std::to_string(best) +
                                 " characters on layer " + std::to_string(layerNumber + 1) + ".\nLoad it?";
    if (ShowMessage(MsgYesNo | MsgIconQuestion, "Note", question) == IdNo)
        return false;
    // Other files may have been read after the best one, so it is read again.
    ReadCharSetFile(bestPath);
    return true;
}
