// The "Add New Layer" dialog (537): a name (2519), a layer type (2531; the 20 types "Top" to
// "V-Score" and "Other") and, for an NC layer, one of the design's NC tool tables (2530). OK
// refuses an empty name; AddLayerFromDialog then makes the layer.
#pragma once

#include <string>
#include <vector>

class CLayer;
class CLayerTable;
class INcToolTable;

class CAddLayerDialog {
public:
    static constexpr const char* kCaption = "Add New Layer";
    static constexpr int kDialogId = 537;
    static constexpr std::size_t kNameMax = 260;
    static constexpr int kTypeCount = 20;
    static constexpr int kNcType = 12;

    // The offered tool tables are the design's, in its order; the first is chosen.
    explicit CAddLayerDialog(const CLayerTable& design);

    // The type entries: text, and the type number as the item data.
    static const char* TypeText(int index);
    void SetName(std::string name);
    const std::string& Name() const { return m_name; }
    void SelectType(int index);
    int Type() const { return m_type; }
    // The tool-table combo answers only for NC while tables are offered.
    bool ToolTableEnabled() const;
    const std::vector<std::string>& ToolTableNames() const { return m_tableNames; }
    // An index past the offered tables (or -1) chooses none.
    void SelectToolTable(int index);
    INcToolTable* ToolTable() const { return m_table; }
    // False with the box "Please specify a layer name" (caption "Error") for an empty name.
    bool OnOK();

private:
    std::string m_name;
    int m_type = 0;
    std::vector<INcToolTable*> m_tables;
    std::vector<std::string> m_tableNames;
    INcToolTable* m_table = nullptr;
};

// The first free layer (the table grown by one when none is free) with the dialog's name and
// type, and its tool table when the type is NC; null when no layer could be had.
CLayer* AddLayerFromDialog(CLayerTable& design, const CAddLayerDialog& dialog);
