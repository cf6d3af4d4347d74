// The tool-map dialog of the user interface, shown when a layer with items changes its NC tool
// table: it maps the old table's tools onto the new one. Without a user interface it is never
// confirmed and the table stays.
#pragma once

class CNCToolTable;

class IToolMapDialog {
public:
    virtual ~IToolMapDialog();
    // True when the dialog ended with OK (the old table's tools then carry their mapped numbers).
    virtual bool MapTools(CNCToolTable* newTable, CNCToolTable* oldTable) = 0;
};

class CNullToolMapDialog : public IToolMapDialog {
public:
    bool MapTools(CNCToolTable*, CNCToolTable*) override { return false; }
};

// The installed dialog (never null).
IToolMapDialog& ToolMapDialog();
// Installs it; null uninstalls. The caller keeps ownership.
void SetToolMapDialog(IToolMapDialog* dialog);
