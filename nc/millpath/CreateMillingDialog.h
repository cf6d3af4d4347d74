// The "Create Mill Path From" dialog's model: the destination NC layer and tool, the mode, the
// arc, compensation, slot and double-path switches and the lengths, stored into the design's
// milling settings on OK.
#pragma once

#include <string>

class CLayerTable;
class CNCToolTable;

class CCreateMillingDialog {
public:
    // The stored settings shown: the destination the stored layer when it is a valid NC layer,
    // else the first NC layer, else "Invalid"; the tool the stored one (at least 1) when the
    // destination's table has it, else the table's first tool, else "Invalid".
    explicit CCreateMillingDialog(CLayerTable& table);

    // Turning "Specify Compensation Side" on or off sets "Skip slots less than tool size" alike.
    void SetSpecifySide(bool on);
    bool SpecifySide() const { return m_specifySide; }
    // "Max Outline Item Gap:" is enabled in Automatic mode only; "Arc Conversion Setup..." while
    // arcs are converted; the side radios and the skip box while a side is specified.
    bool GapEnabled() const { return mode == 0; }
    bool ArcSetupEnabled() const { return convertArcs; }
    bool SideEnabled() const { return m_specifySide; }
    // What the pick buttons list: the design's layers, and the tools of the NC layer the layer
    // field names (null when it names none).
    const CLayerTable& Design() const { return m_table; }
    const CNCToolTable* DestinationTools() const;

    // OK: the layer (one-based text) and tool checked in this order with their "Warning" boxes
    // (the dialog stays open: false), the tool made usable as a mill; then the destination is made
    // visible and the settings stored.
    bool Ok();

    std::string layerText;  // one-based, or "Invalid"
    std::string toolText;  // or "Invalid"
    int mode = 0;  // 0 Automatic, 1 Interactive, 2 Manual
    bool convertArcs = false;
    int side = 0;  // 0 right, 1 left
    bool skipSlots = false;
    bool doublePath = false;
    // In the design's display units; the angle in degrees.
    std::string gapText, plungeLengthText, angleText, overshootText;

private:
    CLayerTable& m_table;
    bool m_specifySide = false;
};
