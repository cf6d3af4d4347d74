// The layer table with real NC tool tables and mill tab definitions: naming, deletion, changing a
// layer's table, merging tabs, the "$NCToolTables" section, hits and plating.
#include "NcLayerFixture.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "appsvc/Env.h"
#include "core/Log.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"

namespace {

// A tab item carrying a tab id.
void AddTabItem(CLayer* layer, const char* tabId, bool tabFlag)
{
    // The local item exists just for this call, so a caller that needs the stored item has to
    // fetch it from the layer.
    CTestNC hit(-1, 1);
    if (tabFlag)
        hit.SetFlags(IF_PERFORATION_HOLE);
    // With a null tabId the hit gets no "$$TAB_ID" property at all, which differs from carrying an
    // empty id.
    if (tabId)
        hit.EnsurePropertyList()->SetString(StringId("$$TAB_ID"), StringId(tabId));
    // A failed ASSERT returns from this helper alone and the calling test runs on. It also needs
    // the helper to return void.
    ASSERT_TRUE(layer->AddItem(&hit, SLOT_INDEXED, false, false));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// NC tool tables

TEST_F(NcLayerTest, UniqueToolTableNames)
{
    CLayerTable* t = NewTable();
    // An empty or null wish stands for the base name "NCToolTable". While no table has that name
    // it comes back without a suffix; after that the first free number is appended, _1 and then
    // _2.
    EXPECT_EQ(t->MakeUniqueToolTableName(""), "NCToolTable");
    t->NewNCToolTable("NCToolTable", 0);
    EXPECT_EQ(t->MakeUniqueToolTableName(nullptr), "NCToolTable_1");
    t->NewNCToolTable("NCToolTable_1", 0);
    EXPECT_EQ(t->MakeUniqueToolTableName(""), "NCToolTable_2");
    // The existing table is "drill" and the copied one "Drill". The copy becoming "Drill_1" shows
    // that names clash regardless of case, and that the new name keeps the spelling of the source.
    t->NewNCToolTable("drill", 0);
    CNCToolTable source("Drill", 0);
    EXPECT_EQ(t->CopyNCToolTable(source, "")->GetName(), "Drill_1");
}

// Asking a tool's size is a question: a missing tool is answered with the size the table would
// give it and is not added (the extents worker asks sizes while the user edits the table).
TEST_F(NcLayerTest, ToolSizeOfAMissingToolAddsNothing)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    CNCToolTable* table = nc->GetNCToolTable();
    ASSERT_NE(table, nullptr);
    // The count is taken before the size is asked, so a tool added under any number would show,
    // not just number 42.
    const size_t before = table->ToolNumbers().size();
    EXPECT_EQ(nc->GetNCToolSize(42), kNewToolSize);
    EXPECT_EQ(table->FindTool(42), nullptr);
    EXPECT_EQ(table->ToolNumbers().size(), before);
    // A tool that exists answers its own size; made with the defaults, the same size.
    ASSERT_NE(nc->GetNCTool(42), nullptr);
    // GetNCTool has just added tool 42, in contrast to the size question above, so this size comes
    // from a real record.
    EXPECT_EQ(nc->GetNCToolSize(42), kNewToolSize);
    // Writing to the record directly and asking again shows that the size is read from the tool at
    // the time of the question, not remembered from the earlier answer.
    table->FindTool(42)->size = 12700;
    EXPECT_EQ(nc->GetNCToolSize(42), 12700);
}

// A table that a layer refers to cannot be deleted, neither by pointer nor by name. One that no
// layer refers to can be deleted once, and a second attempt answers false.
TEST_F(NcLayerTest, StandardTablesAndDeletion)
{
    CLayerTable* t = NewTable();
    CNCToolTable* drill = t->GetDrillTools();
    EXPECT_EQ(drill->GetType(), NC_TOOL_DRILL);
    EXPECT_EQ(t->GetDrillTools(), drill);
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    // Nobody has given this layer a table. As an NC layer it falls back to the standard drill
    // table, the same object that GetDrillTools returned.
    EXPECT_EQ(nc->GetNCToolTable(), drill);
    ASSERT_TRUE(nc->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
    EXPECT_FALSE(t->DeleteNCToolTable(drill));
    EXPECT_FALSE(t->DeleteNCToolTableByName("DrillTools"));
    // Deleting a table that no layer uses leaves the layers on theirs.
    CNCToolTable* mill = t->GetMillTools();
    EXPECT_EQ(mill->GetType(), NC_TOOL_MILL);
    EXPECT_TRUE(t->DeleteNCToolTable(mill));
    EXPECT_EQ(nc->GetNCToolTable(), drill);
    EXPECT_FALSE(t->DeleteNCToolTable(mill));
}

// A layer with items changes its table only after the warning and the tool map are both
// accepted; then the new table takes over the old one's tools.
TEST_F(NcLayerTest, LayerWithItemsChangesToolTableOnlyWhenAccepted)
{
    // NoDialog means that no tool map dialog is installed at all, which must stop the change just
    // as a refusal in the dialog does.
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
    // An unusual size marks the tool, so finding 12345 in the new table proves that the record was
    // taken over and not made with defaults.
    drill->GetTool(10)->size = 12345;
    // The five cases use layers 3 to 7. A layer changed by one case therefore cannot influence the
    // next, which expects to start on the drill table.
    int layer = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes and answers left by the previous case would spoil the count of exactly one box
        // below.
        HeadlessUiPort().Clear();
        CLayer* nc = t->GetLayer(layer++);
        nc->Type = LT_NC;
        ASSERT_EQ(nc->GetNCToolTable(), drill);
        // The flash is what makes the change ask: a layer without items switches its table without
        // a question.
        ASSERT_TRUE(nc->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, false));
        // All cases share one layer table, so "Other" is free just for the first of them; the
        // unique name keeps the later ones from clashing.
        CNCToolTable* other = t->NewNCToolTable(t->MakeUniqueToolTableName("Other").c_str(), 0);
        toolMap = CFakeToolMap();
        toolMap.answer = c.map == Accepted;
        SetToolMapDialog(c.map != NoDialog ? &toolMap : nullptr);
        // With no answer pushed the headless port gives its own default, and the expected result
        // shows that this default cancels.
        if (c.warningAnswer)
            HeadlessUiPort().PushAnswer(c.warningAnswer);

        EXPECT_EQ(nc->SetNCToolTable(other), c.changed);
        // A change that is turned down at either step must leave the layer on the old table, not
        // without one.
        EXPECT_EQ(nc->GetNCToolTable(), c.changed ? other : drill);
        auto boxes = HeadlessUiPort().Messages();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.caption, "Warning");
        EXPECT_EQ(boxes[0].request.text, "Changing NC Tool Table's is not undoable!\n\nChange NC Tool Table?");
        // The tool map comes second. In the first two cases a dialog that would accept is
        // installed, yet it must not be shown because the warning was not answered with OK.
        const bool mapShown = c.warningAnswer == IdOk && c.map != NoDialog;
        EXPECT_EQ(toolMap.shown, mapShown ? 1 : 0);
        if (mapShown) {
            // The dialog is given the new and the old table separately; mixing them up would map
            // the tools in the wrong direction.
            EXPECT_EQ(toolMap.lastNew, other);
            EXPECT_EQ(toolMap.lastOld, drill);
        }
        // The new table starts without tool 10, so finding it there means the tools were
        // transferred. A refused change must leave no trace in the new table either.
        const CNCTool* taken = other->FindTool(10);
        if (c.changed) {
            ASSERT_NE(taken, nullptr);
            EXPECT_EQ(taken->size, 12345);
        } else {
            EXPECT_EQ(taken, nullptr);
        }
    }
}

// No answer is scripted, and the headless default would cancel. The change succeeding therefore
// shows that nothing was asked.
TEST_F(NcLayerTest, EmptyLayerChangesToolTableWithoutAsking)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    CNCToolTable* a = nc->GetNCToolTable();
    CNCToolTable* b = t->NewNCToolTable("B", 0);
    EXPECT_TRUE(nc->SetNCToolTable(b));
    EXPECT_EQ(nc->GetNCToolTable(), b);
    // Setting the table the layer already has is no change and answers false, so a false result
    // does not by itself mean that the user refused.
    EXPECT_FALSE(nc->SetNCToolTable(b));
    EXPECT_NE(a, b);
}

// A layer without a table has no tool records; sizes are the default size. An NC layer's
// table gives a missing tool with the table's defaults.
TEST_F(NcLayerTest, ToolOfALayerWithoutTable)
{
    CLayerTable* t = NewTable();
    EXPECT_EQ(t->GetLayer(0)->GetNCTool(7), nullptr);
    // Two different defaults are in play: 254000 when the layer has no table, and 2540 for a tool
    // that an NC layer's table makes on request.
    EXPECT_EQ(t->GetLayer(0)->GetNCToolSize(7), 254000);
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    CNCTool* tool = nc->GetNCTool(7);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->number, 7);
    EXPECT_EQ(nc->GetNCToolSize(7), 2540);
    // The tool handed out is the table's own record, not a copy, so a change made through the
    // pointer is a change to the table.
    EXPECT_EQ(nc->GetNCToolTable()->FindTool(7), tool);
}

// Both layer tables hold a tab called "Tab", but with 4 and 5 perforations. Since the definitions
// differ, the merge must keep both and rename the incoming one instead of treating the equal names
// as one tab.
TEST_F(NcLayerTest, MillTabMergeRenamesDifferentTabsAndPurgesUnused)
{
    CLayerTable* a = NewTable();
    CLayerTable* b = NewTable();
    std::vector<std::unique_ptr<INcMillTab>> list;
    list.push_back(NamedTab("Tab", TAB_STITCHED_BREAK));
    list.back()->Self()->PerfCount = 4;
    a->SetMillTabs(list);
    // The same list is changed and used again for the second table. This works because the first
    // table does not share the list's tab objects; otherwise both would have 5 here and there
    // would be nothing to rename.
    list.back()->Self()->PerfCount = 5;
    b->SetMillTabs(list);
    a->MergeMillTabs(*b);
    ASSERT_EQ(a->MillTabs().size(), 2u);
    EXPECT_STREQ(StringPtr(a->MillTabs()[1]->GetName()), "Tab_1");
    // The merge names point at each other's side: the added "Tab_1" remembers that it was "Tab",
    // and the source's "Tab" remembers that it is now "Tab_1". That is enough to translate a tab
    // id in either direction.
    EXPECT_EQ(a->MillTabs()[1]->GetMergeName(), StringId("Tab"));
    EXPECT_EQ(b->MillTabs()[0]->GetMergeName(), StringId("Tab_1"));
    EXPECT_EQ(a->FindMillTab(StringId("Tab_1"))->PerfCount, 5);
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
    // The stream has to be closed before buffer and size are read. open_memstream brings both up
    // to date on a flush or close, and until then they may not show what was written.
    std::fclose(f);
    std::string text(buffer, size);
    // The memory belongs to the caller of open_memstream and closing the stream does not release
    // it. It is freed after the string has taken its copy.
    std::free(buffer);
    return text;
}

// Hands out the lines of a text one by one, as the design reader does.
class CLineSource {
public:
    explicit CLineSource(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    // The returned function refers to this object, so the source must outlive it and must not be
    // moved meanwhile. Calls made through several such functions advance the same position.
    std::function<bool(std::string&)> Next()
    {
        return [this](std::string& out) {
            // At the end the caller's string is left as it was, and further calls keep answering
            // false.
            if (m_at >= m_lines.size())
                return false;
            out = m_lines[m_at++];
            return true;
        };
    }
    // The number of lines handed out so far, which is also the index of the first unread line. The
    // tests use it to show where a reader stopped.
    size_t Position() const { return m_at; }

private:
    std::vector<std::string> m_lines;
    size_t m_at = 0;
};

// A line counts when it is closed by CR LF; text after the last pair is dropped. "a\r\nb" gives
// just "a", so a writer that forgets the final line end loses its last line here and fails the
// test.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The search goes on two characters after the found pair, so two pairs in a row give an empty
    // line instead of being skipped.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

}  // namespace

// Six tables are made, of which three are written. An empty standard table that no layer uses can
// be left out of the section, while "Spare" stays although it is empty and unused.
TEST_F(NcLayerTest, ToolTableSectionLeavesOutEmptyUnusedStandardTables)
{
    CLayerTable* t = NewTable();
    for (const char* name : {"DrillTools", "MillTools", "TestTools", "MergeDrillTools", "MergeMillTools", "Spare"})
        t->NewNCToolTable(name, 0);
    // A single tool is enough to keep "TestTools" in the section, although no layer uses that
    // table.
    t->FindNCToolTable("TestTools")->AddSimpleTool(3, NC_TOOL_DRILL, 12700, NC_USAGE_BOTH, 0);
    CLayer* nc = t->GetLayer(4);
    nc->Type = LT_NC;
    ASSERT_TRUE(nc->SetNCToolTable(t->FindNCToolTable("MillTools")));
    bool ok = false;
    const std::string text = WrittenText([t](std::FILE* f) { return t->WriteNCToolTables(f); }, ok);
    EXPECT_TRUE(ok);
    const std::vector<std::string> lines = SplitLines(text);
    // front() and back() are undefined on an empty vector, and the iterator begin() + 1 below
    // needs a first line, so too few lines must end the test here.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "$NCToolTables");
    EXPECT_EQ(lines.back(), "$End");
    std::vector<std::string> names;
    // A table's name is in the line after its "$NCToolTable". The opening quote is at index 2
    // behind two tabs, and the search for the closing one starts at 3. For "Spare" that quote is
    // at 8, so 8 - 1 = 7 characters are cut out: the five letters with both quotes.
    for (size_t i = 1; i + 1 < lines.size(); ++i)
        if (lines[i - 1] == "\t$NCToolTable")
            names.push_back(lines[i].substr(2, lines[i].find('"', 3) - 1));
    // Used (MillTools), holding tools (TestTools) or not a standard name (Spare).
    EXPECT_EQ(names, (std::vector<std::string>{"\"MillTools\"", "\"TestTools\"", "\"Spare\""}));

    // What was written reads back, the lines after the section's opening one.
    CLayerTable* back = NewTable();
    // The reader is called once "$NCToolTables" has been recognised, so the opening line must not
    // be handed to it again.
    CLineSource source(std::vector<std::string>(lines.begin() + 1, lines.end()));
    ASSERT_TRUE(back->ReadNCToolTables(source.Next(), nullptr));
    ASSERT_EQ(back->ToolTables().size(), 3u);
    const CNCTool* tool = back->FindNCToolTable("TestTools")->FindTool(3);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->size, 12700);

    // Writing to a stream opened for reading fails, which stands in for a full disk or a lost
    // file: the writer has to notice and answer false.
    std::FILE* readOnly = std::fopen("/dev/null", "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(t->WriteNCToolTables(readOnly));
    std::fclose(readOnly);
}

// Keywords are matched regardless of case, as "$ncTOOLtable" and "$end" show, and stray text
// between the tables is skipped. A keyword of another section ends the reading with success, and
// its line is passed to the second argument.
TEST_F(NcLayerTest, ToolTableSectionHandsAForeignLineBack)
{
    CLayerTable* t = NewTable();
    CLineSource source({"  stray text", "\t$ncTOOLtable", "\t\t\"Drills\" Drill 0 0 0 0 0 0 N",
                        "\t\tT1 Drill Plated 3e8", "\t$End", "\t$NCToolTable", "\t\t\"Routs\" Mill 0 0 0 0 0 0 N",
                        "\t$end", "$Layers", "\tLayer 1"});
    std::vector<std::string> handedBack;
    ASSERT_TRUE(t->ReadNCToolTables(source.Next(), [&](const std::string& l) { handedBack.push_back(l); }));
    EXPECT_EQ(handedBack, (std::vector<std::string>{"$Layers"}));
    // Nine lines were taken: the stray one, four for "Drills", three for "Routs" and "$Layers".
    // Since "$Layers" is already consumed, the callback is the way for the design reader to see
    // it.
    EXPECT_EQ(source.Position(), 9u);  // the next section's lines are left to the design reader
    ASSERT_EQ(t->ToolTables().size(), 2u);
    EXPECT_EQ(t->ToolTables()[0]->GetName(), "Drills");
    EXPECT_EQ(t->ToolTables()[0]->GetTableType(), NC_TOOL_DRILL);
    // Sizes in tool lines are hexadecimal: 3e8 is 3 * 256 + 14 * 16 + 8 = 1000.
    EXPECT_EQ(t->ToolTables()[0]->ToolSize(1), 1000);
    EXPECT_EQ(t->ToolTables()[1]->GetName(), "Routs");
    EXPECT_EQ(t->ToolTables()[1]->GetTableType(), NC_TOOL_MILL);

    // Further text behind "$end" does not stop it from closing the section. The table line after
    // it stays unread, hence position 1.
    CLineSource ended({"$end of tables", "$NCToolTable"});
    EXPECT_TRUE(t->ReadNCToolTables(ended.Next(), nullptr));
    EXPECT_EQ(ended.Position(), 1u);

    // A header without a name, a line that is no tool line, a table cut off before its end.
    for (const std::vector<std::string>& broken :
         {std::vector<std::string>{"$NCToolTable", "\t\t\"\" Drill 0 0 0 0 0 0 N", "\t$End", "$End"},
          std::vector<std::string>{"$NCToolTable", "\t\t\"A\" Drill 0 0 0 0 0 0 N", "\t\tTool x", "\t$End"},
          std::vector<std::string>{"$NCToolTable", "\t\t\"A\" Drill 0 0 0 0 0 0 N", "\t\tT1 Drill Plated 10"}}) {
        // A new source and a new layer table for each broken text, so that a table read before the
        // failure cannot affect the next round.
        CLineSource source(broken);
        // Returning false is not enough: the failure must also leave a line in the log, measured
        // against the count before the call.
        const size_t errors = LogEntryCount();
        EXPECT_FALSE(NewTable()->ReadNCToolTables(source.Next(), nullptr)) << broken[1];
        EXPECT_GT(LogEntryCount(), errors) << broken[1];
    }
}

// Without the NC tool library no table is made: reading tables fails with a log line.
TEST_F(NcLayerTest, WithoutTheToolLibraryNoTablesAreMade)
{
    // The library is taken away before the layer table exists, so no standard table can have been
    // made with it.
    SetNcTools(nullptr);
    CLayerTable* t = NewTable();
    EXPECT_EQ(t->GetDrillTools(), nullptr);
    CLayer* nc = t->GetLayer(3);
    nc->Type = LT_NC;
    EXPECT_EQ(nc->GetNCToolTable(), nullptr);
    EXPECT_EQ(nc->GetNCTool(3), nullptr);
    // An NC layer that cannot get a table answers like a layer of another kind: no tool record,
    // and the size 254000.
    EXPECT_EQ(nc->GetNCToolSize(3), 254000);
    CLineSource source({"$NCToolTable", "\t\t\"A\" Drill 0 0 0 0 0 0 N", "\t$End", "$End"});
    EXPECT_FALSE(t->ReadNCToolTables(source.Next(), nullptr));
}

// Every field of the tool line and the table header comes back; hexadecimal fields keep
// negative values as 32-bit two's complement.
TEST_F(NcLayerTest, ToolTableRoundTripKeepsEveryField)
{
    CNCToolTable table("Drills and more", NC_TOOL_DRILL);
    table.defaultPlunge = 423333.5;
    table.defaultRpm = 20000;
    table.defaultDepthOffset = -5;
    table.defaultMaxHits = 3000;
    // One negative and one positive value, so that a reader which loses the sign is noticed.
    table.SetCompensation(7, -1);
    table.SetCompensation(8, 1234);
    // 0x7fffffff is the largest 32-bit int and tests the upper end of the hexadecimal size field.
    const int sizes[] = {100, 2540, 0x7fffffff, 1};
    int number = 1;
    for (int size : sizes) {
        // The kinds and usages alternate: tools 1 and 3 are drills, 2 and 4 are for both, and
        // number % 3 gives the usages 1, 2, 0, 1. A reader that puts one fixed value in these
        // fields would be caught.
        CNCTool* t = table.AddSimpleTool(number, number % 2 ? NC_TOOL_DRILL : NC_TOOL_BOTH, size, number % 3, 0);
        t->plungeRate = 1270000.25 * number;
        t->retractRate = 0.5;
        t->feedRate = 0;
        t->rpm = 14000 + number;
        t->depthOffset = -number;
        t->maxHits = 7 * number;
        t->linkTool = number - 1;
        t->hitCount = number * 11;
        t->maskSize = size / 2;
        // Tool 2 alone has a pilot tool, number 1; the others hold -1.
        t->pilotTool = number == 2 ? 1 : -1;
        // The export orders run 4, 3, 2, 1 against the tool numbers, so an order filled in from
        // the number instead of the file would differ.
        t->exportOrder = 5 - number;
        t->dwell = number;
        t->tType = number % 10;
        // Halving comes before adding, so the largest size gives 1073741824 and does not overflow.
        t->finishedSize = size / 2 + 1;
        t->tolPlus = number;
        t->tolMinus = -number;
        ++number;
    }
    // The argument is a position, so this is tool 3. An empty legend must come back empty and must
    // not shift the fields that follow it in the line.
    table.GetToolAt(2)->SetLegend("");
    bool ok = false;
    const std::vector<std::string> lines = SplitLines(WrittenText([&](std::FILE* f) { return table.Write(f); }, ok));
    ASSERT_TRUE(ok);
    // The opening line, the header, ten further lines, four tools and the end line make 17. The
    // tool lines therefore start at index 12, which the failure message below uses.
    ASSERT_EQ(lines.size(), 1u + 1u + 10u + 4u + 1u);
    // As with the whole section, the table reader expects its opening line to have been consumed
    // already.
    CLineSource source(std::vector<std::string>(lines.begin() + 1, lines.end()));
    CNCToolTable back;
    ASSERT_TRUE(back.Read(source.Next(), nullptr));
    EXPECT_TRUE(back.IsEqual(table));
    EXPECT_TRUE(back.SameTools(table));
    for (int i = 0; i < table.GetToolCount(); ++i)
        EXPECT_TRUE(back.GetToolAt(i)->IsEqual(*table.GetToolAt(i))) << lines[12 + i];
    EXPECT_EQ(back.GetCompensationValue(7), -1);
    EXPECT_EQ(back.GetCompensationValue(8), 1234);
    // Hit counts are compared on their own, so that this check does not depend on whether IsEqual
    // takes them into account.
    for (int i = 0; i < table.GetToolCount(); ++i)
        EXPECT_EQ(back.GetToolAt(i)->hitCount, table.GetToolAt(i)->hitCount) << "tool " << i + 1;
}

// Tool lines of older files stop early: what the line does not reach keeps its preset.
// Numbers that no int holds, and lines that are no tool lines, are refused.
TEST_F(NcLayerTest, ToolLinesReadShortFormsAndRefuseBadFields)
{
    // For refused lines the remaining columns are fillers and are not compared.
    struct Case {
        const char* line;
        bool ok;
        int size, depth, exportOrder, finished;
        const char* legend;
    };
    // Size 64 is hexadecimal for 100, and ffffffff and 80000000 read as -1 and the smallest 32-bit
    // int. A finished size that is missing or 0 becomes the tool size, while 32 gives 50. An
    // export order that is missing or -1 gives 1 for tool 1. The legend keeps two characters, so
    // "ABC" becomes "AB".
    const Case cases[] = {
        {"T1 Drill Plated 64 0 0 0 0 ffffffff", true, 100, -1, 1, 100, ""},
        {"T1 Drill Plated 64 0 0 0 0 80000000 0 0 0 0 0 -1 -1 0 -1 \"white\" \"ABC\" 0 0 0", true, 100, INT32_MIN, 1,
         100, "AB"},
        {"T1 Drill Plated 64 0 0 0 0 0 0 0 0 0 0 -1 9 0 -1 \"white\" \"\" 32 0 0", true, 100, 0, 9, 50, ""},
        {"T1 Drill Plated 64 1e999", true, 100, 0, 1, 100, ""},  // no infinity: the field ends the line
        {"T1 Drill Plated 100000000 0", true, 0, 0, 1, 0, ""},  // no hex field beyond 32 bits
        {"T2147483648 Drill", false, 0, 0, 0, 0, ""},
        {"Tool 1 100 0 0 0", false, 0, 0, 0, 0, ""},
        {"X1 Drill", false, 0, 0, 0, 0, ""},
        {"", false, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CLineSource source({c.line});
        CNCTool tool;
        // The result must match before the fields are looked at, since a refused line promises
        // nothing about them.
        ASSERT_EQ(tool.Read(source.Next()), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(tool.size, c.size);
        EXPECT_EQ(tool.depthOffset, c.depth);
        EXPECT_EQ(tool.exportOrder, c.exportOrder);
        EXPECT_EQ(tool.finishedSize, c.finished);
        EXPECT_STREQ(tool.legend, c.legend);
    }
}

// ---------------------------------------------------------------------------------------
// changing a layer's tool table: the compensation question

namespace {

// An NC layer with a drill and a mill path (compensation index 3, export order 5) on a table
// with a compensation index table, and a second table without one.
struct tagTABLECHANGE {
    // These are plain pointers into the layer table that MakeTableChange was given. They own
    // nothing and are useful as long as that table and the item exist.
    CLayer* layer = nullptr;
    CNCToolTable* old = nullptr;
    CNCToolTable* fresh = nullptr;
    CTestNC* path = nullptr;
};

// The layer number is part of both table names, so several changes can be set up in one layer
// table, as the test of the kept answer does with layers 2, 3 and 5.
tagTABLECHANGE MakeTableChange(CLayerTable* t, int layerNumber)
{
    tagTABLECHANGE c;
    c.layer = t->GetLayer(layerNumber);
    c.layer->Type = LT_NC;
    c.old = t->NewNCToolTable(("Old" + std::to_string(layerNumber)).c_str(), 0);
    // One entry makes the old table count as having a compensation table, and that is what raises
    // the question. The path's index 3 need not have an entry.
    c.old->SetCompensation(1, 500);
    c.fresh = t->NewNCToolTable(("New" + std::to_string(layerNumber)).c_str(), 0);
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed
    // set-up is reported, but the caller still goes on.
    EXPECT_TRUE(c.layer->SetNCToolTable(c.old));  // still empty: no question
    CTestNC drill(-1, 1);
    CTestNC path(5, 2, ITEM_MILL_PATH);
    path.compensationIndex = 3;
    EXPECT_TRUE(c.layer->AddItem(&drill, SLOT_INDEXED, false, false));
    EXPECT_TRUE(c.layer->AddItem(&path, SLOT_INDEXED, false, false));
    // The path was added second, so it is item 1. The pointer has to come from the layer, because
    // the local path ends with this function.
    c.path = static_cast<CTestNC*>(c.layer->GetItem(1));
    return c;
}

}  // namespace

TEST_F(NcLayerTest, CompensationQuestionAnswers)
{
    struct Case {
        const char* name;
        // The values 6, 7 and 2 choose "Copy Table", "Delete Indices" and "Cancel". With 0 nothing
        // is queued for the second box, and the headless default cancels like 2.
        int answer;  // 0: nothing scripted
        bool changed;
        bool copied;
        int index;
    };
    const Case cases[] = {
        {"Copy Table", 6, true, true, 3},
        {"Delete Indices", 7, true, false, -1},
        {"Cancel", 2, false, false, 3},
        {"headless default", 0, false, false, 3},
    };
    // The change also needs an accepting tool map. Without a dialog it would be given up and none
    // of the compensation answers could succeed.
    SetToolMapDialog(&toolMap);
    SetNcItems(&nc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        tagTABLECHANGE change = MakeTableChange(NewTable(), 4);
        // Answers are used in the order they are pushed, so the one for the warning must come
        // before the one for the compensation question.
        HeadlessUiPort().PushAnswer(IdOk);  // "not undoable"
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        EXPECT_EQ(change.layer->SetNCToolTable(change.fresh), c.changed);
        EXPECT_EQ(change.layer->GetNCToolTable(), c.changed ? change.fresh : change.old);
        EXPECT_EQ(change.fresh->HasCompensationTable(), c.copied);
        EXPECT_EQ(change.path->compensationIndex, c.index);
        EXPECT_EQ(change.path->GetNCValue(), 5);  // the export order is not the index
        // Copying must not move the table: the old one keeps its compensation values, as other
        // layers may use it.
        EXPECT_TRUE(change.old->HasCompensationTable());

        const auto boxes = HeadlessUiPort().Messages();
        // Both boxes appear in all four cases. Cancelling the second one still undoes the whole
        // change, although the first was accepted.
        ASSERT_EQ(boxes.size(), 2u);
        const MessageRequest& r = boxes[1].request;
        EXPECT_EQ(r.caption, "Confirm");
        EXPECT_EQ(r.text,
                  "The old NC Tool Table had a Compensation Index Table, the new table does not.\n\n"
                  "Should the Compensation Index Table be copied or should the indices be removed from the data?");
        EXPECT_EQ(r.ButtonTexts(), (std::vector<std::string>{"Copy Table", "Delete Indices", "Cancel"}));
        EXPECT_TRUE(r.showCheckBox);
        // The tick starts cleared as no answer has been kept yet. The scripted answers do not tick
        // it either, so the next case is asked again.
        EXPECT_FALSE(r.checkState);
    }
}

// Three layers are changed one after the other in one session: the first keeps its answer, the
// second uses it silently, and the third asks again with the Shift argument. The steps depend on
// each other and on the running number of boxes.
TEST_F(NcLayerTest, KeptCompensationAnswerStandsUntilShift)
{
    SetToolMapDialog(&toolMap);
    SetNcItems(&nc);
    CLayerTable* t = NewTable();
    tagTABLECHANGE first = MakeTableChange(t, 2);
    tagTABLECHANGE second = MakeTableChange(t, 3);
    tagTABLECHANGE third = MakeTableChange(t, 5);
    HeadlessUiPort().Clear();

    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(7, true);  // Delete Indices, don't ask again
    ASSERT_TRUE(first.layer->SetNCToolTable(first.fresh));
    EXPECT_EQ(first.path->compensationIndex, -1);

    // Only the "not undoable" box: the kept answer deletes the indices again.
    HeadlessUiPort().PushAnswer(IdOk);
    ASSERT_TRUE(second.layer->SetNCToolTable(second.fresh));
    EXPECT_EQ(second.path->compensationIndex, -1);
    // Two boxes came from the first change and one from the second. A fourth would mean that the
    // kept answer was not used.
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 3u);

    // Shift asks again, the box showing the kept tick; clearing it makes the next change ask too.
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(6, false);
    // The second argument stands for the Shift key and forces the question in spite of the kept
    // answer.
    ASSERT_TRUE(third.layer->SetNCToolTable(third.fresh, true));
    auto boxes = HeadlessUiPort().Messages();
    ASSERT_EQ(boxes.size(), 5u);
    // Boxes 3 and 4 belong to this change, the warning and then the question, so the tick is
    // checked in the last one.
    EXPECT_TRUE(boxes[4].request.checkState);
    EXPECT_TRUE(third.fresh->HasCompensationTable());
    EXPECT_EQ(third.path->compensationIndex, 3);

    HeadlessUiPort().PushAnswer(IdOk);
    // The question is due here because third.fresh received the copied compensation table, while
    // first.fresh has none since its layer's indices were deleted. Two more boxes raise the count
    // from 5 to 7.
    EXPECT_FALSE(third.layer->SetNCToolTable(first.fresh));  // asked; the headless default cancels
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 7u);
    EXPECT_EQ(third.layer->GetNCToolTable(), third.fresh);
}

TEST_F(NcLayerTest, SessionResetForgetsTheKeptCompensationAnswer)
{
    SetToolMapDialog(&toolMap);
    SetNcItems(&nc);
    tagTABLECHANGE first = MakeTableChange(NewTable(), 2);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdOk);
    HeadlessUiPort().PushAnswer(7, true);
    ASSERT_TRUE(first.layer->SetNCToolTable(first.fresh));
    ResetSession();
    // The tool map dialog and the NC item services are installed again after the reset, so that
    // the second change can get as far as the compensation question.
    SetToolMapDialog(&toolMap);
    SetNcItems(&nc);
    tagTABLECHANGE second = MakeTableChange(NewTable(), 2);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdOk);
    // Had the kept "Delete Indices" survived the reset, one box would have been enough and the
    // change would have succeeded. Asking again and falling to the cancelling default gives false
    // and two boxes.
    EXPECT_FALSE(second.layer->SetNCToolTable(second.fresh));
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 2u);
}

TEST_F(NcLayerTest, ClearingCompensationIndexesTouchesOnlyMillPaths)
{
    SetToolMapDialog(&toolMap);
    // At this point nc still means the fixture's member; the local layer pointer declared below
    // hides it from there on.
    SetNcItems(&nc);
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    CTestNC drill(1, 1);
    // The drill carries the same index as the path, so the different results come from the kind of
    // item alone.
    drill.compensationIndex = 4;
    CTestNC path(2, 2, ITEM_MILL_PATH);
    path.compensationIndex = 4;
    ASSERT_TRUE(nc->AddItem(&drill, SLOT_INDEXED, false, false));
    ASSERT_TRUE(nc->AddItem(&path, SLOT_INDEXED, false, false));
    nc->ClearCompensationIndexes();
    EXPECT_EQ(static_cast<CTestNC*>(nc->GetItem(0))->compensationIndex, 4);
    EXPECT_EQ(static_cast<CTestNC*>(nc->GetItem(1))->compensationIndex, -1);
    // The value 2 was given on construction and is separate from the compensation index, so
    // clearing the index must leave it.
    EXPECT_EQ(nc->GetItem(1)->GetNCValue(), 2);
}

// If the design has an active tab, the view of tab details follows the presence of tab items: on
// when there are some, off when there are none. A log line is written when the switch really
// moves, and paths are linked again when the view ends up on because of tab items.
TEST_F(NcLayerTest, CheckTabDetailsMatchesTheSwitchToTheFile)
{
    struct Case {
        const char* name;
        bool viewBefore;
        bool tabItems;
        bool tabActive;
        bool viewAfter;
        const char* log;  // null: no line
        int relinks;
    };
    const Case cases[] = {
        {"on without tab items", true, false, true, false,
         "View tab details turned off to match setting when design was saved.", 0},
        {"off with tab items", false, true, true, true,
         "View tab details turned on to match setting when design was saved.", 1},
        {"on with tab items", true, true, true, true, nullptr, 1},
        {"off without tab items", false, false, true, false, nullptr, 0},
        {"no active tab", true, false, false, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayerTable* t = NewTable();
        CLayer* nc = t->GetLayer(2);
        nc->Type = LT_NC;
        CTestNC path(-1, 2, ITEM_MILL_PATH);
        ASSERT_TRUE(nc->AddItem(&path, SLOT_INDEXED, false, false));
        if (c.tabItems)
            AddTabItem(nc, "T1", true);
        std::vector<std::unique_ptr<INcMillTab>> tabs;
        // The crown break serves as the tab that does not count as active. The last case shows the
        // effect: the view stays on without tab items, where a stitched break would turn it off.
        tabs.push_back(NamedTab("T1", c.tabActive ? TAB_STITCHED_BREAK : TAB_CROWN_BREAK));
        t->SetMillTabs(tabs);
        // The check does nothing while automatic drills are on, so the setting must be off for
        // these cases to mean anything.
        GetEnvironment().GenAutoDrills = false;
        GetDesignEnv().DisplayNC.Tabs = c.viewBefore ? 1 : 0;
        int relinks = 0;
        // The local nc is the layer here, so the fixture's member has to be reached through this.
        // The handler reports the path as using tab T1.
        this->nc.usesTab = [](const CDbItem*, STRID id) { return id == StringId("T1"); };
        this->nc.onRelink = [&](CLayer*, const std::vector<CDbItem*>&, const std::vector<CDbItem*>&) { ++relinks; };
        SetNcItems(&this->nc);
        // The log runs on over the cases, so new lines are counted from here.
        const size_t logBefore = LogEntryCount();
        t->CheckTabDetails();
        EXPECT_EQ(GetDesignEnv().DisplayNC.Tabs != 0, c.viewAfter);
        EXPECT_EQ(relinks, c.relinks);
        const auto entries = LogEntries();
        ASSERT_EQ(entries.size(), logBefore + (c.log ? 1 : 0));
        if (c.log) {
            EXPECT_EQ(entries.back().text, c.log);
            EXPECT_EQ(entries.back().type, LOG_INFORMATION);
        }
    }
}

// The view is on, an active tab is in use and there are no tab items, which would switch the view
// off if automatic drills were off. With them on, neither the switch nor the log may change.
TEST_F(NcLayerTest, CheckTabDetailsWaitsWhileAutomaticDrillsAreOn)
{
    CLayerTable* t = NewTable();
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    CTestNC path(-1, 2, ITEM_MILL_PATH);
    ASSERT_TRUE(nc->AddItem(&path, SLOT_INDEXED, false, false));
    std::vector<std::unique_ptr<INcMillTab>> tabs;
    tabs.push_back(NamedTab("T1", TAB_DOUBLE_STITCHED_BREAK));
    t->SetMillTabs(tabs);
    GetEnvironment().GenAutoDrills = true;
    GetDesignEnv().DisplayNC.Tabs = 1;
    this->nc.usesTab = [](const CDbItem*, STRID) { return true; };
    SetNcItems(&this->nc);
    const size_t logBefore = LogEntryCount();
    t->CheckTabDetails();
    EXPECT_EQ(GetDesignEnv().DisplayNC.Tabs, 1);
    EXPECT_EQ(LogEntryCount(), logBefore);
}

TEST_F(NcLayerTest, PlatingFromToolArgumentOrKind)
{
    CLayerTable* t = NewTable();
    SetNcItems(&this->nc);
    CLayer* nc = t->GetLayer(2);
    nc->Type = LT_NC;
    CNCToolTable* table = nc->GetNCToolTable();
    table->AddSimpleTool(4, NC_TOOL_DRILL, 1000, NC_USAGE_NONPLATED, 0);
    // Tool 4 has a plating setting of its own, and tool 5 was not put in the table. For 5 the
    // argument therefore decides: 0 gives 2, and 7 gives 1.
    CTestNC a(-1, 4), b(-1, 5);
    nc->SetPlating(&a, 4, 0);
    EXPECT_EQ(a.plating, 2);  // the tool's value wins
    nc->SetPlating(&b, 5, 0);
    EXPECT_EQ(b.plating, 2);
    nc->SetPlating(&b, 5, 7);
    EXPECT_EQ(b.plating, 1);
    CTestNC c(-1, 5);
    // With -1 the caller leaves the choice open and the kind of item decides.
    nc->SetPlating(&c, 5, -1);
    EXPECT_EQ(c.plating, 1);  // a drill without plating
}
namespace {

// Counts the notifications, so that a missing one and a repeated one both show.
struct CToolTableEars final : ILayerTableListener {
    int told = 0;
    void OnToolTableViewsChanged() override { ++told; }
};

}  // namespace

TEST_F(NcLayerTest, DeletingAToolTableTellsTheListeners)
{
    CLayerTable* t = NewTable();
    CToolTableEars ears;
    AddLayerTableListener(&ears);
    CNCToolTable* extra = t->NewNCToolTable("Extra", 0);
    EXPECT_TRUE(t->DeleteNCToolTable(extra));
    EXPECT_FALSE(t->DeleteNCToolTable(extra));  // gone: nothing to tell
    // The listener was registered by its address and lives on the stack, so it must be removed
    // before the test returns.
    RemoveLayerTableListener(&ears);
    // The listener was already registered when "Extra" was made. A count of 1 thus also shows that
    // making a table sends nothing.
    EXPECT_EQ(ears.told, 1);
}

// The automatic table names, the size tolerance and the pattern range start again with the session.
TEST_F(NcLayerTest, SessionValuesOfTheToolTables)
{
    // The name is copied into a string because the unnamed table is gone at the end of the
    // statement. It must be the first unnamed table of the test, as each one uses up a number.
    const std::string firstName = CNCToolTable(nullptr, 0).GetName();
    EXPECT_EQ(CNCToolTable(nullptr, 0).GetName(), "NCToolTable2");
    EXPECT_EQ(firstName, "NCToolTable1");
    ResetSession();
    EXPECT_EQ(CNCToolTable(nullptr, 0).GetName(), firstName);

    // Values outside the allowed range are corrected on reading: a tolerance of -3 becomes 0, and
    // a pattern start of 950 or 0 falls back to 100, while 40 and 300 are taken as written.
    const struct {
        const char* entry;
        const char* section;
        int written;
        int (*value)();
        int expected;
    } cases[] = {
        {"NCToolSizeTol", "Settings", 40, NCToolSizeTolerance, 40},
        {"NCToolSizeTol", "Settings", -3, NCToolSizeTolerance, 0},
        {"SRMinTool", "Drill", 300, FirstPatternToolNumber, 300},
        {"SRMinTool", "Drill", 950, FirstPatternToolNumber, 100},
        {"SRMinTool", "Drill", 0, FirstPatternToolNumber, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + std::to_string(c.written));
        ResetSession();
        // The first letter of the entry tells the two settings apart: 25 for the size tolerance,
        // 100 for the pattern start. This read also fixes the value for the session, which the
        // next check relies on.
        EXPECT_EQ(c.value(), c.entry[0] == 'N' ? 25 : 100);  // the default
        AppSettings().PutInt(c.section, c.entry, c.written);
        EXPECT_EQ(c.value(), c.entry[0] == 'N' ? 25 : 100);  // read once a session
        ResetSession();
        EXPECT_EQ(c.value(), c.expected);
        // The next case may use the same entry and starts by expecting its default, so the written
        // value has to go.
        AppSettings().DeleteEntry(c.section, c.entry);
    }
    // The three values must be known to the session by these names, so that a reset covers them.
    const std::vector<std::string> names = SessionValueNames();
    for (const char* name : {"nc.toolTableSerial", "nc.toolSizeTolerance", "nc.patternToolStart"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}
