// A small design for the device-spacing tests: top and bottom copper, SMD and through-hole
// footprints of two pins with a body outline between them, and associated parts on flashes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/assembly/AssemblyErrors.h"
#include "analysis/assembly/AssemblySetup.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "fab/ItemGap.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace assemblychecktest {

// Gives upper-case digits without a prefix, the form Part puts in its Location line: 30000 becomes
// 7530. A negative value passes through unsigned, so with a 32-bit int -5000 becomes FFFFEC78;
// eight digits and the terminator fit the buffer.
inline std::string Hex(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(v));
    return b;
}

class AssemblyCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // Aperture 10 is the one FlashAt draws with. Being round and 1000 across, it puts a pad's
        // edge 500 from its centre, and the gaps expected by the tests rest on that.
        m_apertures.SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        SetDesignApertureList(&m_apertures);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        // Part asks the table for its top and bottom layers, so both types have to be set before a
        // part is made.
        m_table->GetLayer(0)->Type = LT_TOP;
        m_table->GetLayer(1)->Type = LT_BOTTOM;
        RegisterAssemblyErrors();
    }
    void TearDown() override
    {
        // The session is reset while the table and the apertures still exist. The table pointer is
        // then cleared before the table is destroyed, so that no global is left pointing at a dead
        // object.
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        SetDesignLayers(nullptr);
    }
    // Two pins 10000 apart across the origin, a body outline of 6000 x 4000 between them (the pads
    // stand out of it, as a chip's do).
    CFootPrint* Footprint(bool through)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        // Part reads this name to decide whether pads go on both sides, so renaming DIP2 here
        // means changing the comparison there.
        fp->name = through ? "DIP2" : "R0805";
        std::vector<CPin> pins(2);
        pins[0].name = StringId("1");
        pins[0].location = TPt<int>(-5000, 0);
        pins[1].name = StringId("2");
        pins[1].location = TPt<int>(5000, 0);
        for (CPin& p : pins)
            p.mountType = through ? PIN_MOUNT_THROUGH : PIN_MOUNT_SURFACE;
        fp->SetPins(std::move(pins));
        for (TPt<int> c : {TPt<int>(-3000, -2000), TPt<int>(3000, -2000), TPt<int>(3000, 2000), TPt<int>(-3000, 2000)})
            fp->outline.AddCrn(c);
        fp->NewDevice(through ? "DIPDEV" : "RDEV");
        // Ownership moves to the library; callers get a plain pointer and must not delete it.
        return library.AddFootPrint(std::move(fp));
    }
    // Adds a flash and returns the layer's item for it, found by walking the layer, because the
    // local flash dies on return. The match is on the exact centre, so with two flashes at one
    // point the first one browsed is returned. Null means that none was found.
    CDbItem* FlashAt(CLayer* layer, int x, int y)
    {
        CDbFlash flash(TPt<int>(x, y), 10);
        EXPECT_TRUE(layer->AddItem(&flash, 0, false, false));
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            if (item->GetType() == ITEM_FLASH && static_cast<CDbFlash*>(item)->GetLocation() == TPt<int>(x, y))
                return item;
        return nullptr;
    }
    // An associated part at (x, 0) with its two pads on its side's copper (and the other side's
    // for a through-hole part).
    CPartBlock* Part(int id, CFootPrint* fp, int x, bool top = true, const std::string& name = {})
    {
        auto* part = new CPartBlock(m_table.get());
        // The part is filled through its own text reader. Ids are written in decimal but the
        // location in hex, so x = 30000 gives "Location 7530 0".
        std::vector<std::string> lines = {"Id " + std::to_string(id),
                                          "FootPrintId " + std::to_string(fp->number),
                                          "RefDes " + (name.empty() ? "U" + std::to_string(id) : name),
                                          "Location " + Hex(x) + " 0",
                                          std::string("Top ") + (top ? "Y" : "N"),
                                          "Unassociated N",
                                          "$End"};
        std::size_t next = 0;
        // Each call hands out one line, and false tells the reader that the lines have run out.
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        part->Top = top;
        std::vector<tagPARTPIN> pins(2);
        const bool through = fp->name == "DIP2";
        CLayer* own = top ? m_table->GetTopLayer() : m_table->GetBottomLayer();
        CLayer* other = top ? m_table->GetBottomLayer() : m_table->GetTopLayer();
        // Pin 0 lies to the left and pin 1 to the right: a part at 30000 has its pads at 25000 and
        // 35000. These offsets must agree with the pin locations set in Footprint.
        for (int k = 0; k < 2; ++k) {
            const int px = x + (k == 0 ? -5000 : 5000);
            if (CDbItem* pad = FlashAt(own, px, 0))
                BindPinSlotAs(pins[k], *pad, top ? PIN_SLOT_TOP : PIN_SLOT_BOTTOM, id);
            // For a through-hole part the same pin gets a second flash at the same point on the
            // opposite copper, bound to the opposite slot.
            if (through)
                if (CDbItem* pad = FlashAt(other, px, 0))
                    BindPinSlotAs(pins[k], *pad, top ? PIN_SLOT_BOTTOM : PIN_SLOT_TOP, id);
        }
        part->SetPins(std::move(pins));
        // The block is registered only once its pins are bound, so the table receives a complete
        // part.
        m_table->RegisterBlock(part);
        return part;
    }
    // The edge gap of the two parts' facing pads, as the pair test measures it.
    int PadGap(const CPartBlock& a, const CPartBlock& b)
    {
        // Takes the right pad of a and the left pad of b, so a must be the part on the left for
        // these to be the facing ones.
        CItemGap gap;
        return MeasureItemGap(gap, PartPinItem(a, 1), PartPinItem(b, 0));
    }
    // Names the check with the setup's next free name and fills both id lists. The returned
    // reference points into the setup and must not be used after the setup is gone or the check is
    // deleted.
    CAACheck& Check(CAASetup& setup, int type, int spacing, const std::vector<int>& checkees,
                    const std::vector<int>& checkers)
    {
        CAACheck* c = setup.AddCheck(setup.MakeCheckName(), type, spacing);
        for (int id : checkees)
            c->checkees.AddId(id);
        for (int id : checkers)
            c->checkers.AddId(id);
        return *c;
    }

    pxtest::TempFolder m_folder{"assemblycheck"};
    // Declared before the table, which is built on a pointer to this list, so that it is also
    // destroyed after the table.
    CApertureList m_apertures{true};
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace assemblychecktest
