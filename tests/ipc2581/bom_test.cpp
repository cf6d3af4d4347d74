// Bills of materials as read and as the built domains get them.
#include "BuildTestSupport.h"
#include "pxdb/Bom.h"

using namespace ipctest;
using Boms = Ipc2581Test;

namespace {

// Checks bills of materials at two points: as the content handler holds them after the pass, and
// as the domains get them once their steps are built. The helpers below walk the iterators of the
// domain, the bill and the item into vectors, so that the tests can count and index; the vectors
// hold plain pointers and free nothing. Two tests repeat the same text under several revisions,
// because the revision decides which attributes are read. The last one checks who owns a bill that
// two steps share.
std::vector<pxdb::CBom*> BomsOf(pxdb::CPcbDomain* d)
{
    std::vector<pxdb::CBom*> out;
    for (auto it = d->GetFirstBom(); it; ++it)
        out.push_back(*it);
    return out;
}

// Order and repeats are kept, as the expected lists compare both.
std::vector<std::string> StepRefs(pxdb::CBom* b)
{
    std::vector<std::string> out;
    for (auto it = b->GetFirstStepRef(); it; ++it)
        out.push_back(StringPtr(*it));
    return out;
}

std::vector<pxdb::CBomItem*> Items(pxdb::CBom* b)
{
    std::vector<pxdb::CBomItem*> out;
    for (auto it = b->GetFirstBomItem(); it; ++it)
        out.push_back(*it);
    return out;
}

std::vector<pxdb::CBomItemInstance*> RefDes(pxdb::CBomItem* i)
{
    std::vector<pxdb::CBomItemInstance*> out;
    for (auto it = i->GetFirstRefDes(); it; ++it)
        out.push_back(*it);
    return out;
}

// Gives an empty text for the id 0, so that an unset field compares like a string.
const char* BomText(STRID id) { return id ? StringPtr(id) : ""; }

}  // namespace

TEST_F(Boms, HeaderStepReferencesByRevision)
{
    // Each source of a reference shows up differently: the empty stepRef adds nothing under any of
    // the revisions, stepListRef adds s for the empty revision and A only, ahead of the StepRef
    // elements, and the repeated t stays in the list twice.
    const std::string bom = "<Bom name=\"B\"><BomHeader assembly=\"AS\" revision=\"3\" affecting=\"true\" stepRef=\"\" "
                            "stepListRef=\"s\"><StepRef name=\"t\"/><StepRef name=\"t\"/></BomHeader></Bom>";
    const struct {
        const char* revision;
        std::vector<std::string> refs;
    } cases[] = {{"", {"s", "t", "t"}}, {"A", {"s", "t", "t"}}, {"B", {"t", "t"}}, {"B1", {"t", "t"}}};
    for (const auto& c : cases) {
        Built b(RevDoc(c.revision, "<Step name=\"s\"/><Step name=\"t\"/>", bom));
        ASSERT_EQ(b.h().GetBoms().GetCount(), 1) << c.revision;
        pxdb::CBom* got = b.h().GetBoms().GetHead()->value;
        EXPECT_STREQ(BomText(got->GetName()), "B");
        EXPECT_STREQ(BomText(got->GetAssembly()), "AS");
        EXPECT_STREQ(BomText(got->GetRevision()), "3");
        EXPECT_TRUE(got->GetAffecting());
        EXPECT_EQ(StepRefs(got), c.refs) << c.revision;
        // Attached to the domain its references name, once.
        ASSERT_TRUE(b.Build("s"));
        // Where s is read it comes first, so front() tells the cases apart. Under B and B1 only t
        // is referenced, and the domain of s ends up without a bill.
        EXPECT_EQ(BomsOf(b.d()).size(), c.refs.front() == "s" ? 1u : 0u) << c.revision;
        ASSERT_TRUE(b.Build("t"));
        // Two references name t, so attaching once per reference would give 2 here. The index is 1
        // because s was built before t.
        ASSERT_EQ(BomsOf(b.d(1)).size(), 1u);
    }
}

TEST_F(Boms, ItemsReferenceDesignatorsAndCharacteristics)
{
    // The first item gives its package and its pin number in two places each, so the result shows
    // which one a revision reads: PK on the item or RP on the designator, 8 from numberIO or 16
    // from pinCount. In the second item numberIO is no number, while pinCount is 2.
    const std::string bom =
        "<Bom name=\"B\"><BomHeader><StepRef name=\"s\"/></BomHeader>"
        "<BomItem OEMDesignNumberRef=\"OEM\" quantity=\"3\" category=\"ELECTRICAL\" internalPartNumber=\"IPN\" "
        "description=\"D\" packageRef=\"PK\" numberIO=\"8\" pinCount=\"16\">"
        "<RefDes name=\"R1\" layerRef=\"TOP\" populate=\"false\" packageRef=\"RP\"/>"
        "<RefDes name=\"R2\"/><RefDes name=\"R3\" populate=\"\"/><RefDes name=\"R4\" populate=\"Yes\"/>"
        "<RefDes name=\"R5\" populate=\"tRuE\"/>"
        "<Characteristics category=\"CAT\">"
        "<Textual definitionSource=\"SRC\" textualCharacteristicName=\"COMP_VALUE\" textualCharacteristicValue=\"1k\"/>"
        "<Textual textualCharacteristicName=\"COMP_VALUE\" textualCharacteristicValue=\"2k\"/>"
        "<Textual textualCharacteristicName=\"COMP_CLASS\" textualCharacteristicValue=\"X\"/>"
        "<Textual textualCharacteristicName=\"COMP_CLASS\" textualCharacteristicValue=\"Y\"/>"
        "<Textual textualCharacteristicName=\"DEVICE_TYPE\" textualCharacteristicValue=\"DT\"/>"
        "<Textual textualCharacteristicName=\"COMP_TOL\" textualCharacteristicValue=\"5%\"/>"
        "<Enumerated engineeringCharacteristicName=\"E\" engineeringCharacteristicValue=\"EV\"/>"
        "<Ranged rangedCharacteristicName=\"RG\" rangedCharacteristicLowerValue=\"1.5\" "
        "rangedCharacteristicUpperValue=\"2.5\" engineeringUnitOfMeasure=\"V\" engineeringNegativeTolerance=\"0.1\" "
        "engineeringPositiveTolerance=\"0.2\"/>"
        "<Measured measuredCharacteristicName=\"M\" measuredCharacteristicValue=\"4.7\" "
        "engineeringUnitOfMeasure=\"OHM\"/>"
        "<Other/></Characteristics></BomItem>"
        "<BomItem quantity=\"x\" numberIO=\"abc\" pinCount=\"2\"><Characteristics>"
        "<Textual textualCharacteristicName=\"DEVICE_TYPE\" textualCharacteristicValue=\"DT\"/>"
        "</Characteristics></BomItem></Bom>";
    // The empty revision gives the same results as A, and C the same as B and B1.
    const struct {
        const char* revision;
        const char* packageRef;
        int numberIO;
        const char* refPackage;
        int secondNumberIO;  // "abc" by the A rules, "2" by the B rules
    } cases[] = {{"", "PK", 8, "", 0},
                 {"A", "PK", 8, "", 0},
                 {"B", "", 16, "RP", 2},
                 {"B1", "", 16, "RP", 2},
                 {"C", "", 16, "RP", 2}};
    for (const auto& c : cases) {
        Built b(RevDoc(c.revision, "<Step name=\"s\"/>", bom));
        ASSERT_TRUE(b.Build("s"));
        const auto boms = BomsOf(b.d());
        ASSERT_EQ(boms.size(), 1u);
        const auto items = Items(boms[0]);
        ASSERT_EQ(items.size(), 2u);
        pxdb::CBomItem* i = items[0];
        EXPECT_STREQ(BomText(i->GetOEMDesignNumberRef()), "OEM");
        EXPECT_STREQ(BomText(i->GetQuantity()), "3");
        EXPECT_STREQ(BomText(i->GetCategory()), "ELECTRICAL");
        EXPECT_STREQ(BomText(i->GetInternalPartNumber()), "IPN");
        EXPECT_STREQ(BomText(i->GetDescription()), "D");  // DEVICE_TYPE does not replace it
        EXPECT_STREQ(BomText(i->GetPackageRef()), c.packageRef) << c.revision;
        EXPECT_EQ(i->GetNumberIO(), c.numberIO) << c.revision;
        EXPECT_STREQ(BomText(i->GetValue()), "1k");  // the first COMP_VALUE
        EXPECT_STREQ(BomText(i->GetCompClass()), "Y");  // the last COMP_CLASS
        EXPECT_STREQ(BomText(i->GetTolerance()), "5%");
        // Repeated names count again: six Textual, one Enumerated, one Ranged and one Measured
        // make 9. The element Other adds nothing.
        EXPECT_EQ(i->GetCharacteristicsCount(), 9);
        const auto refs = RefDes(i);
        ASSERT_EQ(refs.size(), 5u);
        EXPECT_STREQ(BomText(refs[0]->GetRefDes()), "R1");
        EXPECT_STREQ(BomText(refs[0]->GetLayerRef()), "TOP");
        EXPECT_STREQ(BomText(refs[0]->GetPackageRef()), c.refPackage) << c.revision;
        // In the order R1 to R5: a missing or empty populate counts as true, and the case of the
        // word does not matter, but Yes is not taken for true.
        const bool populate[] = {false, true, true, false, true};
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_EQ(refs[k]->IsPopulate(), populate[k]) << k;
        // The characteristics come in document order, which the fixed indexes below rely on: 0 to
        // 5 are the Textual elements, 6 the Enumerated, 7 the Ranged and 8 the Measured one.
        std::vector<pxdb::CBomItemCharacteristic*> chars;
        for (auto it = i->GetFirstCharacteristic(); it; ++it)
            chars.push_back(*it);
        EXPECT_EQ(chars[0]->GetType(), pxdb::CT_TEXTUAL);
        // CAT stands on the enclosing Characteristics element and is handed down to the entry.
        EXPECT_STREQ(BomText(chars[0]->GetCategory()), "CAT");
        EXPECT_STREQ(BomText(chars[0]->GetSource()), "SRC");
        EXPECT_EQ(chars[6]->GetType(), pxdb::CT_ENUMERATED);
        EXPECT_STREQ(BomText(chars[6]->GetValue()), "EV");
        // An ASSERT and not an EXPECT, because the static_cast that follows does not check the
        // type itself.
        ASSERT_EQ(chars[7]->GetType(), pxdb::CT_RANGED);
        auto* ranged = static_cast<pxdb::CBomItemRangedCharacteristic*>(chars[7]);
        EXPECT_DOUBLE_EQ(ranged->GetLowerValue(), 1.5);
        EXPECT_DOUBLE_EQ(ranged->GetUpperValue(), 2.5);
        EXPECT_DOUBLE_EQ(ranged->GetNegTol(), 0.1);
        EXPECT_DOUBLE_EQ(ranged->GetPosTol(), 0.2);
        EXPECT_STREQ(BomText(ranged->GetUnitOfMeasure()), "V");
        // The qualified call reaches the text id of the base class, which stays 0: a range has two
        // limits and no single value.
        EXPECT_EQ(ranged->CBomItemCharacteristic::GetValue(), 0u);
        ASSERT_EQ(chars[8]->GetType(), pxdb::CT_MEASURED);
        // Through the base pointer GetValue would give the text id; the cast is needed to reach
        // the number.
        EXPECT_DOUBLE_EQ(static_cast<pxdb::CBomItemMeasuredCharacteristic*>(chars[8])->GetValue(), 4.7);
        // A text without a number reads 0; DEVICE_TYPE fills a missing description.
        EXPECT_EQ(items[1]->GetNumberIO(), c.secondNumberIO) << c.revision;
        EXPECT_STREQ(BomText(items[1]->GetQuantity()), "x");
        EXPECT_STREQ(BomText(items[1]->GetDescription()), "DT");
    }
}

TEST_F(Boms, OneBillInTwoDomainsIsOwnedOnce)
{
    // The bill named both belongs to a and b. The bill none has no header, and other names the
    // step c, which is not built here, so neither of these two may turn up in the domains checked
    // below.
    const std::string boms = "<Bom name=\"both\"><BomHeader><StepRef name=\"a\"/><StepRef name=\"b\"/></BomHeader>"
                             "<BomItem quantity=\"1\"><RefDes name=\"U1\"/></BomItem></Bom>"
                             "<Bom name=\"none\"><BomItem quantity=\"2\"/></Bom>"
                             "<Bom name=\"other\"><BomHeader><StepRef name=\"c\"/></BomHeader></Bom>";
    Built b(RevDoc("C", "<Step name=\"a\"/><Step name=\"b\"/><Step name=\"c\"/>", boms));
    ASSERT_TRUE(b.Build("a"));
    ASSERT_TRUE(b.Build("b"));
    const auto first = BomsOf(b.d(0));
    const auto second = BomsOf(b.d(1));
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_STREQ(BomText(first[0]->GetName()), "both");
    EXPECT_STREQ(BomText(second[0]->GetName()), "both");
    EXPECT_NE(first[0], second[0]);  // the second domain's copy
    const auto firstItems = Items(first[0]);
    const auto secondItems = Items(second[0]);
    ASSERT_EQ(firstItems.size(), 1u);
    ASSERT_EQ(secondItems.size(), 1u);
    EXPECT_NE(firstItems[0], secondItems[0]);  // with items of its own
    EXPECT_STREQ(BomText(secondItems[0]->GetQuantity()), "1");
    // The domains go in either order, the bills the reader kept with the reader: nothing is
    // freed twice, read after it was freed or left over (the sanitizer runs see to that).
    pxdb::CPcbDomain* d0 = b.d(0);
    // The domain has to leave the list before it is deleted, or the holder would delete it again.
    // It was fetched beforehand, because the removal moves the second domain to index 0.
    b.domains.list.RemoveValue(d0);
    b.handler.reset();
    delete d0;
    // The first domain and the reader are both gone by now, so the item can only be read if the
    // second domain's copy depends on neither of them.
    ASSERT_EQ(RefDes(secondItems[0]).size(), 1u);
    EXPECT_STREQ(BomText(RefDes(secondItems[0])[0]->GetRefDes()), "U1");
}
