// Align Layer through scripted view events: the base picked, then an item on another layer; the
// question, the layer moved by the snapped points' difference in one frame, a pick on the base's
// own layer ignored, and the active layer and D-code back at the end.
#include <gtest/gtest.h>

#include "support/KeptPorts.h"
#include "support/Units.h"

#include "ShellFixture.h"
#include "appsvc/FakePorts.h"
#include "appsvc/PromptLine.h"
#include "commands/add/AlignLayer.h"
#include "commands/edit/SelectFilter.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartLinks.h"
#include "netlist/external/ExternalNets.h"
#include "shell/AlignLayerCommand.h"
#include "shell/Dispatcher.h"
#include "view/Highlights.h"

namespace {

// Parts on the moved layer's side: the user refuses the question.
struct RefusingParts final : CNullPartLinks {
    int PreparePartsForEdit(CLayer*, const char* text) override
    {
        asked = text;
        return answer;
    }
    std::string asked;
    int answer = -1;
};

// The items drawn highlighted: every list of the highlight table.
std::vector<CDbItem*> HighlightedItems()
{
    std::vector<CDbItem*> out;
    for (const tagHIGHLIGHTPROC& e : HighlightTable())
        if (e.procedure && e.data)
            for (const CDbSelectedItem& i : *static_cast<const CDbSelectedList*>(e.data))
                out.push_back(i.GetItem());
    return out;
}

// Answers the question as the headless port does and notes what was highlighted meanwhile.
struct WatchingUiPort final : CHeadlessUiPort {
    MessageReply MessageBox(const MessageRequest&) override
    {
        shownWhileAsked = HighlightedItems();
        MessageReply reply;
        reply.answer = answer;
        return reply;
    }
    std::vector<CDbItem*> shownWhileAsked;
    int answer = IdNo;
};

class AlignLayerCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_kept.Keep(PartLinks, SetPartLinks);
        side.drawingWindow = true;
        CurrentSelectFilter().Reset();
        ASSERT_TRUE(SetUndoEnabled(true));
        m_table->GetLayer(2)->Type = LT_BOTTOM;
        // The base: a flash on layer 1 at (1, 1); the layer to move: a draw and a flash on layer 3.
        ASSERT_TRUE(m_table->GetLayer(0)->AddFlash(TPt<int>(kInch, kInch), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(2)->AddDraw(TPt<int>(0, 0), TPt<int>(kInch / 2, 0), 10, 0, 0, 0, false));
        ASSERT_TRUE(m_table->GetLayer(2)->AddFlash(TPt<int>(0, kInch), 11, 0, 0, 0, false));
        GetDesignEnv().ActiveLayer = 1;
        GetDesignEnv().CurrentDcode = 20;
        HeadlessUiPort().Clear();
    }
    void TearDown() override
    {
        if (IsCommandActive())
            EndActiveCommand();
        m_kept.Restore();
        ShellTest::TearDown();
    }
    std::vector<CDbItem*> Items(int layer)
    {
        std::vector<CDbItem*> out;
        CLayer* l = m_table->GetLayer(layer);
        l->ResetBrowser(false);
        for (CDbItem* item = l->BrowseNext(); item; item = l->BrowseNext())
            out.push_back(item);
        return out;
    }

    apptest::FakeWindowSide side;
    pxtest::CKeptPorts m_kept;
};

}  // namespace

TEST_F(AlignLayerCommandTest, TheLayerMovesSoThatTheSnappedPointMeetsTheBase)
{
    ASSERT_TRUE(StartAlignLayer(0));
    EXPECT_EQ("select base item...", GetPrompt());
    Type(kInch, kInch);
    EXPECT_EQ("select item on layer to align...", GetPrompt());
    // Picking the base made its layer and D-code current.
    EXPECT_EQ(0, GetDesignEnv().ActiveLayer);
    EXPECT_EQ(10, GetDesignEnv().CurrentDcode);
    // An item on the base's own layer: nothing happens.
    Type(kInch, kInch);
    EXPECT_TRUE(Boxes().empty());

    // The draw picked near its end (1/2, 0) aligns to the flash's centre: offset (1/2, 1).
    HeadlessUiPort().PushAnswer(IdYes);
    const int frames = GetUndoCount();
    Type(kInch / 2, 0);
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Confirm", Boxes()[0].request.caption);
    EXPECT_EQ("Align layer 3?", Boxes()[0].request.text);
    EXPECT_EQ(frames + 1, GetUndoCount());
    EXPECT_EQ("Align Layer", GetUndoCaption(GetUndoCount() - 1));
    const auto moved = Items(2);
    ASSERT_EQ(2u, moved.size());
    auto* draw = dynamic_cast<CDbDraw*>(moved[0]);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(TPt<int>(kInch / 2, kInch), draw->GetStart());
    EXPECT_EQ(TPt<int>(kInch, kInch), draw->GetEnd());
    EXPECT_EQ(TPt<int>(kInch / 2, 2 * kInch), moved[1]->GetLocation());

    // The end gives back the layer and D-code of before.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_FALSE(IsCommandActive());
    EXPECT_EQ(1, GetDesignEnv().ActiveLayer);
    EXPECT_EQ(20, GetDesignEnv().CurrentDcode);
}

TEST_F(AlignLayerCommandTest, NoAtEitherQuestionLeavesTheLayer)
{
    ASSERT_TRUE(StartAlignLayer(0));
    Type(kInch, kInch);
    HeadlessUiPort().PushAnswer(IdNo);
    Type(0, kInch);
    EXPECT_EQ(TPt<int>(0, kInch), Items(2)[1]->GetLocation());

    RefusingParts parts;
    SetPartLinks(&parts);
    const int frames = GetUndoCount();
    CDbItem* base = Items(0)[0];
    EXPECT_EQ(AlignResult::Refused,
              AlignLayerToBase(*base, TPt<int>(kInch, kInch), *m_table->GetLayer(2), *Items(2)[1], TPt<int>(0, kInch)));
    EXPECT_EQ("Aligning", parts.asked);
    EXPECT_EQ(frames, GetUndoCount());
    EXPECT_EQ(TPt<int>(0, kInch), Items(2)[1]->GetLocation());
}

TEST_F(AlignLayerCommandTest, TheBaseAndThePickedItemAreHighlightedWhileTheQuestionIsAsked)
{
    ASSERT_TRUE(StartAlignLayer(0));
    Type(kInch, kInch);
    CDbItem* base = Items(0)[0];
    EXPECT_EQ(HighlightedItems(), std::vector<CDbItem*>{base});
    WatchingUiPort port;
    SetUiPort(&port);
    for (const int answer : {IdNo, IdYes}) {
        SCOPED_TRACE(answer);
        port.answer = answer;
        CDbItem* picked = Items(2)[1];
        Type(picked->GetLocation().x, picked->GetLocation().y);
        EXPECT_EQ(port.shownWhileAsked, (std::vector<CDbItem*>{base, picked}));
        // After the answer the base alone.
        EXPECT_EQ(HighlightedItems(), std::vector<CDbItem*>{base});
    }
    SetUiPort(nullptr);
    // Cancel forgets the base and its highlight.
    CurrentViewInputHandler()(tagVIEWEVENT{kMsgKeyDown, 27, 0, 0, 0, 1});
    EXPECT_TRUE(HighlightedItems().empty());
}

TEST_F(AlignLayerCommandTest, MovingPartsWithTheLayerEmptiesTheUndoList)
{
    // The parts' edit cannot be undone with the items: the frame would undo half of it.
    RefusingParts parts;
    SetPartLinks(&parts);
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        parts.answer = answer;
        const int frames = GetUndoCount();
        ASSERT_EQ(AlignResult::Moved,
                  AlignLayerToBase(*Items(0)[0], TPt<int>(kInch, kInch), *m_table->GetLayer(2), *Items(2)[1],
                                   Items(2)[1]->GetLocation()));
        EXPECT_EQ(answer == 0 ? frames + 1 : 0, GetUndoCount());
    }
}

TEST_F(AlignLayerCommandTest, AnExternalNetLayerTakesTheExternalNetsAlong)
{
    CLayer* layer = m_table->GetLayer(2);
    layer->Type = LT_EXTERNAL_NET;
    CExternalNets* nets = CreateExternalNets();
    auto point = std::make_unique<CExternalNetPt>();
    point->location = TPt<int>(0, kInch);
    CExternalNetPt* p = nets->AddPt(std::move(point), StringId("N1"));
    const auto bases = Items(0);
    const auto moving = Items(2);
    ASSERT_EQ(1u, bases.size());
    ASSERT_EQ(2u, moving.size());
    // The draw's end (1/2, 0) onto the flash at (1, 1).
    ASSERT_EQ(AlignResult::Moved,
              AlignLayerToBase(*bases[0], TPt<int>(kInch, kInch), *layer, *moving[0], TPt<int>(kInch / 2, 0)));
    EXPECT_EQ(TPt<int>(kInch / 2, 2 * kInch), p->location);
    DeleteExternalNets();
}
