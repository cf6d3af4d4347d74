// The DRC results of a CAM350 database as analysis errors: each entry finds the items it names
// on the design, the fabrication and compare blocks file their errors as they are read.
#include <algorithm>

#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisSetup.h"
#include "analysis/ErrorClasses.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "io/cam350/Cam350Drc.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"

namespace cam350 {

namespace {

// Packs x into the upper 32 bits and y into the lower, so different points never share a key. The
// step through uint32_t keeps a negative y from sign-extending over x's half: (1, -1) gives
// 0x00000001FFFFFFFF.
std::uint64_t PlaceKey(const TPt<int>& p)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

// The first of the candidate slots whose item the test accepts; -1 when none does.
template <class Test>
int FirstSlotOf(const CDrcConversion& c, int layer, int type, const TPt<int>& at, Test test)
{
    // SlotsAt lists slots in ascending order, so the first one accepted is also the lowest. It
    // gives an empty list for a layer out of range, so GetLayer is reached with a valid index
    // only. The slot and its item are used unchecked because the table took in live items only;
    // the design must therefore not change while one CDrcConversion is in use.
    for (const int slot : c.SlotsAt(layer, type, at))
        if (test(*c.design.GetLayer(layer)->GetSlot(slot)->item))
            return slot;
    return -1;
}

bool IsBorderType(int t) { return t == LT_BORDER; }
bool IsMaskType(int t) { return t == LT_MASK_TOP || t == LT_MASK_BOT; }
bool IsNcType(int t) { return t == LT_NC; }

// A rectangle of a centre and half sizes, minimum corner first.
TRct<int> BoxAbout(const TPt<int>& c, long long halfW, long long halfH)
{
    // The half sizes are long long, so the sums are made in 64 bits and cut to the int range
    // afterwards instead of overflowing. A centre x of 2147483600 with a half width of 100 gives a
    // right edge of 2147483647.
    auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, -0x7fffffffLL, 0x7fffffffLL));
    };
    return TRct<int>(clamp(c.x - halfW), clamp(c.y - halfH), clamp(c.x + halfW), clamp(c.y + halfH));
}

// Both rectangles must have their minimum corner first, as BoxAbout gives them for half sizes that
// are not negative.
void Widen(TRct<int>& r, const TRct<int>& o)
{
    // not Union: a zero-size rectangle at the origin is a box here, not "nothing yet"
    r.x1 = std::min(r.x1, o.x1);
    r.y1 = std::min(r.y1, o.y1);
    r.x2 = std::max(r.x2, o.x2);
    r.y2 = std::max(r.y2, o.y2);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// error objects

CDRCErrObj::~CDRCErrObj() = default;

// Looks for a draw with the same D-code and the same ends in the same order, and when there is
// none, for a polygon that has the line as one of its edges.
int CDRCErrObjGrLine::FindItem(const CDrcConversion& c) const
{
    const int draw = FirstSlotOf(c, layer, ITEM_DRAW, start, [&](const CDbItem& item) {
        const auto& d = static_cast<const CDbDraw&>(item);
        return d.GetDCodeValue() == dcode && d.GetStart() == start && d.GetEnd() == end;
    });
    if (draw >= 0)
        return draw;
    // The place table holds a polygon under each of its corners, so an edge that begins in the
    // middle of the outline is found from its start point too.
    return FirstSlotOf(c, layer, ITEM_POLY, start, [&](const CDbItem& item) {
        const auto& p = static_cast<const CDbPoly&>(item);
        const CPolygon* outline = p.GetOutline();
        // Polygons of another D-code, without an outline or with a positive outline are passed
        // over.
        if (p.GetDCodeValue() != dcode || !outline || outline->IsPositive())
            return false;
        // An edge is two neighbours in the corner list, taken in list order. The bound i + 1 <
        // count keeps the second corner in range and skips outlines of fewer than two corners.
        for (int i = 0; i + 1 < outline->GetCount(); ++i)
            if (outline->GetCrn(i).Loc() == start && outline->GetCrn(i + 1).Loc() == end)
                return true;
        return false;
    });
}

// D-code, both ends and centre must agree exactly; the object's value takes no part in the match.
int CDRCErrObjGrArc::FindItem(const CDrcConversion& c) const
{
    return FirstSlotOf(c, layer, ITEM_ARC, start, [&](const CDbItem& item) {
        const auto& a = static_cast<const CDbArc&>(item);
        return a.GetDCodeValue() == dcode && a.GetStart() == start && a.GetEnd() == end && a.GetCentre() == centre;
    });
}

// A circle is matched as an arc that starts and ends at the same point, the rightmost one. Centre
// (100, 50) with radius 20 is looked up at (120, 50).
int CDRCErrObjGrCirc::FindItem(const CDrcConversion& c) const
{
    const TPt<int> right(centre.x + radius, centre.y);
    return FirstSlotOf(c, layer, ITEM_ARC, right, [&](const CDbItem& item) {
        const auto& a = static_cast<const CDbArc&>(item);
        return a.GetDCodeValue() == dcode && a.GetCentre() == centre && a.GetStart() == right && a.GetEnd() == right;
    });
}

// The candidates have points[0] at any corner, but the match wants every corner at the same index,
// so an outline that starts elsewhere is not accepted. D-code and value are not compared. Equal
// corner counts are checked first, which keeps GetCrn in range in the loop.
int CDRCErrObjGrPoly::FindItem(const CDrcConversion& c) const
{
    if (points.empty())
        return -1;
    return FirstSlotOf(c, layer, ITEM_POLY, points[0], [&](const CDbItem& item) {
        const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
        if (!outline || outline->GetCount() != static_cast<int>(points.size()))
            return false;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!(outline->GetCrn(static_cast<int>(i)).Loc() == points[i]))
                return false;
        return true;
    });
}

// Constructor and destructor are defined here because the unique_ptr needs the full CDbText to
// delete it, and the header only declares that class.
CDRCErrObjGrText::CDRCErrObjGrText() = default;
CDRCErrObjGrText::~CDRCErrObjGrText() = default;

// Without a text there is no location to search at, so the answer is -1. Otherwise D-code,
// location and the lines of text must all agree.
int CDRCErrObjGrText::FindItem(const CDrcConversion& c) const
{
    if (!text)
        return -1;
    return FirstSlotOf(c, layer, ITEM_TEXT, text->GetLocation(), [&](const CDbItem& item) {
        const auto& t = static_cast<const CDbText&>(item);
        return t.GetDCodeValue() == dcode && t.GetLocation() == text->GetLocation() && t.GetLines() == text->GetLines();
    });
}

int CDRCErrObjPad::FindItem(const CDrcConversion& c) const
{
    return FirstSlotOf(c, layer, ITEM_FLASH, location,
                       [&](const CDbItem& item) { return item.GetDCodeValue() == dcode && item.GetLocation() == location; });
}

// Drills are told apart by location and size, the size being compared with the item's width; no
// D-code is involved.
int CDRCErrObjDrill::FindItem(const CDrcConversion& c) const
{
    return FirstSlotOf(c, layer, ITEM_DRILL, location,
                       [&](const CDbItem& item) { return item.GetLocation() == location && item.GetWidth() == size; });
}

// ---------------------------------------------------------------------------------------------
// entries

const std::vector<int>& CDrcConversion::SlotsAt(int layer, int type, const TPt<int>& p) const
{
    // Results are returned by reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<int> kNone;
    if (layer < 0 || layer >= design.GetCount())
        return kNone;
    // The whole layer is scanned once per layer and item type. The entry stays even if nothing was
    // found, so an empty table isn't built again. A built table is not changed afterwards and
    // std::map doesn't move its elements, so references handed out earlier stay valid.
    auto [it, made] = m_places.try_emplace({layer, type});
    Places& places = it->second;
    if (made) {
        CLayer* l = design.GetLayer(layer);
        // Slots are kept as int, so the scan stops at the largest count an int can hold.
        const int64_t n = std::min<int64_t>(l->GetSlotCount(), 0x7fffffff);
        for (int64_t i = 0; i < n; ++i) {
            const CItemSlot* slot = l->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != type)
                continue;
            const CDbItem& item = *slot->item;
            // Files slot i under a point once, even if a polygon visits that point twice, as when
            // its last corner repeats the first. Looking at the last element is enough because
            // slots are added in ascending order.
            auto add = [&](const TPt<int>& at) {
                std::vector<int>& v = places[PlaceKey(at)];
                if (v.empty() || v.back() != static_cast<int>(i))
                    v.push_back(static_cast<int>(i));
            };
            // The casts rely on the type test above: only items of the requested type get here.
            switch (type) {
            case ITEM_DRAW: add(static_cast<const CDbDraw&>(item).GetStart()); break;
            case ITEM_ARC: add(static_cast<const CDbArc&>(item).GetStart()); break;
            case ITEM_POLY:
                if (const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline())
                    for (int k = 0; k < outline->GetCount(); ++k)
                        add(outline->GetCrn(k).Loc());
                break;
            // Flashes, drills and texts are filed by their plain location, the same point their
            // FindItem methods search at.
            default: add(item.GetLocation()); break;
            }
        }
    }
    // A lookup with find, not operator[], so that a miss adds no empty list to the table.
    const auto found = places.find(PlaceKey(p));
    return found == places.end() ? kNone : found->second;
}

void CDrcConversion::ApertureSize(int dcode, int& w, int& h) const
{
    // Zeroed first, so that a missing list, a negative D-code and an undefined aperture all give 0
    // and 0.
    w = h = 0;
    if (CApertureList* list = design.GetApertureList(); list && dcode >= 0)
        // the placeholder a flash of an unknown D-code made counts as not defined
        if (const CAperture* ap = list->GetAperture(dcode); ap && !dynamic_cast<const CApUndef*>(ap)) {
            w = ap->GetWidth();
            h = ap->GetHeight();
        }
}

// Gives -1 for an index outside the layer table, so the role tests can be asked about an object
// whose layer the design lacks.
int CDrcConversion::LayerType(int index) const
{
    return index >= 0 && index < design.GetCount() ? design.GetLayer(index)->Type : -1;
}

CDRC::CDRC(int kind) : m_kind(kind) {}
CDRC::~CDRC() = default;

// By default the roles follow the order of the entry's objects, and either may be null. Kinds
// whose roles depend on the object or its layer override these two.
const CDRCErrObj* CDRC::GetFirstObj(const CDrcConversion&) const { return object1.get(); }
const CDRCErrObj* CDRC::GetSecondObj(const CDrcConversion&) const { return object2.get(); }

// Only the first object's layer is tested; the second is the fallback whatever its type, and may
// be null.
const CDRCErrObj* CDRC::FirstWhen(bool (*test)(int), const CDrcConversion& c) const
{
    return object1 && test(c.LayerType(object1->layer)) ? object1.get() : object2.get();
}

// The counterpart of FirstWhen. With the first object present and the same test, the two pick
// opposite objects, so one pair of calls gives both roles.
const CDRCErrObj* CDRC::FirstUnless(bool (*test)(int), const CDrcConversion& c) const
{
    return object1 && !test(c.LayerType(object1->layer)) ? object1.get() : object2.get();
}

// The pad plays the first role and the other object the second, whichever came first in the entry.
// With a line as object1 and a pad as object2, the first role is object2 and the second object1.
const CDRCErrObj* CDRCTrk2Pad::GetFirstObj(const CDrcConversion&) const
{
    return object1 && object1->GetObjKind() == 1 ? object1.get() : object2.get();
}
const CDRCErrObj* CDRCTrk2Pad::GetSecondObj(const CDrcConversion&) const
{
    return object1 && object1->GetObjKind() != 1 ? object1.get() : object2.get();
}
// The object on the border layer takes the second role; ConvertDrcEntries reads the border layer
// from there.
const CDRCErrObj* CDRCOutline::GetFirstObj(const CDrcConversion& c) const { return FirstUnless(IsBorderType, c); }
const CDRCErrObj* CDRCOutline::GetSecondObj(const CDrcConversion& c) const { return FirstWhen(IsBorderType, c); }
// The mask object is second, and CreateError tells top from bottom by its layer. CDRCDrlMask
// inherits this order.
const CDRCErrObj* CDRCPadMask::GetFirstObj(const CDrcConversion& c) const { return FirstUnless(IsMaskType, c); }
const CDRCErrObj* CDRCPadMask::GetSecondObj(const CDrcConversion& c) const { return FirstWhen(IsMaskType, c); }
// The object on the NC layer is second here, and CreateError then reports the first one alone.
const CDRCErrObj* CDRCDrlPad::GetFirstObj(const CDrcConversion& c) const { return FirstUnless(IsNcType, c); }
const CDRCErrObj* CDRCDrlPad::GetSecondObj(const CDrcConversion& c) const { return FirstWhen(IsNcType, c); }
// The reverse of CDRCDrlPad: the drill comes first, because CreateError takes the drill size from
// the first role and the track's ends from the second.
const CDRCErrObj* CDRCDrlTrk::GetFirstObj(const CDrcConversion& c) const { return FirstWhen(IsNcType, c); }
const CDRCErrObj* CDRCDrlTrk::GetSecondObj(const CDrcConversion& c) const { return FirstUnless(IsNcType, c); }

std::unique_ptr<CAnalysisError> CDRC::CreateError(const CDrcConversion& c) const
{
    const CDRCErrObj* first = GetFirstObj(c);
    const CDRCErrObj* second = GetSecondObj(c);
    const int kind = GetKind();
    // These kinds use both roles below. Kind 10 needs the first role only, and the rest work on
    // object1 directly. The cases of the switch dereference without further tests, so a new kind
    // must be covered here as well.
    const bool bothRoles = kind <= 4 || kind == 8 || kind == 9 || kind == 13;
    if (bothRoles ? !first || !second : kind == 10 ? !first : !object1)
        return nullptr;
    // Each side refers to the item on its own object's layer: the index was found there.
    auto spacing = [&](int type, const CDRCErrObj& a, const CDRCErrObj* b) -> std::unique_ptr<CAnalysisError> {
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(type));
        // Only spacing errors have the fields filled below. If the type number gives another class
        // or nothing, the entry yields no error and e frees what was made.
        auto* s = dynamic_cast<CDrcSpacingError*>(e.get());
        if (!s)
            return nullptr;
        s->required = tolerance;
        s->actual = distance;
        // FindItem may return -1; the error is still made and keeps the layer, with no item index.
        SetAnalysisItemRef(s->item, a.layer, a.FindItem(c));
        if (b)
            SetAnalysisItemRef(s->item2, b->layer, b->FindItem(c));
        // The flag is set only if a second object was given and its item was really found on the
        // design.
        if (auto* d = dynamic_cast<CDrcDrillError*>(s))
            d->secondIsItem = b && s->item2.itemIndex >= 0 ? 1 : 0;
        return e;
    };
    // For kinds without an error class of their own: a named box on a layer, with no item
    // reference. A layer the design lacks becomes -1.
    auto generic = [&](const char* text, int layer, const TRct<int>& extents) {
        auto e = std::make_unique<CGenericError>(text, layer >= 0 && layer < c.design.GetCount() ? layer : -1, -1);
        e->description = text;
        e->SetExtents(extents);
        return std::unique_ptr<CAnalysisError>(std::move(e));
    };
    switch (kind) {
    case 1: return spacing(31, *object1, object2.get());
    case 2: return spacing(32, *first, second);
    case 3: return spacing(33, *object1, object2.get());
    // The first role is the object that isn't the border, so its kind chooses the type: 54 for a
    // pad, 55 for anything else.
    case 4: return spacing(first->GetObjKind() == 1 ? 54 : 55, *first, second);
    case 5: return spacing(35, *object1, nullptr);
    case 6: return spacing(34, *object1, nullptr);
    // The box is the aperture's size about the pad: 50 by 30 at (100, 100) gives (75, 85) to (125,
    // 115). An undefined D-code leaves a box of zero size at the pad's location.
    case 7: {
        int w = 0, h = 0;
        c.ApertureSize(object1->GetDcode(), w, h);
        return generic("Redundant Pad", object1->layer, BoxAbout(object1->GetLocation(), w / 2, h / 2));
    }
    case 8:
    case 9: {
        // The side comes from the mask object in the second role. Kind 8 gives 42 for top and 43
        // otherwise, kind 9 gives 46 and 47.
        const bool top = c.LayerType(second->layer) == LT_MASK_TOP;
        return spacing(kind == 8 ? (top ? 42 : 43) : (top ? 46 : 47), *first, second);
    }
    case 10: return spacing(40, *first, nullptr);
    case 11: {
        const int half = object1->GetDrillSize() / 2;
        return generic("Drill without Pad", object1->layer, BoxAbout(object1->GetLocation(), half, half));
    }
    // This error carries an item but no distances, so it is built as a plain CDrcError instead of
    // through spacing.
    case 12: {
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(50));
        auto* d = dynamic_cast<CDrcError*>(e.get());
        if (!d)
            return nullptr;
        SetAnalysisItemRef(d->item, object1->layer, object1->FindItem(c));
        return e;
    }
    // The extents start as the drill's box and grow to take in both ends of the track.
    case 13: {
        const int half = first->GetDrillSize() / 2;
        TRct<int> r = BoxAbout(first->GetLocation(), half, half);
        int w = 0, h = 0;
        c.ApertureSize(second->GetDcode(), w, h);
        TPt<int> s, t;
        // Objects without ends, such as circles, polygons and texts, return false, and the extents
        // stay the drill's box.
        if (second->GetEnds(s, t)) {
            Widen(r, BoxAbout(s, w, h));
            Widen(r, BoxAbout(t, w, h));
        }
        return generic("Drill to Track", first->layer, r);
    }
    default: return nullptr;
    }
}

std::unique_ptr<CDRC> MakeDrcEntry(int kind)
{
    switch (kind) {
    case 1: return std::make_unique<CDRCPad2Pad>();
    case 2: return std::make_unique<CDRCTrk2Pad>();
    case 3: return std::make_unique<CDRCTrk2Trk>();
    case 4: return std::make_unique<CDRCOutline>();
    case 5: return std::make_unique<CDRCMinTrk>();
    case 6: return std::make_unique<CDRCMinPad>();
    case 7: return std::make_unique<CDRCRedunPad>();
    case 8: return std::make_unique<CDRCPadMask>();
    case 9: return std::make_unique<CDRCDrlMask>();
    case 10: return std::make_unique<CDRCDrlPad>();
    case 11: return std::make_unique<CDRCDrlWOPad>();
    case 12: return std::make_unique<CDRCPadWODrl>();
    case 13: return std::make_unique<CDRCDrlTrk>();
    default: return nullptr;
    }
}

// Kinds 1 to 12 are the single bits from 1 to 2048 in order, but 4096 has no kind and 13 is 8192,
// so this can't be a plain bit count. Combined bits such as 3 give 0, for which MakeDrcEntry
// returns null.
int DrcKindOfType(int value)
{
    switch (value) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    case 16: return 5;
    case 32: return 6;
    case 64: return 7;
    case 128: return 8;
    case 256: return 9;
    case 512: return 10;
    case 1024: return 11;
    case 2048: return 12;
    case 8192: return 13;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// the importer's analysis containers

CAnalysisSetup& CCam350Reader::ImportedCheck()
{
    // Made on first use, so a load without such errors leaves it null and HandOverAnalysis adds no
    // run.
    if (!m_importSetup) {
        m_importSetup = std::make_unique<CAnalysisSetup>();
        m_importSetup->name = StringId("Imported From Cam350");
        m_importSetup->AddPass("All Errors");
    }
    return *m_importSetup;
}

CAnalysisErrorList& CCam350Reader::ImportedList(std::unique_ptr<CAnalysisErrorList>& list, const char* name)
{
    // The list is made when its first error arrives; the caller's pointer stays null until then
    // and keeps the ownership. The name counts on that first call only.
    if (!list) {
        list = std::make_unique<CAnalysisErrorList>();
        list->name = StringId(name);
    }
    return *list;
}

void CCam350Reader::FileInImportedPass(std::unique_ptr<CAnalysisError> e)
{
    // Tested before ImportedCheck is called, so that a null error doesn't bring an empty setup
    // into being.
    if (!e)
        return;
    // The pass takes over the error. Without a current pass nothing is released and e deletes it
    // on return.
    if (CAnalysisPass* pass = ImportedCheck().GetCurrentPass())
        pass->Errors().Append(e.release());
}

void CCam350Reader::AddGenericError(int layer, const TRct<int>& extents, const char* text)
{
    auto e = std::make_unique<CGenericError>(text, layer >= 0 && layer < m_design.GetCount() ? layer : -1, -1);
    e->description = text;
    e->SetExtents(extents);
    ImportedList(m_unsupportedErrors, "Cam350 Unsupported Errors").Append(e.release());
}

void CCam350Reader::AddDrcParameter(const CDrcParameter& p) { m_drcParameters.push_back(p); }

// The pointer refers into the vector, so it is good only until the next AddDrcParameter or
// ClearDrcParameters.
const CDrcParameter* CCam350Reader::FindDrcParameter(int kind, int id) const
{
    // the one read last wins
    for (auto it = m_drcParameters.rbegin(); it != m_drcParameters.rend(); ++it)
        if (it->kind == kind && it->id == id)
            return &*it;
    return nullptr;
}

void CCam350Reader::ClearDrcParameters() { m_drcParameters.clear(); }

// Joins an error record with the parameter of the same kind and id, so parameters have to be added
// before the records that use them. A record without one is still filed, with default values.
void CCam350Reader::AddBlockError(int kind, int layer, int id, const TRct<int>& extents)
{
    if (layer < 0 || layer >= m_design.GetCount()) {
        // A layer read from the file that the design lacks: nothing could show the error.
        if (!m_badErrorLayerMet)
            AddLogLine("A CAM350 error record names a layer the design does not have: such records are dropped.",
                       LOG_WARNING);
        // The warning is logged for the first such record only; the later ones are dropped
        // silently.
        m_badErrorLayerMet = true;
        return;
    }
    const CDrcParameter* p = FindDrcParameter(kind, id);
    const int type = m_design.GetLayer(layer)->Type;
    switch (kind) {
    case 0:
        FileInImportedPass(std::make_unique<CDFFAcidTrapError>(layer, extents, nullptr, p ? p->value : 0,
                                                               p ? p->second : 0));
        return;
    case 1: {
        // The same kind of record gives type 82 on a mask layer and 80 on any other.
        std::unique_ptr<CAnalysisError> e(CreateAnalysisError(type == LT_MASK_TOP || type == LT_MASK_BOT ? 82 : 80));
        if (auto* sliver = dynamic_cast<CDFFPolygonError*>(e.get())) {
            sliver->SetFinding(layer, extents, nullptr, p ? p->value : 0);
            FileInImportedPass(std::move(e));
        }
        return;
    }
    case 2: {
        // The parameter's second value is a layer index here. It falls back to -1 when there is no
        // parameter or the design has no such layer.
        const int second = p ? p->second : -1;
        FileInImportedPass(std::make_unique<CDFFSldrBrdgError>(layer, extents, nullptr, nullptr, p ? p->value : 0, 0,
                                                               0, second >= 0 && second < m_design.GetCount() ? second : -1,
                                                               nullptr));
        return;
    }
    // Compare results go to a list of their own and not to the imported pass.
    case 3: {
        auto e = std::make_unique<CMiscLyrCompare>();
        e->layer1.SetIndex(layer);
        const int other = p ? p->value : -1;
        e->layer2.SetIndex(other >= 0 && other < m_design.GetCount() ? other : -1);
        e->SetExtents(extents);
        // Doubled in 64 bits and then cut to the int range: 5 gives 10, while 1500000000 gives
        // 2147483647 instead of overflowing.
        e->tolerance = p ? static_cast<int>(std::clamp<long long>(2LL * p->second, -0x7fffffffLL, 0x7fffffffLL)) : 0;
        ImportedList(m_layerCompareErrors, "Cam350 Layer Compare Errors").Append(e.release());
        return;
    }
    case 4: {
        auto e = std::make_unique<CDFFStrvdThermError>();
        e->layer.SetIndex(layer);
        SetAnalysisItemRefLayer(e->thermal, layer);
        e->SetExtents(extents);
        FileInImportedPass(std::move(e));
        return;
    }
    // This kind and the four after it go to the unsupported list as named boxes, and their
    // parameter is not used.
    case 5: AddGenericError(layer, extents, "Part to Part"); return;
    case 6: AddGenericError(layer, extents, "Silk to Solder"); return;
    case 7: AddGenericError(layer, extents, "Solder Mask to Trace"); return;
    case 8: AddGenericError(layer, extents, "Drill Error"); return;
    case 9: AddGenericError(layer, extents, "Mill Error"); return;
    default: return;
    }
}

void CCam350Reader::ConvertDrcEntries()
{
    if (m_drcEntries.empty())
        return;
    // One conversion serves all entries, so each layer's place table is built once for the whole
    // loop.
    CDrcConversion c(m_design);
    for (std::unique_ptr<CDRC>& entry : m_drcEntries) {
        std::unique_ptr<CAnalysisError> e = entry->CreateError(c);
        // These errors are kept out of the imported pass and collected in the unsupported list.
        if (e && e->GetType() == 170) {
            ImportedList(m_unsupportedErrors, "Cam350 Unsupported Errors").Append(e.release());
        } else if (e) {
            const int type = e->GetType();
            if (type == 54 || type == 55) {
                // Not null here: kind 4 gives an error only when both roles are filled. The layer
                // goes to both the imported setup and the program's own; with several such entries
                // the last one decides.
                const CDRCErrObj* border = entry->GetSecondObj(c);
                ImportedCheck().borderLayer = border->layer;
                AnalysisSetup().borderLayer = border->layer;
            }
            FileInImportedPass(std::move(e));
        }
        // Frees the entry as soon as it is converted. This has to come after the border lookup,
        // which points into the entry.
        entry.reset();
    }
    m_drcEntries.clear();
}

void CCam350Reader::HandOverAnalysis()
{
    // Must come first, since converting the entries may create the setup and the unsupported list
    // that are handed over below.
    ConvertDrcEntries();
    if (m_importSetup) {
        AddRun(AnalysisResults(), *m_importSetup);  // the results keep their own copy
        // Together with the releases below, this leaves nothing behind, so a second call adds no
        // results twice.
        m_importSetup.reset();
    }
    if (m_layerCompareErrors)
        AddAnalysisErrorList(AnalysisResults(), m_layerCompareErrors.release());
    if (m_unsupportedErrors)
        AddAnalysisErrorList(AnalysisResults(), m_unsupportedErrors.release());
    // Dropped last, so that ids from this load can't match records of a later one.
    ClearDrcParameters();
}

}  // namespace cam350
