// Every layer's shown flag and colours, put back when the object goes: pictures and printouts
// that hide or recolour layers for a moment leave the design as they found it.
#pragma once

#include <cstdint>
#include <vector>

#include "layers/Layer.h"
#include "layers/LayerTable.h"

class CLayerLookSave {
public:
    explicit CLayerLookSave(CLayerTable& design) : m_design(design)
    {
        for (int n = 0; n < design.GetCount(); ++n) {
            const CLayer* l = design.GetLayer(n);
            m_saved.push_back(l ? Saved{l->Visibility, l->FlashColor, l->DrawColor} : Saved{});
        }
    }
    ~CLayerLookSave()
    {
        for (int n = 0; n < m_design.GetCount() && n < static_cast<int>(m_saved.size()); ++n)
            if (CLayer* l = m_design.GetLayer(n)) {
                const Saved& s = m_saved[static_cast<size_t>(n)];
                l->Visibility = s.visible;
                l->FlashColor = s.flash;
                l->DrawColor = s.draw;
            }
    }
    CLayerLookSave(const CLayerLookSave&) = delete;
    CLayerLookSave& operator=(const CLayerLookSave&) = delete;

private:
    struct Saved {
        int visible = 0;
        uint32_t flash = 0, draw = 0;
    };
    CLayerTable& m_design;
    std::vector<Saved> m_saved;
};
