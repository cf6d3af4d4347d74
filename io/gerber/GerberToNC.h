// Gerber to NC: every Gerber item of a source layer copied onto an NC layer through the items'
// own conversion, into the NC tool table chosen or made for it; with the dialog's layer checks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CLayerTable;

// The name that asks for a new table.
constexpr const char* kNewToolTableChoice = "<New Table>";

// A source may be any layer type but NC, Composite and External Net.
bool IsGerberToNcSourceType(int type);
// The layers the dialog offers first (0-based), -1 when there is none: the current layer when it
// fits, else the first non-empty Top or Bottom layer, else the first non-empty source layer; the
// target: the current layer when it is empty or NC, else the first such layer.
int DefaultGerberToNcSource(CLayerTable& design, int current);
int DefaultGerberToNcTarget(CLayerTable& design, int current);
// The dialog's OK check of 0-based layer numbers: empty when they may be used, else the warning
// ("Invalid source layer number.", "Invalid source layer type.", "Invalid target layer
// number.", "Invalid target layer type.").
std::string CheckGerberToNcLayers(CLayerTable& design, int source, int target);

// The conversion. The target becomes an NC layer when it is empty; a non-empty layer that is not
// NC is refused with a warning. The target keeps its tool table, else takes the named one, else
// (no name, or the new-table choice) a new table named from "GerberToNC". Every flash, draw,
// arc, polygon and text of the source is converted, in one undo step; the counts are logged.
// False when nothing could be converted for one of the reasons above.
bool ConvertGerberToNC(CLayerTable& design, int source, int target, std::string_view tableName);

// The last choice of the dialog, a session value: the layers (0-based) and the NC tool table name
// (empty: a new table), which the macro recorder reads and the macro language sets.
struct tagGERBERTONC {
    int source = -1, target = -1;
    std::string table;
};
tagGERBERTONC& GerberToNcChoice();
std::string& RememberedGerberToNcTable();

// The "Gerber To NC" dialog: source and target layers (0-based; shown 1-based), the tool table.
class CGerberToDrillModel {
public:
    static constexpr const char* kCaption = "Gerber To NC";
    static constexpr const char* kTip =
        "Tip: The Edit|Copy command performs an implicit data conversion when copying to a destination layer.";

    CGerberToDrillModel(CLayerTable& design, int currentLayer);

    // The default layers; false after the warning "No valid source layer exists!" or "No valid
    // target layer exists!" (caption "Gerber to NC"): the command ends.
    bool Open();

    int source = -1, target = -1;
    CLayerTable& Design() const { return m_design; }
    // The layers the pick buttons offer: non-empty layers of the types Top to Border and the
    // undefined type; NC layers and unused layers.
    std::vector<int> SourceChoices() const;
    std::vector<int> TargetChoices() const;

    // "NC Tool Table:": the target's own table alone (disabled), else "<New Table>" and every
    // table's name; the first is chosen. A new target fills the list again.
    void SetTarget(int layer);
    const std::vector<std::string>& TableChoices() const { return m_tables; }
    bool TableChoiceEnabled() const { return m_tablesEnabled; }
    int tableIndex = 0;

    // OK: empty when the layers may be used (the layers and the table name are remembered); else
    // the warning to show, the dialog staying open.
    std::string Ok();

private:
    void FillTables();
    CLayerTable& m_design;
    int m_current;
    std::vector<std::string> m_tables;
    bool m_tablesEnabled = true;
};

// Gerber to NC: the dialog until its layers can be used (show returns false for Cancel, which ends
// it; a bounded number of rounds), then the conversion unless only the settings are captured.
// False when cancelled, refused or not converted.
bool RunGerberToDrill(CLayerTable& design, int currentLayer, const std::function<bool(CGerberToDrillModel&)>& show,
                      bool convert);
