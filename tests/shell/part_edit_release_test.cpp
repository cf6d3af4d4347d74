// Edits that change a part's pads release the part first, with the program's own part links: a
// move or a turn takes the part along and gives it its pads back, a deleted pad unassociates it,
// deleting its instance or clearing its copper layer lets it go, and the no-undo question is asked
// only outside a macro.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartAssociation.h"
#include "assembly/parts/PartLinksProvider.h"
#include "assembly/parts/PartUnassociation.h"
#include "commands/add/MoveItems.h"
#include "commands/edit/Erase.h"
#include "commands/edit/Rotate.h"
#include "commands/edit/Undo.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

// Builds a small design by hand and checks how edits to flashes act on the part that owns them.
// The helpers lay pads on the copper and paste layers, read a part record, register it and
// associate it, so that tests start from a part that holds its pads. A test then queues an answer
// for the question box, runs an edit, and compares the part's state, location and pin ids, the
// flashes' part ids and the logged boxes. The answers have to be queued before the edit that asks.
// The design environment, the aperture list and the list of released parts are reached through
// global functions, so order matters within a test.
constexpr int kX = 50000, kY = 50000;

// Keeps one design per test with layer 0 as top copper and layer 1 as top paste. Tests that loop
// over cases call TearDown and then SetUp themselves, which swaps the design in mid-test: pointers
// to parts, flashes or layers taken before that must not be used afterwards.
class PartEditReleaseTest : public shelltest::PortsDesignTest {
protected:
    PartEditReleaseTest() : shelltest::PortsDesignTest("parteditrelease") {}
    // The base SetUp has to run first, because the apertures and the layer table used here come
    // from it. Aperture 10 must exist before a flash is made, since Flash draws with that code.
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        m_apertures->SetShape(10, ApShapeRound, 1000, 1000, ApTypeSMT, -1);
        SetDesignApertureList(m_apertures.get());
        SetCurrentLayerTable(m_table.get());
        m_top = m_table->GetLayer(0);
        m_top->Type = LT_TOP;
        m_paste = m_table->GetLayer(1);
        m_paste->Type = LT_PASTE_TOP;
    }
    // The macro flag lives in the global environment, so a test that sets it would otherwise
    // silence the question in the next one. The global aperture list is unhooked before the base
    // class takes the fixture down.
    void TearDown() override
    {
        GetDesignEnv().MacroRunning = 0;
        SetDesignApertureList(nullptr);
        PortsDesignTest::TearDown();
    }

    // The local flash ends with this function, so the pointer handed back is the layer's item,
    // looked up again by position. Two flashes at one point would make that lookup ambiguous; the
    // tests keep their points distinct within a layer.
    CDbFlash* Flash(CLayer* layer, int x, int y)
    {
        CDbFlash flash(TPt<int>(x, y), 10);
        EXPECT_TRUE(layer->AddItem(&flash, 0, false, false));
        return FlashAt(layer, x, y);
    }
    // Walks the layer's own browse position from the start and stops at the first flash whose
    // centre matches exactly; null means there is none. It resets that position, so it must not be
    // called inside another browse of the same layer.
    static CDbFlash* FlashAt(CLayer* layer, int x, int y)
    {
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            if (item->GetType() == ITEM_FLASH && static_cast<CDbFlash*>(item)->GetLocation() == TPt<int>(x, y))
                return static_cast<CDbFlash*>(item);
        return nullptr;
    }
    // Gathers the pointers before an edit begins, so the edit does not run while the layer is
    // being browsed.
    static std::vector<CDbItem*> Items(CLayer* layer)
    {
        std::vector<CDbItem*> items;
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            items.push_back(item);
        return items;
    }
    // A two-pin part at (kX, kY), pins 10000 apart, associated with its copper pads (and paste
    // pads when asked) through the association command.
    uint32_t Footprint(bool through = false)
    {
        // Adds a footprint to the table's library and returns the number the library gave it,
        // which a part needs as its FootPrintId. The pins lie at -5000 and 5000 around the origin,
        // so a part at 50000 expects its pads at x 45000 and 55000.
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = through ? "DIP2" : "R0805";
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        // A surface footprint keeps the mount type a new pin starts with; the through-hole one
        // sets it on both pins.
        for (CPin& p : pins)
            p.mountType = through ? PIN_MOUNT_THROUGH : p.mountType;
        fp->SetPins(std::move(pins));
        return library.AddFootPrint(std::move(fp))->number;
    }
    // The order matters: the footprint comes first because the record quotes its number, and the
    // flashes must lie in place before the association looks for them. With paste the part ends up
    // with four pads, without it with two.
    CPartBlock* AssociatedPart(bool paste)
    {
        const uint32_t number = Footprint();
        for (int x : {kX - 5000, kX + 5000}) {
            Flash(m_top, x, kY);
            if (paste)
                Flash(m_paste, x, kY);
        }
        auto* part = new CPartBlock(m_table.get());
        // The record is read in hexadecimal where the location is concerned: C350 is 50000, the
        // same point as kX, kY. It starts as unassociated so that the association command has work
        // to do, and the name R7 is what the fiducial test refers to.
        const std::vector<std::string> lines = {"Id 7", "FootPrintId " + std::to_string(number), "RefDes R7",
                                                "Location C350 C350", "Unassociated Y", "$End"};
        std::size_t next = 0;
        // Hands out one line per call and returns false once the list is used up, so a reader that
        // runs past $End meets the end of input.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_table->RegisterBlock(part);
        CDbInstance instance(part);
        m_table->AddInstanceItem(part, instance);
        AssociationCounts counts;
        AssociateParts(*m_table, &counts);
        // Checked here so that a test does not go on with a part that never got its pads; its
        // later expectations would then fail for the wrong reason.
        EXPECT_EQ(counts.associated, 1);
        EXPECT_FALSE(part->Unassociated);
        return part;
    }
    // Takes the top copper slot of each pin in pin order, so comparing two results shows both that
    // the flashes are the same and that they have not changed pins. It says nothing about a part
    // on the bottom.
    static std::vector<uint32_t> CopperIds(const CPartBlock& part)
    {
        std::vector<uint32_t> ids;
        for (const tagPARTPIN& pin : part.GetPins())
            ids.push_back(pin.uid[PIN_SLOT_TOP]);
        return ids;
    }
    // Joins caption and text of the logged boxes in the order they appeared. Comparing the whole
    // list also catches a box too many.
    static std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (const auto& m : HeadlessUiPort().Messages())
            captions.push_back(m.request.caption + ": " + m.request.text);
        return captions;
    }

    // Both layers belong to the table and are fetched anew by each SetUp.
    CLayer* m_top = nullptr;
    CLayer* m_paste = nullptr;
};

TEST_F(PartEditReleaseTest, MovingAllPadsTakesThePartAlongWithTheSameFlashes)
{
    CPartBlock* part = AssociatedPart(true);
    const std::vector<uint32_t> before = CopperIds(*part);
    // A zero id means the pin has no pad. Without this check, two lists of zeros would compare
    // equal further down.
    ASSERT_NE(before[0], 0u);
    std::vector<CDbItem*> items = Items(m_top);
    for (CDbItem* item : Items(m_paste))
        items.push_back(item);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    // Copper and paste go in the same move, so the part can find its full set at the new place:
    // pads from x 45000 and 55000 arrive at 46000 and 56000, which are kX - 4000 and kX + 6000
    // below.
    MoveSelectedItems(items, TPt<int>(1000, 0), -1, true, false);

    EXPECT_EQ(Captions(), std::vector<std::string>{"Confirm: Moving parts can NOT be un-done!\nAll existing UNDO "
                                                   "information will be lost!\n\nContinue?"});
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX + 1000, kY));
    EXPECT_EQ(CopperIds(*part), before);
    EXPECT_TRUE(PartsReleasedByEdits().empty());
    EXPECT_EQ(part->PinOffset, -1);
    for (int x : {kX - 4000, kX + 6000}) {
        for (CLayer* layer : {m_top, m_paste}) {
            SCOPED_TRACE(std::to_string(x) + " on " + std::to_string(layer->Type));
            CDbFlash* moved = FlashAt(layer, x, kY);
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved->GetPartId(), part->Id);
        }
    }
    // The paste pads came back as well.
    for (const tagPARTPIN& pin : part->GetPins())
        EXPECT_NE(pin.uid[PIN_SLOT_PASTE_TOP], 0u);
    // The question announced that undo information would be lost, and the accepted move leaves
    // none.
    EXPECT_EQ(GetUndoCount(), 0);
}

TEST_F(PartEditReleaseTest, TheQuestionComesOnlyOutsideAMacroAndNoStopsTheMove)
{
    struct Case {
        const char* name;
        bool macro;
        int answer;
        bool moved;
        size_t boxes;
    };
    // The macro row queues No on purpose: the move must still go through with no box shown, which
    // proves that the answer was not asked for.
    const Case cases[] = {
        {"refused", false, IdNo, false, 1},
        {"agreed", false, IdYes, true, 1},
        {"in a macro", true, IdNo, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once and will run TearDown at the end, so each
        // pass closes the current design before opening a fresh one. The macro flag must be set
        // after this, as TearDown resets it.
        TearDown();
        SetUp();
        CPartBlock* part = AssociatedPart(false);
        GetDesignEnv().MacroRunning = c.macro ? 1 : 0;
        HeadlessUiPort().Clear();
        HeadlessUiPort().PushAnswer(c.answer);
        MoveSelectedItems(Items(m_top), TPt<int>(1000, 0), -1, false, false);
        EXPECT_EQ(HeadlessUiPort().Messages().size(), c.boxes);
        EXPECT_EQ(FlashAt(m_top, kX - 4000, kY) != nullptr, c.moved);
        EXPECT_FALSE(part->Unassociated);
        EXPECT_EQ(part->Location, TPt<int>(c.moved ? kX + 1000 : kX, kY));
    }
}

TEST_F(PartEditReleaseTest, APartThatCannotFollowStaysWhereItWasAndIsCounted)
{
    CPartBlock* part = AssociatedPart(false);
    // Pin 2's pad is deleted: the part is released and its pins are freed.
    HeadlessUiPort().PushAnswer(IdOk);
    // With no paste in this design, the deleted flash was pin 2's last pad, so the other pad is
    // freed too and the part keeps its place with no pins held.
    ASSERT_TRUE(DeleteOneItem(*m_top, *FlashAt(m_top, kX + 5000, kY)));
    ASSERT_TRUE(part->Unassociated);
    // Pin 1's pad moves: the part moves along, finds no pad at pin 2 and goes back.
    HeadlessUiPort().Clear();
    // The pad goes from x 45000 to 46000, which would put the part at 51000 and pin 2 at 56000.
    // Nothing lies there, so the part returns to 50000 while the pad stays moved.
    MoveSelectedItems({FlashAt(m_top, kX - 5000, kY)}, TPt<int>(1000, 0), -1, false, false);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
    EXPECT_EQ(PartsReleasedByEdits(), std::vector<int32_t>{part->Id});
    EXPECT_EQ(PartLinks().CountUnassociatedParts(m_table.get()), 1);
    // The pad was free already: no question, only the warning.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Warning: Move flashes caused 1 part to become unassociated."});
    EXPECT_EQ(FlashAt(m_top, kX - 4000, kY)->GetPartId(), -1);

    // A new pad for pin 2 moved with the part: both are found by position at the moved pins.
    Flash(m_top, kX + 5000, kY);
    // Moving this pad from 55000 to 56000 again suggests 51000 for the part. Now pin 1 finds the
    // flash left at 46000 by the earlier move and pin 2 finds this one, so the part is associated
    // although the two pads moved at different times.
    MoveSelectedItems({FlashAt(m_top, kX + 5000, kY)}, TPt<int>(1000, 0), -1, false, false);
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX + 1000, kY));
    EXPECT_EQ(part->GetPinRecordCount(), 2);
    EXPECT_EQ(FlashAt(m_top, kX + 6000, kY)->GetPartId(), part->Id);
    EXPECT_EQ(FlashAt(m_top, kX - 4000, kY)->GetPartId(), part->Id);
    EXPECT_TRUE(PartsReleasedByEdits().empty());
}

TEST_F(PartEditReleaseTest, DeletingAPadUnassociatesThePartAndTheLastPadFreesThePins)
{
    struct Case {
        const char* name;
        bool paste;
        int pinRecords;
    };
    // Deleting one copper pad releases the part in both rows. The pin records stay, two of them,
    // while the pin still has a paste pad, and drop to none when the copper pad was its last.
    const Case cases[] = {
        {"a paste pad is left", true, 2},
        {"the pin's last pad", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        CPartBlock* part = AssociatedPart(c.paste);
        CDbFlash* pad = FlashAt(m_top, kX + 5000, kY);
        HeadlessUiPort().PushAnswer(IdOk);
        ASSERT_TRUE(DeleteOneItem(*m_top, *pad));
        EXPECT_TRUE(part->Unassociated);
        EXPECT_EQ(part->GetPinRecordCount(), c.pinRecords);
        // The pad of the other pin was not touched by the delete, yet it must lose its part id as
        // well: a released part holds no flash.
        EXPECT_EQ(FlashAt(m_top, kX - 5000, kY)->GetPartId(), -1);
        EXPECT_EQ(PartsReleasedByEdits(), std::vector<int32_t>{part->Id});
    }
}

TEST_F(PartEditReleaseTest, TurningThePadsTurnsThePart)
{
    CPartBlock* part = AssociatedPart(false);
    const std::vector<uint32_t> before = CopperIds(*part);
    GetDesignEnv().Rotate.Degrees = 90.0;
    GetDesignEnv().Rotate.Pivot = 0;
    // Running as a macro keeps the question away, so no answer is queued.
    GetDesignEnv().MacroRunning = 1;
    // The turn is about the part's own location, so the part stays at 50000, 50000 while its pads
    // move from the x axis through that point to the y axis. The return value is the number of
    // items turned.
    ASSERT_EQ(RotateList(*m_table, Items(m_top), TPt<int>(kX, kY), true, false), 2);
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(CopperIds(*part), before);
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
    // Part angles count thousandths of a degree, so the 90.0 degrees set above become 90000.
    // Normalising makes the check independent of whole turns.
    EXPECT_EQ(NormalisePartAngle(part->GetAngle()), 90000);
}

TEST_F(PartEditReleaseTest, ATurnThatFailsLeavesAMirroredPartsAngleAsItWas)
{
    CPartBlock* part = AssociatedPart(false);
    part->Placement.SetMirrorX(true);
    // Read after the mirror is set, so the reference is the angle of the part as it stands when
    // the turn begins.
    const int angle = part->GetAngle();
    GetDesignEnv().Rotate.Degrees = 90.0;
    GetDesignEnv().Rotate.Pivot = 0;
    GetDesignEnv().MacroRunning = 1;
    ASSERT_TRUE(DeleteOneItem(*m_top, *FlashAt(m_top, kX + 5000, kY)));
    ASSERT_TRUE(part->Unassociated);
    // Only pin 1's pad is left to turn. The part cannot find pin 2 at the turned place, so the
    // attempt has to be taken back completely: angle, mirror and location are each compared with
    // their earlier values.
    ASSERT_EQ(RotateList(*m_table, {FlashAt(m_top, kX - 5000, kY)}, TPt<int>(kX, kY), true, false), 1);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_EQ(part->GetAngle(), angle);
    EXPECT_TRUE(part->Placement.GetMirrorX());
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
}

TEST_F(PartEditReleaseTest, AChangeOfOriginTakesEveryPartAlong)
{
    CPartBlock* part = AssociatedPart(true);
    const std::vector<uint32_t> before = CopperIds(*part);
    HeadlessUiPort().PushAnswer(IdYes);
    // The offset is added to the coordinates: the part goes from 50000, 50000 to 49000, 52000, and
    // pin 2's pad from 55000, 50000 to 54000, 52000.
    ChangeOrigin(m_table.get(), TPt<int>(-1000, 2000), true);
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX - 1000, kY + 2000));
    EXPECT_EQ(CopperIds(*part), before);
    EXPECT_EQ(FlashAt(m_top, kX + 4000, kY + 2000)->GetPartId(), part->Id);
    // The log was not cleared before the edit, so this also shows that building the part raised no
    // box.
    EXPECT_EQ(Captions(), std::vector<std::string>{"Confirm: Changing origin parts can NOT be un-done!\nAll "
                                                   "existing UNDO information will be lost!\n\nContinue?"});
}

TEST_F(PartEditReleaseTest, ARefusedChangeOfOriginChangesNothing)
{
    CPartBlock* part = AssociatedPart(false);
    HeadlessUiPort().PushAnswer(IdNo);
    ChangeOrigin(m_table.get(), TPt<int>(-1000, 2000), true);
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
    // Looks at the flashes too, since a refusal must stop the items from moving and not just the
    // part.
    EXPECT_NE(FlashAt(m_top, kX + 5000, kY), nullptr);
}

TEST_F(PartEditReleaseTest, DeletingThePartsInstanceTakesThePartAndFreesItsPads)
{
    CPartBlock* part = AssociatedPart(true);
    // The id is copied now because the part is gone after the delete and its pointer must not be
    // read again.
    const int32_t id = part->Id;
    // A fiducial named after the part loses its name with the part.
    CDbFlash* fiducial = Flash(m_top, 0, 0);
    fiducial->SetPartFiducial("R7");
    // A fiducial of another part, R8, serves as the counterpart: only the name of the deleted part
    // may be cleared.
    CDbFlash* other = Flash(m_top, 1000, 0);
    other->SetPartFiducial("R8");
    ASSERT_EQ(part->GetInstances().size(), 1u);
    CDbItem* instance = part->GetInstances().front();
    ASSERT_TRUE(m_table->GetWorkLayer()->DeleteItem(instance, true, false, false));
    EXPECT_EQ(m_table->FindPartBlock(id), nullptr);
    for (CLayer* layer : {m_top, m_paste})
        for (int x : {kX - 5000, kX + 5000})
            EXPECT_EQ(FlashAt(layer, x, kY)->GetPartId(), -1);
    EXPECT_FALSE(fiducial->IsFiducial());
    EXPECT_TRUE(other->IsFiducial());
    // Undoing the delete brings back an instance of no part, and nothing of the part.
    UndoLast(false);
    EXPECT_EQ(m_table->FindPartBlock(id), nullptr);
    EXPECT_EQ(m_table->CountPartBlocks(), 0);
}

TEST_F(PartEditReleaseTest, ClearingTheCopperLayerReleasesTheSidesParts)
{
    CPartBlock* part = AssociatedPart(true);
    m_top->Clear(false);
    EXPECT_TRUE(part->Unassociated);
    // Unlike deleting a single copper pad, clearing the whole layer leaves no pin records even
    // though the paste flashes are still there; those are freed and stay on their layer.
    EXPECT_EQ(part->GetPinRecordCount(), 0);
    for (int x : {kX - 5000, kX + 5000})
        EXPECT_EQ(FlashAt(m_paste, x, kY)->GetPartId(), -1);
}

TEST_F(PartEditReleaseTest, AligningALayerAsksAndCountsThePartsItReleased)
{
    CPartBlock* part = AssociatedPart(false);
    HeadlessUiPort().PushAnswer(IdNo);
    // The result has three meanings: -1 when the user refuses, 0 when the layer affects no part,
    // and otherwise the number of parts released. A caller must tell -1 from 0, because only the
    // first means stop.
    EXPECT_EQ(PartLinks().PreparePartsForEdit(m_top, "Aligning"), -1);
    EXPECT_FALSE(part->Unassociated);
    // The paste layer holds no pad of a part with copper pads.
    EXPECT_EQ(PartLinks().PreparePartsForEdit(m_paste, "Aligning"), 0);
    HeadlessUiPort().PushAnswer(IdYes);
    EXPECT_EQ(PartLinks().PreparePartsForEdit(m_top, "Aligning"), 1);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_EQ(PartLinks().CountUnassociatedParts(m_table.get()), 1);
}

TEST_F(PartEditReleaseTest, ErasingAWindowOfPadsAsksOnce)
{
    CPartBlock* part = AssociatedPart(false);
    HeadlessUiPort().Clear();
    HeadlessUiPort().PushAnswer(IdYes);
    // A single Yes covers both pads. The result 2 counts the deleted items, not the parts; with
    // both pads gone the part has no pin records left.
    EXPECT_EQ(DeleteWorkList(*m_table, Items(m_top), false), 2);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_EQ(part->GetPinRecordCount(), 0);
    EXPECT_EQ(Captions().size(), 1u);
}

TEST_F(PartEditReleaseTest, WhichLayersAndFlashesReleaseWhichParts)
{
    const uint32_t surface = Footprint(false), through = Footprint(true);
    CLayer* bottom = m_table->GetLayer(2);
    bottom->Type = LT_BOTTOM;
    CLayer* pasteBottom = m_table->GetLayer(3);
    pasteBottom->Type = LT_PASTE_BOT;
    CLayer* drill = m_table->GetLayer(4);
    drill->Type = LT_NC;
    struct Case {
        const char* name;
        bool through;
        bool top;
        bool copperAtPin1;
        CLayer* layer;
        bool affected;
    };
    // A surface part with copper at pin 1 reacts to the copper layer of its own side, and a
    // through-hole part to both copper layers; neither reacts to paste. Without copper at pin 1
    // the side no longer narrows the choice: a top part is affected by the bottom paste and bottom
    // copper layers, but still not by the drill layer.
    const Case cases[] = {
        {"surface top part, Top", false, true, true, m_top, true},
        {"surface top part, Bottom", false, true, true, bottom, false},
        {"surface top part, its paste", false, true, true, m_paste, false},
        {"surface bottom part, Bottom", false, false, true, bottom, true},
        {"surface bottom part, Top", false, false, true, m_top, false},
        {"through-hole part, Top", true, true, true, m_top, true},
        {"through-hole part, Bottom", true, true, true, bottom, true},
        {"through-hole part, paste", true, true, true, m_paste, false},
        {"paste-only part, Paste Bot", false, true, false, pasteBottom, true},
        {"paste-only part, Bottom", false, true, false, bottom, true},
        {"paste-only part, NC", false, true, false, drill, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare part that is never registered with the table is enough here, as the decision
        // rests on its footprint, side, state and pin slots.
        CPartBlock part(m_table.get());
        part.FootPrintId = c.through ? through : surface;
        part.Top = c.top;
        part.Unassociated = false;
        std::vector<tagPARTPIN> pins(2);
        // Fills exactly one slot of pin 1: the copper slot of the part's side, or the top paste
        // slot for a paste-only part. The other pin stays empty, so pin 1 alone decides.
        pins[0].uid[c.copperAtPin1 ? (c.top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM) : PIN_SLOT_PASTE_TOP] = 99;
        part.SetPins(pins);
        EXPECT_EQ(LayerAffectsPart(part, *c.layer), c.affected);
    }
}

TEST_F(PartEditReleaseTest, APasteFlashReleasesOnlyAPartWithoutCopperAtPin1)
{
    CPartBlock* part = AssociatedPart(true);
    CDbFlash* paste = FlashAt(m_paste, kX - 5000, kY);
    ASSERT_EQ(paste->GetPartId(), part->Id);
    EXPECT_FALSE(PartLinks().PartAffected(m_table.get(), paste));
    EXPECT_TRUE(PartLinks().PartAffected(m_table.get(), FlashAt(m_top, kX - 5000, kY)));
    // Without its copper pad at pin 1 the part's pads are its paste pads.
    std::vector<tagPARTPIN> pins = part->GetPins();
    // Works on a copy of the pins and sets it back, so the part changes only at SetPins. The flash
    // on the top layer keeps its part id; just the part's link to it is removed.
    pins[0].uid[PIN_SLOT_TOP] = 0;
    part->SetPins(pins);
    EXPECT_TRUE(PartLinks().PartAffected(m_table.get(), paste));
    // A free flash affects nothing.
    EXPECT_FALSE(PartLinks().PartAffected(m_table.get(), Flash(m_top, 0, 0)));
}

TEST_F(PartEditReleaseTest, APartWithoutFootprintIsOnlyMarked)
{
    CPartBlock* part = AssociatedPart(false);
    // Both links are pointed away so that the part leads to no footprint. It is then marked
    // unassociated but does not enter the list of released parts, unlike a part released by
    // deleting a pad.
    part->FootPrintId = 12345;
    part->DeviceId = 12345;
    UnassociatePart(*part, true);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_TRUE(PartsReleasedByEdits().empty());
}

TEST_F(PartEditReleaseTest, DeletingAPartFreesItsPads)
{
    CPartBlock* part = AssociatedPart(true);
    // Here the part is deleted directly by id rather than through its instance, and its flashes on
    // both layers must still end up without a part.
    ASSERT_TRUE(m_table->DeletePartBlockById(part->Id));
    for (CLayer* layer : {m_top, m_paste})
        EXPECT_EQ(FlashAt(layer, kX - 5000, kY)->GetPartId(), -1);
}

TEST_F(PartEditReleaseTest, APartReleasedEarlierDoesNotFollowAMoveOfOtherItems)
{
    CPartBlock* part = AssociatedPart(false);
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(PartLinks().PreparePartsForEdit(m_top, "Aligning"), 1);
    // Its pads keep their place; a far move of some other flash must not tie the part to them.
    CDbFlash* other = Flash(m_top, 0, 0);
    // If the part followed this move it would stand at 70000 and look for pads at 65000 and 75000,
    // where there are none. It has to stay at 50000, and its old pads, though right beneath it,
    // stay free.
    MoveSelectedItems({other}, TPt<int>(20000, 0), -1, false, false);
    EXPECT_TRUE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
    EXPECT_EQ(FlashAt(m_top, kX - 5000, kY)->GetPartId(), -1);
    // A move that leaves it in place finds its pads by position.
    MoveSelectedItems({FlashAt(m_top, 20000, 0)}, TPt<int>(0, 0), -1, false, false);
    // The zero offset makes the tried location the present one, so the pins meet the pads at 45000
    // and 55000 and the part is associated again.
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(FlashAt(m_top, kX - 5000, kY)->GetPartId(), part->Id);
}

TEST_F(PartEditReleaseTest, APartAssociatedAgainByTheCommandLeavesTheList)
{
    CPartBlock* part = AssociatedPart(false);
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_EQ(PartLinks().PreparePartsForEdit(m_top, "Aligning"), 1);
    AssociationCounts counts;
    AssociateParts(*m_table, &counts);
    ASSERT_EQ(counts.associated, 1);
    // The association must also take the part out of the list of released parts. Were it still
    // listed, the unrelated move below could try to take it 20000 along.
    EXPECT_EQ(PartLinks().CountUnassociatedParts(m_table.get()), 0);
    MoveSelectedItems({Flash(m_top, 0, 0)}, TPt<int>(20000, 0), -1, false, false);
    EXPECT_FALSE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
}

TEST_F(PartEditReleaseTest, MovingOnePadAwayReleasesThePartWithAQuestionAndAWarning)
{
    CPartBlock* part = AssociatedPart(false);
    HeadlessUiPort().PushAnswer(IdYes);
    ASSERT_TRUE(MoveItemTo(FlashAt(m_top, kX - 5000, kY), TPt<int>(20000, 0), -1, false, false));
    EXPECT_TRUE(part->Unassociated);
    EXPECT_EQ(part->Location, TPt<int>(kX, kY));
    const auto captions = Captions();
    ASSERT_EQ(captions.size(), 2u);
    // Compares just the first 24 characters, enough to tell the question from the warning; the
    // full wording is checked in the test that moves all pads.
    EXPECT_EQ(captions[0].substr(0, 24), "Confirm: Moving parts ca");
    EXPECT_EQ(captions[1], "Warning: Move flashes caused 1 part to become unassociated.");
}

// Needs no design, as the text depends on the operation's name and the count alone. Zero gives an
// empty string, meaning nothing to report, and one gives the singular.
TEST(PartEditReleaseTexts, WarningNamesTheOperationAndTheCount)
{
    EXPECT_EQ(UnassociatedWarningText("Move", 0), "");
    EXPECT_EQ(UnassociatedWarningText("Move", 1), "Move flashes caused 1 part to become unassociated.");
    EXPECT_EQ(UnassociatedWarningText("Rotate", 2), "Rotate flashes caused 2 parts to become unassociated.");
}

}  // namespace
