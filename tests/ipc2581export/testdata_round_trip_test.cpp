// Real boards of the shared test data (the IPC-2581 consortium cases), opened as the program
// opens them (read, built, written as a design and read by the design reader), exported in every
// revision and both units and read back: the same layers, as many features on each as the design
// holds, every file well-formed. Skipped when the test data is absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SectionFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/ImportedPartsBuild.h"
#include "assembly/parts/PartRecord.h"
#include "appsvc/StrokeFont.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "fab/LayerPolys.h"
#include "io/ipc2581/write/FeatureSection.h"
#include "io/ipc2581/write/Ipc2581Sections.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "io/nc/NcImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "layers/LayerTypes.h"
#include "libs/gencad/Ambery.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/odb/Quenby.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/writer/Kelvane.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "netlist/external/ExternalNets.h"
#include "netlist/ipc356/IpcImport.h"
#include "platform/Clock.h"
#include "platform/archive/Archive.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Parts.h"
#include "pxdb/PhyNets.h"
#include "support/GerberLayerFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string WholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string FirstStep(const std::string& text)
{
    std::smatch m;
    static const std::regex step("<Step name=\"([^\"]+)\"");
    return std::regex_search(text, m, step) ? m[1].str() : std::string();
}

// XML text as written, its five entities undone.
std::string Unescaped(std::string text)
{
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, std::strlen(from), to);
    return text;
}

using NetPins = std::map<std::string, std::multiset<std::string>>;

// The logical nets of an IPC-2581 file: per net its pins as "component pin" (PinRef and
// LogicalNetPin alike); nets without pins are left out.
NetPins FileLogicalNets(const std::string& text)
{
    // A scan, not one pattern over a whole net: std::regex recurses per character and a ground
    // net of a large board overflows the stack.
    NetPins out;
    static const std::regex netName("\\bname=\"([^\"]*)\"");
    static const std::regex pinName("\\bpin=\"([^\"]*)\"");
    static const std::regex component("\\bcomponentRef=\"([^\"]*)\"");
    auto attribute = [](const std::string& tag, const std::regex& which) {
        std::smatch m;
        return std::regex_search(tag, m, which) ? Unescaped(m[1].str()) : std::string();
    };
    for (std::size_t at = text.find("<LogicalNet "); at != std::string::npos; at = text.find("<LogicalNet ", at + 1)) {
        const std::size_t head = text.find('>', at);
        if (head == std::string::npos)
            break;
        const std::string name = attribute(text.substr(at, head - at), netName);
        std::size_t end = text[head - 1] == '/' ? head : text.find("</LogicalNet>", head);
        if (end == std::string::npos)
            end = text.size();
        std::multiset<std::string> pins;
        for (std::size_t p = text.find('<', head); p != std::string::npos && p < end; p = text.find('<', p + 1)) {
            const bool pinRef = text.compare(p, 8, "<PinRef ") == 0, netPin = text.compare(p, 15, "<LogicalNetPin ") == 0;
            if (!pinRef && !netPin)
                continue;
            const std::size_t close = text.find('>', p);
            const std::string tag = text.substr(p, close - p);
            pins.insert(attribute(tag, component) + " " + attribute(tag, pinName));
        }
        if (!pins.empty())
            out[name].insert(pins.begin(), pins.end());
    }
    return out;
}

// What two sets of nets differ in, a line per net, at most the first 20 lines; empty when alike.
std::string NetPinsDifference(const NetPins& got, const NetPins& want)
{
    std::vector<std::string> lines;
    auto pins = [](const std::multiset<std::string>& p) {
        std::string out;
        for (const std::string& each : p)
            out += (out.empty() ? "" : ", ") + each;
        return out;
    };
    std::set<std::string> names;
    for (const auto& [name, p] : got)
        names.insert(name);
    for (const auto& [name, p] : want)
        names.insert(name);
    std::size_t count = 0;
    for (const std::string& name : names) {
        const auto g = got.find(name), w = want.find(name);
        if (g != got.end() && w != want.end() && g->second == w->second)
            continue;
        ++count;
        if (lines.size() < 20)
            lines.push_back(name + ": got {" + (g != got.end() ? pins(g->second) : "-") + "} want {" +
                            (w != want.end() ? pins(w->second) : "-") + "}");
    }
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    if (count > 0)
        out += std::to_string(count) + " of " + std::to_string(names.size()) + " nets differ\n";
    return out;
}

// The nets of a GenCAD file's SIGNALS section: per signal its NODE lines as "component pin".
NetPins GenCadSignals(const std::string& text)
{
    NetPins out;
    std::istringstream in(text);
    std::string line, signal;
    bool inside = false;
    static const std::regex quoted("\"([^\"]*)\"|(\\S+)");
    auto words = [](const std::string& l) {
        std::vector<std::string> w;
        for (auto m = std::sregex_iterator(l.begin(), l.end(), quoted); m != std::sregex_iterator(); ++m)
            w.push_back((*m)[1].matched ? (*m)[1].str() : (*m)[2].str());
        return w;
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "$SIGNALS")
            inside = true;
        else if (line == "$ENDSIGNALS")
            inside = false;
        else if (inside) {
            const std::vector<std::string> w = words(line);
            if (w.size() >= 2 && w[0] == "SIGNAL")
                signal = w[1];
            else if (w.size() >= 3 && w[0] == "NODE")
                out[signal].insert(w[1] + " " + w[2]);
        }
    }
    return out;
}

// The nets of a design's part pins: per net of a pin's pad its pins as "component pin"; pins
// without a pad or whose pad has no net are left out.
NetPins DesignPinNets(const CLayerTable& design)
{
    NetPins out;
    for (const CPartBlock* part : design.GetPartBlocks())
        for (int i = 0; part && i < PartPinCount(*part); ++i) {
            const CDbItem* pad = PartPinItem(*part, i);
            const char* pin = PartPinName(*part, i);
            if (pad && pin && pad->GetNet())
                out[StringPtr(static_cast<STRID>(pad->GetNet()))].insert(part->GetRefDes() + " " + pin);
        }
    return out;
}

// The physical-net points of an IPC-2581 file's step as "net layer x y" in database units.
std::vector<std::string> FilePhyNetPoints(const std::string& path, const std::string& step, std::string& log)
{
    std::vector<std::string> out;
    TList<pxdb::CPcbDomain*> domains;
    if (!ParseOffspringFile(domains, path.c_str(), step.c_str(), false, false, nullptr))
        log += "refused\n";
    for (pxdb::CPcbDomain* d : domains) {
        if (d->GetHostInfo())
            for (const pxdb::CPhyNetGroup& g : d->GetHostInfo()->GetPhyNetGroups())
                for (const pxdb::CPhyNet& n : g.nets)
                    for (const pxdb::CPhyNetPoint& p : n.points)
                        out.push_back(std::string(StringPtr(n.name)) + " " + StringPtr(p.layerRef) + " " +
                                      std::to_string(p.x) + " " + std::to_string(p.y));
        delete d;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A part as "designator package side", its angle in [0, 360000) and its location.
struct PlacedPart {
    std::string what;
    long long angle = 0;
    TPt<int> at;
    std::string Text() const
    {
        return what + " " + std::to_string(angle) + " at " + std::to_string(at.x) + " " + std::to_string(at.y);
    }
};

PlacedPart MakePlacedPart(const std::string& refDes, const std::string& package, bool top, long long angle, TPt<int> at)
{
    angle %= 360000;
    if (angle < 0)
        angle += 360000;
    return PlacedPart{refDes + " " + package + (top ? " top" : " bottom"), angle, at};
}

// The file writes angles with two decimals: a part comes back within half their last digit, and
// within the rounding of the file's last length digit.
bool SamePlacement(const PlacedPart& a, const PlacedPart& b)
{
    long long turn = std::abs(a.angle - b.angle);
    turn = std::min(turn, 360000 - turn);
    return a.what == b.what && turn <= 5 && std::abs(a.at.x - b.at.x) <= 1 && std::abs(a.at.y - b.at.y) <= 1;
}

// The parts of a design that have a footprint (the others are no Component), by designator.
std::map<std::string, PlacedPart> DesignParts(CLayerTable& design)
{
    std::map<std::string, PlacedPart> out;
    for (CPartBlock* part : design.GetPartBlocks())
        if (const CFootPrint* fp = part ? PartFootprint(*part) : nullptr)
            out[part->GetRefDes()] = MakePlacedPart(part->GetRefDes(), fp->name, part->Top, part->Placement.GetAngle(),
                                                    part->Location);
    return out;
}

// Features per layer name of the file's step.
std::map<std::string, int> LayerFeatureCounts(const std::string& path, const std::string& step, std::string& log)
{
    std::map<std::string, int> out;
    TList<pxdb::CPcbDomain*> domains;
    if (!ParseOffspringFile(domains, path.c_str(), step.c_str(), false, false, nullptr))
        log += "refused\n";
    for (pxdb::CPcbDomain* d : domains) {
        for (auto it = d->GetFirstLogEntry(); it; ++it)
            log += std::string(StringPtr(*it)) + "\n";
        std::map<int, std::string> names;
        for (int n = 1; n <= d->GetLayerCount(); ++n)
            names[n] = StringPtr(d->GetLayer(n)->GetName());
        for (const auto& [n, name] : names)
            out[name];
        pxdb::CFilteredIter it(d);
        for (it(); it.Get(); ++it) {
            const std::string cls = it.Get()->GetClassName();
            auto name = names.find(it.Get()->GetLayer());
            if ((cls == "CPrimitive" || cls == "CPolygon") && name != names.end())
                ++out[name->second];
        }
        delete d;
    }
    return out;
}

// The exported file opened again as the program opens it, into a table of its own over the given
// aperture list; null when refused.
std::unique_ptr<CLayerTable> OpenExported(const std::string& path, CApertureList& apertures)
{
    TList<pxdb::CPcbDomain*> domains;
    const bool read = ParseOffspringFile(domains, path.c_str(), "export", false, false, nullptr);
    pxdb::CPcbDomain* d = read && !domains.IsEmpty() ? domains.GetHead()->value : nullptr;
    bool written = false;
    const std::string design = path + ".prdx";
    if (d) {
        d->PostLoadFixup();
        written = EmitBXD(d, design.c_str(), nullptr);
    }
    for (pxdb::CPcbDomain* each : domains)
        delete each;
    if (!written)
        return nullptr;
    auto table = std::make_unique<CLayerTable>(&apertures);
    table->Reset(0);
    table->InitAllLayers(false);
    CDesignFileContext ctx(table.get());
    if (ReadDesignText(ctx, WholeFile(design) + "$LogData\n$End\n") != 1)
        return nullptr;
    return table;
}

class TestdataRoundTrip : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        m_clock.Set(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
        SetClock(&m_clock);
        LoadStrokeFonts(PRADELIX_TEST_DATA "/../../resources");
    }
    void TearDown() override
    {
        SetGetApPropertiesCallback(nullptr);
        SetGetApShapeNameCallback(nullptr);
        SetClock(nullptr);
        SectionTest::TearDown();
    }
    // The file opened into the fixture's design; false when the reader or the design reader
    // refused it.
    bool Open(const std::string& kind, const std::string& path)
    {
        TList<pxdb::CPcbDomain*> domains;
        bool read = false;
        if (kind == "ipc2581")
            read = ParseOffspringFile(domains, path.c_str(), FirstStep(WholeFile(path)).c_str(), false, false, nullptr);
        else if (kind == "gencad")
            read = ParseGenCADFile(domains, path.c_str(), false);
        else {
            // A job of several steps: its first.
            SetOdbStepChooser([](const std::vector<std::string>&) { return std::optional<int>(0); });
            read = ParseODBFile(domains, path.c_str(), nullptr, false, true, false);
            SetOdbStepChooser({});
        }
        if (!read || domains.IsEmpty()) {
            for (pxdb::CPcbDomain* each : domains)
                delete each;
            return false;
        }
        pxdb::CPcbDomain* d = domains.GetHead()->value;
        d->PostLoadFixup();
        const std::string design = m_folder.Path() + "/opened.prdx";
        // As the program's import front ends: without the aperture callbacks the design writer
        // writes apertures and pad shapes without their parameters, and says so.
        SetApertureCallbacks();
        const long checks = GetLogAssumeCount();
        const bool written = EmitBXD(d, design.c_str(), nullptr);
        EXPECT_EQ(GetLogAssumeCount(), checks) << "the design writer's internal checks failed";
        for (pxdb::CPcbDomain* each : domains)
            delete each;
        if (!written)
            return false;
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        CDesignFileContext ctx(m_design);
        if (ReadDesignText(ctx, WholeFile(design) + "$LogData\n$End\n") != 1)
            return false;
        // The open ends with the job's parts associated with their pads.
        BuildImportedParts(*m_design, kind == "ipc2581" ? ImportedJob::Ipc2581
                                      : kind == "gencad" ? ImportedJob::GenCad
                                                         : ImportedJob::Odb);
        return true;
    }

    // The fixture's design exported in every revision and unit and read back: every layer with
    // items comes back with as many features.
    void ExpectRoundTrip(bool lint)
    {
        // The design's side: items per named layer, a filled polygon's voids each one more (the
        // reader keeps them as polygons of their own). The profile layer is the Step's Profile.
        std::map<std::string, int> items;
        for (int n = 0; n < m_design->GetCount(); ++n) {
            CLayer* layer = m_design->GetLayer(n);
            // The external nets' layer is no feature layer: its points are the physical nets.
            if (!layer || layer->GetSlotCount() == 0 || IsProfileLayer(layer) || layer->Type == LT_EXTERNAL_NET)
                continue;
            int count = 0;
            layer->ResetBrowser(true);
            while (CDbItem* item = layer->BrowseNext()) {
                // A mill path is one feature per sub-path of its cut path.
                if (item->GetType() == ITEM_MILL_PATH || item->GetType() == ITEM_MILL_CIRCLE) {
                    count += MillPathFeatureCount(*item);
                    continue;
                }
                ++count;
                if (item->IsRasterPoly())
                    count += static_cast<const CDbPoly*>(item)->GetVoidCount();
                // A text is written as its strokes.
                if (item->GetType() == ITEM_TEXT) {
                    const auto* text = static_cast<const CDbText*>(item);
                    auto strokes = StrokeTextToLayer(*text, text->GetLocation(), text->GetDCodeValue(), m_design);
                    count += (strokes ? static_cast<int>(strokes->GetSlotCount()) : 0) - 1;
                }
            }
            if (count > 0)
                items[layer->GetName()] = count;
        }
        m_parts = DesignParts(*m_design);
        for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
            for (bool metric : {true, false}) {
                SCOPED_TRACE(testing::Message() << "revision " << revision << (metric ? " mm" : " inch"));
                CIpc2581Options options = DefaultOptions();
                options.revision = revision;
                options.metric = metric;
                const std::string path = m_folder.Path() + "/export.xml";
                COffspringExporter exporter(options);
                exporter.RunForDesign(path, m_design);
                std::string log;
                const std::map<std::string, int> back = LayerFeatureCounts(path, "export", log);
                for (const auto& [layer, count] : items) {
                    SCOPED_TRACE(layer);
                    auto found = back.find(layer);
                    ASSERT_NE(found, back.end()) << log;
                    EXPECT_EQ(found->second, count) << log;
                }
                ExpectSameLayers(path, metric ? 1 : 0.254, log);
                // Pin by pin the nets the board came with; point by point its external nets.
                if (m_logicalNets) {
                    const std::string difference = NetPinsDifference(FileLogicalNets(WholeFile(path)), *m_logicalNets);
                    if (m_pinsKnownMissing)
                        EXPECT_NE(difference, "") << "mended (" << m_pinsKnownMissing << "): drop the known difference";
                    else
                        EXPECT_EQ(difference, "");
                }
                if (m_externalPoints) {
                    EXPECT_EQ(FilePhyNetPoints(path, "export", log), *m_externalPoints) << log;
                }
                if (lint) {
                    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
                }
            }
        }
    }

    // Each layer with items flattened (band route) against the same layer of the file opened
    // again: the area of their difference at most the layer's perimeter times the file's resolution.
    void ExpectSameLayers(const std::string& path, double resolution, const std::string& log)
    {
        CApertureList apertures(false);
        std::unique_ptr<CLayerTable> back = OpenExported(path, apertures);
        ASSERT_NE(back, nullptr) << log;
        for (int n = 0; n < m_design->GetCount(); ++n) {
            CLayer* layer = m_design->GetLayer(n);
            if (!layer || layer->GetSlotCount() == 0 || IsProfileLayer(layer) || layer->IsNCLayer() ||
                layer->Type == LT_EXTERNAL_NET)
                continue;
            SCOPED_TRACE(layer->GetName());
            CLayer* other = nullptr;
            for (int m = 0; m < back->GetCount() && !other; ++m)
                if (back->GetLayer(m) && std::string(back->GetLayer(m)->GetName()) == layer->GetName())
                    other = back->GetLayer(m);
            ASSERT_NE(other, nullptr) << log;
            std::unique_ptr<CZandroPolyList> mine = MakePolyList(*layer, PolyListMode{}, true, 0);
            std::unique_ptr<CZandroPolyList> theirs = MakePolyList(*other, PolyListMode{}, true, 0);
            ASSERT_TRUE(mine && theirs);
            std::unique_ptr<CZandroPolyList> difference(mine->XOR(theirs.get(), 6));
            ASSERT_NE(difference, nullptr);
            const double area = std::fabs(difference->Area());
            // Known faults of the writer or the reader, not found yet: these layers still differ
            // (and must, until the fault is mended and the entry goes).
            const bool known = m_knownDifferences.count(layer->GetName()) != 0;
            if (known)
                EXPECT_GT(area, mine->Perimeter(true) * resolution) << "mended: drop the known difference";
            else
                EXPECT_LE(area, mine->Perimeter(true) * resolution);
        }
        // Each part with its designator, package, side, rotation and location.
        const std::map<std::string, PlacedPart> parts = DesignParts(*back);
        EXPECT_EQ(parts.size(), m_parts.size());
        int differ = 0;
        for (const auto& [refDes, part] : m_parts) {
            const auto found = parts.find(refDes);
            const bool same = found != parts.end() && SamePlacement(found->second, part);
            if (!same && ++differ <= 5)
                ADD_FAILURE() << part.Text() << " came back as "
                              << (found == parts.end() ? std::string("nothing") : found->second.Text());
        }
        EXPECT_EQ(differ, 0);
    }

    // The reader strokes a line at least 1 mil wide. Proof that this alone parts the known layers:
    // with every thinner stroke of them drawn 1 mil wide, they come back within the resolution.
    // The strokes counted.
    int ExpectOnlyThinStrokesDiffer()
    {
        const int mil = m_design->GetApertureList()->FindOrAddRound(2540, true);
        int widened = 0;
        for (int n = 0; n < m_design->GetCount(); ++n) {
            CLayer* layer = m_design->GetLayer(n);
            if (!layer || !m_knownDifferences.count(layer->GetName()))
                continue;
            layer->ResetBrowser(true);
            while (CDbItem* item = layer->BrowseNext()) {
                const int type = item->GetType();
                if (type != ITEM_DRAW && type != ITEM_ARC && !(type == ITEM_POLY && !item->IsRasterPoly()))
                    continue;
                auto* stroke = static_cast<CDbGerber*>(item);
                const CAperture* ap = stroke->GetItemAperture();
                if (ap && std::max(ap->GetWidth(), ap->GetHeight()) < 2540) {
                    stroke->SetDCode(mil);
                    ++widened;
                }
            }
        }
        CIpc2581Options options = DefaultOptions();
        options.revision = IPC2581_REV_B;
        const std::string path = m_folder.Path() + "/export.xml";
        COffspringExporter(options).RunForDesign(path, m_design);
        const std::set<std::string> known = std::exchange(m_knownDifferences, {});
        ExpectSameLayers(path, 1, "");
        m_knownDifferences = known;
        return widened;
    }

    // The design's external nets as "net layer x y", a point on the top side on the top layer,
    // every other on the bottom layer.
    std::vector<std::string> ExternalPoints() const
    {
        std::vector<std::string> out;
        const CLayer* top = m_design->GetTopLayer();
        const CLayer* bottom = m_design->GetBottomLayer();
        if (const CExternalNets* nets = GetExternalNets())
            for (const auto& net : nets->Nets())
                for (const auto& p : net->points) {
                    const CLayer* side = p->side == ExNetTop ? top : bottom;
                    out.push_back(std::string(StringPtr(net->name)) + " " + (side ? side->GetName() : "-") + " " +
                                  std::to_string(p->location.x) + " " + std::to_string(p->location.y));
                }
        std::sort(out.begin(), out.end());
        return out;
    }

    CFixedClock m_clock;
    std::set<std::string> m_knownDifferences;
    std::optional<NetPins> m_logicalNets;
    std::map<std::string, PlacedPart> m_parts;
    const char* m_pinsKnownMissing = nullptr;
    std::optional<std::vector<std::string>> m_externalPoints;
};

struct Board {
    const char* kind;
    const char* path;  // under the shared test data
    bool always;  // else only with PRADELIX_DRC_ALL_BOARDS
    // Layers whose flattened copper does not come back yet.
    std::set<std::string> knownDifferences = {};
    // The file's nets name pins that the opened design does not know yet (must still differ).
    const char* pinsKnownMissing = nullptr;
    bool graphicsOnly = false;  // a job without parts
    bool ours = false;  // under the project's own test data instead
};

const Board kBoards[] = {
    // The "fab" layer's ring symbols come back as contours with arcs: flattened within the chord
    // error, their rings keep their area.
    {"ipc2581", "ipc2581/ipc2581-consortium-testcases/testcase3-revc-full.xml", true},
    {"ipc2581", "ipc2581/ipc2581-consortium-testcases/testcase11-rdgflx-revc-full.xml", true},
    {"gencad", "gencad/kicad-via-kibot-tests/gencad-kicad5_1_7.cad", true},
    {"gencad", "gencad/kicad-via-kibot-tests/gencad-kicad8_0_0.cad", true},
    {"gencad", "gencad/kicad-via-kibot-tests/gencad-kicad9_0_1.cad", true},
    // KiCad 6's TO-92 hand-solder pads lie off their holes: each pin keeps its pad and its net.
    {"gencad", "cadset/kicad6-complex_hierarchy.cad", true, {}, nullptr, false, true},
    {"odb", "odb/cam-export-jaseg-fab3000/2340080a_p2.tgz", false, {}, nullptr, true},
    // The Allegro jobs' assembly layers draw outlines with a zero-width aperture: the reader
    // strokes every line at least 1 mil wide, so they come back with area. That this is the only
    // difference is checked: with those strokes 1 mil wide the layers come back alike.
    {"odb", "odb/allegro-parallella-buddy/buddy_odb_rev1.zip", false, {"AST2.AID", "ASB2.AID", "PLACEMENT"}},
    {"odb",
     "odb/allegro-parallella-meta-carrier/meta_carrier_odb_rev1.zip",
     false,
     {"AST1.AID", "ASB1.AID", "AST2.AID", "ASB2.AID", "PLACEMENT"}},
};

TEST_F(TestdataRoundTrip, Boards)
{
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    const bool lint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    int ran = 0;
    for (const Board& board : kBoards) {
        SCOPED_TRACE(board.path);
        const std::string source =
            std::string(board.ours ? PRADELIX_TEST_DATA : PRADELIX_SHARED_TESTDATA) + "/" + board.path;
        if (!fs::exists(source) || (!board.always && !all))
            continue;
        ++ran;
        ASSERT_TRUE(Open(board.kind, source));
        EXPECT_EQ(DesignParts(*m_design).empty(), board.graphicsOnly);
        m_knownDifferences = board.knownDifferences;
        // The nets as the source file gives them, pin by pin.
        m_logicalNets.reset();
        m_pinsKnownMissing = board.pinsKnownMissing;
        if (std::string(board.kind) == "ipc2581")
            m_logicalNets = FileLogicalNets(WholeFile(source));
        else if (std::string(board.kind) == "gencad")
            m_logicalNets = GenCadSignals(WholeFile(source));
        else if (!board.graphicsOnly)
            m_logicalNets = DesignPinNets(*m_design);
        if (m_logicalNets) {
            ASSERT_FALSE(m_logicalNets->empty());
        }
        ExpectRoundTrip(lint);
        if (std::string(board.kind) == "odb" && !board.knownDifferences.empty()) {
            EXPECT_GT(ExpectOnlyThinStrokesDiffer(), 0);
        }
    }
    if (ran == 0)
        GTEST_SKIP() << "no board of the shared test data";
}

// Gerber jobs: the copper layers (Top first, Bottom last, inner layers between) and the through
// drills, as File > Open reads them.
struct GerberJob {
    const char* board;
    std::vector<const char*> copper;
    const char* drill;
    int integerDigits, decimalDigits, metric;
    const char* zip;  // a packed job: its Gerbers and drill
    bool always;
    const char* ipc = nullptr;  // its IPC-D-356 netlist under ipc356/<board>/, imported as external nets
};

const GerberJob kGerberJobs[] = {
    {"kicad9-g4-arena-top",
     {"arena_top_12-12-F_Cu.gtl", "arena_top_12-12-B_Cu.gbl"},
     "arena_top_12-12-PTH.drl",
     3,
     3,
     1,
     "kicad9-g4-arena-top-zip/G4.1_Arena_Top_12-12__Modular_LED_Display_v0.4.3.zip",
     true,
     "netlist.ipc"},
    {"allegro-minnowboard-max",
     {"MinnowMax_lyr1_GAF.art", "MinnowMax_lyr2.art", "MinnowMax_lyr3.art", "MinnowMax_lyr4.art", "MinnowMax_lyr5.art",
      "MinnowMax_lyr6.art", "MinnowMax_lyr7.art", "MinnowMax_lyr8.art", "MinnowMax_lyr9.art",
      "MinnowMax_lyr10_GAF.art"},
     "MinnowMax_RevA1_NCDRILL.drl",
     2,
     4,
     0,
     nullptr,
     false,
     "MinnowMax_RevA1_IPC356A.ipc"},
};

TEST_F(TestdataRoundTrip, GerberJobs)
{
    const bool all = std::getenv("PRADELIX_DRC_ALL_BOARDS") != nullptr;
    const bool lint = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    const fs::path root = PRADELIX_SHARED_TESTDATA;
    int ran = 0;
    for (const GerberJob& job : kGerberJobs) {
        SCOPED_TRACE(job.board);
        if (!job.always && !all)
            continue;
        fs::path gerbers = root / "gerber" / job.board;
        fs::path drill = root / "drill" / job.board / job.drill;
        pxtest::TempFolder unpacked("job");
        if (job.zip) {
            const fs::path packed = root / "gerber" / job.zip;
            if (!fs::is_regular_file(packed))
                continue;
            ASSERT_TRUE(pxarchive::ExtractArchive(packed.string(), pxarchive::ArchiveKind::Zip,
                                                  pxarchive::TarFilter::None, unpacked.Path())
                            .ok);
            gerbers = unpacked.Path();
            drill = gerbers / job.drill;
        }
        if (!fs::is_directory(gerbers) || !fs::is_regular_file(drill))
            continue;
        ++ran;
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        const std::size_t n = job.copper.size();
        for (std::size_t i = 0; i < n; ++i) {
            CLayer* layer = m_design->GetLayer(static_cast<int>(i));
            layer->Type = i == 0 ? LT_TOP : i + 1 == n ? LT_BOTTOM : LT_INNER;
            ASSERT_TRUE(pxtest::LoadGerberLayerFile(gerbers / job.copper[i], layer)) << job.copper[i];
            layer->SetLyrName(fs::path(job.copper[i]).stem().string().c_str());
        }
        CLayer* nc = m_design->GetLayer(static_cast<int>(n));
        nc->Type = LT_NC;
        nc->SetLyrName("Drill");
        tagFILEFORMAT format = EnvFormats().Input(kFormatKindDrill);
        format.integerDigits = job.integerDigits;
        format.decimalDigits = job.decimalDigits;
        format.metric = job.metric;
        tagNCIMPORTOPTIONS ncOptions;
        const std::string text = WholeFile(drill.string());
        try {
            ImportNCData(text, drill.filename().string(), *nc, format, true, nullptr, true, false, ncOptions);
        } catch (const CCommandAbortException&) {
            FAIL() << "the drill file was refused";
        }
        // The netlist as the program imports it: the external nets of the current design.
        m_externalPoints.reset();
        const fs::path ipc = job.ipc ? root / "ipc356" / job.board / job.ipc : fs::path();
        if (job.ipc && fs::is_regular_file(ipc)) {
            SetCurrentLayerTable(m_design);
            ASSERT_NE(ImportIPC356(*m_design, ipc.string(), false), Ipc356Variant::None);
            m_externalPoints = ExternalPoints();
            ASSERT_FALSE(m_externalPoints->empty());
        }
        ExpectRoundTrip(lint);
        if (job.ipc) {
            DeleteExternalNets();
            SetCurrentLayerTable(nullptr);
        }
    }
    if (ran == 0)
        GTEST_SKIP() << "no Gerber job of the shared test data";
}

}  // namespace
