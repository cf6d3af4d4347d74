// One CAD file of a board folder made by bench/cad-set.py, opened as File > Open opens it, against
// the same board's other files:
//   cad_check <cad-file> <board-folder> [--png <worst-layer.png>] [--copper <folder>]
//             [--inner-reversed]
// prints one JSON line: the open's outcome; the pins of the import's parts, each on the net its
// pads carry, against the board's IPC-D-356 (parsed here, not by the program's reader); each copper
// layer flattened against the same layer's Gerber read by the Gerber reader (XOR area, the bound);
// the parts (references, positions) against the position file; the designator texts against the
// places of their parts; the items that lie at the origin; the layer types against layers.tsv, and
// the design's layers with their types. --copper takes the copper Gerbers from
// that folder of the board instead of gerber/ (KiCad's GenCAD carries no zones or arc tracks:
// gerber-gencad/ is its copper); --inner-reversed pairs the design's first inner layer with the
// file's last (KiCad 6's GenCAD numbers its inner layers from the bottom: its INNER1 holds In2.Cu's
// draws on a four-layer board). With a PNG path the copper layer furthest over its bound is drawn: the Gerber grey,
// what the two do not share red. bench/cad_check.py runs it over a set and prints the tables.
// Three imports onto a new design, each as its window opens, one JSON line each:
//   cad_check --hpgl <board-folder> [--pen-mm <size>] <plot>=<gerber> ...   each plot onto a layer of
//             its own (Import HPGL's settings, the first pen of the given size), its area and XOR
//             against the Gerber (paths below the folder)
//   cad_check --dxf <board-folder> <metric 0|1> <file.dxf> <dxf-layer>=<gerber> ...   the named DXF
//             layers each onto a layer of its own, against their Gerbers
//   cad_check --idf <board-folder> <file.emn>   Import IDF with the window's rows as it opens them;
//             every drill of the design's NC layers with its tool's size and plating
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "fab/LayerPolys.h"
#include "io/ReadLosses.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/dxf/read/DxfQuickScan.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/hpgl/HpglImport.h"
#include "io/hpgl/ImportHpglDialog.h"
#include "io/idf/ImportIdfDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "model/UserProp.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "parts/PartShapes.h"
#include "shell/Document.h"
#include "shell/IdfImportCommands.h"
#include "shell/Ports.h"
#include "shell/Startup.h"
#include "shell/WindowDialogs.h"

namespace {

constexpr double kUnitsPerMm = 100000.0;  // 2540000 a inch
// The XOR of a layer is within bound when it fits a band this wide along the Gerber outline: the
// two writers round each coordinate and chord each arc on their own (KiCad's Gerber has 1 nm
// coordinates, the CAD files 0.1 um to 1 um, arcs chorded to 5 um).
constexpr double kBandMm = 0.005;

std::string JsonText(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out + "\"";
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string f;
    while (std::getline(s, f, '\t'))
        out.push_back(f);
    return out;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    std::size_t a = 0;
    while (a < s.size() && s[a] == ' ')
        ++a;
    return s.substr(a);
}

// ---- the board's own records

struct BoardLayer {
    std::string file, name, kind, side;
    int copperOrder = -1;
};

std::vector<BoardLayer> ReadLayers(const std::string& folder)
{
    std::vector<BoardLayer> out;
    std::ifstream in(folder + "/layers.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const auto f = SplitTabs(line);
        if (f.size() < 5)
            continue;
        out.push_back({f[0], f[1], f[2], f[3], std::atoi(f[4].c_str())});
    }
    return out;
}

// One pad record of IPC-D-356: fixed columns (net 4-17, reference 21-26, pin 28-31, access 40-42),
// coordinates after X and Y.
struct IpcPad {
    std::string net, ref, pin;
    double x = 0, y = 0;  // mm
    int access = 0;  // 0 through, 1 top, the largest number of the file bottom
    bool nc = false;
};

std::vector<IpcPad> ReadIpc356(const std::string& path)
{
    std::vector<IpcPad> out;
    std::ifstream in(path);
    std::string line;
    double unit = 0.0254 / 10.0;  // CUST 0: 0.0001 inch
    static const std::regex xy("X([+-]?[0-9]+)Y([+-]?[0-9]+)");
    while (std::getline(in, line)) {
        if (line.rfind("P  UNITS", 0) == 0) {
            if (line.find("CUST 1") != std::string::npos || line.find("SI") != std::string::npos)
                unit = 0.001;
            continue;
        }
        if (line.size() < 42 || line[0] != '3' || line[2] != '7')
            continue;
        IpcPad p;
        p.net = Trim(line.substr(3, 14));
        p.ref = Trim(line.substr(20, 6));
        p.pin = line[26] == '-' ? Trim(line.substr(27, 4)) : "";
        if (p.ref == "VIA" || p.ref.empty() || p.pin.empty())
            continue;
        p.nc = p.net == "N/C" || p.net.empty();
        if (line[38] == 'A')
            p.access = std::atoi(line.substr(39, 2).c_str());
        std::smatch m;
        const std::string tail = line.substr(38);
        if (std::regex_search(tail, m, xy)) {
            p.x = std::atof(m[1].str().c_str()) * unit;
            p.y = std::atof(m[2].str().c_str()) * unit;
        }
        out.push_back(p);
    }
    return out;
}

// 1 top, 2 bottom, 0 either (through) for each (reference, pin).
std::map<std::pair<std::string, std::string>, int> PadSides(const std::vector<IpcPad>& pads)
{
    int bottom = 1;
    for (const IpcPad& p : pads)
        bottom = std::max(bottom, p.access);
    std::map<std::pair<std::string, std::string>, int> out;
    for (const IpcPad& p : pads)
        out[{p.ref, p.pin}] = p.access == 0 ? 0 : p.access == 1 ? 1 : p.access == bottom ? 2 : 0;
    return out;
}

struct PlacedPart {
    std::string ref;
    double x = 0, y = 0;  // mm
    bool top = true;
};

// KiCad's CSV (Ref,Val,Package,PosX,PosY,Rot,Side) or pcb-rnd's XY (RefDes,Description,Value,X,Y,
// rotation,top/bottom).
std::vector<PlacedPart> ReadPositions(const std::string& folder)
{
    std::vector<PlacedPart> out;
    for (const char* name : {"/board-pos.csv", "/board-xy.txt"}) {
        std::ifstream in(folder + name);
        if (!in)
            continue;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || line.rfind("Ref,", 0) == 0)
                continue;
            std::vector<std::string> f;
            std::string cur;
            bool quoted = false;
            for (char c : line) {
                if (c == '"')
                    quoted = !quoted;
                else if (c == ',' && !quoted)
                    f.push_back(cur), cur.clear();
                else
                    cur += c;
            }
            f.push_back(Trim(cur));
            if (f.size() < 7)
                continue;
            PlacedPart p;
            p.ref = f[0];
            p.x = std::atof(f[3].c_str());
            p.y = std::atof(f[4].c_str());
            p.top = f[6].find("bottom") == std::string::npos;
            out.push_back(p);
        }
        break;
    }
    return out;
}

// ---- the import's side

std::map<uint32_t, CDbItem*> ItemsByUid(CLayerTable& design)
{
    std::map<uint32_t, CDbItem*> out;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || !layer->HasStorage() || !layer->IsCopperLayer())
            continue;
        layer->ResetBrowser(true);
        while (CDbItem* item = layer->BrowseNext()) {
            const CPropertyList* props = item->GetPropertyList();
            if (const CUserProp* p = props ? props->Find(UidPropName()) : nullptr)
                out[static_cast<uint32_t>(p->GetInteger())] = item;
        }
    }
    return out;
}

struct ImportPin {
    std::string net;
    bool found = false;  // a pad item of the pin exists
    bool twice = false;  // two pins of the import have this key
};

// The key IPC-D-356 keeps of a pin: 6 characters of the reference, 4 of the pin.
std::pair<std::string, std::string> PinKey(const std::string& ref, const std::string& pin)
{
    return {ref.substr(0, 6), pin.substr(0, 4)};
}

void AddPin(std::map<std::pair<std::string, std::string>, ImportPin>& out,
            const std::pair<std::string, std::string>& key, const ImportPin& pin)
{
    const auto [it, fresh] = out.emplace(key, pin);
    if (!fresh && (it->second.net != pin.net || it->second.found != pin.found))
        it->second.twice = true;
}

// The pads of the copper layers by place, for pins without pad records: a grid of 0.5 mm cells.
class CPadGrid {
public:
    explicit CPadGrid(CLayerTable& design)
    {
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* layer = design.GetLayer(n);
            if (!layer || !layer->HasStorage() || !layer->IsCopperLayer())
                continue;
            layer->ResetBrowser(true);
            while (CDbItem* item = layer->BrowseNext())
                if (item->GetType() == ITEM_FLASH || item->IsPoly())
                    m_cells[Cell(item->GetLocation())].push_back({item, layer->Type});
        }
    }
    // The nearest pad within the distance (the part's side first); its net, "" without one.
    // side: 1 top, 2 bottom, 0 either.
    bool NetAt(const TPt<int>& p, int within, int side, std::string& net) const
    {
        const CDbItem* best = nullptr;
        double bestD = 0;
        const auto c = Cell(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto it = m_cells.find({c.first + dx, c.second + dy});
                if (it == m_cells.end())
                    continue;
                for (const auto& [item, type] : it->second) {
                    const TPt<int> q = item->GetLocation();
                    double d = std::hypot(double(q.x - p.x), double(q.y - p.y));
                    if (d > within)
                        continue;
                    // the other side's pads and pads without a net only when nothing better is there
                    if (side && type != (side == 1 ? LT_TOP : LT_BOTTOM))
                        d += within;
                    if (!item->GetNet())
                        d += 2.0 * within;
                    if (!best || d < bestD)
                        best = item, bestD = d;
                }
            }
        if (!best)
            return false;
        net = best->GetNet() ? StringPtr(static_cast<STRID>(best->GetNet())) : "";
        return true;
    }

private:
    static std::pair<int, int> Cell(const TPt<int>& p)
    {
        constexpr int kCell = 50000;
        return {static_cast<int>(std::floor(p.x / double(kCell))), static_cast<int>(std::floor(p.y / double(kCell)))};
    }
    std::map<std::pair<int, int>, std::vector<std::pair<const CDbItem*, int>>> m_cells;
};

// (reference, pin name) -> the net of the pin's pads: through the part's pin records where it
// has them, else the pad under the pin's placed location.
std::map<std::pair<std::string, std::string>, ImportPin>
ImportPins(CLayerTable& design, const std::map<std::pair<std::string, std::string>, int>& sides, int& partsWithoutNames)
{
    std::map<std::pair<std::string, std::string>, ImportPin> out;
    const auto items = ItemsByUid(design);
    const CPadGrid grid(design);
    partsWithoutNames = 0;
    for (CPartBlock* part : design.GetPartBlocks()) {
        const CFootPrint* fp = PartFootprint(*part);
        const auto& pins = part->GetPins();
        if (!fp || (!pins.empty() && fp->pins.size() != pins.size())) {
            ++partsWithoutNames;
            continue;
        }
        for (std::size_t i = 0; i < fp->pins.size(); ++i) {
            ImportPin pin;
            if (!pins.empty()) {
                for (uint32_t uid : pins[i].uid) {
                    const auto it = uid ? items.find(uid) : items.end();
                    if (it == items.end())
                        continue;
                    pin.found = true;
                    if (it->second->GetNet() && pin.net.empty())
                        pin.net = StringPtr(static_cast<STRID>(it->second->GetNet()));
                }
            } else {
                const auto s = sides.find(PinKey(part->RefDes, fp->pins[i].GetName()));
                const int side = s != sides.end() ? s->second : part->Top ? 1 : 2;
                const TPt<int> at = PlaceFootprintPoint(*part, fp->pins[i].GetLocation(true));
                pin.found = grid.NetAt(at, 2000, side, pin.net);
                if (!pin.found)
                    pin.found = grid.NetAt(PlaceFootprintPoint(*part, fp->pins[i].location), 2000, side, pin.net);
            }
            AddPin(out, PinKey(part->RefDes, fp->pins[i].GetName()), pin);
        }
    }
    return out;
}

struct NetResult {
    int pins = 0, found = 0, right = 0, wrongNet = 0, missing = 0, ncOnNet = 0, ambiguous = 0;
    std::vector<std::string> examples;
};

// A pin is right when its import net is the one most of its IPC-D-356 net's pins have and no
// other IPC-D-356 net takes that import net as its own; a not-connected pin is right on no net,
// alone on its net, or without a pad. IPC-D-356 keeps 6 characters of a reference and 4 of a pin:
// a name that stands for pins of two nets there is left out (counted ambiguous).
NetResult CompareNets(const std::vector<IpcPad>& pads,
                      const std::map<std::pair<std::string, std::string>, ImportPin>& pins)
{
    NetResult r;
    std::map<std::pair<std::string, std::string>, const IpcPad*> byPin;
    std::set<std::pair<std::string, std::string>> ambiguous;
    for (const IpcPad& p : pads) {
        const auto key = std::make_pair(p.ref, p.pin);
        const auto [it, fresh] = byPin.emplace(key, &p);
        if (!fresh && it->second->net != p.net)
            ambiguous.insert(key);
    }
    for (const auto& [key, pin] : pins)
        if (pin.twice && byPin.count(key))
            ambiguous.insert(key);
    for (const auto& key : ambiguous)
        byPin.erase(key);
    r.ambiguous = static_cast<int>(ambiguous.size());
    std::map<std::string, std::map<std::string, int>> votes;
    for (const auto& [key, pad] : byPin) {
        const auto it = pins.find(key);
        if (it != pins.end() && it->second.found && !pad->nc)
            ++votes[pad->net][it->second.net];
    }
    std::map<std::string, int> onNet;  // import net -> pins of the file on it
    for (const auto& [key, pad] : byPin)
        if (const auto it = pins.find(key); it != pins.end() && it->second.found && !it->second.net.empty())
            ++onNet[it->second.net];
    std::map<std::string, std::string> major;  // IPC net -> import net
    std::map<std::string, std::pair<std::string, int>> owner;  // import net -> the IPC net with most pins on it
    for (const auto& [net, v] : votes) {
        const auto best = std::max_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.second < b.second; });
        major[net] = best->first;
        auto& o = owner[best->first];
        if (best->second > o.second)
            o = {net, best->second};
    }
    for (const auto& [key, pad] : byPin) {
        ++r.pins;
        const auto it = pins.find(key);
        if (it == pins.end() || !it->second.found) {
            if (pad->nc) {
                ++r.right;
                continue;
            }
            ++r.missing;
            if (r.examples.size() < 6)
                r.examples.push_back("missing " + key.first + "-" + key.second);
            continue;
        }
        ++r.found;
        const std::string& net = it->second.net;
        bool ok;
        if (pad->nc)
            ok = net.empty() || onNet[net] == 1;
        else
            ok = !net.empty() && major[pad->net] == net && owner[net].first == pad->net;
        if (ok) {
            ++r.right;
        } else {
            if (pad->nc)
                ++r.ncOnNet;
            else
                ++r.wrongNet;
            if (r.examples.size() < 6)
                r.examples.push_back(key.first + "-" + key.second + " on \"" + net + "\", IPC-D-356 \"" + pad->net +
                                     "\"");
        }
    }
    return r;
}

// How a side's position-file places map into the design: design = (sx x + mx, sy y + my), mm.
struct SideMap {
    bool valid = false;
    int sx = 1, sy = 1;
    double mx = 0, my = 0;
};

struct PartResult {
    int expected = 0, imported = 0, matched = 0, placedWithin = 0;
    double worstMm = 0;
    std::vector<std::string> missing, extra;
    std::array<SideMap, 2> map;  // top, bottom
};

// The position file and the import may differ by an origin and the direction of y (and KiCad
// negates x of bottom parts): each side's mapping is the one of four sign choices, with the
// median shift, that leaves the smallest median distance.
PartResult CompareParts(CLayerTable& design, const std::vector<PlacedPart>& placed)
{
    PartResult r;
    r.expected = static_cast<int>(placed.size());
    // a reference given twice (KiCad's microwave board has four parts "POLY") is compared once
    std::map<std::string, const CPartBlock*> parts;
    for (CPartBlock* p : design.GetPartBlocks())
        parts.emplace(p->RefDes, p);
    r.imported = static_cast<int>(design.GetPartBlocks().size());
    std::set<std::string> seen;
    for (const PlacedPart& p : placed) {
        if (seen.insert(p.ref).second && !parts.count(p.ref))
            r.missing.push_back(p.ref);
    }
    for (const auto& [ref, part] : parts)
        if (!seen.count(ref))
            r.extra.push_back(ref);
    for (int side = 0; side < 2; ++side) {
        std::vector<std::pair<const PlacedPart*, const CPartBlock*>> pairs;
        std::set<std::string> paired;
        for (const PlacedPart& p : placed)
            if (p.top == (side == 0) && paired.insert(p.ref).second)
                if (auto it = parts.find(p.ref); it != parts.end())
                    pairs.push_back({&p, it->second});
        if (pairs.empty())
            continue;
        double best = 1e300;
        std::vector<double> bestDist;
        SideMap bestMap;
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2) {
                std::vector<double> dx, dy;
                for (auto& [p, b] : pairs) {
                    dx.push_back(b->Location.x / kUnitsPerMm - sx * p->x);
                    dy.push_back(b->Location.y / kUnitsPerMm - sy * p->y);
                }
                auto median = [](std::vector<double> v) {
                    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
                    return v[v.size() / 2];
                };
                const double mx = median(dx), my = median(dy);
                std::vector<double> d;
                for (std::size_t i = 0; i < dx.size(); ++i)
                    d.push_back(std::hypot(dx[i] - mx, dy[i] - my));
                const double md = median(d);
                if (md < best) {
                    best = md, bestDist = d;
                    bestMap = {true, sx, sy, mx, my};
                }
            }
        r.map[static_cast<std::size_t>(side)] = bestMap;
        for (double d : bestDist) {
            ++r.matched;
            r.placedWithin += d <= 0.01;
            r.worstMm = std::max(r.worstMm, d);
        }
    }
    return r;
}

struct LayerTypeResult {
    std::string kind;
    int expected = 0, found = 0;
};

std::vector<LayerTypeResult> CompareLayerTypes(CLayerTable& design, const std::vector<BoardLayer>& layers)
{
    struct Kind {
        const char* name;
        std::vector<int> types;
        const char* kind;
        const char* side;
    };
    const std::vector<Kind> kinds = {
        {"copper top", {LT_TOP}, "copper", "top"},
        {"copper inner", {LT_INNER, LT_PLANE_NEG, LT_PLANE_POS}, "copper", "inner"},
        {"copper bottom", {LT_BOTTOM}, "copper", "bottom"},
        {"mask top", {LT_MASK_TOP}, "mask", "top"},
        {"mask bottom", {LT_MASK_BOT}, "mask", "bottom"},
        {"silk top", {LT_SILK_TOP}, "silk", "top"},
        {"silk bottom", {LT_SILK_BOT}, "silk", "bottom"},
        {"paste top", {LT_PASTE_TOP}, "paste", "top"},
        {"paste bottom", {LT_PASTE_BOT}, "paste", "bottom"},
        {"drill", {LT_NC}, "drill", nullptr},
    };
    std::vector<LayerTypeResult> out;
    for (const Kind& k : kinds) {
        LayerTypeResult r;
        r.kind = k.name;
        for (const BoardLayer& l : layers)
            r.expected += l.kind == k.kind && (!k.side || l.side == k.side);
        if (std::string(k.kind) == "drill")
            r.expected = r.expected ? 1 : 0;
        for (int n = 0; n < design.GetCount(); ++n)
            if (const CLayer* l = design.GetLayer(n); l && !l->IsUnused())
                r.found += std::count(k.types.begin(), k.types.end(), l->Type) > 0;
        if (std::string(k.kind) == "drill")
            r.found = r.found ? 1 : 0;
        out.push_back(r);
    }
    return out;
}

// ---- designator texts and items at the origin

struct DesignatorResult {
    int refs = 0, refsWithText = 0, texts = 0, within = 0, far = 0;
    double worstMm = 0;
    std::vector<std::string> farExamples, missingExamples;
};

bool InsideBox(const TRct<int>& box, const TPt<int>& p, int margin)
{
    const int x1 = std::min(box.x1, box.x2), x2 = std::max(box.x1, box.x2);
    const int y1 = std::min(box.y1, box.y2), y2 = std::max(box.y1, box.y2);
    return p.x >= x1 - margin && p.x <= x2 + margin && p.y >= y1 - margin && p.y <= y2 + margin;
}

// Each text of the design that reads as a part's reference is a designator: it is in place when it
// lies within one of that reference's parts (its pads and outline) or within 10 mm of one of its
// centres, the position file's places mapped into the design as the parts compare found (the
// import's own place for a part the position file leaves out).
DesignatorResult CompareDesignators(CLayerTable& design, const std::vector<PlacedPart>& placed, const PartResult& parts)
{
    constexpr double kNearMm = 10.0;
    constexpr int kBoxMargin = 10000;  // 0.1 mm
    struct Place {
        std::vector<TRct<int>> boxes;
        std::vector<std::pair<double, double>> centres;  // mm
    };
    std::map<std::string, Place> places;
    std::set<std::string> inFile;
    for (const PlacedPart& p : placed) {
        const SideMap& m = parts.map[p.top ? 0 : 1];
        Place& place = places[p.ref];
        if (!m.valid)
            continue;
        place.centres.push_back({m.sx * p.x + m.mx, m.sy * p.y + m.my});
        inFile.insert(p.ref);
    }
    for (CPartBlock* part : design.GetPartBlocks()) {
        if (part->RefDes.empty())
            continue;
        Place& pl = places[part->RefDes];
        const TRct<int> box = ComputePartExtents(*part);
        if (!box.IsEmpty())
            pl.boxes.push_back(box);
        if (!inFile.count(part->RefDes))
            pl.centres.push_back({part->Location.x / kUnitsPerMm, part->Location.y / kUnitsPerMm});
    }
    DesignatorResult r;
    r.refs = static_cast<int>(places.size());
    std::set<std::string> withText;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->IsUnused() || !layer->HasStorage())
            continue;
        layer->ResetBrowser(true);
        while (CDbItem* item = layer->BrowseNext()) {
            if (item->GetType() != ITEM_TEXT)
                continue;
            const auto* text = dynamic_cast<const CDbText*>(item);
            if (!text || text->GetLines().empty())
                continue;
            const std::string name = Trim(text->GetLines().front());
            const auto it = places.find(name);
            if (it == places.end())
                continue;
            ++r.texts;
            withText.insert(name);
            const TPt<int> at = text->GetLocation();
            bool inside = false;
            for (const TRct<int>& box : it->second.boxes)
                inside = inside || InsideBox(box, at, kBoxMargin);
            double nearest = it->second.centres.empty() ? 1e9 : 1e300;
            for (const auto& [cx, cy] : it->second.centres)
                nearest = std::min(nearest, std::hypot(at.x / kUnitsPerMm - cx, at.y / kUnitsPerMm - cy));
            if (inside || nearest <= kNearMm) {
                ++r.within;
                continue;
            }
            ++r.far;
            r.worstMm = std::max(r.worstMm, nearest);
            if (r.farExamples.size() < 6) {
                char buf[256];
                std::snprintf(buf, sizeof buf, "%s at (%.2f, %.2f) on %s, %.1f mm from its part", name.c_str(),
                              at.x / kUnitsPerMm, at.y / kUnitsPerMm, layer->LyrName.c_str(), nearest);
                r.farExamples.push_back(buf);
            }
        }
    }
    r.refsWithText = static_cast<int>(withText.size());
    for (const auto& [ref, place] : places)
        if (!withText.count(ref) && r.missingExamples.size() < 6)
            r.missingExamples.push_back(ref);
    return r;
}

struct OriginItems {
    std::string layer;
    int type = 0, count = 0;
    std::map<std::string, int> kinds;
};

// Items centred within 1 um of the origin and no larger than 10 mm (a pad, a drill, a text, a
// short draw): what a reader that lost an item's place puts there.
std::vector<OriginItems> ItemsAtOrigin(CLayerTable& design)
{
    constexpr int kNear = 100;
    constexpr long long kSmall = 1000000;
    std::vector<OriginItems> out;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->IsUnused() || !layer->HasStorage())
            continue;
        OriginItems o;
        o.layer = layer->LyrName;
        o.type = layer->Type;
        layer->ResetBrowser(true);
        while (CDbItem* item = layer->BrowseNext()) {
            TPt<int> at;
            if (item->GetType() == ITEM_TEXT) {
                at = item->GetLocation();
            } else {
                const TRct<int> e = item->GetExtents();
                if (e.IsEmpty() || static_cast<long long>(e.x2) - e.x1 > kSmall ||
                    static_cast<long long>(e.y2) - e.y1 > kSmall)
                    continue;
                at = TPt<int>(static_cast<int>((static_cast<long long>(e.x1) + e.x2) / 2),
                              static_cast<int>((static_cast<long long>(e.y1) + e.y2) / 2));
            }
            if (std::abs(at.x) > kNear || std::abs(at.y) > kNear)
                continue;
            ++o.count;
            ++o.kinds[item->GetTypeName()];
        }
        if (o.count)
            out.push_back(o);
    }
    return out;
}

std::string OriginJson(const std::vector<OriginItems>& items)
{
    std::ostringstream j;
    j << "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        j << (i ? ", " : "") << "{\"layer\": " << JsonText(items[i].layer) << ", \"type\": " << items[i].type
          << ", \"count\": " << items[i].count << ", \"items\": {";
        bool first = true;
        for (const auto& [kind, count] : items[i].kinds) {
            j << (first ? "" : ", ") << JsonText(kind) << ": " << count;
            first = false;
        }
        j << "}}";
    }
    j << "]";
    return j.str();
}

std::string DesignatorJson(const DesignatorResult& d)
{
    std::ostringstream j;
    j << "{\"refs\": " << d.refs << ", \"refs_with_text\": " << d.refsWithText << ", \"texts\": " << d.texts
      << ", \"within\": " << d.within << ", \"far\": " << d.far << ", \"worst_mm\": " << d.worstMm
      << ", \"far_examples\": [";
    for (std::size_t i = 0; i < d.farExamples.size(); ++i)
        j << (i ? ", " : "") << JsonText(d.farExamples[i]);
    j << "], \"without_text\": [";
    for (std::size_t i = 0; i < d.missingExamples.size(); ++i)
        j << (i ? ", " : "") << JsonText(d.missingExamples[i]);
    j << "]}";
    return j.str();
}

// ---- copper against Gerber

struct CopperResult {
    std::string name;
    double gerberMm2 = 0, importMm2 = 0, xorMm2 = 0, boundMm2 = 0;
    bool present = false;
};

void AddPolys(QPainterPath& path, const CZandroPolyList& list)
{
    auto addContour = [&](CZandroPEdgeList* c) {
        if (!c || c->IsEmpty())
            return;
        bool first = true;
        for (auto* ln = c->GetFirst(); ln; ln = c->GetEdges().GetNext(ln)) {
            const CZandroPEdge* e = ln->Obj();
            const QPointF p(e->GetStart().x, e->GetStart().y);
            first ? path.moveTo(p) : path.lineTo(p);
            first = false;
            if (e->IsArc()) {
                // the arc in steps of at most 10 degrees
                const double cx = e->GetCenter()->x, cy = e->GetCenter()->y;
                const double a0 = std::atan2(e->GetStart().y - cy, e->GetStart().x - cx);
                double a1 = std::atan2(e->GetEnd().y - cy, e->GetEnd().x - cx);
                const double r = std::hypot(e->GetStart().x - cx, e->GetStart().y - cy);
                double sweep = a1 - a0;
                if (e->IsCW())
                    sweep = sweep >= 0 ? sweep - 2 * std::numbers::pi : sweep;
                else
                    sweep = sweep <= 0 ? sweep + 2 * std::numbers::pi : sweep;
                const int steps = std::max(2, static_cast<int>(std::fabs(sweep) / (std::numbers::pi / 18)));
                for (int k = 1; k < steps; ++k) {
                    const double a = a0 + sweep * k / steps;
                    path.lineTo(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
                }
            }
        }
        path.closeSubpath();
    };
    for (auto* pn = list.GetFirst(); pn; pn = list.GetNext(pn)) {
        CZandroPoly* poly = pn->Obj();
        addContour(poly->GetOutline());
        for (auto* vn = poly->GetFirstVoid(); vn; vn = poly->GetNextVoid(vn))
            addContour(poly->GetVoid(vn));
    }
}

void DrawWorst(const std::string& png, const CZandroPolyList& gerber, const CZandroPolyList& x,
               const std::string& title)
{
    QPainterPath g, d;
    g.setFillRule(Qt::OddEvenFill);
    d.setFillRule(Qt::OddEvenFill);
    AddPolys(g, gerber);
    AddPolys(d, x);
    const QRectF box = g.boundingRect().united(d.boundingRect());
    if (box.isEmpty())
        return;
    const int w = 1600;
    const int h = std::max(200, static_cast<int>(w * box.height() / box.width()));
    QImage image(w, std::min(h, 2400), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = std::min((w - 20) / box.width(), (image.height() - 40) / box.height());
    painter.translate(10, image.height() - 10);
    painter.scale(scale, -scale);
    painter.translate(-box.left(), -box.top());
    painter.fillPath(g, QColor(190, 190, 190));
    painter.fillPath(d, QColor(220, 0, 0));
    // hairlines too, so that thin slivers show at this scale
    painter.setPen(QPen(QColor(220, 0, 0), 0));
    painter.drawPath(d);
    painter.resetTransform();
    painter.setPen(Qt::black);
    painter.drawText(10, 20, QString::fromStdString(title));
    painter.end();
    image.save(QString::fromStdString(png));
}

// The design's copper in stack order: its first top layer, the inner layers in the design's order,
// its first bottom layer. Further top or bottom layers (an import that adds its own beside the
// file's) are not paired: the layer kinds count them.
std::vector<CLayer*> DesignCopper(CLayerTable& design)
{
    CLayer* top = nullptr;
    CLayer* bottom = nullptr;
    std::vector<CLayer*> inner;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l->IsUnused())
            continue;
        if (l->Type == LT_TOP && !top)
            top = l;
        else if (l->Type == LT_BOTTOM && !bottom)
            bottom = l;
        else if (l->Type == LT_INNER || l->Type == LT_PLANE_NEG || l->Type == LT_PLANE_POS)
            inner.push_back(l);
    }
    std::vector<CLayer*> out;
    if (top)
        out.push_back(top);
    out.insert(out.end(), inner.begin(), inner.end());
    if (bottom)
        out.push_back(bottom);
    return out;
}

// The Gerber file flattened as the layer is (read by the program's Gerber reader into a table of
// its own); null when the file cannot be opened.
std::unique_ptr<CZandroPolyList> ReadGerberPolys(CLayerTable& design, const std::string& path)
{
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
    CApertureList exportApertures(true);
    CLayerTable gerberTable(&exportApertures);
    gerberTable.Reset(0);
    gerberTable.InitAllLayers(false);
    CLayer* gbr = gerberTable.GetLayer(0);
    gbr->importFormat = format;
    gbr->SetFile(path.c_str());
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return nullptr;
    SetCurrentLayerTable(&gerberTable);
    CGerberReader reader;
    reader.Read(*source, gbr, nullptr, false, 0, path);
    const PolyListMode mode;
    std::unique_ptr<CZandroPolyList> g = MakePolyList(*gbr, mode, true, 0);
    SetCurrentLayerTable(&design);
    return g ? std::move(g) : std::make_unique<CZandroPolyList>();
}

// The design's layer (none: nothing) against the Gerber file: areas, XOR and its bound; g and x keep
// the Gerber's polygons and the XOR. False when the Gerber cannot be opened.
bool CompareWithGerber(CLayerTable& design, CLayer* mine, const std::string& path, CopperResult& r,
                       std::unique_ptr<CZandroPolyList>& g, std::unique_ptr<CZandroPolyList>& x)
{
    g = ReadGerberPolys(design, path);
    if (!g)
        return false;
    const PolyListMode mode;
    std::unique_ptr<CZandroPolyList> a;
    if (mine) {
        r.present = true;
        a = MakePolyList(*mine, mode, true, 0);
    }
    if (!a)
        a = std::make_unique<CZandroPolyList>();
    x.reset(a->XOR(g.get(), 3));
    const double mm2 = kUnitsPerMm * kUnitsPerMm;
    r.gerberMm2 = g->Area() / mm2;
    r.importMm2 = a->Area() / mm2;
    r.xorMm2 = x ? x->Area() / mm2 : r.gerberMm2 + r.importMm2;
    r.boundMm2 = g->Perimeter(true) / kUnitsPerMm * kBandMm;
    return true;
}

std::vector<CopperResult> CompareCopper(CLayerTable& design, const std::vector<BoardLayer>& layers,
                                        const std::string& folder, const std::string& copperDir, bool innerReversed,
                                        const std::string& png)
{
    std::vector<const BoardLayer*> gerbers;
    for (const BoardLayer& l : layers)
        if (l.kind == "copper")
            gerbers.push_back(&l);
    std::sort(gerbers.begin(), gerbers.end(), [](auto a, auto b) { return a->copperOrder < b->copperOrder; });
    std::vector<CLayer*> copper = DesignCopper(design);
    if (innerReversed && copper.size() > 3)
        std::reverse(copper.begin() + 1, copper.end() - 1);
    std::vector<CopperResult> out;
    double worstRatio = -1;
    std::unique_ptr<CZandroPolyList> worstG, worstX;
    std::string worstTitle;
    for (std::size_t i = 0; i < gerbers.size(); ++i) {
        CopperResult r;
        r.name = gerbers[i]->name;
        // the same position in the stack: top first, bottom last
        CLayer* mine = nullptr;
        if (copper.size() == gerbers.size())
            mine = copper[i];
        else if (i == 0 && !copper.empty() && copper.front()->Type == LT_TOP)
            mine = copper.front();
        else if (i + 1 == gerbers.size() && !copper.empty() && copper.back()->Type == LT_BOTTOM)
            mine = copper.back();
        std::string rel = gerbers[i]->file;
        if (!copperDir.empty() && rel.find('/') != std::string::npos)
            rel = copperDir + rel.substr(rel.find('/'));
        std::unique_ptr<CZandroPolyList> g, x;
        if (!CompareWithGerber(design, mine, folder + "/" + rel, r, g, x)) {
            out.push_back(r);
            continue;
        }
        const double ratio = r.boundMm2 > 0 ? r.xorMm2 / r.boundMm2 : r.xorMm2;
        if (!png.empty() && x && ratio > worstRatio) {
            worstRatio = ratio;
            worstG = std::move(g);
            worstX = std::move(x);
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s: XOR %.3f mm2 (bound %.3f mm2) of %.1f mm2; red: in one only",
                          r.name.c_str(), r.xorMm2, r.boundMm2, r.gerberMm2);
            worstTitle = buf;
        }
        out.push_back(r);
    }
    if (worstG && worstX)
        DrawWorst(png, *worstG, *worstX, worstTitle);
    return out;
}

// The board's IPC-D-356 read by the program's own reader into the design's external nets, each
// point's reference and pin with its net.
std::map<std::pair<std::string, std::string>, ImportPin> ReaderPins(CLayerTable& design, const std::string& path,
                                                                    std::string& outcome)
{
    std::map<std::pair<std::string, std::string>, ImportPin> out;
    const Ipc356Variant v = ImportIPC356(design, path, false);
    const CExternalNets* nets = GetExternalNets();
    if (v == Ipc356Variant::None || !nets) {
        outcome = "not read";
        return out;
    }
    outcome = "read";
    for (const auto& net : nets->Nets())
        for (const auto& pt : net->points) {
            if (!pt->reference || !pt->pin)
                continue;
            ImportPin pin;
            pin.found = true;
            if (net->name)
                pin.net = StringPtr(net->name);
            AddPin(out, PinKey(StringPtr(pt->reference), StringPtr(pt->pin)), pin);
        }
    return out;
}

// ---- imports onto a new design

// What the import said beyond information (and, with information, that too), first of each text,
// and whether a file of the run was marked as read with losses.
std::string LogJson(bool information)
{
    std::ostringstream j;
    j << "\"log\": [";
    std::set<std::string> said;
    for (const tagBXLOG& e : LogEntries())
        if (e.type != LOG_INFORMATION && said.size() < 12 && said.insert(e.text).second)
            j << (said.size() > 1 ? ", " : "") << JsonText(e.text);
    j << "]";
    if (information) {
        j << ", \"information\": [";
        said.clear();
        for (const tagBXLOG& e : LogEntries())
            if (e.type == LOG_INFORMATION && said.size() < 12 && said.insert(e.text).second)
                j << (said.size() > 1 ? ", " : "") << JsonText(e.text);
        j << "]";
    }
    j << ", \"read_with_losses\": " << (AnyFileReadWithLosses() ? "true" : "false");
    return j.str();
}

std::string CopperJson(const CopperResult& c, const std::string& file, long long items)
{
    char buf[768];
    std::snprintf(buf, sizeof buf,
                  "{\"file\": %s, \"layer\": %s, \"present\": %s, \"items\": %lld, \"gerber_mm2\": %.4f, "
                  "\"import_mm2\": %.4f, \"xor_mm2\": %.4f, \"bound_mm2\": %.4f}",
                  JsonText(file).c_str(), JsonText(c.name).c_str(), c.present ? "true" : "false", items, c.gerberMm2,
                  c.importMm2, c.xorMm2, c.boundMm2);
    return buf;
}

// "<left>=<right>" into its two halves (the last '=' splits: file names may hold one).
bool SplitPair(const std::string& arg, std::string& left, std::string& right)
{
    const std::size_t eq = arg.rfind('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == arg.size())
        return false;
    left = arg.substr(0, eq);
    right = arg.substr(eq + 1);
    return true;
}

std::string BaseOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Each plot onto a free layer with Import HPGL's settings as its window opens them.
int RunHpgl(CLayerTable& design, const std::string& folder, std::vector<std::string> pairs)
{
    CImportHPGLDlg window;
    window.OnInitDialog();
    tagHPGLIN settings = window.settings;
    // the plot's own pen as the first pen's size, as a user sets it in the window
    if (pairs.size() >= 2 && pairs[0] == "--pen-mm") {
        const double mm = std::atof(pairs[1].c_str());
        if (mm > 0 && mm < 10)
            settings.PenSizes[0] = static_cast<int>(std::lround(mm * kUnitsPerMm));
        pairs.erase(pairs.begin(), pairs.begin() + 2);
    }
    std::ostringstream j;
    j << "{\"mode\": \"hpgl\", \"pen1_mm\": " << settings.PenSizes[0] / kUnitsPerMm << ", \"layers\": [";
    bool all = true;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::string plot, gerber;
        CopperResult r;
        long long items = 0;
        CLayer* layer = SplitPair(pairs[i], plot, gerber) ? design.GetFreeLayer(true) : nullptr;
        r.name = gerber;
        if (layer) {
            layer->LyrName = BaseOf(plot);
            all = ImportHpgl(plot, design, *layer, settings) && all;
            items = layer->HasStorage() ? layer->CountItems(false, ITEM_LIST_END) : 0;
            std::unique_ptr<CZandroPolyList> g, x;
            CompareWithGerber(design, layer, folder + "/" + gerber, r, g, x);
        } else {
            all = false;
        }
        j << (i ? ", " : "") << CopperJson(r, plot, items);
    }
    j << "], \"origin_items\": " << OriginJson(ItemsAtOrigin(design)) << ", \"imported\": " << (all ? "true" : "false")
      << ", " << LogJson(true) << "}";
    std::printf("%s\n", j.str().c_str());
    return 0;
}

// The named DXF layers each onto a free layer of their own, the drawing's own coordinates kept
// (no placing at the origin), in the file's units.
int RunDxf(CLayerTable& design, const std::string& folder, bool metric, const std::string& file,
           const std::vector<std::string>& pairs)
{
    tagDXFIMPORT settings;
    settings.FileName = file;
    settings.Metric = metric ? 1 : 0;
    settings.PlaceAtOrigin = 0;
    settings.MapAllToCurrent = 0;
    settings.MapByColour = 0;
    std::ostringstream j;
    j << "{\"mode\": \"dxf\", \"file\": " << JsonText(file);
    if (!ScanDXFLayers(file, settings.LayerMap, false)) {
        j << ", \"imported\": false, " << LogJson(true) << "}";
        std::printf("%s\n", j.str().c_str());
        return 1;
    }
    std::vector<std::pair<CLayer*, std::string>> targets;  // design layer, Gerber
    std::vector<std::string> dxfNames;
    for (const std::string& p : pairs) {
        std::string name, gerber;
        if (!SplitPair(p, name, gerber))
            continue;
        const int index = settings.LayerMap.Find(name);
        CLayer* layer = index >= 0 ? design.GetFreeLayer(true) : nullptr;
        if (layer) {
            layer->LyrName = name;
            settings.LayerMap.Assign(index, layer->GetNumber() + 1);
        }
        targets.push_back({layer, gerber});
        dxfNames.push_back(name);
    }
    const bool ok = ImportDXFInto(design, settings);
    j << ", \"imported\": " << (ok ? "true" : "false") << ", \"layers\": [";
    for (std::size_t i = 0; i < targets.size(); ++i) {
        CopperResult r;
        r.name = targets[i].second;
        CLayer* layer = targets[i].first;
        const long long items = layer && layer->HasStorage() ? layer->CountItems(false, ITEM_LIST_END) : 0;
        std::unique_ptr<CZandroPolyList> g, x;
        CompareWithGerber(design, layer, folder + "/" + targets[i].second, r, g, x);
        j << (i ? ", " : "") << CopperJson(r, dxfNames[i], items);
    }
    j << "], \"origin_items\": " << OriginJson(ItemsAtOrigin(design)) << ", " << LogJson(true) << "}";
    std::printf("%s\n", j.str().c_str());
    return 0;
}

// Takes every window as cancelled but Import IDF, which is confirmed as it opens.
class CIdfWindowAsOpened final : public IWindowDialogs {
public:
    bool ShowExportNC(CExportNCDlg&) override { return false; }
    bool ShowImportIdf(CImportIDFDialog& dialog) override
    {
        rows = dialog.rows;
        return true;
    }
    std::vector<CImportIDFDialog::Row> rows;
};

// Import IDF on the new design with the window's rows as it opens them; the rows, every drill of
// the NC layers (mm, tool size, plating 1 plated, 2 not, 0 either) and what each layer holds.
int RunIdf(CLayerTable& design, const std::string& file)
{
    CIdfWindowAsOpened window;
    IWindowDialogs* before = WindowDialogs();
    SetWindowDialogs(&window);
    ImportIdf(design, &file);
    SetWindowDialogs(before);
    std::ostringstream j;
    j << "{\"mode\": \"idf\", \"file\": " << JsonText(file) << ", \"rows\": [";
    for (std::size_t i = 0; i < window.rows.size(); ++i) {
        const CImportIDFDialog::Row& row = window.rows[i];
        j << (i ? ", " : "") << "{\"name\": " << JsonText(row.name) << ", \"layer\": " << JsonText(row.layer)
          << ", \"fill\": " << JsonText(row.fill) << ", \"count\": " << row.count
          << ", \"holes\": " << (row.holes ? "true" : "false") << "}";
    }
    j << "], \"design_layers\": [";
    bool firstLayer = true;
    std::ostringstream holes;
    bool firstHole = true;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* l = design.GetLayer(n);
        if (!l || l->IsUnused())
            continue;
        const long long items = l->HasStorage() ? l->CountItems(false, ITEM_LIST_END) : 0;
        j << (firstLayer ? "" : ", ") << "{\"name\": " << JsonText(l->LyrName) << ", \"type\": " << l->Type
          << ", \"items\": " << items << "}";
        firstLayer = false;
        if (!l->IsNCLayer() || !l->HasStorage())
            continue;
        const CNCToolTable* tools = l->GetNCToolTable();
        l->ResetBrowser(true);
        while (CDbItem* item = l->BrowseNext()) {
            if (item->GetType() != ITEM_DRILL)
                continue;
            const TPt<int> at = item->GetLocation();
            const int usage = tools ? tools->ToolUsage(item->GetTool()) : 0;
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s[%.5f, %.5f, %.5f, %d]", firstHole ? "" : ", ", at.x / kUnitsPerMm,
                          at.y / kUnitsPerMm, item->GetWidth() / kUnitsPerMm, usage);
            holes << buf;
            firstHole = false;
        }
    }
    j << "], \"holes\": [" << holes.str() << "], \"origin_items\": " << OriginJson(ItemsAtOrigin(design)) << ", "
      << LogJson(true) << "}";
    std::printf("%s\n", j.str().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <cad-file> <board-folder> [--png <worst-layer.png>] [--copper <folder>]\n",
                     argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const bool importMode = mode == "--hpgl" || mode == "--dxf" || mode == "--idf";
    if (importMode && (argc < 4 || (mode == "--dxf" && argc < 5))) {
        std::fprintf(stderr, "usage: %s --hpgl <board-folder> <plot>=<gerber> ... | --dxf <board-folder> <metric> "
                     "<file.dxf> <layer>=<gerber> ... | --idf <board-folder> <file.emn>\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1], folder = argv[2];
    std::string png, copperDir;
    bool innerReversed = false;
    for (int i = 3; i < argc && !importMode; ++i) {
        const std::string a = argv[i];
        if (a == "--inner-reversed")
            innerReversed = true;
        else if (a == "--png" && i + 1 < argc)
            png = argv[++i];
        else if (a == "--copper" && i + 1 < argc)
            copperDir = argv[++i];
    }
    // the picture's text needs the font database, which wants an application; no window is shown
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    InstallProgramPorts();
    if (!InitializeProgram())
        return 1;
    CLayerTable& design = *GetLayerTable();
    if (importMode) {
        const std::vector<std::string> rest(argv + 3, argv + argc);
        if (mode == "--hpgl")
            return RunHpgl(design, folder, rest);
        if (mode == "--idf")
            return RunIdf(design, rest.front());
        return RunDxf(design, folder, rest.front() == "1", rest[1],
                      std::vector<std::string>(rest.begin() + 2, rest.end()));
    }
    const DocumentOpen opened = OpenDocumentFile(file, design);
    const char* outcome = opened == DocumentOpen::Opened ? "opened"
        : opened == DocumentOpen::AddedLayer             ? "added layer"
        : opened == DocumentOpen::Refused                ? "refused"
                                                         : "failed";
    std::ostringstream j;
    j << "{\"file\": " << JsonText(file) << ", \"open\": " << JsonText(outcome);
    // what the import said beyond information, first of each text
    j << ", " << LogJson(false);
    if (opened != DocumentOpen::Opened) {
        j << "}";
        std::printf("%s\n", j.str().c_str());
        return 1;
    }
    const std::vector<BoardLayer> layers = ReadLayers(folder);

    int unnamed = 0;
    const std::vector<IpcPad> pads = ReadIpc356(folder + "/board.d356");
    const auto pins = ImportPins(design, PadSides(pads), unnamed);
    const NetResult nets = CompareNets(pads, pins);
    j << ", \"nets\": {\"pins\": " << nets.pins << ", \"found\": " << nets.found << ", \"right\": " << nets.right
      << ", \"wrong_net\": " << nets.wrongNet << ", \"nc_on_net\": " << nets.ncOnNet
      << ", \"missing\": " << nets.missing << ", \"ambiguous\": " << nets.ambiguous
      << ", \"parts_without_pin_names\": " << unnamed << ", \"examples\": [";
    for (std::size_t i = 0; i < nets.examples.size(); ++i)
        j << (i ? ", " : "") << JsonText(nets.examples[i]);
    j << "]}";

    const std::vector<PlacedPart> placed = ReadPositions(folder);
    const PartResult parts = CompareParts(design, placed);
    j << ", \"parts\": {\"expected\": " << parts.expected << ", \"imported\": " << parts.imported
      << ", \"matched\": " << parts.matched << ", \"within_0.01mm\": " << parts.placedWithin
      << ", \"worst_mm\": " << parts.worstMm << ", \"missing\": [";
    for (std::size_t i = 0; i < parts.missing.size() && i < 8; ++i)
        j << (i ? ", " : "") << JsonText(parts.missing[i]);
    j << "], \"extra\": [";
    for (std::size_t i = 0; i < parts.extra.size() && i < 8; ++i)
        j << (i ? ", " : "") << JsonText(parts.extra[i]);
    j << "]}";

    j << ", \"designators\": " << DesignatorJson(CompareDesignators(design, placed, parts));
    j << ", \"origin_items\": " << OriginJson(ItemsAtOrigin(design));
    j << ", \"layer_types\": [";
    const auto types = CompareLayerTypes(design, layers);
    for (std::size_t i = 0; i < types.size(); ++i)
        j << (i ? ", " : "") << "{\"kind\": " << JsonText(types[i].kind) << ", \"expected\": " << types[i].expected
          << ", \"found\": " << types[i].found << "}";
    j << "], \"design_layers\": [";
    bool firstLayer = true;
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* l = design.GetLayer(n); l && !l->IsUnused()) {
            j << (firstLayer ? "" : ", ") << "{\"name\": " << JsonText(l->LyrName) << ", \"type\": " << l->Type << "}";
            firstLayer = false;
        }
    j << "], \"copper\": [";
    const auto copper = CompareCopper(design, layers, folder, copperDir, innerReversed, png);
    for (std::size_t i = 0; i < copper.size(); ++i) {
        const CopperResult& c = copper[i];
        char buf[512];
        std::snprintf(
            buf, sizeof buf,
            "%s{\"layer\": %s, \"present\": %s, \"gerber_mm2\": %.4f, \"import_mm2\": %.4f, \"xor_mm2\": %.4f, "
            "\"bound_mm2\": %.4f}",
            i ? ", " : "", JsonText(c.name).c_str(), c.present ? "true" : "false", c.gerberMm2, c.importMm2, c.xorMm2,
            c.boundMm2);
        j << buf;
    }
    j << "]";

    // last: it installs the reader's nets in the design
    std::string read;
    const auto readerPins = ReaderPins(design, folder + "/board.d356", read);
    const NetResult byReader = CompareNets(pads, readerPins);
    j << ", \"ipc356_reader\": {\"outcome\": " << JsonText(read) << ", \"pins\": " << byReader.pins
      << ", \"right\": " << byReader.right << ", \"wrong_net\": " << byReader.wrongNet
      << ", \"nc_on_net\": " << byReader.ncOnNet << ", \"missing\": " << byReader.missing << ", \"examples\": [";
    for (std::size_t i = 0; i < byReader.examples.size(); ++i)
        j << (i ? ", " : "") << JsonText(byReader.examples[i]);
    j << "]}}";
    std::printf("%s\n", j.str().c_str());
    return 0;
}
