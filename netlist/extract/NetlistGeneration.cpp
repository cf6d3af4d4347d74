/*
 * Numbers the copper of a design into nets, or labels one layer alone. RunNetlistGeneration calls
 * GenerateNetlist, which wraps GenerateBody in the busy state, the abort check and the exception
 * handling, and turns the outcome into a result code. One counter runs on through the copper
 * layers, while drills or stacked pads put pairs of numbers into a join table. Once the layers are
 * labelled, a second pass replaces the items' numbers by the joined ones; dropping, renumbering,
 * naming and stamping follow. Running out of 16-bit labels leads to another run with 32-bit ones.
 */
#include "netlist/extract/NetlistGeneration.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <unordered_map>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "fab/ItemGap.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "nc/DrillData.h"
#include "netlist/LayerItemGrid.h"
#include "netlist/LayerNets.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/extract/NetJoinTable.h"
#include "netlist/extract/NetlistBitmap.h"
#include "netshared/NetList.h"
#include "netshared/NetShared.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

const char* const kMaxNetsText = "Max number of nets reached during Netlist Generation.";
const char* const kNoDataText =
    "No data found for a netlist!\nCheck for correct layer types of Top, Bottom, Inner or Plane.";

// The labels ran out; carries whether 16-bit labels were in use.
struct LabelsExhausted {
    // True becomes result -2, which the callers answer with a 32-bit run; false is final and
    // becomes -1.
    bool sixteenBit;
};

// A reference into the environment, not a copy: flags changed through it stay changed after the
// run.
tagNETLIST_SETTINGS& NetSettings() { return GetDesignEnv().Netlists[0]; }

// Calls f for the layer's items in slot order, passing over null slots and slots without a live
// item. The slot count is read again at every step.
template <typename F>
void ForLiveItems(CLayer& layer, F f)
{
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (slot && slot->HasLiveItem())
            f(slot->item);
    }
}

// Drill and insulator layers count as well as copper, because their items can carry a net that
// must follow the joins.
bool TakesNets(const CLayer* layer)
{
    return layer && !layer->IsEmpty(true) &&
        (layer->IsCopperLayer() || layer->IsNCLayer() || layer->Type == LT_INSULATOR);
}

int64_t LiveItemCount(CLayer& layer)
{
    int64_t n = 0;
    ForLiveItems(layer, [&](CDbItem*) { ++n; });
    return n;
}

std::string ClockText()
{
    // The text, such as " - (14:05:09)", takes 13 characters and a terminator, well within the
    // buffer.
    const std::tm tm = Clock().LocalTime();
    char text[32];
    std::strftime(text, sizeof text, " - (%H:%M:%S)", &tm);
    return text;
}

const char* YesNoText(bool on) { return on ? "Yes" : "No"; }

bool SetInUse(const CLayerTable& table, int kind)
{
    const CLayerSetList* sets = table.GetLayerSets();
    for (int i = 0; sets && i < sets->GetCount(); ++i)
        if (sets->GetAt(i)->kind == kind && sets->GetAt(i)->IsValid())
            return true;
    return false;
}

// A pad of a layer for the inter-layer join of a design without drill data.
struct tagJOINPAD {
    TPt<int> pt;
    int throughHole = 0;
    // The number given while the layer was labelled, before any joins are applied.
    uint64_t net = 0;
    int layer = 0;
};

// The pads of a numbered layer that take part in the join: every flash with a net whose aperture
// is not the moire that stands for a bare hole.
void CollectJoinPads(CLayer& layer, std::vector<tagJOINPAD>& pads)
{
    ForLiveItems(layer, [&](CDbItem* item) {
        if (item->GetType() != ITEM_FLASH || item->GetNet() == 0)
            return;
        const auto* flash = static_cast<const CDbGerber*>(item);
        // A flash without a defined D-code has no aperture here. It passes the moire test and
        // counts as through-hole, as does every aperture type but SMT.
        const CAperture* ap = flash->IsDCodeDefined() ? flash->GetItemAperture() : nullptr;
        if (ap && ap->GetShapeType() == ApShapeMoire)
            return;
        const int through = ap && ap->GetType() == ApTypeSMT ? 0 : 1;
        pads.push_back({item->GetLocation(), through, item->GetNet(), layer.GetNumber()});
    });
}

// The sort puts pads at one point side by side, surface pads before through-hole ones, and each
// pad is then compared with the one before it. At one point, a surface pad of net 3 on layer 0 and
// a through-hole pad of net 7 on layer 1 join 3 with 7.
void JoinStackedPads(std::vector<tagJOINPAD>& pads, CNetJoinTable& joins)
{
    SetPromptText("compiling inter-layer nets...");
    std::sort(pads.begin(), pads.end(), [](const tagJOINPAD& a, const tagJOINPAD& b) {
        if (a.pt.x != b.pt.x)
            return a.pt.x < b.pt.x;
        if (a.pt.y != b.pt.y)
            return a.pt.y < b.pt.y;
        if (a.throughHole != b.throughHole)
            return a.throughHole < b.throughHole;
        return a.net < b.net;
    });
    for (size_t i = 1; i < pads.size(); ++i) {
        CheckAbort();
        const tagJOINPAD& a = pads[i];
        const tagJOINPAD& b = pads[i - 1];
        // Two surface pads on different layers are not connected merely by lying at the same
        // point; one of the pair has to be through-hole.
        if (a.pt == b.pt && a.net != b.net && a.layer != b.layer && (a.throughHole || b.throughHole))
            joins.Join(a.net, b.net);
    }
}

// The old nets' pads that stand for external-net points take the net of the item or drill they
// touch. The old list was scanned at the start of this run, so its pads are live items.
void TakeTouchingNets(const CNetList& old, CDrillData& drills)
{
    // Puts the global extents switch back on every way out, including the exception of an abort.
    struct RestoreExtents {
        bool on = GetTrueSizeExtents();
        ~RestoreExtents() { SetTrueSizeExtents(on); }
    } restore;
    SetTrueSizeExtents(true);
    // One look-up grid a layer: a design may tag every outer pad.
    std::unordered_map<const CLayer*, std::unique_ptr<CLayerItemGrid>> grids;
    for (const std::unique_ptr<COneNet>& net : old.Nets())
        for (CDbItem* pad : net->pads) {
            if (!pad || !CarriesExNetUniqueId(*pad) || !pad->GetLayer())
                continue;
            CheckAbort();
            // The grid is built at the first tagged pad of a layer and serves the layer's later
            // pads. Changing a pad's net moves nothing, so the grid stays valid.
            std::unique_ptr<CLayerItemGrid>& grid = grids[pad->GetLayer()];
            if (!grid)
                grid = std::make_unique<CLayerItemGrid>(*pad->GetLayer());
            // A pad that touches nothing keeps the net it has. An empty drill set is passed as
            // null, which skips the search through the holes.
            if (const CDbItem* touching = FindTouchingItem(*pad, drills.GetCount() ? &drills : nullptr, grid.get()))
                pad->SetNet(touching->GetNet());
        }
}

// A negative plane's copper numbered from firstNet + 1: the plane's items and drills take the
// numbers of the copper under them; the last number given.
int NumberPlaneNets(int firstNet, CLayer& plane, CDrillData* drills, NetJoins* joins, NetItemSkip skip)
{
    // PlanePolygons advances this copy as it numbers. When it returns no polygons, the caller gets
    // firstNet back and no numbers are used up.
    int counter = firstNet;
    std::unique_ptr<CZandroPolyList> polys = PlanePolygons(plane, &counter, skip);
    if (!polys)
        return firstNet;
    // ListClearItems hands over an array that must be freed here; the unique_ptr does so even if
    // the assignment throws.
    std::unique_ptr<int[]> clears(plane.ListClearItems());
    AssignItemNets(plane, *polys, clears.get(), skip);
    if (drills)
        AssignDrillNets(plane, *drills, *polys, joins);
    return counter;
}

// The bitmap run of one layer; the aperture rasters are kept for the whole run.
void LabelLayerBitmap(CLayer& layer, CDrillData* drills, CNetJoinTable& joins, int& counter, bool sixteenBit,
                      int resolution, CApertureRasters& rasters, NetItemSkip skip)
{
    // Both label widths share the caller's counter, so numbering runs on whichever is used.
    // Generate returns false when the labels ran out and throws for other failures, so false can
    // be turned straight into LabelsExhausted.
    bool done = false;
    if (sixteenBit) {
        TNetlistBitmap<uint16_t> bitmap(counter, layer, drills, joins, resolution, rasters, skip);
        done = bitmap.Generate();
    } else {
        TNetlistBitmap<uint32_t> bitmap(counter, layer, drills, joins, resolution, rasters, skip);
        done = bitmap.Generate();
    }
    if (!done)
        throw LabelsExhausted{sixteenBit};
}

// Labels by bitmap unless "Zandro" asks for polygons; a program without the view's drawing
// (no drawer installed) numbers by polygons.
bool UsesBitmapNets()
{
    return AppSettings().GetInt("Netlist", "Zandro", 0) == 0 && GetNetlistBitmapDraw() != nullptr;
}

// ProcessingBitmapNetlist on, and the run's aperture rasters, for the life of a bitmap run.
struct tagBITMAPRUN {
    // Remembers whether this run set the global flag, so that a polygon run leaves it alone at
    // both ends.
    bool on;
    CApertureRasters rasters;
    explicit tagBITMAPRUN(bool bitmap) : on(bitmap)
    {
        if (on)
            ProcessingBitmapNetlist() = true;
    }
    // Clears the flag also when labelling throws, so that a failed run does not leave it on.
    ~tagBITMAPRUN()
    {
        if (on)
            ProcessingBitmapNetlist() = false;
    }
    // A copy's destructor would clear the flag while the first run was still going on.
    tagBITMAPRUN(const tagBITMAPRUN&) = delete;
    tagBITMAPRUN& operator=(const tagBITMAPRUN&) = delete;
};

// Numbers one layer's copper from the counter on; joins found through drills go to the table.
void LabelLayer(CLayer& layer, CDrillData* drills, CNetJoinTable& joins, int& counter, bool sixteenBit,
                NetItemSkip skip, tagBITMAPRUN* bitmap = nullptr, int resolution = kNetlistAutoDpi)
{
    // The bitmap path advances the counter and fills the join table itself. The polygon path below
    // reports the last number and a list of pairs, which are carried over afterwards.
    if (bitmap && bitmap->on) {
        LabelLayerBitmap(layer, drills, joins, counter, sixteenBit, resolution, bitmap->rasters, skip);
        return;
    }
    NetJoins found;
    const int last = layer.Type == LT_PLANE_NEG ? NumberPlaneNets(counter, layer, drills, &found, skip)
                                                : NumberLayerNets(counter, layer, drills, &found, skip);
    // A negative number is the polygon code's sign of failure. It becomes an exception, so that
    // the caller's usual cleanup follows.
    if (last < 0)
        throw CCommandAbortException("Unknown exception failure during Netlist Generation.", "Warning");
    // The polygon path counts in int, so the label limit is tested once the layer is numbered and
    // before the counter moves.
    if (last > (sixteenBit ? kMaxLabels16 : kMaxLabels32))
        throw LabelsExhausted{sixteenBit};
    // The counter never goes back, which keeps the next layer's numbers apart from those already
    // given.
    counter = std::max(counter, last);
    for (const auto& [a, b] : found)
        joins.Join(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
}

void LogSettings(const CLayerTable& table, uint32_t options, bool thirtyTwo, bool legalShorts)
{
    AddLogLine("Begin Netlist Generation" + ClockText(), LOG_INFORMATION);
    AddLogLine("Technology: " + GetTechnologyName(table), LOG_INFORMATION);
    const int drill = NetSettings().DrillLayer;
    // The setting may name a layer that is gone or is no longer an NC layer; the log then says
    // "None".
    const CLayer* nc = table.IsValidLayer(drill, false) ? table.GetLayer(drill) : nullptr;
    AddLogLine(std::string("Thru-Hole Drill Layer: ") + (nc && nc->IsNCLayer() ? NetLayerLabel(*nc) : "None"),
               LOG_INFORMATION);
    AddLogLine(std::string("Include single point Nets: ") + YesNoText(options & kNetOptSinglePointNets),
               LOG_INFORMATION);
    AddLogLine(std::string("Preserve Existing Net Names: ") + YesNoText(options & kNetOptPreserveNames),
               LOG_INFORMATION);
    AddLogLine(std::string("Preserve Existing Net Types: ") + YesNoText(options & kNetOptPreserveTypes),
               LOG_INFORMATION);
    AddLogLine(std::string("Don't include items in Select Group: ") + YesNoText(options & kNetOptIgnoreSelectGroup),
               LOG_INFORMATION);
    AddLogLine(std::string("Has Legal Net Shorts: ") + YesNoText(legalShorts), LOG_INFORMATION);
    if (thirtyTwo)
        AddLogLine("Allowing unlimited number of nets", LOG_INFORMATION);
}

bool Uses32BitLabels(CLayerTable& table)
{
    // Either the design's flag or the program setting is enough, and the items are then not
    // counted at all. Otherwise the live items of copper and NC layers together decide.
    if ((NetSettings().Flags & kNetOpt32BitLabels) || AppSettings().GetInt("Netlist", "Color32", 0) != 0)
        return true;
    int64_t items = 0;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (layer && (layer->IsCopperLayer() || layer->IsNCLayer()))
            items += LiveItemCount(*layer);
    }
    return items > kItemsFor32BitLabels;
}

// The body of a run; the result as GenerateNetlist returns it. Exceptions reach the caller.
int GenerateBody(CNetList& list, CLayerTable& table, int stamp, bool thirtyTwo)
{
    tagNETLIST_SETTINGS& settings = NetSettings();
    // The flags as they stood at the start. The question about single point nets below may change
    // settings.Flags, so later tests of that one option read the settings and not this copy.
    const uint32_t options = settings.Flags;
    const bool legalShorts = HasLegalNetShorts();
    std::unique_ptr<CNetList> old;
    // The old nets must be scanned and copied before ClearNetlist takes the numbers off the items.
    // Legal shorts need the copy too, since its pads lead to the external-net points.
    if ((options & (kNetOptPreserveNames | kNetOptPreserveTypes)) || legalShorts) {
        list.Scan(false);
        old = list.Copy();
    }
    SetPromptText("working...");
    LogSettings(table, options, thirtyTwo, legalShorts);
    ClearNetlist(table, false);

    CDrillData drills(&table);
    drills.keepExtra = true;  // the hits carry the nets between layers
    drills.Build(&settings);
    std::vector<tagJOINPAD> pads;
    bool joinThroughPads = false;
    // Without drill hits there are two substitutes: hits made from pads and, if that gives none
    // either, joining pads that lie on the same point.
    if (drills.GetCount() == 0) {
        int copper = 0, negative = 0;
        for (int n = 0; n < table.GetCount(); ++n) {
            const CLayer* layer = table.GetLayer(n);
            if (layer && layer->IsCopperLayer() && !layer->IsEmpty(true)) {
                ++copper;
                negative += layer->Type == LT_PLANE_NEG;
            }
        }
        if (copper > 0) {
            // A running macro gets no message box. Interactively, one negative plane is enough for
            // the longer warning; without planes, a single copper layer has nothing to join and
            // gets none.
            if (!GetDesignEnv().MacroRunning) {
                if (negative)
                    ShowMessage(MsgOk | MsgIconWarning, "Warning",
                                "No drill layer specified.\n\nUsing Aperture list type field instead.\nDirect "
                                "connects to planes will not be detected.");
                else if (copper >= 2)
                    ShowMessage(MsgOk | MsgIconWarning, "Warning",
                                "No drill layer specified.\nUsing Aperture list type field instead.");
            }
            drills.SynthesizeFromTop();
        }
        // Stacked pads are joined in memory: no shared temporary file.
        joinThroughPads = drills.GetCount() == 0;
    }

    CNetJoinTable joins;
    // Starts at 0 and is shared by all layers. If one layer ends at 40, a negative plane after it
    // starts at 41, so numbers from different layers meet only through the join table.
    int counter = 0;
    const bool sixteenBit = !thirtyTwo;
    tagBITMAPRUN bitmap(UsesBitmapNets());
    // A pad standing for an external-net point is left out of the copper, so that the nets a
    // legal short lets meet there stay apart; it takes the net of what it touches afterwards.
    // Without legal shorts nothing would give it a net again, so it is copper like any other.
    const NetItemSkip skip = legalShorts ? &CarriesExNetUniqueId : nullptr;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || !layer->IsCopperLayer())
            continue;
        // An empty copper layer has nothing to label but still gets the run's stamp, like the
        // layers that do.
        if (layer->IsEmpty(true)) {
            layer->NetID = stamp;
            layer->modified = 1;
            continue;
        }
        char text[64];
        std::snprintf(text, sizeof text,
                      layer->Type == LT_PLANE_NEG ? "Processing plane layer %ld" : "Processing layer %ld", long(n + 1));
        SetPromptText(text);
        CheckAbort();
        LabelLayer(*layer, drills.GetCount() ? &drills : nullptr, joins, counter, sixteenBit, skip, &bitmap);
        // Flashes on a negative plane are holes in the copper rather than pads, so they take no
        // part in the join.
        if (joinThroughPads && layer->Type != LT_PLANE_NEG)
            CollectJoinPads(*layer, pads);
        layer->NetID = stamp;
        layer->modified = 1;
    }
    if (joinThroughPads && !pads.empty())
        JoinStackedPads(pads, joins);

    // This has to wait until all layers are labelled, because a later layer can still join earlier
    // numbers. If layer 0 used 3 and a drill found on layer 1 joins 3 with 8, the items of both
    // get the one number the table gives for the pair. Items without a net stay at 0.
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (TakesNets(layer))
            ForLiveItems(*layer, [&](CDbItem* item) {
                if (item->GetNet() != 0)
                    item->SetNet(joins.Find(item->GetNet()));
            });
    }
    // No number was given on any layer. The -1 makes GenerateNetlist clear the netlist.
    if (counter == 0) {
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", kNoDataText);
        AddLogLine(kNoDataText, LOG_WARNING);
        return -1;
    }
    // The counter is the number of labels before joins, so it can be well above the final number
    // of nets. A yes changes the setting itself and holds for later runs too.
    if (counter > 99999 && (settings.Flags & kNetOptSinglePointNets) && !GetDesignEnv().MacroRunning &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                    "Enabling single point nets in this design may cause a performance degradation.\nDisable single "
                    "point nets?") == IdYes)
        settings.Flags &= ~kNetOptSinglePointNets;
    // Dropping comes before the renumbering, so that nets left out do not take up numbers in the
    // new sequence.
    if (!(settings.Flags & kNetOptSinglePointNets))
        list.DropSinglePointNets();
    // The drill layers that supplied hits get the stamp as well. Synthesized hits come from pads
    // and have no such layer.
    if (drills.GetCount() && !drills.IsSynthesized())
        for (int i = 0; i < drills.GetCount(); ++i) {
            const int n = drills.GetEntry(i)->layer;
            if (table.IsValidLayer(n, false))
                table.GetLayer(n)->NetID = stamp;
        }
    const int nets = list.RenumberSequentially(counter);
    if ((options & kNetOptPreserveNames) && old)
        ApplyOldNames(table, old->MapOldNames(nets));
    // Runs after the renumbering, so the pads take final numbers and not labels that are about to
    // change.
    if (legalShorts && old)
        TakeTouchingNets(*old, drills);
    NameNets(list, stamp, nets, (options & kNetOptPreserveNames) != 0);
    if ((options & kNetOptPreserveTypes) && old)
        list.CopyTypes(*old, nullptr);
    old.reset();
    // The design and the table get the stamp only here, after every step that can throw or give
    // up, so a failed run does not mark them as current.
    GetDesignEnv().NetID = stamp;
    table.netId = stamp;
    table.netsOutOfDate = 0;
    settings.Version = 1609;
    // The highest label used, not the number of nets left after joining and dropping.
    return counter;
}

}  // namespace

// Builds a positive picture of the plane on a scratch layer: a filled rectangle larger than the
// data, then copies of the plane's items with their polarity reversed. The caller owns the
// returned list, which is null when the plane's extents are empty. With a null counter the
// polygons are not numbered.
std::unique_ptr<CZandroPolyList> PlanePolygons(CLayer& plane, int* counter, bool (*skip)(const CDbItem&))
{
    CLayer scratch(LF_TEMPORARY, plane.GetOwner(), 0);
    // The scratch layer holds positive copper, so it must not carry the negative plane type of its
    // source.
    scratch.Type = LT_TOP;
    if (!scratch.Init(false))
        throw std::bad_alloc();
    TRct<int> area = plane.GetExtents(true);
    if (area.IsEmpty())
        return nullptr;
    area.Inflate(254000);  // 0.1 inch of plane round the data
    if (!scratch.AddRectangle(area, 0, 0, 0, 0, false))
        throw std::bad_alloc();
    // The plane is a filled region: a rectangle as added is only its stroked outline, and the
    // copper inside would be a void that no thermal or hole can meet.
    if (CDbItem* fill = scratch.GetLastItem(); fill && fill->GetType() == ITEM_POLY)
        static_cast<CDbPoly*>(fill)->SetRaster(true);
    ForLiveItems(plane, [&](CDbItem* item) {
        CheckAbort();
        if (skip && skip(*item))
            return;
        std::unique_ptr<CDbItem> copy(item->Clone());
        if (!copy)
            throw std::bad_alloc();
        // A dark clearance on the plane becomes a clear item that cuts the rectangle, and a clear
        // item becomes copper. Slot order is kept, so later items still draw over earlier ones.
        copy->SetFlag(IF_CLEAR, !item->IsClear());
        // The copies start without a net, so numbers left on the plane's items do not come along.
        copy->SetNet(0);
        scratch.AddItem(copy.get(), 0, false, false);  // the layer stores its own copy
    });
    PolyListMode mode;
    mode.selectGroup = (NetSettings().Flags & kNetOptIgnoreSelectGroup) ? 2 : 0;
    std::unique_ptr<CZandroPolyList> polys = MakePolyList(scratch, mode, false, 0);
    if (polys && counter) {
        // With the counter at 40, numbering starts at 41. A last number of 45 moves the counter to
        // 45, and one below 41 still moves it to 41, so a plane with polygons always uses at least
        // one number.
        const int last = polys->NumberThePolys(*counter + 1);
        *counter = std::max(last, *counter + 1);
    }
    return polys;
}

namespace {

// The chord angle the measure command cuts arcs with (thousandths of a degree), read once.
int TouchChordAngle()
{
    static const int angle = [] {
        const int a = AppSettings().GetInt("Analysis", "Chord Angle", 2000);
        // Zero or a negative setting falls back to 2000, that is 2 degrees, so the arc step is
        // always positive.
        return a > 0 ? a : 2000;
    }();
    return angle;
}

// Other external-net pads are left out because they wait for a net themselves and have none to
// pass on. Selected items are left out when the run ignores the select group.
bool TouchCandidate(const CDbItem& item, const CDbItem& e)
{
    if (&item == &e || CarriesExNetUniqueId(item))
        return false;
    if ((NetSettings().Flags & kNetOptIgnoreSelectGroup) && item.IsSelected())
        return false;
    const int type = item.GetType();
    return type == ITEM_FLASH || type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_POLY;
}

}  // namespace

// Looks in order of preference: a drill whose centre the item holds, then an item at exactly the
// same location, then the first item with no gap to it. Null means that nothing touches or that
// the item belongs to no layer.
const CDbItem* FindTouchingItem(const CDbItem& e, CDrillData* drills, const CLayerItemGrid* grid)
{
    CLayer* layer = e.GetLayer();
    if (!layer)
        return nullptr;
    // Extents with the aperture sizes, whatever the extents switch says.
    struct RestoreExtents {
        bool on = GetTrueSizeExtents();
        ~RestoreExtents() { SetTrueSizeExtents(on); }
    } restore;
    SetTrueSizeExtents(true);
    const TRct<int> extents = e.GetExtents();
    const bool ignoreGroup = (NetSettings().Flags & kNetOptIgnoreSelectGroup) != 0;
    if (drills && layer->GetOwner()) {
        CLayerTable& table = *layer->GetOwner();
        CDrillDataIterator it(*drills, layer->GetNumber());
        for (tagDRILLDATAENTRY* entry = it.Current(); entry; entry = it.Next()) {
            CLayer* nc = table.IsValidLayer(entry->layer, false) ? table.GetLayer(entry->layer) : nullptr;
            if (!nc)
                continue;  // the entry synthesized from pads has no drills of its own
            // The pad must hold the hole's centre: only hits inside its extents, by x.
            const auto first = std::lower_bound(entry->points.begin(), entry->points.end(), extents.x1,
                                                [](const tagDRILLREC& r, int x) { return r.pt.x < x; });
            for (auto h = first; h != entry->points.end() && h->pt.x <= extents.x2; ++h) {
                const tagDRILLREC& hit = *h;
                // A negative index means that the hit has no item behind it, so there is no net to
                // take from it.
                const CDbItem* drill = hit.itemIndex >= 0 ? nc->GetItem(hit.itemIndex) : nullptr;
                if (!drill || drill->GetType() != ITEM_DRILL || (ignoreGroup && drill->IsSelected()))
                    continue;
                // The extents test is the cheap one and comes first; HitTest then decides on the
                // item's real shape.
                if (drill->GetExtents().Intersect(extents) && e.HitTest(hit.pt))
                    return drill;
            }
        }
    }
    std::vector<const CDbItem*> near;
    // Both ways apply the same candidate and rectangle tests. The grid spares a walk through every
    // slot, which counts when many pads are looked up on one layer.
    if (grid) {
        for (const CDbItem* item : grid->Meeting(extents))
            if (TouchCandidate(*item, e) && item->HitTestRect(extents, true))
                near.push_back(item);
    } else {
        for (int64_t i = 0; i < layer->GetSlotCount(); ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (slot && slot->HasLiveItem() && TouchCandidate(*slot->item, e) &&
                slot->item->GetExtents().Intersect(extents) && slot->item->HitTestRect(extents, true))
                near.push_back(slot->item);
        }
    }
    // A shared location settles the matter without measuring, so the whole list is tried for it
    // before any gap is worked out.
    for (const CDbItem* item : near)
        if (item->GetLocation() == e.GetLocation())
            return item;
    for (const CDbItem* item : near) {
        CItemGap gap;
        gap.arcStep = TouchChordAngle();
        MeasureItemGap(gap, &e, item);
        // A gap of zero is contact and a negative one is overlap; both count as touching.
        if (gap.distance <= 0)
            return item;
    }
    return nullptr;
}

// No external nets loaded means no legal shorts.
bool HasLegalNetShorts()
{
    const CExternalNets* nets = GetExternalNets();
    return nets && !nets->LegalShorts().empty();
}

std::string NetLayerLabel(const CLayer& layer)
{
    // Layer numbers are 0-based inside and 1-based for the user: number 0 with the name "top"
    // reads "L1:top".
    return "L" + std::to_string(layer.GetNumber() + 1) + ":" + layer.GetName();
}

std::string GetTechnologyName(const CLayerTable& table)
{
    // MCM is tested first and gives the name when valid sets of both kinds exist.
    if (SetInUse(table, LSK_MCM))
        return "MCM/LTCC";
    if (SetInUse(table, LSK_DRILL))
        return "Blind/Buried vias";
    return "Conventional";
}

// Returns the highest label of a finished run, -1 for failure or no data, and -2 when 16-bit
// labels ran out and a run with 32 bits is worth trying.
int GenerateNetlist(CNetList& list, int commandNumber)
{
    CLayerTable* table = list.GetTable();
    if (!table)
        return -1;
    // The macro status stays 0 unless the run succeeds, so an early end reads as failure.
    MacroLibrary().SetStatus(0);
    if (commandNumber == 2540)
        SetPrompt("Netlist", "");
    // The stamp is the run's start in seconds, cut to 32 bits.
    const int stamp = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(CurrentTime())));
    const bool thirtyTwo = Uses32BitLabels(*table);
    int result = -1;
    SetBusy(true, false);
    BeginAbortCheck(true);
    try {
        // A stamp that comes out as 0 is replaced by 1, so a finished run never has the ID 0.
        result = GenerateBody(list, *table, stamp == 0 ? 1 : stamp, thirtyTwo);
    } catch (const LabelsExhausted& e) {
        // No message for 16-bit labels, because the caller can repeat the run; with 32-bit labels
        // there is nothing wider to try.
        if (e.sixteenBit) {
            result = -2;
        } else {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", kMaxNetsText);
            AddLogLine(kMaxNetsText, LOG_WARNING);
            result = -1;
        }
    } catch (const std::bad_alloc&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        ShowMessage(MsgOk | MsgIconError, "Error", "Memory allocation failure.");
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // A user who aborted needs no box about it, but a reason that is not empty is logged in
        // either case.
        if (!e.IsUserAbort())
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CZandroException& e) {
        ReportZandroException(e);
    } catch (const CMacroErrorException&) {
        // The macro ends; it must not keep a half-made netlist.
        EndAbortCheck();
        // The rethrow skips the code after the handlers, so the abort check, the netlist and the
        // busy state are put in order here.
        ClearNetlist(*table, false);
        SetBusy(false, false);
        throw;
    } catch (...) {
        AddLogLine("Unknown exception failure during net list generation.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "Error", "Unknown exception failure during net list generation.");
    }
    EndAbortCheck();
    // This covers -2 as well, so a repeated run does not start from partly labelled items.
    if (result < 0) {
        ClearNetlist(*table, false);
    } else {
        MacroLibrary().SetStatus(1);
        char text[96];
        std::snprintf(text, sizeof text, "Netlist successfully generated. (ID=%#x)",
                      static_cast<unsigned>(table->netId));
        AddLogLine(text, LOG_INFORMATION);
    }
    AddLogLine("End Netlist Generation" + ClockText(), LOG_INFORMATION);
    if (commandNumber == 2540)
        ClearPrompt();
    else
        SetPromptText("");
    SetBusy(false, false);
    return result;
}

bool RunNetlistGeneration(CLayerTable& table, int commandNumber)
{
    CNetList& list = GetNets(table);
    int result = GenerateNetlist(list, commandNumber);
    // One repeat is enough: with the flag set the next run uses 32-bit labels and cannot return -2
    // again. The flag stays in the settings, so later runs start with the wide labels.
    if (result == -2) {
        NetSettings().Flags |= kNetOpt32BitLabels;
        AddLogLine("Restarting Netlist Generation allowing unlimited number of nets.", LOG_INFORMATION);
        result = GenerateNetlist(list, commandNumber);
    }
    // The Nets branch shows the new nets (or their absence).
    UpdateNavigatorNets();
    // Both tests are needed, because labels may have been given while dropping single point nets
    // left the list empty.
    return result > 0 && list.GetCount() > 0;
}

bool RunNetlistGeneration(int commandNumber)
{
    CLayerTable* table = GetLayerTable();
    return table && RunNetlistGeneration(*table, commandNumber);
}

// Labels one layer on its own: no drills, names or stamp, and nothing outside the layer is
// renumbered. Returns the highest label, 0 for an empty layer and -1 on failure; -2 is dealt with
// inside.
int GenerateLayerNetlist(CLayer& layer, int resolution, bool manageView, bool showPrompts)
{
    (void)manageView;
    if (layer.IsEmpty(true))
        return 0;
    // The same choice as for a whole design, but counting this layer's items alone and adding the
    // layer's own mark from an earlier overflow.
    const bool thirtyTwo = (NetSettings().Flags & kNetOpt32BitLabels) ||
        AppSettings().GetInt("Netlist", "Color32", 0) != 0 || layer.own32BitLabels ||
        LiveItemCount(layer) >= kItemsFor32BitLabels + 1;
    // Numbers from an earlier run must go first, or an item that gets no label now would keep its
    // old one.
    ForLiveItems(layer, [](CDbItem* item) { item->SetNet(0); });
    if (showPrompts)
        SetPromptText("working...");
    SetBusy(true, false);
    int result = -1;
    try {
        if (showPrompts) {
            char text[64];
            std::snprintf(text, sizeof text,
                          layer.Type == LT_PLANE_NEG ? "Processing plane layer %ld" : "Processing layer %ld",
                          long(layer.GetNumber() + 1));
            SetPromptText(text);
        }
        BeginAbortCheck(true);
        CNetJoinTable joins;
        int counter = 0;
        tagBITMAPRUN bitmap(UsesBitmapNets());
        // Null drills keep hits out of the labelling, and the null skip means that external-net
        // pads are labelled like other copper.
        LabelLayer(layer, nullptr, joins, counter, !thirtyTwo, nullptr, &bitmap, resolution);
        EndAbortCheck();
        ForLiveItems(layer, [&](CDbItem* item) { item->SetNet(joins.Find(item->GetNet())); });
        result = counter;
    } catch (const LabelsExhausted& e) {
        EndAbortCheck();
        // Wide labels running out is final, while narrow ones lead to the repeat at the end.
        result = e.sixteenBit ? -2 : -1;
    } catch (const CCommandAbortException& e) {
        EndAbortCheck();
        if (!e.IsUserAbort())
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const CZandroException& e) {
        EndAbortCheck();
        ReportZandroException(e);
    } catch (const std::bad_alloc&) {
        EndAbortCheck();
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        EndAbortCheck();
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    }
    if (showPrompts)
        SetPromptText("");
    SetBusy(false, false);
    // The mark on the layer makes the repeated call choose 32-bit labels, so the recursion goes
    // one level deep at most. It comes after SetBusy(false), so the two calls do not nest their
    // busy states.
    if (result == -2) {
        layer.own32BitLabels = 1;
        AddLogLine("Restarting layer Netlist Generation allowing unlimited number of nets.", LOG_INFORMATION);
        return GenerateLayerNetlist(layer, resolution, manageView, showPrompts);
    }
    return result;
}
