// Logical nets, physical nets and the domain's nets of a step.
#include "BuildTestSupport.h"
#include "libs/ipc2581/Nets.h"

#include <cstring>

using namespace ipctest;
using Nets = Ipc2581Test;

// Reads small IPC-2581 step texts through a Built and checks the net records that come out of
// them. Physical nets are found in the host info of the step's domain and are there without a
// build. Logical nets stay as features on the step itself. CNet objects are looked up after Build
// has run for the named step. Expected lengths are whole database units, 100000 to the millimetre,
// and angles are thousandths of a degree. List sizes are asserted before the lists are indexed, so
// a short list ends the test instead of being read past its end.
TEST_F(Nets, PhyNetPointsAreReadAndHandedToTheHost)
{
    const std::string step =
        "<Step name=\"s\"><PhyNetGroup name=\"G\" optimized=\"true\">"
        "<PhyNet name=\"N1\">"
        "<PhyNetPoint x=\"1\" y=\"2\" layerRef=\"TOP\" secondaryLayerRef=\"BOT\" netNode=\"END\" exposure=\"COVERED\" "
        "layerIndex=\"3\" comment=\"c\" via=\"TRUE\" fiducial=\"false\" test=\"true\" staggerX=\"0.1\" "
        "staggerY=\"0.2\" staggerRadius=\"0.3\"><StandardPrimitiveRef id=\"NLCTOP25\"/></PhyNetPoint>"
        "<PhyNetPoint netNode=\"end\" exposure=\"covered\"><StandardPrimitiveRef id=\"R\"/></PhyNetPoint>"
        "<PhyNetPoint netNode=\"ENDS\" exposure=\"EXPOSED\"><StandardPrimitiveRef id=\"S\"/></PhyNetPoint>"
        "<PhyNetPoint exposure=\"COVERED_SECONDARY\"/>"
        "</PhyNet><PhyNet name=\"N2\"/></PhyNetGroup></Step>";
    // The pads' shapes as the reader makes them of the file's dictionary: a point whose pad is
    // round has no height.
    std::string text = RevDoc("C", step);
    // NLCTOP25 is given a circle of 0.09999 mm, which would be 9999 units. The 6350 expected below
    // therefore shows that the size in the name wins over the dictionary's. R and S come out at
    // 0.01 mm, or 1000 units.
    const std::string dictionary =
        "<Content><DictionaryStandard units=\"MILLIMETER\">"
        "<EntryStandard id=\"NLCTOP25\"><Circle diameter=\"0.09999\"/></EntryStandard>"
        "<EntryStandard id=\"R\"><Circle diameter=\"0.01\"/></EntryStandard>"
        "<EntryStandard id=\"S\"><RectCenter width=\"0.01\" height=\"0.01\"/></EntryStandard>"
        "</DictionaryStandard></Content>";
    // The empty Content element must stand in RevDoc's text in just this spelling. If find missed
    // it, replace would throw std::out_of_range.
    text.replace(text.find("<Content/>"), std::strlen("<Content/>"), dictionary);
    Built b(text);
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    const auto& groups = s->domain->GetHostInfo()->GetPhyNetGroups();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(StringPtr(groups[0].name), "G");
    EXPECT_TRUE(groups[0].optimised);
    ASSERT_EQ(groups[0].nets.size(), 2u);
    EXPECT_STREQ(StringPtr(groups[0].nets[1].name), "N2");
    const auto& pts = groups[0].nets[0].points;
    ASSERT_EQ(pts.size(), 4u);
    const pxdb::CPhyNetPoint& p = pts[0];
    EXPECT_EQ(p.x, 100000);
    EXPECT_EQ(p.y, 200000);
    EXPECT_STREQ(StringPtr(p.layerRef), "TOP");
    EXPECT_STREQ(StringPtr(p.secondaryLayerRef), "BOT");
    // The layer index is kept as the text of the attribute, not as a number.
    EXPECT_STREQ(StringPtr(p.layerIndexText), "3");
    EXPECT_STREQ(StringPtr(p.comment), "c");
    EXPECT_TRUE(p.via);
    EXPECT_FALSE(p.fiducial);
    EXPECT_TRUE(p.test);
    EXPECT_EQ(p.staggerX, 10000);
    EXPECT_EQ(p.staggerY, 20000);
    EXPECT_EQ(p.staggerRadius, 30000);
    // The name counts tenths of a mil: 2.5 mil.
    EXPECT_EQ(p.x2, 6350);
    EXPECT_EQ(p.y2, 6350);
    // One row per point, in file order. Both words are matched by exact letters: "end" and "ENDS"
    // are no end node, and "covered" gives 0 where "COVERED" gives 4. The last point has no
    // primitive, so both of its sizes are 0.
    const struct {
        bool end;
        int exposure, w, h;
    } cases[] = {{true, 4, 6350, 6350}, {false, 0, 1000, 0}, {false, 1, 1000, 1000}, {false, 3, 0, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pts[i].endNode, cases[i].end) << i;
        EXPECT_EQ(pts[i].exposure, cases[i].exposure) << i;
        EXPECT_EQ(pts[i].x2, cases[i].w) << i;
        EXPECT_EQ(pts[i].y2, cases[i].h) << i;
    }
    // The pad shapes are the domain's own copies; a point without a primitive has none.
    ASSERT_NE(p.padShape, nullptr);
    EXPECT_TRUE(s->domain->GetObjTable().Contains(p.padShape));
    EXPECT_NE(p.padShape, b.h().FindPrimitiveAperture(StringId("NLCTOP25"))->GetEntity());
    EXPECT_EQ(pts[3].padShape, nullptr);
}

// Calls the transform directly, with no file, so that each turn and the mirror can be checked on
// one known point.
TEST_F(Nets, PhyNetPointTransformKeepsSizesPositive)
{
    // A quarter turn takes (x, y) to (-y, x), so (10, 20) becomes (-20, 10) and the stagger (1, 2)
    // becomes (-2, 1). The size 100 by 300 swaps its sides at 90 and 270 degrees and is kept at
    // 180. The mirror negates x and leaves the size as it is.
    const struct {
        int rotation;
        bool mirror;
        TPt<int> at, stagger;
        int w, h;
    } cases[] = {
        {90000, false, {-20, 10}, {-2, 1}, 300, 100},
        {180000, false, {-10, -20}, {-1, -2}, 100, 300},
        {270000, false, {20, -10}, {2, -1}, 300, 100},
        {0, true, {-10, 20}, {-1, 2}, 100, 300},
    };
    // The transform changes the point in place, so each case starts from a fresh one.
    for (const auto& c : cases) {
        pxdb::CPhyNetPoint p;
        p.x = 10;
        p.y = 20;
        p.staggerX = 1;
        p.staggerY = 2;
        p.x2 = 100;
        p.y2 = 300;
        Mivvet::CXform x;
        x.rotation = c.rotation;
        x.mirror = c.mirror;
        Mivvet::TransformPhyNetPoint(p, x);
        EXPECT_EQ(TPt<int>(p.x, p.y), c.at) << c.rotation;
        EXPECT_EQ(TPt<int>(p.staggerX, p.staggerY), c.stagger) << c.rotation;
        EXPECT_EQ(p.x2, c.w) << c.rotation;
        EXPECT_EQ(p.y2, c.h) << c.rotation;
    }
    // An offset moves the point, not its size.
    pxdb::CPhyNetPoint p;
    p.x2 = 100;
    p.y2 = 300;
    Mivvet::CXform x;
    x.x = 5;
    x.y = 7;
    Mivvet::TransformPhyNetPoint(p, x);
    EXPECT_EQ(TPt<int>(p.x, p.y), TPt<int>(5, 7));
    EXPECT_EQ(p.x2, 100);
    EXPECT_EQ(p.y2, 300);
}

// The same turn as above, but read from an Xform element inside the point: 1 mm along x ends up as
// 1 mm along y.
TEST_F(Nets, XformOfAPointTurnsItsPad)
{
    const std::string step = "<Step name=\"s\"><PhyNetGroup name=\"G\"><PhyNet name=\"N\">"
                             "<PhyNetPoint x=\"1\" y=\"0\"><Xform rotation=\"90\"/><StandardPrimitiveRef id=\"R\"/>"
                             "</PhyNetPoint></PhyNet></PhyNetGroup></Step>";
    // The text defines no R. The lambda supplies it as 300 by 100, and the quarter turn makes the
    // point's pad 100 by 300.
    Built b(RevDoc("C", step), [](Built& x) { x.Rect("R", 2, 300, 100); });
    const auto& groups = b.h().FindStep(StringId("s"))->domain->GetHostInfo()->GetPhyNetGroups();
    ASSERT_EQ(groups.size(), 1u);
    const pxdb::CPhyNetPoint& p = groups[0].nets.at(0).points.at(0);
    EXPECT_EQ(TPt<int>(p.x, p.y), TPt<int>(0, 100000));
    EXPECT_EQ(p.x2, 100);
    EXPECT_EQ(p.y2, 300);
}

// PinRef and LogicalNetPin both add a pin, in file order, while the NonstandardAttribute between
// the same tags adds none. A net without pins is kept too.
TEST_F(Nets, LogicalNetsKeepTheirPins)
{
    const std::string step = "<Step name=\"s\"><LogicalNet name=\"A\" netClass=\"POWER\">"
                             "<PinRef componentRef=\"U1\" pin=\"1\"/><LogicalNetPin componentRef=\"U2\" pin=\"2\" "
                             "title=\"T\"/><NonstandardAttribute name=\"x\" value=\"y\"/></LogicalNet>"
                             "<LogicalNet name=\"B\"/></Step>";
    Built b(RevDoc("C", step));
    Mivvet::COffspringStep* s = b.h().FindStep(StringId("s"));
    ASSERT_EQ(s->logicalNets.size(), 2u);
    auto* a = dynamic_cast<Mivvet::CLogicalNet*>(s->logicalNets[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(StringPtr(a->name), "A");
    EXPECT_STREQ(StringPtr(a->netClass), "POWER");
    ASSERT_EQ(a->pins.size(), 2u);
    EXPECT_STREQ(StringPtr(a->pins[1].componentRef), "U2");
    EXPECT_STREQ(StringPtr(a->pins[1].title), "T");
    EXPECT_STREQ(StringPtr(dynamic_cast<Mivvet::CLogicalNet*>(s->logicalNets[1])->name), "B");
}

// Both steps are read, but only the nets used by the features of the step that is built become
// objects. Two pads of one set share a net, and the set without a net attribute adds none.
TEST_F(Nets, TheBuiltStepMakesTheNetsOfItsOwnFeatures)
{
    const std::string set = "<LayerFeature layerRef=\"TOP\"><Set net=\"%\"><Pad><StandardPrimitiveRef id=\"C\"/></Pad>"
                            "<Pad><StandardPrimitiveRef id=\"C\"/></Pad></Set>"
                            "<Set><Pad><StandardPrimitiveRef id=\"C\"/></Pad></Set></LayerFeature>";
    // Replaces the single % of the set with the net's name, working on a copy so that the pattern
    // can be used again.
    auto with = [&](const char* net) {
        std::string s = set;
        s.replace(s.find('%'), 1, net);
        return s;
    };
    const std::string text = "<Layer name=\"TOP\"/><Step name=\"a\">" + with("A1") + "</Step><Step name=\"b\">" +
        with("B1") + with("B2") + "</Step>";
    Built b(RevDoc("C", text), [](Built& x) { x.Circle("C", 10); });
    ASSERT_TRUE(b.Build("b"));
    const auto nets = ObjectsOf<pxdb::CNet>(b.d());
    ASSERT_EQ(nets.size(), 2u);  // B1 and B2 once each; not step a's A1
    EXPECT_STREQ(StringPtr(nets[0]->GetName()), "B1");
    EXPECT_STREQ(StringPtr(nets[1]->GetName()), "B2");
    // The lookup by name gives the very object the domain holds. A name used only in the unbuilt
    // step, and the id 0, both give null.
    EXPECT_EQ(b.h().FindBuiltNet(StringId("B2")), nets[1]);
    EXPECT_EQ(b.h().FindBuiltNet(StringId("A1")), nullptr);
    EXPECT_EQ(b.h().FindBuiltNet(0), nullptr);
}
