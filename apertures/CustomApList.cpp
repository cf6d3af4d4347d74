/*
 * Manages the custom-aperture definitions of an aperture list: naming, finding, matching, packing,
 * centring and converting them. A CApCustom in m_table points to its definition by index into
 * m_defs, so a deleted definition leaves its slot in place, and PackCustomAps, which does move
 * definitions, repoints the D-codes. A slot with neither graphic nor name is free, and
 * NewCustomApIndex hands it out again. D-codes can hold a graphic of their own taken from the
 * definition, so releasing, packing, centring and flattening call FreeGraphic on the D-codes
 * concerned.
 */
#include <algorithm>
#include <map>
#include <memory>

#include "apertures/ApMacro.h"
#include "apertures/ApNumText.h"
#include "apertures/ApPorts.h"
#include "apertures/ApServices.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "libs/polygon/ZandroPoly.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Definition names travel as one word in the custom-aperture section.
std::string OneWord(std::string_view name)
{
    std::string s(name.substr(0, kMacroNameMax));
    // The cast keeps bytes from 0x80 up, negative where char is signed, from passing as control
    // characters and turning into underscores.
    for (char& c : s)
        if (c == ' ' || c == '\t' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    if (s.empty())
        s = "custap";
    return s;
}

}  // namespace

// The null check on the index does not cover the slot itself: a valid index can still give a
// definition without a graphic, so callers test both.
CCustomAp* CApertureList::GetCustomApAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_defs.size()))
        return nullptr;
    return m_defs[static_cast<size_t>(index)];
}

// Returns the first free slot, or appends one. The slot is not reserved: until the caller gives it
// a name or a graphic, the next call returns the same index.
int CApertureList::NewCustomApIndex()
{
    for (size_t i = 0; i < m_defs.size(); ++i) {
        if (!m_defs[i])
            m_defs[i] = new CCustomAp;
        if (!m_defs[i]->graphic && m_defs[i]->name.empty()) {
            m_defs[i]->Reset();
            return static_cast<int>(i);
        }
    }
    m_defs.push_back(new CCustomAp);
    return static_cast<int>(m_defs.size() - 1);
}

CCustomAp* CApertureList::NewCustomAp()
{
    CCustomAp* d = m_defs[static_cast<size_t>(NewCustomApIndex())];
    d->name.clear();
    return d;
}

// Tries the name itself, then "padN1", "padN2" and so on for a taken "pad". FindCustomAp follows
// renames, so an old name that leads to a live definition counts as taken too.
std::string CApertureList::UniqueCustomName(std::string_view name) const
{
    std::string base(name);
    if (FindCustomAp(base) < 0)
        return base;
    for (int i = 1;; ++i) {
        std::string n = base + "N" + apnum::Dec(i);
        if (FindCustomAp(n) < 0)
            return n;
    }
}

// Stores a copy of the graphic under a one-word name, so the caller keeps its own. When the name
// is reserved or taken, a given D-code goes into the new name: "pad" for D-code 12 becomes
// "pad-D12", and "pad-D12N1" if that is taken as well. Returns the index of the new definition.
int CApertureList::AddCustomAp(std::string_view rawName, const CGraphic& graphic, int d)
{
    std::string name = OneWord(rawName);
    if (IsReservedName(name) || FindCustomAp(name) >= 0) {
        if (d < 0) {
            name = UniqueCustomName(name);
        } else {
            std::string n = name + "-D" + apnum::Dec(d);
            if (FindCustomAp(n) >= 0) {
                for (int i = 1;; ++i) {
                    std::string m = n + "N" + apnum::Dec(i);
                    if (FindCustomAp(m) < 0) {
                        n = m;
                        break;
                    }
                }
            }
            name = n;
        }
    }
    CGraphic* copy = new CGraphic(graphic);
    // The slot is filled in the lines right after this, before anything else can ask for a free
    // one.
    int k = NewCustomApIndex();
    CCustomAp* def = m_defs[static_cast<size_t>(k)];
    def->name = name;
    def->SetGraphic(copy);
    SetModified(true);
    return k;
}

// Returns the index where the rename chain ends: with A renamed to B and B not renamed, asking for
// A gives B's index. If a name along the chain has no definition the result is -1, even though the
// first name was found. Empty names are skipped, so a free slot is not found by searching for "".
int CApertureList::FindCustomAp(std::string_view name) const
{
    std::string want(name);
    // a rename chain is followed; a chain that loops is cut after as many steps as there are definitions
    for (size_t step = 0; step <= m_defs.size(); ++step) {
        int found = -1;
        for (size_t i = 0; i < m_defs.size(); ++i) {
            const CCustomAp* d = m_defs[i];
            if (d && !d->name.empty() && d->name == want) {
                found = static_cast<int>(i);
                break;
            }
        }
        if (found < 0)
            return -1;
        const CCustomAp* d = m_defs[static_cast<size_t>(found)];
        if (d->renamedTo.empty())
            return found;
        want = d->renamedTo;
    }
    return -1;
}

// Looks for an equal graphic among the visible definitions. On a match the name passed in is
// ignored and the existing index returned; otherwise a new definition is added, or -1 returned
// when add is false.
int CApertureList::FindOrAddCustomAp(const CGraphic& graphic, std::string_view name, bool add)
{
    for (size_t i = 0; i < m_defs.size(); ++i) {
        const CCustomAp* d = m_defs[i];
        if (d && d->graphic && !d->IsHidden() && *d->graphic == graphic)
            return static_cast<int>(i);
    }
    return add ? AddCustomAp(name, graphic, -1) : -1;
}

// Finds another definition with the same outline, possibly turned. Hidden definitions are compared
// with the hidden flag, so a search covers either the hidden or the visible ones, not both. The
// rotation is written on a match and left alone when -1 is returned.
int CApertureList::FindEquivalentCustomAp(int index, int& rotation, int tolerance, bool hidden)
{
    CCustomAp* me = GetCustomApAt(index);
    if (!me || !me->graphic)
        return -1;
    CZandroPolyList* mine = me->GetPolygons();
    if (!mine || mine->IsEmpty())
        return -1;
    int per = me->GetPerimeter();
    for (size_t i = 0; i < m_defs.size(); ++i) {
        if (static_cast<int>(i) == index)
            continue;
        CCustomAp* o = m_defs[i];
        if (!o || !o->graphic || o->IsHidden() != hidden)
            continue;
        // Turning a shape does not change its perimeter, so this cheap test can drop candidates
        // before the polygon comparison.
        if (std::abs(o->GetPerimeter() - per) > tolerance)
            continue;
        CZandroPolyList* theirs = o->GetPolygons();
        int r = 0;
        if (theirs && AperturePolygons().ComparePolyLists(*mine, *theirs, tolerance, r)) {
            rotation = r;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The same search for polygons that need not belong to a definition, so there is no index to leave
// out and no perimeter test. The first match in index order wins.
int CApertureList::FindCustomByPolygons(const CZandroPolyList* polygons, int& rotation, int tolerance, bool hidden)
{
    if (!polygons || polygons->IsEmpty())
        return -1;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        CCustomAp* o = m_defs[i];
        if (!o || !o->graphic || o->IsHidden() != hidden)
            continue;
        CZandroPolyList* theirs = o->GetPolygons();
        int r = 0;
        if (theirs && AperturePolygons().ComparePolyLists(*polygons, *theirs, tolerance, r)) {
            rotation = r;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CApertureList::FindCustomByGraphic(const CGraphic& graphic, int& rotation, int tolerance, bool hidden)
{
    // The polygon list is temporary and freed here; a null one is turned into -1 by
    // FindCustomByPolygons.
    std::unique_ptr<CZandroPolyList> p(graphic.MakePolyList(nullptr, true));
    return FindCustomByPolygons(p.get(), rotation, tolerance, hidden);
}

// Counts the definitions that have a graphic and stores the number in m_defCount. With recount,
// the use counts are rebuilt from zero over the user D-codes, so a definition shared by three of
// them ends at 3.
int CApertureList::CountCustomAps(bool recount)
{
    int n = 0;
    for (auto* d : m_defs)
        if (d && d->graphic)
            ++n;
    m_defCount = n;
    if (recount) {
        for (auto* d : m_defs)
            if (d)
                d->useCount = 0;
        for (int dc = kFirstUserDCode; dc <= kLastUserDCode; ++dc)
            if (CCustomAp* d = GetCustomAp(dc))
                ++d->useCount;
    }
    return n;
}

// Appends to the vector without clearing it. Empty table entries and other aperture kinds drop out
// because dynamic_cast gives null for them.
void CApertureList::DCodesUsingCustomAp(std::vector<int>& out, int index) const
{
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
        auto* c = dynamic_cast<CApCustom*>(m_table[d]);
        if (c && c->GetDefinitionIndex() == index)
            out.push_back(d);
    }
}

// Deletes the graphic but keeps the name, so the slot does not become free. The D-codes let go of
// their graphics before the definition's is deleted, and the polygons made from it go last.
void CApertureList::ReleaseCustomApGraphic(int index)
{
    CCustomAp* def = GetCustomApAt(index);
    if (!def || !def->graphic)
        return;
    // A hidden definition is looked for from D-code 0 up to the last hidden one, a visible one
    // just among the user D-codes in use.
    int from = def->IsHidden() ? 0 : kFirstUserDCode;
    int to = def->IsHidden() ? kLastHiddenDCode : std::min(m_lastDCode, kLastUserDCode);
    for (int d = from; d <= to; ++d) {
        auto* c = dynamic_cast<CApCustom*>(m_table[d]);
        if (c && c->GetDefinitionIndex() == index)
            c->FreeGraphic();
    }
    delete def->graphic;
    def->graphic = nullptr;
    def->FreePolygons();
}

// The graphic goes before Reset, because ReleaseCustomApGraphic reads the definition's hidden
// state to decide which D-codes to visit.
void CApertureList::ReleaseCustomAp(int index)
{
    CCustomAp* def = GetCustomApAt(index);
    if (!def)
        return;
    ReleaseCustomApGraphic(index);
    def->Reset();
}

void CApertureList::DeleteCustomAp(int index)
{
    ReleaseCustomAp(index);
    SetModified(true);
}

// Moves the used definitions down over the free slots, keeping their order. With slots used, free,
// used, the third moves to index 1 and its D-codes change from 2 to 1. Indices that a caller kept
// from before may no longer be right. The vector is not shortened; the emptied slots at its end
// are reused later.
void CApertureList::PackCustomAps()
{
    int count = 0;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        CCustomAp* d = m_defs[i];
        if (!d || (!d->graphic && d->name.empty()))
            continue;
        if (static_cast<int>(i) != count) {
            if (!m_defs[static_cast<size_t>(count)])
                m_defs[static_cast<size_t>(count)] = new CCustomAp;
            *m_defs[static_cast<size_t>(count)] = *d;
            // This deletes the source's graphic, so the assignment above must have given the
            // target a graphic of its own. It also finds the D-codes by the old index, and so
            // comes before they are repointed.
            ReleaseCustomAp(static_cast<int>(i));
            // The whole table is searched, as hidden D-codes can point to a moved definition too.
            for (int dc = 0; dc < kDCodeCount; ++dc) {
                auto* c = dynamic_cast<CApCustom*>(m_table[dc]);
                if (c && c->GetDefinitionIndex() == static_cast<int>(i)) {
                    c->FreeGraphic();
                    c->SetCustomAp(count);
                }
            }
        }
        ++count;
    }
}

void CApertureList::ResizeCustomAps()
{
    for (auto* d : m_defs)
        if (d && d->graphic)
            d->graphic->UpdateSize();
}

// Shifts each graphic so that the centre of its extents falls on the origin, and moves the items
// flashed with it the opposite way. Extents of 100..300 by -50..50 have their centre at (200, 0):
// the graphic moves by -200 and its items by +200. Returns whether a definition moved, even if no
// D-code uses it.
bool CApertureList::CenterCustomAps(apsvc::CApertureItemSource* table, bool includeHidden)
{
    const bool disabled = AppSettings().GetInt("General", "Center Customs Disabled", 0) != 0;
    std::map<int, std::pair<int, int>> offsets;
    bool moved = false;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        CCustomAp* def = m_defs[i];
        if (!def || !def->graphic || (def->IsHidden() && !includeHidden))
            continue;
        TRct<int> e = def->graphic->GetExtents();
        // The sum is made in long long because two large int coordinates could overflow.
        long long cx = (static_cast<long long>(e.x1) + e.x2) / 2, cy = (static_cast<long long>(e.y1) + e.y2) / 2;
        // Small offsets, up to 20 units for both axes together, are left as they are.
        if (std::llabs(cx) + std::llabs(cy) <= 20)
            continue;
        if (disabled) {
            AddLogLine("Custom aperture origin correction is disabled and was NOT applied to \"" + def->name + "\".",
                       LOG_WARNING);
            continue;
        }
        AddLogLine("Custom aperture origin correction applied to \"" + def->name +
                       "\" and all items that reference it.",
                   LOG_INFORMATION);
        def->graphic->Offset(static_cast<int>(-cx), static_cast<int>(-cy));
        def->FreePolygons();
        moved = true;
        int from = includeHidden ? 0 : kFirstUserDCode;
        int to = includeHidden ? kLastHiddenDCode : std::min(m_lastDCode, kLastUserDCode);
        for (int d = from; d <= to; ++d) {
            auto* c = dynamic_cast<CApCustom*>(m_table[d]);
            if (!c || c->GetDefinitionIndex() != static_cast<int>(i))
                continue;
            c->FreeGraphic();
            c->SetSize(def->graphic->width, def->graphic->height);
            // Offsets are kept per D-code, since items refer to D-codes and each D-code has its
            // own rotation and mirroring.
            offsets[d] = {static_cast<int>(cx), static_cast<int>(cy)};
        }
    }
    // Items are moved in one pass after all definitions are done. Without a table the definitions
    // are still centred, but no items follow.
    if (!offsets.empty() && table) {
        table->OffsetApertureItems([&](int d, int& dx, int& dy) {
            auto it = offsets.find(d);
            if (it == offsets.end())
                return false;
            // the copper stays where it was: the offset turns with the aperture and mirrors with it
            CAperture* ap = m_table[d];
            double x = it->second.first, y = it->second.second;
            int r = ap ? ap->GetRotation() : 0;
            if (r) {
                // Rotation is in thousandths of a degree: at 90000 the offset (200, 0) becomes (0,
                // 200). Mirroring comes after the turn and negates x.
                double a = r * 3.14159265358979323846 / 180000.0;
                double nx = x * std::cos(a) - y * std::sin(a), ny = y * std::cos(a) + x * std::sin(a);
                x = nx;
                y = ny;
            }
            if (ap && ap->IsMirrored())
                x = -x;
            dx = static_cast<int>(std::lround(x));
            dy = static_cast<int>(std::lround(y));
            return true;
        });
    }
    return moved;
}

// Replaces custom D-codes with standard shapes where the recogniser knows the graphic. The
// definitions themselves stay in m_defs. Both early exits come before SetBusy, so the busy state
// is always switched off again.
bool CApertureList::ConvertCustomsToIntrinsics()
{
    if (m_defs.empty() || AppSettings().GetInt("General", "Convert Customs", 1) == 0)
        return false;
    UiPort().SetBusy(true, false);
    const int maxPrims = AppSettings().GetInt("General", "Convert Customs Max Primitives", 100);
    int converted = 0;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        CCustomAp* def = m_defs[i];
        if (!def)
            continue;
        // Large graphics, over 100 primitives by default, are not offered to the recogniser.
        if (def->graphic && def->graphic->GetCount() > maxPrims)
            continue;
        std::vector<int> dcs;
        int last = std::min(m_lastDCode, kLastUserDCode);
        for (int d = kFirstUserDCode; d <= last; ++d) {
            auto* c = dynamic_cast<CApCustom*>(m_table[d]);
            if (c && c->GetDefinitionIndex() == static_cast<int>(i) && c->GetNegDrawMode() == 1)
                dcs.push_back(d);
        }
        if (dcs.empty() || !def->graphic)
            continue;
        std::unique_ptr<CAperture> std_(ShapeRecogniser().RecogniseStandardShape(*def->graphic));
        if (!std_)
            continue;
        std::string list;
        for (int d : dcs) {
            CAperture* old = m_table[d];
            CAperture* c = std_->Clone();
            // The recognised shape can have a rotation of its own, so the two add up: 45000 from
            // the shape and 90000 from the D-code give 135000.
            c->SetRotation(std_->GetRotation() + old->GetRotation());
            c->SetMirror(old->IsMirrored());
            // The D-code's own marks stay with it (SetAperture sets the hidden bit again).
            c->SetFlags(old->GetFlags());
            c->SetExportBits(old->GetExportBits());
            // The old aperture is read for the last time above; from here its place in the table
            // belongs to the clone.
            SetAperture(d, c);
            if (!list.empty())
                list += ", ";
            list += apnum::Dec(d);
            // Counts D-codes, not definitions: one definition used by two D-codes adds 2.
            ++converted;
        }
        if (dcs.size() == 1)
            AddLogLine("DCode " + list + " converted from custom \"" + def->name + "\" to an intrinsic aperture.",
                       LOG_INFORMATION);
        else
            AddLogLine("DCodes " + list + " converted from custom \"" + def->name + "\" to intrinsic apertures.",
                       LOG_INFORMATION);
    }
    UiPort().SetBusy(false, false);
    if (converted)
        AddLogLine("Converted " + apnum::Dec(converted) + " custom apertures to intrinsics.", LOG_INFORMATION);
    return converted > 0;
}

// Converts one D-code, or with a negative d all user D-codes. An undefined single D-code gives
// false. The full run stops at the first aperture that cannot be flattened, and those already
// converted stay converted.
bool CApertureList::ConvertToCustoms(int d)
{
    auto one = [&](int dc) -> bool {
        CAperture* ap = m_table[dc];
        if (!ap)
            return true;
        CAperture* c = ap->FlattenToCustom();
        if (!c)
            return false;
        SetAperture(dc, c);
        return true;
    };
    if (d >= 0)
        return IsDefined(d) && one(d);
    int last = std::min(m_lastDCode, kLastUserDCode);
    for (int dc = kFirstUserDCode; dc <= last; ++dc) {
        CAperture* ap = m_table[dc];
        // Entries of undefined shape are skipped unless something uses them.
        if (!ap || !(ap->GetShapeType() != ApShapeUndef || ap->GetUseCount() > 0))
            continue;
        if (!one(dc))
            return false;
    }
    return true;
}

// Flattens one definition, or with a negative index each visible one that has a graphic. Graphics
// held by the D-codes are dropped first, so that none outlives the form it was taken from.
bool CApertureList::FlattenCustomAps(int index)
{
    auto dropUsers = [&](int idx) {
        for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d) {
            auto* c = dynamic_cast<CApCustom*>(m_table[d]);
            if (c && (idx < 0 || c->GetDefinitionIndex() == idx))
                c->FreeGraphic();
        }
    };
    if (index < 0) {
        dropUsers(-1);
        bool any = false;
        for (auto* def : m_defs)
            if (def && def->graphic && !def->IsHidden() && def->Flatten(*this))
                any = true;
        return any;
    }
    CCustomAp* def = GetCustomApAt(index);
    if (!def || !def->graphic)
        return false;
    dropUsers(index);
    return def->Flatten(*this);
}

// Copies a definition into a free slot of the target and returns its index there. The def pointer
// survives growth of the target's vector even when the target is this list, because the vector
// holds pointers.
int CApertureList::CloneCustomApInto(CApertureList& target, int index) const
{
    const CCustomAp* def = GetCustomApAt(index);
    if (!def)
        return -1;
    int k = target.NewCustomApIndex();
    *target.m_defs[static_cast<size_t>(k)] = *def;
    return k;
}
