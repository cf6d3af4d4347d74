/*
 * Exercises a layer table from creation through growth, insertion, compaction and cancelled or
 * committed edits, and then the layer sets that refer to its layers. Layers are addressed by
 * zero-based slot numbers, which change when layers are inserted or compacted, so many tests check
 * that names, the active layer and set members follow the move. Sets hold slot numbers but write
 * them one-based in their texts. Some state lies outside the table, such as the design
 * environment, the log and its assume count, the listeners and the flag for changed sets; tests
 * set it first or compare it with an earlier reading.
 */
#include "LayerFixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/Log.h"
#include "layers/LayerSet.h"
#include "layers/LayerTableListener.h"

TEST_F(LayerTest, NewTableStartsEmptyAndResetMakesSixtyLayers)
{
    CLayerTable table(&Apertures());
    EXPECT_EQ(table.GetCount(), 0);
    // Before Reset there are no layers at all, so even slot 0 is refused.
    for (int n : {-1, 0, 1, 60})
        EXPECT_FALSE(table.IsValidLayer(n, true));
    table.Reset(0);
    ASSERT_EQ(table.GetCount(), kDefaultLayerCount);
    // The work layer sits in the slot just past the normal ones, so its number equals the count.
    // IsValidLayer accepts it only when the second argument is true.
    EXPECT_EQ(table.GetLayer(60), table.GetWorkLayer());
    EXPECT_EQ(table.GetWorkLayer()->number, 60);
    EXPECT_FALSE(table.IsValidLayer(60, false));
    EXPECT_TRUE(table.IsValidLayer(60, true));
    int seen = 0;
    CLayerIterator it(&table, true);
    for (CLayer* l = it.Current(); l; l = it.Advance())
        ++seen;
    // The 60 normal layers and the work layer.
    EXPECT_EQ(seen, 61);
}

TEST_F(LayerTest, GetLayerOutOfRangeAnswersNull)
{
    CLayerTable* t = NewTable();
    // The assume count is a running total, so only the difference counts: one for each of the two
    // bad numbers.
    const long before = GetLogAssumeCount();
    EXPECT_EQ(t->GetLayer(t->GetCount() + 5), nullptr);
    EXPECT_EQ(t->GetLayer(-1), nullptr);
    EXPECT_EQ(GetLogAssumeCount(), before + 2);
}

TEST_F(LayerTest, TemporaryLayersTakeFreeExtraSlots)
{
    CLayerTable* t = NewTable();
    const int count = t->GetCount();
    auto a = std::make_unique<CLayer>(LF_TEMPORARY, t, 0);
    auto b = std::make_unique<CLayer>(LF_TEMPORARY, t, 0);
    // Slot count belongs to the work layer, so temporary layers start at count + 1.
    EXPECT_EQ(a->number, count + 1);
    EXPECT_EQ(b->number, count + 2);
    EXPECT_EQ(t->GetLayer(count + 1), a.get());
    // Destroying the layer frees its slot, and the next temporary layer takes that lowest free
    // slot, not count + 3.
    a.reset();
    CLayer c(LF_TEMPORARY, t, 0);
    EXPECT_EQ(c.number, count + 1);
}

// A temporary layer kept past its table (an editor's marker layer held by the command when the
// design goes) is emptied with the table and later destroyed without reaching into it.
TEST_F(LayerTest, ATemporaryLayerOutlivesItsTable)
{
    auto table = std::make_unique<CLayerTable>(&Apertures());
    table->Reset(0);
    auto kept = std::make_unique<CLayer>(LF_TEMPORARY, table.get(), 0);
    ASSERT_TRUE(kept->Init(false));
    // Gives the layer an item, so the table has something to empty when it goes.
    ASSERT_TRUE(kept->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    table.reset();
    // Owner and store must both be null by now: the destructor run by the last reset would
    // otherwise reach into a table that no longer exists.
    EXPECT_EQ(kept->GetOwner(), nullptr);
    EXPECT_EQ(kept->GetStore(), nullptr);
    kept.reset();
}

TEST_F(LayerTest, InsertGrowsTheTableUpToTheCapAndLogs)
{
    CLayerTable* t = NewTable(false);
    // A named layer counts as used. With every slot named no unused layer is left to give up, so
    // the insert has to grow the table.
    for (int i = 0; i < t->GetCount(); ++i)
        t->GetLayer(i)->SetLyrName(("L" + std::to_string(i)).c_str());
    const size_t logBefore = LogEntryCount();
    CLayer* l = t->InsertLayer(t->GetCount(), true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(t->GetCount(), 120);
    // The default count follows the growth, here from 60 to 120.
    EXPECT_EQ(GetDefaultLayerCount(), 120);
    auto entries = LogEntries();
    ASSERT_GT(entries.size(), logBefore);
    bool logged = false;
    for (const auto& e : entries)
        logged |= e.text.find("Growing layer table.") != std::string::npos;
    EXPECT_TRUE(logged);

    // A positive argument is the exact new count. With 0 the table picks the size itself, which
    // from 600 ends at the cap; at the cap Grow reports false.
    EXPECT_TRUE(t->Grow(600));
    EXPECT_EQ(t->GetCount(), 600);
    EXPECT_TRUE(t->Grow(0));
    EXPECT_EQ(t->GetCount(), kMaxLayerCount);
    EXPECT_FALSE(t->Grow(0));
    for (int i = 0; i < t->GetCount(); ++i)
        t->GetLayer(i)->SetLyrName("x");
    // All slots are in use and the table cannot grow, so the insert answers null.
    EXPECT_EQ(t->InsertLayer(t->GetCount(), false), nullptr);
}

TEST_F(LayerTest, InsertShiftsLayersUpWhenTheLastIsUnused)
{
    CLayerTable* t = NewTable();
    for (int i = 0; i < 5; ++i)
        t->GetLayer(i)->SetLyrName(("L" + std::to_string(i)).c_str());
    // L2, L3 and L4 move up one slot each and the unused layer at the end makes room, so the count
    // stays 60.
    CLayer* l = t->InsertLayer(2, false);
    ASSERT_EQ(l, t->GetLayer(2));
    EXPECT_EQ(t->GetCount(), 60);
    // The new layer starts bare, with neither a store nor a redline layer.
    EXPECT_TRUE(l->IsUnused());
    EXPECT_EQ(l->GetStore(), nullptr);
    EXPECT_EQ(l->GetRedlineLayer(), nullptr);
    EXPECT_EQ(t->GetLayer(3)->LyrName, "L2");
    // The number of a layer is its slot, so it has to change with the move.
    EXPECT_EQ(t->GetLayer(3)->number, 3);
    EXPECT_EQ(t->GetLayer(5)->LyrName, "L4");
}

TEST_F(LayerTest, CompactKeepsOrderAndMovesTheActiveLayer)
{
    CLayerTable* t = NewTable();
    SetCurrentLayerTable(t);
    t->GetLayer(0)->SetLyrName("a");
    t->GetLayer(2)->SetLyrName("b");
    t->GetLayer(4)->SetLyrName("c");
    // ActiveLayer is only a slot number in the design environment. Layer c moves from slot 4 to
    // slot 2, so the number must be changed with it or it would point at an unused layer.
    GetDesignEnv().ActiveLayer = 4;
    EXPECT_TRUE(t->CompactLayers(false));
    EXPECT_EQ(t->GetLayer(0)->LyrName, "a");
    EXPECT_EQ(t->GetLayer(1)->LyrName, "b");
    EXPECT_EQ(t->GetLayer(2)->LyrName, "c");
    EXPECT_TRUE(t->GetLayer(3)->IsUnused());
    EXPECT_TRUE(t->GetLayer(4)->IsUnused());
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 2);
    // With no gaps left nothing moves, and the call says so.
    EXPECT_FALSE(t->CompactLayers(false));
}

TEST_F(LayerTest, NamesLabelsAndAotFiles)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(4);
    EXPECT_STREQ(l->GetName(), "<empty>");
    EXPECT_TRUE(l->IsUnused());
    // With no file set the name is made from the one-based layer number, 5 for slot 4.
    EXPECT_STREQ(l->GetAOTFileName(), "Layer5.aot");
    CLayer* m = t->GetLayer(1);
    m->SetFile("C:\\data\\top.gbr");
    // The folder and the extension of the layer's file are dropped. The name is also kept in
    // AOTFile.
    EXPECT_STREQ(m->GetAOTFileName(), "top.aot");
    EXPECT_EQ(m->AOTFile, "top.aot");
    ASSERT_TRUE(m->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    // Once it holds an item, a layer without a name is unnamed rather than empty.
    EXPECT_STREQ(m->GetName(), "<unnamed>");
    m->SetLyrName("Top copper");
    EXPECT_EQ(m->GetLabel(), "L2:Top copper");
}

TEST_F(LayerTest, FilterMasks)
{
    CLayerTable* t = NewTable();
    CLayer* sub = t->GetLayer(0);
    CLayer* top = t->GetLayer(1);
    sub->Type = LT_PASSIVE_SUB;
    top->Type = LT_TOP;
    EXPECT_TRUE(sub->MatchesFilter(0x1000000));
    EXPECT_TRUE(top->MatchesFilter(0x1000000));
    // Masks do not simply widen as bits are added: with 0x800000 on top of 0x1000000 the passive
    // layer still matches but the top layer no longer does.
    EXPECT_TRUE(sub->MatchesFilter(0x1800000));
    EXPECT_FALSE(top->MatchesFilter(0x1800000));
    EXPECT_TRUE(top->MatchesFilter(LFM_COPPER));
    // A mask of 0 matches nothing, and the non-empty filter fails because the layer holds no
    // items.
    EXPECT_FALSE(top->MatchesFilter(0));
    EXPECT_FALSE(top->MatchesFilter(LFM_NON_EMPTY));
    t->GetLayer(2)->Type = LT_NC;
    EXPECT_TRUE(t->GetLayer(2)->MatchesFilter(LFM_NC2));
}

TEST_F(LayerTest, TypeFunctionAndSideNames)
{
    EXPECT_STREQ(LayerTypeName(13), "Composite");
    EXPECT_STREQ(LayerTypeName(19), "Other");
    // A type number with no name of its own reads as Other.
    EXPECT_STREQ(LayerTypeName(77), "Other");
    // Reading and naming are not exact opposites: ROUT is read as 20, but 20 is named ROUTE.
    EXPECT_EQ(ParseLayerFunction("ROUT"), 20);
    EXPECT_STREQ(CLayerFunctionName(20), "ROUTE");
    EXPECT_EQ(ParseLayerFunction("EMBEDDED_SPACE_COMPONENT"), 16);
    // Names are matched with their case; one that does not match gives 0, as does Top for the side
    // below.
    EXPECT_EQ(ParseLayerFunction("conductor"), 0);
    EXPECT_STREQ(CLayerFunctionName(0), "UNDEFINED");
    EXPECT_STREQ(CLayerFunctionName(46), "UNDEFINED");
    EXPECT_EQ(ParseLayerSide("INTERNAL"), 3);
    EXPECT_EQ(ParseLayerSide("Top"), 0);
    EXPECT_STREQ(LayerSideName(9), "UNDEFINED");
}

TEST_F(LayerTest, LayerEditCancelRestoresAndCommitRenumbers)
{
    CLayerTable* t = NewTable();
    t->GetLayer(0)->SetLyrName("top");
    t->BeginLayerEdit();
    t->GetLayer(0)->SetLyrName("changed");
    // Looks in the copies saved by BeginLayerEdit, so it finds a layer only while an edit is open.
    ASSERT_NE(t->FindBackupLayerByType(LT_UNDEFINED), nullptr);
    // Cancelling puts the saved layers back and closes the edit; a new edit can then begin on the
    // same table.
    t->CancelLayerEdit();
    EXPECT_EQ(t->GetLayer(0)->LyrName, "top");
    EXPECT_FALSE(t->InLayerEdit());
    t->BeginLayerEdit();
    t->GetLayer(0)->SetLyrName("kept");
    t->CommitLayerEdit();
    EXPECT_EQ(t->GetLayer(0)->LyrName, "kept");
    // After a commit the layers must have their storage, ready to take items.
    EXPECT_TRUE(t->GetLayer(0)->HasStorage());
}

// The listeners hear of each layer the edit removed while it still holds its id; kept layers,
// and layers only renamed, are not reported.
TEST_F(LayerTest, LayerEditTellsListenersOfDeletedLayers)
{
    struct Listener : ILayerTableListener {
        void OnLayerDeleted(const CLayer& layer) override { ids.push_back(layer.ID); }
        std::vector<uint32_t> ids;
    } listener;
    CLayerTable* t = NewTable();
    // The ids are read before the edit, since the layers are gone from their slots once it is
    // committed.
    const uint32_t second = t->GetLayer(1)->ID, fourth = t->GetLayer(3)->ID;
    AddLayerTableListener(&listener);
    t->BeginLayerEdit();
    // Resetting a layer inside the edit is what counts as deleting it.
    t->GetLayer(1)->Reset(false);
    t->GetLayer(3)->Reset(false);
    t->GetLayer(0)->SetLyrName("renamed");
    t->CommitLayerEdit();
    t->BeginLayerEdit();
    t->GetLayer(2)->Reset(false);
    t->CancelLayerEdit();  // nothing goes
    // The listener is a local object, so it must be taken off the list before the test returns.
    RemoveLayerTableListener(&listener);
    // Two ids in slot order: the renamed layer 0 and the reset undone by the cancel add nothing.
    EXPECT_EQ(listener.ids, (std::vector<uint32_t>{second, fourth}));
}

// ---------------------------------------------------------------------------------------
// layer sets

TEST_F(LayerTest, LayerSetTexts)
{
    CLayerTable* t = NewTable();
    // The type must be set before the layer is added, because a drill set decides by type whether
    // a layer becomes its drill layer or a plain member.
    t->GetLayer(6)->Type = LT_NC;
    CLayerSetList* sets = t->GetLayerSets();
    CLayerSet* normal = sets->Create(LSK_NORMAL, "n");
    for (int n : {0, 1, 4})
        normal->AddLayer(n);
    // Slots 0, 1 and 4 are written one-based.
    EXPECT_EQ(normal->ToText(), "1,2,5");
    auto* drill = static_cast<CDrillLayerSet*>(sets->Create(LSK_DRILL, "d"));
    for (int n : {0, 1, 4, 6})
        drill->AddLayer(n);
    EXPECT_EQ(drill->drillLayer, 6);
    // The drill layer, slot 6, comes first and a space parts it from the members.
    EXPECT_EQ(drill->ToText(), "7 1,2,5");
    CLayerSet* comp = sets->Create(LSK_COMPOSITE, "c");
    comp->id = 0x2A;
    for (int n : {0, 1, 4})
        comp->AddLayer(n);
    // A composite set puts its id in front, in hexadecimal: 0x2A is written 2a.
    EXPECT_EQ(comp->ToText(), "2a 1,2,5");

    CLayerSet* empty = sets->Create(LSK_NORMAL, "e");
    EXPECT_EQ(empty->ToText(), "");
    // An empty text must give no members, not one made from a missing number.
    empty->FromText("");
    EXPECT_TRUE(empty->members.empty());
}

TEST_F(LayerTest, LayerSetFromText)
{
    CLayerTable* t = NewTable();
    t->GetLayer(6)->Type = LT_NC;
    CLayerSetList* sets = t->GetLayerSets();
    auto* drill = static_cast<CDrillLayerSet*>(sets->Create("drill", "d"));
    drill->FromText("7 1,2,5");
    EXPECT_EQ(drill->drillLayer, 6);
    EXPECT_EQ(drill->members, (std::vector<int>{0, 1, 4}));
    auto* comp = sets->Create(LSK_COMPOSITE, "c");
    comp->FromText("2a 1,2,5");
    EXPECT_EQ(comp->id, 0x2Au);
    // The text has no id in front. The first number must then be read as a member, slot 2, and the
    // id stays 0.
    auto* old = sets->Create(LSK_COMPOSITE, "o");
    old->FromText("3,4");
    EXPECT_EQ(old->id, 0u);
    EXPECT_EQ(old->members, (std::vector<int>{2, 3}));
    // Pieces that are no layer number are left out, not guessed.
    CLayerSet* bad = sets->Create(LSK_NORMAL, "b");
    // 1 and 3 become slots 0 and 2. The letter, the 0, which would be slot -1, and the number past
    // the end are skipped without stopping the read.
    bad->FromText("1,x,0,99999,3");
    EXPECT_EQ(bad->members, (std::vector<int>{0, 2}));
}

TEST_F(LayerTest, CompositeSetTextRoundTrip)
{
    CLayerTable* t = NewTable();
    CLayerSetList* sets = t->GetLayerSets();
    struct Case {
        uint32_t id;
        std::vector<int> members;
    };
    // The hard cases are an id with no members, which must not come back as a member, and the
    // largest 32-bit id, which must not be cut or turned negative.
    const Case cases[] = {{6, {}}, {0x2A, {0, 1, 4}}, {0, {5}}, {0xFFFFFFFFu, {}}, {0xFFFFFFFFu, {2, 3}}};
    for (const Case& c : cases) {
        CLayerSet* out = sets->Create(LSK_COMPOSITE, "out");
        out->id = c.id;
        for (int n : c.members)
            out->AddLayer(n);
        const std::string text = out->ToText();
        CLayerSet* in = sets->Create(LSK_COMPOSITE, "in");
        in->FromText(text);
        EXPECT_EQ(in->id, c.id) << '"' << text << '"';
        EXPECT_EQ(in->members, c.members) << '"' << text << '"';
        // A line ending left on the text must not change the id.
        in->FromText(text + "\r\n");
        EXPECT_EQ(in->id, c.id) << '"' << text << '"';
    }
}

TEST_F(LayerTest, LayerSetListNamesKindsAndValidity)
{
    CLayerTable* t = NewTable();
    CLayerSetList* sets = t->GetLayerSets();
    for (int i = 0; i < 3; ++i)
        sets->Create(LSK_PANEL, ("p" + std::to_string(i)).c_str());
    // The number in a made-up name is the count of sets including the new one: three panel sets
    // exist, so this is the fourth.
    EXPECT_STREQ(StringPtr(sets->Add(nullptr)->name), "New_Layer_Set_4");
    EXPECT_STREQ(StringPtr(sets->Create(LSK_NORMAL, nullptr)->name), "New_Layer_Set_5");
    // Sets of the dynamic kind cannot be created through the list. The call answers null and adds
    // nothing, so the count below is still five.
    EXPECT_EQ(sets->Create(LSK_DYNAMIC, "x"), nullptr);
    EXPECT_EQ(sets->CountByKind(LSK_ALL), 5);
    EXPECT_EQ(sets->CountByKind(LSK_COMPOSITE), 0);
    EXPECT_EQ(sets->MakeCompositeName(), "Composite_1");

    t->GetLayer(0)->Type = LT_TOP;
    t->GetLayer(1)->Type = LT_INSULATOR;
    t->GetLayer(2)->Type = LT_BOTTOM;
    CLayerSet* mcm = sets->Create(LSK_MCM, "m");
    mcm->AddLayer(0);
    mcm->AddLayer(1);
    // Top and insulator are not enough; the set becomes valid once the bottom layer joins.
    EXPECT_FALSE(mcm->IsValid());
    mcm->AddLayer(2);
    EXPECT_TRUE(mcm->IsValid());
    // The caller owns the clone; it is not in the list.
    std::unique_ptr<CLayerSet> clone(mcm->Clone());
    EXPECT_EQ(clone->kind, LSK_MCM);
    clone->RemoveLayer(2);
    EXPECT_TRUE(clone->IsValid());  // the base rule: valid numbers only
}

TEST_F(LayerTest, SyncIdsDropsDeletedLayersAndRenumbers)
{
    CLayerTable* t = NewTable();
    for (int i : {0, 2, 4})
        t->GetLayer(i)->SetLyrName("x");
    CLayerSet* set = t->GetLayerSets()->Create(LSK_NORMAL, "s");
    for (int n : {0, 2, 4})
        set->AddLayer(n);
    t->GetLayer(2)->SetLyrName("");
    t->GetLayer(2)->Clear(false);
    t->GetLayer(2)->Init(true);
    // Called while layer 2 still has its id, so the sets can later tell which layer each member
    // meant, whatever slot it ends up in.
    t->GetLayerSets()->NotifyLayersChanging(false);
    t->GetLayer(2)->ID = 0;  // the layer the user removed
    t->CompactLayers(false);
    // Layer 2 is dropped, and the layer from slot 4 is now in slot 1, so the member 4 becomes 1.
    EXPECT_EQ(set->members, (std::vector<int>{0, 1}));
}

TEST_F(LayerTest, CompositeSetsRebuiltFromKeys)
{
    CLayerTable* t = NewTable();
    // Layers that share a Key belong together: 1 and 2 form one set, and 3 forms another by
    // itself.
    t->GetLayer(1)->Key = 5;
    t->GetLayer(2)->Key = 5;
    t->GetLayer(3)->Key = 9;
    CLayerSetList* sets = t->GetLayerSets();
    sets->Create(LSK_COMPOSITE, "old")->FromText("2,3");
    sets->BuildCompositeSets(false);
    // The old set is replaced, not added to, and layers whose Key was not set here form no set.
    ASSERT_EQ(sets->CountByKind(LSK_COMPOSITE), 2);
    CLayerSet* first = sets->FindByKind(LSK_COMPOSITE);
    EXPECT_EQ(first->members, (std::vector<int>{1, 2}));
    // The keys of the layers are rewritten to the id of their new set, so the link holds in both
    // directions.
    EXPECT_EQ(static_cast<uint32_t>(t->GetLayer(1)->Key), first->id);
    EXPECT_STREQ(first->GetNameText(), "Composite_1");
}

TEST_F(LayerTest, DrillSetTakesAndDropsItsNCLayer)
{
    CLayerTable* t = NewTable();
    t->GetLayer(6)->Type = LT_NC;
    t->GetLayer(7)->Type = LT_NC;
    auto* drill = static_cast<CDrillLayerSet*>(t->GetLayerSets()->Create(LSK_DRILL, "d"));
    // The two NC layers are mixed in with the others to show that neither ends up among the
    // members.
    for (int n : {0, 6, 1, 7})
        drill->AddLayer(n);
    EXPECT_EQ(drill->drillLayer, 7);  // the last NC layer added replaces the first
    EXPECT_EQ(drill->members, (std::vector<int>{0, 1}));
    drill->RemoveLayer(1);
    EXPECT_EQ(drill->members, (std::vector<int>{0}));
    EXPECT_EQ(drill->drillLayer, 7);
    drill->RemoveLayer(6);  // any NC layer taken out of the set leaves it without a drill layer
    EXPECT_EQ(drill->drillLayer, -1);
    drill->AddLayer(7);
    drill->RemoveLayer(7);
    EXPECT_EQ(drill->drillLayer, -1);
    EXPECT_EQ(drill->members, (std::vector<int>{0}));
}

TEST_F(LayerTest, DeleteLayerSetReleasesItsMembers)
{
    CLayerTable* t = NewTable();
    CLayerSetList* sets = t->GetLayerSets();
    for (int n : {1, 2, 3}) {
        t->GetLayer(n)->SetLyrName(("L" + std::to_string(n)).c_str());
        // Cleared so that a value other than 0 later shows that the deletion touched this layer.
        t->GetLayer(n)->modified = 0;
    }
    t->GetLayer(1)->SetType(LT_COMPOSITE, false);
    t->GetLayer(2)->SetType(LT_TOP, false);
    CLayerSet* comp = sets->Create(LSK_COMPOSITE, "c");
    // A composite set and its layers are tied by number: the Key of each layer holds the id of the
    // set.
    comp->id = 0x51;
    for (int n : {1, 2}) {
        comp->AddLayer(n);
        t->GetLayer(n)->Key = 0x51;
    }
    t->GetLayer(3)->Key = 0x52;
    CLayerSet* other = sets->Create(LSK_NORMAL, "n");
    other->id = 0x52;

    SetLayerSetsChanged(false);
    // An unknown id must leave everything alone, including the flag that says the sets have
    // changed.
    t->DeleteLayerSet(0x99);  // no such set
    EXPECT_EQ(sets->GetCount(), 2);
    EXPECT_FALSE(GetLayerSetsChanged());

    t->DeleteLayerSet(0x51);
    ASSERT_EQ(sets->GetCount(), 1);
    EXPECT_EQ(sets->GetAt(0), other);
    EXPECT_TRUE(GetLayerSetsChanged());
    // Only a layer typed as composite loses its type; the top layer in the same set keeps its own.
    EXPECT_EQ(t->GetLayer(1)->Type, LT_UNDEFINED);
    EXPECT_EQ(t->GetLayer(2)->Type, LT_TOP);
    for (int n : {1, 2}) {
        // A Key of -1 means the layer belongs to no set, and both released layers are marked as
        // modified.
        EXPECT_EQ(t->GetLayer(n)->Key, -1);
        EXPECT_NE(t->GetLayer(n)->modified, 0);
    }
    EXPECT_EQ(t->GetLayer(3)->Key, 0x52);  // not a member
    EXPECT_EQ(t->GetLayer(3)->modified, 0);
}

TEST_F(LayerTest, SetListBackupRestoresOrDiscards)
{
    CLayerTable* t = NewTable();
    t->GetLayer(6)->Type = LT_NC;
    CLayerSetList* sets = t->GetLayerSets();
    CLayerSet* normal = sets->Create(LSK_NORMAL, "n");
    normal->FromText("1,2");
    auto* drill = static_cast<CDrillLayerSet*>(sets->Create(LSK_DRILL, "d"));
    drill->FromText("7 3");
    CLayerSet* comp = sets->Create(LSK_COMPOSITE, "c");
    comp->FromText("2a 4");
    // The texts are kept as copies because the sets themselves are changed, and one removed,
    // before the comparison.
    const std::vector<std::string> before = {normal->ToText(), drill->ToText(), comp->ToText()};

    sets->MakeBackup();
    EXPECT_TRUE(sets->HasBackup());
    // Four kinds of change to undo: a member added, a drill layer dropped, a set removed and a set
    // created.
    normal->AddLayer(9);
    drill->RemoveLayer(6);
    sets->Remove(comp);
    sets->Create(LSK_PANEL, "p");
    sets->RestoreBackup();
    EXPECT_FALSE(sets->HasBackup());
    ASSERT_EQ(sets->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // The sets are fetched again from the list, as the earlier pointers need not be valid
        // after the restore. Their order must come back as well.
        EXPECT_EQ(sets->GetAt(i)->ToText(), before[static_cast<size_t>(i)]);
        EXPECT_EQ(sets->GetAt(i)->kind, i == 0 ? LSK_NORMAL : i == 1 ? LSK_DRILL : LSK_COMPOSITE);
    }
    EXPECT_STREQ(sets->GetAt(1)->GetNameText(), "d");
    EXPECT_EQ(sets->GetAt(2)->id, 0x2Au);

    sets->MakeBackup();
    sets->GetAt(0)->AddLayer(9);
    sets->DiscardBackup();
    EXPECT_FALSE(sets->HasBackup());
    // Discarding keeps the edit: slot 9 stays in the set and is written as 10.
    EXPECT_EQ(sets->GetAt(0)->ToText(), "1,2,10");

    const long assumes = GetLogAssumeCount();
    // Without a backup both calls only log one assume each and leave the list as it is.
    sets->RestoreBackup();
    sets->DiscardBackup();
    EXPECT_EQ(GetLogAssumeCount(), assumes + 2);
    EXPECT_EQ(sets->GetCount(), 3);
}
