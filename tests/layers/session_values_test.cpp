// The layer table's run-long values: each is a session value that a reset puts back to its
// default; the installed ports and the listeners are wiring and stay.
#include "LayerFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "layers/LayerTableListener.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"

namespace {

// Pairs a change to one session value with a check that the value is back at its default. Both are
// std::function because the table case captures a local.
struct SessionCase {
    const char* what;
    std::function<void()> change;
    std::function<bool()> atDefault;
};

}  // namespace

// A new case goes in the table below and needs no further code.
TEST_F(LayerTest, EveryLayerValueReturnsToItsDefault)
{
    // Declared before the cases that capture it. The reset after the change also takes this local
    // out of its place as current table before it is destroyed.
    CLayerTable own;
    const SessionCase cases[] = {
        {"current table", [&] { SetCurrentLayerTable(&own); }, [&] { return GetLayerTable() != &own; }},
        {"default layer count", [] { SetDefaultLayerCount(100); },
         [] { return GetDefaultLayerCount() == kDefaultLayerCount; }},
        {"selected items", [] { SetSelectedItemCount(5); }, [] { return GetSelectedItemCount() == 0; }},
        {"layer sets changed", [] { SetLayerSetsChanged(true); }, [] { return !GetLayerSetsChanged(); }},
    };
    for (const SessionCase& c : cases) {
        // Resetting first gives each case the same start, whatever ran before it.
        ResetSession();
        c.change();
        ResetSession();
        EXPECT_TRUE(c.atDefault()) << c.what;
    }
    const std::vector<std::string> names = SessionValueNames();
    // Only the listed names are looked up, so further session values do not break the test.
    for (const char* name : {"layers.current"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(LayerTest, KeptPartConsentGoesWithTheSession)
{
    parts.partAffected = true;
    SetPartLinks(&parts);
    // Each call builds its own table and pad, so what carries over between calls is the kept
    // answer and not the state of an item.
    auto deleteAPad = [this] {
        CLayerTable* t = NewTable();
        CDbFlash pad(TPt<int>(0, 0), 10);
        pad.SetPartId(3);
        EXPECT_TRUE(t->GetLayer(0)->AddItem(&pad, SLOT_INDEXED, false, false));
        return t->GetLayer(0)->DeleteItem(t->GetLayer(0)->GetItem(0), false, false, false);
    };
    // One answer is queued for two deletions: the second has to be refused by the kept answer.
    HeadlessUiPort().PushAnswer(2);  // Cancel, kept for the run
    EXPECT_FALSE(deleteAPad());
    EXPECT_FALSE(deleteAPad());  // not asked again
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    ResetSession();
    // Empties the message record, so the count of 1 below is the new question alone.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdOk);
    EXPECT_TRUE(deleteAPad());  // asked again
    EXPECT_EQ(HeadlessUiPort().Messages().size(), 1u);
    const std::vector<std::string> names = SessionValueNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "layers.partConsent"), names.end());
}

TEST_F(LayerTest, WiringOutlivesAReset)
{
    struct CCounting : ILayerTableListener {
        void OnLayerCountChanged(int) override { ++told; }
        int told = 0;
    } listener;
    // Listener and recorder are both installed before the reset; the new table and the flash after
    // it show that they still get their calls.
    AddLayerTableListener(&listener);
    SetUndoRecorder(&undo);
    ResetSession();
    EXPECT_EQ(&DesignLayers(), &LayerTableDesignLayers());
    EXPECT_EQ(&UndoRecorder(), &undo);
    CLayerTable* t = NewTable();
    EXPECT_EQ(listener.told, 1);
    // The listener is a local, so it must be taken out before the test returns.
    RemoveLayerTableListener(&listener);
    ASSERT_TRUE(t->GetLayer(0)->AddFlash(TPt<int>(0, 0), 10, 0, 0, 0, true));
    EXPECT_EQ(t->GetLayer(0)->GetItem(0)->GetLayer(), t->GetLayer(0));
    EXPECT_EQ(undo.kinds, (std::vector<int>{UNDO_ITEM_ADDED}));
}
