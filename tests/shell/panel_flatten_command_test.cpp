// Flatten Panel and a promoted image layer through the program's wiring and its undo: the
// flattened copies and the removed instances come back on undo, the promoted layer's mapping too;
// the macro's FLATTENPANEL is the same command, and its PROMOTEIMAGELAYERS and COPYINSTANCELAYER
// are taken back with the run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "commands/edit/Undo.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "macro/Macro.h"
#include "model/Block.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "panel/PanelData.h"
#include "panel/PanelFlatten.h"
#include "shell/Dispatcher.h"
#include "support/FakeImageDesigns.h"
#include "ShellFixture.h"

namespace {

// The fixture places one block twice, and its image carries a single flash on its top layer. A
// full copy into the panel therefore gives 1 flash x 2 instances = 2 flashes, the count the tests
// expect.
class PanelFlattenCommandTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(SetUndoEnabled(true));
        GetDesignEnv().Undo = 1;
        ASSERT_TRUE(ResetUndo());
        // The image's layer table works on its own aperture list, separate from the panel's, so
        // aperture 10 has to be defined there before the flash can use it.
        m_image = std::make_unique<CLayerTable>(&m_imageApertures);
        m_image->Reset(0);
        m_image->InitAllLayers(false);
        m_image->GetLayer(0)->Type = LT_TOP;
        ASSERT_TRUE(m_imageApertures.SetShape(10, ApShapeRound, 3000, 3000, ApTypeThruHole, -1));
        ASSERT_TRUE(m_image->GetLayer(0)->AddFlash(TPt<int>(100, 200), 10, 0, 0, 0, false));
        m_block = new CPanelBlock(m_table.get());
        m_block->GetImage().FileName = "board.pxd";
        m_table->RegisterBlock(m_block);
        // Over the program's image designs: the image is built here, not read from a file.
        m_installed = std::make_unique<CInstalledImageDesigns>(m_images);
        ASSERT_TRUE(m_images.LoadInto(*m_block, *m_image));
        CImageLyr l;
        l.number = 0;
        l.type = LT_TOP;
        m_block->GetImage().LayerMap.Add(l);
        // Maps image layer 0 to panel layer 0. Mapped() reads 0 from here on, until a promotion
        // takes the mapping away.
        m_block->SetLayerMapping(0, 0);
        for (int x : {0, 500000})
            m_instances.push_back(m_table->AddInstance(m_block, CTransform(TPt<int>(x, 0), 0), TPt<int>(x, 0)));
        // Registering the block and adding instances must leave nothing in the history, because
        // the tests expect exactly one undo step after their own action.
        ASSERT_TRUE(ResetUndo());
    }
    // The order matters: the blocks go while the image designs are still installed, and m_image is
    // released last, so it outlives the block it was loaded into.
    void TearDown() override
    {
        m_table->DeleteAllBlocks(0);
        m_installed.reset();
        ResetUndo();
        ShellTest::TearDown();
        m_image.reset();
    }
    int Flashes() const
    {
        int n = 0;
        CLayer* top = m_table->GetLayer(0);
        // Slots can be null or hold no live item, as after an undo, so the slot count alone would
        // overstate the flashes.
        for (int64_t i = 0; i < top->GetSlotCount(); ++i)
            if (CItemSlot* s = top->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                ++n;
        return n;
    }
    // Reads through the pointers kept since SetUp, even after a flatten has removed the instances,
    // so those objects must still be allocated. Comparing the slot's item with the instance rules
    // out a slot that now holds something else.
    int LiveInstances() const
    {
        int n = 0;
        for (const CDbInstance* instance : m_instances)
            if (const CItemSlot* s = instance->GetStoreSlot(); s && s->item == instance && !s->IsDeleted())
                ++n;
        return n;
    }
    // Gives 0 while the mapping from SetUp stands and -1 once the layer has been promoted.
    int Mapped() const { return GetImageLayerNumber(m_block->GetImage().LayerMap, m_table.get(), 0); }

    CFakeImageDesigns m_images;
    std::unique_ptr<CInstalledImageDesigns> m_installed;
    // Declared before m_image, which keeps a pointer to it: members are destroyed in reverse
    // order, so the list outlives the table.
    CApertureList m_imageApertures{true};
    std::unique_ptr<CLayerTable> m_image;
    CPanelBlock* m_block = nullptr;
    std::vector<CDbInstance*> m_instances;
};

}  // namespace

TEST_F(PanelFlattenCommandTest, FlattenPanelIsOneUndoStep)
{
    // The command opens and captions its undo step itself; no frame is opened here.
    DispatchCommand(2591);
    EXPECT_EQ(Flashes(), 2);
    EXPECT_EQ(LiveInstances(), 0);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Flatten Panel");
    UndoLast(false);
    EXPECT_EQ(Flashes(), 0);
    EXPECT_EQ(LiveInstances(), 2);
    RedoNext(false);
    EXPECT_EQ(Flashes(), 2);
    EXPECT_EQ(LiveInstances(), 0);
}

TEST_F(PanelFlattenCommandTest, UndoingAPromoteMapsTheLayerBack)
{
    // PromoteLayer is called directly, so the test supplies the frame that gathers the copied
    // flashes and the mapping change into one step.
    BeginUndoFrame();
    ASSERT_TRUE(PromoteLayer(*m_block, *m_table, 0, true));
    EndUndoFrame("Promote Image Data");
    EXPECT_EQ(Flashes(), 2);
    EXPECT_EQ(Mapped(), -1);
    // Unlike a flatten, promoting one layer leaves the instances in place.
    EXPECT_EQ(LiveInstances(), 2);
    UndoLast(false);
    EXPECT_EQ(Flashes(), 0);
    EXPECT_EQ(Mapped(), 0);
    RedoNext(false);
    EXPECT_EQ(Flashes(), 2);
    EXPECT_EQ(Mapped(), -1);
}

TEST_F(PanelFlattenCommandTest, TheMacrosFlattenPanelIsTheCommand)
{
    SetMacroLibrary(macros.previous);  // the real store runs the macro
    // The status is set to 7 before the flatten and copied to a global after it, so it can be read
    // once the run is over. A final 7 shows that FLATTENPANEL left it alone; -1 would mean the
    // copy never happened.
    LoadMacroText("MACRO Main\nSETGLOBAL $status = -1\nSET $$STATUS = 7\nFLATTENPANEL\nSET $status = $$STATUS\n"
                  "ENDMACRO\n",
                  "flatten.mac");
    ASSERT_EQ(1, RunMacroByName("Main"));
    SetMacroLibrary(&macros);
    EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
    EXPECT_EQ(Flashes(), 2);
    EXPECT_EQ(LiveInstances(), 0);
    // Inside the run's own undo step, which takes the flatten back whole.
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), "Macro Main");
    UndoLast(false);
    EXPECT_EQ(Flashes(), 0);
    EXPECT_EQ(LiveInstances(), 2);
    const int status = FindMacroVariable("status");
    ASSERT_GE(status, 0);
    const CMacroVariable& v = MacroVariableAt(status);
    // The variable may be stored as an integer or a real, so both are compared as a double.
    EXPECT_EQ(v.type == kVarInteger ? static_cast<double>(v.integer) : v.real, 7.0) << "the status stays";
}

TEST_F(PanelFlattenCommandTest, TheMacrosPromoteAndCopyGoBackWithTheRun)
{
    SetPanelData(*m_table, std::make_unique<CPanelData>(m_table.get()));
    SetMacroLibrary(macros.previous);
    // Expected results after each run: promoting puts 2 flashes on panel layer 0 and unmaps it,
    // while copying leaves that layer and its mapping alone and puts 2 flashes on the destination
    // layer.
    struct Case {
        const char* block;
        int flashes, mapped;
        int copies;  // on layer 2
    } cases[] = {
        {"PROMOTEIMAGELAYERS\nIMAGE \"board.pxd\"\nGO\nEND\n", 2, -1, 0},
        {"COPYINSTANCELAYER\nIMAGENAME \"board.pxd\"\nPANELLAYER 1\nDESTLAYER 2\nGO\nEND\n", 0, 0, 2},
    };
    // Macro layer numbers start at 1, so DESTLAYER 2 is GetLayer(1) here and PANELLAYER 1 is
    // GetLayer(0).
    auto copies = [this] {
        int n = 0;
        CLayer* l = m_table->GetLayer(1);
        for (int64_t i = 0; i < l->GetSlotCount(); ++i)
            if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem() && s->item->GetType() == ITEM_FLASH)
                ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        // Clears what the previous case left in the history, so the single step counted below
        // belongs to this run.
        ASSERT_TRUE(ResetUndo());
        LoadMacroText(std::string("MACRO Main\n") + c.block + "ENDMACRO\n", "panel.mac");
        ASSERT_EQ(1, RunMacroByName("Main"));
        EXPECT_EQ(LastMacroError(), 0) << LastMacroErrorMessage();
        EXPECT_EQ(MacroStatus(), 1);
        EXPECT_EQ(Flashes(), c.flashes);
        EXPECT_EQ(Mapped(), c.mapped);
        EXPECT_EQ(copies(), c.copies);
        ASSERT_EQ(GetUndoCount(), 1);
        // The undo is also the setup for the next case, which starts from the same panel and needs
        // the layer mapped again.
        UndoLast(false);
        EXPECT_EQ(Flashes(), 0);
        EXPECT_EQ(Mapped(), 0);
        EXPECT_EQ(copies(), 0);
    }
    SetMacroLibrary(&macros);
}
