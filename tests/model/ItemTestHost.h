// A small design for item tests: layers that each own an item store, and an aperture
// list, reached through the item host seam.
#pragma once

#include <memory>
#include <vector>

#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "model/DbItem.h"
#include "model/ItemHost.h"
#include "model/ItemStore.h"

// The address of a FakeLayer serves as the CLayer handle given to the code under test, so a layer
// must stay at one address for as long as the host lives. The shadow is a plain pointer and isn't
// owned: whoever sets it keeps that layer alive.
struct FakeLayer {
    int number = 0;
    unsigned flags = 0;
    std::unique_ptr<CItemStore> store;
    FakeLayer* shadow = nullptr;
};

class CTestItemHost : public CItemHost {
public:
    explicit CTestItemHost(int layerCount = 2)
    {
        for (int i = 0; i < layerCount; ++i)
            AddLayer();
        // Installed last, once every layer has its store. The destructor clears the pointer
        // whichever host is installed then, so keep one host alive at a time.
        SetItemHost(this);
    }
    ~CTestItemHost() override { SetItemHost(nullptr); }

    // The number is read before the push, so it equals the index: the third layer gets 2. The
    // returned reference stays valid when more layers are added, because the vector moves just the
    // owning pointers.
    FakeLayer& AddLayer()
    {
        auto l = std::make_unique<FakeLayer>();
        l->number = static_cast<int>(layers.size());
        l->store = std::make_unique<CItemStore>();
        l->store->InitArenas();
        layers.push_back(std::move(l));
        return *layers.back();
    }
    // The result is a handle, not a real CLayer. It may only be compared, passed around or turned
    // back with Fake; reading it as a CLayer would read FakeLayer memory.
    static CLayer* AsLayer(FakeLayer& l) { return reinterpret_cast<CLayer*>(&l); }
    static FakeLayer* Fake(CLayer* l) { return reinterpret_cast<FakeLayer*>(l); }
    CLayer* Layer(int i) { return AsLayer(*layers[static_cast<size_t>(i)]); }
    CItemStore& Store(int i) { return *layers[static_cast<size_t>(i)]->store; }

    // Stores an item on a layer as the layer's add operation would (indexed).
    CDbItem* Add(int layer, CDbItem& item, uint32_t state = SLOT_INDEXED)
    {
        // The low twelve bits of the item's flags go into the slot state, so flags must be set on
        // the item before Add for the slot to carry them.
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

    // The range check comes before the lookup, so -1 or one past the last gives null. Asking for
    // the shadow of a layer that has none also gives null, not the layer itself.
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
    // Joins the extents of the items not marked deleted; a layer with none left gives the Empty
    // rectangle.
    TRct<int> GetLayerExtents(CLayer* l, bool) override
    {
        TRct<int> r = TRct<int>::Empty();
        CItemStore& s = *Fake(l)->store;
        for (int64_t i = 0; i < s.GetCount(); ++i)
            if (!s.SlotAt(i)->IsDeleted())
                r.Union(s.SlotAt(i)->item->GetExtents());
        return r;
    }
    // Counts up before returning, so with uid at 1000 the first id is 1001.
    uint32_t NextUniqueId(CLayerTable*) override { return ++uid; }
    int CurrentDCode() override { return currentDCode; }
    CApertureList* GetApertureList(CLayerTable*) override { return &apertures; }
    // Counts calls with an empty list too. The answer isn't checked against the list size, so a
    // test must set one that fits its candidates.
    int ChooseCandidate(const std::vector<CDbItem*>& c) override
    {
        ++chooserCalls;
        return c.empty() ? -1 : chooseAnswer;
    }

    // Engine stand-in: echoes the polygon, its voids split off as a second result when asked.
    bool PolyItemRoundTrip(const CDbItem* poly, std::vector<std::unique_ptr<CDbItem>>& results) override
    {
        // Noted on each call, in call order, so a test can see which polygons were sent and where
        // they lay.
        roundTripExtents.push_back(poly->GetExtents());
        std::unique_ptr<CDbItem> copy(poly->Clone());
        results.push_back(std::move(copy));
        if (roundTripSplits) {
            std::unique_ptr<CDbItem> second(poly->Clone());
            second->Offset(TPt<int>(1000000, 0));
            results.push_back(std::move(second));
        }
        return true;
    }
    CLayerTable* GetLayerOwner(CLayer*) override { return nullptr; }

    std::vector<TRct<int>> roundTripExtents;
    bool roundTripSplits = false;
    std::vector<std::unique_ptr<FakeLayer>> layers;
    CApertureList apertures{false};
    uint32_t uid = 1000;
    int currentDCode = 10;
    int chooserCalls = 0;
    int chooseAnswer = 0;
};
