/*
 * Builds a temporary layer on a private table that borrows a design's aperture list.
 */
#include "layers/ScratchLayer.h"

#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

CScratchLayer::CScratchLayer() = default;

CScratchLayer::CScratchLayer(const CLayerTable* design)
{
    const CLayerTable* owner = design ? design : GetMainLayerTable();
    m_table = std::make_unique<CLayerTable>(owner->GetApertureList());
    m_layer = std::make_unique<CLayer>(LF_TEMPORARY, m_table.get(), 0);
    // When Init fails the layer is dropped, so the object tests false although its table still
    // exists.
    if (!m_layer->Init(false))
        m_layer.reset();
}

CScratchLayer::CScratchLayer(CScratchLayer&& other) noexcept = default;

CScratchLayer::~CScratchLayer()
{
    m_layer.reset();
    m_table.reset();
}
