// Query > Item through the dispatcher: a typed point picks, N and P step, G goes to a typed
// sequence number (bounded; what does not read changes nothing), Esc ends the command.
#include "appsvc/AbortCheck.h"
#include "ShellFixture.h"

#include "appsvc/PromptLine.h"
#include "layers/Layer.h"
#include "model/Highlights.h"
#include "shell/Dispatcher.h"
#include "shell/QueryItemCommand.h"
#include "view/ItemQuery.h"

namespace {

using shelltest::ShellTest;


// Feeds synthetic events to the handler the dispatched command installs, then reads the outcome
// from shared state: target index, properties bar, prompt and highlight slot. SetUp puts three
// flashes on layer 0, so indices 0, 1 and 2 stand for x = 0, 10000 and 20000. The session state
// outlives a command, so TearDown ends one that a failed assertion left running before the base
// class cleans up.
class QueryItemCommandTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CLayer* top = m_table->GetLayer(0);
        top->Visibility = 1;
        for (int x : {0, 10000, 20000})
            ASSERT_TRUE(top->AddFlash({x, 0}, 10, 0, 0, 0, false));
        CurrentSelectFilter().Reset();
        CurrentSelectFilter().SetLayers({0, -1});
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        // Workers are joined before their result is taken, so none is still running when the base
        // teardown starts.
        ItemAreaWorker().JoinAll();
        ItemAreaWorker().Take();
        ShellTest::TearDown();
    }
    static int Send(int message, int key = 0)
    {
        return CurrentViewInputHandler()(tagVIEWEVENT{message, key, 0, 0, 0, 1});
    }
    static void Typed(int x, int y)
    {
        // The event itself carries zeros for the position; the point travels through AbsCoords,
        // which must be set before Send.
        GetDesignEnv().AbsCoords.x = x;
        GetDesignEnv().AbsCoords.y = y;
        Send(kMsgTypedPoint);
    }
};

}  // namespace

TEST(SequenceNumber, ReadBoundedOrNotAtAll)
{
    EXPECT_EQ(ParseSequenceNumber("12"), 12);
    EXPECT_EQ(ParseSequenceNumber(" 7 "), 7);
    // The long run of nines does not fit 64 bits: overflow has to fail rather than wrap or clamp.
    for (const char* bad : {"", "x", "-1", "1x", "99999999999999999999999"})
        EXPECT_FALSE(ParseSequenceNumber(bad)) << bad;
}

TEST_F(QueryItemCommandTest, PicksStepsAndGoesToAnIndex)
{
    ASSERT_EQ(DispatchCommand(2140), 1);
    ASSERT_TRUE(IsCommandActive());
    EXPECT_EQ(GetPromptCommand(), "Query Item");
    EXPECT_EQ(GetPrompt(), "select item...(N)ext, (P)rev, (G)oto");
    EXPECT_EQ(PropertiesBar().Value("Type"), "No item selected.");

    Typed(10000, 0);
    EXPECT_EQ(QueryTargetIndex(), 1);
    EXPECT_EQ(PropertiesBar().Value("Type"), "Flash");
    EXPECT_EQ(PropertiesBar().Value("SeqNo"), "1");
    Send(kMsgKeyDown, 'N');
    EXPECT_EQ(QueryTargetIndex(), 2);
    Send(kMsgKeyDown, 'p');
    EXPECT_EQ(QueryTargetIndex(), 1);

    // The answer is queued first because the dialog opens and is answered inside Send. Zero is a
    // valid sequence number, the first item.
    HeadlessUiPort().PushStringAnswer(std::string("0"));
    Send(kMsgKeyDown, 'G');
    EXPECT_EQ(QueryTargetIndex(), 0);
    const auto asked = HeadlessUiPort().StringDialogs();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().prompt, "Enter item sequence number");
    EXPECT_EQ(asked.back().maxLength, 24u);
    HeadlessUiPort().PushStringAnswer(std::string("two"));
    Send(kMsgKeyDown, 'G');
    EXPECT_EQ(QueryTargetIndex(), 0);

    // A pick on nothing: "No item found.".
    Typed(900000, 900000);
    EXPECT_EQ(PropertiesBar().Rows(), (std::vector<tagPROPERTYROW>{{"Type", "No item found."}}));

    Send(kMsgKeyDown, kKeyEscape);
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(CurrentCommand(), -1);
    EXPECT_EQ(QueryHighlightSlot(), -1);
}
