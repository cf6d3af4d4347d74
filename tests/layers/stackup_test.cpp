// The design's stack-up: design layers joining and leaving it, the requirement sets that go with
// them, and the two text sections it is written as.
#include <string>

#include "LayerFixture.h"
#include "layers/Layer.h"
#include "layers/LayerTableListener.h"
#include "layers/Stackup.h"
#include "layers/StackupSections.h"

using namespace pxdb;

namespace {

// Checks the design's stack-up as layers join and leave it, what happens to the requirement sets
// they refer to, and the text it is written as. The fixture makes a table with layers L1 to L6 and
// an empty group in a stack-up that becomes the design's; tests fill the group with
// AddStackupLayer and compare it through Order. Requirement sets live in one design-wide list, and
// layers and the stack-up only refer to them, so removal has to keep the list and the references
// in step. The writing tests compare whole texts, tabs and line order included.
class StackupTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        table = NewTable();
        // Table index n holds the name L(n+1), so GetLayer(1) in the tests is L2.
        for (int n = 0; n < 6; ++n)
            table->GetLayer(n)->SetLyrName(("L" + std::to_string(n + 1)).c_str());
        stackup = new CStackup("Board", 157480, 0, 0, kMeasuredLaminate, nullptr);
        SetDesignStackup(stackup);
        group = new CStackupGroup("Main", 0, 0, 0, nullptr);
        stackup->groups.AddTail(group);
    }
    // Appends at the tail whatever the sequence says; keeping the two in line is up to the test.
    CStackupLayer* AddStackupLayer(const char* name, int sequence)
    {
        auto* l = new CStackupLayer(name, 100, 0, 0, sequence, nullptr);
        group->layers.AddTail(l);
        return l;
    }
    // Lists name:sequence pairs in list order, not sorted by sequence, so that a layer put in the
    // wrong place and a wrong number both show, as in "L1:1 L2:2".
    std::string Order() const
    {
        std::string s;
        for (const CStackupLayer* l : group->layers)
            s += std::string(s.empty() ? "" : " ") + StringPtr(l->name) + ":" + std::to_string(l->sequence);
        return s;
    }
    CLayerTable* table = nullptr;
    CStackup* stackup = nullptr;
    CStackupGroup* group = nullptr;
};

TEST_F(StackupTest, AddToStackupInsertsAtItsPlaceInLayerOrder)
{
    AddStackupLayer("L1", 1);
    AddStackupLayer("L3", 2);
    AddStackupLayer("L4", 3);
    // L2 goes before L3, the nearest following design layer in the group.
    EXPECT_EQ(table->GetLayer(1)->AddToStackup(3048, "FR4", "green", "DIELCORE"), 2);
    EXPECT_EQ(Order(), "L1:1 L2:2 L3:3 L4:4");
    EXPECT_EQ(table->GetLayer(1)->Function, ParseLayerFunction("DIELCORE"));
    CStackupLayer* added = group->layers.GetHead()->next->value;
    EXPECT_EQ(added->thickness, 3048);
    CReqSetEntry* material = FindReqSetEntry(added, kReqSetGeneral, StringId("MATERIAL"), false);
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->properties.GetCount(), 1);
    EXPECT_STREQ(StringPtr(material->properties.GetHead()->value->text), "FR4");
    // A colour given by name is kept as the negated id of its upper-case string, which sets it
    // apart from a plain colour value such as 0xff00.
    EXPECT_EQ(static_cast<CGeneralReqSetEntry*>(material)->color, -static_cast<int>(StringId("GREEN")));
    // Its default requirement set is the design's.
    EXPECT_STREQ(StringPtr(DesignReqSets().GetTail()->value->name), "L2_SPEC_1");
    // Without a following member it goes at the end.
    EXPECT_EQ(table->GetLayer(5)->AddToStackup(0, "", "", ""), 2);
    // L6 gets sequence 5, one more than the last member, and not a number taken from its place in
    // the table.
    EXPECT_EQ(Order(), "L1:1 L2:2 L3:3 L4:4 L6:5");
}

TEST_F(StackupTest, AddToStackupDoesNothingWithoutNameGroupOrWhenPresent)
{
    AddStackupLayer("L1", 1);
    // A return of 1 means that the layer is already there, and nothing changes. The cases below
    // return 0, as there is no layer name, no group or no stack-up.
    EXPECT_EQ(table->GetLayer(0)->AddToStackup(10, "X", "", ""), 1);
    EXPECT_EQ(Order(), "L1:1");
    table->GetLayer(2)->SetLyrName("");
    EXPECT_EQ(table->GetLayer(2)->AddToStackup(10, "X", "", ""), 0);
    // This deletes the fixture's group as well, so from here on the group is reached through
    // DesignStackup.
    stackup->groups.DeleteAllObjects();
    EXPECT_EQ(table->GetLayer(1)->AddToStackup(10, "X", "", ""), 0);
    EXPECT_TRUE(stackup->groups.IsEmpty());
    SetDesignStackup(nullptr);
    EXPECT_EQ(table->GetLayer(1)->AddToStackup(10, "X", "", ""), 0);
    // An unknown colour name leaves the material entry without colour; an empty group gets sequence 1.
    SetDesignStackup(new CStackup(nullptr, 0, 0, 0, kMeasuredLaminate, nullptr));
    DesignStackup()->groups.AddTail(new CStackupGroup(nullptr, 0, 0, 0, nullptr));
    EXPECT_EQ(table->GetLayer(1)->AddToStackup(10, "", "Teal", ""), 2);
    CStackupLayer* l = DesignStackup()->FirstGroup()->layers.GetHead()->value;
    EXPECT_EQ(l->sequence, 1);
    auto* e = static_cast<CGeneralReqSetEntry*>(FindReqSetEntry(l, kReqSetGeneral, 0, false));
    // The material entry is made even though the material is empty and the colour unknown; it just
    // has neither property nor colour.
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->HasColor());
    EXPECT_TRUE(e->properties.IsEmpty());
}

// L2 refers to both sets and L3 only to Shared. Taking L2 out leaves Own without a reference, so
// it is deleted from the design, while Shared lives on.
TEST_F(StackupTest, RemovingALayerDeletesOnlySpecificationsNobodyElseUses)
{
    CStackupLayer* l2 = AddStackupLayer("L2", 1);
    CStackupLayer* l3 = AddStackupLayer("L3", 2);
    CReqSet* own = FindReqSet(StringId("Own"), true);
    CReqSet* shared = FindReqSet(StringId("Shared"), true);
    l2->reqSets.AddTail(own);
    l2->reqSets.AddTail(shared);
    l3->reqSets.AddTail(shared);
    group->cadLayerRefs.AddTail("L2");
    group->cadLayerRefs.AddTail("l2");
    EXPECT_TRUE(RemoveLayerFromStackup(table->GetLayer(1)));
    EXPECT_EQ(Order(), "L3:2");  // sequences stay as they were
    EXPECT_EQ(DesignReqSets().GetCount(), 1);
    // Looked up by name, as the pointer is no longer valid once the set is deleted.
    EXPECT_EQ(FindReqSet(StringId("Own"), false), nullptr);
    EXPECT_EQ(FindReqSet(StringId("Shared"), false), shared);
    ASSERT_EQ(group->cadLayerRefs.GetCount(), 1);
    EXPECT_EQ(group->cadLayerRefs.GetHead()->value, "l2");  // compared with case
    // The layer is already out of the stack-up, so a second removal reports false, as does a null
    // layer.
    EXPECT_FALSE(RemoveLayerFromStackup(table->GetLayer(1)));
    EXPECT_FALSE(RemoveLayerFromStackup(nullptr));
}

// Deleting design layers in the layer edit takes them out of the stack-up too.
TEST_F(StackupTest, LayerEditDropsDeletedLayersFromTheStackup)
{
    struct Listener : ILayerTableListener {
        void OnStackupViewsChanged() override { ++told; }
        int told = 0;
    } listener;
    // The listener is a local object, so it has to be unregistered before the test returns.
    AddLayerTableListener(&listener);
    AddStackupLayer("L1", 1);
    AddStackupLayer("L2", 2);
    table->BeginLayerEdit();
    // The layer is reset between begin and commit. Once the commit returns, L2 is out of the group
    // and the listener has been told exactly once.
    table->GetLayer(1)->Reset(false);  // the dialog dropped the layer
    table->CommitLayerEdit();
    RemoveLayerTableListener(&listener);
    EXPECT_EQ(Order(), "L1:1");
    EXPECT_EQ(listener.told, 1);
}

TEST_F(StackupTest, ImpedanceAndCouponSpecificationsAreDeletedAndDetached)
{
    CStackupLayer* l1 = AddStackupLayer("L1", 1);
    // Mixed also has a general entry and survives with that one. Only holds nothing but impedance
    // entries, so it ends up empty and is deleted.
    CReqSet* mixed = FindReqSet(StringId("Mixed"), true);
    mixed->AddEntry(kReqSetImpedance, 0);
    mixed->AddEntry(kReqSetGeneral, StringId("MATERIAL"));
    CReqSet* only = FindReqSet(StringId("Only"), true);
    only->AddEntry(kReqSetImpedance, 0);
    only->AddEntry(kReqSetImpedance, StringId("LINEWIDTH"));
    CReqSet* coupon = FindReqSet(StringId("Coupon"), true);
    // It is the type of this general entry that marks the set as a coupon.
    coupon->AddEntry(kReqSetGeneral, StringId("CITC Coupon"));
    for (CReqSet* s : {mixed, only, coupon})
        l1->reqSets.AddTail(s);
    // Referenced from the stack-up as well as from L1, so both lists have to lose the set when it
    // is deleted.
    stackup->reqSets.AddTail(coupon);
    DeleteImpedanceReqSets();
    EXPECT_EQ(FindReqSet(StringId("Only"), false), nullptr);
    ASSERT_EQ(FindReqSet(StringId("Mixed"), false), mixed);
    EXPECT_EQ(mixed->entries.GetCount(), 1);
    DeleteCouponReqSets();
    EXPECT_EQ(FindReqSet(StringId("Coupon"), false), nullptr);
    EXPECT_TRUE(stackup->reqSets.IsEmpty());
    // Of the three references L1 had, those to the two deleted sets are gone; a leftover one would
    // point to a deleted object.
    ASSERT_EQ(l1->reqSets.GetCount(), 1);
    EXPECT_EQ(l1->reqSets.GetHead()->value, mixed);
    // Without a stack-up an emptied requirement set stays.
    SetDesignStackup(nullptr);
    CReqSet* lone = FindReqSet(StringId("Lone"), true);
    lone->AddEntry(kReqSetImpedance, 0);
    DeleteImpedanceReqSet(lone);
    EXPECT_EQ(FindReqSet(StringId("Lone"), false), lone);
    EXPECT_TRUE(lone->entries.IsEmpty());
}

TEST_F(StackupTest, AttachReqSetToStackupOnce)
{
    // The first call makes the set and attaches it. The second returns the same set and adds no
    // second reference.
    CReqSet* a = AttachReqSetToStackup(StringId("Board Info"));
    EXPECT_EQ(AttachReqSetToStackup(StringId("Board Info")), a);
    EXPECT_EQ(stackup->reqSets.GetCount(), 1);
    EXPECT_TRUE(IsReqSetReferenced(a));
    // Neither call finds anything to remove: the first set has no entries and the second name does
    // not exist. Both have to return quietly.
    RemoveReqSetEntries(StringId("Board Info"), kReqSetGeneral, 0);
    RemoveReqSetEntries(StringId("Missing"), kReqSetGeneral, 0);
}

// ---- writing ----------------------------------------------------------------------------------

TEST_F(StackupTest, SpecificationsOnlyWriteOneSection)
{
    // Without a stack-up only the specification section is written.
    SetDesignStackup(nullptr);
    FindReqSet(StringId("Core"), true)->AddEntry(kReqSetVCut, StringId("ANGLE"));
    EXPECT_EQ(StackupSectionsText(),
              "$Spec2581\n"
              "\t$Spec\n"
              "\t\tName\tCore\n"
              "\t\t$V_Cut\n"
              "\t\t\tType\tANGLE\n"
              "\t\t$End\n"
              "\t$End\n"
              "$End\n");
    // The reset drops the requirement sets along with the stack-up, so no section is left to
    // write.
    ResetDesignStackup();
    EXPECT_EQ(StackupSectionsText(), "");
}

TEST_F(StackupTest, StackupWithoutSpecificationsWritesItsTree)
{
    stackup->tolPlus = 2540;
    stackup->comment = "say \"hi\"";
    // A group with name 0 is written without a Name line. In the same way L2, with sequence 0 and
    // no MatDes, gets neither of those lines, whereas thickness and tolerances are written even
    // when they are 0.
    group->name = 0;
    group->cadLayerRefs.AddTail("TOP");
    CStackupLayer* l = AddStackupLayer("L1", 1);
    l->thickness = 157480;
    l->matDes = "FR4";
    // The helper's thickness of 100 units comes out as 100 / 2540000 = 3.93701e-05 inch.
    AddStackupLayer("L2", 0);
    EXPECT_EQ(StackupSectionsText(),
              "$Stackup\n"
              "\tName\t\"Board\"\n"
              "\tOverallThickness\t0.062\n"
              "\tTolPlus\t0.001\n"
              "\tTolMinus\t0\n"
              "\tWhereMeasured\tLAMINATE\n"
              "\tComment\t\"say \\\"hi\\\"\"\n"
              "\t$StackupGroup\n"
              "\t\tThickness\t0\n"
              "\t\tTolPlus\t0\n"
              "\t\tTolMinus\t0\n"
              "\t\tCADDataLayerRef\t\"TOP\"\n"
              "\t\t$StackupLayer\n"
              "\t\t\tLayerOrGroupRef\t\"L1\"\n"
              "\t\t\tThickness\t0.062\n"
              "\t\t\tTolPlus\t0\n"
              "\t\t\tTolMinus\t0\n"
              "\t\t\tMatDes\t\"FR4\"\n"
              "\t\t\tSequence\t1\n"
              "\t\t$End\n"
              "\t\t$StackupLayer\n"
              "\t\t\tLayerOrGroupRef\t\"L2\"\n"
              "\t\t\tThickness\t3.93701e-05\n"
              "\t\t\tTolPlus\t0\n"
              "\t\t\tTolMinus\t0\n"
              "\t\t$End\n"
              "\t$End\n"
              "$End\n");
}

TEST_F(StackupTest, LengthsAndAmountsReadBackAsWritten)
{
    // Six digits of an inch are coarser than a unit from 0.1 inch up.
    for (int units : {1, 157480, 254001, 1234567, 2147483647}) {
        const std::string text = StackupLengthText(units);
        EXPECT_EQ(StackupLengthValue(text), units) << text;
    }
    EXPECT_EQ(StackupLengthText(157480), "0.062");
    EXPECT_EQ(StackupLengthText(1), "3.93701e-07");
    EXPECT_EQ(ReqSetRealText(0.1), "0.1");
    // A whole number is written out in full, not as 1.23457e+06, and two thirds keeps sixteen
    // digits.
    EXPECT_EQ(ReqSetRealText(1234567.0), "1234567");
    EXPECT_EQ(ReqSetRealText(2.0 / 3.0), "0.6666666666666666");
}

TEST_F(StackupTest, EntryFieldsAndPropertiesAreWrittenOnlyWhenSet)
{
    SetDesignStackup(nullptr);
    CReqSet* s = FindReqSet(StringId("S"), true);
    auto* gen = static_cast<CGeneralReqSetEntry*>(s->AddEntry(kReqSetGeneral, StringId("MATERIAL")));
    // A positive value is a plain colour and is written in hexadecimal.
    gen->color = 0xff00;
    CReqSetProperty text;
    text.text = StringId("only text");
    gen->AddProperty(text);
    // Only the fields set here appear in the text. This property has no Text line, and the one
    // before has nothing else.
    CReqSetProperty tol;
    tol.tolMinus = 5;
    tol.tolPercent = true;
    tol.layerOrGroupRef = StringId("L#1");
    gen->AddProperty(tol);
    // Transmission and Structure are not set here, yet they are written with their defaults,
    // SINGLE_ENDED and STRIPLINE.
    auto* imp = static_cast<CImpedanceReqSetEntry*>(s->AddEntry(kReqSetImpedance, StringId("IMPEDANCE")));
    imp->comment = StringId("fifty");
    // An entry with type 0 gets no Type line.
    static_cast<CToolReqSetEntry*>(s->AddEntry(kReqSetTool, 0))->toolProperty = StringId("SHARP");
    EXPECT_EQ(StackupSectionsText(),
              "$Spec2581\n"
              "\t$Spec\n"
              "\t\tName\tS\n"
              "\t\t$General\n"
              "\t\t\tType\tMATERIAL\n"
              "\t\t\tColor\t0xff00\n"
              "\t\t\t$Property\n"
              "\t\t\t\tText\t\"only text\"\n"
              "\t\t\t$End\n"
              "\t\t\t$Property\n"
              "\t\t\t\tTolMinus\t5\n"
              "\t\t\t\tTolPercent\tYes\n"
              "\t\t\t\tLayerOrGroupRef\t\"L#1\"\n"
              "\t\t\t$End\n"
              "\t\t$End\n"
              "\t\t$Impedance\n"
              "\t\t\tType\tIMPEDANCE\n"
              "\t\t\tTransmission\tSINGLE_ENDED\n"
              "\t\t\tStructure\tSTRIPLINE\n"
              "\t\t\tComment\t\"fifty\"\n"
              "\t\t$End\n"
              "\t\t$Tool\n"
              "\t\t\tToolProperty\tSHARP\n"
              "\t\t$End\n"
              "\t$End\n"
              "$End\n");
}

TEST_F(StackupTest, LengthsAreInchesBothWays)
{
    struct Case {
        int db;
        // An inch is 2540000 units, so 157480 gives 0.062 and 127 gives 5e-05. Negative lengths
        // convert the same way.
        const char* text;
    } const cases[] = {{157480, "0.062"}, {0, "0"}, {2540000, "1"}, {-25400, "-0.01"}, {127, "5e-05"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StackupLengthText(c.db), c.text) << c.db;
        EXPECT_EQ(StackupLengthValue(c.text), c.db) << c.text;
    }
    // Text that is no number reads as 0, and a length beyond the range of int is held at its
    // largest value.
    EXPECT_EQ(StackupLengthValue("abc"), 0);
    EXPECT_EQ(StackupLengthValue("1e300"), 2147483647);
}

}  // namespace
