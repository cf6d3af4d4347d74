// The part identification window without widgets: layerSlots from the layers' types, the refusals of
// OK, Other layers retyped at OK, the tolerance kept for the run only, the bounded headless loop,
// and the package selection window.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PartDesignFixture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/ServicePorts.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/PackageDefs.h"
#include "assembly/identify/PartIdDialog.h"
#include "core/Session.h"
#include "core/TPt.h"
#include "fab/LayerPolys.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "stencil/StencilShapeSet.h"
#include "support/HeldModifierKeys.h"
#include "support/ShownTexts.h"

namespace partiddlg_test {

// Base fixture of the window's tests. A test gives layers a type or data first and opens a model
// afterwards, because Open derives the side boxes and the slots from the layer table as it stands.
class PartIdDialogTest : public assemblytest::PartDesignTest {
protected:
    PartIdDialogTest() : PartDesignTest("part_id_dialog", {.geometry = false, .catalog = false}) {}
    void SetUp() override
    {
        PartDesignTest::SetUp();
        // Data's flash and SilkBox's polygon both name aperture 10, so it gets its shape before a
        // test draws anything.
        m_apertures.SetShape(10, 1, 10000, 10000, 0, 0);
        // Layers 0 to 5 start as Other layers. A slot is then fixed just where a test has set a
        // type itself.
        for (int i = 0; i < 6; ++i)
            m_table->GetLayer(i)->Type = LT_UNDEFINED;
    }
    // One flash gives the layer data and leaves its type alone. The tests of Other layers rely on
    // that difference from Typed.
    void Data(int layer) { m_table->GetLayer(layer)->AddFlash(TPt<int>(1000, 1000), 10, 0, 0, 0, false); }
    void Typed(int layer, int type)
    {
        m_table->GetLayer(layer)->Type = type;
        Data(layer);
    }
};

// Slot texts count layers from 1 while the table counts from 0, so table layer 0 shows as "1" and
// layer 1 as "2". A typed layer fills its slot and locks it; a slot without one shows "None" and
// stays open to a choice.
TEST_F(PartIdDialogTest, TypedCopperLayersFixTheirSlots)
{
    Typed(0, LT_TOP);
    Typed(1, LT_BOTTOM);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    EXPECT_EQ(model.Caption(), "Part Identification (Package Definitions)");
    EXPECT_TRUE(model.top);
    EXPECT_TRUE(model.bottom);
    EXPECT_EQ(model.layerSlots[kSlotTop].text, "1");
    EXPECT_TRUE(model.layerSlots[kSlotTop].fixed);
    EXPECT_FALSE(model.SlotEnabled(kSlotTop));
    EXPECT_EQ(model.layerSlots[kSlotBottom].text, "2");
    EXPECT_FALSE(model.SlotEnabled(kSlotBottom));
    EXPECT_EQ(model.layerSlots[kSlotTopPaste].text, "None");
    EXPECT_TRUE(model.SlotEnabled(kSlotTopPaste));
    EXPECT_TRUE(model.SelectPackagesShown());
    EXPECT_TRUE(model.DrillRowShown());
    EXPECT_FALSE(model.LibraryButtonsShown());
    EXPECT_FALSE(model.GeneratePasteEnabled());
    EXPECT_EQ(model.Ok(), std::nullopt);
    EXPECT_TRUE(model.RunSettings().topLayers);
    EXPECT_TRUE(model.RunSettings().bottomLayers);
}

TEST_F(PartIdDialogTest, DrillSlotReachesTheRun)
{
    // Layers 1 top, 3 and 4 NC with data; the active layer picks the NC layer when it is one.
    Typed(0, LT_TOP);
    Typed(2, LT_NC);
    Typed(3, LT_NC);
    struct Case {
        const char* name;
        PartIdMode mode;
        int active;
        // -2 stands for no pick because -1 already means that None was picked, and the two lead to
        // different results: with layer 3 active they give 3 and -1.
        int picked;  // a pick of slot 6 before OK, -2 none
        int expected;
    } cases[] = {
        {"first NC layer", PartIdMode::Package, 0, -2, 2},
        {"the active NC layer", PartIdMode::Package, 3, -2, 3},
        {"picked None", PartIdMode::Package, 3, -1, -1},
        {"select mode", PartIdMode::Select, 0, 3, 3},
        {"library mode has no drill row", PartIdMode::Library, 3, -2, -1},
    };
    // The library row needs a footprint, since OK refuses library mode on an empty library and the
    // ASSERT below would end the test there.
    GetFootPrintLibrary(*m_table).footprints.push_back(std::make_unique<CFootPrint>(&GetFootPrintLibrary(*m_table)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The active layer is set before Open. With layer 0 active the run gets the first NC
        // layer, 2; with layer 3 active, itself NC, it gets 3.
        GetDesignEnv().ActiveLayer = c.active;
        CPartIdDialogModel model(c.mode, *m_table);
        model.Open();
        if (c.picked != -2)
            model.PickSlot(kSlotDrill, c.picked);
        ASSERT_EQ(model.Ok(), std::nullopt);
        EXPECT_EQ(model.RunSettings().drillLayer, c.expected);
    }
    // The last case left layer 3 active, so the default is 3 here and not the first NC layer, 2.
    // Reordering the cases can change this result.
    EXPECT_EQ(DefaultPartIdDrillLayer(*m_table), 3);
}

// A box of 2 x 2 mm on the layer, clear or dark.
void SilkBox(CLayer& layer, int x, int size, bool clear)
{
    // The box spans x to x + size across but starts at 0 in height. A clear box at 50000 of size
    // 100000 thus lies within the dark one of 200000 and shares its lower edge.
    CDbPoly poly(x, 0, x + size, size);
    poly.SetRaster(true);
    poly.SetDCode(10);
    if (clear)
        poly.SetFlags(poly.GetFlags() | IF_CLEAR);
    // A failing ASSERT in a helper returns from the helper alone; the calling test goes on with
    // the box not added.
    ASSERT_TRUE(layer.AddItem(&poly, 0, false, false));
}

// Measures the layer as it images, with clear data taken out of dark. That lets a test compare the
// picture before and after a flatten although the items differ. A layer that yields no image
// counts as 0.
double ImageArea(CLayer& layer)
{
    const std::unique_ptr<CZandroPolyList> image = MakePolyList(layer, PolyListMode{}, false, 0);
    return image ? image->Area() : 0.0;
}

// Counts the clear items and, through the optional pointer, the live items altogether. Slots
// without a live item are passed over, so items removed by a flatten do not add to either count.
size_t ClearItems(CLayer& layer, size_t* all = nullptr)
{
    size_t clear = 0, count = 0;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (const CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem()) {
            ++count;
            clear += slot->item->IsClear() ? 1 : 0;
        }
    if (all)
        *all = count;
    return clear;
}

// Records the label of each completed outermost undo frame. It installs itself for its own
// lifetime and leaves no recorder behind, so two of these must not overlap: the first to go would
// also unhook the other.
struct UndoLabels final : CNullUndoRecorder {
    UndoLabels() { SetUndoRecorder(this); }
    ~UndoLabels() override { SetUndoRecorder(nullptr); }
    // Nested frames merge into the outermost, as the program's recorder does.
    void BeginUndoFrame() override { ++depth; }
    void EndUndoFrame(const char* label) override
    {
        // Begin, Begin, End("a"), End("b") takes depth 1, 2, 1, 0 and keeps just "b". One entry in
        // labels therefore means one undo step.
        if (--depth == 0)
            labels.emplace_back(label);
    }
    int depth = 0;
    std::vector<std::string> labels;
};

// Layers 1 top, 2 bottom, 3 top silk, 4 bottom silk; the two-pin check with silk on.
class SilkCheckTest : public PartIdDialogTest {
protected:
    void SetUp() override
    {
        PartIdDialogTest::SetUp();
        Typed(0, LT_TOP);
        Typed(1, LT_BOTTOM);
        // The silk layers get their type without Typed's flash, so each holds exactly one item,
        // its dark box. The flatten test counts on that when it expects 1 item on the untouched
        // bottom silk.
        m_table->GetLayer(2)->Type = LT_SILK_TOP;
        m_table->GetLayer(3)->Type = LT_SILK_BOT;
        SilkBox(*m_table->GetLayer(2), 0, 200000, false);
        SilkBox(*m_table->GetLayer(3), 0, 200000, false);
    }
    // OK of a fresh window: nullopt, a refusal, or "" for Cancel at the question.
    std::optional<std::string> Ok(int* flattenCase = nullptr)
    {
        // Each call builds a new model, so an answer that carries over from one call to the next
        // is kept outside the model.
        CPartIdDialogModel model(PartIdMode::Package, *m_table);
        model.Open();
        // Two-pin goes first: SetSilk has no effect while the two-pin check is off, and the silk
        // question would then not come up.
        model.SetTwoPin(true);
        model.SetSilk(true);
        const std::optional<std::string> result = model.Ok();
        // The case is read after OK, and also when OK refused, so a caller can check it whatever
        // the answer was.
        if (flattenCase)
            *flattenCase = model.SilkFlattenCase();
        return result;
    }
    size_t Questions() const
    {
        size_t n = 0;
        // Matching on the caption keeps other message boxes, such as a "Warning", out of the
        // count. The comparison adds 1 or 0.
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            n += m.request.caption == "Part Identification - Silk Screen Check";
        return n;
    }
    std::string LastQuestion() const
    {
        // Stays empty when the question was not asked, which is what the case without clear data
        // expects as its text.
        std::string text;
        for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
            if (m.request.caption == "Part Identification - Silk Screen Check")
                text = m.request.text;
        return text;
    }
};

// The flatten case adds 1 for clear data on the top silk and 2 for the bottom: top alone gives 1,
// bottom alone 2, both 3. With 0 there is no question at all.
TEST_F(SilkCheckTest, ClearDataGivesTheCaseAndItsText)
{
    struct Case {
        const char* name;
        bool topClear, bottomClear;
        int flattenCase;
        const char* text;
    } cases[] = {
        {"none", false, false, 0, ""},
        {"top", true, false, 1,
         "The top silkscreen layer has clear data, for best results the layer should be flattened."},
        {"bottom", false, true, 2,
         "The bottom silkscreen layer has clear data, for best results the layer should be flattened."},
        {"both", true, true, 3,
         "Both silkscreen layers have clear data, for best results the layers should be flattened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int layer : {2, 3}) {
            // Both silk layers are rebuilt in each round, because clear boxes from an earlier case
            // would otherwise raise the next one's result, for example turn "bottom" into "both".
            m_table->GetLayer(layer)->Clear(false);
            SilkBox(*m_table->GetLayer(layer), 0, 200000, false);
        }
        if (c.topClear)
            SilkBox(*m_table->GetLayer(2), 50000, 100000, true);
        if (c.bottomClear)
            SilkBox(*m_table->GetLayer(3), 50000, 100000, true);
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(IdNo);  // Ignore
        // -1 is none of the expected cases 0 to 3, so a value that Ok failed to write cannot pass
        // as "none".
        int flattenCase = -1;
        EXPECT_EQ(Ok(&flattenCase), std::nullopt);
        EXPECT_EQ(flattenCase, c.flattenCase);
        EXPECT_EQ(Questions(), c.flattenCase ? 1u : 0u);
        EXPECT_EQ(LastQuestion(), c.text);
        // Ignore changes nothing.
        EXPECT_EQ(ClearItems(*m_table->GetLayer(2)), c.topClear ? 1u : 0u);
    }
}

TEST_F(SilkCheckTest, FlattenCutsTheClearDataOutInOneUndoStep)
{
    SilkBox(*m_table->GetLayer(2), 50000, 100000, true);
    CLayer& silk = *m_table->GetLayer(2);
    const double image = ImageArea(silk);
    // The clear box lies wholly inside the dark one, so the image is 4e10 - 1e10 = 3e10 square
    // units. The allowance of 1e6 is small against that and leaves room for rounding in the
    // polygon work.
    EXPECT_NEAR(image, 200000.0 * 200000 - 100000.0 * 100000, 1e6);
    // The recorder goes in after the boxes are drawn, so its labels come from the OK alone.
    UndoLabels undo;
    HeadlessUiPort().PushAnswer(IdYes);  // Flatten
    EXPECT_EQ(Ok(), std::nullopt);
    size_t items = 0;
    EXPECT_EQ(ClearItems(silk, &items), 0u);
    // How many pieces the flatten leaves is open: the test asks for at least one dark item, and
    // the area check below ties the pieces to the former image.
    EXPECT_GE(items, 1u);
    EXPECT_NEAR(ImageArea(silk), image, 1e6);
    EXPECT_EQ(undo.labels, std::vector<std::string>{"Flatten silkscreen"});
    // The bottom silk, without clear data, is left as it was.
    EXPECT_EQ(ClearItems(*m_table->GetLayer(3), &items), 0u);
    EXPECT_EQ(items, 1u);
}

TEST_F(SilkCheckTest, CancelRefusesWithoutAWarning)
{
    SilkBox(*m_table->GetLayer(2), 50000, 100000, true);
    HeadlessUiPort().PushAnswer(IdCancel);
    // Cancel comes back as an empty string, not as nullopt. nullopt means OK went through, and an
    // empty refusal means the window stays without having anything to report.
    EXPECT_EQ(Ok(), std::string());
    EXPECT_EQ(ClearItems(*m_table->GetLayer(2)), 1u);
    // The headless loop shows no "Warning" for it and ends on its next round's Cancel.
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdCancel);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    int rounds = 0;
    // The callback answers true for OK in round 1 and false for Cancel in round 2. Round 1 ends in
    // the cancelled question, so the loop has to go on to round 2, and it returns false there.
    EXPECT_FALSE(RunPartIdDialog(model, [&](CPartIdDialogModel& m) {
        m.SetTwoPin(true);
        m.SetSilk(true);
        return ++rounds == 1;
    }));
    for (const HeadlessMessageRecord& m : HeadlessUiPort().Messages())
        EXPECT_NE(m.request.caption, "Warning");
}

// The rows form one sequence and must keep their order, since each depends on the answer
// remembered by those before. A ticked Cancel is repeated unasked; Shift brings the question back;
// a ticked Ignore then takes Cancel's place; an unticked answer under Shift ends the repeating, so
// the last row is asked again without Shift.
TEST_F(SilkCheckTest, TheTickedBoxRepeatsTheAnswerUntilShiftIsHeld)
{
    SilkBox(*m_table->GetLayer(2), 50000, 100000, true);
    pxtest::HeldModifierKeys keys;
    struct Case {
        const char* name;
        unsigned held;
        std::optional<std::pair<int, bool>> answer;  // the button pressed and the box, when asked
        // Kept apart from result, because a repeated Cancel gives the same empty string as a
        // pressed one. The number of questions is what tells them apart.
        bool asked;
        std::optional<std::string> result;
    } cases[] = {
        {"asked, Cancel ticked", 0, std::make_pair(int(IdCancel), true), true, std::string()},
        {"Cancel repeated", 0, std::nullopt, false, std::string()},
        {"Cancel repeated again", 0, std::nullopt, false, std::string()},
        {"Shift: asked, Ignore ticked", kHotKeyShift, std::make_pair(int(IdNo), true), true, std::nullopt},
        {"Ignore repeated", 0, std::nullopt, false, std::nullopt},
        {"Shift: asked, Ignore unticked", kHotKeyShift, std::make_pair(int(IdNo), false), true, std::nullopt},
        {"unticked: asked", 0, std::make_pair(int(IdNo), false), true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessUiPort().Clear();
        keys.held = c.held;
        // An answer is queued just for the rows that expect the question. The second argument is
        // the state of the box in the message.
        if (c.answer)
            HeadlessUiPort().PushAnswer(c.answer->first, c.answer->second);
        EXPECT_EQ(Ok(), c.result);
        EXPECT_EQ(Questions(), c.asked ? 1u : 0u);
    }
}

TEST_F(PartIdDialogTest, Refusals)
{
    struct Case {
        const char* what;
        bool top, bottom, twoPin, silk;
        const char* tolerance;
        PartIdMode mode;
        const char* refusal;
    };
    // Each row breaks one condition and keeps the others satisfied, so the text shows which check
    // spoke. In the second row both sides are ticked and the bottom has its layer, which leaves
    // the missing top layer as the reason.
    const Case cases[] = {
        {"no side", false, false, false, false, "0.001", PartIdMode::Package, "At least one Electrical layer must be selected."},
        {"top without its layer", true, true, false, false, "0.001", PartIdMode::Package,
         "Processing top layers is selected but no top Electrical layer is specified."},
        {"silk without its layers", false, true, true, true, "0.001", PartIdMode::Package,
         "Checking silk layers for 2 pin part orientation is selected but no silk layers are specified."},
        {"empty library", false, true, false, false, "0.001", PartIdMode::Library,
         "A Footprint library must be loaded before parts can be identified."},
        {"zero tolerance", false, true, false, false, "0", PartIdMode::Package, "The tolerance must be greater than zero."},
        {"negative tolerance", false, true, false, false, "-0.001", PartIdMode::Package,
         "The tolerance must be greater than zero."},
        {"letters", false, true, false, false, "abc", PartIdMode::Package, "The tolerance must be greater than zero."},
        {"smallest tolerance", false, true, false, false, "0.000001", PartIdMode::Package, nullptr},
    };
    // Only the bottom layer exists here, so a ticked bottom is valid in the rows and a ticked top
    // is not.
    Typed(1, LT_BOTTOM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPartIdDialogModel model(c.mode, *m_table);
        model.Open();
        // The boxes are set after Open, which would otherwise overwrite them with what the layers'
        // types suggest.
        model.top = c.top;
        model.bottom = c.bottom;
        model.SetTwoPin(c.twoPin);
        model.SetSilk(c.silk);
        model.toleranceText = c.tolerance;
        const auto refusal = model.Ok();
        if (c.refusal)
            EXPECT_EQ(refusal, std::optional<std::string>(c.refusal));
        else
            EXPECT_EQ(refusal, std::nullopt);
    }
    // The bottom side without a layer of its own.
    m_table->GetLayer(1)->Type = LT_UNDEFINED;
    // With a typed top layer Open ticks the top side and fills its slot, so the bottom side set by
    // hand is the one thing left to refuse.
    Typed(0, LT_TOP);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    model.bottom = true;
    EXPECT_EQ(model.Ok(), std::optional<std::string>(
                              "Processing bottom layers is selected but no bottom Electrical layer is specified."));
}

// Follows two untyped layers from the slots into the layer table. OK gives a layer the type of the
// slot it was put in, and a window opened later then finds it as a typed layer and fixes the slot.
TEST_F(PartIdDialogTest, OtherLayersAreRetypedAtOk)
{
    Data(2);
    Data(3);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    EXPECT_FALSE(model.top);
    EXPECT_FALSE(model.bottom);
    EXPECT_EQ(model.layerSlots[kSlotTop].text, "None");
    EXPECT_EQ(model.Ok(), std::optional<std::string>("At least one Electrical layer must be selected."));
    // The same layer in two layerSlots stays in the one chosen last.
    EXPECT_EQ(model.TypeSlot(kSlotTop, "3"), std::nullopt);
    EXPECT_EQ(model.TypeSlot(kSlotBottom, "3"), std::nullopt);
    EXPECT_EQ(model.layerSlots[kSlotTop].text, "None");
    EXPECT_EQ(model.layerSlots[kSlotBottom].text, "3");
    // The bottom slot gave up nothing here, as it holds "3" and the top takes "4". Picking 3 for
    // the bottom next moves that layer over and empties the top, and picking 2 for the top leaves
    // 3 and 4 as the final pair.
    model.PickSlot(kSlotTop, 3);
    EXPECT_EQ(model.layerSlots[kSlotTop].text, "4");
    model.PickSlot(kSlotBottom, 3);
    EXPECT_EQ(model.layerSlots[kSlotTop].text, "None");
    model.PickSlot(kSlotTop, 2);
    model.top = model.bottom = true;
    ASSERT_EQ(model.Ok(), std::nullopt);
    EXPECT_EQ(m_table->GetLayer(2)->Type, LT_TOP);
    EXPECT_EQ(m_table->GetLayer(3)->Type, LT_BOTTOM);
    // A second model is needed to see the effect, because the slots are derived from the types on
    // Open.
    CPartIdDialogModel again(PartIdMode::Package, *m_table);
    again.Open();
    EXPECT_TRUE(again.layerSlots[kSlotTop].fixed);
    EXPECT_EQ(again.layerSlots[kSlotTop].text, "3");
}

TEST_F(PartIdDialogTest, TypedLayersAreChecked)
{
    // Shown numbers in the cases below: "3" is an Other layer with data, "4" has data but is top
    // silk, and "5" is an Other layer without data.
    Data(2);
    Typed(3, LT_SILK_TOP);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    struct Case {
        int slot;
        const char* text;
        std::optional<std::string> refusal;
        const char* shown;
    };
    // "0" and "x" name no layer and count as None without a refusal. The refused texts leave the
    // slot at "None" as well, so the returned refusal is what sets them apart.
    const Case cases[] = {
        {kSlotTop, "5", std::string("Specified layer must have data."), "None"},
        {kSlotTop, "4", std::string("Specified layer must be of type 'Other'."), "None"},
        {kSlotTop, "0", std::nullopt, "None"},
        {kSlotTop, "x", std::nullopt, "None"},
        {kSlotTop, "3", std::nullopt, "3"},
        {kSlotTopPaste, "5", std::nullopt, "5"},  // a paste slot takes an empty layer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.TypeSlot(c.slot, c.text), c.refusal) << c.text;
        EXPECT_EQ(model.layerSlots[static_cast<size_t>(c.slot)].text, c.shown) << c.text;
    }
    // The slot already holds layer 2 from the loop, and its own layer is still offered. The -1 at
    // the end is the choice None.
    const std::vector<int> choices = model.PickChoices(kSlotTop);
    EXPECT_EQ(choices, (std::vector<int>{2, -1}));
    EXPECT_EQ(model.PickChoices(kSlotTopPaste).front(), 0);  // empty Other layers too
}

TEST_F(PartIdDialogTest, TwoPinControls)
{
    Typed(0, LT_TOP);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    EXPECT_FALSE(model.SilkCheckEnabled());
    // Without the two-pin check the call is ignored; the box does not stay on in wait for a later
    // SetTwoPin.
    model.SetSilk(true);
    EXPECT_FALSE(model.silk);
    model.SetTwoPin(true);
    model.SetSilk(true);
    EXPECT_TRUE(model.silk);
    EXPECT_TRUE(model.SlotEnabled(kSlotSilkTop));
    // Turning the two-pin check off also clears silk and closes the silk slot, so silk cannot stay
    // on by itself.
    model.SetTwoPin(false);
    EXPECT_FALSE(model.silk);
    EXPECT_FALSE(model.SlotEnabled(kSlotSilkTop));
    // The setting must be in place before the window opens. It ticks the box and then holds it:
    // SetTwoPin(false) has no effect on the forced model.
    AppSettings().PutInt(kPartIdSection, "Force 2 Pin Check", 1);
    CPartIdDialogModel forced(PartIdMode::Package, *m_table);
    forced.Open();
    EXPECT_TRUE(forced.twoPin);
    forced.SetTwoPin(false);
    EXPECT_TRUE(forced.twoPin);
}

TEST_F(PartIdDialogTest, TypedToleranceLastsForTheRunOnly)
{
    Typed(0, LT_TOP);
    {
        CPartIdDialogModel model(PartIdMode::Package, *m_table);
        model.Open();
        EXPECT_EQ(model.toleranceText, "0.001000");
        // The text is replaced after Open, which fills in the default with six decimals.
        model.toleranceText = "0.002";
        model.noPrompts = true;
        ASSERT_EQ(model.Ok(), std::nullopt);
        // The run works in whole database units: 0.002 x 2,540,000 = 5080.
        EXPECT_EQ(model.RunSettings().tolerance, 5080);
    }
    // The two values are kept in different ways. The tolerance reaches the next window through the
    // session and leaves no settings entry, while the no-prompts flag is written under the mode's
    // own key.
    EXPECT_FALSE(AppSettings().HasEntry(kPartIdSection, "Package Tolerance"));
    EXPECT_EQ(AppSettings().GetInt(kPartIdSection, "Package No Prompts", 0), 1);
    CPartIdDialogModel again(PartIdMode::Package, *m_table);
    again.Open();
    EXPECT_EQ(again.toleranceText, "0.002000");
    EXPECT_TRUE(again.noPrompts);
    // Resetting the session drops the remembered 0.002, and the next window is back at the
    // default.
    ResetSession();
    CPartIdDialogModel fresh(PartIdMode::Package, *m_table);
    fresh.Open();
    EXPECT_EQ(fresh.toleranceText, "0.001000");
}

// "Report unidentified pads" reaches the run and is kept per mode under "<mode> Find Non-Part Pads".
TEST_F(PartIdDialogTest, ReportUnidentifiedPadsReachesTheRunAndIsKeptPerMode)
{
    Typed(0, LT_TOP);
    GetFootPrintLibrary(*m_table).NewFootPrint();  // the library run needs one
    const std::pair<PartIdMode, const char*> modes[] = {
        {PartIdMode::Library, "Library Find Non-Part Pads"},
        {PartIdMode::Package, "Package Find Non-Part Pads"},
        {PartIdMode::Select, "Select Find Non-Part Pads"},
    };
    for (const auto& [mode, key] : modes) {
        // True runs before false, so the second round has to overwrite a stored 1 with 0 and not
        // merely leave the entry out.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << key << " " << on);
            CPartIdDialogModel model(mode, *m_table);
            model.Open();
            model.reportPads = on;
            ASSERT_EQ(model.Ok(), std::nullopt);
            EXPECT_EQ(model.RunSettings().reportUnidentifiedPads, on);
            // The default of -1 tells a missing entry from a stored 0.
            EXPECT_EQ(AppSettings().GetInt(kPartIdSection, key, -1), on ? 1 : 0);
            CPartIdDialogModel again(mode, *m_table);
            again.Open();
            EXPECT_EQ(again.reportPads, on);
        }
    }
}

// The window's buttons as a script answers them: the paste options it leaves, a library it loads.
class ScriptedWindowServices final : public IPartIdWindowServices {
public:
    bool ChoosePasteOptions(CLayerTable&, bool topHasLayer, bool bottomHasLayer, tagPASTEGENERATION& options) override
    {
        // The sides are noted before the answer is looked at, so a test can read them after a
        // cancelled window too.
        sides = {topHasLayer, bottomHasLayer};
        // Without an answer this is a Cancel, and the caller's options stay as they were passed
        // in.
        if (!answer)
            return false;
        options = *answer;
        return true;
    }
    bool LoadFootprintLibrary(CLayerTable& design) override
    {
        if (!loads)
            return false;
        CFootPrintLibrary& library = GetFootPrintLibrary(design);
        // The footprints are left unselected on purpose of the check: when a test finds them
        // selected after LoadLibrary, the model did it and not this service.
        library.NewFootPrint()->selected = 0;
        library.NewFootPrint()->selected = 0;
        return true;
    }
    // Counts the calls and reports success, since the count is at least 1 once it has been raised.
    bool SelectFootprints(CLayerTable&) override { return ++selections > 0; }
    std::optional<tagPASTEGENERATION> answer;
    std::pair<bool, bool> sides{false, false};
    bool loads = true;
    int selections = 0;
};

class PartIdPasteTest : public PartIdDialogTest {
protected:
    void SetUp() override
    {
        PartIdDialogTest::SetUp();
        InstallPartIdWindowServices(&m_services);
        Typed(0, LT_TOP);
        Typed(1, LT_BOTTOM);
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is taken back before the
        // fixture goes; the next test would otherwise reach a destroyed object.
        InstallPartIdWindowServices(nullptr);
        PartIdDialogTest::TearDown();
    }
    CFootPrintLibrary& Library() { return GetFootPrintLibrary(*m_table); }
    void AddShapeSet(const char* name) { Library().shapeSets.push_back(std::make_unique<CStencilShapeSet>(name)); }
    ScriptedWindowServices m_services;
};

TEST_F(PartIdPasteTest, GeneratePasteIsTheLibraryModesAndTurnsThePasteSlotsToNew)
{
    // Outside library mode the setter is ignored as well as the control being off, so a direct
    // call cannot switch paste generation on.
    for (const PartIdMode mode : {PartIdMode::Package, PartIdMode::Select}) {
        CPartIdDialogModel model(mode, *m_table);
        model.Open();
        EXPECT_FALSE(model.GeneratePasteEnabled());
        model.SetGeneratePaste(true);
        EXPECT_FALSE(model.generatePaste);
        EXPECT_FALSE(model.PasteOptionsEnabled());
    }
    // A type is enough for the bottom paste slot; the layer has no data. That slot keeps "4"
    // throughout, while the top one, without a layer, changes between "None" and "New".
    m_table->GetLayer(3)->Type = LT_PASTE_BOT;  // the bottom's paste slot has its layer
    CPartIdDialogModel model(PartIdMode::Library, *m_table);
    model.Open();
    EXPECT_TRUE(model.GeneratePasteEnabled());
    EXPECT_FALSE(model.PasteOptionsEnabled());
    EXPECT_FALSE(model.ChoosePasteOptions());
    EXPECT_EQ(model.layerSlots[kSlotTopPaste].text, "None");
    model.SetGeneratePaste(true);
    EXPECT_TRUE(model.PasteOptionsEnabled());
    EXPECT_EQ(model.layerSlots[kSlotTopPaste].text, "New");
    EXPECT_EQ(model.layerSlots[kSlotBottomPaste].text, "4");
    // While paste is generated an empty paste slot means a new layer, so picking None gives "New"
    // again. Switching generation off turns "New" back into "None".
    model.PickSlot(kSlotTopPaste, -1);
    EXPECT_EQ(model.layerSlots[kSlotTopPaste].text, "New");
    model.SetGeneratePaste(false);
    EXPECT_EQ(model.layerSlots[kSlotTopPaste].text, "None");
    EXPECT_EQ(model.layerSlots[kSlotBottomPaste].text, "4");
}

TEST_F(PartIdPasteTest, OkTakesTheShapeSetOrRefusesWithItsReason)
{
    // Without a footprint OK would refuse for the empty library before the shape set could matter.
    Library().NewFootPrint();
    const STRID s1 = StringId("S1"), gone = StringId("Gone");
    tagPASTEGENERATION none;
    none.ShapeSet = 0;
    tagPASTEGENERATION other;
    other.ShapeSet = gone;
    tagPASTEGENERATION chosen;
    chosen.ShapeSet = s1;
    // PasteBot off marks the chosen options. The stored ones below have the top off instead, so
    // the two results can be told apart by which side is left.
    chosen.PasteBot = false;
    // Two paths lead to a shape set. Untouched options fall back from the stored name to the
    // library's first set, so "Gone" still yields S1. Options left by the paste window are taken
    // as they are: a set of 0 or one the library lacks is refused, even though S1 is there to fall
    // back on.
    struct Case {
        const char* what;
        bool shapeSet;  // the library has "S1"
        const char* stored;  // "Stencil Shape Set:" of the settings
        const tagPASTEGENERATION* answer;  // "Paste Options..." left these; null: not pressed
        const char* refusal;
        STRID taken;
    } cases[] = {
        {"no set anywhere", false, "", nullptr, "Shape set not defined for paste generation, cannot generate paste.", 0},
        {"the stored set", true, "S1", nullptr, nullptr, s1},
        {"a stored set the library lacks: its first", true, "Gone", nullptr, nullptr, s1},
        {"none stored: its first", true, "", nullptr, nullptr, s1},
        {"chosen none", true, "S1", &none,
         "Shape set not defined for paste generation, use \"Paste Options...\" to update.", 0},
        {"chosen one the library lacks", true, "S1", &other,
         "Shape set not defined in current library for paste generation, use \"Paste Options...\" to update.", 0},
        {"chosen", false, "", &chosen, "Shape set not defined in current library for paste generation, use "
                                       "\"Paste Options...\" to update.", 0},
        {"chosen, in the library", true, "", &chosen, nullptr, s1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Library().shapeSets.clear();
        if (c.shapeSet)
            AddShapeSet("S1");
        AppSettings().PutString("Settings", "Stencil Shape Set:", c.stored);
        AppSettings().PutInt("Paste Generation", "Paste Top", 0);
        // The options outlive the model, so each case begins from fresh ones and cannot pass on
        // the shape set taken by the case before.
        SetPartIdPasteOptions(tagPASTEGENERATION{});
        CPartIdDialogModel model(PartIdMode::Library, *m_table);
        model.Open();
        model.SetGeneratePaste(true);
        if (c.answer) {
            m_services.answer = *c.answer;
            ASSERT_TRUE(model.ChoosePasteOptions());
            EXPECT_TRUE(model.PasteOptionsChosen());
        }
        const std::optional<std::string> refusal = model.Ok();
        if (c.refusal) {
            EXPECT_EQ(refusal, std::optional<std::string>(c.refusal));
            // Nothing was taken on a refusal, so the 0 in those rows is not compared.
            continue;
        }
        ASSERT_EQ(refusal, std::nullopt);
        EXPECT_TRUE(model.RunSettings().generatePaste);
        EXPECT_EQ(PartIdPasteOptions().ShapeSet, c.taken);
        // Chosen options are the run's; else the stored ones (here "Paste Top" 0).
        EXPECT_EQ(PartIdPasteOptions().PasteTop, c.answer != nullptr);
        EXPECT_EQ(PartIdPasteOptions().PasteBot, c.answer == nullptr);
    }
}

TEST_F(PartIdPasteTest, GeneratePasteOffLeavesTheOptionsAndIsKeptPerMode)
{
    Library().NewFootPrint();
    AddShapeSet("S1");
    tagPASTEGENERATION before;
    before.ShapeSet = StringId("Before");
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Set again in each round, because the round with paste on replaces "Before" with S1. With
        // paste off OK must leave "Before" standing.
        SetPartIdPasteOptions(before);
        CPartIdDialogModel model(PartIdMode::Library, *m_table);
        model.Open();
        model.SetGeneratePaste(on);
        ASSERT_EQ(model.Ok(), std::nullopt);
        EXPECT_EQ(model.RunSettings().generatePaste, on);
        EXPECT_EQ(AppSettings().GetInt(kPartIdSection, "Library Generate Paste", -1), on ? 1 : 0);
        EXPECT_EQ(PartIdPasteOptions().ShapeSet, StringId(on ? "S1" : "Before"));
        CPartIdDialogModel again(PartIdMode::Library, *m_table);
        again.Open();
        EXPECT_EQ(again.generatePaste, on);
        EXPECT_EQ(again.layerSlots[kSlotTopPaste].text, on ? "New" : "None");
    }
}

// A side has a layer when either its electrical slot or its paste slot holds one. In the last row
// the bottom's electrical slot is emptied, but layer 4 in its paste slot still makes the pair
// true, true.
TEST_F(PartIdPasteTest, PasteOptionsAreToldWhichSidesHaveALayer)
{
    struct Case {
        const char* what;
        bool top, bottom;  // slot 0 and slot 2 keep their layers
        int topPaste, bottomPaste;  // layers picked into the modified slots, -1 none
        std::pair<bool, bool> sides;
    } cases[] = {
        {"both electrical", true, true, -1, -1, {true, true}},
        {"top only", true, false, -1, -1, {true, false}},
        {"bottom by its modified slot", true, false, -1, 4, {true, true}},
    };
    m_table->GetLayer(4)->Type = LT_UNDEFINED;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPartIdDialogModel model(PartIdMode::Library, *m_table);
        model.Open();
        model.SetGeneratePaste(true);
        if (!c.top)
            model.SetSlotLayer(kSlotTop, -1);
        if (!c.bottom)
            model.SetSlotLayer(kSlotBottom, -1);
        model.PickSlot(kSlotTopPaste, c.topPaste);
        model.PickSlot(kSlotBottomPaste, c.bottomPaste);
        // With no answer the service cancels, so the options do not count as chosen, yet the sides
        // it was told are there to compare.
        m_services.answer.reset();
        EXPECT_FALSE(model.ChoosePasteOptions()) << "cancelled";
        EXPECT_FALSE(model.PasteOptionsChosen());
        EXPECT_EQ(m_services.sides, c.sides);
    }
}

TEST_F(PartIdPasteTest, LoadLibrarySelectsEveryFootprintAndEnablesSelectFootprints)
{
    CPartIdDialogModel model(PartIdMode::Library, *m_table);
    model.Open();
    EXPECT_FALSE(model.SelectFootprintsEnabled());
    // The call is turned down before it reaches the service. That is why the count further down is
    // 1 and not 2.
    EXPECT_FALSE(model.SelectFootprints());
    m_services.loads = false;
    EXPECT_FALSE(model.LoadLibrary());
    m_services.loads = true;
    ASSERT_TRUE(model.LoadLibrary());
    ASSERT_EQ(Library().footprints.size(), 2u);
    for (const auto& fp : Library().footprints)
        EXPECT_EQ(fp->selected, 1);
    EXPECT_TRUE(model.SelectFootprintsEnabled());
    EXPECT_TRUE(model.SelectFootprints());
    EXPECT_EQ(m_services.selections, 1);
    // The library is filled by now and the service would load, so the refusals here come from the
    // mode alone.
    CPartIdDialogModel package(PartIdMode::Package, *m_table);
    package.Open();
    EXPECT_FALSE(package.SelectFootprintsEnabled());
    EXPECT_FALSE(package.LoadLibrary());
}

TEST_F(PartIdDialogTest, SaveToRegistryZeroWritesNothing)
{
    Typed(0, LT_TOP);
    AppSettings().PutInt(kPartIdSection, "Package Save To Registry", 0);
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    model.noPrompts = true;
    // OK succeeds and the flag is kept in the mode's record for the session; just the settings
    // entry is left out.
    ASSERT_EQ(model.Ok(), std::nullopt);
    EXPECT_FALSE(AppSettings().HasEntry(kPartIdSection, "Package No Prompts"));
    EXPECT_TRUE(PartIdRecord(PartIdMode::Package).noPrompts);
}

TEST_F(PartIdDialogTest, HeadlessLoopEndsOnCancelAfterItsRounds)
{
    CPartIdDialogModel model(PartIdMode::Package, *m_table);
    model.Open();
    pxtest::TakeShownTexts();
    int rounds = 0;
    // The callback says OK each time without changing anything. Each of the 3 rounds is refused
    // and shows one warning, and the limit then ends the loop as a Cancel.
    EXPECT_FALSE(RunPartIdDialog(model, [&](CPartIdDialogModel&) {
        ++rounds;
        return true;
    }, 3));
    EXPECT_EQ(rounds, 3);
    const auto boxes = pxtest::ShownBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Warning: At least one Electrical layer must be selected.");
    // An answer that fixes the window passes on the next round.
    Data(4);
    rounds = 0;
    EXPECT_TRUE(RunPartIdDialog(model, [&](CPartIdDialogModel& m) {
        // Round 1 is refused once more; round 2 puts layer 4, shown as "5", into the top slot and
        // ticks the side, so OK passes and the loop ends with true.
        if (++rounds == 2) {
            m.TypeSlot(kSlotTop, "5");
            m.top = true;
        }
        return true;
    }));
    EXPECT_EQ(rounds, 2);
}

// Rows and lines are numbered apart. The heading line and the line of unknown type stay in
// set.lines but get no row, so row 0 is lines[1], row 1 is lines[2] and row 2 is lines[3].
TEST_F(PartIdDialogTest, PackageSelection)
{
    PackageDefinitionSet set;
    ReadPackageDefinitionText(set, "# head\nQFP-10,3,40,10,,20,12,50\nQFP-9,3,36,9,,20,12,50\nBGA,4\nbad,9\n");
    CSelectPackageDefsModel model(set.lines);
    ASSERT_EQ(model.RowCount(), 3);
    EXPECT_EQ(model.Text(0, 0), "QFP-10");
    EXPECT_EQ(model.Text(0, 1), "3 (Quad)");
    EXPECT_EQ(model.Text(0, 2), "40");
    // The empty field after 10 keeps its place: QFP-10, 3, 40, 10, empty, 20, 12, 50 puts 50 in
    // column 7.
    EXPECT_EQ(model.Text(0, 7), "50");
    EXPECT_EQ(model.Text(2, 1), "4 (BGA)");
    // The packages start out selected, so the button first offers to take them all back.
    EXPECT_EQ(model.ButtonText(), "Un-Select All");
    model.PressButton();
    EXPECT_EQ(model.ButtonText(), "Select All");
    EXPECT_EQ(model.Ok(), std::optional<std::string>("At least one package must be selected."));
    EXPECT_TRUE(set.lines[1].selected);  // a refused OK changes nothing
    // Numbers inside names sort by value, which puts QFP-9 before QFP-10; plain text order would
    // do the opposite. Sorting by the same column again reverses the rows.
    model.SortBy(0);
    EXPECT_EQ(model.Text(0, 0), "BGA");
    EXPECT_EQ(model.Text(1, 0), "QFP-9");
    EXPECT_EQ(model.Text(2, 0), "QFP-10");
    model.SortBy(0);
    EXPECT_EQ(model.Text(0, 0), "QFP-10");
    // Toggle takes the row as now sorted. Row 0 is QFP-10, and after the button had cleared all
    // rows it is the one selected, so OK writes true to lines[1] and false to the other two.
    model.Toggle(0);
    ASSERT_EQ(model.Ok({10, 20, 300, 200}, std::vector<int>(11, 50)), std::nullopt);
    EXPECT_TRUE(set.lines[1].selected);
    EXPECT_FALSE(set.lines[2].selected);
    EXPECT_FALSE(set.lines[3].selected);
    EXPECT_EQ(CSelectPackageDefsModel::StoredPlacement(), (std::optional<std::array<int, 4>>{{10, 20, 300, 200}}));
    // The stored widths are numbered from 1, so the last of the 11 values passed to OK is found
    // under 11.
    EXPECT_EQ(AppSettings().GetInt(kPartIdSection, "PackDefSelColumnWidth 11", 0), 50);
}

}  // namespace partiddlg_test
