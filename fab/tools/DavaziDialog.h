// The "Davazi" dialog as a model: its fields as the user sees them, filled from the design's
// settings, and OK, which reads them back into the settings (the environment's OK step).
#pragma once

#include <string>

#include "appsvc/Env.h"

class CLayerTable;

class CDavaziDialog {
public:
    CDavaziDialog(tagDAVAZI& settings, const CLayerTable& table, int currentLayer);

    // The fields from the settings: "To Layer:" the stored layer + 1 when it is valid, else the
    // current layer + 1; lengths in display units; percents times 100 as "%-6.2lf".
    void Open();
    // The fields into the settings; false (with the reason told) keeps the dialog open.
    bool Accept();

    const CLayerTable& Table() const { return m_table; }

    tagDAVAZIDIALOG fields;

private:
    tagDAVAZI& m_settings;
    const CLayerTable& m_table;
    int m_current;
};
