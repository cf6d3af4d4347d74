// A clean design for the tests that find, build and edit parts: its own aperture list and layer
// table made current, the part geometry and the footprint catalog installed (unless asked not
// to), layers typed in index order, flashes, footprints and parts made in a line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "assembly/footprints/FootPrintCatalog.h"
#include "assembly/footprints/FootPrintFile.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/Transform.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/PartCatalog.h"
#include "model/DesignLayers.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "support/CleanSession.h"
#include "support/TempFolder.h"

namespace assemblytest {

// A footprint section of a design's library: footprint id named name, its pins "1" at (-6,000, 0)
// and "2" at (6,000, 0) with 4,000 square pads, centroid at the origin; its device 5, named
// name + "_Device".
inline std::string TwoPadFootprintSection(const std::string& id, const std::string& name)
{
    std::string pins;
    for (const char* pin :
         {"\t\t$Pin\t\"1\"\n\t\t\tLocation\tffffe890 0\n", "\t\t$Pin\t\"2\"\n\t\t\tLocation\t1770 0\n"})
        pins += std::string(pin) +
            "\t\t\tDrillSize\t0\n\t\t\tAperture\tRectangle\tfa0 fa0\tSMT\t0\tfa0 fa0\n"
            "\t\t\tMountType\tSURFACE\n\t\t$End\n";
    return "\t$FootPrint\n\t\tId\t" + id + "\n\t\tName\t\"" + name + "\"\n\t\tCentroid\t0 0\n" + pins +
        "\t\t$Device\n\t\t\tId\t5\n\t\t\tName\t\"" + name + "_Device\"\n\t\t$End\n\t$End\n";
}

// What a test's design has besides its table and the part geometry.
struct PartDesignSetup {
    bool geometry = true;  // the part geometry installed
    bool catalog = true;  // the footprint catalog installed
    bool designApertures = false;  // the aperture list installed as the design's
    bool intrinsics = false;  // the aperture list made with its intrinsic apertures
};

class PartDesignTest : public ::testing::Test {
protected:
    explicit PartDesignTest(const char* folder, PartDesignSetup setup = {})
        : m_folder(folder), m_apertures(setup.intrinsics), m_setup(setup)
    {}
    void SetUp() override
    {
        pxtest::StartCleanSession(m_folder);
        ResetPartIdCounter();
        SetDesignLayers(&LayerTableDesignLayers());
        if (m_setup.designApertures)
            SetDesignApertureList(&m_apertures);
        m_table = std::make_unique<CLayerTable>(&m_apertures);
        m_table->Reset(0);
        m_table->InitAllLayers(false);
        SetCurrentLayerTable(m_table.get());
        if (m_setup.geometry)
            SetPartGeometry(&m_geometry);
        if (m_setup.catalog)
            SetPartCatalog(&FootPrintCatalog());
    }
    void TearDown() override
    {
        SetPartCatalog(nullptr);
        SetNoBottomMirroring(false);
        SetPartGeometry(nullptr);
        SetCurrentLayerTable(nullptr);
        m_table.reset();
        if (m_setup.designApertures)
            SetDesignApertureList(nullptr);
        ResetSession();
        SetDesignLayers(nullptr);
        ResetPartIdCounter();
    }
    // Layers 0, 1, ... given the types, kept in m_layers.
    void TypeLayers(std::initializer_list<int> types)
    {
        m_layers.clear();
        for (int type : types) {
            CLayer* layer = m_table->GetLayer(static_cast<int>(m_layers.size()));
            layer->Type = type;
            m_layers.push_back(layer);
        }
    }
    CDbFlash* Flash(int layer, const TPt<int>& at, int dcode)
    {
        CLayer* l = m_layers[layer];
        EXPECT_TRUE(l->AddFlash(at, dcode, 0, 0, 0, false));
        return static_cast<CDbFlash*>(l->GetSlot(l->GetSlotCount() - 1)->item);
    }
    // Pads at the points placed at the angle (mirrored in x first) around the point, in their
    // order: the upright D-code on half turns, the turned one on quarter turns.
    std::vector<CDbFlash*> PlacePads(int layer, const std::vector<TPt<int>>& points, const TPt<int>& at, int angle,
                                     bool mirror, int upright, int turned)
    {
        const CTransform place(at, angle, mirror, false);
        const int dcode = angle % 180000 == 0 ? upright : turned;
        std::vector<CDbFlash*> flashes;
        for (TPt<int> p : points) {
            place.Transform(p);
            flashes.push_back(Flash(layer, p, dcode));
        }
        return flashes;
    }
    std::vector<CPartBlock*> Parts() const { return m_table->GetPartBlocks(); }
    // A footprint in the design's library whose pins "1", "2", ... lie at the points, pin i with
    // the D-code dcodes[i] (the last one repeated for the pins past the list).
    CFootPrint* AddFootprint(const std::string& name, const std::vector<TPt<int>>& at, const std::vector<int>& dcodes,
                             bool selected = false)
    {
        CFootPrintLibrary& library = GetFootPrintLibrary(*m_table);
        auto fp = std::make_unique<CFootPrint>(&library);
        fp->name = name;
        std::vector<CPin> pins(at.size());
        for (size_t i = 0; i < pins.size(); ++i) {
            pins[i].name = StringId(std::to_string(i + 1));
            pins[i].location = at[i];
            pins[i].aperture = pins[i].placedAperture = dcodes[std::min(i, dcodes.size() - 1)];
        }
        fp->SetPins(std::move(pins));
        if (selected)
            fp->selected = 1;
        return library.AddFootPrint(std::move(fp));
    }
    // The design's footprint library read from a section's text (its first line the header).
    void ReadLibrary(const std::string& section)
    {
        CApTextFile file(section.substr(section.find('\n') + 1));
        const tagFPREADRESULT read = ReadFootPrintLibrarySection(GetFootPrintLibrary(*m_table), file);
        ASSERT_TRUE(read.ok) << read.line << ": " << read.why;
    }
    // The part registered in the design and placed with one instance.
    CPartBlock* Keep(std::unique_ptr<CPartBlock> part)
    {
        CPartBlock* kept = part.release();
        m_table->RegisterBlock(kept);
        CDbInstance instance(kept);
        m_table->AddInstanceItem(kept, instance);
        return kept;
    }

    pxtest::TempFolder m_folder;
    CApertureList m_apertures;
    std::unique_ptr<CLayerTable> m_table;
    std::vector<CLayer*> m_layers;
    CPartGeometryProvider m_geometry;

private:
    PartDesignSetup m_setup;
};

}  // namespace assemblytest
