// The Query Part dialog as a model: a search key (reference designator, part number, footprint or
// device), the list of the key's values in the design and the search; its window shows the model
// and hands the buttons back. The key and the "Zoom to Part" flag last for the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/QueryDialogs.h"

class CLayerTable;

enum class PartSearchKey : int { RefDes = 0, PartNumber = 1, Footprint = 2, Device = 3 };

class CQueryPartDialog : public CQueryDialogModel {
public:
    CQueryPartDialog();

    static PartSearchKey Key();
    void SetKey(PartSearchKey key);
    static const char* KeyName(PartSearchKey key);
    static bool Zoom();
    void SetZoom(bool on);

    // The combo box's values: every part's designator in block order; for the other keys each
    // part's value in the order of the parts sorted by device, a value left out when it repeats
    // the one before (an empty one before is always followed).
    std::vector<std::string> Entries() const;
    // The parts whose key value is the text (the first such for a designator) shown and
    // highlighted; the number found.
    int Find(std::string_view text);
    // Every part unhighlighted with a redraw.
    void ClearHighlights();

private:
    int m_shownPart = -1;
};

// A part's value for the key; empty when it has none.
std::string PartKeyValue(const class CPartBlock& part, PartSearchKey key);

// The open dialog; null while none is open.
CQueryPartDialog* QueryPartDialog();
CQueryPartDialog& OpenQueryPartDialog();
void CloseQueryPartDialog();
