/*
 * Carries apertures, custom definitions, NC tools and mill tab references from an image design
 * into a target design, reusing whatever the target already holds before adding anything.
 * MergeApertures brings in the definitions first, then the apertures that point at them, and
 * writes the resulting D-codes to a CApMergeTable for Translate to read. Tools follow the same
 * pattern, except that the result is kept on the image's own tools, in mappedNumber. Additions
 * stay provisional: a work mark on apertures and isNew on tools let the clean-up functions remove
 * those that ended up unused. That clean-up decides by use and hit counts, so it belongs after the
 * items have been copied.
 */
#include "panel/ImageMerge.h"

#include <algorithm>
#include <memory>
#include <set>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/ApShapes.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItems.h"
#include "model/UndoRecorder.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"

namespace {

// The definition of exactly that name (rename links not followed).
int FindNamedDefinition(const CApertureList& list, const std::string& name)
{
    const std::vector<CCustomAp*>& defs = list.Definitions();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i] && defs[i]->graphic && defs[i]->name == name)
            return static_cast<int>(i);
    return -1;
}

// Only the graphics are compared, so definitions that differ just in draw mode or flags count as
// the same. A missing graphic on either side is never equal.
bool SameGraphic(const CCustomAp* a, const CCustomAp& b) { return a && a->graphic && b.graphic && *a->graphic == *b.graphic; }

// The target definition an image definition ends up in without adding one: its own name when
// equal, an equal "-FP1" or "-M<n>" one; -1 when the merge would add a copy.
int ExistingMergeTarget(const CApertureList& target, const CCustomAp& def)
{
    const int held = FindNamedDefinition(target, def.name);
    if (held < 0)
        return -1;
    if (SameGraphic(target.GetCustomApAt(held), def))
        return held;
    const int fp1 = FindNamedDefinition(target, def.name + "-FP1");
    if (fp1 >= 0 && SameGraphic(target.GetCustomApAt(fp1), def))
        return fp1;
    // The first missing number ends the search, as MergeCustomAp hands out numbers upwards from 2.
    // With a differing "A" and "A-M2" and an equal "A-M3", the result is the index of "A-M3";
    // without "A-M2" it is -1.
    for (int n = 2; n <= target.GetCustomApCount() + 1; ++n) {
        const int m = FindNamedDefinition(target, def.name + "-M" + std::to_string(n));
        if (m < 0)
            return -1;
        if (SameGraphic(target.GetCustomApAt(m), def))
            return m;
    }
    return -1;
}

// The image aperture as the target takes it for items turned by the angle; a custom one points at
// the target definition (null when the target has none for it).
std::unique_ptr<CAperture> MergeCopy(const CAperture& source, CApertureList& target, int angle, int definition)
{
    std::unique_ptr<CAperture> copy(source.Clone());
    if (!copy)
        return nullptr;
    // A mirrored aperture turns the other way: with rotation 30 and angle 90, a plain one is set
    // to 120 and a mirrored one to -60.
    if (angle != 0)
        copy->SetRotation((source.IsMirrored() ? -angle : angle) + source.GetRotation());
    // The clone must be moved to the target's list and definition index before it is compared or
    // stored, because an index is only meaningful within its own list.
    if (auto* custom = dynamic_cast<CApCustom*>(copy.get())) {
        if (definition < 0)
            return nullptr;
        custom->SetOwningList(&target);
        custom->SetCustomAp(definition);
    }
    return copy;
}

const CCustomAp* ImageDefinitionOf(const CAperture& ap)
{
    const auto* custom = dynamic_cast<const CApCustom*>(&ap);
    return custom && custom->GetOwningList() ? custom->GetCustomAp() : nullptr;
}

// Unused apertures are passed over, so the image's use counts have to be current before a merge or
// a count of needed D-codes.
bool IsMergeCandidate(const CApertureList& image, int d)
{
    const CAperture* ap = image.GetAt(d);
    return ap && image.IsDefined(d) && ap->GetUseCount() > 0;
}

// Records for the undo of the current design only: a panel inside an image design is reloaded.
bool RecordsFor(const CApertureList& list)
{
    // The test is on the list's identity, not its contents: only the very list owned by the
    // current layer table qualifies.
    const CLayerTable* current = GetLayerTable();
    return current && current->GetApertureList() == &list;
}

}  // namespace

void CApMergeTable::Reset() { m_map.clear(); }

int CApMergeTable::Translate(int d) const
{
    // Codes outside the user range, or beyond the highest one set so far, come back unchanged, so
    // an empty table is the identity.
    if (d < kFirstUserDCode || d > kLastUserDCode || static_cast<size_t>(d) >= m_map.size())
        return d;
    return m_map[static_cast<size_t>(d)];
}

void CApMergeTable::Set(int from, int to)
{
    if (from < kFirstUserDCode || from > kLastUserDCode)
        return;
    // The vector is indexed by the D-code itself and grows on demand, with the gap filled by
    // identity. If 15 is a user D-code, Set(15, 20) on an empty table makes 16 entries: 0 to 14
    // map to themselves and 15 to 20.
    if (static_cast<size_t>(from) >= m_map.size()) {
        const size_t held = m_map.size();
        m_map.resize(static_cast<size_t>(from) + 1);
        for (size_t i = held; i < m_map.size(); ++i)
            m_map[i] = static_cast<int>(i);
    }
    m_map[static_cast<size_t>(from)] = to;
}

void MergeCustomAp(CApertureList& target, const CCustomAp& def)
{
    if (!def.graphic || def.name.empty())
        return;
    const int heldIndex = FindNamedDefinition(target, def.name);
    CCustomAp* held = heldIndex >= 0 ? target.GetCustomApAt(heldIndex) : nullptr;
    if (held && SameGraphic(held, def))
        return;
    std::string name = def.name;
    // The name is taken by a different graphic. The held definition stays as it is and only gets a
    // link, which leads later lookups of the image's name to the right copy.
    if (held) {
        const int existing = ExistingMergeTarget(target, def);
        if (existing >= 0) {
            held->renamedTo = target.GetCustomApAt(existing)->name;
            return;
        }
        for (int n = 2;; ++n) {
            name = def.name + "-M" + std::to_string(n);
            // Both lookups must fail, so that the new name collides neither with a definition nor
            // with what FindCustomAp resolves it to.
            if (target.FindCustomAp(name) < 0 && FindNamedDefinition(target, name) < 0)
                break;
        }
    }
    const int added = target.AddCustomAp(name, *def.graphic);
    CCustomAp* copy = added >= 0 ? target.GetCustomApAt(added) : nullptr;
    if (!copy)
        return;
    copy->drawMode = def.drawMode;
    copy->flags = def.flags;
    if (held)
        held->renamedTo = copy->name;
    target.CountCustomAps(false);
    target.SetModified(true);
    if (RecordsFor(target))
        UndoRecorder().AddCustomUndoRecord(added, *copy);
}

int FindFreeMergeDCode(const CApertureList& list, int d)
{
    // A slot counts as taken as soon as it holds an aperture object, whether or not IsDefined says
    // so. CountFreeUserDCodes uses the same test, which keeps the forecast in step with the merge.
    return FindFreeMergeDCode(d, [&list](int code) { return list.GetAt(code) != nullptr; });
}

int FindFreeMergeDCode(int d, const std::function<bool(int)>& taken)
{
    if (d >= kFirstUserDCode && d <= kLastUserDCode && !taken(d))
        return d;
    // The scan restarts at the bottom of the range instead of continuing from d, so a taken 50 may
    // well yield a lower code.
    for (int code = kFirstUserDCode; code <= kLastUserDCode; ++code)
        if (!taken(code))
            return code;
    return -1;
}

bool MergeAperture(const CApertureList& image, CApertureList& target, int d, int angle, CApMergeTable& table)
{
    // True means only that D-codes did not run out; a skipped aperture returns true as well and
    // leaves no table entry.
    if (!IsMergeCandidate(image, d))
        return true;
    const CAperture& source = *image.GetAt(d);
    int definition = -1;
    if (const CCustomAp* def = ImageDefinitionOf(source))
        definition = target.FindCustomAp(def->name);
    std::unique_ptr<CAperture> copy = MergeCopy(source, target, angle, definition);
    if (!copy)
        return true;
    // The same D-code is tried before the general search, so that an aperture keeps its number
    // even when an equal one sits at another code.
    if (const CAperture* same = target.GetAt(d); same && target.IsDefined(d) && same->IsEqual(*copy)) {
        table.Set(d, d);
        return true;
    }
    if (const int equal = target.FindOrAddAperture(*copy, false); equal >= 0) {
        table.Set(d, equal);
        return true;
    }
    const int free = FindFreeMergeDCode(target, d);
    if (free < 0)
        return false;
    copy->SetWorkMark(kMergedApertureMark);
    // The list owns the aperture only once SetAperture succeeds. On failure the unique_ptr still
    // holds the copy and frees it; on success it must let go, hence the release below.
    if (!target.SetAperture(free, copy.get()))
        return false;
    CAperture* stored = copy.release();
    if (RecordsFor(target))
        UndoRecorder().AddApertureUndoRecord(free, *stored);
    table.Set(d, free);
    return true;
}

bool MergeApertures(const CApertureList& image, CApertureList& target, int angle, CApMergeTable& table)
{
    // Fresh work marks; those of apertures merged earlier in this flatten stay for the clean-up.
    for (int d = 0; d < kDCodeCount; ++d)
        if (CAperture* ap = target.GetAt(d); ap && ap->GetWorkMark() != kMergedApertureMark)
            ap->SetWorkMark(0);
    table.Reset();
    // Definitions go first because MergeAperture looks them up in the target by name, and a custom
    // aperture without a target definition is not copied.
    for (const CCustomAp* def : image.Definitions())
        if (def)
            MergeCustomAp(target, *def);
    const int last = std::min(image.GetLastDCode(), kLastUserDCode);
    for (int d = image.GetFirstDCode(false); d <= last; ++d)
        if (!MergeAperture(image, target, d, angle, table))
            return false;
    return true;
}

int MergeHiddenAperture(const CApertureList& image, CApertureList& target, int d, int angle)
{
    // Below the hidden range, or with no aperture there, d is returned untouched. Use counts are
    // not consulted and no table entry is made, so the caller has to use the returned code
    // directly.
    const CAperture* source = d >= kFirstHiddenDCode ? image.GetAt(d) : nullptr;
    if (!source)
        return d;
    int definition = -1;
    if (const CCustomAp* def = ImageDefinitionOf(*source))
        definition = target.FindCustomAp(def->name);
    std::unique_ptr<CAperture> copy = MergeCopy(*source, target, angle, definition);
    const int found = copy ? target.FindOrAddHidden(*copy, true, false) : -1;
    return found >= 0 ? found : d;
}

int CountMergeDCodesNeeded(const CApertureList& image, const CApertureList& target, const std::vector<int>& angles)
{
    // What would be added, compared as the merge compares, without changing the target.
    CApertureList& scratch = const_cast<CApertureList&>(target);
    std::vector<std::unique_ptr<CAperture>> pending;
    int needed = 0;
    // Repeated angles are collapsed, since a second pass at the same angle would find the
    // apertures added by the first: angles 0, 90, 90 are counted as 0 and 90.
    const std::set<int> distinct(angles.begin(), angles.end());
    const int last = std::min(image.GetLastDCode(), kLastUserDCode);
    for (const int angle : distinct) {
        for (int d = image.GetFirstDCode(false); d <= last; ++d) {
            if (!IsMergeCandidate(image, d))
                continue;
            const CAperture& source = *image.GetAt(d);
            const CCustomAp* def = ImageDefinitionOf(source);
            const int definition = def ? ExistingMergeTarget(target, *def) : -1;
            // These are counted once per angle without being compared with each other, which can
            // make the total too high but not too low. One such aperture at angles 0 and 90 adds
            // 2.
            if (def && definition < 0) {
                // A definition the merge adds: no aperture of the target can equal it yet.
                ++needed;
                continue;
            }
            std::unique_ptr<CAperture> copy = MergeCopy(source, scratch, angle, definition);
            if (!copy)
                continue;
            const CAperture* same = target.GetAt(d);
            if ((same && target.IsDefined(d) && same->IsEqual(*copy)) || scratch.FindOrAddAperture(*copy, false) >= 0)
                continue;
            bool again = false;
            // The real merge would find a copy it had added earlier, so equal copies are counted
            // once, across D-codes and angles alike.
            for (const auto& p : pending)
                again = again || p->IsEqual(*copy);
            if (again)
                continue;
            pending.push_back(std::move(copy));
            ++needed;
        }
    }
    return needed;
}

int CountFreeUserDCodes(const CApertureList& list)
{
    int free = 0;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (!list.GetAt(d))
            ++free;
    return free;
}

bool CanMergeApertures(const CApertureList& image, const CApertureList& target, const std::vector<int>& angles)
{
    return CountMergeDCodesNeeded(image, target, angles) <= CountFreeUserDCodes(target);
}

void DeleteUnusedMergedApertures(CApertureList& list)
{
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        CAperture* ap = list.GetAt(d);
        if (!ap || ap->GetWorkMark() != kMergedApertureMark)
            continue;
        // Use counts must already include the copied items, or apertures that they need would be
        // deleted here. Survivors lose the mark and become ordinary apertures that a later
        // clean-up leaves alone.
        if (ap->GetUseCount() == 0)
            list.DeleteDCode(d, false);
        else
            ap->SetWorkMark(0);
    }
}

void ClearCustomApLinks(CApertureList& list)
{
    // Links belong to one image's names. Left in place, they would send the same name from another
    // image to the wrong definition, so they are cleared only after the apertures have been
    // merged.
    for (CCustomAp* def : list.Definitions())
        if (def)
            def->renamedTo.clear();
}

void MergeLayerNCTools(CLayer& image, CLayer& target)
{
    CNCToolTable* from = image.GetNCToolTable();
    CNCToolTable* into = target.GetNCToolTable();
    if (!from || !into || from == into)
        return;
    const int tolerance = NCToolSizeTolerance();
    for (int i = 0; i < from->GetToolCount(); ++i) {
        CNCTool* tool = from->GetToolAt(i);
        if (!tool)
            continue;
        // The same number is preferred, but only if the tool matches too. If image tool 3 differs
        // from target tool 3 but matches target tool 5, it records 5.
        CNCTool* serving = into->FindTool(tool->number);
        if (serving && !serving->Matches(*tool, tolerance))
            serving = nullptr;
        for (int k = 0; !serving && k < into->GetToolCount(); ++k)
            if (CNCTool* t = into->GetToolAt(k); t && t->Matches(*tool, tolerance))
                serving = t;
        if (!serving) {
            const int number = into->HasTool(tool->number) ? into->GetFreeToolNumber(tool->pattern != nullptr) : tool->number;
            if (number < 0) {
                tool->mappedNumber = tool->number;
                continue;
            }
            serving = into->AddCopyAs(number, *tool);
            serving->isNew = true;
            // The copied count refers to hits in the image. It starts at zero here and is filled
            // by the recount in PruneNewUnusedTools.
            serving->hitCount = 0;
            serving->mappedNumber = number;
            into->SetChanged(true);
            if (target.GetOwner() == GetLayerTable())
                UndoRecorder().AddToolUndoRecord(target, number);
        }
        tool->mappedNumber = serving->number;
    }
}

int MergedToolNumber(CLayer& image, int tool)
{
    // Reads what MergeLayerNCTools stored, so it is meaningful only after that has run for the
    // same image layer.
    CNCToolTable* table = image.GetNCToolTable();
    const CNCTool* t = table ? table->FindTool(tool) : nullptr;
    return t ? t->mappedNumber : tool;
}

void PruneNewUnusedTools(CLayerTable& design)
{
    // The recount must come first: tools just added still have a hit count of zero and would be
    // removed although copied items use them.
    design.CountToolHits(0);
    for (const auto& table : design.ToolTables())
        if (CNCToolTable* t = table ? table->Self() : nullptr)
            t->DeleteNewUnusedTools();
}

void RelinkMillPaths(CLayer& layer, const CLayerTable& source, int64_t first)
{
    if (!layer.IsNCLayer())
        return;
    for (int64_t i = std::max<int64_t>(first, 0), c = layer.GetSlotCount(); i < c; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem() || s->item->GetType() != ITEM_MILL_PATH)
            continue;
        // The compensated path is dropped only when a name really changed, because it was derived
        // from the path's earlier state.
        if (CMillPath* path = MillPathOf(s->item); path && path->ApplyMergeNames(source))
            NcItems().DropCompensatedPath(s->item);
    }
}

void DeleteUnusedMillTabs(CLayerTable& design, CLayerTable& source)
{
    design.PurgeMillTabs();
    // Clearing the merge names ends the link between the two designs, so RelinkMillPaths must have
    // handled the copied paths before this.
    for (const auto& tab : source.MillTabs())
        if (tab)
            tab->SetMergeName(0);
}
