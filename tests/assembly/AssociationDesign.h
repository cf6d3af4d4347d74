// A design of a few layers with its own aperture list and footprint library, for the tests that
// place parts on flashes and associate them: layers typed on demand, flashes and footprints made
// in a line, parts read from their design-file lines.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace assemblytest {

// Builds a small design in memory for tests that put parts on flashes, and looks up what they left
// behind. SetUp installs the design layers, the aperture list and the layer table as the current
// ones; the helpers then work on that table, so they need SetUp to have run. A test types its
// layers first, adds flashes and footprints to them, and reads parts that name a footprint by id.
// LogHas tells whether the log holds an entry whose whole text equals the one given; a part of the
// text does not match.
inline bool LogHas(const std::string& text)
{
    for (const auto& e : LogEntries())
        if (e.text == text)
            return true;
    return false;
}

class AssociationDesignTest : public ::testing::Test {
protected:
    explicit AssociationDesignTest(const char* folder) : m_folder(folder) {}
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        SetDesignLayers(&LayerTableDesignLayers());
        // D-code 10 is the aperture that Flash gives its flashes, so it must be defined before a
        // test adds one.
        m_apertures.SetShape(10, ApShapeRound, 1000, 1000, ApTypeThruHole, -1);
        SetDesignApertureList(&m_apertures);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
    }
    void TearDown() override
    {
        // The session is reset while the table is still current. The current-table pointer is then
        // cleared before the table is destroyed, and the aperture list is withdrawn after the
        // table that was built on it.
        ResetSession();
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        SetDesignApertureList(nullptr);
        SetDesignLayers(nullptr);
    }
    CLayer* Layer(int index, int type)
    {
        CLayer* layer = m_table->GetLayer(index);
        layer->Type = type;
        return layer;
    }
    // A failed assertion here returns from this helper and marks the test failed, but the test
    // body goes on.
    void Flash(CLayer* layer, int x, int y, int partMark = -1)
    {
        CDbFlash flash(TPt<int>(x, y), 10);
        flash.SetPartId(partMark);
        ASSERT_TRUE(layer->AddItem(&flash, 0, false, false));
    }
    // Two pins "1" and "2", 10000 apart across the origin (farther than the pin tolerance); none when pinless.
    CFootPrint* Footprint(bool pinless = false, bool through = false)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = pinless ? "NOPINS" : "R0805";
        std::vector<CPin> pins;
        if (!pinless) {
            pins.resize(2);
            pins[0].name = StringId("1");
            pins[0].location = TPt<int>(-5000, 0);
            pins[1].name = StringId("2");
            pins[1].location = TPt<int>(5000, 0);
            if (through)
                for (CPin& p : pins)
                    p.mountType = PIN_MOUNT_THROUGH;
        }
        fp->SetPins(std::move(pins));
        return library.AddFootPrint(std::move(fp));
    }
    // Feeds the part's reader one line per call until the lines run out, as a design file would.
    // Id 7 with footprint 2 gives "Id 7", "FootPrintId 2" and "RefDes R7"; extra adds one more
    // line, which must come before "$End" to belong to the part.
    CPartBlock* Part(int id, int footprint, const std::string& extra = {}, bool unassociated = true)
    {
        auto* part = new CPartBlock(m_table.get());
        std::vector<std::string> lines = {"Id " + std::to_string(id), "FootPrintId " + std::to_string(footprint),
                                          "RefDes R" + std::to_string(id), "Location C350 C350"  /* hex: 50000 */,
                                          std::string("Unassociated ") + (unassociated ? "Y" : "N")};
        if (!extra.empty())
            lines.push_back(extra);
        lines.push_back("$End");
        std::size_t next = 0;
        EXPECT_TRUE(part->Read([&](std::string& line) {
            if (next == lines.size())
                return false;
            line = lines[next++];
            return true;
        }));
        m_table->RegisterBlock(part);
        return part;
    }

    // Restarts the layer's own browser, so calling it inside another browse of the same layer
    // would disturb that walk. With two flashes at one point the first one browsed is returned,
    // and null when there is none.
    CDbFlash* FlashAt(CLayer* layer, int x, int y)
    {
        layer->ResetBrowser(false);
        for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext())
            if (item->GetType() == ITEM_FLASH && static_cast<CDbFlash*>(item)->GetLocation() == TPt<int>(x, y))
                return static_cast<CDbFlash*>(item);
        return nullptr;
    }

    pxtest::TempFolder m_folder;
    CApertureList m_apertures{true};
    // Declared after the aperture list it points to, so it is destroyed first.
    std::unique_ptr<CLayerTable> m_table;
};

}  // namespace assemblytest
