// The KiCad GenCAD files of the shared test data, imported (skipped where the folder is absent):
// three writer versions of one board agree on what the design holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "GenCADTestSupport.h"
#include "core/Session.h"
#include "libs/gencad/Ambery.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

const std::string kKiCadFolder = std::string(PRADELIX_SHARED_TESTDATA) + "/gencad/kicad-via-kibot-tests";
// The order matters, as the tests pick files by position: the others are compared with index 0,
// and the full layer list is checked for index 2.
const char* const kKiCadFiles[] = {"gencad-kicad5_1_7.cad", "gencad-kicad8_0_0.cad", "gencad-kicad9_0_1.cad"};

// One track piece of a net. Import orders its ends, so two writers that draw the same track in
// opposite directions give equal segments.
struct Segment {
    TPt<int> a, b;
    int width;
    // Uses the same fields that == compares, so equal sets of segments end up in the same order
    // after sorting.
    bool operator<(const Segment& o) const
    {
        return std::tie(a.x, a.y, b.x, b.y, width) < std::tie(o.a.x, o.a.y, o.b.x, o.b.y, o.width);
    }
    bool operator==(const Segment& o) const { return a == o.a && b == o.b && width == o.width; }
};

// What the board holds, in terms that do not depend on the writer's layer names.
struct Summary {
    std::map<std::string, Names> netPins;
    std::map<std::string, std::vector<Segment>> segments;
    // The angle is in thousandths of a degree: 90 degrees is 90000.
    std::map<std::string, std::pair<TPt<int>, int>> parts;
    std::map<std::string, TRct<int>> pinPads;  // "C1.1": the top pad's extents on the board
    std::vector<int> platedHoles;
    Names layers;
    Names profiles;
    Names log;
    bool ok = false;
};

// Copies what the tests compare out of the file's first domain into plain strings and numbers,
// then deletes the domains. Pins, segments and holes are sorted, so their order in the domain does
// not count; layers, profiles and log keep the order they come in.
Summary Import(const std::string& path)
{
    Summary s;
    TList<pxdb::CPcbDomain*> list;
    s.ok = ParseGenCADFile(list, path.c_str(), true);
    pxdb::CPcbDomain* d = *list.GetFirst();
    s.log = gencadtest::LogOf(d);
    for (int n = 1; n <= d->GetLayerCount(); ++n)
        s.layers.push_back(StringPtr(d->GetLayer(n)->GetName()));
    pxdb::CLinearFilter nets(d, pxdb::DBC_NET);
    // Rewind leaves the filter before its first object; ++ steps on and tells whether there is
    // one, so Get is valid only after a step.
    for (nets.Rewind(); ++nets;) {
        auto* net = static_cast<pxdb::CNet*>(nets.Get());
        const std::string name = StringPtr(net->GetName());
        for (auto np = net->GetFirstNetPad(); np; ++np)
            if ((*np)->GetUsage() == pxdb::CNetPad::NPU_COMPONENT_PIN)
                s.netPins[name].push_back(std::string(StringPtr((*np)->GetComp()->GetName())) + "." +
                                          StringPtr((*np)->GetName()));
        std::sort(s.netPins[name].begin(), s.netPins[name].end());
        for (auto p = net->GetFirstPoly(); p; ++p) {
            // A poly counts as one straight piece from its first corner to its last; corners in
            // between are not looked at.
            Segment seg{(*(*p)->GetFirstCrn())->GetLoc(), (*(*p)->GetLastCrn())->GetLoc(),
                        (*p)->GetContext()->GetLineWidth()};
            // A track from (500, 0) to (200, 0) is stored as (200, 0) to (500, 0); with equal x
            // the lower y comes first.
            if (std::tie(seg.b.x, seg.b.y) < std::tie(seg.a.x, seg.a.y))
                std::swap(seg.a, seg.b);
            s.segments[name].push_back(seg);
        }
        std::sort(s.segments[name].begin(), s.segments[name].end());
    }
    pxdb::CLinearFilter comps(d, pxdb::DBC_COMP);
    for (comps.Rewind(); ++comps;) {
        auto* c = static_cast<pxdb::CComp*>(comps.Get());
        const std::string name = StringPtr(c->GetName());
        s.parts[name] = {c->GetLoc().GetOrigin(), c->GetLoc().GetAngle()};
        for (auto pin = c->GetFootprint()->GetFirstFootprintPin(); pin; ++pin) {
            // t starts as the pin's place in the footprint and then takes on the component's
            // placement, so t.Apply carries pad coordinates straight to the board.
            CTransform t = (*pin)->GetLoc();
            c->GetLoc().Transform(t);
            auto* ps = const_cast<pxdb::CPadStack*>((*pin)->GetPadStack());
            for (auto pad = ps->GetFirstPad(); pad; ++pad) {
                // The std::string on the right makes this a comparison of text; two char pointers
                // would be compared by address.
                if (StringPtr(d->GetLayer((*pad)->GetLayer())->GetName()) != std::string("TOP"))
                    continue;
                TRct<int> e;
                if ((*pad)->GetClass() == pxdb::DBC_PRIMITIVE) {
                    auto* prim = static_cast<pxdb::CPrimitive*>(*pad);
                    const TPt<int> at = t.Apply(prim->GetLoc().GetOrigin());
                    // The primitive's origin is its centre, so half the size goes to each side.
                    // Integer halves drop an odd unit: a width of 25 gives 12 each way.
                    e.Set(at.x - prim->GetWidth() / 2, at.y - prim->GetHeight() / 2, at.x + prim->GetWidth() / 2,
                          at.y + prim->GetHeight() / 2);
                } else {
                    auto* shape = static_cast<pxdb::CShape*>(*pad);
                    TRct<int> box;
                    static_cast<pxdb::CPolygon*>(*shape->GetFirstChild())->GetBounds(box);
                    const TPt<int> lo = t.Apply(TPt<int>(box.x1, box.y1)), hi = t.Apply(TPt<int>(box.x2, box.y2));
                    // Turning can swap the corners, so they are ordered again. A box (0, 0) to
                    // (20, 10) after a half turn has lo (0, 0) and hi (-20, -10), and is stored as
                    // (-20, -10) to (0, 0).
                    e.Set(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::max(lo.x, hi.x), std::max(lo.y, hi.y));
                }
                s.pinPads[name + "." + StringPtr((*pin)->GetName())] = e;
            }
        }
    }
    pxdb::CLinearFilter shapes(d, pxdb::DBC_SHAPE);
    for (shapes.Rewind(); ++shapes;) {
        auto* shape = static_cast<pxdb::CShape*>(shapes.Get());
        const std::string name = StringPtr(shape->GetName());
        if (name.rfind("Profile_", 0) == 0)
            s.profiles.push_back(name);
        if (name == "TH_Plated_Drill_Orphans")
            for (auto h = shape->GetFirstChild(); h; ++h) {
                auto* hole = static_cast<pxdb::CHole*>(*h);
                pxdb::VARIABLE v;
                // The hole hands out its primitive as an object pointer in v; it must lie on the
                // layer of the shape that holds the hole.
                EXPECT_TRUE(hole->Do(pxdb::DoAction::Get, pxdb::PropId::Primitive, v));
                auto* prim = static_cast<pxdb::CPrimitive*>(v.obj);
                EXPECT_EQ(prim->GetLayer(), shape->GetLayer());
                s.platedHoles.push_back(prim->GetWidth());
            }
    }
    std::sort(s.platedHoles.begin(), s.platedHoles.end());
    // This comes last because d dangles afterwards; s holds copies.
    for (auto it = list.GetFirst(); it; ++it)
        delete *it;
    return s;
}

}  // namespace

// Each file is first held against fixed values, then the second and third against the first:
// tracks and placements exactly, pad boxes within one database unit per edge.
TEST(GenCADImportTestData, ThreeKiCadVersionsAgree)
{
    if (!fs::is_directory(kKiCadFolder))
        GTEST_SKIP() << "no " << kKiCadFolder;
    std::vector<Summary> all;
    for (const char* file : kKiCadFiles)
        all.push_back(Import(kKiCadFolder + "/" + file));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Summary& s = all[i];
        SCOPED_TRACE(kKiCadFiles[i]);
        EXPECT_TRUE(s.ok);
        // The four parts name devices the file does not define, which is reported without failing
        // the import. The texts are summed up in one message.
        EXPECT_EQ(s.log,
                  (Names{"Reference to non-existent device 'DEV_C1'", "Reference to non-existent device 'DEV_C2'",
                         "Reference to non-existent device 'DEV_P1'", "Reference to non-existent device 'DEV_R1'",
                         "8 TEXT line(s) not drawn, the import places no texts: 8 of components (designators and "
                         "values)"}));
        // s is const, so at() is used; a missing net throws and fails the test instead of adding
        // an empty entry.
        EXPECT_EQ(s.netPins.at("/Power/VCC"), (Names{"C1.1", "P1.2", "R1.1"}));
        EXPECT_EQ(s.netPins.at("GND"), (Names{"C1.2", "C2.2", "P1.1"}));
        EXPECT_EQ(s.netPins.at("Net-(C2-Pad1)"), (Names{"C2.1", "R1.2"}));
        EXPECT_EQ(s.segments.at("/Power/VCC").size(), 22u);
        EXPECT_EQ(s.segments.at("GND").size(), 20u);
        EXPECT_EQ(s.segments.at("Net-(C2-Pad1)").size(), 2u);
        for (const auto& [net, segs] : s.segments)
            for (const Segment& seg : segs)
                EXPECT_EQ(seg.width, 25000) << net;
        EXPECT_EQ(s.parts.size(), 4u);
        EXPECT_EQ(s.parts.at("C2").second, 90000);
        EXPECT_EQ(s.platedHoles, (std::vector<int>{100000, 100000, 115000}));
        for (const std::string& layer : s.layers)
            EXPECT_EQ(layer.find("NC_BB_DRILL"), std::string::npos) << layer;
        if (i == 0)
            continue;
        EXPECT_EQ(s.segments, all[0].segments);
        EXPECT_EQ(s.parts, all[0].parts);
        // With equal counts, finding every pin of this file in the first one proves that both hold
        // the same pins.
        ASSERT_EQ(s.pinPads.size(), all[0].pinPads.size());
        for (const auto& [pin, box] : s.pinPads) {
            const TRct<int>& first = all[0].pinPads.at(pin);
            EXPECT_TRUE(std::abs(box.x1 - first.x1) <= 1 && std::abs(box.y1 - first.y1) <= 1 &&
                        std::abs(box.x2 - first.x2) <= 1 && std::abs(box.y2 - first.y2) <= 1)
                << pin;
        }
    }
    // The oldest writer's outline arrives as four profiles and the later ones' as a single one, so
    // the names are checked per file.
    EXPECT_EQ(all[0].profiles, (Names{"Profile_0", "Profile_1", "Profile_2", "Profile_3"}));
    EXPECT_EQ(all[1].profiles, (Names{"Profile_0"}));
    EXPECT_EQ(all[2].profiles, (Names{"Profile_0"}));
    const Names extras = {"NC_TH_DRILL", "Profile", "BoardSection", "TopPartOutline", "BottomPartOutline", "!CatchAll"};
    // The name stands for the writer version, not a count: 23 names in layer number order, 29 once
    // the extras are appended.
    Names nine = {"TOP",     "INNER-5", "INNER-3", "INNER-1",        "INNER1",           "INNER13",
                  "INNER12", "INNER11", "INNER10", "INNER8",         "INNER6",           "INNER4",
                  "INNER17", "INNER16", "INNER15", "INNER14",        "INNER3",           "INNER5",
                  "INNER7",  "INNER9",  "BOTTOM",  "SILKSCREEN_TOP", "SILKSCREEN_BOTTOM"};
    nine.insert(nine.end(), extras.begin(), extras.end());
    EXPECT_EQ(all[2].layers, nine);
}

TEST(GenCADImportTestData, TwoImportsAfterASessionResetAgree)
{
    if (!fs::is_directory(kKiCadFolder))
        GTEST_SKIP() << "no " << kKiCadFolder;
    const std::string path = kKiCadFolder + "/" + kKiCadFiles[2];
    // Both imports start from a reset session. The first summary holds no ids or pointers, so it
    // can still be compared after the second reset.
    ResetSession();
    const Summary a = Import(path);
    ResetSession();
    const Summary b = Import(path);
    EXPECT_EQ(a.layers, b.layers);
    EXPECT_EQ(a.segments, b.segments);
    EXPECT_EQ(a.log, b.log);
}
