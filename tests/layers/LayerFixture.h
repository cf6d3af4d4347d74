// Fixture of the layer tests: a fresh session with a private settings file, a headless UI
// port and an own aperture list; the items reach their layers through the real layer table, and
// the fakes of what sits above it are at hand for the tests that install them. The table under
// test is made by each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LayerFakes.h"
#include "apertures/ApServices.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/PartCatalog.h"
#include "geom/Polygon.h"
#include "model/DesignLayers.h"
#include "model/PolyItem.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"
#include "support/CleanSession.h"
#include "support/KeptPorts.h"
#include "support/TempFolder.h"

class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        // What the tests install is taken off again at the end, and what was there comes back:
        // the program's wiring is installed once per process.
        m_kept.Keep(UndoRecorder, SetUndoRecorder);
        m_kept.Keep(NcItems, SetNcItems);
        m_kept.Keep(PartLinks, SetPartLinks);
        m_kept.Keep(PartCatalog, SetPartCatalog);
        m_kept.Keep(ToolMapDialog, SetToolMapDialog);
        m_kept.Keep(DesignLayers, SetDesignLayers);
        m_kept.Keep(ImageDesigns, SetImageDesigns);
        SetDesignLayers(&LayerTableDesignLayers());
        m_apertures = std::make_unique<CApertureList>(false);
    }
    void TearDown() override
    {
        m_tables.clear();
        ResetSession();
        m_kept.Restore();
    }
    // A table with its layers and work layer, each fixed layer with item storage.
    CLayerTable* NewTable(bool storage = true)
    {
        m_tables.push_back(std::make_unique<CLayerTable>(m_apertures.get()));
        CLayerTable* t = m_tables.back().get();
        t->Reset(0);
        if (storage)
            t->InitAllLayers(false);
        return t;
    }
    CApertureList& Apertures() { return *m_apertures; }
    // Installs the fake image designs with a design whose extents are the rectangle: a polygon
    // without aperture on its last layer, which is its border layer. Kept by the test.
    CLayerTable* UseImageDesign(const TRct<int>& extents)
    {
        CLayerTable* t = NewTable();
        CLayer* last = t->GetLayer(t->GetCount() - 1);
        last->Type = LT_BORDER;
        CPolygon poly;
        for (const TPt<int>& p : {TPt<int>(extents.x1, extents.y1), TPt<int>(extents.x2, extents.y1),
                                  TPt<int>(extents.x2, extents.y2), TPt<int>(extents.x1, extents.y2)})
            poly.AddCrn(p);
        poly.SetFlagBits(0x4, true);
        CDbPoly item(poly);
        EXPECT_TRUE(last->AddItem(&item, 0, false, false));
        EXPECT_EQ(t->GetExtents(true), extents);
        images.table = t;
        SetImageDesigns(&images);
        return t;
    }

    CFakeUndo undo;
    CFakeNcItems nc;
    CFakePartLinks parts;
    CFakeToolMap toolMap;
    CFakeImageDesigns images;
    pxtest::TempFolder m_folder{"layers"};
    pxtest::CKeptPorts m_kept;
    std::unique_ptr<CApertureList> m_apertures;
    std::vector<std::unique_ptr<CLayerTable>> m_tables;
};
