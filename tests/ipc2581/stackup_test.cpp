// The stack-up: lengths by the header's unit, where measured, groups, layers, texts, references.
#include "Ipc2581TestSupport.h"

using namespace ipctest;
using Stackup = Ipc2581Test;

// One millimetre is 100,000 database units, so 1.6 mm is 160,000, 0.062 inch (1.5748 mm) is
// 157,480 and 35 microns are 3,500. An empty unit is read as inches. A half unit rounds away from
// zero on both sides: 0.000005 mm gives 1 and -0.000005 mm gives -1. "0.062x" is read up to the x,
// and "abc" gives 0 like a missing attribute.
TEST_F(Stackup, LengthsFollowTheHeadersUnit)
{
    const struct {
        const char* units;
        const char* attrs;
        int thickness, plus, minus;
    } cases[] = {
        {"MILLIMETER", "overallThickness=\"1.6\" tolMinus=\"-0.0005\"", 160000, 0, -50},
        {"MILLIMETER", "tolMinus=\"-0.000005\" tolPlus=\"0.000005\"", 0, 1, -1},
        {"", "overallThickness=\"0.062\"", 157480, 0, 0},
        {"INCH", "overallThickness=\"0.062x\"", 157480, 0, 0},
        {"MICRON", "tolPlus=\"35\"", 0, 3500, 0},
        {"MICRON", "tolPlus=\"abc\"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        Domains d;
        ASSERT_TRUE(
            Read(Doc(std::string("<Stackup name=\"S\" ") + c.attrs + "/><Step name=\"s\"/>", "", c.units), "s", d));
        pxdb::CStackup* s = d[0]->GetStackup();
        ASSERT_NE(s, nullptr) << c.attrs;
        EXPECT_EQ(s->thickness, c.thickness) << c.attrs;
        EXPECT_EQ(s->tolPlus, c.plus) << c.attrs;
        EXPECT_EQ(s->tolMinus, c.minus) << c.attrs;
    }
}

// Upper and lower case are equal, but blanks are not trimmed: "METAL " with its trailing blank
// gets 4, the code that a missing or unknown word gets too.
TEST_F(Stackup, WhereMeasuredWords)
{
    const struct {
        const char* attr;
        unsigned code;
    } cases[] = {{"whereMeasured=\"metal\"", 2},    {"whereMeasured=\"METAL \"", 4}, {"", 4},
                 {"whereMeasured=\"Laminate\"", 1}, {"whereMeasured=\"MASK\"", 3},   {"whereMeasured=\"OTHER\"", 4}};
    for (const auto& c : cases) {
        Domains d;
        ASSERT_TRUE(Read(Doc(std::string("<Stackup ") + c.attr + "/><Step name=\"s\"/>"), "s", d));
        ASSERT_NE(d[0]->GetStackup(), nullptr);
        EXPECT_EQ(d[0]->GetStackup()->whereMeasured, c.code) << c.attr;
    }
}

TEST_F(Stackup, GroupsLayersTextsAndReferences)
{
    // Cu has two entries and Empty has none, which decides the numbers of links counted below.
    const std::string reqSets = "<ReqSet name=\"Cu\"><Conductor/><General/></ReqSet><ReqSet name=\"Empty\"/>";
    const std::string data =
        "<Stackup name=\"S\" comment=\"top note\"><MatDes name=\"first\"/><MatDes name=\"second\"/>"
        "<SpecRef id=\"Cu\"/><StackupGroup name=\"G\" thickness=\"1\" comment=\"g\"><SpecRef id=\"Cu\"/>"
        "<SpecRef id=\"Empty\"/><MatDes/><CADDataLayerRef name=\"L1\"/><CADDataLayerRef name=\"L1\"/>"
        "<StackupLayer layerOrGroupRef=\"L1\" thickness=\"0.035\" sequence=\"2x\" comment=\"c\">"
        "<MatDes name=\"copper\"/><SpecRef id=\"Cu\"/><SpecRef id=\"Cu\"/></StackupLayer>"
        "<StackupLayer/></StackupGroup></Stackup><Step name=\"s\"/>";
    Domains d;
    ASSERT_TRUE(Read(Doc(data, reqSets), "s", d));
    pxdb::CStackup* s = d[0]->GetStackup();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->comment, "top note");
    // With several MatDes elements the last one wins.
    EXPECT_EQ(s->matDes, "second");
    ASSERT_EQ(s->reqSets.GetCount(), 1);
    // Compares pointers: the stack-up refers to the very set in the domain's list, not to a copy.
    EXPECT_EQ(s->reqSets.GetHead()->value, d[0]->GetReqSets()->GetHead()->value);
    ASSERT_EQ(s->groups.GetCount(), 1);
    pxdb::CStackupGroup* g = s->groups.GetHead()->value;
    EXPECT_STREQ(StringPtr(g->name), "G");
    // No unit is passed to Doc in this test, and the lengths come out as millimetres: 1 gives
    // 100,000 here and 0.035 gives 3,500 in the layer.
    EXPECT_EQ(g->thickness, 100000);
    EXPECT_EQ(g->comment, "g");
    EXPECT_EQ(g->matDes, "");
    // Two references but one link, since the set Empty has no entries.
    EXPECT_EQ(g->reqSets.GetCount(), 1);
    // The program's own writer puts the layer's name in "name".
    EXPECT_EQ(g->cadLayerRefs.GetCount(), 2);
    // Repeated references to a layer are kept, so L1 is in the list two times.
    EXPECT_EQ(g->cadLayerRefs.GetHead()->value, "L1");
    ASSERT_EQ(g->layers.GetCount(), 2);
    pxdb::CStackupLayer* l = g->layers.GetHead()->value;
    EXPECT_STREQ(StringPtr(l->name), "L1");
    EXPECT_EQ(l->thickness, 3500);
    // The number is read up to the first character that doesn't belong to it.
    EXPECT_EQ(l->sequence, 2);
    EXPECT_EQ(l->matDes, "copper");
    // Both references to Cu are kept; links to the same set aren't merged.
    EXPECT_EQ(l->reqSets.GetCount(), 2);
    // A StackupLayer without attributes still gets its record, with name id 0.
    EXPECT_EQ(g->layers.GetTail()->value->name, 0u);
}

TEST_F(Stackup, ASecondStackupReplacesTheFirst)
{
    // The first is freed (ASan would see the leak).
    const std::string data = "<Stackup name=\"One\"><StackupGroup name=\"G\"/></Stackup>"
                             "<LayerDesc name=\"ld\"><Layer name=\"inside\"/><Stackup name=\"Two\"/></LayerDesc>"
                             "<Step name=\"s\"/>";
    Domains d;
    ASSERT_TRUE(Read(Doc(data), "s", d));
    ASSERT_NE(d[0]->GetStackup(), nullptr);
    // The second stack-up stands inside LayerDesc and still replaces the one directly under
    // CadData.
    EXPECT_STREQ(StringPtr(d[0]->GetStackup()->name), "Two");
    // The layer inside LayerDesc counts like any other.
    EXPECT_EQ(d[0]->GetLayerCount(), 1);
    Domains only;
    // The same text read without a step name and with the last argument true gives one domain, and
    // that one holds the first stack-up, not the second.
    ASSERT_TRUE(Read(Doc(data), nullptr, only, true));
    ASSERT_EQ(only.Count(), 1);
    EXPECT_STREQ(StringPtr(only[0]->GetStackup()->name), "One");
}

TEST_F(Stackup, NoStackupLeavesTheSlotEmpty)
{
    Domains d;
    ASSERT_TRUE(Read(Doc("<Step name=\"s\"/>"), "s", d));
    EXPECT_EQ(d[0]->GetStackup(), nullptr);
    // Unlike the stack-up, the list of requirement sets exists even when the document has none, so
    // this pointer can be used without a stack-up being there.
    ASSERT_NE(d[0]->GetReqSets(), nullptr);
    // Taking the list hands it over to the caller: the domain's pointer becomes null, and the test
    // has to delete the list itself.
    TList<pxdb::CReqSet*>* taken = d[0]->TakeReqSets();
    EXPECT_EQ(d[0]->GetReqSets(), nullptr);
    delete taken;
}
