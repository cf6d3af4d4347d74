// Designs written by the IPC-2581 writer and read back by the program's reader: the same layers,
// as many features on each, the same physical nets point by point; every file well-formed, and
// two exports at a fixed clock and user byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SectionFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "fab/LayerPolys.h"
#include "io/ipc2581/write/OffspringExporter.h"
#include "io/import/cad/ApertureCallbacks.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "libs/ipc2581/Mivvet.h"
#include "libs/polygon/ZandroPoly.h"
#include "libs/writer/Kelvane.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Clock.h"
#include "pxdb/Bom.h"
#include "pxdb/Domain.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"
#include "pxdb/PhyNets.h"

namespace {

// What the reader made of a file: layer names in order, features per layer name, and per net
// its points as "layer x y" in database units.
struct ReadBack {
    // Result of the parse; it stays false until Read has run, and the log below tells why a file
    // was refused.
    bool read = false;
    // "refDes footprint x y angle" of each component; "item quantity refDes..." of each bill item.
    std::vector<std::string> parts;
    std::vector<std::string> bom;
    std::vector<std::string> layers;
    // A layer without a primitive or polygon has no key here, so look it up with count before at.
    std::map<std::string, int> features;
    // Read stores the point's layerRef here and its coordinates in points, one push to each for
    // the same point.
    std::map<std::string, std::vector<std::string>> nets;
    // Points of all nets in one flat list, in the order the reader holds its nets; the comparison
    // by index relies on that order.
    std::vector<TPt<int>> points;
    std::string log;
};

// Parses one step of the file and copies what the tests compare into plain strings and numbers, so
// that the reader's domains can be deleted before it returns.
ReadBack Read(const std::string& path, const char* step)
{
    ReadBack r;
    TList<pxdb::CPcbDomain*> domains;
    r.read = ParseOffspringFile(domains, path.c_str(), step, false, false, nullptr);
    for (pxdb::CPcbDomain* d : domains) {
        for (auto it = d->GetFirstLogEntry(); it; ++it)
            r.log += std::string(StringPtr(*it)) + "\n";
        std::map<int, std::string> names;
        // Layer numbers start at 1 in the reader's domain, and objects refer to their layer by
        // that number, hence the map from number to name.
        for (int n = 1; n <= d->GetLayerCount(); ++n) {
            r.layers.push_back(StringPtr(d->GetLayer(n)->GetName()));
            names[n] = r.layers.back();
        }
        pxdb::CFilteredIter it(d);
        for (it(); it.Get(); ++it) {
            const std::string cls = it.Get()->GetClassName();
            // Only drawn objects count as features. Components come through the same iterator and
            // are left out here, as are objects on a number that has no layer.
            if (cls == "CPrimitive" || cls == "CPolygon") {
                auto name = names.find(it.Get()->GetLayer());
                if (name != names.end())
                    ++r.features[name->second];
            }
        }
        pxdb::CFilteredIter objects(d);
        for (objects(); objects.Get(); ++objects) {
            // A second pass over the same objects picks out the components; the cast gives null
            // for other classes.
            if (auto* comp = dynamic_cast<pxdb::CComp*>(objects.Get())) {
                const CTransform& at = comp->GetLoc();
                // A part at the origin reads "U1 SO2 0 0 0 top". A component without a footprint
                // gets "-" so that the fields keep their places.
                r.parts.push_back(std::string(StringPtr(comp->GetRefDes())) + " " +
                                  (comp->GetFootprint() ? StringPtr(comp->GetFootprint()->GetName()) : "-") + " " +
                                  std::to_string(at.GetOrigin().x) + " " + std::to_string(at.GetOrigin().y) + " " +
                                  std::to_string(at.GetAngle()) + (at.IsMirrored() ? " bottom" : " top"));
            }
        }
        for (auto b = d->GetFirstBom(); b; ++b)
            for (auto item = (*b)->GetFirstBomItem(); item; ++item) {
                // One device used by one part gives "RES_0603 1 U1": design number, quantity, then
                // the designators.
                std::string text = StridText((*item)->GetOEMDesignNumberRef()) + " " + StridText((*item)->GetQuantity());
                for (auto ref = (*item)->GetFirstRefDes(); ref; ++ref)
                    text += " " + StridText((*ref)->GetRefDes());
                r.bom.push_back(text);
            }
        // A domain without host info has no physical nets; r.nets then stays empty and the
        // comparison fails there instead of crashing here.
        if (d->GetHostInfo())
            for (const pxdb::CPhyNetGroup& g : d->GetHostInfo()->GetPhyNetGroups())
                for (const pxdb::CPhyNet& n : g.nets)
                    for (const pxdb::CPhyNetPoint& p : n.points) {
                        r.nets[StringPtr(n.name)].push_back(StringPtr(p.layerRef));
                        r.points.push_back(TPt<int>(p.x, p.y));
                    }
        // Safe to do only at the end of the pass: names and log texts were copied into std::string
        // before their owner goes.
        delete d;
    }
    return r;
}

// Reads in binary, so line ends arrive as written and a byte comparison means something. A file
// that cannot be opened gives an empty string, which callers must check where it matters.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The file opened as the program opens an IPC-2581 file (read, written as a design, read by the
// design reader) into a table of its own over the given aperture list; null when refused.
std::unique_ptr<CLayerTable> OpenBack(const std::string& path, const char* step, CApertureList& apertures)
{
    TList<pxdb::CPcbDomain*> domains;
    const bool read = ParseOffspringFile(domains, path.c_str(), step, false, false, nullptr);
    // Only the first domain is turned into a design; the loop below still deletes all of them.
    pxdb::CPcbDomain* d = read && !domains.IsEmpty() ? domains.GetHead()->value : nullptr;
    bool written = false;
    // The intermediate design lies beside the export, for example board.xml.prdx, and so goes into
    // the same folder.
    const std::string design = path + ".prdx";
    if (d) {
        d->PostLoadFixup();
        // The aperture callbacks are global. They are set just for EmitBXD and cleared right after
        // it, whether it succeeded or not, so no later code runs with them.
        SetApertureCallbacks();
        written = EmitBXD(d, design.c_str(), nullptr);
        SetGetApPropertiesCallback(nullptr);
        SetGetApShapeNameCallback(nullptr);
    }
    // The domains are deleted before the result is looked at, so the refused path does not leak
    // them.
    for (pxdb::CPcbDomain* each : domains)
        delete each;
    if (!written)
        return nullptr;
    // The table refers to the caller's aperture list, which therefore has to outlive the returned
    // pointer.
    auto table = std::make_unique<CLayerTable>(&apertures);
    table->Reset(0);
    table->InitAllLayers(false);
    CDesignFileContext ctx(table.get());
    // The emitted text gets a $LogData section and the $End mark appended before it is read; any
    // result other than 1 counts as refused.
    if (ReadDesignText(ctx, FileText(design) + "$LogData\n$End\n") != 1)
        return nullptr;
    return table;
}

// Returns the first layer of that name, or null. Empty places in the table are stepped over.
CLayer* LayerNamed(CLayerTable& table, const std::string& name)
{
    for (int n = 0; n < table.GetCount(); ++n)
        if (CLayer* layer = table.GetLayer(n); layer && layer->GetName() == name)
            return layer;
    return nullptr;
}

// Each layer flattened (band route) against the same layer of the file opened again: the area of
// their difference at most the design layer's perimeter times the file's resolution.
void ExpectSameCopper(std::initializer_list<CLayer*> layers, const std::string& path, const char* step,
                      double resolution)
{
    // Declared before the table that uses it, so it is destroyed after it.
    CApertureList apertures(false);
    std::unique_ptr<CLayerTable> back = OpenBack(path, step, apertures);
    ASSERT_NE(back, nullptr);
    for (CLayer* layer : layers) {
        SCOPED_TRACE(layer->GetName());
        CLayer* other = LayerNamed(*back, layer->GetName());
        ASSERT_NE(other, nullptr);
        // Both sides are flattened with the same arguments; a difference then comes from the
        // geometry and not from the way arcs and pads were turned into polygons.
        std::unique_ptr<CZandroPolyList> mine = MakePolyList(*layer, PolyListMode{}, true, 0);
        std::unique_ptr<CZandroPolyList> theirs = MakePolyList(*other, PolyListMode{}, true, 0);
        ASSERT_TRUE(mine && theirs);
        // XOR leaves the area covered by exactly one of the two sides, which is nothing when the
        // copper is equal. The caller owns the returned list.
        std::unique_ptr<CZandroPolyList> difference(mine->XOR(theirs.get(), 6));
        ASSERT_NE(difference, nullptr);
        const double area = std::fabs(difference->Area());
        // Without this an empty layer would pass, since a difference of 0 is within a limit of 0.
        EXPECT_GT(std::fabs(mine->Area()), 0.0);
        // Rounding may shift an edge by about one resolution step, which makes a strip as long as
        // the edge and that wide. A 1 mm square has a perimeter of 400000 units, so at resolution
        // 1 it may differ by 400000 square units out of 10^10.
        EXPECT_LE(area, mine->Perimeter(true) * resolution);
    }
}

// The shell's exit status is 0 only when it finds the command; the output is thrown away.
bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// Builds one small board on the layers of SectionTest and offers an export to a file and a
// comparison with what was read back. Clock and user name are fixed, because both end up in the
// file.
class RoundTripTest : public SectionTest {
protected:
    // The base class comes first, since it makes the design and the layers that the rest of this
    // method fills.
    void SetUp() override
    {
        SectionTest::SetUp();
        m_clock.Set(CFixedClock::MakeTime(2026, 3, 4, 5, 6, 7), 0);
        SetClock(&m_clock);
        ::setenv("USERNAME", "jdoe", 1);
        ::unsetenv("USERDOMAIN");
        // A small board: pads of two nets on both sides, traces, a filled polygon, a drill.
        Flash(m_top, 0, 0, "GND");
        // 254000 units are 2.54 mm or 0.1 inch, and 127000 are 0.05 inch, so these positions are
        // exact in both units of the file.
        Flash(m_top, 254000, 0, "GND");
        Flash(m_top, 508000, 127000, "SIG");
        Flash(m_bottom, 254000, 0, "GND");
        Flash(m_bottom, 508000, 127000, "SIG", 0, 10);
        // This pad adds a feature to the inner layer but no physical net point, as those are
        // expected for the outer layers only.
        Flash(m_inner, 254000, 0, "GND");
        Draw(m_top, 0, 0, 254000, 0, "GND");
        // A trace without a net: it counts as a feature and must not show up among the nets.
        Draw(m_bottom, 254000, 0, 508000, 127000);
        CPolygon poly;
        for (const TPt<int>& p :
             {TPt<int>(0, 300000), TPt<int>(200000, 300000), TPt<int>(200000, 500000), TPt<int>(0, 300000)})
            poly.AddCrn(p);
        // The corner list already ends on its first point; the flag marks the outline as closed,
        // and SetRaster below makes it a filled area.
        poly.SetFlagBits(POLY_CLOSED, true);
        CDbPoly fill(poly);
        fill.SetRaster(true);
        EXPECT_TRUE(m_inner->AddItem(&fill, 0, false, false));
        // The tool is used through a pointer on the next line, so a missing one has to end the
        // set-up here.
        ASSERT_NE(m_nc->GetNCTool(1), nullptr);
        // 80000 units are 0.8 mm, the diameter that the test of the external nets looks for.
        m_nc->GetNCToolTable()->FindTool(1)->size = 80000;
        // The drill sits on the GND pads at (254000, 0); the pads at the origin and of SIG have
        // none.
        EXPECT_TRUE(m_nc->AddDrill(TPt<int>(254000, 0), 1, 1, 0, 0, 0, false));
    }
    // The clock is a member of this fixture, so the global pointer to it is taken back before the
    // fixture goes.
    void TearDown() override
    {
        SetClock(nullptr);
        ::unsetenv("USERNAME");
        SectionTest::TearDown();
    }
    // Writes the design with a fresh exporter and returns the path. The step takes the file's
    // name, so the same name has to be given to Read; exporting under a used name overwrites that
    // file.
    std::string Export(const CIpc2581Options& options, const std::string& name)
    {
        const std::string path = m_folder.Path() + "/" + name + ".xml";
        COffspringExporter exporter(options);
        exporter.RunForDesign(path, m_design);
        return path;
    }
    // The design's side of the comparison: items per layer and physical-net points.
    void ExpectSameDesign(const ReadBack& r, double resolution)
    {
        EXPECT_TRUE(r.read) << r.log;
        // SetUp puts four items on m_top (three pads, a trace), three on m_bottom, two on m_inner
        // (a pad, the polygon) and one drill on m_nc.
        for (CLayer* layer : {m_top, m_inner, m_bottom, m_nc}) {
            SCOPED_TRACE(layer->GetName());
            EXPECT_NE(std::find(r.layers.begin(), r.layers.end(), layer->GetName()), r.layers.end());
            // The map is const and has no key for a layer without features, hence count before at,
            // with 0 for a missing layer.
            EXPECT_EQ(r.features.count(layer->GetName()) ? r.features.at(layer->GetName()) : 0,
                      static_cast<int>(layer->GetSlotCount()));
        }
        // Pads of the outer layers only, by net.
        const std::map<std::string, std::vector<std::string>> nets = {{"GND", {"Top", "Top", "Bottom"}},
                                                                      {"SIG", {"Top", "Bottom"}}};
        // The whole maps are compared, so an extra net or an inner-layer point fails as well as a
        // missing one.
        EXPECT_EQ(r.nets, nets);
        const std::vector<TPt<int>> points = {TPt<int>(0, 0), TPt<int>(254000, 0), TPt<int>(254000, 0),
                                              TPt<int>(508000, 127000), TPt<int>(508000, 127000)};
        // The loop below indexes both lists, so unequal sizes must stop here.
        ASSERT_EQ(r.points.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Coordinates may be off by the rounding of the written decimals, so they are compared
            // within the resolution and not for equality.
            EXPECT_LE(std::abs(r.points[i].x - points[i].x), resolution) << i;
            EXPECT_LE(std::abs(r.points[i].y - points[i].y), resolution) << i;
        }
    }

    CFixedClock m_clock;
};

TEST_F(RoundTripTest, EveryRevisionInBothUnits)
{
    // Looked up once for all passes. Without xmllint the comparisons still run and only the
    // well-formedness check is left out.
    const bool lint = HaveXmllint();
    for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
        for (bool metric : {true, false}) {
            SCOPED_TRACE(testing::Message() << "revision " << revision << (metric ? " mm" : " inch"));
            // Fresh options on each pass, so that only revision and unit vary.
            CIpc2581Options options = DefaultOptions();
            options.revision = revision;
            options.metric = metric;
            const std::string name = "board";
            const std::string path = Export(options, name);
            // One unit of the last decimal written: 10^-5 mm, 10^-7 inch.
            ExpectSameDesign(Read(path, name.c_str()), metric ? 1 : 0.254 + 1);
            // One database unit is 10^-5 mm. 10^-7 inch is 2.54 * 10^-6 mm, which is 0.254 units.
            // The point check above allows one unit more, because the points read back are whole
            // units; the area check needs no such margin.
            ExpectSameCopper({m_top, m_inner, m_bottom}, path, name.c_str(), metric ? 1 : 0.254);
            if (lint) {
                EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
            }
        }
    }
}

TEST_F(RoundTripTest, TwoExportsAtAFixedClockAndUserAreIdentical)
{
    const std::string first = FileText(Export(DefaultOptions(), "first"));
    const std::string second = FileText(Export(DefaultOptions(), "second"));
    // Two failed exports would both be empty and compare equal.
    ASSERT_FALSE(first.empty());
    // The step is named after the file: the names differ, nothing else.
    std::string renamed = second;
    // The search starts from the beginning each time and ends because the replacement no longer
    // holds the searched text. The length 8 is "second" with its two quotes.
    for (std::size_t at = renamed.find("\"second\""); at != std::string::npos; at = renamed.find("\"second\""))
        renamed.replace(at, 8, "\"first\"");
    EXPECT_EQ(first, renamed);
    // With USERDOMAIN unset, the enterprise is made from the user name that SetUp put into the
    // environment.
    EXPECT_NE(first.find("<Enterprise id=\"jdoe_Enterprise\""), std::string::npos);
}

TEST_F(RoundTripTest, PartsLogicalNetsAndBillReadBack)
{
    // The pins lie where SetUp placed the two GND pads on the top layer, (0, 0) and (254000, 0).
    CFootPrint* fp = Footprint("SO2", {Pin("1", 0, 0), Pin("2", 254000, 0)});
    CDevice* device = fp->NewDevice("RES_0603");
    CPartBlock* part = Part("U1", fp, device);
    // Slots 0 and 1 are those GND pads, as SetUp adds them first; giving them the part's id makes
    // them pins of U1. The cast relies on both being flashes, so the order in SetUp matters here.
    for (std::size_t i = 0; i < 2; ++i)
        static_cast<CDbFlash*>(m_top->GetSlot(static_cast<int64_t>(i))->item)->SetPartId(part->Id);
    for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
        SCOPED_TRACE(revision);
        CIpc2581Options options = DefaultOptions();
        options.revision = revision;
        const ReadBack r = Read(Export(options, "board"), "board");
        EXPECT_TRUE(r.read) << r.log;
        // Equality with a list of one also shows that no second component or bill item appeared.
        EXPECT_EQ(r.parts, std::vector<std::string>{"U1 SO2 0 0 0 top"}) << r.log;
        EXPECT_EQ(r.bom, std::vector<std::string>{"RES_0603 1 U1"}) << r.log;
        // The reader keeps logical nets with its step, not in the design it builds: the pins
        // are checked in the file.
        std::string text = FileText(m_folder.Path() + "/board.xml");
        // With the carriage returns gone, the multi-line text below can be matched with plain line
        // feeds.
        std::erase(text, '\r');
        // Revision C names the pin element differently from the other three.
        const std::string pin = revision == IPC2581_REV_C ? "LogicalNetPin" : "PinRef";
        // The indentation is part of the match: the two pins must follow each other in this order,
        // with no other element inside the net.
        EXPECT_NE(text.find("<LogicalNet name=\"GND\">\n                    <" + pin +
                            " pin=\"1\" componentRef=\"U1\" />\n                    <" + pin +
                            " pin=\"2\" componentRef=\"U1\" />\n                </LogicalNet>"),
                  std::string::npos)
            << text;
    }
}

// An external-net point over a plated drill names a through-hole primitive of the drill's size,
// a point without one its pad; the hidden hole aperture goes again with the export.
TEST_F(RoundTripTest, ExternalNetPointsOverADrillNameTheirHole)
{
    // The external nets are made and exported while this design is the current table, so it stays
    // set until they have been deleted.
    SetCurrentLayerTable(m_design);
    CExternalNets* nets = CreateExternalNets();
    ASSERT_NE(nets, nullptr);
    // The first point lies over SetUp's drill, the second over a pad without one; apart from the
    // location they are the same.
    for (const TPt<int>& at : {TPt<int>(254000, 0), TPt<int>(0, 0)}) {
        auto point = std::make_unique<CExternalNetPt>();
        point->location = at;
        point->side = ExNetTop;
        point->layerDCode = 10;
        // The net collection takes over the point, filed under the net's name.
        nets->AddPt(std::move(point), StringId("GND"));
    }
    CApertureList* list = m_design->GetApertureList();
    const int useCount = list->GetAt(10)->GetUseCount();
    // Lists the D-codes defined in the hidden range. It is called before and after the export, so
    // an aperture left behind shows up as a difference.
    auto hidden = [list] {
        std::vector<int> out;
        for (int d = kFirstHiddenDCode; d <= kLastHiddenDCode; ++d)
            if (list->IsDefined(d, true))
                out.push_back(d);
        return out;
    };
    const std::vector<int> hiddenBefore = hidden();
    CIpc2581Options options = DefaultOptions();
    options.revision = IPC2581_REV_B;
    options.metric = true;
    std::string text = FileText(Export(options, "board"));
    std::erase(text, '\r');
    // The file's text is already in memory, so the nets can go now; this comes before the current
    // table is cleared.
    DeleteExternalNets();
    SetCurrentLayerTable(nullptr);

    // Each point's PrimitiveRef id, and what the dictionary says that id is.
    auto refOf = [&text](const std::string& x) {
        std::smatch m;
        const std::regex point("<PhyNetPoint x=\"" + x + "\" y=\"0\"[^>]*>\\s*<(Standard|User)PrimitiveRef id=\"([^\"]+)\"");
        return std::regex_search(text, m, point) ? m[2].str() : std::string();
    };
    // Returns the shape's element name and its diameter or width, such as "Circle 0.8". Only
    // standard entries are searched, so the id of a user primitive gives an empty string.
    auto entryOf = [&text](const std::string& id) {
        std::smatch m;
        const std::regex entry("<EntryStandard id=\"" + id + "\">\\s*<([A-Za-z]+) [^>]*?(diameter|width)=\"([^\"]+)\"");
        return std::regex_search(text, m, entry) ? m[1].str() + " " + m[3].str() : std::string();
    };
    const std::string hole = refOf("2.54");
    const std::string pad = refOf("0");
    // An empty id would make the later checks compare nothing, so the test ends here and shows the
    // file.
    ASSERT_FALSE(hole.empty()) << text;
    ASSERT_FALSE(pad.empty()) << text;
    EXPECT_NE(hole, pad);
    // The tool's 80000 units written in millimetres.
    EXPECT_EQ(entryOf(hole), "Circle 0.8") << text;
    EXPECT_EQ(pad, "Round_1");
    // The list as before: no hidden aperture left, the pad's use count unchanged.
    EXPECT_EQ(hidden(), hiddenBefore);
    // A hole aperture derived from the pad must not leave an extra use counted on D-code 10.
    EXPECT_EQ(list->GetAt(10)->GetUseCount(), useCount);
}

// Each part comes back with its designator, package, side, rotation and location.
TEST_F(RoundTripTest, PartsKeepDesignatorPackageSideRotationAndLocation)
{
    CFootPrint* fp = Footprint("SO2", {Pin("1", 0, 0), Pin("2", 254000, 0)});
    CDevice* device = fp->NewDevice("RES_0603");
    struct Case {
        const char* refDes;
        bool top;
        // Position in database units, angle in thousandths of a degree: 90000 is a quarter turn.
        int x, y, angle;
    };
    // Keep the designators in ascending order: the parts read back are sorted before the
    // comparison, while the expected list stays in this order.
    const Case cases[] = {{"U1", true, 0, 0, 0}, {"U2", true, 1000000, 500000, 90000}, {"U3", false, -254000, 127000, 270000}};
    std::vector<std::string> want;
    for (const Case& c : cases) {
        CPartBlock* part = Part(c.refDes, fp, device, c.top);
        part->Location = TPt<int>(c.x, c.y);
        part->Placement.SetAngle(c.angle);
        // A part on the bottom has to be mirrored as well as placed there, since Read tells the
        // side from the mirror flag.
        part->Placement.SetMirrorX(!c.top);
        // U2, for example, must come back as "U2 SO2 1000000 500000 90000 top", the same layout
        // that Read builds.
        want.push_back(std::string(c.refDes) + " SO2 " + std::to_string(c.x) + " " + std::to_string(c.y) + " " +
                       std::to_string(c.angle) + (c.top ? " top" : " bottom"));
    }
    for (int revision : {IPC2581_REV_C, IPC2581_REV_A, IPC2581_REV_B, IPC2581_REV_B1}) {
        for (bool metric : {true, false}) {
            SCOPED_TRACE(testing::Message() << "revision " << revision << (metric ? " mm" : " inch"));
            CIpc2581Options options = DefaultOptions();
            options.revision = revision;
            options.metric = metric;
            const ReadBack r = Read(Export(options, "board"), "board");
            EXPECT_TRUE(r.read) << r.log;
            // Sorted in a copy, because the order in which the reader returns components is not
            // part of what is tested.
            std::vector<std::string> got = r.parts;
            std::sort(got.begin(), got.end());
            // The comparison is exact even in inches: 1000000 units are 10 mm, written as
            // 0.3937008 inch, which is 1000000.03 units and must round back to the same whole
            // number.
            EXPECT_EQ(got, want) << r.log;
        }
    }
}

}  // namespace
