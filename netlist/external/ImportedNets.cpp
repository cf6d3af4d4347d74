// External nets from imported data.
#include "netlist/external/ImportedNets.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <strings.h>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "core/Quoting.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "nc/DrillData.h"
#include "netlist/external/ExternalNets.h"

namespace {

// Placeholder names count as no name, so FindDesignLayerForImportLayer skips its name search for
// them and matches by rank; otherwise two unrelated "<unnamed>" layers of one type would pair up.
bool ExNetIsUnnamedLayer(const std::string& name) { return name.empty() || name == "<empty>" || name == "<unnamed>"; }

// The rank of a layer among the layers of its type in its table (from 0); -1 when not there.
int ExNetRankOfType(const CLayerTable& table, const CLayer& layer)
{
    // Counts only layers of the same type: in a table of Top, Inner, Inner, Bottom the second
    // Inner has rank 1, though its table index is 2.
    int rank = 0;
    for (int i = 0; i < table.GetCount(); ++i) {
        const CLayer* l = table.GetLayer(i);
        if (!l || l->Type != layer.Type)
            continue;
        if (l == &layer)
            return rank;
        ++rank;
    }
    return -1;
}

}  // namespace

// Top and Bottom match by type alone. Inner and plane layers match by type and name (any case)
// first, then by their rank among layers of that type. A layer of any other type gives null, which
// the caller has to treat as "no counterpart".
CLayer* FindDesignLayerForImportLayer(const CLayerTable& design, const CLayer& imported)
{
    switch (imported.Type) {
    case LT_TOP:
    case LT_BOTTOM:
        return design.FindLayerByType(imported.Type);
    case LT_INNER:
    case LT_PLANE_NEG:
    case LT_PLANE_POS: {
        // The first design layer of equal type and name wins. A named layer without a match is not
        // given up here: it goes on to the rank search below.
        if (!ExNetIsUnnamedLayer(imported.LyrName))
            for (int i = 0; i < design.GetCount(); ++i)
                if (CLayer* l = design.GetLayer(i);
                    l && l->Type == imported.Type && strcasecmp(l->LyrName.c_str(), imported.LyrName.c_str()) == 0)
                    return l;
        // The rank is taken in the table that owns the imported layer, so a layer without an owner
        // has none and stays unmapped.
        const CLayerTable* own = imported.GetOwner();
        const int rank = own ? ExNetRankOfType(*own, imported) : -1;
        if (rank < 0)
            return nullptr;
        int k = 0;
        // k advances only for layers of the wanted type, because the type test comes before k++ in
        // the condition. For rank 1 the first such layer compares 0 and the second compares 1 and
        // is returned.
        for (int i = 0; i < design.GetCount(); ++i)
            if (CLayer* l = design.GetLayer(i); l && l->Type == imported.Type && k++ == rank)
                return l;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

// Remembers the answer per layer, null included, so the warning for an unmapped layer is logged
// once however often it is asked for. The key is the layer's address, so the imported table must
// stay in place while the map is used.
CLayer* CImportLayerMap::Map(const CLayer& imported)
{
    if (auto it = m_cache.find(&imported); it != m_cache.end())
        return it->second;
    CLayer* found = FindDesignLayerForImportLayer(m_design, imported);
    if (!found)
        AddLogLine("Import layer " + std::to_string(imported.GetNumber() + 1) + ":" + imported.GetName() +
                       " does not map to a design layer, ignoring external net data on it.",
                   LOG_WARNING);
    m_cache.emplace(&imported, found);
    return found;
}

// ---- converting a table's nets

namespace {

// Brings a pad rotation, in thousandths of a degree, into the range where the shape does not
// repeat: below 90 degrees for a square, below 180 for the rest. A mirrored pad turns the other
// way. 30000 mirrored becomes -30000, then 150000, or 60000 for a square.
int ExNetNormalisedRotation(int rotation, bool square, bool mirrored)
{
    const int range = square ? 90000 : 180000;
    int r = mirrored ? -rotation : rotation;
    // The remainder keeps the sign of the dividend in C++, hence the correction for negative
    // values that follows.
    r %= range;
    if (r < 0)
        r += range;
    return r;
}

// Fills the given set from the items of the table that carry a net. Each layer is walked twice:
// flashes and polygons become points, then draws become segments. The table may be the design
// itself, in which case each layer is its own target and no mapping takes place.
bool ExNetConvertNets(CLayerTable& table, CExternalNets& nets, CLayerTable& design)
{
    const bool foreign = &table != &design;
    CImportLayerMap map(design);
    CDrillData drills(&table);
    drills.keepExtra = true;  // the hits themselves are wanted
    drills.Build();
    // The mark records that a hole already has its through point. It must be clear before the
    // layer loop and is not reset between layers, since the same hole is met on each layer it
    // passes through.
    for (int e = 0; e < drills.GetCount(); ++e)
        for (tagDRILLREC& r : drills.GetEntry(e)->points)
            r.mark = 0;
    CApertureList* aps = table.GetApertureList();

    // A hit under the point: the first plated one of any entry.
    auto hitAt = [&](const TPt<int>& p) -> tagDRILLREC* {
        // A non-plated hit does not end the search: it joins no layers, so the next entry is
        // tried. The pointer is returned without const because the caller sets the mark on the
        // record itself.
        for (int e = 0; e < drills.GetCount(); ++e) {
            tagDRILLDATAENTRY* entry = drills.GetEntry(e);
            const tagDRILLREC* r = FindDrillAt(p, entry->points.data(), static_cast<int>(entry->points.size()));
            if (r && !r->nonPlated)
                return const_cast<tagDRILLREC*>(r);
        }
        return nullptr;
    };

    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        // An imported file's other layers with net data are mapped too: they have no design
        // counterpart and are reported once.
        if (!layer || !layer->HasStorage() || layer->IsNCLayer() || (!foreign && !layer->IsCopperLayer()))
            continue;
        const bool negative = layer->Type == LT_PLANE_NEG;
        layer->ResetBrowser(true);
        // Collected first because both passes below need the items, and because a layer without a
        // net must be left before Map is called, which would otherwise warn about a layer that has
        // nothing to lose.
        std::vector<CDbItem*> items;
        bool withNets = false;
        while (CDbItem* item = layer->BrowseNext()) {
            items.push_back(item);
            withNets = withNets || item->GetNet() != 0;
        }
        if (!withNets)
            continue;
        CLayer* target = layer;
        if (foreign) {
            target = map.Map(*layer);
            if (!target)
                continue;
        }
        for (CDbItem* item : items) {
            const STRID net = static_cast<STRID>(item->GetNet());
            // Copper only: clear exactly on a negative plane.
            if (!net || item->IsClear() != negative)
                continue;
            auto pt = std::make_unique<CExternalNetPt>();
            if (item->GetType() == ITEM_FLASH) {
                // Without an aperture list or a matching D-code the point is still made, with its
                // pad size left at 0.
                const CAperture* ap = aps ? aps->GetAperture(item->GetDCodeValue()) : nullptr;
                pt->location = item->GetLocation();
                if (ap) {
                    const bool round = ap->GetShapeType() == ApShapeRound;
                    pt->padWidth = ap->GetWidth();
                    // Height 0 is the mark of a round pad, so the width is not repeated here.
                    pt->padHeight = round ? 0 : ap->GetHeight();
                    pt->padRotation = ExNetNormalisedRotation(ap->GetRotation(), ap->GetShapeType() == ApShapeSquare,
                                                              ap->IsMirrored());
                }
            } else if (item->IsPoly()) {
                // A polygon has no aperture; the width and height of its bounding box stand for
                // the pad, with rotation 0.
                const TRct<int> r = item->GetExtents();
                pt->location = item->GetLocation();
                pt->padWidth = r.IsEmpty() ? 0 : r.x2 - r.x1;
                pt->padHeight = r.IsEmpty() ? 0 : r.y2 - r.y1;
            } else {
                continue;
            }
            // A pad stack gives one point, not one per layer. With a plated hole through four
            // layers, the first netted pad met sets the mark and supplies the pad size; the pads
            // at that hole on the other three layers are skipped.
            if (tagDRILLREC* hit = hitAt(pt->location)) {
                if (hit->mark)
                    continue;  // the through point of this hole exists
                hit->mark = 1;
                pt->side = ExNetThrough;
                pt->layerIndex = 0;
                pt->layerId = 0;
            } else {
                pt->side = LayerSideCode(*target);
                pt->layerIndex = n + 1;
                pt->layerId = target->ID;
            }
            nets.AddPt(std::move(pt), net);
        }
        // The second pass takes the draws, which the first one skipped as neither flash nor
        // polygon.
        for (CDbItem* item : items) {
            const STRID net = static_cast<STRID>(item->GetNet());
            if (!net || item->GetType() != ITEM_DRAW)
                continue;
            auto seg = std::make_unique<CExternalNetSeg>();
            const TLine<int> s = item->GetSegment();
            seg->start = s.p1;
            seg->end = s.p2;
            seg->flag1 = seg->flag2 = true;
            seg->layerDCode = -1;
            seg->layerIndex = n;
            // Segments of the design's own copper are not drawn again on the External Net layer.
            seg->layerId = foreign ? target->ID : 0;
            if (const CAperture* ap = aps ? aps->GetAperture(item->GetDCodeValue()) : nullptr) {
                seg->width = ap->GetWidth();
                seg->height = ap->GetHeight();
                seg->round = ap->GetShapeType() == ApShapeRound;
            }
            nets.AddSeg(std::move(seg), net);
        }
    }
    return true;
}

// Stops at the first item with a net. The conversion asks this before it touches anything, so a
// table without nets leaves the design's present set in place.
bool ExNetTableHasNets(CLayerTable& table)
{
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || !layer->HasStorage() || layer->IsNCLayer())
            continue;
        layer->ResetBrowser(true);
        while (CDbItem* item = layer->BrowseNext())
            if (item->GetNet())
                return true;
    }
    return false;
}

}  // namespace

// Converts the nets of the table, or of the design itself for null, into a new external set,
// installs that set in the design and draws it on the External Net layer. With no nets in the
// source it returns true and changes nothing.
bool ConvertInternalNetsToExternal(CLayerTable* table)
{
    // The nets become the current design's, as those of a CADnet or IPC-D-356 netlist do.
    CLayerTable& design = *GetLayerTable();
    CLayerTable& source = table ? *table : design;
    if (!ExNetTableHasNets(source))
        return true;
    PushPrompt("Converting Internal nets to External...");
    SetBusy(true, false);
    // Ends the busy state and the prompt on each way out of the function, in the reverse order of
    // their start.
    struct Leave {
        ~Leave()
        {
            SetBusy(false, false);
            PopPrompt();
        }
    } leave;
    {
        // Built aside and installed whole: a failure leaves the design's set as it was.
        auto nets = std::make_unique<CExternalNets>(&design);
        nets->ownsLayer = false;
        ExNetConvertNets(source, *nets, design);
        if (design.FindLayerByType(LT_EXTERNAL_NET))
            AddLogLine("Converting Internal nets to External: the design already has an External Net layer.",
                       LOG_ERROR);
        nets->ownsLayer = true;
        // Ownership passes to the design here and the local pointer is empty afterwards, which is
        // why the layer is built from GetExternalNets().
        InstallExternalNets(std::move(nets));
        // An External Net layer found now is reused; only without one is a free layer taken and
        // given the type and name.
        CLayer* layer = design.FindLayerByType(LT_EXTERNAL_NET);
        if (!layer) {
            layer = design.GetFreeLayer(true);
            if (layer) {
                layer->SetType(LT_EXTERNAL_NET, false);
                layer->SetLyrName("External Net");
            }
        }
        if (!layer) {
            AddLogLine("Not enough layers available.\n", LOG_ERROR);
            return true;
        }
        // Writing the layer is kept out of the undo record. The former setting is put back rather
        // than plain true, so a caller that had recording off keeps it off.
        const bool undo = UndoRecorder().SetUndoRecording(false);
        const bool built = BuildExternalNetLayer(*GetExternalNets(), *layer);
        UndoRecorder().SetUndoRecording(undo);
        return built;
    }
}

// ---- the physical-net section

namespace {

// The next field of a P line: a quoted text (escapes undone) or a blank-separated token.
bool PhyNetNextField(std::string_view line, std::size_t& at, std::string& out, bool quoted)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    // Nothing but blanks left means the field is missing, which ends the scan in ReadPhyNetPoint.
    if (at >= line.size())
        return false;
    if (quoted) {
        if (line[at] != '"')
            return false;
        // ExtractQuoted sees only the rest of the line, so the end it reports is relative to the
        // opening quote and is added to the position.
        std::size_t end = 0;
        out = ExtractQuoted(line.substr(at), &end);
        at += end;
        return true;
    }
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t')
        ++at;
    out = std::string(line.substr(start, at - start));
    return true;
}

// Reads a whole token as hexadecimal with an optional minus, into 32 bits: "-1F" gives -31 and
// "FFFFFFFF" gives -1. A lone minus, a stray character or an overlong token fails and leaves the
// output as it was, so the point keeps its default.
bool PhyNetHex(const std::string& t, int& out)
{
    // Sixteen hexadecimal digits are the most that 64 bits can hold, so the parse below cannot
    // overflow.
    if (t.empty() || t.size() > 16)
        return false;
    std::string_view v = t;
    bool neg = false;
    if (v[0] == '-') {
        neg = true;
        v.remove_prefix(1);
    }
    uint64_t u = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), u, 16);
    if (ec != std::errc() || p != v.data() + v.size())
        return false;
    uint32_t w = static_cast<uint32_t>(u);
    out = static_cast<int32_t>(neg ? 0u - w : w);
    return true;
}

// An empty text or a single blank is stored as 0, the value of a text that was not given.
STRID PhyNetText(const std::string& t) { return t.empty() || t == " " ? 0 : StringId(t); }

// The shape number is the index of the name, compared in any case. An unknown name gives -1, the
// same as a point whose shape was not read.
int PhyNetShapeOfName(const std::string& name)
{
    for (int s = 0; s < 15; ++s)
        if (strcasecmp(CApertureList::ShapeName(s), name.c_str()) == 0)
            return s;
    return -1;
}

}  // namespace

// Fills the point from one P line, field by field in fixed order. False means only that the line
// is no P line; a line that breaks off returns true, with the fields read so far set and the later
// ones at their defaults.
bool ReadPhyNetPoint(CExternalNetPt& pt, CExternalNets& nets, const CLayerTable& table, std::string_view line)
{
    std::size_t at = 0;
    if (line.empty() || line[0] != 'P')
        return false;
    at = 1;
    std::string f;
    // Set before the scan, so that even a bare "P" yields a point with an id, marked as
    // physical-net data.
    pt.uniqueId = static_cast<int>(GetEnvironment().NextUniqueId(false));
    pt.accessPresent = true;
    pt.physicalNet = true;
    // Every field is optional: the scan stops at the first that is missing or does not fit.
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.location.x))
        return true;
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.location.y))
        return true;
    if (!PhyNetNextField(line, at, f, false))
        return true;
    pt.padShape = PhyNetShapeOfName(f.substr(0, 255));
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.padWidth))
        return true;
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.padHeight))
        return true;
    if (!PhyNetNextField(line, at, f, true))
        return true;
    // The layer by its exact name gives the side; an unknown name is the top.
    int side = ExNetTop;
    for (int i = 0; i < table.GetCount(); ++i)
        if (const CLayer* l = table.GetLayer(i); l && l->LyrName == f && !f.empty()) {
            // A layer of a type other than these three, such as a plane, makes the point a through
            // point.
            side = l->Type == LT_TOP   ? ExNetTop
                : l->Type == LT_BOTTOM ? ExNetBottom
                : l->Type == LT_INNER  ? ExNetInner
                                       : ExNetThrough;
            break;
        }
    pt.side = side;
    pt.accessSide = side;
    if (!PhyNetNextField(line, at, f, true))
        return true;
    pt.textA = PhyNetText(f.substr(0, 259));
    if (!PhyNetNextField(line, at, f, true))
        return true;
    pt.textB = PhyNetText(f.substr(0, 259));
    if (!PhyNetNextField(line, at, f, true))
        return true;
    pt.textC = PhyNetText(f.substr(0, 259));
    // Called as soon as the three texts are in, so a line that ends after them is still handled.
    // The exposure, the flags and the access location are not read yet at this moment.
    TakeLegalShortText(nets, pt);
    // The only writer of the section writes this number in hexadecimal, as all the others.
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.numberA))
        return true;
    // Only the first letter counts: "Y", "yes" and "Yes" are true, anything else is false.
    const auto yes = [](const std::string& t) { return !t.empty() && (t[0] == 'Y' || t[0] == 'y'); };
    if (!PhyNetNextField(line, at, f, false))
        return true;
    // Stored inverted: a Y clears the mid-point flag, any other word sets it. A line that ends
    // before this field leaves the flag false.
    pt.accessFlag2 = !yes(f);
    if (!PhyNetNextField(line, at, f, false))
        return true;
    pt.flagA = yes(f);
    if (!PhyNetNextField(line, at, f, false))
        return true;
    pt.flagB = yes(f);
    if (!PhyNetNextField(line, at, f, false))
        return true;
    // The test-point flag starts as true, so a line that stops before this field leaves the point
    // testable.
    pt.accessFlag1 = yes(f);
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.accessLocation.x))
        return true;
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.accessLocation.y))
        return true;
    if (!PhyNetNextField(line, at, f, false) || !PhyNetHex(f, pt.numberB))
        return true;
    return true;
}

// Reads lines until the source ends or a line starts with "$", which is consumed. An N line
// selects the net for the P lines after it. The result counts the nets that are new to the set,
// not the points.
int ReadPhyNetSection(CExternalNets& nets, const CLayerTable& table, const ExNetLineSource& next)
{
    int added = 0;
    CExternalNet* net = nullptr;
    std::string line;
    while (next(line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::string_view t = std::string_view(line).substr(i);
        if (t.empty())
            continue;
        if (t[0] == '$')
            break;
        // The character after the N is checked so that another word starting with N does not
        // switch the net. An N line without a quote selects the net of the empty name.
        if (t[0] == 'N' && t.size() > 1 && (t[1] == ' ' || t[1] == '"')) {
            const std::size_t q = t.find('"');
            const std::string name = q == std::string_view::npos ? std::string() : ExtractQuoted(t.substr(q));
            // AppendNet hands back the existing net for a name already held, so only a grown list
            // shows that a net was added.
            const std::size_t before = nets.Nets().size();
            net = nets.AppendNet(StringId(name));
            if (nets.Nets().size() > before)
                ++added;
        } else if (t[0] == 'P' && net) {
            // P lines ahead of the first N line have no net to go to and are passed over.
            auto pt = std::make_unique<CExternalNetPt>();
            ReadPhyNetPoint(*pt, nets, table, t);
            // The point goes straight to its net, so the set's extents are grown here, and before
            // the move, which leaves pt null.
            nets.GrowExtents(pt->location);
            net->AddPt(std::move(pt));
        }
    }
    return added;
}
