// A temporary layer on a table of its own that shares a design's apertures: a writer strokes,
// copies and nests items on it while it only reads the design, and nothing joins the design's
// table.
#pragma once

#include <memory>

class CLayer;
class CLayerTable;

class CScratchLayer {
public:
    // Empty: no layer.
    CScratchLayer();
    // A layer made ready for items with the design's apertures (the main design's when null);
    // empty when its storage cannot be made.
    explicit CScratchLayer(const CLayerTable* design);
    CScratchLayer(CScratchLayer&& other) noexcept;
    // The layer must go before its table; a plain move assignment would free them the other way.
    CScratchLayer& operator=(CScratchLayer&&) = delete;
    ~CScratchLayer();

    explicit operator bool() const { return m_layer != nullptr; }
    CLayer* get() const { return m_layer.get(); }
    CLayer* operator->() const { return m_layer.get(); }
    CLayer& operator*() const { return *m_layer; }

private:
    std::unique_ptr<CLayerTable> m_table;
    std::unique_ptr<CLayer> m_layer;
};
