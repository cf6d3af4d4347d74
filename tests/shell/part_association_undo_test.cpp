// The compound flash association makes of a paste opening drawn as several flashes: part of the
// open after an import (no undo step), one undo step "Part Multiflash Replacement" of the command.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/Multiflash.h"
#include "commands/edit/Undo.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "shell/Dispatcher.h"
#include "io/native/DesignContext.h"
#include "io/native/NativeFormat.h"
#include "shell/PartAssociationCommand.h"

namespace {

// Builds a two-pin footprint and parts that stand on top-layer pads and paste dots, associates
// them as the open after an import does or through command 3175, and checks the flashes, undo
// steps, pins and devices left behind. No job file is read: a test calls AssociatePartsAfterImport
// itself, and where the kind of import matters it first sets the source in the document's design
// context. The fixture's layers, apertures and footprint must exist before PartOnThreeDots is
// called, because that method places flashes and refers to the footprint by number.
constexpr int kPad = 12;  // 6,000 x 2,000
constexpr int kDot = 13;  // 1,000 round

class PartAssociationUndoTest : public shelltest::ProgramTest {
protected:
    PartAssociationUndoTest() : shelltest::ProgramTest("partassocundo") {}
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // code below would go on with a program that was not set up.
        if (HasFatalFailure())
            return;
        CLayerTable& design = *GetLayerTable();
        // Undo is switched on and its list emptied here, so the tests can compare GetUndoCount
        // with exact numbers.
        GetDesignEnv().Undo = 1;
        GetDesignEnv().DesignLoaded = 1;
        ASSERT_TRUE(ResetUndo());
        design.GetApertureList()->SetShape(kPad, ApShapeRectangle, 6000, 2000, ApTypeSMT, -1);
        design.GetApertureList()->SetShape(kDot, ApShapeRound, 1000, 1000, ApTypeSMT, -1);
        m_top = design.GetLayer(0);
        m_top->Type = LT_TOP;
        m_paste = design.GetLayer(1);
        m_paste->Type = LT_PASTE_TOP;
        CFootPrintLibrary& library = GetFootPrintLibrary(design);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = "R0805";
        fp->tolerance = 100;
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        // The pins lie 5,000 to each side of the part's location. For a part at x = 50000 that is
        // 45000 and 55000, where PartOnThreeDots puts the pads.
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        fp->SetPins(std::move(pins));
        // The library takes over the footprint, so only its number is kept; parts name it in their
        // FootPrintId line.
        m_footprint = library.AddFootPrint(std::move(fp))->number;
    }
    void Flash(CLayer* layer, int x, int y, int dcode)
    {
        CDbFlash flash(TPt<int>(x, y), dcode);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    // An unassociated part at (50000, y) whose first pin's paste opening is three dots.
    CPartBlock* PartOnThreeDots(int id, int y)
    {
        Flash(m_top, 45000, y, kPad);
        Flash(m_top, 55000, y, kPad);
        // The first pad is 6,000 wide and spans 42000 to 48000. The dots are 1,000 across: they
        // span 42500 to 43500, 45500 to 46500 and 47001 to 48001, so the last one ends one unit
        // past the pad's edge. The second pad gets no paste.
        for (int x : {43000, 46000, 47501})
            Flash(m_paste, x, y, kDot);
        auto* part = new CPartBlock(GetLayerTable());
        char location[64];
        // Coordinates are written in hexadecimal: C350 is 50000, and a y of 90000 becomes 15F90.
        std::snprintf(location, sizeof location, "Location C350 %X", y);
        const std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId " + std::to_string(m_footprint),
                                                "RefDes R" + std::to_string(id), location, "Unassociated Y", "$End"};
        std::size_t next = 0;
        // Read pulls one line per call, and false tells it that the lines have run out.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        // Registered only after Read, when the part already has its id, footprint and location.
        GetLayerTable()->RegisterBlock(part);
        return part;
    }
    // Counts the flashes of the whole paste layer, whichever part they belong to. The browser is
    // reset first so that each count starts from the beginning.
    int PasteFlashes()
    {
        int n = 0;
        m_paste->ResetBrowser(false);
        for (CDbItem* item = m_paste->BrowseNext(); item; item = m_paste->BrowseNext())
            n += item->GetType() == ITEM_FLASH ? 1 : 0;
        return n;
    }

    CLayer* m_top = nullptr;
    CLayer* m_paste = nullptr;
    int m_footprint = 0;
};

TEST_F(PartAssociationUndoTest, OpenMakesNoUndoStepTheCommandMakesOne)
{
    CPartBlock* opened = PartOnThreeDots(1, 50000);
    AssociatePartsAfterImport(*GetLayerTable(), true);
    ASSERT_FALSE(opened->Unassociated);
    EXPECT_NE(opened->GetPins()[0].uid[PIN_SLOT_PASTE_TOP], 0u);
    // The three dots have become one compound flash, which counts as a single item.
    EXPECT_EQ(PasteFlashes(), 1);
    EXPECT_EQ(GetUndoCount(), 0);

    // The second part stands 40,000 above the first, well away from its pads and dots.
    CPartBlock* later = PartOnThreeDots(2, 90000);
    EXPECT_EQ(DispatchCommand(3175), 1);
    ASSERT_FALSE(later->Unassociated);
    EXPECT_EQ(PasteFlashes(), 2);
    ASSERT_EQ(GetUndoCount(), 1);
    EXPECT_EQ(GetUndoCaption(0), kMultiflashUndoCaption);
    UndoLast(false);
    // Before the command there were 1 + 3 = 4 flashes, and after it 1 + 1 = 2. Undo brings back
    // the second part's three dots and leaves the compound made by the open, so the count is 4
    // again.
    EXPECT_EQ(PasteFlashes(), 4);
}

// The open after an import orders the pins by their names (pin 1 on the origin); PADS ASCII gives a
// footprint without an outline the default one, GenCAD sets every footprint's outline and centroid
// from its pins, IPC-2581 leaves the outline alone.
TEST_F(PartAssociationUndoTest, OpenOrdersPinsAndMendsPadsOutlines)
{
    CLayerTable& design = *GetLayerTable();
    CFootPrint* fp = GetFootPrintLibrary(design).FindFootPrintById(m_footprint);
    ASSERT_NE(fp, nullptr);
    // With the pins swapped, the first round has to reorder them. Pin "1" then comes first and its
    // place at -5000 becomes the origin, which puts pin "2" at 5000 + 5000 = 10000. The later
    // rounds find the pins in order and must leave them so.
    std::swap(fp->pins[0], fp->pins[1]);  // "2" first
    CDesignFileContext& context = DocumentDesignContext(design);
    for (const int source : {kSourceGenCad, kSourcePadsAscii, kSourceIpc2581}) {
        fp->ClearOutline();
        // A marker value: finding it again after the association means that the centroid was not
        // touched. It is set anew in each round, like the empty outline.
        fp->centroid = TPt<int>(-7, -7);
        context.sourceFormat = source;
        AssociatePartsAfterImport(design, false);
        EXPECT_EQ(fp->GetPinName(0), "1") << source;
        EXPECT_EQ(fp->pins[0].GetLocation(true), TPt<int>(0, 0)) << source;
        EXPECT_EQ(fp->pins[1].location, TPt<int>(10000, 0)) << source;
        // Both sides are truth values, so this one line checks that IPC-2581 leaves the outline
        // empty and that the other two sources fill it.
        EXPECT_EQ(fp->outline.IsEmpty(), source == kSourceIpc2581) << source;
        EXPECT_EQ(fp->centroid == TPt<int>(-7, -7), source == kSourceIpc2581) << source;
    }
}

}  // namespace

namespace {

// After an ODB++ job the parts' part numbers become devices; other imports leave the devices.
TEST_F(PartAssociationUndoTest, AnOdbOpenTurnsPartNumbersIntoDevices)
{
    CFootPrint* fp = GetFootPrintLibrary(*GetLayerTable()).FindFootPrintById(m_footprint);
    ASSERT_NE(fp, nullptr);
    CDevice* first = fp->NewDevice("R0805_Device");
    CPartBlock* a = PartOnThreeDots(1, 50000);
    CPartBlock* b = PartOnThreeDots(2, 90000);
    // Both parts begin on the same device, so the different ids at the end can only come from the
    // ODB++ pass.
    a->DeviceId = b->DeviceId = static_cast<std::uint32_t>(first->number);
    a->IPC2581Part = "A";
    b->IPC2581Part = "B";

    CDesignFileContext& context = DocumentDesignContext(*GetLayerTable());
    context.padsImport = true;
    context.sourceFormat = kSourcePadsAscii;
    AssociatePartsAfterImport(*GetLayerTable(), true);
    EXPECT_EQ(fp->devices.size(), 1u) << "not an ODB++ job";

    // The source flags and the format change together, so that the context describes one kind of
    // import at a time.
    context.padsImport = false;
    context.odbImport = true;
    context.sourceFormat = kSourceOdb;
    AssociatePartsAfterImport(*GetLayerTable(), true);
    std::vector<std::string> names;
    for (const auto& d : fp->devices)
        names.push_back(d->name + "/" + d->partNumber);
    // The exact list also shows that R0805_Device, which no part uses any more, is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"A/A", "B/B"}));
    EXPECT_NE(a->DeviceId, b->DeviceId);
}

}  // namespace
