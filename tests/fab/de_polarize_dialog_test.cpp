// The Composite To Layer dialog's model: where its source and destination start, the picks and
// the checks of OK.
#include <gtest/gtest.h>

#include <string>

#include "apertures/ApShapes.h"
#include "appsvc/Env.h"
#include "fab/DePolarize.h"
#include "fab/DePolarizeDialog.h"
#include "layers/LayerFixture.h"
#include "layers/LayerSet.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "platform/UiPort.h"

namespace {

// Exercises the dialog's model without a window, on a table where layer index 0 is visible and all
// dark, index 1 is empty and index 2 mixes dark and clear items. The constructor picks the
// starting source and destination from that table, ChooseSource changes the source, and OnOK
// checks the public fields the tests set directly. Questions and warnings go through the headless
// UI port, where answers are queued before the call and messages are read after it.
class DePolarizeDialogTest : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        m_table = NewTable();
        m_dot = Apertures().FindOrAddShape(ApShapeRound, 50000, 0, 0, 0, true);
        m_table->GetLayer(0)->SetLyrName("top");
        m_table->GetLayer(0)->Visibility = 1;
        m_table->GetLayer(0)->AddFlash(TPt<int>(0, 0), m_dot, 0, 0, 0, false);
        m_table->GetLayer(2)->SetLyrName("mixed");
        m_table->GetLayer(2)->AddFlash(TPt<int>(0, 0), m_dot, 0, 0, 0, false);
        m_table->GetLayer(2)->AddFlash(TPt<int>(0, 0), m_dot, IF_CLEAR, 0, 0, false);
    }
    CLayerTable* m_table = nullptr;
    int m_dot = -1;
};

TEST_F(DePolarizeDialogTest, StartsFromTheLayerWithClearItemsAndTheFirstEmptyLayer)
{
    RememberedCompositeMethod() = 3;
    CDePolarizeDlg dialog(*m_table);
    EXPECT_EQ(dialog.method, 3);
    EXPECT_EQ(dialog.sourceLayer, 2);
    EXPECT_EQ(dialog.composite, -1);
    // Layers are held by a zero-based index but shown counted from one, so index 2 reads "3:mixed"
    // and the unnamed index 1 reads "2".
    EXPECT_EQ(dialog.sourceText, "3:mixed");
    EXPECT_EQ(dialog.destinationLayer, 1);
    EXPECT_EQ(dialog.destinationText, "2");
    EXPECT_EQ(dialog.SourceChoices(), std::vector<int>{2});
    // Methods 1 to 4 map to radios 3073 to 3076; anything outside falls back to the first of its
    // kind.
    EXPECT_EQ(CDePolarizeDlg::RadioOfMethod(dialog.method), 3075);
    EXPECT_EQ(CDePolarizeDlg::RadioOfMethod(9), 3073);
    EXPECT_EQ(CDePolarizeDlg::MethodOfRadio(3076), 4);
    EXPECT_EQ(CDePolarizeDlg::MethodOfRadio(3077), 1);
}

TEST_F(DePolarizeDialogTest, AShownCompositeComesFirst)
{
    for (int n : {3, 4}) {
        m_table->GetLayer(n)->Type = LT_COMPOSITE;
        m_table->GetLayer(n)->Key = 1;
        m_table->GetLayer(n)->Visibility = 1;
    }
    CLayerSet* set = m_table->GetLayerSets()->Create(LSK_COMPOSITE, "Composite_2");
    // The set's value matches the Key of its member layers, which ties the name to the composite.
    set->value = 1;
    set->members = {3, 4};
    CDePolarizeDlg dialog(*m_table);
    EXPECT_EQ(dialog.composite, 1);
    // Either a layer or a composite is the source; the other one holds -1.
    EXPECT_EQ(dialog.sourceLayer, -1);
    EXPECT_EQ(dialog.sourceText, "Composite_2");
    // a pick of a member names its composite
    m_table->GetLayer(4)->AddFlash(TPt<int>(0, 0), m_dot, IF_CLEAR, 0, 0, false);
    dialog.ChooseSource(4);
    EXPECT_EQ(dialog.sourceText, "Composite_2");
    EXPECT_EQ(dialog.composite, 1);
    dialog.ChooseSource(2);
    EXPECT_EQ(dialog.sourceText, "3:mixed");
    EXPECT_EQ(dialog.composite, -1);
}

TEST_F(DePolarizeDialogTest, OkChecksSourceAndDestination)
{
    CDePolarizeDlg dialog(*m_table);
    const struct {
        int source;
        std::string destination;
        int answer;
        bool ok;
        std::string box;
    } cases[] = {
        {-1, "2", 0, false, "Composite or mixed polarity layer has not been selected!"},
        {2, "<None>", 0, false, "Destination layer not specified or invalid!"},
        {2, "0", 0, false, "Destination layer not specified or invalid!"},
        {2, "x", 0, false, "Destination layer not specified or invalid!"},
        {2, "1", IdNo, false, "Destination layer is not empty, convert to this layer anyway?"},
        {2, "1", IdYes, true, "Destination layer is not empty, convert to this layer anyway?"},
        {2, std::to_string(m_table->GetCount() + 1), 0, true, ""},  // one past the last layer
    };
    for (const auto& c : cases) {
        HeadlessUiPort().Clear();
        // A 0 marks a row that asks nothing, so no answer is left queued for a later row.
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer);
        dialog.sourceLayer = c.source;
        dialog.composite = -1;
        dialog.destinationText = c.destination;
        dialog.method = 4;
        // The remembered method differs from the chosen one, so the last check can tell that only
        // an accepted OK stores it.
        RememberedCompositeMethod() = 1;
        EXPECT_EQ(dialog.OnOK(), c.ok) << c.destination;
        const auto boxes = HeadlessUiPort().Messages();
        EXPECT_EQ(boxes.empty() ? std::string() : boxes[0].request.text, c.box) << c.destination;
        EXPECT_EQ(RememberedCompositeMethod(), c.ok ? 4 : 1);
    }
}

}  // namespace
