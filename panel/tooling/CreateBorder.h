// Create Border: the board outline found in one layer's data becomes one unfilled polyline of a
// border D-code on a Border layer, with the outlines of the cut-outs that lie wholly inside it.
// The outline comes from the region the layer's data bounds, from the largest polyline of the
// layer, or from a polygon item the user picks. All changes of one border sit in one undo frame.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

class CDbPoly;
class CLayerTable;

// What the pick path and the macro block share; every number -1 until set (layers 0-based).
struct tagCREATEBORDERPARAMS {
    int borderLayer = -1;  // where an outline may be picked; -1 any layer the filter allows
    int sourceLayer = -1;
    int destinationLayer = -1;  // -1: a new layer
    int dcode = -1;
};
tagCREATEBORDERPARAMS& CreateBorderParams();

// The common builder: the outline (its voids dropped, unfilled, the border D-code) and every
// source polygon lying inside it more than 10 units from its edge go to the destination (a free
// layer when it is no valid layer, the table grown when needed). The destination becomes the
// Border layer; an earlier Border layer becomes "Other". False when there is no destination.
bool BuildBorder(CLayerTable& design, const CDbPoly& outline, int destination, int dcode, int source);
// The largest region bounded by the source layer's data (its stored extents grown by 100).
bool CreateBorderFromLayer(CLayerTable& design, int source, int destination, int dcode);
// The area the chosen polygon item encloses less the source layer's other items: its largest
// piece. A source layer with nothing but the outline gives no border.
bool CreateBorderFromOutline(CLayerTable& design, const CDbPoly& outline, int source, int destination, int dcode);

// The "Create Border" dialog's behaviour.
class CCreateBorderDlg {
public:
    static constexpr const char* kCaption = "Create Border";
    static constexpr const char* kWarning = "Warning";

    // Reads the settings, takes the first layer with data for an unusable source, the Border
    // layer as destination, the current D-code for an undefined one; then looks for the outline.
    explicit CCreateBorderDlg(CLayerTable& design);

    std::string SourceText;  // 1-based
    std::string DestinationText;  // "New" or 1-based
    std::string DcodeText;
    bool UseSelectedOutline = false;
    bool SelectExistingOutline = false;
    // The window's left, top, width and height as the view leaves it before OK; stored by OK.
    std::optional<std::array<int, 4>> WindowRect;
    // Where the window stood after the last OK ("CreateBorderDialogPos"); none at first.
    static std::optional<std::array<int, 4>> StoredWindowRect();

    // The largest unfilled polygon item of the source layer whose extents area exceeds 60 % of
    // the layer's; the selected-outline switch follows.
    void FindOutline();
    const CDbPoly* Outline() const { return m_outline; }
    bool CanUseSelectedOutline() const { return m_outline != nullptr; }
    // A source chosen from the drop list (0-based): the outline is looked for again.
    void ChooseSource(int layer);
    void SetUseSelectedOutline(bool on);
    void SetSelectExistingOutline(bool on);

    // The checks in order, each refusal shown as a warning (the dialog stays); a retype of the
    // existing Border layer is asked first. True stores the settings.
    bool OnOK();
    int Source() const { return m_source; }
    int Destination() const { return m_destination; }
    int Dcode() const { return m_dcode; }
    // The path OK chose: the selected outline, the pick of an existing one, or the layer's data.
    enum class Path { SelectedOutline, PickOutline, LayerData };
    Path ChosenPath() const;

private:
    bool ValidSource(int layer) const;

    CLayerTable& m_design;
    int m_source = -1;
    const CDbPoly* m_outline = nullptr;
    int m_destination = -1;
    int m_dcode = -1;
};
