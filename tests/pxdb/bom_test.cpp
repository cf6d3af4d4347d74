// Bills of materials, their items and characteristics, and the BOM file's attribute records.
#include <memory>
#include <utility>

#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"

using namespace pxdb;

namespace {

using BomTest = PxdbTest;

// Each call makes a new item and uses up one identifier. The caller owns the result until AddItem
// or a smart pointer takes it.
CBomItem* NewItem() { return new CBomItem(StringId("OEM1"), StringId("3"), 2, 0, StringId("IPN-7"), 0, 0); }

TEST_F(BomTest, StepReferences)
{
    CBom bom(StringId("main"));
    EXPECT_FALSE(bom.IsValidStepRef(StringId("pcb")));
    EXPECT_FALSE(bom.IsValidStepRef(0));
    bom.AddStepRef(StringId("pcb"));
    // The name is looked up with a second StringId call, so equal text has to lead to the same
    // reference.
    EXPECT_TRUE(bom.IsValidStepRef(StringId("pcb")));
    EXPECT_FALSE(bom.IsValidStepRef(StringId("panel")));
}

TEST_F(BomTest, ItemsOwnWhatTheyHoldAndCopiesOwnTheirs)
{
    CBomItem* item = NewItem();
    EXPECT_EQ(item->GetCharacteristicsCount(), 0);
    item->AddCharacteristic(
        new CBomItemMeasuredCharacteristic(0, 0, StringId("R"), 4.7e3, StringId("OHM"), 0.01, 0.01));
    EXPECT_EQ(item->GetCharacteristicsCount(), 1);
    item->AddCharacteristic(new CBomItemRangedCharacteristic(0, 0, StringId("V"), 1.0, 5.0, StringId("V"), 0, 0));
    EXPECT_EQ(item->GetCharacteristicsCount(), 2);
    item->AddCharacteristic(new CBomItemTextualCharacteristic(0, 0, StringId("Note"), StringId("lead free")));
    EXPECT_EQ(item->GetCharacteristicsCount(), 3);
    item->AddRefDes(new CBomItemInstance(StringId("R1"), 0, true, StringId("TOP")));
    // The quantity is a string handle, not a number. Comparing handles works because StringId
    // gives the same one for the same text.
    EXPECT_EQ(item->GetQuantity(), StringId("3"));
    EXPECT_EQ(item->GetNumberIO(), 2);

    // Characteristics come back in the order they were added: measured, ranged, textual. One Next
    // therefore lands on the ranged one. The cast itself checks nothing, so IsType confirms the
    // kind right after it.
    auto* ranged = static_cast<CBomItemRangedCharacteristic*>(*[&] {
        TIter<CBomItemCharacteristic*> it = item->GetFirstCharacteristic();
        it.Next();
        return it;
    }());
    EXPECT_TRUE(ranged->IsType(CT_RANGED));
    EXPECT_EQ(ranged->GetLowerValue(), 1.0);
    EXPECT_EQ(ranged->GetUpperValue(), 5.0);
    // The qualified call reaches the base's GetValue, which answers 0 here: a ranged
    // characteristic has its two bounds instead of one value.
    EXPECT_EQ(ranged->CBomItemCharacteristic::GetValue(), 0u);

    auto* bom = new CBom(StringId("main"));
    bom->AddStepRef(StringId("pcb"));
    bom->AddItem(item);
    {
        CBom copy(*bom);  // an item of its own
        EXPECT_NE(*copy.GetFirstBomItem(), item);
        // The identifier is copied along with the item, so an item and its copy are different
        // objects with the same number.
        EXPECT_EQ((*copy.GetFirstBomItem())->GetUniqId(), item->GetUniqId());
        CBomItem itemCopy(*item);
        EXPECT_EQ(itemCopy.GetCharacteristicsCount(), 3);
        EXPECT_NE(*itemCopy.GetFirstCharacteristic(), *item->GetFirstCharacteristic());
    }
    // Both copies were destroyed at the brace above. Had they shared the characteristics, the
    // original's would be freed by now.
    EXPECT_EQ((*bom->GetFirstBomItem())->GetCharacteristicsCount(), 3);

    // The owner goes first: the copy still holds everything (the sanitizer runs see to that).
    auto copy = std::make_unique<CBom>(*bom);
    // The item pointer dangles from here on, so the checks below go through the copy only.
    delete bom;  // frees the item, its characteristics and reference designators
    CBomItem* kept = *copy->GetFirstBomItem();
    ASSERT_EQ(kept->GetCharacteristicsCount(), 3);
    auto* measured = static_cast<CBomItemMeasuredCharacteristic*>(*kept->GetFirstCharacteristic());
    EXPECT_TRUE(measured->IsType(CT_MEASURED));
    EXPECT_EQ(measured->GetValue(), 4.7e3);
    EXPECT_EQ(measured->GetUnitOfMeasure(), StringId("OHM"));
    EXPECT_EQ((*kept->GetFirstRefDes())->GetRefDes(), StringId("R1"));
    EXPECT_TRUE(copy->IsValidStepRef(StringId("pcb")));
}

TEST_F(BomTest, AssignmentAndMoveKeepOneOwnerPerElement)
{
    CBom a(StringId("a"));
    CBomItem* item = NewItem();
    item->AddRefDes(new CBomItemInstance(StringId("U1"), 0, true, 0));
    item->AddCharacteristic(new CBomItemEnumeratedCharacteristic(0, 0, StringId("Pkg"), StringId("SOIC")));
    a.AddItem(item);
    CBom b(StringId("b"));
    b.AddItem(NewItem());
    b = a;  // b's own item freed, a's copied
    EXPECT_EQ(b.GetName(), StringId("a"));
    ASSERT_TRUE(b.GetFirstBomItem().IsValid());
    EXPECT_NE(*b.GetFirstBomItem(), item);
    // An assignment that freed its own items before copying would have nothing left to copy, and
    // the count below would not be 1.
    b = b;  // self-assignment keeps everything
    EXPECT_EQ((*b.GetFirstBomItem())->GetCharacteristicsCount(), 1);

    CBom moved(std::move(a));
    // The same pointer comes out, so the item variable stays usable through both moves while its
    // owner changes from a to moved to target.
    EXPECT_EQ(*moved.GetFirstBomItem(), item);  // handed over, not copied
    EXPECT_FALSE(a.GetFirstBomItem().IsValid());
    CBom target;
    target = std::move(moved);
    EXPECT_EQ(*target.GetFirstBomItem(), item);
    EXPECT_FALSE(moved.GetFirstBomItem().IsValid());

    // This moves the contents out of an item that target still owns. The emptied item stays in the
    // bill and is freed with it, while its characteristic now belongs to itemMoved, so each is
    // released once.
    CBomItem itemMoved(std::move(*item));
    EXPECT_EQ(itemMoved.GetCharacteristicsCount(), 1);
    EXPECT_EQ(item->GetCharacteristicsCount(), 0);
}

// The fixture resets the session before the test, so numbering starts at 1 there as well. After
// the second reset the new item gets the number the first one still carries: identifiers are
// distinct only within a session, and only among items that are not copies.
TEST_F(BomTest, ItemIdentifiersStartAgainWithTheSession)
{
    std::unique_ptr<CBomItem> a(NewItem()), b(NewItem());
    EXPECT_EQ(b->GetUniqId(), a->GetUniqId() + 1);
    ResetSession();
    std::unique_ptr<CBomItem> c(NewItem());
    EXPECT_EQ(c->GetUniqId(), 1u);
}

TEST_F(BomTest, Attributes)
{
    BomAttributes attrs;
    BomAttribute& a = FindOrAddAttribute(attrs, StringId("Value"));
    EXPECT_TRUE(a.text.empty());
    EXPECT_GE(a.text.capacity(), BomAttribute::INLINE_SIZE);
    a.text = "10k";
    // The second request for the same name has to find the entry, not add another: the text
    // written through the first reference is there and the size stays 1.
    BomAttribute& again = FindOrAddAttribute(attrs, StringId("Value"));
    EXPECT_EQ(again.text, "10k");
    EXPECT_EQ(attrs.size(), 1u);
    // The earlier references are not read after this call, so the test does not depend on their
    // surviving the growth of the container.
    FindOrAddAttribute(attrs, StringId("Tolerance"));
    EXPECT_EQ(attrs.size(), 2u);
}

TEST_F(BomTest, TrueText)
{
    // The whole text has to match, in any mix of case. A space before or after it spoils the
    // match, as does a missing letter, and a null pointer counts as false.
    const struct {
        const char* text;
        bool want;
    } cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"TRUE ", false}, {" TRUE", false},
                 {"1", false},   {"yes", false}, {"", false},    {"TRU", false},   {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsTrueText(c.text), c.want) << (c.text ? c.text : "(null)");
}

}  // namespace
