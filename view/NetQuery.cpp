/*
 * Finds the items of a net, or those whose user data contains a text, highlights them, adds up
 * their pads, strokes, length and copper, and edits the user data of a whole net. A query walks
 * the visible layers slot by slot, collects matches in the next entry of a ring kept in the
 * session, registers that entry with the highlight table and then zooms if the matches are badly
 * placed in the view. The net ring and the user-data ring are separate, so clearing one leaves the
 * other's highlights. Registration hands the table the addresses of an entry's item list and
 * colour, so a highlight has to be removed before its entry is emptied and reused.
 */
#include "view/NetQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "assembly/parts/CrossProbeLink.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/DesignExtents.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "netshared/NetList.h"
#include "platform/UiPort.h"
#include "view/ItemQuery.h"
#include "view/QueryDialogs.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

// World units per inch; kSqInch is its square (2540000 x 2540000 = 6.4516e12) and turns polygon
// areas into square inches.
constexpr double kInch = 2540000.0;
constexpr double kSqInch = 6.4516e12;
constexpr size_t kUserDataLimit = 255;
constexpr int kNetMargin = 254000;  // 0.1 inch

double Inches(double units) { return units / kInch; }

// Square inches of one flash. The sizes are turned into inches before multiplying, and an
// undefined D-code or a missing list counts as no copper.
double ApertureArea(const CApertureList* list, int d)
{
    if (!list || !list->IsDefined(d, true))
        return 0;
    const double w = Inches(list->GetWidth(d)), h = Inches(list->GetHeight(d));
    switch (list->GetShape(d)) {
    case ApShapeRound:
        return std::numbers::pi * (w / 2) * (w / 2);
    // A full circle from the two round ends plus the straight middle: 0.05 x 0.10 inch gives pi x
    // 0.025^2 + 0.05 x 0.05 = about 0.00446, whichever way the oblong lies.
    case ApShapeOblong: {
        const double small = std::min(w, h), big = std::max(w, h);
        return std::numbers::pi * (small / 2) * (small / 2) + small * (big - small);
    }
    // For a donut the width is the outer diameter and the height the diameter of the hole.
    case ApShapeDonut:
        return std::numbers::pi * (w / 2) * (w / 2) - std::numbers::pi * (h / 2) * (h / 2);
    case ApShapeDiamond:
        return w * h / 2;
    // Shapes without a case of their own count with their full width x height.
    default:
        return w * h;
    }
}

// A hole's diameter in inches: the layer's tool table, else nothing.
double ToolInches(const CDbItem& item, CLayer* layer)
{
    return layer ? Inches(layer->GetNCToolSize(item.GetTool())) : 0;
}

// NC layers are let in beside copper because their drills and slots belong to nets and take copper
// away.
bool NetLayer(const CLayer* layer)
{
    return layer && !layer->IsEmpty(true) && layer->Visibility && (layer->IsCopperLayer() || layer->Type == LT_NC);
}

// Only the first letter decides: 'n' gives the net ring, anything else the user-data ring. The
// rings live in the session, so highlights and the position in the ring outlast a query.
tagNETRING& Ring(const char* name)
{
    // Two rings, each a session value of its own.
    if (name[0] == 'n') {
        static CSessionValue<tagNETRING> ring(SessionTier::Shell, "view.netRing");
        return *ring;
    }
    static CSessionValue<tagNETRING> ring(SessionTier::Shell, "view.userDataRing");
    return *ring;
}

// Takes down every highlight of the ring that is still its own. The index and colour stay, so the
// next query goes on from the same place in the ring; the highlighted flag is left to the caller.
void ClearRing(tagNETRING& ring)
{
    WindowSide().EraseCrossHair();
    for (tagNETRINGENTRY& e : ring.entries) {
        // A slot number alone does not prove ownership, as the table may have given it to another
        // highlight; the data address must match too. Without this test a stale number would
        // remove somebody else's highlight.
        if (e.slot >= 0 && Highlights().IsHighlightProcData(e.slot, &e.items)) {
            // Draws the items once more in their own colours while the list is still filled and
            // registered; after the removal there would be nothing left to repaint from.
            Highlights().CallHighlightProc(e.slot, kHighlightItemColours, 1, kHighlightCopyRop);
            Highlights().RemoveHighlightProc(e.slot);
        }
        e.items.clear();
        e.slot = -1;
    }
}

// The next entry of the ring, emptied; its old highlight goes without a redraw.
tagNETRINGENTRY& NextEntry(tagNETRING& ring)
{
    // The index starts at -1, so the first query takes entry 0; after entry 7 it returns to 0 and
    // overwrites the oldest.
    ring.index = ring.index + 1 >= kNetRingEntries ? 0 : ring.index + 1;
    tagNETRINGENTRY& e = ring.entries[ring.index];
    if (e.slot >= 0 && Highlights().IsHighlightProcData(e.slot, &e.items))
        Highlights().RemoveHighlightProc(e.slot);
    e.items.clear();
    e.slot = -1;
    e.colour = ring.colour;
    return e;
}

// Call it when the item list is filled, since drawing goes through the list at once. With drawNow
// false the entry is only registered, for a caller about to change the view. A negative slot means
// the table took no highlight, and nothing is drawn.
void Register(tagNETRINGENTRY& e, bool drawNow = true)
{
    IHighlights& table = Highlights();
    e.slot = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemList), &e.items, &e.colour);
    if (e.slot >= 0 && drawNow)
        table.CallHighlightProc(e.slot, kHighlightOwnColour, 1, kHighlightCopyRop);
}

// Flashes and drills count by their location, the rest by their extents.
TRct<int> NetItemExtents(const CDbItem& item)
{
    const int type = item.GetType();
    if (type == ITEM_FLASH || type == ITEM_DRILL) {
        const TPt<int> p = item.GetLocation();
        return TRct<int>(p.x, p.y, p.x, p.y);
    }
    return item.GetExtents();
}

TRct<int> Grown(const TRct<int>& r, int by) { return TRct<int>(r.x1 - by, r.y1 - by, r.x2 + by, r.y2 + by); }

// The net is drawn where it is when it lies in the view and, grown once more and fitted to the
// window's aspect, covers at least 40 percent of it; else the view zooms to it.
bool NeedsZoom(const TRct<int>& grown)
{
    // Worked in double because the products of two coordinates exceed an int. For a 10 x 5 inch
    // view and a net that measures 5 x 2 after the second margin, the width decides: the height
    // becomes 5 x 5 / 10 = 2.5, and 12.5 is below 0.4 x 50 = 20, so the view zooms.
    const TRct<int> view = NormalizedRect(ViewWindow());
    const double vw = static_cast<double>(view.x2) - view.x1, vh = static_cast<double>(view.y2) - view.y1;
    // A view without area cannot hold the net, and the divisions below need both sides above zero.
    if (vw <= 0 || vh <= 0)
        return true;
    if (grown.x1 < view.x1 || grown.y1 < view.y1 || grown.x2 > view.x2 || grown.y2 > view.y2)
        return true;
    const TRct<int> more = Grown(grown, kNetMargin);
    double w = static_cast<double>(more.x2) - more.x1, h = static_cast<double>(more.y2) - more.y1;
    if (w * vh > h * vw)
        h = w * vh / vw;
    else
        w = h * vw / vh;
    return w * h < 0.4 * vw * vh;
}

// A plain, case-sensitive substring search; an item without user data does not match.
bool Contains(const CDbItem& item, std::string_view text)
{
    const char* ud = StringPtr(item.GetUserData());
    return ud && std::string_view(ud).find(text) != std::string_view::npos;
}

}  // namespace

tagNETRING& NetRing() { return Ring("net"); }
tagNETRING& UserDataRing() { return Ring("userdata"); }

// Adds to the totals already in s, so the caller starts with a fresh struct and passes each item
// once. Lengths stay in world units while copper is in square inches. Drills and slots change only
// the copper, not the counts.
void AddItemToNetStats(const CDbItem& item, CLayer* layer, tagNETSTATS& s)
{
    const CApertureList* list = item.GetApertureList();
    switch (item.GetType()) {
    case ITEM_FLASH:
        ++s.pads;
        s.copper += ApertureArea(list, item.GetDCodeValue());
        break;
    case ITEM_DRAW: {
        ++s.segments;
        const double len = item.GetSegment().Length();
        s.length += static_cast<int64_t>(len);
        const int d = item.GetDCodeValue();
        // Without a defined aperture the stroke still counts as a segment with its length, but
        // adds no copper.
        if (!list || !list->IsDefined(d, true))
            break;
        const double w = Inches(list->GetWidth(d)), h = Inches(list->GetHeight(d));
        // A round 0.01 inch stroke 1 inch long adds 0.01 x 1 + pi x 0.005^2 = about 0.01008.
        s.copper += w * Inches(len);
        // The two half ends make one whole end.
        s.copper += list->GetShape(d) == ApShapeRound ? std::numbers::pi * (w / 2) * (w / 2) : w * h;
        break;
    }
    case ITEM_ARC: {
        ++s.segments;
        const auto* arc = dynamic_cast<const CDbArc*>(&item);
        if (!arc)
            break;
        s.length += arc->Length();
        const int d = item.GetDCodeValue();
        // An undefined aperture gives half a width of 0, which makes both radii equal and the
        // copper 0.
        const double half = list && list->IsDefined(d, true) ? list->GetWidth(d) / 2.0 : 0;
        const double sweep = ArcSweepRadians(arc->GetStart(), arc->GetCentre(), arc->GetEnd(), arc->IsClockwise());
        // The inner radius stops at 0 when the stroke is wider than the arc's diameter. A quarter
        // arc of radius 0.1 and width 0.02 inch runs from 0.09 to 0.11: 1/4 x pi x (0.0121 -
        // 0.0081) = about 0.00314.
        const double r1 = Inches(arc->GetRadius() + half), r2 = Inches(std::max(0.0, arc->GetRadius() - half));
        s.copper +=
            std::fabs(sweep) / (2 * std::numbers::pi) * (std::numbers::pi * r1 * r1 - std::numbers::pi * r2 * r2);
        break;
    }
    case ITEM_POLY:
        ++s.segments;
        s.copper += item.GetArea() / kSqInch;
        break;
    case ITEM_DRILL: {
        const double dia = ToolInches(item, layer);
        s.copper -= std::numbers::pi * (dia / 2) * (dia / 2);
        break;
    }
    case ITEM_SLOT: {
        const double dia = ToolInches(item, layer);
        s.copper -= std::numbers::pi * (dia / 2) * (dia / 2) + dia * Inches(item.GetSegment().Length());
        break;
    }
    default:
        break;
    }
}

std::string NetStatusText(const tagNETSTATS& s, bool metric)
{
    char buffer[160];
    // FormatCoord is given an int, so a longer total is held at INT32_MAX, about 845 inches. The
    // area arrives in square inches: 2 is shown as 12.90 sq.cm.
    std::snprintf(buffer, sizeof buffer, "Pads: %d, Segs: %d, Length: %s, Cu: %.2lf sq.%s.", s.pads, s.segments,
                  FormatCoord(static_cast<int>(std::min<int64_t>(s.length, INT32_MAX))).c_str(),
                  metric ? s.copper * 6.4516 : s.copper, metric ? "cm" : "in");
    return buffer;
}

// A negative area, length or pad count is the sign to take the record's value, so a real 0 can be
// passed and is shown. The bar is cleared first, which drops the rows of the object shown before.
void ShowNetProperties(const COneNet& record, double area, int64_t length, int pads, int segments)
{
    const bool metric = IsMetricUnits(GetDesignEnv().Units);
    if (area < 0)
        area = record.area;
    if (length < 0)
        length = record.length;
    if (pads < 0)
        pads = static_cast<int>(record.pads.size());
    CPropertiesBarModel& bar = PropertiesBar();
    bar.Clear(false);
    bar.SetTitle("Net");
    const char* name = StringPtr(static_cast<STRID>(record.net));
    bar.AddRow("Name", name ? name : "");
    bar.AddRow("Length", FormatCoord(static_cast<int>(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX))));
    char cu[64];
    std::snprintf(cu, sizeof cu, "%.2lf sq.%s.", metric ? area * 6.4516 : area, metric ? "cm" : "in");
    bar.AddRow("Cu", cu);
    bar.AddRow("Pads", std::to_string(pads));
    if (segments >= 0)
        bar.AddRow("Segs", std::to_string(segments));
    bar.AddRow("Is Power", record.power ? "Yes" : "No");
    bar.AddRow("Layer Count", std::to_string(record.layers.size()));
    bar.Show();
}

// A text takes precedence: net is compared only when text is empty. The ring entry, the totals and
// the extents are built in one pass, and registering and zooming wait until the pass is over.
// Without a match the ring, the view and the caller's stats stay untouched.
int HighlightNet(uint64_t net, std::string_view text, bool kindFilter, tagNETSTATS* stats)
{
    tagNETRING& ring = NetRing();
    // The colour is fetched once and kept in the ring, so later queries highlight in the same one.
    if (ring.colour == -1)
        ring.colour = QueryHighlightColor();
    WindowSide().EraseCrossHair();
    CLayerTable* design = GetLayerTable();
    if (!design)
        return 0;
    tagNETSTATS s;
    TRct<int> extents(TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MIN, TRct<int>::EMPTY_MAX, TRct<int>::EMPTY_MAX);
    tagNETRINGENTRY* entry = nullptr;
    const CSelectFilter& filter = CurrentSelectFilter();
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!NetLayer(layer))
            continue;
        for (int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem())
                continue;
            const CDbItem& item = *slot->item;
            const int type = item.GetType();
            if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY &&
                type != ITEM_DRILL && type != ITEM_SLOT)
                continue;
            const bool match = text.empty() ? item.GetNet() == net : Contains(item, text);
            if (!match)
                continue;
            // The size test comes first because the type is used as an index into the filter's
            // kinds.
            if (kindFilter && (type >= static_cast<int>(filter.kinds.size()) || !filter.kinds[type]))
                continue;
            // The entry is taken at the first match only. A query that finds nothing therefore
            // does not push the oldest highlight out of the ring.
            if (!entry)
                entry = &NextEntry(ring);
            entry->items.push_back(CDbSelectedItem{0, slot});
            AddItemToNetStats(item, layer, s);
            UnionExtents(extents, NetItemExtents(item));
        }
    }
    if (!entry)
        return 0;
    const TRct<int> grown = Grown(extents, kNetMargin);
    const bool zoom = GetDesignEnv().ZoomToNet != 0 && NeedsZoom(grown);
    // Registered before zooming, so the highlight is in the table when the view is drawn anew.
    // Drawing now is left out in that case, as the picture is about to change.
    Register(*entry, !zoom);
    if (zoom)
        ZoomToRect(grown);
    ring.highlighted = true;
    if (CQueryNetDialog* dialog = QueryNetDialog())
        dialog->SetStatus(NetStatusText(s, IsMetricUnits(GetDesignEnv().Units)));
    // The properties come from the net list's record, not from the totals just counted, and only
    // for a query by net; a text can match items of several nets.
    if (text.empty())
        if (const CNetList* nets = FindNets(*design))
            if (const COneNet* record = nets->FindByName(static_cast<STRID>(net)))
                ShowNetProperties(*record);
    if (stats)
        *stats = s;
    return s.pads + s.segments;
}

int QueryNetByName(std::string_view name)
{
    // The quotes are part of the name compared, so a net called <None> without them is looked up
    // as an ordinary name. Names are cut to 255 characters.
    const int found = name == "\"<None>\""
        ? HighlightNet(0, {}, false)
        : HighlightNet(StringId(std::string(name.substr(0, 255)).c_str()), {}, false);
    // The CAD side shows the net too, with the view as it is now.
    if (found != 0 && CrossProbeActive())
        if (const CLayerTable* design = GetLayerTable())
            CrossProbeSendNet(*design, std::string(name.substr(0, 255)), NormalizedRect(ViewWindow()));
    if (found == 0)
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Net \"" + std::string(name.substr(0, 255)) + "\" not found.");
    return found;
}

void ClearNetHighlights()
{
    tagDESIGNENV& env = GetDesignEnv();
    const int overlay = env.OverlayMode;
    // The overlay mode is off only while ClearRing repaints the items, then returns to the user's
    // setting. The ring's highlighted flag is not reset here; ClearNetQuery does that.
    env.OverlayMode = 0;
    ClearRing(NetRing());
    env.OverlayMode = overlay;
}

void ClearUserDataHighlights() { ClearRing(UserDataRing()); }

// The wider search: visible layers of any type, and also texts, drilled circles and drilled texts.
// It counts without AddItemToNetStats, so here a drill is a pad and a slot a segment.
int HighlightUserData(std::string_view text)
{
    tagNETRING& ring = UserDataRing();
    if (ring.colour == -1)
        ring.colour = QueryHighlightColor();
    WindowSide().EraseCrossHair();
    CLayerTable* design = GetLayerTable();
    if (!design || text.empty())
        return 0;
    int pads = 0, segments = 0;
    TRct<int> extents = TRct<int>::Empty();
    tagNETRINGENTRY* entry = nullptr;
    for (int n = 0; n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!layer || layer->IsEmpty(true) || !layer->Visibility)
            continue;
        for (int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || !Contains(*slot->item, text))
                continue;
            switch (slot->item->GetType()) {
            case ITEM_FLASH:
            case ITEM_DRILL:
            case ITEM_DRAW:
            case ITEM_ARC:
            case ITEM_SLOT:
            case ITEM_DRILLED_CIRCLE:
            case ITEM_DRILLED_TEXT:
            case ITEM_POLY:
            case ITEM_TEXT:
                break;
            default:
                // This continue belongs to the slot loop: an item of another kind is passed over
                // even though its text matches.
                continue;
            }
            if (!entry)
                entry = &NextEntry(ring);
            entry->items.push_back(CDbSelectedItem{0, slot});
            const int type = slot->item->GetType();
            ++(type == ITEM_FLASH || type == ITEM_DRILL ? pads : segments);
            UnionExtents(extents, NetItemExtents(*slot->item));
        }
    }
    if (!entry)
        return 0;
    // No auto-zoom switch here: a match outside the view or too small in it is zoomed to.
    const bool zoom = NeedsZoom(extents);
    Register(*entry, !zoom);
    if (zoom)
        ZoomToRect(Grown(extents, kNetMargin));
    ring.highlighted = true;
    if (CQueryUserDataDialog* dialog = QueryUserDataDialog())
        dialog->SetStatus("Pads: " + std::to_string(pads) + ", Segs: " + std::to_string(segments));
    return pads + segments;
}

// Id 0 is stopped here because HighlightNet would take it as the items without a net.
int HighlightNetById(uint64_t net) { return net ? HighlightNet(net, {}, false) : 0; }

int HighlightUnassignedItems() { return HighlightNet(0, {}, false); }

// An empty text is stopped here, since HighlightNet would then select by net 0 instead.
int HighlightNetsByUserData(std::string_view text) { return text.empty() ? 0 : HighlightNet(0, text, false); }

std::string FirstFortyText(std::string_view text)
{
    return std::string(text.substr(0, 40)) + (text.size() > 40 ? "..." : "");
}

void QueryNetByUserData(std::string_view text)
{
    if (HighlightNetsByUserData(text) == 0)
        ShowMessage(MsgOk | MsgIconInformation, "Note", "UserData \"" + FirstFortyText(text) + "\" not found");
}

void FindUserData(std::string_view text)
{
    if (HighlightUserData(text) == 0)
        ShowMessage(MsgOk | MsgIconWarning, "Note", "UserData: " + FirstFortyText(text) + " not found");
}

// The flag makes a second call do nothing, so the prompt text is not replaced when no net was
// highlighted.
void ClearNetQuery(bool prompt)
{
    tagNETRING& ring = NetRing();
    if (!ring.highlighted)
        return;
    ClearNetHighlights();
    ring.highlighted = false;
    if (prompt)
        SetPromptText("select net...");
}

// "Contained" means as a substring, not as a whole entry: adding "PWR1" to "PWR10" changes
// nothing. An empty addition also leaves the old text.
std::string AddedUserData(std::string_view old, std::string_view added)
{
    std::string out;
    if (old.empty())
        out = added;
    else if (old.find(added) != std::string_view::npos)
        out = old;
    else
        out = std::string(old) + (!added.empty() && added.front() == ',' ? " " : "") + std::string(added);
    if (out.size() > kUserDataLimit)
        out.resize(kUserDataLimit);
    return out;
}

// Works on items of any kind on the visible layers, not just copper and NC. True means the user
// confirmed the prompt, even if no item was found.
bool AddUserDataToNet(uint64_t net)
{
    const auto text = PromptForString("Add User Data", "Enter User Data", "", kUserDataLimit);
    if (!text)
        return false;
    CLayerTable* design = GetLayerTable();
    // Opened after the prompt, so cancelling leaves no empty undo frame; from here on there is no
    // early return, which keeps Begin and End paired.
    UndoRecorder().BeginUndoFrame();
    int found = 0;
    for (int n = 0; design && n < design->GetCount(); ++n) {
        CLayer* layer = design->GetLayer(n);
        if (!layer || layer->IsEmpty(true) || !layer->Visibility)
            continue;
        for (int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
            CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetNet() != net)
                continue;
            // Counted before the comparison below, so a net whose items already carry the text is
            // not reported as missing.
            ++found;
            CDbItem* item = slot->item;
            const char* old = StringPtr(item->GetUserData());
            const std::string now = AddedUserData(old ? old : "", *text);
            if (old && now == old)
                continue;
            // The change is made on a clone and handed to UpdateItem, which gets the old and the
            // new state; altering the item directly would leave no old state to compare. The clone
            // still belongs to this scope and is freed at its end.
            std::unique_ptr<CDbItem> copy(item->Clone());
            copy->SetUserData(StringId(now.c_str()));
            layer->UpdateItem(item, copy.get(), true, false, true);
        }
    }
    UndoRecorder().EndUndoFrame("Net Add User Data");
    if (found == 0)
        ShowMessage(MsgOk | MsgIconInformation, "Note", "Net not found.");
    return true;
}
