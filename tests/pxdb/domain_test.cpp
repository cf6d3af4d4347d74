// The domain: object table, ownership, layers, filtered iteration, copies, host information,
// bills of materials and the extents found after loading.
#include <vector>

#include "PxdbFixture.h"
#include "pxdb/Pxdb.h"
#include "pxdb/stackup/StackupModel.h"

using namespace pxdb;

namespace {

using DomainTest = PxdbTest;

// Counts its own destruction, to see that the domain frees each object exactly once.
struct Counted : CDbObj {
    // The counter belongs to the test and is merely pointed at, so it has to outlive each Counted
    // that refers to it.
    explicit Counted(int* count) : m_count(count) {}
    ~Counted() override { ++*m_count; }
    int* m_count;
};

// Checks how the count splits into blocks of 5000. With 10005 objects, two blocks are full and the
// third holds the remaining 5, giving 3 blocks and a last fill of 5. Exactly 5000 objects still
// make one block, so filling a block does not open the next one early, and an empty table has no
// block at all.
TEST_F(DomainTest, EntryCountOverBlocks)
{
    const struct {
        int objects;
        long long count;
        int blocks;
        int lastFill;
    } cases[] = {
        {0, 0, 0, 0},
        {17, 17, 1, 17},
        {5000, 5000, 1, 5000},
        {10005, 10005, 3, 5},
    };
    for (const auto& c : cases) {
        // A fresh domain for each row, so that every count starts from zero.
        CPcbDomain d(StringId("pcb"));
        for (int k = 0; k < c.objects; ++k)
            ASSERT_TRUE(d.AddObject(new CDbObj));
        VARIABLE v;
        // The total is asked for through the property interface, while the block figures below
        // come straight from the table; the two views have to agree.
        ASSERT_TRUE(d.Do(DoAction::Get, PropId::ObjectCount, v));
        EXPECT_EQ(v.i, c.count);
        EXPECT_EQ(d.GetObjTable().GetBlockCount(), c.blocks);
        EXPECT_EQ(d.GetObjTable().GetLastBlockFill(), c.lastFill);
    }
}

// Three entries times two blocks make room for six objects, with indices 0 to 5. The seventh Add
// must fail, log one error and leave the count alone.
TEST_F(DomainTest, TableRefusesPastItsLastBlock)
{
    CObjTable t(3, 2);  // two blocks of three
    // This object lives on the stack, which works because the table is expected to refuse it and
    // leave its lifetime to the caller.
    CDbObj keep;
    for (int k = 0; k < 6; ++k)
        ASSERT_TRUE(t.Add(new CDbObj));
    // The error count is a running total, so the tests read it first and compare the difference
    // rather than an absolute number.
    const long errors = GetLogErrorCount();
    EXPECT_FALSE(t.Add(&keep));  // refused: the caller keeps it
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_EQ(t.GetEntryCount(), 6);
    // An index out of range gives an entry whose obj is null, not a null entry pointer, which is
    // why the result can be dereferenced here. Index 6 is one past the last object.
    EXPECT_EQ(t.At(6)->obj, nullptr);  // the end entry
    EXPECT_EQ(t.At(-1)->obj, nullptr);
    EXPECT_EQ(CObjTable::BLOCK_SIZE, 5000);
}

// Lookups run after all 10000 insertions, so an object lost while the index was growing would show
// up here even if it could be found right after its own Add.
TEST_F(DomainTest, TableKnowsEachObjectItHoldsAcrossItsIndexGrowing)
{
    CObjTable t(100);
    // Raw pointers kept for the lookups below; the vector does not own the objects.
    std::vector<CDbObj*> held;
    for (int k = 0; k < 10000; ++k) {
        held.push_back(new CDbObj);
        ASSERT_TRUE(t.Add(held.back())) << k;
    }
    CDbObj other;
    EXPECT_FALSE(t.Contains(&other));
    EXPECT_FALSE(t.Contains(nullptr));
    const long errors = GetLogErrorCount();
    for (CDbObj* o : held) {
        ASSERT_TRUE(t.Contains(o));
        // Adding a held object again returns false just as a full table does. The unchanged error
        // count after the loop is what tells the two refusals apart.
        ASSERT_FALSE(t.Add(o));  // held already: refused, no error
    }
    EXPECT_EQ(GetLogErrorCount(), errors);
    EXPECT_EQ(t.GetEntryCount(), 10000);
    // A full table refuses an object it holds without an error, one it does not with one.
    CObjTable full(2, 1);
    auto* a = new CDbObj;
    ASSERT_TRUE(full.Add(a));
    ASSERT_TRUE(full.Add(new CDbObj));
    // Both slots are taken at this point, so the silent refusal shows that the duplicate check
    // comes before the capacity check. In the other order this call would log an error, as the one
    // for the unknown object below does.
    EXPECT_FALSE(full.Add(a));
    EXPECT_EQ(GetLogErrorCount(), errors);
    EXPECT_FALSE(full.Add(&other));
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_FALSE(full.Contains(&other));
}

// With the block limit left out of the constructor, the table has to keep opening blocks. At one
// entry per block, 1500 objects need 1500 blocks, and none of the additions may log an error.
TEST_F(DomainTest, TableWithoutALimitTakesMoreThanAThousandAndOneBlocks)
{
    CObjTable t(1);  // blocks of one entry: 1001 blocks used to be the end
    const long errors = GetLogErrorCount();
    for (int k = 0; k < 1500; ++k)
        ASSERT_TRUE(t.Add(new CDbObj)) << k;
    EXPECT_EQ(t.GetEntryCount(), 1500);
    EXPECT_EQ(t.GetBlockCount(), 1500);
    EXPECT_EQ(GetLogErrorCount(), errors);
}

// The same membership check on a default table and with three times as many objects, so that the
// index has to grow further. Each object must be found, and a second Add of it refused.
TEST_F(DomainTest, TableKnowsEachObjectItHoldsPastManyGrowths)
{
    CObjTable t;
    std::vector<CDbObj*> held;
    for (int k = 0; k < 30000; ++k) {
        held.push_back(new CDbObj);
        ASSERT_TRUE(t.Add(held.back())) << k;
    }
    CDbObj outside;
    for (CDbObj* o : held) {
        ASSERT_TRUE(t.Contains(o));
        ASSERT_FALSE(t.Add(o));  // held already
    }
    EXPECT_FALSE(t.Contains(&outside));
    EXPECT_FALSE(t.Contains(nullptr));
    EXPECT_EQ(t.GetEntryCount(), 30000);
}

// Ownership lies with the object table, which domain copies share. The inner scope destroys the
// assigned domain, the copy, the list copy and the first domain, in that order, and only after
// that may the two counted objects be gone, once each.
TEST_F(DomainTest, EveryObjectIsFreedOnceWhateverSharesIt)
{
    // Declared outside the inner scope because the destructors write to it while that scope is
    // being left.
    int freed = 0;
    {
        CPcbDomain d;
        auto* a = new Counted(&freed);
        auto* b = new Counted(&freed);
        ASSERT_TRUE(d.AddObject(a));
        ASSERT_TRUE(d.AddObject(b));
        // A second entry for the same pointer would lead to a second delete, so the call is
        // refused; null is refused too.
        EXPECT_FALSE(d.AddObject(a));  // held already
        EXPECT_FALSE(d.AddObject(nullptr));
        // Lists and copies only point.
        auto* list = new CNamedDbList(StringId("both"));
        list->AddChild(a);
        list->AddChild(b);
        ASSERT_TRUE(d.AddObject(list));
        CNamedDbList listCopy(*list);
        // Properties shared by two lists are freed once too.
        auto* p1 = new CPropertyList;
        auto* prop = new CUserProp(StringId("Side"));
        // The property is given to the first list and not to the domain. The second list, built as
        // a copy, then refers to the same property.
        p1->AddProp(prop);
        auto* p2 = new CPropertyList(*p1);
        ASSERT_TRUE(d.AddObject(p1));
        ASSERT_TRUE(d.AddObject(p2));
        CPcbDomain copy(d);
        CPcbDomain assigned;
        // Assignment makes this domain drop its own empty state and join the shared one. The check
        // below shows that neither copying nor assigning frees anything.
        assigned = copy;
        EXPECT_EQ(freed, 0);
    }
    // Two, not four or more: being in a list, in its copy and in three domains adds no further
    // delete.
    EXPECT_EQ(freed, 2);
}

// AddLayer returns the number it gave the layer, counting from 1, which leaves 0 free to mean
// refused. The layer stores the same number itself.
TEST_F(DomainTest, LayersAreNumberedFromOne)
{
    CPcbDomain d;
    auto* top = new CSingleLayer(StringId("TOP"));
    // Use and surface are set before the lookups because GetLayer with two arguments matches on
    // both of them.
    VARIABLE use = VARIABLE::Int(LU_SIGNAL);
    ASSERT_TRUE(top->Do(DoAction::Set, PropId::LayerUse, use));
    VARIABLE surf = VARIABLE::Int(SURF_TOP);
    ASSERT_TRUE(top->Do(DoAction::Set, PropId::Surface, surf));
    auto* drills = new CDrillLayerSet(0, StringId("DRILL"));
    EXPECT_EQ(d.AddLayer(top), 1);
    EXPECT_EQ(d.AddLayer(drills), 2);
    EXPECT_EQ(d.AddLayer(top), 0);  // held already
    EXPECT_EQ(d.GetLayerCount(), 2);
    EXPECT_EQ(top->GetLayerNumber(), 1);
    EXPECT_EQ(d.GetLayer(1), top);
    EXPECT_EQ(d.GetLayer(2), drills);
    EXPECT_EQ(d.GetLayer(LU_SIGNAL, SURF_TOP), top);
    // The use matches but the surface does not, so there is no result; a partial match is not
    // enough.
    EXPECT_EQ(d.GetLayer(LU_SIGNAL, SURF_BOTTOM), nullptr);
    // Numbers outside the table give null, never a read past it.
    for (int n : {0, -1, 3, 1023, 1024, 5000, INT_MIN, INT_MAX})
        EXPECT_EQ(d.GetLayer(n), nullptr) << n;
}

// Layer numbers run from 1 to 1023. One more layer gets 0 and a logged error, and it is not taken
// over.
TEST_F(DomainTest, NoMoreThan1023Layers)
{
    CPcbDomain d;
    for (int k = 1; k <= 1023; ++k)
        ASSERT_EQ(d.AddLayer(new CSingleLayer), k);
    auto* extra = new CSingleLayer;
    const long errors = GetLogErrorCount();
    EXPECT_EQ(d.AddLayer(extra), 0);
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    // The refused layer still belongs to the caller, so it must be deleted here or it would leak.
    delete extra;
    EXPECT_EQ(d.GetLayer(1023)->GetLayerNumber(), 1023);
}

// A filter starts with the call operator, which finds the first match, and moves on with ++. Those
// operators yield table entries, while Get yields the object itself. Both give null once the
// matches run out.
TEST_F(DomainTest, FilteredIteration)
{
    CPcbDomain d;
    auto* board = new CBoard(StringId("board"));
    auto* ctx = new CContext;
    auto* board2 = new CBoard;
    // The boards are placed second and fourth, so the board filter has to skip an object before
    // each of its matches.
    d.AddObject(ctx);
    d.AddObject(board);
    d.AddObject(new CPadStack);
    d.AddObject(board2);

    CBoardFilter boards(&d);
    const ObjEntry* e = boards();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->obj, board);
    EXPECT_EQ(boards(), e);  // no step once started
    // Unlike the usual postfix form, this one returns the entry after the step, so it gives the
    // second board and not the first.
    EXPECT_EQ(boards++->obj, board2);  // the entry reached
    EXPECT_EQ(boards.Get(), board2);
    EXPECT_EQ(++boards, nullptr);
    EXPECT_EQ(boards.Get(), nullptr);
    // Rewinding makes an exhausted filter usable again: the next call operator starts over at the
    // first board.
    boards.Rewind();
    EXPECT_EQ(boards()->obj, board);

    // The general filter takes a class code. A single context is in the table, so the first step
    // already runs out.
    CLinearFilter contexts(&d, DBC_CONTEXT);
    EXPECT_EQ(contexts()->obj, ctx);
    EXPECT_EQ(++contexts, nullptr);

    CFilteredIter all = d.GetFirstObject();
    ASSERT_NE(all(), nullptr);
    EXPECT_STREQ(all.Get()->GetClassNameA(), "CContext");
    // Starts at 1 because the call operator above already stands on the first object; three more
    // steps give 4.
    int n = 1;
    while (++all)
        ++n;
    EXPECT_EQ(n, 4);

    CPcbDomain empty;
    CFilteredIter none = empty.GetFirstObject();
    EXPECT_EQ(none(), nullptr);
    CPanel* panel = new CPanel(StringId("array"));
    empty.AddObject(panel);
    // A new iterator is taken after the panel is added, rather than reusing the one that already
    // reported an empty table.
    CFilteredIter first = empty.GetFirstObject();
    ASSERT_NE(first(), nullptr);
    EXPECT_STREQ(first.Get()->GetClassNameA(), "CPanel");
    // GetClass gives a broader code than the class name does: a CPanel reports the placeable
    // class.
    EXPECT_EQ(first.Get()->GetClass(), DBC_PLACEABLE);
}

// A copied domain shares the objects but has a log of its own. It starts with the entries made so
// far, and later entries go to one side alone.
TEST_F(DomainTest, LogAndCopies)
{
    CPcbDomain d(StringId("pcb"));
    // The iterator converts to false when there is nothing to visit, so an empty log can be tested
    // directly.
    EXPECT_FALSE(d.GetFirstLogEntry());
    d.AddLogEntry(StringId("first"));
    d.AddLogEntry(StringId("second"));
    auto* layer = new CSingleLayer;
    d.AddLayer(layer);
    auto* bom = new CBom(StringId("bom"));
    d.AddBom(bom);

    CPcbDomain copy(d);
    EXPECT_EQ(copy.GetLayer(1), layer);
    EXPECT_EQ(*copy.GetFirstBom(), bom);
    TIter<STRID> log = copy.GetFirstLogEntry();
    EXPECT_STREQ(StringPtr(*log), "first");
    log.Next();
    EXPECT_STREQ(StringPtr(*log), "second");
    copy.AddLogEntry(StringId("third"));  // the copy's own log
    int n = 0;
    for (TIter<STRID> it = d.GetFirstLogEntry(); it; it.Next())
        ++n;
    EXPECT_EQ(n, 2);
    // The copy sees objects added through the original: one table.
    d.AddObject(new CNet);
    VARIABLE v;
    ASSERT_TRUE(copy.Do(DoAction::Get, PropId::ObjectCount, v));
    // The two are the layer and the net. The bill of materials added above is not part of this
    // count.
    EXPECT_EQ(v.i, 2);
}

// Host information is shared by copies until one of them replaces it. Replacing it in the copy
// must leave the original's pointer valid, so the first one may go only when no domain refers to
// it any more.
TEST_F(DomainTest, HostInformationIsReplacedAndFreedOnce)
{
    CPcbDomain d;
    auto* first = new CHostInfo;
    first->SetOriginationDate(StringId("2026-01-01"));
    d.SetHostInfo(first);
    {
        CPcbDomain copy(d);
        copy.SetHostInfo(new CHostInfo);  // the original still sees the first
        EXPECT_STREQ(StringPtr(d.GetHostInfo()->GetOriginationDate()), "2026-01-01");
    }
    d.SetHostInfo(new CHostInfo);  // no copy left: the first goes now
    // Id 0 stands for a date that has not been set, which shows that the new information is now in
    // place.
    EXPECT_EQ(d.GetHostInfo()->GetOriginationDate(), 0u);
    auto* list = new CNamedDbList;
    d.GetHostInfo()->AddNamedList(list);
    // The list is known to the host information and to the object table alike, yet it must be
    // freed once.
    d.AddObject(list);
    EXPECT_EQ(*d.GetHostInfo()->GetFirstNamedList(), list);
}

// Taking a bill removes it from the domain and passes ownership to the caller. A second take
// returns false because it is no longer held.
TEST_F(DomainTest, BillsCanBeHandedBack)
{
    CPcbDomain d;
    auto* bom = new CBom(StringId("kept"));
    d.AddBom(bom);
    EXPECT_TRUE(d.TakeBom(bom));
    EXPECT_FALSE(d.TakeBom(bom));
    EXPECT_FALSE(d.GetFirstBom());
    // Valid only because the bill was taken first; a domain that still held it would free it again
    // at the end of the test.
    delete bom;
}

// Extents are worked out by PostLoadFixup, not while objects are added. The corners span (0, 0) to
// (1000, 500), and the board's origin (10, 20) moves that to (10, 20) to (1010, 520) for the whole
// domain.
TEST_F(DomainTest, PostLoadFixupFindsTheExtents)
{
    CPcbDomain d;
    auto* top = new CSingleLayer;
    d.AddLayer(top);
    d.AddLayer(new CSingleLayer);
    auto* board = new CBoard;
    auto* poly = new CPolygon;
    for (TPt<int> p : {TPt<int>(0, 0), TPt<int>(1000, 0), TPt<int>(1000, 500)}) {
        auto* c = new CPolyCrn(p);
        poly->AddCorner(c);
        d.AddObject(c);
    }
    // Puts the shape on the first layer, so that layer gets extents and the second stays empty.
    poly->SetLayer(1);
    board->AddChild(poly);
    board->GetLoc().SetOrigin(10, 20);
    d.AddObject(board);
    d.AddObject(poly);

    TRct<int> e;
    d.GetExtents(e);
    EXPECT_TRUE(e.IsZero());  // not fixed up yet
    d.PostLoadFixup();
    d.GetExtents(e);
    EXPECT_EQ(e, TRct<int>(10, 20, 1010, 520));
    d.GetExtents(1, e);
    // Layer extents leave out the board's placement, so they are the bare corner coordinates.
    EXPECT_EQ(e, TRct<int>(0, 0, 1000, 500));
    d.GetExtents(2, e);
    // The rectangle still holds the first layer's result before this call, so the empty value
    // shows that it is overwritten. A layer number that does not exist, such as 99, gives the same
    // empty value.
    EXPECT_TRUE(e.IsEmptyValue());
    d.GetExtents(99, e);
    EXPECT_TRUE(e.IsEmptyValue());
}

// The domain has one layer, so 1 is valid, and -1 and 0 are accepted as well. The second argument
// of Validate asks for a repair: a bad layer is then reset to -1, but the result is still false,
// so the caller learns that something was wrong.
TEST_F(DomainTest, ValidateChecksTheLayer)
{
    CPcbDomain d;
    d.AddLayer(new CSingleLayer);
    CNet net;
    for (int ok : {-1, 0, 1}) {
        net.SetLayer(ok);
        EXPECT_TRUE(net.Validate(&d, false)) << ok;
    }
    net.SetLayer(7);
    EXPECT_FALSE(net.Validate(&d, false));
    EXPECT_EQ(net.GetLayer(), 7);
    EXPECT_FALSE(net.Validate(&d, true));
    EXPECT_EQ(net.GetLayer(), -1);
}

}  // namespace

namespace {

using DomainSlotsTest = PxdbTest;

}  // namespace

// The Create calls build a layer, name it and add it in one step, with single layers and drill
// sets sharing one run of numbers. A failed search by name gives -1 as index, unlike the 0 that
// AddLayer uses for a refusal.
TEST_F(DomainSlotsTest, LayersMadeAndFoundByName)
{
    CPcbDomain d;
    CSingleLayer* top = d.CreateLayer(StringId("TOP"));
    CDrillLayerSet* set = d.CreateDrillLayerSet(StringId("DrillLayerSet_D_1_1"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(top->GetLayerNumber(), 1);
    EXPECT_EQ(set->GetLayerNumber(), 2);
    // This is the count inside the drill set, which starts empty, and not the domain's own count.
    EXPECT_EQ(set->GetLayerCount(), 0);
    EXPECT_EQ(d.FindLayerIdx(StringId("DrillLayerSet_D_1_1")), 2);
    EXPECT_EQ(d.FindLayer(StringId("TOP")), top);
    EXPECT_EQ(d.FindLayerIdx(StringId("none")), -1);
    EXPECT_EQ(d.FindLayer(StringId("none")), nullptr);
    // Two layers exist already, so numbering goes on at 3 and fills the table. Name id 0 is
    // accepted.
    for (int k = 3; k <= 1023; ++k)
        ASSERT_NE(d.CreateLayer(0), nullptr);
    const long errors = GetLogErrorCount();
    EXPECT_EQ(d.CreateLayer(StringId("extra")), nullptr);
    EXPECT_EQ(d.CreateDrillLayerSet(StringId("extra")), nullptr);
    // One error for each of the two refused calls.
    EXPECT_EQ(GetLogErrorCount(), errors + 2);
}

// Domain copies share one stackup and one list of requirement sets. Taking either through one
// domain clears it for the other, and from then on the caller has to free it.
TEST_F(DomainSlotsTest, StackupAndRequirementSetsAreOwnedUntilTaken)
{
    auto* list = new TList<CReqSet*>;
    list->AddTail(new CReqSet(StringId("A")));
    auto* stackup = new CStackup("S", 1, 0, 0, kMeasuredMetal, "");
    // The stackup refers to the same requirement set as the list, so that set has two references
    // but must be deleted once.
    stackup->reqSets.AddTail(list->GetHead()->value);
    CStackup* taken = nullptr;
    TList<CReqSet*>* takenSets = nullptr;
    {
        CPcbDomain d;
        EXPECT_EQ(d.GetStackup(), nullptr);
        EXPECT_EQ(d.GetReqSets(), nullptr);
        d.SetStackup(stackup);
        d.SetReqSets(list);
        // If setting the same pointer freed the old value first, the domain would be left with a
        // dangling stackup.
        d.SetStackup(stackup);  // the same again: kept
        CPcbDomain copy(d);
        EXPECT_EQ(copy.GetStackup(), stackup);
        EXPECT_EQ(copy.GetReqSets(), list);
        // The stackup is taken through the copy and the sets through the original, and each is
        // then checked from the other side.
        taken = copy.TakeStackup();
        takenSets = d.TakeReqSets();
        EXPECT_EQ(d.GetStackup(), nullptr);
        EXPECT_EQ(copy.GetReqSets(), nullptr);
        // A new one frees the old (ASan would see a leak or a double free).
        d.SetStackup(new CStackup("T", 0, 0, 0, kMeasuredOther, ""));
        d.SetStackup(new CStackup("U", 0, 0, 0, kMeasuredOther, ""));
        auto* other = new TList<CReqSet*>;
        other->AddTail(new CReqSet(StringId("B")));
        d.SetReqSets(other);
    }
    EXPECT_EQ(taken, stackup);
    EXPECT_EQ(takenSets, list);
    // Deleting the stackup leaves its requirement sets alone; they are deleted through the list
    // below.
    delete taken;
    // The list does not delete what its pointers refer to, so the sets go first and the list
    // itself last.
    for (CReqSet* s : *takenSets)
        delete s;
    delete takenSets;
}
