// What the "Netlist Generation" and "Netlist Save" dialogs hold and what their OK applies; the
// windows that show them come through a port the composition root installs.
#pragma once

#include <cstdint>
#include <string>

#include "appsvc/Env.h"

class CLayerTable;
class CNetTypesModel;
class CAotExportModel;

class CNetlistGenerationModel {
public:
    // Copies the environment's settings and chooses the through-hole drill layer.
    explicit CNetlistGenerationModel(CLayerTable& table);

    std::string technology;  // "Technology: ..."
    bool singlePointNets = false;
    bool ignoreSelectGroup = false;
    bool preserveNames = false;
    bool preserveTypes = false;
    bool preserveNamesLocked = false;  // legal net shorts keep names
    bool drillLayerEnabled = true;
    bool mcmEnabled = true;
    bool blindBuriedEnabled = true;
    std::string drillLayerText;  // 1-based number or "None"

    // The next valid NC layer at or after the typed number ("None" when there is none).
    std::string CheckDrillLayerText(const std::string& text) const;
    // The NC layers the pick list offers, as 1-based numbers.
    std::string DrillLayerChoice(int layerNumber) const;
    // Stores the fields in the environment's settings and the registry.
    void Ok();

    const tagNETLIST_SETTINGS& Working() const { return m_work; }

private:
    bool IsNcLayer(int n) const;
    CLayerTable& m_table;
    tagNETLIST_SETTINGS m_work;
};

class CNetlistSaveModel {
public:
    CNetlistSaveModel();

    std::string fileName;
    std::string format;  // "m.n"
    bool metric = false;
    bool renumber = false;
    bool userData = false;  // else net number

    // Reads the fields; an empty text for success, else why the fields are refused.
    std::string Validate() const;
    // Stores the fields in the environment's record (and bit 0x1000 of the design flags).
    bool Ok();

private:
    tagNETLIST_SETTINGS m_work;
};

class INetlistDialogs {
public:
    virtual ~INetlistDialogs();
    // True when the dialog ended with OK.
    virtual bool ShowGeneration(CNetlistGenerationModel& model) = 0;
    virtual bool ShowSave(CNetlistSaveModel& model) = 0;
    virtual bool ShowNetTypes(CNetTypesModel& model) = 0;
    // True when OK passed the model's checks (the view applies them before it closes).
    virtual bool ShowAotExport(CAotExportModel& model) = 0;
    // The navigator's data tree shows the nets again (their types changed).
    virtual void RefreshDataTree() = 0;
};

// The installed dialogs; without a window each dialog takes what it opened with, as OK would
// (the net types: Cancel, nothing to choose).
INetlistDialogs& NetlistDialogs();
void SetNetlistDialogs(INetlistDialogs* dialogs);
