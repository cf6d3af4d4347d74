// Moving or deriving data between an NC layer and another layer: NC items copied to a Gerber
// layer, a tenting mask flashed at the non-plated drills, and drill hits separated onto another
// layer by plating and tool. The dialogs are models; the caller shows them. Layer fields hold
// one-based numbers; a field that names no acceptable layer reads "Invalid".
#pragma once

#include <string>
#include <vector>

class CLayer;
class CLayerTable;

// The source and target the NC to Gerber dialog chose (zero-based, -1 none), which the macro
// command reuses.
struct tagNCGERBERLAYERS {
    int source = -1;
    int target = -1;
};
tagNCGERBERLAYERS& NcToGerberLayers();

// A one-based layer field: the zero-based layer, -1 when the text names none.
int ParseLayerField(const CLayerTable& design, const std::string& text);
std::string LayerFieldText(int layer);

class CDrillToGerberDialog {
public:
    static constexpr const char* kCaption = "NC to Gerber";
    static constexpr const char* kTip =
        "Tip: The Edit|Copy command performs an implicit data conversion when copying to a destination layer.";

    explicit CDrillToGerberDialog(CLayerTable& design) : m_design(design) {}
    // Source: the first NC layer (none: the warning box); target: the first empty layer, else the
    // current one.
    void Open(int currentLayer);
    // The checks in order, each a warning box that keeps the dialog open; true stores both layers.
    bool OnOK();

    std::string source;
    std::string target;

private:
    CLayerTable& m_design;
};

// Every drill, slot, drilled circle, drilled text, mill path and mill circle of the source copied
// onto the target, one undo step "NC to Gerber"; false when the layers are not usable.
bool ConvertNCToGerber(CLayerTable& design);

class CDrillMaskDialog {
public:
    static constexpr const char* kCaption = "Create Drill Mask";

    explicit CDrillMaskDialog(CLayerTable& design) : m_design(design) {}
    void Open();
    // A pick from the lists: a source that is not NC, a destination that is no layer: "Invalid".
    void PickSource(int layer);
    void PickDestination(int layer);
    // Closes only with an NC source that has a tool table and an empty destination.
    bool OnOK();
    int Source() const;
    int Destination() const;

    std::string source;
    std::string destination;

protected:
    CLayerTable& m_design;
};

// A flash of the tool's mask size (the tool's size when it has none) at every non-plated drill,
// one undo step "Drill Mask"; the number of flashes. Unless a macro runs, the note tells it.
int CreateDrillMask(CLayerTable& design, int source, int destination);

struct tagDRILLSEPROW {
    int tool = 0;
    int kind = 0;
    int size = 0;
    bool plated = false;
    bool nonPlated = false;
};

class CDrillSeparateDialog : public CDrillMaskDialog {
public:
    static constexpr const char* kCaption = "Drill Separate";
    static constexpr const char* kInfoTip = "Right click mouse for quick set options";
    enum Column : int { kTool = 0, kSize = 1, kPlated = 2, kNonPlated = 3 };
    enum Quick : int { kAll, kAllPlated, kAllNonPlated, kAllGreater, kAllLess, kNone };
    static const std::vector<std::string>& ColumnTitles();
    static const std::vector<std::string>& QuickMenu();

    explicit CDrillSeparateDialog(CLayerTable& design) : CDrillMaskDialog(design) {}
    void Open();
    void ClickCell(int row, int column);
    void ClickHeader(int column);
    // The right-click menu answers only while the source is an NC layer with a tool table.
    bool QuickEnabled() const;
    // Greater and Less ask for a size in display units (their prompt's titles "All Greater
    // Than" and "All Less Than"); false when the menu is off or the answer was not a size.
    bool QuickSet(int choice);
    // A new source (picked, or the typed field left): the list is refilled.
    void SetSource(const std::string& text);
    void PickDestination(int layer);
    // Writes each tool's selection bits from the rows; false (a warning box) with a bad layer.
    bool OnOK();
    // The size column's text in display units.
    std::string SizeText(int row) const;

    std::vector<tagDRILLSEPROW> rows;

private:
    void Fill();
};

// Drills, drilled circles and drilled text whose tool's bit for their plating is set move to the
// destination (made an NC layer with the source's table when it is not one), one undo step
// "Drill Separate"; the number moved. Every tool's bits are cleared afterwards.
int SeparateDrills(CLayerTable& design, int source, int destination);
