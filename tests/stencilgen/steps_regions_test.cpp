// Step areas for part instances: every instance of a footprint or device, or one instance, each
// around the paste data under the part (or its pins' items), in one undo frame, failures named.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/StencilSteps.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"
#include "shell/ProgramFixture.h"
#include "stencil/steps/StepAreaAdd.h"
#include "stencil/steps/StepMarks.h"
#include "stencil/steps/StepRegions.h"

namespace step_regions_test {

// Places parts with bound pads on a table of two copper and two paste layers, asks for step areas
// by footprint, device or single instance, and compares each area's extents with the part's pads
// grown by the clearance. Part() stores the box of the pads under the part's id, and Grown() turns
// that box into the expected area. Squeeze() puts a foreign pad close by to make an instance fail,
// which then shows in the log list and the UI port. The settings dialog is a hook that counts its
// calls, so a refusal before the dialog can be told from a cancelled one.
constexpr int kTopCopper = 0, kPasteTop = 1, kPasteBot = 2, kBottomCopper = 3;
constexpr int kPad = 10000;

// Part() needs this for its location line. The cast suits %X, which takes an unsigned value; a
// negative number comes out as eight digits, such as FFFFFFFF for -1.
std::string Hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

class StepRegionsTest : public shelltest::PortsDesignTest {
protected:
    StepRegionsTest() : PortsDesignTest("step-regions") {}
    void SetUp() override
    {
        PortsDesignTest::SetUp();
        SetCurrentLayerTable(m_table.get());
        GetDesignEnv().DesignLoaded = 1;
        GetDesignEnv().MacroRunning = 0;
        // Every layer is made a drawing first, so that each of the four types set below exists
        // exactly once. A test can then remove a side's paste layer by changing one type.
        for (int i = 0; i < m_table->GetCount(); ++i)
            m_table->GetLayer(i)->Type = LT_DRAWING;
        m_table->GetLayer(kTopCopper)->Type = LT_TOP;
        m_table->GetLayer(kPasteTop)->Type = LT_PASTE_TOP;
        m_table->GetLayer(kPasteBot)->Type = LT_PASTE_BOT;
        m_table->GetLayer(kBottomCopper)->Type = LT_BOTTOM;
        // Two thicknesses, so that a position in the list can be told from the thickness that is
        // current.
        m_table->stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        // No thickness is current at the start; a test that finds one afterwards knows the command
        // set it.
        GetDesignEnv().CurrentStencilStep = -1;
        ProfilePutString(kStepAreaSection, kOtherStepAreasKey, nullptr);
        ProfilePutString(kStepAreaSection, kOtherStepAreasShiftKey, nullptr);
        // Sharp corners, so the areas' boxes are the clearance boxes.
        SetStepAreaSettingsDialog([this](CStepAreaSettings& s) {
            // Counted before the answer is given, so a cancelled dialog counts too.
            ++m_dialogs;
            s.UseCornerRadius = false;
            return m_dialogAnswer;
        });
        ASSERT_TRUE(SetUndoEnabled(true));
        // Undo list, log and messages are emptied together, because the tests compare all three
        // with exact contents.
        ClearUndo();
        ResetLogList();
        HeadlessUiPort().Clear();
        m_fp = Footprint("R0805", {"RA", "RB"});
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, which is destroyed after the test, so it must
        // not stay registered.
        SetStepAreaSettingsDialog(nullptr);
        PortsDesignTest::TearDown();
    }

    // Two pins at (-5000, 0) and (5000, 0).
    CFootPrint* Footprint(const char* name, const std::vector<std::string>& devices)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        for (CPin& p : pins)
            p.mountType = PIN_MOUNT_SURFACE;
        fp->SetPins(std::move(pins));
        // Devices keep the order of the names: devices[0] is RA and devices[1] is RB, which is how
        // Part() and the device test address them.
        for (const std::string& d : devices)
            fp->NewDevice(d);
        return library.AddFootPrint(std::move(fp));
    }
    CDbItem* Flash(int layer, int x, int y)
    {
        // An aperture of the same shape and size is reused, so all pads share one D code.
        const int d = m_apertures->FindOrAddShape(ApShapeSquare, kPad, 0, 0, 0, true);
        EXPECT_TRUE(m_table->GetLayer(layer)->AddFlash(TPt<int>(x, y), d, 0, 0, 0, false));
        return m_table->GetLayer(layer)->GetLastItem();
    }
    // A part of the footprint at (x, y): copper pads bound, paste pads bound unless withoutPaste.
    CPartBlock* Part(int id, int x, int y, bool top, int device = 0, bool withoutPaste = false)
    {
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {
            "Id " + std::to_string(id), "FootPrintId " + std::to_string(m_fp->number),
            "RefDes R" + std::to_string(id), "Location " + Hex(x) + " " + Hex(y),
            std::string("Top ") + (top ? "Y" : "N"), "Unassociated N", "$End"};
        std::size_t next = 0;
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->Top = top;
        // The text lines carry no device, so it is set on the block after reading.
        part->DeviceId = m_fp->devices[static_cast<std::size_t>(device)]->number;
        std::vector<tagPARTPIN> pins(2);
        // Starts from the empty rectangle, so that the first union gives just the first pad's box.
        TRct<int> box = TRct<int>::Empty();
        for (int k = 0; k < 2; ++k) {
            const int px = x + (k == 0 ? -5000 : 5000);
            tagPARTPIN& pin = pins[static_cast<std::size_t>(k)];
            CDbItem* pad = Flash(top ? kTopCopper : kBottomCopper, px, y);
            // Only the copper pads enter the box. The paste flashes have the same place and size
            // and would not change it.
            box.Union(pad->GetExtents());
            BindPinSlotAs(pin, *pad, top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, id);
            // Without paste the pins keep just their copper items, and the paste layer stays empty
            // under the part.
            if (!withoutPaste)
                BindPinSlotAs(pin, *Flash(top ? kPasteTop : kPasteBot, px, y),
                              top ? PIN_SLOT_PASTE_TOP : PIN_SLOT_PASTE_BOT, id);
        }
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        // Kept by id, so that Grown() can give the expected box long after the part was placed.
        m_pads[id] = box;
        return part;
    }
    // An unrelated pad just above the part's middle: every notch comes too close to its pads.
    void Squeeze(int layer, int x, int y) { Flash(layer, x, y + 12000); }

    std::vector<CDbItem*> Areas(int layer)
    {
        std::vector<CDbItem*> out;
        CLayer& l = *m_table->GetLayer(layer);
        for (int64_t i = 0; i < l.GetSlotCount(); ++i) {
            CItemSlot* slot = l.GetSlot(i);
            // Pads on the same paste layer are flashes without a step and drop out here.
            if (slot && slot->HasLiveItem() && IsStepArea(*slot->item, m_table->stepThicknesses))
                out.push_back(slot->item);
        }
        return out;
    }
    // The clearance box of a part's two pads.
    TRct<int> Grown(int id)
    {
        // The id must come from Part(); for an unknown one the map would quietly add a new entry.
        TRct<int> r = m_pads[id];
        // The clearance goes on every side. A part at (100000, 100000) has pads over 90000..110000
        // by 95000..105000, which grows to 64600..135400 by 69600..130400.
        r.Inflate(25400, 25400);
        return r;
    }
    // Counts the closing point as well, so a plain rectangle has 5. An item without an outline
    // gives 0.
    static std::size_t Corners(const CDbItem* area)
    {
        const CPolygon* outline = static_cast<const CDbPoly*>(area)->GetOutline();
        return outline ? outline->GetCount() : 0;
    }
    // Reads the log list, not the message port, and keeps the order in which the warnings were
    // logged.
    std::vector<std::string> Warnings()
    {
        std::vector<std::string> out;
        for (const tagBXLOG& e : LogEntries())
            if (e.type == LOG_WARNING)
                out.push_back(e.text);
        return out;
    }
    int FootprintId() const { return static_cast<int>(m_fp->number); }

    CFootPrint* m_fp = nullptr;
    std::map<int, TRct<int>> m_pads;
    bool m_dialogAnswer = true;
    int m_dialogs = 0;
};

TEST_F(StepRegionsTest, AFootprintOnTwoTopAndOneBottomInstanceGetsThreeAreasInOneFrame)
{
    Part(1, 100000, 100000, true);
    Part(2, 400000, 100000, false);
    Part(3, 700000, 100000, true);
    // The last argument is a position in the thickness list, not an Id.
    ASSERT_TRUE(AddFootprintStepRegions(*m_table, FootprintId(), 1));
    // The settings are asked for once and hold for all three instances.
    EXPECT_EQ(m_dialogs, 1);
    const std::vector<CDbItem*> top = Areas(kPasteTop), bottom = Areas(kPasteBot);
    ASSERT_EQ(top.size(), 2u);
    ASSERT_EQ(bottom.size(), 1u);
    // Areas on a layer come in the order of the parts, so R1 and R3 can be checked by index.
    EXPECT_EQ(top[0]->GetExtents(), Grown(1));
    EXPECT_EQ(top[1]->GetExtents(), Grown(3));
    EXPECT_EQ(bottom[0]->GetExtents(), Grown(2));
    // The thickness at the given position of the list.
    for (const CDbItem* a : {top[0], top[1], bottom[0]})
        EXPECT_EQ(a->GetStepIndex(), m_table->stepThicknesses[1].Id);
    // The thickness used also becomes the current one.
    EXPECT_EQ(GetDesignEnv().CurrentStencilStep, m_table->stepThicknesses[1].Id);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Add Footprint Step Regions");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(StepRegionsTest, FailedInstancesAreNamedTopFirstInOneWarning)
{
    // Block order R1 (top), R2 (bottom), R3 (top): the top list is built first.
    Part(1, 100000, 100000, true);
    // The extra pad covers y 107000..117000: within the clearance box, which reaches up to 130400,
    // and only 2000 above the part's pads.
    Squeeze(kPasteTop, 100000, 100000);
    Part(2, 400000, 100000, false);
    Squeeze(kPasteBot, 400000, 100000);
    Part(3, 700000, 100000, true);
    Squeeze(kPasteTop, 700000, 100000);
    // The result is true even though every instance fails; the failures show only in the warning.
    ASSERT_TRUE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    const std::string text = "Unable to generate step areas for the following part instances: R1, R3, R2";
    EXPECT_EQ(Warnings(), std::vector<std::string>{text});
    // Three failures give one message, with the same text as in the log.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, text);
    EXPECT_TRUE(Areas(kPasteTop).empty());
    EXPECT_TRUE(Areas(kPasteBot).empty());
}

TEST_F(StepRegionsTest, OnlySomeFailedInstancesAreNamed)
{
    Part(1, 100000, 100000, true);
    Squeeze(kPasteTop, 100000, 100000);
    Part(2, 400000, 100000, true);
    Part(3, 700000, 100000, true);
    Squeeze(kPasteTop, 700000, 100000);
    ASSERT_TRUE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    EXPECT_EQ(Warnings(),
              std::vector<std::string>{"Unable to generate step areas for the following part instances: R1, R3"});
    // R2 gets its area although the instances before and after it fail.
    EXPECT_EQ(Areas(kPasteTop).size(), 1u);
}

TEST_F(StepRegionsTest, OtherInstancesOfTheFootprintAreNoObstacles)
{
    // Two instances 30,000 apart: each one's pads lie within the other's clearance window.
    Part(1, 100000, 100000, true);
    // Its pads span 120000..140000, while the clearance box of part 1 reaches 135400.
    Part(2, 130000, 100000, true);
    ASSERT_TRUE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    const std::vector<CDbItem*> areas = Areas(kPasteTop);
    // Both rectangles touch and merge into one rectangle.
    ASSERT_EQ(areas.size(), 1u);
    // Both boxes have the same y range, so their union, x 64600..165400, is itself a rectangle.
    TRct<int> both = Grown(1);
    both.Union(Grown(2));
    EXPECT_EQ(areas[0]->GetExtents(), both);
    // Five corners mean no notch was cut for the other instance's pads.
    EXPECT_EQ(Corners(areas[0]), 5u);
}

TEST_F(StepRegionsTest, AnInstanceAloneTreatsItsNeighboursPadsAsObstacles)
{
    CPartBlock* first = Part(1, 100000, 100000, true);
    Part(2, 130000, 100000, true);
    // The layout is the same as in the footprint test above; only the command differs. It does not
    // leave out the other instances, and so it fails here.
    ASSERT_TRUE(AddInstanceStepRegion(*m_table, *first, 0));
    // Without the filter the neighbour's pads lie inside the clearance box, too close to notch.
    EXPECT_TRUE(Areas(kPasteTop).empty());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Unable to generate step area for R1"});
}

TEST_F(StepRegionsTest, TheDeviceCommandTakesOnlyPartsOfThatDevice)
{
    Part(1, 100000, 100000, true, 0);
    Part(2, 400000, 100000, true, 1);
    Part(3, 700000, 100000, false, 0);
    // The command takes the device's number, not its index in the footprint.
    ASSERT_TRUE(AddDeviceStepRegions(*m_table, static_cast<int>(m_fp->devices[0]->number), 0));
    const std::vector<CDbItem*> top = Areas(kPasteTop);
    // R2 belongs to the other device and gets nothing; R3 lies on the bottom and is checked on
    // that layer.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->GetExtents(), Grown(1));
    EXPECT_EQ(Areas(kPasteBot).size(), 1u);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Add Device Step Regions");
}

TEST_F(StepRegionsTest, AnInstanceGetsItsAreaInItsOwnFrame)
{
    Part(1, 100000, 100000, true);
    CPartBlock* second = Part(2, 400000, 100000, true);
    ASSERT_TRUE(AddInstanceStepRegion(*m_table, *second, 1));
    const std::vector<CDbItem*> areas = Areas(kPasteTop);
    // R1 has the same footprint but was not asked for, so the layer holds a single area.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->GetExtents(), Grown(2));
    EXPECT_EQ(areas[0]->GetStepIndex(), m_table->stepThicknesses[1].Id);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Add Instance Step Region");
}

TEST_F(StepRegionsTest, AFailedInstanceIsReportedAndTheCommandStillSucceeds)
{
    CPartBlock* part = Part(1, 100000, 100000, true);
    Squeeze(kPasteTop, 100000, 100000);
    // True means that the command ran; the missing area is reported by the warning alone.
    EXPECT_TRUE(AddInstanceStepRegion(*m_table, *part, 0));
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Unable to generate step area for R1"});
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.caption, "Warning");
    EXPECT_TRUE(Areas(kPasteTop).empty());
}

TEST_F(StepRegionsTest, WithoutPasteDataThePinsItemsStandForThePart)
{
    Part(1, 100000, 100000, true, 0, true);
    ASSERT_TRUE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    const std::vector<CDbItem*> areas = Areas(kPasteTop);
    ASSERT_EQ(areas.size(), 1u);
    // The copper pads have the size of the missing paste flashes, so the expected box is the same,
    // and the area still lands on the paste layer.
    EXPECT_EQ(areas[0]->GetExtents(), Grown(1));
}

TEST_F(StepRegionsTest, RefusalsChangeNothing)
{
    // No part of the footprint: false before any dialog.
    EXPECT_FALSE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    // No settings are asked for when there is nothing to apply them to.
    EXPECT_EQ(m_dialogs, 0);
    Part(1, 100000, 100000, true);
    Part(2, 400000, 100000, false);
    // Cancel in the settings dialog.
    m_dialogAnswer = false;
    EXPECT_FALSE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    // This dialog was opened and cancelled, hence the count of 1.
    EXPECT_EQ(m_dialogs, 1);
    m_dialogAnswer = true;
    // A side in use without its paste layer: the check's warning.
    m_table->GetLayer(kPasteBot)->Type = LT_DRAWING;
    EXPECT_FALSE(AddFootprintStepRegions(*m_table, FootprintId(), 0));
    // Still 1: the layer check comes before the dialog. One missing side is enough to refuse the
    // whole command, including the top part.
    EXPECT_EQ(m_dialogs, 1);
    // The only message so far, so the two earlier refusals were silent.
    ASSERT_EQ(HeadlessUiPort().Messages().size(), 1u);
    EXPECT_EQ(HeadlessUiPort().Messages()[0].request.text, "The bottom paste layer must exist to define step areas.");
    // None of the three refusals may leave a frame behind.
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_TRUE(Areas(kPasteTop).empty());
}

TEST_F(StepRegionsTest, AnUnknownThicknessPositionKeepsTheCurrentThickness)
{
    Part(1, 100000, 100000, true);
    GetDesignEnv().CurrentStencilStep = m_table->stepThicknesses[0].Id;
    // Position 7 lies beyond the list of two, so the thickness made current above is used.
    ASSERT_TRUE(AddFootprintStepRegions(*m_table, FootprintId(), 7));
    ASSERT_EQ(Areas(kPasteTop).size(), 1u);
    EXPECT_EQ(Areas(kPasteTop)[0]->GetStepIndex(), m_table->stepThicknesses[0].Id);
}

}  // namespace step_regions_test
