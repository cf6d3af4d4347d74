// One CAD file of a board folder made by bench/cad-set.py, opened as File > Open opens it, against
// the same board's other files:
//   cad_check <cad-file> <board-folder> [--png <worst-layer.png>] [--copper <folder>]
//             [--inner-reversed]
// prints one JSON line: the open's outcome; the pins of the import's parts, each on the net its
// pads carry, against the board's IPC-D-356 (parsed here, not by the program's reader); each copper
// layer flattened against the same layer's Gerber read by the Gerber reader (XOR area, the bound);
// the parts (references, positions) against the position file; the layer types against
// layers.tsv, and the design's layers with their types. --copper takes the copper Gerbers from
// that folder of the board instead of gerber/ (KiCad's GenCAD carries no zones or arc tracks:
// gerber-gencad/ is its copper); --inner-reversed pairs the design's first inner layer with the
// file's last (KiCad 6's GenCAD numbers its inner layers from the bottom: its INNER1 holds In2.Cu's
// draws on a four-layer board). With a PNG path the copper layer furthest over its bound is drawn: the Gerber grey,
// what the two do not share red. bench/cad_check.py runs it over a set and prints the tables.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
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
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "fab/LayerPolys.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPEdge.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/PartBlock.h"
#include "model/UserProp.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "parts/Footprints.h"
#include "parts/PartShapes.h"
#include "shell/Document.h"
#include "shell/Ports.h"
#include "shell/Startup.h"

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
        const tagFOOTPRINT* fp = PartFootprint(*part);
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
                const auto s = sides.find(PinKey(part->RefDes, fp->pins[i].name));
                const int side = s != sides.end() ? s->second : part->Top ? 1 : 2;
                const TPt<int> at = PlaceFootprintPoint(*part, fp->pins[i].Placed());
                pin.found = grid.NetAt(at, 2000, side, pin.net);
                if (!pin.found)
                    pin.found = grid.NetAt(PlaceFootprintPoint(*part, fp->pins[i].location), 2000, side, pin.net);
            }
            AddPin(out, PinKey(part->RefDes, fp->pins[i].name), pin);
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

struct PartResult {
    int expected = 0, imported = 0, matched = 0, placedWithin = 0;
    double worstMm = 0;
    std::vector<std::string> missing, extra;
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
                if (md < best)
                    best = md, bestDist = d;
            }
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
    auto format = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    format->formatFlags |= kFmtOwnCopy;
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
        CApertureList exportApertures(true);
        CLayerTable gerberTable(&exportApertures);
        gerberTable.Reset(0);
        gerberTable.InitAllLayers(false);
        CLayer* gbr = gerberTable.GetLayer(0);
        std::string rel = gerbers[i]->file;
        if (!copperDir.empty() && rel.find('/') != std::string::npos)
            rel = copperDir + rel.substr(rel.find('/'));
        const std::string path = folder + "/" + rel;
        gbr->importFormat = format;
        gbr->SetFile(path.c_str());
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        if (!source) {
            out.push_back(r);
            continue;
        }
        SetCurrentLayerTable(&gerberTable);
        CGerberReader reader;
        reader.Read(*source, gbr, nullptr, false, 0, path);
        const PolyListMode mode;
        std::unique_ptr<CZandroPolyList> g = MakePolyList(*gbr, mode, true, 0);
        SetCurrentLayerTable(&design);
        std::unique_ptr<CZandroPolyList> a;
        if (mine) {
            r.present = true;
            a = MakePolyList(*mine, mode, true, 0);
        }
        if (!a)
            a = std::make_unique<CZandroPolyList>();
        if (!g)
            g = std::make_unique<CZandroPolyList>();
        std::unique_ptr<CZandroPolyList> x(a->XOR(g.get(), 3));
        const double mm2 = kUnitsPerMm * kUnitsPerMm;
        r.gerberMm2 = g->Area() / mm2;
        r.importMm2 = a->Area() / mm2;
        r.xorMm2 = x ? x->Area() / mm2 : r.gerberMm2 + r.importMm2;
        r.boundMm2 = g->Perimeter(true) / kUnitsPerMm * kBandMm;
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <cad-file> <board-folder> [--png <worst-layer.png>] [--copper <folder>]\n",
                     argv[0]);
        return 2;
    }
    const std::string file = argv[1], folder = argv[2];
    std::string png, copperDir;
    bool innerReversed = false;
    for (int i = 3; i < argc; ++i) {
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
    const DocumentOpen opened = OpenDocumentFile(file, design);
    const char* outcome = opened == DocumentOpen::Opened ? "opened"
        : opened == DocumentOpen::AddedLayer             ? "added layer"
        : opened == DocumentOpen::Refused                ? "refused"
                                                         : "failed";
    std::ostringstream j;
    j << "{\"file\": " << JsonText(file) << ", \"open\": " << JsonText(outcome);
    // what the import said beyond information, first of each text
    j << ", \"log\": [";
    std::set<std::string> said;
    for (const tagBXLOG& e : LogEntries())
        if (e.type != LOG_INFORMATION && said.size() < 12 && said.insert(e.text).second)
            j << (said.size() > 1 ? ", " : "") << JsonText(e.text);
    j << "]";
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

    const PartResult parts = CompareParts(design, ReadPositions(folder));
    j << ", \"parts\": {\"expected\": " << parts.expected << ", \"imported\": " << parts.imported
      << ", \"matched\": " << parts.matched << ", \"within_0.01mm\": " << parts.placedWithin
      << ", \"worst_mm\": " << parts.worstMm << ", \"missing\": [";
    for (std::size_t i = 0; i < parts.missing.size() && i < 8; ++i)
        j << (i ? ", " : "") << JsonText(parts.missing[i]);
    j << "], \"extra\": [";
    for (std::size_t i = 0; i < parts.extra.size() && i < 8; ++i)
        j << (i ? ", " : "") << JsonText(parts.extra[i]);
    j << "]}";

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
