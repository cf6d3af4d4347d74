// Query > Embedded Passive: the embedded passive picked in the view, found by its designator or
// stepped through (First, Next, Previous, Last over the linked resistors of every passive layer
// in table order) is highlighted with its bars and described in the modeless query dialog. What
// the query highlighted stays until Clear Highlights or a new start of the command; the dialog
// names its current resistor by layer id and unique id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "appsvc/ModelessDialog.h"

class CDbItem;
class CLayer;
class CLayerTable;

// ---- finding and stepping -----------------------------------------------------------------------

// The first live flash of a passive layer, in table order, whose designator is the text (case
// counts); null when none has it.
CDbItem* FindPassiveByRefDes(const CLayerTable& design, std::string_view text);
CDbItem* FindPassiveByRefDes(const CLayer& layer, std::string_view text);
// The linked resistor flash at that store position; null for anything else or a missing slot.
CDbItem* GetValidPassive(const CLayer& layer, int64_t position);
// The first linked resistor after (before) the position; null when there is none.
CDbItem* NextValidPassive(const CLayer& layer, int64_t position);
CDbItem* PrevValidPassive(const CLayer& layer, int64_t position);
// Over the passive layers: the first of the first layer that has one, the last of the last.
CDbItem* FirstValidPassive(const CLayerTable& design);
CDbItem* LastValidPassive(const CLayerTable& design);
// The one after (before) the resistor, across the passive layers and round from the last to the
// first (the first to the last); without a resistor the first (last).
CDbItem* NextValidPassive(const CLayerTable& design, CDbItem* current);
CDbItem* PrevValidPassive(const CLayerTable& design, CDbItem* current);

// ---- the query's highlight ----------------------------------------------------------------------

// The query's highlight drawn away and emptied; nothing is shown after.
void ClearQueryHighlight();
// Something is highlighted by the query.
bool QueryPassiveShown();
// "Zoom to Embedded Passive": off at the start of a run, following the check box when clicked.
bool QueryPassiveZoom();
void SetQueryPassiveZoom(bool on);
// An item with the embedded-passive mark (a bar stands for its resistor) is added to the query's
// highlight with its bars, its layers shown, the view zoomed to it (four times its size round
// it) when asked and it does not fill the view, and shown in the open dialog. The resistor, or
// null when nothing was shown.
CDbItem* ShowPassive(CDbItem* item);

// ---- the dialog ---------------------------------------------------------------------------------

class CEPQueryDialog : public CModelessDialogModel {
public:
    static constexpr std::size_t kSearchLimit = 255;
    static constexpr std::size_t kInfoLimit = 128;

    const std::string& Search() const { return m_search; }
    void SetSearch(std::string_view text);
    const std::string& Info() const { return m_info; }
    // The current resistor, found again by its ids; null when none or gone.
    CDbItem* Current() const;
    // Fills the texts from the item (a bar stands for its resistor): its designator (or "No
    // Reference Designator Assigned") and its ohms and location, or both empty for no item or
    // an unmarked one; it becomes the current resistor.
    void SetQueryPassive(CDbItem* item);

    // "Fin&d" (and Enter): false with the note "Embedded Passive: "%s" not found." when no
    // passive layer has the designator.
    bool Find();
    // "&First", "&Next", "&Previous", "&Last": what they showed, or null when there is nothing.
    CDbItem* First();
    CDbItem* Next();
    CDbItem* Previous();
    CDbItem* Last();
    // "Cl&ear Highlights".
    void ClearHighlights();

    // The stored position ("Settings", "QueryEPPos").
    std::optional<std::pair<int, int>> StoredPosition() const;
    void SavePosition(int x, int y) const;
    // Told the resistor each time one is shown (the command shows its properties).
    void SetShownListener(std::function<void(CDbItem*)> listener) { m_shown = std::move(listener); }

private:
    std::string m_search;
    std::string m_info;
    uint32_t m_layerId = 0;
    uint32_t m_uid = 0;
    std::function<void(CDbItem*)> m_shown;
};

// A stored "%d %d" position: two numbers each within +-100000, nothing else.
std::optional<std::pair<int, int>> ParsePassiveQueryPosition(std::string_view text);

// The open dialog; null while none is open.
CEPQueryDialog* EPQueryDialog();
CEPQueryDialog& OpenEPQueryDialog();
void CloseEPQueryDialog();
