// The view's menus reach the step area commands: a step area's "Copy Step Area by Part(s)" and a
// part's "Define Step Area" thickness entries (by footprint, by device, by instance).
#include "ShellFixture.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "commands/edit/Undo.h"
#include "layers/StencilSteps.h"
#include "model/Block.h"
#include "model/PartBlock.h"
#include "model/PolyItem.h"
#include "shell/ViewContextMenu.h"
#include "stencil/steps/StepMarks.h"
#include "view/ViewWindow.h"

namespace view_step_menu_test {

// Layer indexes shared by the helpers: Part puts pads on both layers, while Areas scans the paste
// layer alone.
constexpr int kPaste = 2, kCopper = 0;

// Part writes its Location line with this, since the record holds coordinates in hex: 100000
// becomes "186A0". A negative value prints as its unsigned bit pattern, which still fits the
// buffer.
std::string HexText(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

class ViewStepMenuTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CLayer* paste = m_table->GetLayer(kPaste);
        paste->Type = LT_PASTE_TOP;
        paste->Visibility = 1;
        m_table->GetLayer(kCopper)->Visibility = 1;
        // The order matters: the menu ids count thicknesses by their position in this list, so the
        // test of the part menu expects entry 1 to give the Id of the 15240 thickness.
        m_table->stepThicknesses = {NewStepThickness(12700), NewStepThickness(15240)};
        SetViewWindowRect(TRct<int>(-200000, -200000, 800000, 800000));
        // The area corners and click points in these tests are multiples of 1000, so they already
        // lie on this grid.
        GetDesignEnv().Grid.GridX = GetDesignEnv().Grid.GridY = 1000;
        ASSERT_TRUE(SetUndoEnabled(true));
        // Starts the undo count at zero, which the group copy test relies on when it expects no
        // frame at all.
        ClearUndo();
        // Stands in for the settings dialog: it accepts at once with the corner radius off, so
        // building step areas needs no user.
        SetStepAreaSettingsDialog([](CStepAreaSettings& s) {
            s.UseCornerRadius = false;
            return true;
        });
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "C0603";
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        fp->SetPins(std::move(pins));
        fp->NewDevice("CAP");
        // The move gives the footprint to the library and leaves fp null, so the fixture keeps the
        // pointer that AddFootPrint returns.
        m_fp = library.AddFootPrint(std::move(fp));
    }
    void TearDown() override
    {
        // The hook is global and would stay in force for later tests if it were not removed.
        SetStepAreaSettingsDialog(nullptr);
        ShellTest::TearDown();
    }
    // A part with its pads on the copper and paste layers, and its instance in the view.
    CPartBlock* Part(int id, int x, int y)
    {
        auto* part = new CPartBlock(m_table.get());
        const std::vector<std::string> lines = {
            "Id " + std::to_string(id), "FootPrintId " + std::to_string(m_fp->number),
            "RefDes C" + std::to_string(id), "Location " + HexText(x) + " " + HexText(y), "Top Y",
            "Unassociated N", "$End"};
        std::size_t next = 0;
        // Read pulls the record one line at a time through this callback. The index is captured by
        // reference so that it advances between calls, and false tells the reader that the lines
        // have run out.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        // The record above has no device line, so the device is set by hand; the "By Device (CAP)"
        // menu group depends on it.
        part->DeviceId = m_fp->devices[0]->number;
        const int d = m_apertures->FindOrAddShape(ApShapeSquare, 4000, 0, 0, 0, true);
        std::vector<tagPARTPIN> pins(2);
        for (int k = 0; k < 2; ++k) {
            // The pads sit where the footprint has its pins, 5000 to either side of the centre: a
            // part at x 100000 gets pads at 95000 and 105000.
            const TPt<int> at(x + (k == 0 ? -5000 : 5000), y);
            for (const int layer : {kCopper, kPaste}) {
                EXPECT_TRUE(m_table->GetLayer(layer)->AddFlash(at, d, 0, 0, 0, false));
                // GetLastItem has to be read straight after AddFlash, before another item joins
                // the layer, so that the pin slot is bound to the flash just added.
                BindPinSlotAs(pins[static_cast<std::size_t>(k)], *m_table->GetLayer(layer)->GetLastItem(),
                              layer == kCopper ? PIN_SLOT_TOP : PIN_SLOT_PASTE_TOP, id);
            }
        }
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        EXPECT_NE(m_table->AddInstance(part, CTransform(), TPt<int>(x, y)), nullptr);
        return part;
    }
    // Slots can be null or hold no live item, so both are checked before the item is read. Results
    // come in slot order, which puts an area drawn by a test ahead of the copies made from it.
    std::vector<CDbItem*> Areas()
    {
        std::vector<CDbItem*> out;
        CLayer& l = *m_table->GetLayer(kPaste);
        for (int64_t i = 0; i < l.GetSlotCount(); ++i)
            if (CItemSlot* slot = l.GetSlot(i); slot && slot->HasLiveItem() &&
                IsStepArea(*slot->item, m_table->stepThicknesses))
                out.push_back(slot->item);
        return out;
    }
    static PopupMenuRequest LastMenu()
    {
        const auto menus = HeadlessUiPort().PopupMenus();
        // An empty request is returned when no menu was shown, since back() on an empty list would
        // be undefined; the FindText checks then fail in the normal way.
        return menus.empty() ? PopupMenuRequest{} : menus.back();
    }
    static void RightClick(int x, int y) { ShowViewContextMenu(WorldToPixel(TPt<int>(x, y))); }

    CFootPrint* m_fp = nullptr;
};

TEST_F(ViewStepMenuTest, AStepAreaOverOnePartCopiesToItsLikesFromTheItemMenu)
{
    Part(1, 100000, 100000);
    Part(2, 400000, 100000);
    // The box takes in part 1, whose pads span x 93000 to 107000, and stays well clear of part 2
    // at 400000.
    CDbPoly poly(80000, 90000, 120000, 130000);
    poly.SetOwner(m_table.get());
    poly.SetRaster(true);
    poly.SetStepIndex(m_table->stepThicknesses[0].Id);
    ASSERT_TRUE(m_table->GetLayer(kPaste)->AddItem(&poly, SLOT_INDEXED, false, false));
    // The answer is queued before the click because the menu is shown and answered inside the
    // RightClick call.
    HeadlessUiPort().PushMenuAnswer(std::string("Copy Step Area by Part"));
    RightClick(100000, 130000);  // on its edge
    const PopupMenuRequest menu = LastMenu();
    EXPECT_NE(menu.FindText("Modify Corner Radius"), nullptr);
    EXPECT_NE(menu.FindText("Copy Step Area by Part"), nullptr);
    EXPECT_EQ(menu.FindText("Copy Step Area by Parts"), nullptr);
    const std::vector<CDbItem*> areas = Areas();
    ASSERT_EQ(areas.size(), 2u);
    // The copy keeps its place relative to the part. Part 2 lies 300000 to the right of part 1, so
    // x 80000 to 120000 becomes 380000 to 420000 and y stays the same.
    EXPECT_EQ(areas[1]->GetExtents(), TRct<int>(380000, 90000, 420000, 130000));
    // Asserted first because the caption of the newest frame is read at count minus one, which
    // would be -1 on an empty list.
    ASSERT_GT(GetUndoCount(), 0);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Copy Step Polygon");
    EXPECT_FALSE(LogHas("is not available"));
}

TEST_F(ViewStepMenuTest, AnAreaOverSeveralPartsOffersTheGroupCopy)
{
    Part(1, 100000, 100000);
    Part(2, 130000, 100000);
    // Wide enough for both parts: their pads span x 93000 to 107000 and 123000 to 137000. This is
    // what turns the menu entry from "Part" to "Parts".
    CDbPoly poly(80000, 90000, 150000, 130000);
    poly.SetOwner(m_table.get());
    poly.SetRaster(true);
    poly.SetStepIndex(m_table->stepThicknesses[0].Id);
    ASSERT_TRUE(m_table->GetLayer(kPaste)->AddItem(&poly, SLOT_INDEXED, false, false));
    HeadlessUiPort().PushMenuAnswer(std::string("Copy Step Area by Parts"));
    RightClick(115000, 130000);
    EXPECT_NE(LastMenu().FindText("Copy Step Area by Parts"), nullptr);
    // No other group: nothing copied, no frame.
    EXPECT_EQ(Areas().size(), 1u);
    EXPECT_EQ(GetUndoCount(), 0);
    EXPECT_FALSE(LogHas("is not available"));
}

TEST_F(ViewStepMenuTest, ThePartMenusThicknessEntriesBuildStepAreas)
{
    CPartBlock* first = Part(1, 100000, 100000);
    CPartBlock* second = Part(2, 400000, 100000);
    const std::vector<CDbInstance*>& instances = first->GetInstances();
    ASSERT_FALSE(instances.empty());
    // This test skips the right click and drives the stages directly: facts are read from an
    // instance, BuildPartMenu turns them into entries with ids, and RunPartStepThicknessChoice
    // takes such an id together with the part.
    const tagPARTMENUFACTS facts = ReadPartMenuFacts(*instances.front());
    EXPECT_TRUE(facts.hasDevice);
    EXPECT_EQ(facts.stepThicknesses.size(), 2u);
    const std::vector<PopupMenuEntry> menu = BuildPartMenu(facts);
    const auto define = std::find_if(menu.begin(), menu.end(), [](const PopupMenuEntry& e) {
        return e.text == "Define Step Area";
    });
    ASSERT_NE(define, menu.end());
    ASSERT_EQ(define->subMenu.size(), 3u);
    EXPECT_EQ(define->subMenu[0].text, "By Footprint (C0603)");
    EXPECT_EQ(define->subMenu[1].text, "By Device (CAP)");
    EXPECT_EQ(define->subMenu[2].text, "By Instance (C1)");
    ASSERT_EQ(define->subMenu[0].subMenu.size(), 2u);
    // An id is the first thickness id plus a group offset plus the thickness position. Footprint
    // starts at 0, device at 100 and instance at 200, so the second footprint entry is +1 and the
    // first instance entry is +200.
    EXPECT_EQ(define->subMenu[0].subMenu[1].id, kCtxFirstStepThickness + 1);
    EXPECT_EQ(define->subMenu[2].subMenu[0].id, kCtxFirstStepThickness + 200);

    // The footprint group's second thickness: both parts.
    ASSERT_TRUE(RunPartStepThicknessChoice(kCtxFirstStepThickness + 1, *first));
    // Both parts use footprint C0603, so a choice made on the first one gives each of them an
    // area.
    ASSERT_EQ(Areas().size(), 2u);
    EXPECT_EQ(Areas()[0]->GetStepIndex(), m_table->stepThicknesses[1].Id);
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Footprint Step Regions");
    // The instance and device groups' first thickness.
    ASSERT_TRUE(RunPartStepThicknessChoice(kCtxFirstStepThickness + 200, *second));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Instance Step Region");
    ASSERT_TRUE(RunPartStepThicknessChoice(kCtxFirstStepThickness + 100, *first));
    EXPECT_EQ(GetUndoCaption(GetUndoCount() - 1), "Add Device Step Regions");
    EXPECT_FALSE(LogHas("is not available"));
}

}  // namespace view_step_menu_test
