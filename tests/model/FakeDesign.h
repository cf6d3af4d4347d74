// Fakes of what sits above the items: a small design (layers that each own an item store, and an
// aperture list) answering as the layer table would, and a polygon engine that echoes polygons.
// The fixture installs both through the ports and takes them out again.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "core/Session.h"
#include "model/DbItem.h"
#include "model/DesignLayers.h"
#include "model/ItemPolygons.h"
#include "model/ItemStore.h"

struct FakeLayer {
    int number = 0;
    unsigned flags = 0;
    std::unique_ptr<CItemStore> store;
    FakeLayer* shadow = nullptr;
};

class CFakeDesign : public CNullDesignLayers {
public:
    explicit CFakeDesign(int layerCount)
    {
        for (int i = 0; i < layerCount; ++i)
            AddLayer();
    }

    FakeLayer& AddLayer()
    {
        auto l = std::make_unique<FakeLayer>();
        l->number = static_cast<int>(layers.size());
        l->store = std::make_unique<CItemStore>();
        l->store->InitArenas();
        layers.push_back(std::move(l));
        return *layers.back();
    }
    static CLayer* AsLayer(FakeLayer& l) { return reinterpret_cast<CLayer*>(&l); }
    static FakeLayer* Fake(CLayer* l) { return reinterpret_cast<FakeLayer*>(l); }
    CLayer* Layer(int i) { return AsLayer(*layers[static_cast<size_t>(i)]); }
    CItemStore& Store(int i) { return *layers[static_cast<size_t>(i)]->store; }

    // Stores an item on a layer as the layer's add operation would (indexed).
    CDbItem* Add(int layer, CDbItem& item, uint32_t state = SLOT_INDEXED)
    {
        state |= item.GetFlags() & 0xFFF;
        CDbItem* stored = Store(layer).AddItem(item, Layer(layer), layer, state, false);
        if (stored) {
            // One grid cell over everything: every scan area meets it.
            CItemSlot* slot = Store(layer).SlotAt(stored->GetStoreIndex());
            slot->cells[0] = slot->cells[1] = 0xFFFFFFFFu;
            stored->OnStored();
        }
        return stored;
    }

    CLayer* GetLayer(CLayerTable*, int n, bool shadow) override
    {
        if (n < 0 || n >= static_cast<int>(layers.size()))
            return nullptr;
        FakeLayer* l = layers[static_cast<size_t>(n)].get();
        if (shadow)
            return l->shadow ? AsLayer(*l->shadow) : nullptr;
        return AsLayer(*l);
    }
    CItemStore* GetStore(CLayer* l) override { return l ? Fake(l)->store.get() : nullptr; }
    int GetLayerNumber(CLayer* l) override { return l ? Fake(l)->number : 0; }
    std::vector<CLayer*> GetLayers(CLayerTable*) override
    {
        std::vector<CLayer*> out;
        for (auto& l : layers)
            out.push_back(AsLayer(*l));
        return out;
    }
    int GetLayerCount(CLayerTable*) override { return static_cast<int>(layers.size()); }
    bool IsValidLayer(CLayerTable*, int n, bool) override { return n >= 0 && n < static_cast<int>(layers.size()); }
    unsigned GetLayerFlags(CLayer* l) override { return Fake(l)->flags; }
    bool IsLayerEmpty(CLayer* l) override { return Fake(l)->store->GetCount() == 0; }
    TRct<int> GetLayerExtents(CLayer* l, bool) override
    {
        TRct<int> r = TRct<int>::Empty();
        CItemStore& s = *Fake(l)->store;
        for (int64_t i = 0; i < s.GetCount(); ++i)
            if (!s.SlotAt(i)->IsDeleted())
                r.Union(s.SlotAt(i)->item->GetExtents());
        return r;
    }
    CApertureList* GetApertureList(CLayerTable*) override { return &apertures; }

    std::vector<std::unique_ptr<FakeLayer>> layers;
    CApertureList apertures{false};
};

// The polygon engine: echoes the polygon, as a second result moved far right when asked to split.
class CFakeItemPolygons : public CNullItemPolygons {
public:
    bool PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results) override
    {
        roundTripExtents.push_back(poly->GetExtents());
        results.emplace_back(poly->Clone());
        if (roundTripSplits) {
            std::unique_ptr<CDbItem> second(poly->Clone());
            second->Offset(TPt<int>(1000000, 0));
            results.push_back(std::move(second));
        }
        return true;
    }

    std::vector<TRct<int>> roundTripExtents;
    bool roundTripSplits = false;
};

// A fresh session with the fakes installed; unique ids count from 1001 and the current D-code is 10.
class CFakeDesignTest : public ::testing::Test {
protected:
    explicit CFakeDesignTest(int layerCount = 1) : design(layerCount) {}
    void SetUp() override
    {
        ResetSession();
        SetDesignLayers(&design);
        SetItemPolygons(&polygons);
        GetEnvironment().SetDesignId(0);
        GetEnvironment().SetUniqueIdCounter(1000);
        GetDesignEnv().CurrentDcode = 10;
    }
    void TearDown() override
    {
        SetItemPolygons(nullptr);
        SetDesignLayers(nullptr);
        ResetSession();
    }

    CFakeDesign design;
    CFakeItemPolygons polygons;
};
