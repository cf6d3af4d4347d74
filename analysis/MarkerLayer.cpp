/*
 * Creates a temporary layer on a private layer table on first demand, and frees both once the
 * layer is empty.
 */
#include "analysis/MarkerLayer.h"

#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

CMarkerLayer::CMarkerLayer() = default;
CMarkerLayer::~CMarkerLayer() = default;

CLayer* CMarkerLayer::Get(bool create)
{
    if (!m_layer && create) {
        m_table = std::make_unique<CLayerTable>();
        m_layer = std::make_unique<CLayer>(LF_TEMPORARY, m_table.get(), 0);
        if (!m_layer->Init(false)) {
            // The layer was given a raw pointer to the table, so it is freed first.
            m_layer.reset();
            m_table.reset();
            throw CMallocException();
        }
        m_layer->Visibility = 1;
    }
    return m_layer.get();
}

void CMarkerLayer::DropIfEmpty()
{
    if (m_layer && m_layer->IsEmpty(true)) {
        m_layer.reset();
        m_table.reset();
    }
}
