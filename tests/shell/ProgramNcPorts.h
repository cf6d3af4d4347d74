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
    CProgramNcPorts() = default;
    CProgramNcPorts(const CProgramNcPorts&) = delete;
    CProgramNcPorts& operator=(const CProgramNcPorts&) = delete;

    // Keeps what is installed when it is called (a fixture's members are built before its
    // set-up installs the program's wiring, so keeping it then would undo that wiring).
    void Install()
    {
        m_layers = &DesignLayers();
        m_routs = &MillRouts();
        m_items = &NcItems();
        m_tools = &NcTools();
        SetDesignLayers(&LayerTableDesignLayers());
        SetMillRouts(&ProgramMillRouts());
        SetNcItems(&ProgramNcItemKinds());
        SetNcTools(&m_library);
    }
    // Back to what was installed before (nothing when Install was not called).
    void Restore()
    {
        if (!m_layers)
            return;
        SetNcTools(m_tools);
        SetNcItems(m_items);
        SetMillRouts(m_routs);
        SetDesignLayers(m_layers);
    }

private:
    IDesignLayers* m_layers = nullptr;
    IMillRouts* m_routs = nullptr;
    INcItems* m_items = nullptr;
    INcTools* m_tools = nullptr;
    CNcToolLibrary m_library;
};
