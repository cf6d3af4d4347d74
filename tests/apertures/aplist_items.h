/*
 * Keeps items in a plain vector and runs the aperture library's callbacks over them in insertion
 * order. Tests fill it with Add, run an operation, then check it through Count, the items or
 * modifiedLayers.
 */
#pragma once
// A stand-in for the layer table's items: D-codes of flashes and draws on named layers.
#include <string>
#include <vector>

#include "apertures/ApServices.h"

struct FakeItem {
    std::string layer;
    int dcode = 0;
    bool rasterPoly = false;
    int x = 0, y = 0;
};

class FakeItemSource : public apsvc::CApertureItemSource {
public:
    std::vector<FakeItem> items;
    std::vector<std::string> modifiedLayers;

    void VisitApertureItems(const std::function<void(const std::string&)>& onLayer,
                            const std::function<bool(apsvc::ApItem&)>& fn) override
    {
        std::string current;
        for (auto& it : items) {
            // A layer is announced when the name differs from the previous item's, so items of one
            // layer must be adjacent or it is announced again.
            if (it.layer != current) {
                current = it.layer;
                onLayer(current);
            }
            apsvc::ApItem a{it.dcode, it.rasterPoly};
            // The callback changes a copy, written back only if it returns true; modifiedLayers
            // gains one entry per changed item, repeats included.
            if (fn(a)) {
                it.dcode = a.dcode;
                modifiedLayers.push_back(it.layer);
            }
        }
    }
    void OffsetApertureItems(const std::function<bool(int, int&, int&)>& offsetOf) override
    {
        for (auto& it : items) {
            int dx = 0, dy = 0;
            if (!it.rasterPoly && offsetOf(it.dcode, dx, dy)) {
                it.x += dx;
                it.y += dy;
            }
        }
    }
    void Add(int d, int n = 1, const std::string& layer = "L1:Top")
    {
        for (int i = 0; i < n; ++i)
            items.push_back({layer, d});
    }
    int Count(int d) const
    {
        int n = 0;
        for (auto& it : items)
            if (it.dcode == d)
                ++n;
        return n;
    }
};
