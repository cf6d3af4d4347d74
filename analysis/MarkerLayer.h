// A temporary layer for the marks of error highlights: its own layer table, kept out of the
// design's layer list, made with the first mark and dropped when its last mark goes.
#pragma once

#include <memory>

class CLayer;
class CLayerTable;

class CMarkerLayer {
public:
    CMarkerLayer();
    ~CMarkerLayer();
    CMarkerLayer(const CMarkerLayer&) = delete;
    CMarkerLayer& operator=(const CMarkerLayer&) = delete;

    // The layer; with create, made when missing (out of memory throws CMallocException).
    CLayer* Get(bool create);
    // Drops the layer and its table when no item is left on it.
    void DropIfEmpty();

private:
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CLayer> m_layer;
};
