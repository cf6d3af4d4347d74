// A small design for the stencil generation tests: top and bottom copper and a top paste layer, a
// 0.6 x 0.3 mm pad (D10), a two-pin footprint with pins 10000 either side of its origin, a device,
// the shape set "SetA" with an unmodified shape "Keep" and a triangle "Tri", and parts placed on
// flashes of their side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/PasteShapes.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilShapeSet.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace stencilgentest {

// Gives each test a fresh design and the helpers to fill it. SetUp makes the layer table and
// aperture list the current ones, and TearDown puts the earlier ones back. A test calls Footprint
// first and then Part, which reads a part from record text, flashes a pad under each pin, binds
// the pads to the pin slots and registers the part. Hex writes the coordinates for that text, so a
// negative value appears as its unsigned bit pattern, -1 as FFFFFFFF with a 32-bit int.
inline std::string Hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

constexpr int kPad = 10;

// Some tests call TearDown and SetUp by hand between the cases of a table, so the pair must work
// repeatedly on one fixture object.
class GenerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // The program's wiring, installed once per process, comes back when the test ends.
        m_previousLayers = &DesignLayers();
        // Both earlier pointers have to be read before the calls below replace them, or TearDown
        // would have nothing to put back.
        m_previousApertures = GetDesignApertureList();
        SetDesignLayers(&LayerTableDesignLayers());
        // The pad is 60000 by 30000 units for 0.6 by 0.3 mm, so 100000 units make one millimetre.
        // The distances in the tests use the same scale.
        m_apertures.SetAperture(kPad, new CApRectangle(60000, 30000, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, 0, false));
        SetDesignApertureList(&m_apertures);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Tests address these layers by index: 0 and 1 are copper, 2 and 3 paste. Changing the
        // order here would change what they check.
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(0)->SetLyrName("TopCu");
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        m_table->GetLayer(2)->Type = LT_PASTE_TOP;
        m_table->GetLayer(3)->Type = LT_PASTE_BOT;
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto set = std::make_unique<CStencilShapeSet>("SetA");
        auto keep = std::make_unique<CStencilShape>();
        keep->SetKindDefaults(kShapeOriginal, true, true, true);
        // With both percentages at 0 the shape leaves the size of the pad alone, which is why the
        // run tests can expect D10 itself on the paste layer.
        keep->modifiers[kModHeight].percent = 0;
        keep->modifiers[kModWidth].percent = 0;
        keep->name = m_keep;
        set->shapes.push_back(std::move(keep));
        auto tri = std::make_unique<CStencilShape>();
        tri->SetKindDefaults(kShapeTriangle, true, true, true);
        tri->name = m_tri;
        set->shapes.push_back(std::move(tri));
        // SetA must stay the first set in the library, because the macro options fall back to the
        // first one.
        library.shapeSets.push_back(std::move(set));
    }
    void TearDown() override
    {
        ResetSession();
        // The current table pointer is cleared before the table is destroyed, so it does not point
        // at a deleted object. The table goes before the earlier aperture list returns, since it
        // was built on the list of this fixture.
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(m_previousApertures);
        SetDesignLayers(m_previousLayers);
    }
    // Two pins at (-10000, 0) and (10000, 0) with the pad; every pin takes the shape (0: none).
    CFootPrint* Footprint(STRID shape, bool through = false)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = through ? "DIP2" : "R0603";
        std::vector<CPin> pins(2);
        for (int k = 0; k < 2; ++k) {
            pins[static_cast<std::size_t>(k)].name = StringId(k == 0 ? "1" : "2");
            // The pins are 20000 apart but the pad is 60000 wide, so the two pads overlap. Tests
            // that tell the pins apart do it by their centres.
            pins[static_cast<std::size_t>(k)].location = TPt<int>(k == 0 ? -10000 : 10000, 0);
            pins[static_cast<std::size_t>(k)].aperture = kPad;
            pins[static_cast<std::size_t>(k)].placedAperture = kPad;
            pins[static_cast<std::size_t>(k)].mountType = through ? PIN_MOUNT_THROUGH : PIN_MOUNT_SURFACE;
            pins[static_cast<std::size_t>(k)].side = PIN_SIDE_LEFT;
        }
        fp->SetPins(std::move(pins));
        fp->NewDevice(through ? "DIPDEV" : "RDEV");
        // Ownership moves to the library, so the returned pointer is the one to use from here on.
        CFootPrint* added = library.AddFootPrint(std::move(fp));
        // Shape 0 leaves the pins without an assigned shape, the state that leads to a copy of the
        // pad or to code 1 in a run.
        if (shape != 0)
            for (int k = 0; k < 2; ++k)
                SetFootPrintPinShape(*added, k, m_set, shape);
        return added;
    }
    CDbItem* FlashAt(CLayer* layer, int x, int y, int dcode = kPad)
    {
        // An ASSERT macro returns without a value and will not compile in a function that returns
        // a pointer, so a failed flash is recorded here and the test goes on.
        EXPECT_TRUE(layer->AddFlash(TPt<int>(x, y), dcode, 0, 0, 0, false));
        return layer->GetLastItem();
    }
    // A part at (x, y) with a pad under each pin on its side's copper (both sides when through),
    // pins listed in withoutPad left without one.
    CPartBlock* Part(int id, CFootPrint* fp, int x, int y = 0, bool top = true, const std::string& name = {},
                     const std::vector<int>& withoutPad = {}, int angle = 0)
    {
        auto* part = new CPartBlock(m_table.get());
        // The part is built from the text lines of a part record. A location of (100000, 50000)
        // becomes "Location 186A0 C350", and a part without a given name is called U and its id.
        std::vector<std::string> lines = {"Id " + std::to_string(id),
                                          "FootPrintId " + std::to_string(fp->number),
                                          "RefDes " + (name.empty() ? "U" + std::to_string(id) : name),
                                          "Location " + Hex(x) + " " + Hex(y),
                                          std::string("Top ") + (top ? "Y" : "N"),
                                          "Unassociated N",
                                          "$End"};
        std::size_t next = 0;
        // The reader hands out one line per call and returns false once the list is used up. The
        // counter is captured by reference, so it advances across calls.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->Top = top;
        // The angle is in thousandths of a degree, 90000 for a quarter turn. It has to be set
        // before the pads are placed, because the pin positions are worked out from the part.
        if (angle != 0)
            part->SetAngle(angle);
        const bool through = fp->pins[0].mountType == PIN_MOUNT_THROUGH;
        std::vector<tagPARTPIN> pins(2);
        CLayer* own = top ? m_table->GetTopLayer() : m_table->GetBottomLayer();
        CLayer* other = top ? m_table->GetBottomLayer() : m_table->GetTopLayer();
        for (int k = 0; k < 2; ++k) {
            // The list holds pin indexes from 0. A skipped pin keeps its empty slots, which a run
            // that wants to copy its pad reports as code 2.
            if (std::find(withoutPad.begin(), withoutPad.end(), k) != withoutPad.end())
                continue;
            // For an unturned part at (100000, 50000), pin 1 with its offset of -10000 lands on
            // (90000, 50000).
            const TPt<int> at = PlaceFootprintPoint(*part, fp->pins[static_cast<std::size_t>(k)].location);
            if (CDbItem* pad = FlashAt(own, at.x, at.y))
                BindPinSlotAs(pins[static_cast<std::size_t>(k)], *pad, top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, id);
            // A through-hole pin gets a second pad on the opposite copper, bound to the other slot
            // of the same pin, so one pin leads to both pads.
            if (through)
                if (CDbItem* pad = FlashAt(other, at.x, at.y))
                    BindPinSlotAs(pins[static_cast<std::size_t>(k)], *pad, top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP, id);
        }
        part->SetPins(std::move(pins));
        m_table->RegisterBlock(part);
        return part;
    }
    // The live flashes of the layer.
    std::vector<CDbItem*> Flashes(CLayer* layer)
    {
        std::vector<CDbItem*> out;
        // The browse position is kept in the layer, so a walk has to start with a reset or it
        // would carry on from an earlier one.
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            if (item->GetType() == ITEM_FLASH)
                out.push_back(item);
        return out;
    }
    CAnalysisErrorList* List(const char* name) { return FindErrorList(AnalysisResults(), name); }

    pxtest::TempFolder m_folder{"stencilgen"};
    IDesignLayers* m_previousLayers = nullptr;
    CApertureList* m_previousApertures = nullptr;
    // Declared before the table, so it is destroyed after it; the table is built on a pointer to
    // this list.
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_table;
    // These ids are made when the fixture is constructed, before SetUp, and are not renewed when a
    // test repeats SetUp. They must stay valid when a clean session starts.
    const STRID m_set = StringId("SetA");
    const STRID m_keep = StringId("Keep");
    const STRID m_tri = StringId("Tri");
};

}  // namespace stencilgentest
