// "Automatic Stencil Conversion": the replacement rules of the current stencil conversion file with
// their ticks, the pairs of source and destination layers, the three options, and the run that
// applies every ticked rule to every pair through the stencil conversion without asking.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stencil/StencilFile.h"

class CLayerTable;

// One source layer to convert and the layer its openings go to (the source itself when the
// destination is no layer).
struct CStencilConvertLayerPair {
    std::int32_t source = -1;
    std::int32_t destination = -1;
    bool operator==(const CStencilConvertLayerPair&) const = default;
};

// The pairs of the program run (a session value).
std::vector<CStencilConvertLayerPair>& StencilConvertLayerPairs();

class CAutomaticStencilConversionDialog {
public:
    explicit CAutomaticStencilConversionDialog(CLayerTable& design);

    struct tagRULEROW {
        int rule = -1;  // the rule's index in the file: rules without items have no row
        std::string shapeName;
        std::int32_t shapeKind = -1;  // -1: the rule names no shape of the file
        std::string item1, item2;  // item2 "N/A" for a rule of one item
        bool item1Flash = false, item2Flash = false;
        std::string spacing;  // "N/A" for a rule of one item
        std::string description;
        bool checked = true;
    };
    struct tagLAYERROW {
        int pair = -1;  // -1: the row asking for a first pair
        std::string source;
        int sourceType = -1;
        std::string destination;
        int destinationType = -1;  // -1 with "<Same as Source>"
    };

    // Loads the current file (or the default one), fills both lists (proposing the first Paste Top
    // and Paste Bottom layers, each to itself, when the run has no pairs) and reads the options.
    void Open();
    std::string Title() const;

    const std::vector<tagRULEROW>& RuleRows() const { return m_rules; }
    void ToggleRule(int row);
    // The rule of a row takes the shape; the list is filled again. False for a row or shape out of
    // range (logged).
    bool SetRuleShape(int row, int shapeIndex);
    // The rule of the row goes; the row at the same place, or the last, is selected (returned).
    int DeleteRule(int row);
    void DeleteAllRules();
    // The kind filter of the shape picker for the rule of a row: 1 for one item, else 2.
    int ShapeFilterForRow(int row) const;

    const std::vector<tagLAYERROW>& LayerRows() const { return m_layers; }
    // A layer of the design added as its own destination; false for no layer.
    bool AddLayerPair(int layer);
    // A layer becomes the row's source; no layer (-1) removes the pair.
    void SetPairSource(int row, int layer);
    // A layer becomes the row's destination; no layer makes it the source again.
    void SetPairDestination(int row, int layer);
    const std::vector<CStencilConvertLayerPair>& Pairs() const { return m_pairs; }

    // The file at the path becomes the current one: "Loaded %d stencil shapes and %d replacement
    // rules." logged and, outside a macro, shown in "Note". False when it could not be read.
    bool Load(const std::string& path);
    // Saved to the path, which becomes the current one.
    bool Save(const std::string& path);
    // The folder the file dialogs start in.
    std::string CurrentFolder() const;

    // Run and Close: the pairs go back to the run, the options to the settings, the file to the
    // current path, and the ticked rules are collected.
    void Accept();
    const std::vector<int>& CheckedRules() const { return m_checked; }
    const CStencilFile& File() const { return m_file; }
    CStencilFile& File() { return m_file; }
    CLayerTable& Design() const { return m_design; }

    bool ignoreSelectGroup = false;
    bool generateAnalysis = true;
    bool deleteSourcePads = false;

private:
    void FillRules();
    void FillLayers();
    std::string LayerText(int layer) const;

    CLayerTable& m_design;
    CStencilFile m_file;
    std::vector<tagRULEROW> m_rules;
    std::vector<tagLAYERROW> m_layers;
    std::vector<CStencilConvertLayerPair> m_pairs;
    std::vector<int> m_checked;
    bool m_pasteTop = false, m_pasteBottom = false;
};

// The run after "Run": every ticked rule of the file over every pair of the run, in order, with the
// prompt "Automatic Stencil Conversion:  Stencil %d of %d". Returns the groups converted.
int RunAutomaticStencilConversion(CLayerTable& design, const CStencilFile& file, const std::vector<int>& rules,
                                  bool generateAnalysis, bool ignoreSelectGroup, bool deleteSourcePads);

// The window over the model, installed by the program's window: 1 Run, 2 Cancel, 2135 Close.
class IAutoStencilConvertWindow {
public:
    virtual ~IAutoStencilConvertWindow() = default;
    virtual int ShowAutoStencilConvert(CAutomaticStencilConversionDialog& dialog) = 0;
};
// Null uninstalls: the dialog then answers Cancel.
void SetAutoStencilConvertWindow(IAutoStencilConvertWindow* window);
// Command 2327: the dialog; Run and Close accept it, Run then converts. Returns the groups converted.
int AutomaticStencilConversionCommand(CLayerTable& design);
