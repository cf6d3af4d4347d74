/*
 * Holds the editable state of a settings page: a private copy of the part settings for the rows
 * and four public booleans for the switches. Row edits go through a range check into the copy, and
 * nothing reaches the caller's record until Apply, so dropping the model discards the edit.
 */
#include "appsvc/PartSettingsPage.h"

#include <array>

namespace {

// The position is the number stored in an element's Source, so the order must stay, and
// kSourceUser must remain the index of "User".
constexpr std::array<const char*, kPartColorSources> kSourceNames{"Layer", "Part", "User"};
constexpr int kSourceUser = 2;

// Indexed by row like the Elements array. The three pad rows must stay first, because ThreeColours
// picks them by number.
constexpr std::array<const char*, kPartElements> kRowLabels{
    "Top SMD Pin pads", "Bot SMD Pin pads", "THD Pin pads",     "RefDes",
    "Pin 1",            "Centroid",         "Insertion Point",  "Outline",
    "Pin Number",       "Assembly Outline", "Assembly Markers", "SilkScreen Outline",
    "SilkScreen Markers"};

}  // namespace

std::string PartColorSourceName(int source)
{
    return source >= 0 && source < kPartColorSources ? kSourceNames[static_cast<size_t>(source)] : "";
}

int PartColorSourceFromName(const std::string& name)
{
    for (int i = 0; i < kPartColorSources; ++i)
        if (name == kSourceNames[static_cast<size_t>(i)])
            return i;
    return -1;
}

CPartSettingsPageModel::CPartSettingsPageModel(const tagPARTSETTINGS& settings)
    : showNoPopulate(settings.ShowNoPopulateParts != 0),
      // The solid fill only means something while unpopulated parts are shown.
      solidFill(settings.ShowNoPopulateParts != 0 && settings.SolidFillNonPopulateOutlines != 0),
      pinsAsOutline(settings.ShowPinsOutline != 0), unassociatedPins(settings.ShowUnassociatedPins != 0),
      m_copy(settings)
{}

const char* CPartSettingsPageModel::RowLabel(int row)
{
    return ValidRow(row) ? kRowLabels[static_cast<size_t>(row)] : "";
}

void CPartSettingsPageModel::ToggleShown(int row)
{
    if (ValidRow(row))
        Edit(row).Display = Edit(row).Display ? 0 : 1;
}

void CPartSettingsPageModel::SetSource(int row, int source)
{
    // The custom colours stay, so that switching back to "User" brings them back.
    if (ValidRow(row) && source >= 0 && source < kPartColorSources)
        Edit(row).Source = source;
}

std::optional<PartColorSlot> CPartSettingsPageModel::ColourCellClick(int row, double across) const
{
    if (!ValidRow(row) || Row(row).Source != kSourceUser)
        return std::nullopt;
    // A single-colour row ignores the position and reports Pad.
    if (!ThreeColours(row))
        return PartColorSlot::Pad;
    // Pad, paste and mask in thirds from the left; anything not in the right two is the pad.
    if (across >= 2.0 / 3.0 && across <= 1.0)
        return PartColorSlot::Mask;
    // With three colours, 0.5 gives Paste and 0.9 gives Mask, while 1.2 or a negative position
    // falls through to Pad.
    if (across >= 1.0 / 3.0 && across < 2.0 / 3.0)
        return PartColorSlot::Paste;
    return PartColorSlot::Pad;
}

void CPartSettingsPageModel::SetColour(int row, PartColorSlot slot, int colour)
{
    if (!ValidRow(row) || colour < 0)
        return;
    tagPARTELEMENT& e = Edit(row);
    if (!ThreeColours(row)) {
        // All three are kept equal, whichever slot was passed.
        e.CustomColor = e.PasteColor = e.MaskColor = colour;
        return;
    }
    (slot == PartColorSlot::Mask ? e.MaskColor : slot == PartColorSlot::Paste ? e.PasteColor : e.CustomColor) = colour;
}

void CPartSettingsPageModel::SetShowNoPopulate(bool on)
{
    showNoPopulate = on;
    // Switching unpopulated parts back on does not bring the solid fill back.
    if (!on)
        solidFill = false;
}

void CPartSettingsPageModel::Apply(tagPARTSETTINGS& settings) const
{
    // Only the elements come from the copy; its own switch values are still those from
    // construction, so the booleans are used below.
    settings.Elements = m_copy.Elements;
    settings.ShowNoPopulateParts = showNoPopulate ? 1 : 0;
    // solidFill is public and can be set directly, so the dependency is enforced again here.
    settings.SolidFillNonPopulateOutlines = showNoPopulate && solidFill ? 1 : 0;
    settings.ShowPinsOutline = pinsAsOutline ? 1 : 0;
    settings.ShowUnassociatedPins = unassociatedPins ? 1 : 0;
}
