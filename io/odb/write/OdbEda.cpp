// Nets, packages and components of a step: eda/data and the components layers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "fab/PolyItemConvert.h"
#include "geom/Polygon.h"
#include "io/odb/write/OdbExporter.h"
#include "io/odb/write/OdbFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"

namespace {

// Items this close in x and y are one place of a net (0.001 inch).
constexpr int kNetTolerance = 2540;

std::string EdaInch(int64_t units) { return OdbInch(units); }
std::string EdaPt(const TPt<int>& p) { return EdaInch(p.x) + " " + EdaInch(p.y); }

// The kind decides both the sort order within a net and the record form in eda/data: 0 is a point
// (pad or hole), 1 is drawn or raster artwork with a record count, 2 is a polygon written edge by
// edge, and 3 never enters a net.
int EntryKindOf(const CDbItem& item)
{
    switch (item.GetType()) {
    case ITEM_FLASH:
    case ITEM_DRILL:
        return 0;
    case ITEM_DRAW:
    case ITEM_ARC:
        return 1;
    case ITEM_POLY:
        return static_cast<const CDbPoly&>(item).IsRaster() ? 1 : 2;
    default:
        return 3;
    }
}

// The subtraction is done in 64 bits because two int coordinates at opposite ends of the range
// would overflow. A distance of exactly the tolerance still counts as near.
bool Near(const TPt<int>& a, const TPt<int>& b)
{
    return std::llabs(static_cast<int64_t>(a.x) - b.x) <= kNetTolerance &&
           std::llabs(static_cast<int64_t>(a.y) - b.y) <= kNetTolerance;
}

// Counts the edges of an outline, each of which takes one feature number. A corner marked as an
// arc forms a single edge together with the corner after it, so the loop skips that one. Corners
// P0, P1, arc, P2 give two edges: P0 to P1, and the arc ending at P2. The first corner only starts
// the path and adds nothing.
int PolylineEdgeCount(const CDbPoly& poly)
{
    const CPolygon* p = poly.GetOutline();
    if (!p)
        return 0;
    int edges = 0;
    bool havePoint = false;
    for (int i = 0; i < p->GetCount(); ++i) {
        if (p->GetCrn(i).IsArc() && havePoint && i + 1 < p->GetCount()) {
            ++edges;
            ++i;
            continue;
        }
        if (havePoint)
            ++edges;
        havePoint = true;
    }
    return edges;
}

std::string FootprintName(const CFootPrint& fp)
{
    return fp.name.empty() ? "FOOTPRINT" + std::to_string(fp.number) : fp.name;
}

std::string PinName(const CFootPrint& fp, int pin)
{
    // An index outside the footprint gives an empty name and so the numbered fallback, which
    // counts from one: index 0 becomes PIN1. Package and component records both take their pin
    // names from here, which keeps them the same.
    std::string name = pin >= 0 && pin < static_cast<int>(fp.pins.size()) ? fp.pins[pin].GetName() : std::string();
    for (char& c : name)
        if (c == ' ' || c == ';' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return name.empty() ? "PIN" + std::to_string(pin + 1) : name;
}

// Names in records are one word.
std::string Word(std::string s)
{
    for (char& c : s)
        if (c == ' ' || c == ';' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return s.empty() ? "_" : s;
}

}  // namespace

// Brings entries at nearly the same place next to each other, which the run scan in WriteEdaData
// relies on. A single sort with a tolerance in its comparison would not do: x values 0, 2000 and
// 4000 would make the first two and the last two equal but the outer two different, which
// std::sort does not allow. Hence an exact sort, a grouping pass and a second sort by group.
void SortOdbNetEntries(std::vector<CODBNetEntry>& entries)
{
    // Two entries are neighbours in any order, so they keep the order they were added in, whatever
    // their kinds.
    if (entries.size() <= 2)
        return;
    // A total order first; then each entry joins the first group (of its kind) whose first entry
    // lies within the tolerance, and groups keep the place of their first entry.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto loc = [&](std::size_t i) { return entries[i].item ? entries[i].item->GetLocation() : TPt<int>(0, 0); };
    auto total = [&](std::size_t a, std::size_t b) {
        const CODBNetEntry& x = entries[a];
        const CODBNetEntry& y = entries[b];
        const TPt<int> la = loc(a), lb = loc(b);
        if (x.kind != y.kind)
            return x.kind < y.kind;
        if (la.x != lb.x)
            return la.x < lb.x;
        if (la.y != lb.y)
            return la.y < lb.y;
        if (x.pinLink != y.pinLink)
            return x.pinLink < y.pinLink;
        if (x.layer != y.layer)
            return x.layer < y.layer;
        // The index as last key leaves no ties, so the result does not depend on how std::sort
        // treats equal elements.
        return a < b;
    };
    std::sort(order.begin(), order.end(), total);
    std::vector<std::size_t> group(entries.size());
    std::vector<std::size_t> open;  // first entries of the groups still within reach in x
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        const TPt<int> li = loc(i);
        // Entries arrive by rising x within a kind, so a group whose first entry is too far left,
        // or of another kind, can never be joined again. Dropping it keeps the search below short.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](std::size_t g) {
                                      return entries[g].kind != entries[i].kind ||
                                             static_cast<int64_t>(li.x) - loc(g).x > kNetTolerance;
                                  }),
                   open.end());
        std::size_t joined = i;
        // Distance is measured to a group's first entry, not its latest, so groups cannot creep
        // along a row. With equal y, x values 0, 2000 and 4000 give one group of 0 and 2000 and a
        // second that starts at 4000.
        for (std::size_t g : open)
            if (Near(loc(g), li)) {
                joined = g;
                break;
            }
        group[i] = joined;
        if (joined == i)
            open.push_back(i);
    }
    std::vector<std::size_t> rank(entries.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        rank[order[k]] = k;
    // Groups follow the rank of their first entry, and members keep their exact order. Points
    // (0,0), (100,9000) and (200,0) come out as (0,0), (200,0), (100,9000), so the two near ones
    // are now adjacent.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rank[group[a]] != rank[group[b]])
            return rank[group[a]] < rank[group[b]];
        return rank[a] < rank[b];
    });
    std::vector<CODBNetEntry> sorted;
    sorted.reserve(entries.size());
    for (std::size_t i : order)
        sorted.push_back(entries[i]);
    entries.swap(sorted);
}

// Fills the lists whose positions become the numbers in the files: a part's place in its side's
// list is its component number, and a footprint's place in m_packages is its package number. It
// has to run before WriteEdaData and WriteComponents, and the lists must not be reordered between
// them. Parts without a footprint get no number at all.
void CODBExporter::CollectParts(const CLayerTable& table)
{
    m_topParts.clear();
    m_bottomParts.clear();
    m_packages.clear();
    CFootPrintLibrary* library = FindFootPrintLibrary(table);
    for (CBlock* block : table.GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PART)
            continue;
        auto* part = static_cast<CPartBlock*>(block);
        CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part->FootPrintId)) : nullptr;
        if (part->Unassociated || !fp)
            continue;
        (part->Top ? m_topParts : m_bottomParts).push_back(part);
        if (std::find(m_packages.begin(), m_packages.end(), fp) == m_packages.end())
            m_packages.push_back(fp);
    }
}

// Files an item under its net, creating the net on first sight; items of kind 3 give null. The
// returned pointer leads into a vector that later calls may grow, so it must be used before the
// next entry is added.
CODBNetEntry* CODBExporter::AddNetEntry(CDbItem& item, int layer, int feature)
{
    const int kind = EntryKindOf(item);
    if (kind == 3)
        return nullptr;
    const STRID name = static_cast<STRID>(item.GetNet());
    // The size before the push is the index the new net will get, so the map and the list agree.
    auto [it, fresh] = m_netIndex.emplace(name, m_nets.size());
    if (fresh)
        m_nets.push_back(CODBNet{name, {}});
    CODBNetEntry e;
    e.item = &item;
    e.layer = layer;
    e.feature = feature;
    e.kind = kind;
    e.pinLink = item.GetBlockId();
    m_nets[it->second].entries.push_back(e);
    return &m_nets[it->second].entries.back();
}

// Writes the nets, then the packages, and fills m_pinSubnets on the way. WriteComponents reads
// that map to link pins to nets, so this has to run first. The order of the LYR names fixes the
// layer numbers in the FID records, and the order of the SNT records fixes the subnet numbers.
void CODBExporter::WriteEdaData(const CLayerTable& table, const std::string& folder)
{
    std::string out = "HDR\nLYR";
    // Names come from the design, so a layer number of any other table is mapped to the design's
    // first.
    for (int n : m_edaLayers)
        out += " " + GetLayerName(*m_design, &table == m_design ? n : MapToDesignLayer(n));
    out += "\n";

    // Parts by id for the pin look-up: side, index in the side's list.
    std::map<int, std::pair<bool, int>> parts;
    for (int i = 0; i < static_cast<int>(m_topParts.size()); ++i)
        parts.emplace(m_topParts[i]->Id, std::make_pair(true, i));
    for (int i = 0; i < static_cast<int>(m_bottomParts.size()); ++i)
        parts.emplace(m_bottomParts[i]->Id, std::make_pair(false, i));
    auto layerIndex = [&](int layer) {
        auto it = std::find(m_edaLayers.begin(), m_edaLayers.end(), layer);
        return std::to_string(it == m_edaLayers.end() ? -1 : static_cast<int>(it - m_edaLayers.begin()));
    };

    const bool anyNamed = std::any_of(m_nets.begin(), m_nets.end(),
                                      [](const CODBNet& n) { return n.name != 0 && !n.entries.empty(); });
    if (anyNamed) {
        // Names are one word; two nets whose names become the same word get a suffix, never one net.
        std::set<std::string> used{"$NONE$"};
        for (std::size_t j = 0; j < m_nets.size(); ++j) {
            CODBNet& net = m_nets[j];
            if (net.entries.empty())
                continue;
            std::string name = "$NONE$";
            if (net.name) {
                const std::string base = Word(StringPtr(net.name));
                name = base;
                // Nets "A 1" and "A_1" both reduce to "A_1"; the second fails to insert, is tried
                // as "A_1_2" and keeps that if it is free.
                for (int k = 2; !used.insert(name).second; ++k)
                    name = base + "_" + std::to_string(k);
            }
            out += "#NET " + std::to_string(j) + "\nNET " + name + "\n";
            std::vector<CODBNetEntry> sorted = net.entries;
            SortOdbNetEntries(sorted);
            int subnet = 0;
            // The loop has no step of its own: each branch moves k past what it wrote and raises
            // subnet once per SNT record. A branch that missed one would shift the subnet numbers
            // of the pins after it.
            for (std::size_t k = 0; k < sorted.size();) {
                const CODBNetEntry& first = sorted[k];
                if (first.kind == 0) {
                    std::size_t end = k + 1;
                    // One subnet takes the pads and holes of one place that also share a pinLink,
                    // so a pad of a part and a via pad on the same spot stay apart.
                    while (end < sorted.size() && sorted[end].kind == 0 && sorted[end].pinLink == first.pinLink &&
                           Near(sorted[end].item->GetLocation(), first.item->GetLocation()))
                        ++end;
                    std::string snt = "SNT VIA\n";
                    // The first flash of the run decides: a pin of a collected part makes this a
                    // TOP subnet, anything else leaves it a VIA. Drills are passed over, so a run
                    // of drills alone is a VIA.
                    for (std::size_t g = k; g < end; ++g) {
                        CDbItem* item = sorted[g].item;
                        if (item->GetType() != ITEM_FLASH)
                            continue;
                        auto p = parts.find(item->GetBlockId());
                        if (p != parts.end()) {
                            CPartBlock* part =
                                p->second.first ? m_topParts[p->second.second] : m_bottomParts[p->second.second];
                            const int pin = PartPinIndexOfItem(*part, *item);
                            if (pin >= 0)
                                snt = std::string("SNT TOP ") + (p->second.first ? "T " : "B ") +
                                      std::to_string(p->second.second) + " " + std::to_string(pin) + "\n";
                        }
                        break;
                    }
                    out += snt;
                    for (std::size_t g = k; g < end; ++g) {
                        // Each item of the run is noted, not just the one that named the pin, so
                        // the later look-up works whichever of them stands for the pin.
                        m_pinSubnets[sorted[g].item] = {static_cast<int>(j), subnet};
                        // A drill of a pattern tool is a record per primitive.
                        for (int r = 0; r < sorted[g].records; ++r)
                            out += std::string("FID ") + (sorted[g].item->GetType() == ITEM_DRILL ? "H " : "C ") +
                                   layerIndex(sorted[g].layer) + " " + std::to_string(sorted[g].feature + r) + "\n";
                    }
                    ++subnet;
                    k = end;
                } else if (first.kind == 2) {
                    // Feature numbers run on from the entry's first: a polygon with four edges
                    // starting at feature 10 yields four subnets with features 10 to 13.
                    const int edges = PolylineEdgeCount(static_cast<const CDbPoly&>(*first.item));
                    for (int e = 0; e < edges; ++e) {
                        out += "SNT TRC\nFID C " + layerIndex(first.layer) + " " + std::to_string(first.feature + e) +
                               "\n";
                        ++subnet;
                    }
                    ++k;
                } else {
                    for (int r = 0; r < first.records; ++r) {
                        out += "SNT TRC\nFID C " + layerIndex(first.layer) + " " + std::to_string(first.feature + r) +
                               "\n";
                        ++subnet;
                    }
                    ++k;
                }
            }
        }
    }

    CApertureList* apertures = table.GetApertureList();
    for (CFootPrint* fp : m_packages) {
        int64_t pitch = std::numeric_limits<int32_t>::max();
        // Pins sorted by x bound the pitch search: pairs farther apart in x than the best so far stop.
        std::vector<TPt<int>> pins;
        for (const CPin& pin : fp->pins)
            pins.push_back(pin.GetLocation(true));
        std::sort(pins.begin(), pins.end(), [](const TPt<int>& a, const TPt<int>& b) {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        // The sort by x lets the inner loop stop early. For pins at x 0, 10000 and 50000 in a row,
        // the first pair sets the pitch to 10000, and the pairs 50000 and 40000 apart end their
        // loops without a distance being computed.
        for (std::size_t a = 0; a < pins.size(); ++a)
            for (std::size_t b = a + 1; b < pins.size() && pins[b].x - pins[a].x < pitch; ++b) {
                const double d = std::hypot(double(pins[b].x) - pins[a].x, double(pins[b].y) - pins[a].y);
                pitch = std::min<int64_t>(pitch, static_cast<int64_t>(d));
            }
        // A package of fewer than two pins has no pitch; the readers refuse the unsearched maximum.
        if (pins.size() < 2)
            pitch = 0;
        const TRct<int> ext = fp->GetExtents();
        const int xmax = ext.IsEmpty() ? 0 : ext.x2;
        const int ymax = ext.IsEmpty() ? 0 : ext.y2;
        out += "PKG " + Word(FootprintName(*fp)) + " " + EdaInch(pitch) + " 0.000000 0.000000 " + EdaInch(xmax) + " " + EdaInch(ymax) +
               "\nCT\n";
        if (fp->outline.GetCount() > 0)
            out += Contour(fp->outline, false, false);
        else
            out += "RC 0.000000 0.000000 " + EdaInch(xmax) + " " + EdaInch(ymax) + "\n";
        out += "CE\n";
        for (int j = 0; j < static_cast<int>(fp->pins.size()); ++j) {
            const CPin& pin = fp->pins[j];
            const char* mount = "S";
            if (pin.mountType == PIN_MOUNT_THROUGH || pin.mountType == PIN_MOUNT_BLIND)
                mount = "T";
            else if (pin.mountType == PIN_MOUNT_UNKNOWN)
                mount = fp->GetMountType() != 0 ? "T" : "S";
            const TPt<int> at = pin.GetLocation(true);
            out += "PIN " + PinName(*fp, j) + " " + mount + " " + EdaPt(at) + " 0 E " + mount + "\n";
            // A pin without a usable aperture is drawn as a round pad 25400 units wide, which is
            // 0.01 inch, so its CR record carries a radius of 0.005.
            CAperture* ap = apertures && pin.aperture >= 0 ? apertures->GetAperture(pin.aperture) : nullptr;
            const int shape = ap ? ap->GetShapeType() : ApShapeRound;
            const int w = ap ? ap->GetWidth() : 25400;
            const int h = ap ? ap->GetHeight() : 25400;
            // A missing aperture always lands in this branch, which is why the rectangle and
            // outline branches can use ap without a null test.
            if (shape == ApShapeRound)
                out += "CR " + EdaPt(at) + " " + EdaInch(w / 2) + "\n";
            else if (shape == ApShapeSquare)
                out += "SQ " + EdaPt(at) + " " + EdaInch(w / 2) + "\n";
            else if (shape == ApShapeRectangle) {
                // The picture is made when first asked for: its extents are the turned pad's.
                const TRct<int> box = ap->GetGraphic(true) ? ap->GetGraphicExtents() : TRct<int>(0, 0, 0, 0);
                const int bw = box.IsEmpty() ? w : box.x2 - box.x1;
                const int bh = box.IsEmpty() ? h : box.y2 - box.y1;
                out += "RC " + EdaInch(at.x - bw / 2) + " " + EdaInch(at.y - bh / 2) + " " + EdaInch(bw) + " " +
                       EdaInch(bh) + "\n";
            } else {
                // The aperture's outline, one island contour per polygon, moved to the pin.
                std::vector<std::unique_ptr<CDbItem>> items;
                PolyListToItems(items, ap->GetOutline());
                out += "CT\n";
                for (const auto& item : items) {
                    auto* poly = dynamic_cast<CDbPoly*>(item.get());
                    // Clear polygons and outlines with fewer than three corners enclose no copper
                    // to write and are left out of the contour.
                    if (!poly || !poly->GetOutline() || poly->GetOutline()->GetCount() < 3 || poly->IsClear())
                        continue;
                    CPolygon moved(*poly->GetOutline());
                    moved.Offset(at);
                    out += Contour(moved, false, !moved.IsClockwise());
                }
                out += "CE\n";
            }
        }
    }
    Save(folder + "/eda/data", out);
}

// Derives rotation and mirror flag from where the placement sends the footprint's origin and two
// axis points, so it needs no knowledge of how a part stores its angle. For a top part turned a
// quarter counter-clockwise, x goes to (0,1) and y to (-1,0): not reversed, phi is 90, the sign
// flips to -90, and the file gets 270 without mirror.
OdbPlacement OdbComponentPlacement(const CPartBlock& part)
{
    // The footprint's axes as the design places them on the board. A reader turns a package
    // clockwise by the rotation on the top and mirrors it in x before a counter-clockwise turn on
    // the bottom; the mirror flag mirrors once more after the turn.
    constexpr int kArm = 1 << 20;
    const TPt<int> o = PlaceFootprintPoint(part, TPt<int>(0, 0));
    const TPt<int> ex = PlaceFootprintPoint(part, TPt<int>(kArm, 0));
    const TPt<int> ey = PlaceFootprintPoint(part, TPt<int>(0, kArm));
    const double ax = double(ex.x) - o.x, ay = double(ex.y) - o.y;
    const double bx = double(ey.x) - o.x, by = double(ey.y) - o.y;
    // The cross product of the placed axes is negative exactly when the placement mirrors the
    // footprint.
    const bool reversed = ax * by - ay * bx < 0;
    // Placed as R(phi) for a turn, as R(phi) after a mirror in x otherwise.
    const double phi = reversed ? std::atan2(-ay, -ax) : std::atan2(ay, ax);
    // A turn alone is clockwise in the file; a mirrored placement's turn is counter-clockwise.
    double degrees = phi * 180.0 / 3.14159265358979323846;
    if (!reversed)
        degrees = -degrees;
    OdbPlacement out;
    // The flag tells only what differs from the side's usual state: a mirrored part is normal on
    // the bottom and gets no flag there, while an unmirrored one does.
    out.mirror = part.Top ? reversed : !reversed;
    degrees = std::round(degrees * 1000.0) / 1000.0;
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    // The comparison with zero also catches negative zero, which would otherwise be printed with a
    // minus sign.
    if (degrees >= 360.0 || degrees == 0.0)
        degrees = 0.0;
    out.rotation = degrees;
    return out;
}

// Writes one side's components. The package, net and subnet numbers refer to the records of
// eda/data, so CollectParts and WriteEdaData must have run for the same step.
void CODBExporter::WriteComponents(const CLayerTable&, const std::string& folder, bool top)
{
    const std::string layer = folder + "/layers/" + (top ? "comp_+_top" : "comp_+_bot");
    Save(layer + "/features", "\n");
    // Declares attribute 0 as .no_pop; the CMP record of a part that is not populated ends in "0"
    // to refer to it.
    std::string out = "@0 .no_pop\n";
    const std::vector<CPartBlock*>& list = top ? m_topParts : m_bottomParts;
    // The library is reached through the first part's owner, and front() on an empty list is
    // undefined, hence the test.
    CFootPrintLibrary* library = list.empty() ? nullptr : FindFootPrintLibrary(*list.front()->GetOwner());
    for (CPartBlock* part : list) {
        CFootPrint* fp = library ? library->FindFootPrintById(static_cast<int>(part->FootPrintId)) : nullptr;
        auto pkg = std::find(m_packages.begin(), m_packages.end(), fp);
        if (!fp || pkg == m_packages.end())
            continue;
        const auto [r, mirror] = OdbComponentPlacement(*part);
        std::string name = part->GetIPC2581PartName();
        if (name == "<Unknown>")
            name = FootprintName(*fp);
        out += "CMP " + std::to_string(pkg - m_packages.begin()) + " " + EdaPt(part->Location) + " " + OdbFixed(r, 6) +
               (mirror ? " M " : " N ") + Word(part->GetRefDes()) + " " + Word(name) + " ;" + (part->Populate ? "" : "0") + "\n";
        // One TOP record per package pin, also when the part holds fewer pin records; pin records
        // beyond the footprint's pins have no package pin to stand on.
        const int pins = static_cast<int>(fp->pins.size());
        if (PartPinCount(*part) > pins)
            AddLogLine("Part " + part->GetRefDes() + ": " + std::to_string(PartPinCount(*part) - pins) +
                           " pin(s) beyond its footprint's " + std::to_string(pins) + " not written.",
                       1);
        for (int j = 0; j < pins; ++j) {
            // Both numbers stay -1 for a pin that has no item or whose item was given no subnet.
            int net = -1, subnet = -1;
            if (CDbItem* item = PartPinItem(*part, j)) {
                if (auto s = m_pinSubnets.find(item); s != m_pinSubnets.end()) {
                    net = s->second.first;
                    subnet = s->second.second;
                }
            }
            TPt<int> at = part->Location;
            PartPinLocation(*part, j, at);
            out += "TOP " + std::to_string(j) + " " + EdaPt(at) + " " + OdbFixed(r, 6) + (mirror ? " M " : " N ") + std::to_string(net) + " " +
                   std::to_string(subnet) + " " + PinName(*fp, j) + " ;\n";
        }
    }
    Save(layer + "/components", out);
}
