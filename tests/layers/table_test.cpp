#include "LayerFixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "core/Log.h"
#include "layers/LayerSet.h"
#include "layers/NCToolTable.h"

TEST_F(LayerTest, NewTableStartsEmptyAndResetMakesSixtyLayers)
{
    CLayerTable table(&Apertures());
    EXPECT_EQ(table.GetCount(), 0);
    for (int n : {-1, 0, 1, 60})
        EXPECT_FALSE(table.IsValidLayer(n, true));
    table.Reset(0);
    ASSERT_EQ(table.GetCount(), kDefaultLayerCount);
    EXPECT_EQ(table.GetLayer(60), table.GetWorkLayer());
    EXPECT_EQ(table.GetWorkLayer()->number, 60);
    EXPECT_FALSE(table.IsValidLayer(60, false));
    EXPECT_TRUE(table.IsValidLayer(60, true));
    int seen = 0;
    CLayerIterator it(&table, true);
    for (CLayer* l = it.Current(); l; l = it.Advance())
        ++seen;
    EXPECT_EQ(seen, 61);
}

TEST_F(LayerTest, GetLayerOutOfRangeAnswersNull)
{
    CLayerTable* t = NewTable();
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
    EXPECT_EQ(a->number, count + 1);
    EXPECT_EQ(b->number, count + 2);
    EXPECT_EQ(t->GetLayer(count + 1), a.get());
    a.reset();
    CLayer c(LF_TEMPORARY, t, 0);
    EXPECT_EQ(c.number, count + 1);
}

TEST_F(LayerTest, InsertGrowsTheTableUpToTheCapAndLogs)
{
    CLayerTable* t = NewTable(false);
    for (int i = 0; i < t->GetCount(); ++i)
        t->GetLayer(i)->SetLyrName(("L" + std::to_string(i)).c_str());
    const size_t logBefore = LogEntryCount();
    CLayer* l = t->InsertLayer(t->GetCount(), true);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(t->GetCount(), 120);
    EXPECT_EQ(GetDefaultLayerCount(), 120);
    auto entries = LogEntries();
    ASSERT_GT(entries.size(), logBefore);
    bool logged = false;
    for (const auto& e : entries)
        logged |= e.text.find("Growing layer table.") != std::string::npos;
    EXPECT_TRUE(logged);

    EXPECT_TRUE(t->Grow(600));
    EXPECT_EQ(t->GetCount(), 600);
    EXPECT_TRUE(t->Grow(0));
    EXPECT_EQ(t->GetCount(), kMaxLayerCount);
    EXPECT_FALSE(t->Grow(0));
    for (int i = 0; i < t->GetCount(); ++i)
        t->GetLayer(i)->SetLyrName("x");
    EXPECT_EQ(t->InsertLayer(t->GetCount(), false), nullptr);
}

TEST_F(LayerTest, InsertShiftsLayersUpWhenTheLastIsUnused)
{
    CLayerTable* t = NewTable();
    for (int i = 0; i < 5; ++i)
        t->GetLayer(i)->SetLyrName(("L" + std::to_string(i)).c_str());
    CLayer* l = t->InsertLayer(2, false);
    ASSERT_EQ(l, t->GetLayer(2));
    EXPECT_EQ(t->GetCount(), 60);
    EXPECT_TRUE(l->IsUnused());
    EXPECT_EQ(l->GetStore(), nullptr);
    EXPECT_EQ(l->GetRedlineLayer(), nullptr);
    EXPECT_EQ(t->GetLayer(3)->LyrName, "L2");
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
    GetDesignEnv().ActiveLayer = 4;
    EXPECT_TRUE(t->CompactLayers(false));
    EXPECT_EQ(t->GetLayer(0)->LyrName, "a");
    EXPECT_EQ(t->GetLayer(1)->LyrName, "b");
    EXPECT_EQ(t->GetLayer(2)->LyrName, "c");
    EXPECT_TRUE(t->GetLayer(3)->IsUnused());
    EXPECT_TRUE(t->GetLayer(4)->IsUnused());
    EXPECT_EQ(GetDesignEnv().ActiveLayer, 2);
    EXPECT_FALSE(t->CompactLayers(false));
}

TEST_F(LayerTest, NamesLabelsAndAotFiles)
{
    CLayerTable* t = NewTable();
    CLayer* l = t->GetLayer(4);
    EXPECT_STREQ(l->GetName(), "<empty>");
    EXPECT_TRUE(l->IsUnused());
    EXPECT_STREQ(l->GetAOTFileName(), "Layer5.aot");
    CLayer* m = t->GetLayer(1);
    m->SetFile("C:\\data\\top.gbr");
    EXPECT_STREQ(m->GetAOTFileName(), "top.aot");
    EXPECT_EQ(m->AOTFile, "top.aot");
    ASSERT_TRUE(m->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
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
    EXPECT_TRUE(sub->MatchesFilter(0x1800000));
    EXPECT_FALSE(top->MatchesFilter(0x1800000));
    EXPECT_TRUE(top->MatchesFilter(LFM_COPPER));
    EXPECT_FALSE(top->MatchesFilter(0));
    EXPECT_FALSE(top->MatchesFilter(LFM_NON_EMPTY));
    t->GetLayer(2)->Type = LT_NC;
    EXPECT_TRUE(t->GetLayer(2)->MatchesFilter(LFM_NC2));
}

TEST_F(LayerTest, TypeFunctionAndSideNames)
{
    EXPECT_STREQ(LayerTypeName(13), "Composite");
    EXPECT_STREQ(LayerTypeName(19), "Other");
    EXPECT_STREQ(LayerTypeName(77), "Other");
    EXPECT_EQ(ParseLayerFunction("ROUT"), 20);
    EXPECT_STREQ(CLayerFunctionName(20), "ROUTE");
    EXPECT_EQ(ParseLayerFunction("EMBEDDED_SPACE_COMPONENT"), 16);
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
    ASSERT_NE(t->FindBackupLayerByType(LT_UNDEFINED), nullptr);
    t->CancelLayerEdit();
    EXPECT_EQ(t->GetLayer(0)->LyrName, "top");
    EXPECT_FALSE(t->InLayerEdit());
    t->BeginLayerEdit();
    t->GetLayer(0)->SetLyrName("kept");
    t->CommitLayerEdit();
    EXPECT_EQ(t->GetLayer(0)->LyrName, "kept");
    EXPECT_TRUE(t->GetLayer(0)->HasStorage());
}

// ---------------------------------------------------------------------------------------
// layer sets

TEST_F(LayerTest, LayerSetTexts)
{
    CLayerTable* t = NewTable();
    t->GetLayer(6)->Type = LT_NC;
    CLayerSetList* sets = t->GetLayerSets();
    CLayerSet* normal = sets->Create(LSK_NORMAL, "n");
    for (int n : {0, 1, 4})
        normal->AddLayer(n);
    EXPECT_EQ(normal->ToText(), "1,2,5");
    auto* drill = static_cast<CDrillLayerSet*>(sets->Create(LSK_DRILL, "d"));
    for (int n : {0, 1, 4, 6})
        drill->AddLayer(n);
    EXPECT_EQ(drill->drillLayer, 6);
    EXPECT_EQ(drill->ToText(), "7 1,2,5");
    CLayerSet* comp = sets->Create(LSK_COMPOSITE, "c");
    comp->id = 0x2A;
    for (int n : {0, 1, 4})
        comp->AddLayer(n);
    EXPECT_EQ(comp->ToText(), "2a 1,2,5");

    CLayerSet* empty = sets->Create(LSK_NORMAL, "e");
    EXPECT_EQ(empty->ToText(), "");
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
    auto* old = sets->Create(LSK_COMPOSITE, "o");
    old->FromText("3,4");
    EXPECT_EQ(old->id, 0u);
    EXPECT_EQ(old->members, (std::vector<int>{2, 3}));
    // Pieces that are no layer number are left out, not guessed.
    CLayerSet* bad = sets->Create(LSK_NORMAL, "b");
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
    EXPECT_STREQ(StringPtr(sets->Add(nullptr)->name), "New_Layer_Set_4");
    EXPECT_STREQ(StringPtr(sets->Create(LSK_NORMAL, nullptr)->name), "New_Layer_Set_5");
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
    EXPECT_FALSE(mcm->IsValid());
    mcm->AddLayer(2);
    EXPECT_TRUE(mcm->IsValid());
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
    t->GetLayerSets()->NotifyLayersChanging(false);
    t->GetLayer(2)->ID = 0;  // the layer the user removed
    t->CompactLayers(false);
    EXPECT_EQ(set->members, (std::vector<int>{0, 1}));
}

TEST_F(LayerTest, CompositeSetsRebuiltFromKeys)
{
    CLayerTable* t = NewTable();
    t->GetLayer(1)->Key = 5;
    t->GetLayer(2)->Key = 5;
    t->GetLayer(3)->Key = 9;
    CLayerSetList* sets = t->GetLayerSets();
    sets->Create(LSK_COMPOSITE, "old")->FromText("2,3");
    sets->BuildCompositeSets(false);
    ASSERT_EQ(sets->CountByKind(LSK_COMPOSITE), 2);
    CLayerSet* first = sets->FindByKind(LSK_COMPOSITE);
    EXPECT_EQ(first->members, (std::vector<int>{1, 2}));
    EXPECT_EQ(static_cast<uint32_t>(t->GetLayer(1)->Key), first->id);
    EXPECT_STREQ(first->GetNameText(), "Composite_1");
}

TEST_F(LayerTest, DrillSetTakesAndDropsItsNCLayer)
{
    CLayerTable* t = NewTable();
    t->GetLayer(6)->Type = LT_NC;
    t->GetLayer(7)->Type = LT_NC;
    auto* drill = static_cast<CDrillLayerSet*>(t->GetLayerSets()->Create(LSK_DRILL, "d"));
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
        t->GetLayer(n)->modified = 0;
    }
    t->GetLayer(1)->SetType(LT_COMPOSITE, false);
    t->GetLayer(2)->SetType(LT_TOP, false);
    CLayerSet* comp = sets->Create(LSK_COMPOSITE, "c");
    comp->id = 0x51;
    for (int n : {1, 2}) {
        comp->AddLayer(n);
        t->GetLayer(n)->Key = 0x51;
    }
    t->GetLayer(3)->Key = 0x52;
    CLayerSet* other = sets->Create(LSK_NORMAL, "n");
    other->id = 0x52;

    SetLayerSetsChanged(false);
    t->DeleteLayerSet(0x99);  // no such set
    EXPECT_EQ(sets->GetCount(), 2);
    EXPECT_FALSE(GetLayerSetsChanged());

    t->DeleteLayerSet(0x51);
    ASSERT_EQ(sets->GetCount(), 1);
    EXPECT_EQ(sets->GetAt(0), other);
    EXPECT_TRUE(GetLayerSetsChanged());
    EXPECT_EQ(t->GetLayer(1)->Type, LT_UNDEFINED);
    EXPECT_EQ(t->GetLayer(2)->Type, LT_TOP);
    for (int n : {1, 2}) {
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
    const std::vector<std::string> before = {normal->ToText(), drill->ToText(), comp->ToText()};

    sets->MakeBackup();
    EXPECT_TRUE(sets->HasBackup());
    normal->AddLayer(9);
    drill->RemoveLayer(6);
    sets->Remove(comp);
    sets->Create(LSK_PANEL, "p");
    sets->RestoreBackup();
    EXPECT_FALSE(sets->HasBackup());
    ASSERT_EQ(sets->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sets->GetAt(i)->ToText(), before[static_cast<size_t>(i)]);
        EXPECT_EQ(sets->GetAt(i)->kind, i == 0 ? LSK_NORMAL : i == 1 ? LSK_DRILL : LSK_COMPOSITE);
    }
    EXPECT_STREQ(sets->GetAt(1)->GetNameText(), "d");
    EXPECT_EQ(sets->GetAt(2)->id, 0x2Au);

    sets->MakeBackup();
    sets->GetAt(0)->AddLayer(9);
    sets->DiscardBackup();
    EXPECT_FALSE(sets->HasBackup());
    EXPECT_EQ(sets->GetAt(0)->ToText(), "1,2,10");

    const long assumes = GetLogAssumeCount();
    sets->RestoreBackup();
    sets->DiscardBackup();
    EXPECT_EQ(GetLogAssumeCount(), assumes + 2);
    EXPECT_EQ(sets->GetCount(), 3);
}

// ---------------------------------------------------------------------------------------
// NC tool tables

TEST_F(LayerTest, UniqueToolTableNames)
{
    CLayerTable* t = NewTable();
    EXPECT_EQ(t->MakeUniqueToolTableName(""), "NCToolTable");
    t->NewNCToolTable("NCToolTable", 0);
    EXPECT_EQ(t->MakeUniqueToolTableName(nullptr), "NCToolTable_1");
    t->NewNCToolTable("NCToolTable_1", 0);
    EXPECT_EQ(t->MakeUniqueToolTableName(""), "NCToolTable_2");
    t->NewNCToolTable("drill", 0);
    CNCToolTable source("Drill", 0);
    EXPECT_EQ(t->CopyNCToolTable(source, "")->GetName(), "Drill_1");
}

TEST_F(LayerTest, StandardTablesAndDeletion)
{
    CLayerTable* t = NewTable();
    CNCToolTable* drill = t->GetDrillTools();
    EXPECT_EQ(drill->GetKind(), 1);
    EXPECT_EQ(t->GetDrillTools(), drill);
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    EXPECT_EQ(nc->GetNCToolTable(), drill);
    ASSERT_TRUE(nc->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    EXPECT_FALSE(t->DeleteNCToolTable(drill));
    EXPECT_FALSE(t->DeleteNCToolTableByName("DrillTools"));
    // Deleting a table that no layer uses leaves the layers on theirs.
    CNCToolTable* mill = t->GetMillTools();
    EXPECT_TRUE(t->DeleteNCToolTable(mill));
    EXPECT_EQ(nc->GetNCToolTable(), drill);
    EXPECT_FALSE(t->DeleteNCToolTable(mill));
}

// A layer with items changes its table only after the warning and the tool map are both
// accepted; then the new table takes over the old one's tools.
TEST_F(LayerTest, LayerWithItemsChangesToolTableOnlyWhenAccepted)
{
    enum Map { NoDialog, Refused, Accepted };
    struct Case {
        const char* name;
        int warningAnswer;  // 0: the headless default
        Map map;
        bool changed;
    } cases[] = {
        {"default answer cancels", 0, Accepted, false},
        {"cancelled", IdCancel, Accepted, false},
        {"no tool map dialog", IdOk, NoDialog, false},
        {"tool map refused", IdOk, Refused, false},
        {"accepted", IdOk, Accepted, true},
    };
    // One table; each case takes a layer and a new table of its own.
    CLayerTable* t = NewTable();
    CNCToolTable* drill = t->GetDrillTools();
    drill->GetTool(10)->size = 12345;
    int layer = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        CLayer* nc = t->GetLayer(layer++);
        nc->Type = LT_NC;
        ASSERT_EQ(nc->GetNCToolTable(), drill);
        ASSERT_TRUE(nc->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        CNCToolTable* other = t->NewNCToolTable(t->MakeUniqueToolTableName("Other").c_str(), 0);
        toolMap = CFakeToolMap();
        toolMap.answer = c.map == Accepted;
        SetToolMapDialog(c.map != NoDialog ? &toolMap : nullptr);
        if (c.warningAnswer)
            HeadlessUiPort().PushAnswer(c.warningAnswer);

        EXPECT_EQ(nc->SetNCToolTable(other), c.changed);
        EXPECT_EQ(nc->GetNCToolTable(), c.changed ? other : drill);
        auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.caption, "Warning");
        EXPECT_EQ(boxes[0].request.text, "Changing NC Tool Table's is not undoable!\n\nChange NC Tool Table?");
        const bool mapShown = c.warningAnswer == IdOk && c.map != NoDialog;
        EXPECT_EQ(toolMap.shown, mapShown ? 1 : 0);
        if (mapShown) {
            EXPECT_EQ(toolMap.lastNew, other);
            EXPECT_EQ(toolMap.lastOld, drill);
        }
        const CNCTool* taken = other->FindTool(10);
        if (c.changed) {
            ASSERT_NE(taken, nullptr);
            EXPECT_EQ(taken->size, 12345);
        } else {
            EXPECT_EQ(taken, nullptr);
        }
    }
}

TEST_F(LayerTest, EmptyLayerChangesToolTableWithoutAsking)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    CNCToolTable* a = nc->GetNCToolTable();
    CNCToolTable* b = t->NewNCToolTable("B", 0);
    EXPECT_TRUE(nc->SetNCToolTable(b));
    EXPECT_EQ(nc->GetNCToolTable(), b);
    EXPECT_FALSE(nc->SetNCToolTable(b));
    EXPECT_NE(a, b);
}

TEST_F(LayerTest, ToolOfALayerWithoutTable)
{
    CLayerTable* t = NewTable();
    CNCTool* tool = t->GetLayer(0)->GetNCTool(7);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->number, 7);
    EXPECT_EQ(tool->size, 254000);
}

TEST_F(LayerTest, MillTabMergeRenamesDifferentTabsAndPurgesUnused)
{
    CLayerTable* a = NewTable();
    CLayerTable* b = NewTable();
    std::vector<std::unique_ptr<CMillTab>> list;
    list.push_back(std::make_unique<CMillTab>(StringId("Tab"), 1));
    list.back()->width = 100;
    a->SetMillTabs(list);
    list.back()->width = 200;
    b->SetMillTabs(list);
    a->MergeMillTabs(*b);
    ASSERT_EQ(a->MillTabs().size(), 2u);
    EXPECT_STREQ(StringPtr(a->MillTabs()[1]->id), "Tab_1");
    EXPECT_EQ(a->MillTabs()[1]->sourceId, StringId("Tab"));
    EXPECT_EQ(b->MillTabs()[0]->sourceId, StringId("Tab_1"));
    a->PurgeMillTabs();  // no mill path uses the merged tab
    EXPECT_EQ(a->MillTabs().size(), 1u);
}

namespace {

// The text a writer produced, through a memory stream.
std::string WrittenText(const std::function<bool(std::FILE*)>& write, bool& ok)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    ok = write(f);
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Hands out the lines of a text one by one, as the design reader does.
class CLineSource {
public:
    explicit CLineSource(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    std::function<bool(std::string&)> Next()
    {
        return [this](std::string& out) {
            if (m_at >= m_lines.size())
                return false;
            out = m_lines[m_at++];
            return true;
        };
    }
    size_t Position() const { return m_at; }

private:
    std::vector<std::string> m_lines;
    size_t m_at = 0;
};

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

TEST_F(LayerTest, ToolTableSectionLeavesOutEmptyUnusedStandardTables)
{
    CLayerTable* t = NewTable();
    for (const char* name : {"DrillTools", "MillTools", "TestTools", "MergeDrillTools", "MergeMillTools", "Spare"})
        t->NewNCToolTable(name, 0);
    t->FindNCToolTable("TestTools")->AddTool(CNCTool(3, 12700));
    CLayer* nc = t->GetLayer(4);
    nc->Type = LT_NC;
    ASSERT_TRUE(nc->SetNCToolTable(t->FindNCToolTable("MillTools")));
    bool ok = false;
    const std::string text = WrittenText([t](std::FILE* f) { return t->WriteNCToolTables(f); }, ok);
    EXPECT_TRUE(ok);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "$NCToolTables");
    EXPECT_EQ(lines.back(), "$End");
    std::vector<std::string> names;
    for (const std::string& l : lines)
        if (l.rfind("\t\tName ", 0) == 0)
            names.push_back(l.substr(7));
    // Used (MillTools), holding tools (TestTools) or not a standard name (Spare).
    EXPECT_EQ(names, (std::vector<std::string>{"\"MillTools\"", "\"TestTools\"", "\"Spare\""}));

    // What was written reads back, the lines after the section's opening one.
    CLayerTable* back = NewTable();
    CLineSource source(std::vector<std::string>(lines.begin() + 1, lines.end()));
    ASSERT_TRUE(back->ReadNCToolTables(source.Next(), nullptr));
    ASSERT_EQ(back->ToolTables().size(), 3u);
    const CNCTool* tool = back->FindNCToolTable("TestTools")->FindTool(3);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->size, 12700);

    std::FILE* readOnly = std::fopen("/dev/null", "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(t->WriteNCToolTables(readOnly));
    std::fclose(readOnly);
}

TEST_F(LayerTest, ToolTableSectionHandsAForeignLineBack)
{
    CLayerTable* t = NewTable();
    CLineSource source({"  stray text", "\t$ncTOOLtable", "\t\tName \"Drills\"", "\t\tKind 1", "\t\tTool 1 1000 1 1 0",
                        "\t$End", "\t$NCToolTable", "\t$End", "$Layers", "\tLayer 1"});
    std::vector<std::string> handedBack;
    ASSERT_TRUE(t->ReadNCToolTables(source.Next(), [&](const std::string& l) { handedBack.push_back(l); }));
    EXPECT_EQ(handedBack, (std::vector<std::string>{"$Layers"}));
    EXPECT_EQ(source.Position(), 9u);  // the next section's lines are left to the design reader
    ASSERT_EQ(t->ToolTables().size(), 2u);
    EXPECT_EQ(t->ToolTables()[0]->GetName(), "Drills");
    EXPECT_EQ(t->ToolTables()[0]->GetKind(), 1);
    EXPECT_EQ(t->ToolTables()[1]->GetName(), "ReadTable");  // a table without its own name
    EXPECT_EQ(t->ToolTables()[1]->GetKind(), 0);

    CLineSource ended({"$end of tables", "$NCToolTable"});
    EXPECT_TRUE(t->ReadNCToolTables(ended.Next(), nullptr));
    EXPECT_EQ(ended.Position(), 1u);

    CLineSource broken({"$NCToolTable", "\t\tTool x", "$End"});
    EXPECT_FALSE(t->ReadNCToolTables(broken.Next(), nullptr));
}

TEST_F(LayerTest, ToolTableRoundTripKeepsEveryFlagBit)
{
    CNCToolTable table("Drills", 1);
    const uint32_t flags[] = {0, 1, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 5};
    int number = 1;
    for (uint32_t f : flags) {
        CNCTool tool(number, 100 * number);
        tool.plating = number % 3;
        tool.kind = number % 2 + 1;
        tool.flags = f;
        table.AddTool(tool);
        ++number;
    }
    bool ok = false;
    const std::vector<std::string> lines = SplitLines(WrittenText([&](std::FILE* f) { return table.Write(f); }, ok));
    ASSERT_TRUE(ok);
    ASSERT_FALSE(lines.empty());
    CLineSource source(std::vector<std::string>(lines.begin() + 1, lines.end()));
    CNCToolTable back;
    ASSERT_TRUE(back.Read(source.Next()));
    EXPECT_EQ(back.GetName(), "Drills");
    EXPECT_EQ(back.GetKind(), 1);
    ASSERT_EQ(back.GetToolCount(), table.GetToolCount());
    for (int i = 0; i < table.GetToolCount(); ++i)
        EXPECT_EQ(*back.GetToolAt(i), *table.GetToolAt(i)) << "tool " << i + 1;
}

TEST_F(LayerTest, ToolLinesTakeSignedOrUnsignedFlagsAndRefuseWhatNoIntHolds)
{
    struct Case {
        std::vector<std::string> lines;
        bool ok;
        uint32_t flags;  // of tool 1 when read
    };
    const Case cases[] = {
        // Earlier versions wrote the flags signed; every tool after such a one reads too.
        {{"\t\tTool 1 100 0 0 -1", "\t\tTool 2 200 0 0 0", "\t$End"}, true, 0xFFFFFFFFu},
        {{"\t\tTool 1 100 0 0 -2147483648", "\t$End"}, true, 0x80000000u},
        {{"\t\tTool 1 100 0 0 4294967295", "\t$End"}, true, 0xFFFFFFFFu},
        {{"\t\tTool 1 100 0 0 4294967296", "\t$End"}, false, 0},
        {{"\t\tTool 1 100 0 0 -2147483649", "\t$End"}, false, 0},
        {{"\t\tTool 1 2147483648 0 0 0", "\t$End"}, false, 0},
        {{"\t\tTool 1 100 0 -2147483649 0", "\t$End"}, false, 0},
        {{"\t\tTool 1 100 0 0", "\t$End"}, false, 0},
        {{"\t\tTool 1 100 0 0x 0", "\t$End"}, false, 0},
        {{"\t\tTool -1 100 0 0 0", "\t$End"}, false, 0},
    };
    for (const Case& c : cases) {
        CLineSource source(c.lines);
        CNCToolTable table;
        EXPECT_EQ(table.Read(source.Next()), c.ok) << c.lines[0];
        if (!c.ok)
            continue;
        ASSERT_NE(table.FindTool(1), nullptr) << c.lines[0];
        EXPECT_EQ(table.FindTool(1)->flags, c.flags) << c.lines[0];
        EXPECT_EQ(table.GetToolCount(), static_cast<int>(c.lines.size()) - 1) << c.lines[0];
    }
}
