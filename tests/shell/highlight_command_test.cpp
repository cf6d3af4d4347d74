// Query > Highlight: the matches of the current select filter highlighted with their count on the
// prompt line and in $STATUS, the last matches' slot freed by the next search, and the probe codes.
#include "ShellFixture.h"

#include <cstdlib>
#include <filesystem>

#include "appsvc/PromptLine.h"
#include "commands/edit/HighlightMatches.h"
#include "commands/edit/SelectFilter.h"
#include "io/FormatRegistry.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"
#include "macro/Macro.h"
#include "model/DbItem.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "shell/Dispatcher.h"
#include "shell/HighlightCommand.h"

namespace {

using shelltest::ShellTest;

// Runs the highlight search both directly, through HighlightMatches, and as dispatched command
// 2130, then reads the outcome from the prompt line, MatchList and MatchHighlightSlot. The select
// filter is state shared by the whole program, so SetUp resets it before each test and gives it
// the layer list {-1}, with which items on every layer can match. IndexedItems recounts the design
// without the search, and Flashes supplies the items to be found.
class HighlightCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_table->GetLayer(0)->Visibility = 1;
        CurrentSelectFilter().Reset();
        CurrentSelectFilter().SetLayers({-1});
    }
    void TearDown() override
    {
        // A test can leave the command waiting for a filter change; it is ended here while the
        // fixture's design still exists.
        if (IsCommandActive())
            EndActiveCommand();
        ShellTest::TearDown();
    }
    // Walks the slots of all layers and counts what a search over the whole design should find, so
    // the expected number does not come from the code under test.
    int IndexedItems() const
    {
        int n = 0;
        for (int l = 0; l < m_table->GetCount(); ++l)
            for (int64_t i = 0, c = m_table->GetLayer(l)->GetSlotCount(); i < c; ++i) {
                const CItemSlot* slot = m_table->GetLayer(l)->GetSlot(i);
                // The null test comes first because the later conditions read through the slot;
                // the finished condition adds 0 or 1.
                n += slot && slot->HasLiveItem() && (slot->state & SLOT_INDEXED) && slot->GetType() != ITEM_INSTANCE;
            }
        return n;
    }
    // Puts n flashes of D-code 10 on layer 0 at x = 0, 10000, 20000 and so on. A failed
    // ASSERT_TRUE leaves only this helper, not the calling test.
    void Flashes(int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({i * 10000, 0}, 10, 0, 0, 0, false));
    }
};

}  // namespace

TEST_F(HighlightCommandTest, TheMatchCountIsReportedInTheSingularAndThePlural)
{
    const struct {
        int items;
        const char* prompt;
    } cases[] = {{0, "no matching items found..."}, {1, "1 match found."}, {2, "2 matches found."}};
    // Each row searches a layer of its own, so items of earlier rows stay out of its count: the
    // third row looks at layer 4 and finds 2, although layer 3 holds 1.
    int layer = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        for (int i = 0; i < c.items; ++i)
            ASSERT_TRUE(m_table->GetLayer(layer)->AddFlash({i * 10000, 0}, 10, 0, 0, 0, false));
        CurrentSelectFilter().SetLayers({layer++, -1});
        // With a null filter the current select filter decides. The second argument asks for the
        // prompt text; the next test passes false and the prompt stays empty.
        EXPECT_EQ(HighlightMatches(nullptr, true), c.items);
        EXPECT_EQ(GetPrompt(), c.prompt);
        EXPECT_EQ(MatchList().size(), static_cast<size_t>(c.items));
        // A search without matches takes no highlight slot. Otherwise the slot is recognised by
        // the address of the match list registered with it.
        if (c.items == 0)
            EXPECT_EQ(MatchHighlightSlot(), -1);
        else
            EXPECT_TRUE(Highlights().IsHighlightProcData(MatchHighlightSlot(), &MatchList()));
    }
}

TEST_F(HighlightCommandTest, TheNextSearchFreesTheLastSlot)
{
    Flashes(2);
    ASSERT_EQ(HighlightMatches(nullptr, false), 2);
    // Kept in a local, because the next search changes what MatchHighlightSlot returns.
    const int slot = MatchHighlightSlot();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(GetPrompt(), "");
    // A filter that wants no flashes finds nothing, and the old highlight is gone.
    CSelectFilter none;
    none.SetLayers({-1});
    none.SetKinds({ITEM_DRAW});
    EXPECT_EQ(HighlightMatches(&none, false), 0);
    // The match list is the same object in both searches, so a slot still registered from the
    // first one would answer true here.
    EXPECT_FALSE(Highlights().IsHighlightProcData(slot, &MatchList()));
    EXPECT_EQ(MatchHighlightSlot(), -1);
}

TEST_F(HighlightCommandTest, TheCommandWaitsAndAppliedFilterChangesSearchAgain)
{
    Flashes(3);
    // Dispatching only opens the filter bar and waits; the count shows up in the prompt and the
    // caption after the first finished step.
    ASSERT_EQ(DispatchCommand(2130), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), 2130);
    EXPECT_EQ(GetPromptCommand(), "Highlight");
    EXPECT_EQ(GetPrompt(), "Change Selection Filter");
    EXPECT_EQ(SelectFilterBar().Caption(), "Select Filter(Highlight)");
    // The bar's change restarts the command, which searches.
    FinishCommandStep();
    EXPECT_EQ(MatchList().size(), 3u);
    EXPECT_EQ(GetPrompt(), "3 matches found.");
    EXPECT_EQ(MacroStatus(), 3.0);
    EXPECT_EQ(SelectFilterBar().Caption(), "Select Filter(Highlight) - 3 items");
    EndActiveCommand();
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    // Ending the command leaves the matches drawn.
    EXPECT_GE(MatchHighlightSlot(), 0);
}

TEST_F(HighlightCommandTest, ProbeCodesListTheDcodesInUse)
{
    Flashes(1);
    ProbeCodes::Rebuild();
    EXPECT_EQ(ProbeCodes::Table(), (std::map<int, int>{{10, 1}}));
    ProbeCodes::Set(10, 5);
    ASSERT_TRUE(m_table->GetLayer(0)->AddFlash({0, 0}, 20, 0, 0, 0, false));
    // Update adds D-codes that have come into use and keeps the codes already set: 10 stays at 5
    // while 20 enters with 1. Rebuild starts over, so 10 falls back to 1.
    ProbeCodes::Update();
    EXPECT_EQ(ProbeCodes::Table(), (std::map<int, int>{{10, 5}, {20, 1}}));
    ProbeCodes::Rebuild();
    EXPECT_EQ(ProbeCodes::Get(10), 1);
}

TEST(ProbeCodes, SetIgnoresCodesAbove12AndGetDefaultsTo1)
{
    ProbeCodes::Set(50, 4);
    EXPECT_EQ(ProbeCodes::Get(50), 4);
    // 13 is the first value past the limit; the refused call leaves the stored 4 alone.
    ProbeCodes::Set(50, 13);
    EXPECT_EQ(ProbeCodes::Get(50), 4);
    ProbeCodes::Set(50, -1);  // unsigned: far above 12
    EXPECT_EQ(ProbeCodes::Get(50), 4);
    // Zero is a code like the others and must not be mistaken for a missing entry, which reads as
    // 1.
    ProbeCodes::Set(51, 0);
    EXPECT_EQ(ProbeCodes::Get(51), 0);
    EXPECT_EQ(ProbeCodes::Get(77), 1);
    // Only 50 and 51 were stored; asking for 77 returned the default without adding an entry.
    EXPECT_EQ(ProbeCodes::Count(), 2);
}

// Every item of every file of a real board set is found: the count is the design's.
TEST_F(HighlightCommandTest, HighlightOverARealLayerReportsItsItemCount)
{
    namespace fs = std::filesystem;
    // A non-empty environment variable takes precedence over the folder compiled into the test.
    const char* other = std::getenv("PRADELIX_SHARED_TESTDATA");
    const fs::path folder =
        fs::path(other && *other ? other : PRADELIX_SHARED_TESTDATA) / "gerber" / "kicad8-g4-arena-top";
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no shared testdata";
    std::unique_ptr<IFormatReader> gerber = MakeGerberFormatReader();
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".gbrjob")
            continue;
        SCOPED_TRACE(entry.path().string());
        // Into the program's design, whose aperture list the items use.
        if (!CFormatRegistry::ReadWith(*gerber, entry.path().string(), *m_table))
            continue;
        // The files pile up in one design, so each pass counts everything read so far. The filter
        // is set again after each read to keep the search over all layers.
        CurrentSelectFilter().Reset();
        CurrentSelectFilter().SetLayers({-1});
        const int count = HighlightMatches(nullptr, true);
        // Only items in the layers' pick grids are found (some polygons the reader adds are not).
        EXPECT_EQ(count, IndexedItems());
        // Zero and one match have wordings of their own, so the plural text is checked from 2
        // upwards.
        if (count > 1) {
            EXPECT_EQ(GetPrompt(), std::to_string(count) + " matches found.");
        }
        ++files;
    }
    // Without this the test would pass even if the reader refused every file in the folder.
    EXPECT_GT(files, 0);
}
