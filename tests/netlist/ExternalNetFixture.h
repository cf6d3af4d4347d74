// The design of the external-net tests: the main layer table with Top, two inner layers and
// Bottom (or as many copper layers as a test asks), silk and an unused rest.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/Netlist.h"
#include "nc/NcItemKinds.h"
#include "nc/NcLayerFixture.h"
#include "nc/millpath/MillRouts.h"
#include "netlist/external/ExternalNets.h"

// Connects the mill routs, NC item kinds and external-net provider, then lays out the main layer
// table for a test. A test wanting another copper count calls MakeDesign again, which drops the
// nets before it resets the table. The remaining helpers look up layers and turn nets and items
// into values to compare.
class ExternalNetTest : public NcLayerTest {
protected:
    void SetUp() override
    {
        NcLayerTest::SetUp();
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNetlist(&ExternalNetsProvider());
        MakeDesign(4);
    }
    void TearDown() override
    {
        // The nets go while their provider and the layer table are still set up; the base class is
        // torn down last.
        DeleteExternalNets();
        SetNetlist(nullptr);
        SetMillRouts(nullptr);
        NcLayerTest::TearDown();
    }
    // Top, copper - 2 inner layers, Bottom, then a top silk layer.
    void MakeDesign(int copper)
    {
        DeleteExternalNets();
        m_design = GetMainLayerTable();
        m_design->Reset(0);
        m_design->InitAllLayers(false);
        // InitAllLayers is followed by clearing every type, so FindLayerByType can match only
        // layers typed below or by the test.
        for (int i = 0; i < m_design->GetCount(); ++i)
            m_design->GetLayer(i)->Type = LT_UNDEFINED;
        for (int i = 0; i < copper; ++i) {
            CLayer* l = m_design->GetLayer(i);
            // The first test wins: one copper layer is Top without a Bottom, two are Top and
            // Bottom, and four give Top, two inner layers and Bottom.
            l->Type = i == 0 ? LT_TOP : i == copper - 1 ? LT_BOTTOM : LT_INNER;
            l->SetLyrName(("L" + std::to_string(i + 1)).c_str());
            l->Visibility = 1;
        }
        // Silk takes the index after the last copper layer, so the table needs at least copper + 1
        // layers.
        m_design->GetLayer(copper)->Type = LT_SILK_TOP;
    }
    CLayer* Layer(int n) const { return m_design->GetLayer(n); }
    CLayer* ExNetLayer() const { return m_design->FindLayerByType(LT_EXTERNAL_NET); }
    static std::string Name(STRID id) { return id ? StringPtr(id) : ""; }
    static std::vector<std::string> NetNames(const CExternalNets& nets)
    {
        std::vector<std::string> out;
        for (const auto& n : nets.Nets())
            out.push_back(Name(n->name));
        return out;
    }
    int CountItems(const CLayer* layer) const
    {
        // A null layer or one without storage counts as 0, so the result of ExNetLayer() can be
        // passed unchecked.
        return layer && layer->HasStorage() ? layer->CountItems(true, ITEM_LIST_END) : 0;
    }

    CLayerTable* m_design = nullptr;
};
