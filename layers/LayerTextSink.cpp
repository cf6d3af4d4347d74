/*
 * Puts the strokes and polygons of rendered text onto one layer and the clear holes of outline
 * text onto the composite layer that follows it. The sink keeps the layer's number beside its
 * pointer, because adding that second layer can make the pointer stale; the drawing calls
 * therefore go through Layer(). StrokeTextToLayer sends a text down the same path onto a scratch
 * layer.
 */
#include "layers/LayerTextSink.h"

#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "layers/Layer.h"
#include "layers/LayerServices.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/UiPort.h"

CLayerTextSink::CLayerTextSink(CLayer& layer, bool empty, bool ncSlots)
    : m_layer(&layer), m_table(layer.GetOwner()), m_number(layer.GetNumber()), m_ncSlots(ncSlots)
{
    if (empty) {
        if (layer.HasStorage())
            layer.Clear(false);
        layer.Init(false);
        layer.RecalcExtents();
    }
}

CLayer* CLayerTextSink::Layer()
{
    // A layer of the table is found again: inserting a companion may move the table's records.
    if (m_table && !m_layer->IsTemporary() && m_number >= 0 && m_number < m_table->GetCount())
        m_layer = m_table->GetLayer(m_number);
    return m_layer;
}

bool CLayerTextSink::AddDraw(const TPt<int>& start, const TPt<int>& end, int dcode)
{
    CLayer* layer = Layer();
    // A slot takes the environment's current tool, so dcode goes unused here. In redline mode the
    // stroke stays a draw even on an NC layer.
    if (m_ncSlots && layer->IsNCLayer() && !GetEnvironment().RedlineMode)
        return layer->AddSlot(start, end, GetDesignEnv().CurrentTool, -1, 0, 0, 0, false);
    return layer->AddDraw(start, end, dcode, 0, 0, 0, false);
}

bool CLayerTextSink::AddPolygon(std::unique_ptr<CDbPoly> polygon)
{
    return polygon && Layer()->AddItem(polygon.get(), SLOT_INDEXED, false, false);
}

bool CLayerTextSink::HolesAsClear()
{
    CLayer* layer = Layer();
    // Companion() uses m_table without a test, so a sink without a table must answer false here,
    // as AddClearHole does too.
    return GetDesignEnv().Text.Negative != 0 && m_table && !layer->IsTemporary() && !layer->IsRedline() &&
        !GetEnvironment().RedlineMode;
}

CLayer* CLayerTextSink::Companion()
{
    CLayer* layer = Layer();
    const int next = m_number + 1;
    // For layer 4 the companion can only be layer 5: composite, with the same Key and polarity 0.
    // A match is used without asking the user.
    if (layer->Type == LT_COMPOSITE && next < m_table->GetCount()) {
        CLayer* c = m_table->GetLayer(next);
        if (c && c->Type == LT_COMPOSITE && c->Key == layer->Key && c->Polarity == 0)
            return c;
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "TrueType fonts use negative polarity and need a \"Clear\" layer.\n\nAdd this layer following "
                  "\"%s\" and continue?",
                  layer->LyrName.c_str());
    // Any answer but yes gives null, and AddClearHole then reports the hole as not added.
    if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", text) != IdYes)
        return nullptr;
    const int added = MakeCompositePair(*m_table, m_number, false, "TRUETYPE");
    return added >= 0 ? m_table->GetLayer(added) : nullptr;
}

bool CLayerTextSink::AddClearHole(std::unique_ptr<CDbPoly> hole)
{
    if (!hole || !m_table)
        return false;
    CLayer* companion = Companion();
    if (!companion)
        return false;
    hole->SetPolarityFrom(IF_CLEAR);
    return companion->AddItem(hole.get(), SLOT_INDEXED, false, false);
}

TRct<int> CLayerTextSink::GetExtents() { return Layer()->GetExtents(true); }

CScratchLayer StrokeTextToLayer(const CText& text, const TPt<int>& location, int dcode, const CLayerTable* design)
{
    CScratchLayer layer(design);
    if (!layer)
        return layer;
    CLayerTextSink sink(*layer, false);
    text.RenderToLayer(sink, location, dcode);
    return layer;
}
