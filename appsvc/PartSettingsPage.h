// The "Parts" page of the Configuration sheet: which part elements are drawn and where their
// colours come from, and the four switches for unpopulated parts and pins. The page edits a copy;
// OK gives it to the part settings, Cancel leaves them as they were.
#pragma once

#include <optional>
#include <string>

#include "appsvc/CommandSettings.h"

// The colour sources a row offers, in the order of their numbers.
constexpr int kPartColorSources = 3;
// "Layer", "Part" or "User"; empty for another number.
std::string PartColorSourceName(int source);
// The number of a source's name, -1 for another text.
int PartColorSourceFromName(const std::string& name);

// Which of a row's colours a click on its colour cell edits.
enum class PartColorSlot { Pad, Paste, Mask };

class CPartSettingsPageModel {
public:
    static constexpr const char* kCaption = "Parts";
    static constexpr int kRows = kPartElements;

    // The page's copy and its check boxes come from the settings.
    explicit CPartSettingsPageModel(const tagPARTSETTINGS& settings);

    // The row's label in the list ("Top SMD Pin pads" ...).
    static const char* RowLabel(int row);
    const tagPARTELEMENT& Row(int row) const { return m_copy.Elements[static_cast<size_t>(row)]; }
    // Whether the row has the three pad, paste and mask colours.
    static bool ThreeColours(int row) { return row >= 0 && row < 3; }

    // A click on the row's check image turns its display on or off.
    void ToggleShown(int row);
    // The source chosen in the row's drop-down; another number is ignored.
    void SetSource(int row, int source);
    // A click on the colour cell at the horizontal position (0 to 1 across it): the colour it
    // edits, or nothing when the row does not take its colour from the user.
    std::optional<PartColorSlot> ColourCellClick(int row, double across) const;
    // The colour picked for that slot (a single-colour row keeps one for all three).
    void SetColour(int row, PartColorSlot slot, int colour);

    // The four check boxes. Clearing "Show NO populate parts" clears the solid fill and disables it.
    bool showNoPopulate = true;
    bool solidFill = false;
    bool pinsAsOutline = false;
    bool unassociatedPins = false;
    void SetShowNoPopulate(bool on);
    bool SolidFillEnabled() const { return showNoPopulate; }

    // OK: the copy and the check boxes become the settings (the profile is written at exit).
    void Apply(tagPARTSETTINGS& settings) const;

private:
    tagPARTELEMENT& Edit(int row) { return m_copy.Elements[static_cast<size_t>(row)]; }
    static bool ValidRow(int row) { return row >= 0 && row < kRows; }

    tagPARTSETTINGS m_copy;
};
