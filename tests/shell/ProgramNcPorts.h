// The real-file tests run the program's design layers, mill routs and NC item kinds with an own
// tool library; the other tests of this program have their own wiring, put back afterwards.
#pragma once

#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"

class CProgramNcPorts {
public:
    // Keeps what is installed now.
    CProgramNcPorts() : m_layers(&DesignLayers()), m_routs(&MillRouts()), m_items(&NcItems()), m_tools(&NcTools()) {}
    CProgramNcPorts(const CProgramNcPorts&) = delete;
    CProgramNcPorts& operator=(const CProgramNcPorts&) = delete;

    void Install()
    {
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
    }
    // Back to what was installed before.
    void Restore()
    {
        SetNcTools(m_tools);
        SetNcItems(m_items);
        SetMillRouts(m_routs);
        SetDesignLayers(m_layers);
    }

private:
    IDesignLayers* m_layers;
    IMillRouts* m_routs;
    INcItems* m_items;
    INcTools* m_tools;
    CNcToolLibrary m_library;
};
