// The IPC-2581 Consortium's public test cases (revision C, from Allegro) in the shared test data;
// skipped when they are not there.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "Ipc2581TestSupport.h"

using namespace ipctest;
using TestCases = Ipc2581Test;

namespace {

// Gives an empty string when the file is not there, which CASE_OR_SKIP takes as its sign to skip,
// so a machine without the shared data shows skipped tests and not parse failures.
std::string CaseFile(const char* name)
{
    const std::string path = std::string(PRADELIX_SHARED_TESTDATA) + "/ipc2581/ipc2581-consortium-testcases/" + name;
    return std::filesystem::exists(path) ? path : std::string();
}

// Declares var in the test's own scope and may return from the function it stands in, so it
// belongs directly in a test body, as a statement of its own. Behind an unbraced if, only the
// declaration would depend on the condition. The caller's semicolon ends the skip message.
#define CASE_OR_SKIP(var, name)                                                                                        \
    const std::string var = CaseFile(name);                                                                            \
    if (var.empty())                                                                                                   \
    GTEST_SKIP() << name << " is not in the shared test data"

// Adds up the layers of each group, since the stack-up holds its layers by group. The pointer is
// used unchecked, so the tests assert that there is a stack-up before they call this.
int StackupLayerCount(pxdb::CStackup* s)
{
    int n = 0;
    for (pxdb::CStackupGroup* g : s->groups)
        n += g->layers.GetCount();
    return n;
}

// Null means either that no layer has the name or that the layer found is not a CSingleLayer.
pxdb::CSingleLayer* NamedLayer(pxdb::CPcbDomain* d, const char* name)
{
    return dynamic_cast<pxdb::CSingleLayer*>(d->FindLayer(StringId(name)));
}

// Keeps the order of the set's own iteration, so comparing the result with a vector checks the
// order as well as the numbers.
std::vector<int> Members(pxdb::CDrillLayerSet* set)
{
    std::vector<int> out;
    for (auto it = set->GetFirstLayer(); it; ++it)
        out.push_back((*it)->GetLayerNumber());
    return out;
}

}  // namespace

// A full read of one board: its layers with function, use and surface, the colour properties, the
// drill layer set, the stack-up and an empty log.
TEST_F(TestCases, Testcase3Layers)
{
    CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, false, false, nullptr));
    // Asserted, not just expected, because d[0] is used right after it.
    ASSERT_EQ(d.Count(), 1);
    pxdb::CPcbDomain* dom = d[0];
    EXPECT_STREQ(StringPtr(dom->GetName()), "test-3_r2.-17_4");
    // 17 records, the board profile's and one drill layer set.
    ASSERT_EQ(dom->GetLayerCount(), 19);
    EXPECT_NE(NamedLayer(dom, "BoardProfile"), nullptr);
    const struct {
        const char* name;
        int function, use, surface;
    } cases[] = {{"TOP", 14, pxdb::LU_MIXED, pxdb::SURF_TOP},
                 {"BOTTOM", 14, pxdb::LU_MIXED, pxdb::SURF_BOTTOM},
                 {"DRILL_1-6", 15, pxdb::LU_DRILL, pxdb::SURF_ALL},
                 {"fab", 42, pxdb::LU_UNKNOWN, pxdb::SURF_NONE},
                 {"GND", 19, pxdb::LU_MIXED, pxdb::SURF_INTERNAL},
                 {"DIELECTRIC_INDEX_2", 7, pxdb::LU_OTHER, pxdb::SURF_INTERNAL}};
    // Function is compared as a plain number, use and surface as named constants. TOP and BOTTOM
    // agree in function and use here, so only the surface tells them apart. The name is streamed
    // into each message, as the loop would otherwise not show which layer failed.
    for (const auto& c : cases) {
        pxdb::CSingleLayer* l = NamedLayer(dom, c.name);
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_EQ(GetInt(l, pxdb::PropId::LayerFunction), c.function) << c.name;
        EXPECT_EQ(GetInt(l, pxdb::PropId::LayerUse), c.use) << c.name;
        EXPECT_EQ(GetInt(l, pxdb::PropId::Surface), c.surface) << c.name;
    }
    // The colour its features' and pads' sets give (COLOR_VCC: 242, 127, 134).
    const std::string vcc = std::to_string(242 + 256 * 127 + 65536 * 134);
    // The first colour component is in the lowest byte: 242 + 32512 + 8781824 = 8814578. The
    // property is text, hence the comparison with the decimal string.
    EXPECT_EQ(UserProp(NamedLayer(dom, "VCC"), "^FlashColor"), vcc);
    EXPECT_EQ(UserProp(NamedLayer(dom, "VCC"), "^DrawColor"), vcc);
    // Layer numbers start at 1, so with 19 layers this is the last one.
    auto* set = dynamic_cast<pxdb::CDrillLayerSet*>(dom->GetLayer(19));
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(StringPtr(set->GetName()), "DrillLayerSet_DRILL_1-6_1_11");
    // Six members, numbered 1 to 11 in steps of two; the first and the last number are also the
    // end of the set's name, 1_11. The drill layer, 13, is kept apart and is not a member.
    EXPECT_EQ(Members(set), (std::vector<int>{1, 3, 5, 7, 9, 11}));
    EXPECT_EQ(set->GetDrillLayer(), 13);
    pxdb::CStackup* s = dom->GetStackup();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(StringPtr(s->name), "PRIMARY");
    EXPECT_EQ(s->thickness, 119380);
    EXPECT_EQ(s->whereMeasured, 2u);
    EXPECT_EQ(StackupLayerCount(s), 11);
    ASSERT_NE(dom->GetReqSets(), nullptr);
    EXPECT_EQ(dom->GetReqSets()->GetCount(), 11);
    EXPECT_TRUE(LogOf(dom).empty());
}

TEST_F(TestCases, Testcase11RigidFlex)
{
    CASE_OR_SKIP(path, "testcase11-rdgflx-revc-full.xml");
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    pxdb::CPcbDomain* dom = d[0];
    bool found = false;
    // Layer numbers run from 1 up to and including the count. The set is looked for by name, so
    // the test does not depend on where it stands among the layers, and other drill layer sets are
    // passed over.
    for (int n = 1; n <= dom->GetLayerCount(); ++n)
        if (auto* set = dynamic_cast<pxdb::CDrillLayerSet*>(dom->GetLayer(n)))
            found = found || std::string(StringPtr(set->GetName())) == "DrillLayerSet_DRILL_2-5_5_11";
    EXPECT_TRUE(found);
    ASSERT_NE(dom->GetStackup(), nullptr);
    EXPECT_STREQ(StringPtr(dom->GetStackup()->name), "RIGID-2");  // the last of six
    EXPECT_EQ(dom->GetReqSets()->GetCount(), 28);

    Domains only;
    // The fourth argument asks for the stack-up alone. Reading then ends at the first one,
    // PRIMARY, while the full read above goes on and is left with the last.
    ASSERT_TRUE(ParseOffspringFile(only.list, path.c_str(), nullptr, true, false, nullptr));
    ASSERT_EQ(only.Count(), 1);
    ASSERT_NE(only[0]->GetStackup(), nullptr);
    EXPECT_STREQ(StringPtr(only[0]->GetStackup()->name), "PRIMARY");
    EXPECT_EQ(only[0]->GetStackup()->thickness, 110188);
}

TEST_F(TestCases, Testcase9StackupOnly)
{
    CASE_OR_SKIP(path, "testcase9-revc-stackup.xml");
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, true, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    // No name is passed in, and a read of the stack-up alone calls its domain StackupOnly; the
    // full reads take the name from the file.
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "StackupOnly");
    pxdb::CStackup* s = d[0]->GetStackup();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->thickness, 171660);
    EXPECT_EQ(s->whereMeasured, 3u);
    EXPECT_EQ(StackupLayerCount(s), 15);
    EXPECT_EQ(d[0]->GetReqSets()->GetCount(), 15);
    EXPECT_EQ(d[0]->GetLayerCount(), 15);  // the layers before it

    // Nothing after the stack-up's end tag is read: the file cut there, with rubbish after it.
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = all.find("</Stackup>");
    // Without this check a missing tag would make end + 10 wrap round to 9, and the cut file would
    // hold nine characters of the original.
    ASSERT_NE(end, std::string::npos);
    Domains cut;
    // The end tag has 10 characters, so end + 10 keeps it whole. The rubbish is not well-formed
    // XML, so a reader that went on past the tag would fail here.
    ASSERT_TRUE(ParseOffspringFile(cut.list, Write("cut.xml", all.substr(0, end + 10) + "<<<&&&").c_str(), "test9",
                                   true, false, nullptr));
    ASSERT_EQ(cut.Count(), 1);
    EXPECT_EQ(cut[0]->GetStackup()->thickness, 171660);

    TList<pxdb::CReqSet*> reqSets;
    Domains h;
    // With the fifth argument set and a list passed, the sets come back in that list, 15 as in the
    // domain read above. The caller has to delete them, which the loop below does.
    ASSERT_TRUE(ParseOffspringFile(h.list, path.c_str(), nullptr, false, true, &reqSets));
    EXPECT_EQ(reqSets.GetCount(), 15);
    for (pxdb::CReqSet* r : reqSets)
        delete r;
}

TEST_F(TestCases, Testcase9Bom)
{
    CASE_OR_SKIP(path, "testcase9-revc-bom.xml");
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    EXPECT_STREQ(StringPtr(d[0]->GetName()), "test9");
    // A domain read without a stack-up gives null here, so code that handles such files must test
    // the pointer before using it.
    EXPECT_EQ(d[0]->GetStackup(), nullptr);
}

// ---- parts, bill of materials and physical nets ----------------------------------------------

#include "pxdb/Bom.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

namespace {

// The iterator is started by calling it, and Get gives null at the end. The static_cast relies on
// the class check just before it.
std::vector<pxdb::CComp*> CompsOf(pxdb::CPcbDomain* d)
{
    std::vector<pxdb::CComp*> out;
    pxdb::CFilteredIter it(d);
    for (it(); it.Get(); ++it)
        if (it.Get()->GetClass() == pxdb::DBC_COMP)
            out.push_back(static_cast<pxdb::CComp*>(it.Get()));
    return out;
}

// Compares the class name as text, so an object whose class reports another name is not counted,
// even if it derives from the one asked for.
std::size_t CountOfClass(pxdb::CPcbDomain* d, const char* className)
{
    std::size_t n = 0;
    pxdb::CFilteredIter it(d);
    for (it(); it.Get(); ++it)
        if (std::string(it.Get()->GetClassName()) == className)
            ++n;
    return n;
}

// Uses dynamic_cast, so objects of classes derived from CNet count too, unlike in CountOfClass.
std::size_t DomainNetCount(pxdb::CPcbDomain* d)
{
    std::size_t n = 0;
    pxdb::CFilteredIter it(d);
    for (it(); it.Get(); ++it)
        if (dynamic_cast<pxdb::CNet*>(it.Get()))
            ++n;
    return n;
}

}  // namespace

TEST_F(TestCases, Testcase3PartsBomAndPhysicalNets)
{
    CASE_OR_SKIP(path, "testcase3-revc-full.xml");
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, false, false, nullptr));
    ASSERT_EQ(d.Count(), 1);
    pxdb::CPcbDomain* dom = d[0];
    // The same number of nets is expected again in the physical net group further down.
    EXPECT_EQ(DomainNetCount(dom), 261u);
    // The layers' features and pads, and the pad stacks, are built beside the parts.
    EXPECT_GT(CountOfClass(dom, "CPolygon"), 0u);
    EXPECT_GT(CountOfClass(dom, "CPadStack"), 0u);
    EXPECT_GT(CountOfClass(dom, "CPrimitive"), 0u);
    const auto comps = CompsOf(dom);
    EXPECT_EQ(comps.size(), 42u);
    const int top = dom->FindLayerIdx(StringId("TOP"));
    // The other 3 of the 42 components are on another layer. The literal is signed because
    // count_if returns a signed count.
    EXPECT_EQ(std::count_if(comps.begin(), comps.end(), [&](pxdb::CComp* c) { return c->GetLayer() == top; }), 39);
    for (pxdb::CComp* c : comps)
        EXPECT_NE(c->GetFootprint(), nullptr) << StringPtr(c->GetName());
    auto bom = dom->GetFirstBom();
    // The iterator is tested before it is dereferenced, as a domain without a bill would have
    // nothing to point to.
    ASSERT_TRUE(bom);
    EXPECT_STREQ(StringPtr((*bom)->GetName()), "BOM_test-3_r2.-17_4");
    int items = 0;
    for (auto it = (*bom)->GetFirstBomItem(); it; ++it)
        ++items;
    EXPECT_EQ(items, 25);
    const auto& groups = dom->GetHostInfo()->GetPhyNetGroups();
    // Asserted because groups[0] is read next.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].nets.size(), 261u);
    std::size_t points = 0;
    for (const pxdb::CPhyNet& n : groups[0].nets)
        points += n.points.size();
    // The points are summed over all nets of the group, so a point lost from any net shows up
    // here, though not which net lost it.
    EXPECT_EQ(points, 758u);
}

TEST_F(TestCases, Testcase11PartsOnFiveLayers)
{
    CASE_OR_SKIP(path, "testcase11-rdgflx-revc-full.xml");
    Domains d;
    ASSERT_TRUE(ParseOffspringFile(d.list, path.c_str(), nullptr, false, false, nullptr));
    ASSERT_GE(d.Count(), 1);
    EXPECT_EQ(DomainNetCount(d[0]), 116u);
    const auto comps = CompsOf(d[0]);
    EXPECT_EQ(comps.size(), 78u);
    // The set drops repeated names, so 78 components come down to five. A component whose layer
    // number finds no layer adds nothing, and the test would not notice it.
    std::set<std::string> layers;
    for (pxdb::CComp* c : comps)
        if (pxdb::CLayer* l = d[0]->GetLayer(c->GetLayer()))
            layers.insert(StringPtr(l->GetName()));
    EXPECT_EQ(layers, (std::set<std::string>{"FLEX_1", "FLEX_2", "INT_1", "INT_4", "TOP"}));
}
