// The device-spacing analysis on a small design: parts whose pads are flashes of the top and
// bottom copper, footprints with a box outline, checks run into an error list, and the text form
// of the set-up written and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AssemblyCheckFixture.h"
#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "analysis/assembly/AssemblyErrors.h"
#include "analysis/assembly/AssemblyRun.h"
#include "analysis/assembly/AssemblySetup.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemGap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace {

using assemblychecktest::AssemblyCheckTest;

// Numbers outside the known types, here 7 and -1, fall back to the name of type 0, and unknown
// names fall back to number 0. The name lookup is case-sensitive, so "validate" gives 0 and not 3.
TEST_F(AssemblyCheckTest, CheckTypeNamesAndNumbers)
{
    const struct {
        int type;
        const char* name;
    } cases[] = {{0, "Pin to Pin"}, {1, "Pin to Outline"}, {2, "Outline to Outline"}, {3, "Validate"}, {7, "Pin to Pin"},
                 {-1, "Pin to Pin"}};
    for (const auto& c : cases)
        EXPECT_STREQ(AACheckTypeName(c.type), c.name) << c.type;
    EXPECT_EQ(AACheckTypeFromName("Outline to Outline"), 2);
    EXPECT_EQ(AACheckTypeFromName("validate"), 0);  // with case
    EXPECT_EQ(AACheckTypeFromName("Anything"), 0);
}

TEST_F(AssemblyCheckTest, SetupEditing)
{
    CAASetup setup;
    EXPECT_EQ(setup.maxErrors, 100);
    EXPECT_EQ(setup.MakeCheckName(), "Check_1");
    CAACheck* a = setup.AddCheck("Check_1", 0, 50800);
    CAACheck* b = setup.AddCheck("Check_3", 1, 1000);
    EXPECT_TRUE(a->enabled);
    // The lowest free number is used, not the highest plus one: with Check_1 and Check_3 present
    // the gap at 2 is filled.
    EXPECT_EQ(setup.MakeCheckName(), "Check_2");
    // Passing null starts the walk at the first check, and null comes back after the last one.
    EXPECT_EQ(setup.GetNextCheck(nullptr), a);
    EXPECT_EQ(setup.GetNextCheck(a), b);
    EXPECT_EQ(setup.GetNextCheck(b), nullptr);
    EXPECT_EQ(setup.FindCheck("check_1"), nullptr);  // names compare with case
    // Deleting returns the follower, else the new last, else nothing.
    CAACheck* c = setup.AddCheck("X", 2, 5);
    // The order is a, b, c. Deleting b yields its follower c; c has no follower, so deleting it
    // yields a, the new last; deleting a leaves nothing to return.
    EXPECT_EQ(setup.DeleteCheck(b), c);
    EXPECT_EQ(setup.DeleteCheck(c), a);
    EXPECT_EQ(setup.DeleteCheck(a), nullptr);
    // The setup now holds a single check and it is switched off, so having checks is not enough
    // for HasEnabledCheck.
    setup.AddCheck("Y", 0, 1)->enabled = false;
    EXPECT_FALSE(setup.HasEnabledCheck());
    CAASetup copy;
    copy.Assign(setup);
    EXPECT_TRUE(copy == setup);
    // Moves the limit away from its default first, so that the 100 expected below proves that
    // Reset restores it as well as dropping the checks.
    setup.maxErrors = 7;
    setup.Reset();
    EXPECT_EQ(setup.CheckCount(), 0);
    EXPECT_EQ(setup.maxErrors, 100);
}

TEST_F(AssemblyCheckTest, PartListGroups)
{
    CFootPrint* smd = Footprint(false);
    CFootPrint* thd = Footprint(true);
    Part(1, smd, 0);
    Part(2, thd, 100000);
    Part(3, smd, 200000);
    CAAPartList list;
    EXPECT_FALSE(list.HasAnyPart(*m_table));
    list.AddAllSmdParts(*m_table);
    // Part 2 has the through-hole footprint and is left out, though it sits between the other two.
    EXPECT_EQ(list.Ids(), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(list.HasAllSmdParts(*m_table));
    EXPECT_FALSE(list.HasAnyThdPart(*m_table));
    list.AddAllThdParts(*m_table);
    EXPECT_TRUE(list.HasAllParts(*m_table));
    // Only parts 1 and 3 go; the through-hole part added in between stays listed.
    list.RemoveSmdParts(*m_table);
    EXPECT_EQ(list.Ids(), (std::vector<int32_t>{2}));
    // Id 2 is already listed, and adding it again must not create a second entry.
    list.AddId(2);
    EXPECT_EQ(list.Ids().size(), 1u);
    // Selects by footprint number rather than by mount type; parts 1 and 3 carry this footprint.
    list.AddFootPrintParts(*m_table, smd->number);
    EXPECT_TRUE(list.HasAllFootPrintParts(*m_table, smd->number));
    list.RemoveFootPrintParts(*m_table, smd->number);
    EXPECT_FALSE(list.HasAnyFootPrintPart(*m_table, smd->number));
}

// Exactly at the spacing is an error pad to pad and outline to outline; pad to outline wants less.
TEST_F(AssemblyCheckTest, SpacingThresholdByCheckType)
{
    CFootPrint* fp = Footprint(false);
    CPartBlock* a = Part(1, fp, 0);
    CPartBlock* b = Part(2, fp, 30000);
    // The pad gap is measured with the same function as the analysis, so that the cases can sit
    // exactly on the threshold and one unit below it.
    const int padGap = PadGap(*a, *b);
    ASSERT_GT(padGap, 0);
    // Outlines: 3000 each side of the centres 30000 apart.
    const int outlineGap = 30000 - 6000;
    const struct {
        int type;
        int spacing;
        int errors;
    } cases[] = {
        {AA_PIN_TO_PIN, padGap, 1},
        {AA_PIN_TO_PIN, padGap - 1, 0},
        {AA_OUTLINE_TO_OUTLINE, outlineGap, 1},
        {AA_OUTLINE_TO_OUTLINE, outlineGap - 1, 0},
    };
    for (const auto& c : cases) {
        CAASetup setup;
        // Both parts stand in both lists, yet one error is expected: a part is not compared with
        // itself, and the mirrored pair is not reported again.
        Check(setup, c.type, c.spacing, {1, 2}, {1, 2});
        CAnalysisErrorList list;
        RunAssemblySetup(setup, *m_table, list);
        EXPECT_EQ(list.GetCount(), c.errors) << c.type << " at " << c.spacing;
        if (list.GetCount() == 1) {
            auto* e = dynamic_cast<CAASpacingError*>(list.GetAt(0));
            ASSERT_NE(e, nullptr);
            // The error type follows the check type: 150 for pin to pin and 152 for outline to
            // outline.
            EXPECT_EQ(e->GetType(), c.type == AA_PIN_TO_PIN ? 150 : 152);
            EXPECT_EQ(e->parts[0], 1);
            EXPECT_EQ(e->parts[1], 2);
            EXPECT_EQ(e->distance, c.type == AA_PIN_TO_PIN ? padGap : outlineGap);
        }
    }
}

TEST_F(AssemblyCheckTest, PinToOutlineIsStrictlyLessAndTestsBothOrders)
{
    CFootPrint* fp = Footprint(false);
    Part(1, fp, 0);
    Part(2, fp, 30000);
    // a's right pad (1000 across) reaches 5500; b's outline starts at 27000.
    const int gap = 27000 - 5500;
    for (int spacing : {gap, gap + 1}) {
        CAASetup setup;
        Check(setup, AA_PIN_TO_OUTLINE, spacing, {1, 2}, {1, 2});
        CAnalysisErrorList list;
        RunAssemblySetup(setup, *m_table, list);
        // Both orders are tested: (1, 2) and (2, 1).
        EXPECT_EQ(list.GetCount(), spacing == gap ? 0 : 2) << spacing;
        for (CAnalysisError* e : list.Errors()) {
            EXPECT_EQ(e->GetType(), 151);
            // The layout is symmetric, so both orders measure the same: part 2's left pad starts
            // at 24500 and part 1's outline ends at 3000, again 21500.
            EXPECT_EQ(static_cast<CAASpacingError*>(e)->distance, gap);
        }
    }
}

TEST_F(AssemblyCheckTest, PairListedTwiceGivesOneErrorWithSmallerIdFirst)
{
    CFootPrint* fp = Footprint(false);
    Part(9, fp, 0);
    Part(4, fp, 20000);
    CAASetup setup;
    // The lists yield 9-4, 9-9, 4-4 and 4-9. Only one error may remain, so self pairs are skipped
    // and the repeated pair is dropped.
    Check(setup, AA_PIN_TO_PIN, 50800, {9, 4}, {4, 9});
    CAnalysisErrorList list;
    RunAssemblySetup(setup, *m_table, list);
    ASSERT_EQ(list.GetCount(), 1);
    // Part 9 comes first among the checkees and was created first, yet the error must name 4
    // first: the order in an error depends on the ids alone.
    EXPECT_EQ(static_cast<CAASpacingError*>(list.GetAt(0))->parts[0], 4);
    EXPECT_EQ(static_cast<CAASpacingError*>(list.GetAt(0))->parts[1], 9);
}

TEST_F(AssemblyCheckTest, SidesDecideWhatIsCompared)
{
    CFootPrint* smd = Footprint(false);
    CFootPrint* thd = Footprint(true);
    // Parts 1 and 2 share the same x, so distance cannot explain a missing error between them;
    // only the side can.
    Part(1, smd, 0, true);
    Part(2, smd, 0, false);  // under it, on the bottom
    // Part gives this one pads on both coppers, which is why it can meet the bottom part 4.
    Part(3, thd, 200000, true);
    Part(4, smd, 200000, false);  // under the through-hole part
    const struct {
        int type;
        std::vector<int> ids;
        int errors;
    } cases[] = {
        {AA_PIN_TO_PIN, {1, 2}, 0},  // two SMD parts on opposite sides
        {AA_PIN_TO_PIN, {3, 4}, 1},  // the through part's bottom pads meet the SMD part's
        {AA_PIN_TO_OUTLINE, {1, 2}, 0},  // an SMD part 1 never meets the other side's outline
        {AA_OUTLINE_TO_OUTLINE, {1, 2}, 0},
        {AA_PIN_TO_OUTLINE, {3, 4}, 1},  // only (3, 4): the SMD part 4 is not tested against 3
    };
    for (const auto& c : cases) {
        CAASetup setup;
        // The same ids serve as checkees and checkers, so pin to outline gets the chance to test
        // both orders. For parts 3 and 4 only one of them counts.
        Check(setup, c.type, 50800, c.ids, c.ids);
        CAnalysisErrorList list;
        RunAssemblySetup(setup, *m_table, list);
        EXPECT_EQ(list.GetCount(), c.errors) << c.type << " " << c.ids[0];
    }
}

TEST_F(AssemblyCheckTest, MaxErrorsStopsAfterOneMore)
{
    CFootPrint* fp = Footprint(false);
    std::vector<int> ids;
    for (int i = 0; i < 60; ++i) {
        // Facing pads of neighbours have centres 10000 apart, about 9000 edge to edge. For the
        // next part but one the centres are 30000 apart, which is beyond the spacing of 25000 used
        // below.
        Part(i + 1, fp, i * 20000);
        ids.push_back(i + 1);
    }
    // Only neighbouring parts are closer than the spacing: 59 pairs a check, 118 in two.
    const struct {
        // The run stops when the count exceeds the limit, so 5 gives 6 errors. A limit of 117 or
        // 118 lets all 118 through. The last row is the largest 32-bit int, where computing limit
        // plus one would overflow.
        int max;
        int errors;
    } cases[] = {{5, 6}, {100, 101}, {117, 118}, {118, 118}, {2147483647, 118}};
    for (const auto& c : cases) {
        CAASetup setup;
        setup.maxErrors = c.max;
        Check(setup, AA_PIN_TO_PIN, 25000, ids, ids);
        // The second check repeats the first. Its 59 pairs are reported again, so repeats are
        // dropped within one check but not between checks, and the limit of 100 is reached in the
        // second one.
        Check(setup, AA_PIN_TO_PIN, 25000, ids, ids);
        CAnalysisErrorList list;
        RunAssemblySetup(setup, *m_table, list);
        EXPECT_EQ(list.GetCount(), c.errors) << c.max;
    }
}

TEST_F(AssemblyCheckTest, RecordTextReadsBackAndDescribes)
{
    CFootPrint* fp = Footprint(false);
    CPartBlock* a = Part(1, fp, 0, true, "R1");
    CPartBlock* b = Part(2, fp, 20000, true, "R2");
    CAASpacingError e(150, *a, *b, 0x1234, 50800, TPt<int>(5000, 0), TPt<int>(15000, 0));
    const std::string file = e.FormatData(true);
    // The fields are the two part ids, the two points, the distance and the required spacing. In
    // hex 5000 is 1388, 15000 is 3a98 and 50800 is c670.
    EXPECT_EQ(file, "1, 2, 1388, 0, 3a98, 0, 1234, c670");
    // The factory makes an empty record from the type number alone, and ReadData then fills it
    // from the text.
    std::unique_ptr<CAnalysisError> made(CreateAnalysisError(150));
    ASSERT_NE(dynamic_cast<CAASpacingError*>(made.get()), nullptr);
    made->ReadData(file.c_str());
    EXPECT_EQ(made->FormatData(true), file);
    // The text carries no extents, so a record read back keeps an empty rectangle.
    EXPECT_EQ(made->StoredExtents(), TRct<int>(0, 0, 0, 0));
    // Passing false writes the same fields in decimal; 0x1234 shows up as 4660, which also proves
    // that ReadData took the text as hex.
    EXPECT_EQ(made->FormatData(false), "1, 2, 5000, 0, 15000, 0, 4660, 50800");
    // The pad is named by reference designator and pin: x = 5000 is pin 2 of R1, and x = 15000 is
    // pin 1 of R2, whose centre is at 20000.
    EXPECT_NE(made->GetDescription(0).find("Part pad R1:2 at ("), std::string::npos) << made->GetDescription(0);
    EXPECT_NE(made->GetDescription(0).find("Part pad R2:1 at ("), std::string::npos);
    // A search from the end limited to position 0 tests whether the text starts with this prefix.
    EXPECT_EQ(made->GetRuleText().rfind("Minimum Spacing: ", 0), 0u);
    EXPECT_TRUE(made->IsValid());
    // The record was filled from ids in text, so its parts are looked up when needed. Once part 2
    // is gone it must report that, turn invalid and highlight an empty area.
    ASSERT_TRUE(m_table->DeletePartBlockById(2));
    EXPECT_EQ(made->GetDescription(0), "Missing part.");
    EXPECT_FALSE(made->IsValid());
    EXPECT_TRUE(made->Highlight().IsEmpty());
}

TEST_F(AssemblyCheckTest, FinishReportsNoErrors)
{
    // A list without errors is reported but not kept: after both calls of this test the results
    // hold one list, the one with an error.
    EXPECT_EQ(FinishAssemblyRun(new CAnalysisErrorList), "Assembly Analysis completed, no errors found.");
    CFootPrint* fp = Footprint(false);
    CPartBlock* a = Part(1, fp, 0);
    CPartBlock* b = Part(2, fp, 20000);
    auto* list = new CAnalysisErrorList;
    // The distance and spacing are arbitrary here, since only the number of errors reaches the
    // message.
    list->Append(new CAASpacingError(150, *a, *b, 1, 2, TPt<int>(5000, 0), TPt<int>(15000, 0)));
    EXPECT_EQ(FinishAssemblyRun(list), "Assembly Analysis completed, 1 errors found.");
    EXPECT_EQ(AnalysisResults().lists.size(), 1u);
}

TEST_F(AssemblyCheckTest, RectangleGap)
{
    EXPECT_EQ(RectangleGap(0, 0, 10, 10, 10, 0, 20, 10), 0);  // touching
    EXPECT_EQ(RectangleGap(0, 0, 10, 10, 5, 5, 20, 20), 0);  // overlapping
    // The rectangles overlap in y, so the gap is the horizontal distance alone, 15 - 10.
    EXPECT_EQ(RectangleGap(0, 0, 10, 10, 15, 0, 20, 10), 5);
    // Apart in both directions: 3 in x and 4 in y give a straight distance of 5.
    EXPECT_EQ(RectangleGap(0, 0, 10, 10, 13, 14, 20, 20), 5);  // corner to corner
}

// --- the text form

TEST_F(AssemblyCheckTest, NewCheckLine)
{
    CAASetup setup;
    setup.AddCheck(setup.MakeCheckName(), 0, 50800);
    // Passing true asks for CR LF line ends, as the strings below expect; the round trip test
    // passes false and gets plain LF.
    const std::string text = setup.Write(*m_table, true);
    // The spacing is written in hex, 50800 as c670.
    EXPECT_NE(text.find("Check:\t\"Check_1\", \"Pin to Pin\", c670, On\r\n"), std::string::npos) << text;
    // Matching at position 0 pins the heading to the very start of the text and fixes the order of
    // its lines.
    EXPECT_EQ(text.rfind("Pradelix(tm) Assembly Analysis Checks\r\nVersion 1.0\r\nAssembly Checks\r\nMaxErrors\t100\r\n", 0),
              0u);
    // A design without parts: both groups count as fully listed.
    EXPECT_NE(text.find("\tCheckee: All SMD Parts\r\n\tCheckee: All THD Parts\r\n"), std::string::npos);
}

TEST_F(AssemblyCheckTest, PartListEntriesWrittenAndReadBack)
{
    CFootPrint* smd = Footprint(false);
    CFootPrint* thd = Footprint(true);
    Part(1, smd, 0, true, "C1");
    Part(2, smd, 100000, true, "C2");
    Part(3, thd, 200000, true, "J1");
    Part(4, thd, 300000, true, "J2");
    // A group that is fully listed becomes one "All" line, while a partly listed group goes by
    // reference designator into the part list. With {1, 3, 4} both through-hole parts are covered,
    // so only C1 is named.
    const struct {
        const char* what;
        std::vector<int> ids;
        const char* entries;
    } cases[] = {
        {"none", {}, "\tCheckee: No SMD Parts\n\tCheckee: No THD Parts\n"},
        {"all", {1, 2, 3, 4}, "\tCheckee: All SMD Parts\n\tCheckee: All THD Parts\n"},
        {"some SMD, all THD", {1, 3, 4}, "\tCheckee: All THD Parts\n\tCheckee: Part List:\n\t\tC1\n\tEnd Part List\n"},
        {"both partial", {2, 4},
         "\tCheckee: Part List:\n\t\tC2\n\t\tJ2\n\tEnd Part List\n\tCheckee: No SMD Parts\n"},
    };
    for (const auto& c : cases) {
        CAASetup setup;
        CAACheck& check = Check(setup, AA_PIN_TO_PIN, 50800, c.ids, {1});
        const std::string text = setup.Write(*m_table, false);
        EXPECT_NE(text.find(c.entries), std::string::npos) << c.what << "\n" << text;
        CAASetup back;
        // Read is given the text from the second line on, without the title line.
        ASSERT_TRUE(back.Read(*m_table, text.substr(text.find('\n') + 1))) << c.what;
        ASSERT_EQ(back.CheckCount(), 1) << c.what;
        std::vector<int32_t> ids = back.GetFirstCheck()->checkees.Ids();
        // Ids come back in the order of the text, not of the original list: for {1, 3, 4} the
        // through-hole group is read before C1. Both sides are therefore sorted before comparing.
        std::sort(ids.begin(), ids.end());
        std::vector<int32_t> want = check.checkees.Ids();
        std::sort(want.begin(), want.end());
        EXPECT_EQ(ids, want) << c.what;
    }
}

TEST_F(AssemblyCheckTest, CheckFileSaveAndLoad)
{
    CFootPrint* fp = Footprint(false);
    Part(1, fp, 0, true, "R1");
    CAASetup setup;
    // The largest 32-bit int and the disabled state below are values away from the defaults, so
    // the comparison after loading would notice if either were not saved.
    setup.maxErrors = 2147483647;
    // The name holds a double quote, an apostrophe and a backslash. Names are written between
    // double quotes, so these characters have to survive the writing and the reading.
    CAACheck* c = setup.AddCheck("Q\"uo'te\\d", AA_VALIDATE, 12345);
    c->enabled = false;
    c->checkees.AddId(1);
    const std::string path = m_folder.Path() + "/a.chk";
    ASSERT_TRUE(setup.SaveCheckFile(*m_table, path));
    CAASetup back;
    ASSERT_TRUE(back.LoadCheckFile(*m_table, path));
    EXPECT_TRUE(back == setup);
    // Loading twice gives every check twice.
    ASSERT_TRUE(back.LoadCheckFile(*m_table, path));
    EXPECT_EQ(back.CheckCount(), 2);
}

TEST_F(AssemblyCheckTest, DamagedTextKeepsWhatWasRead)
{
    // Check A is complete, while B breaks off at an entry that is not understood. The body starts
    // at MaxErrors, because Read does not ask for the heading that LoadCheckText requires.
    const char* const body = "MaxErrors\t7\n"
                             "Check:\t\"A\", \"Pin to Outline\", 10, on\n"
                             "\tCheckee: No SMD Parts\n\tCheckee: No THD Parts\n"
                             "\tChecker: No SMD Parts\n\tChecker: No THD Parts\n"
                             "Check:\t\"B\", \"Pin to Pin\", 10, On\n"
                             "\tCheckee: Nonsense\n";
    CAASetup setup;
    // The result is false although something was read, so a caller has to expect a partly filled
    // setup. MaxErrors and A stay, and B is not counted.
    EXPECT_FALSE(setup.Read(*m_table, body));
    EXPECT_EQ(setup.maxErrors, 7);
    ASSERT_EQ(setup.CheckCount(), 1);
    EXPECT_EQ(setup.GetFirstCheck()->type, AA_PIN_TO_OUTLINE);
    // The text says 10, which is hex and therefore 16.
    EXPECT_EQ(setup.GetFirstCheck()->spacing, 16);
    // The state was written as "on" in lower case and is accepted, unlike check names and type
    // names, which are compared with case.
    EXPECT_TRUE(setup.GetFirstCheck()->enabled);
    // LoadCheckText needs the right title and version: empty text, a different title and version
    // 1.1 are refused. The accepted row also shows that CR LF line ends are read.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"", false},
        {"Checks\n", false},
        {"Pradelix(tm) Assembly Analysis Checks\nVersion 1.1\nAssembly Checks\nMaxErrors 1\nEnd Checks\n", false},
        {"Pradelix(tm) Assembly Analysis Checks\r\nVersion 1.0\r\nAssembly Checks\r\nMaxErrors 1\r\nEnd Checks\r\n", true},
    };
    for (const auto& c : cases) {
        CAASetup s;
        EXPECT_EQ(s.LoadCheckText(*m_table, c.text), c.ok) << c.text;
    }
}

}  // namespace

namespace {

// Stands in for the view and records what an error asks of it. It remembers one registration at a
// time and only borrows the item list, which has to stay alive until the registration is removed.
struct RecordingView final : CNullAnalysisView {
    int AddHighlightProc(const CDbSelectedList* items, int*) override
    {
        registered = items;
        // Slots are numbered from 1, so the first registration does not get 0.
        return ++slots;
    }
    // Recognises only the latest slot, and only together with the list registered under it.
    bool IsHighlightProcData(int slot, const void* data) override { return slot == slots && data == registered; }
    bool RemoveHighlightProc(int) override
    {
        registered = nullptr;
        ++removed;
        return true;
    }
    void SetViewWindow(const TRct<int>& r) override { window = r; }
    const CDbSelectedList* registered = nullptr;
    int slots = 0;
    int removed = 0;
    TRct<int> window = TRct<int>(0, 0, 0, 0);
};

TEST_F(AssemblyCheckTest, ShownWithMarkersAndExtentsFromBothParts)
{
    RecordingView view;
    // The view lives on the stack, so the global pointer has to be cleared again at the end of the
    // test.
    SetAnalysisView(&view);
    CFootPrint* fp = Footprint(false);
    Part(1, fp, 0);
    Part(2, fp, 20000);
    std::unique_ptr<CAnalysisError> e(CreateAnalysisError(150));
    // The points are x = 5000 and x = 15000, the facing pins of the two parts; the distance 3e8 is
    // 1000 and the spacing c670 is 50800.
    e->ReadData("1, 2, 1388, 0, 3a98, 0, 3e8, c670");
    EXPECT_EQ(e->StoredExtents(), TRct<int>(0, 0, 0, 0));
    // The stored extents are empty, so the area has to be worked out from the two parts
    // themselves.
    const TRct<int> shown = e->Highlight();
    // Both parts' pads and outlines, grown by a quarter inch for the view.
    EXPECT_EQ(shown.x1, -5000);
    EXPECT_EQ(shown.x2, 25000);
    EXPECT_EQ(view.window, TRct<int>(-5000 - 635000, shown.y1 - 635000, 25000 + 635000, shown.y2 + 635000));
    auto* spacing = static_cast<CAASpacingError*>(e.get());
    EXPECT_EQ(spacing->MarkerCount(), 5);  // a cross on each point and the line between them
    ASSERT_NE(view.registered, nullptr);
    EXPECT_EQ(view.registered->size(), 5u);
    // The registration is removed from the view before ReleaseItems drops the markers, so the view
    // does not keep a list whose items are gone.
    e->Unhighlight();
    EXPECT_EQ(view.removed, 1);
    e->ReleaseItems();
    EXPECT_EQ(spacing->MarkerCount(), 0);
    SetAnalysisView(nullptr);
}

}  // namespace

namespace {

// "Validate" checks each listed part's pins against its placed footprint with the spacing as the
// tolerance: a pad farther than it is misaligned, exactly at it is not; a missing pad is its own
// error; a part without footprint gives nothing; the checker list plays no part.
TEST_F(AssemblyCheckTest, ValidateChecksPinsAgainstTheFootprintWithTheSpacingAsTolerance)
{
    CFootPrint* fp = Footprint(false);
    const struct {
        const char* what;
        int shift;  // of pin 2's pad; -1 deletes it
        int tolerance;
        int expected;  // error type, 0 none
    } cases[] = {
        {"in place", 0, 100, 0},
        {"at the tolerance", 100, 100, 0},
        {"one past the tolerance", 101, 100, 146},  // pin alignment
        {"pad deleted", -1, 100, 145},  // missing pad or drill
    };
    // Every case gets a new part, and its id also sets its place, 100000 apart. Moving or deleting
    // one pad therefore leaves the other cases alone, and each check lists just its own part.
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        CPartBlock* part = Part(id, fp, id * 100000);
        // Index 1 is pin 2, the right-hand pad.
        CDbItem* pad = PartPinItem(*part, 1);
        ASSERT_NE(pad, nullptr) << c.what;
        // After the deletion the pad pointer must not be used again; the run should find the pin
        // without a pad and report 145.
        if (c.shift < 0)
            ASSERT_TRUE(pad->GetLayer()->DeleteItem(pad, false, false, true)) << c.what;
        else
            static_cast<CDbFlash*>(pad)->Offset(TPt<int>(0, c.shift));
        CAASetup setup;
        // The checker list is empty and errors are still expected, because the part is compared
        // with its own footprint.
        Check(setup, AA_VALIDATE, c.tolerance, {id}, {});
        CAnalysisErrorList list;
        RunAssemblySetup(setup, *m_table, list);
        if (c.expected == 0) {
            EXPECT_EQ(list.GetCount(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(list.GetCount(), 1) << c.what;
        EXPECT_EQ(list.GetAt(0)->GetType(), c.expected) << c.what;
    }
    // A part whose footprint is gone is skipped.
    auto* bare = new CPartBlock(m_table.get());
    bare->Id = 99;
    m_table->RegisterBlock(bare);
    CAASetup setup;
    Check(setup, AA_VALIDATE, 100, {99}, {1, 2});
    CAnalysisErrorList list;
    RunAssemblySetup(setup, *m_table, list);
    EXPECT_EQ(list.GetCount(), 0);
}

// The runner stops once what it added itself exceeds max errors; errors already in the list
// from another check do not count.
TEST_F(AssemblyCheckTest, ValidateStopsOnItsOwnCount)
{
    CFootPrint* fp = Footprint(false);
    std::vector<int> ids;
    for (int i = 1; i <= 6; ++i) {
        CPartBlock* part = Part(i, fp, i * 100000);
        // A shift of 5000 is far beyond the tolerance of 100, so each of the six parts gives one
        // error.
        static_cast<CDbFlash*>(PartPinItem(*part, 1))->Offset(TPt<int>(0, 5000));
        ids.push_back(i);
    }
    // With a limit of 2 the run stops at the third error. Limits of 5 and 6 both give all six, as
    // 5 is first exceeded by the last one. In the last row four errors are there beforehand and
    // three are still added, for a total of seven.
    const struct {
        int before;
        int max;
        int added;
    } cases[] = {{0, 2, 3}, {0, 5, 6}, {0, 6, 6}, {4, 2, 3}};
    for (const auto& c : cases) {
        CAASetup setup;
        CAACheck& check = Check(setup, AA_VALIDATE, 100, ids, {});
        CAnalysisErrorList list;
        for (int k = 0; k < c.before; ++k)
            list.Append(new CAASpacingError(kAAPinToPinError));
        // The limit is passed in directly; the setup's own maxErrors is not used on this path.
        RunAssemblyCheck(check, *m_table, list, c.max);
        EXPECT_EQ(list.GetCount() - c.before, c.added) << c.before << " " << c.max;
    }
}

}  // namespace
