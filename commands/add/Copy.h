// Copy: copies of items at an offset on their own layers or on the chosen destination layers
// (converted as CLayer::CopyItem converts), of one item, of the select group or of a window's
// items, each placement one undo frame; Copy Edge copies one edge of a polygon as a polyline.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CDbPoly;

constexpr int kCmdEditCopy = 1400;

// The destination layers of the run (layer numbers); empty: each item onto its own layer.
const std::vector<int>& GetDestinationLayers();
void AddDestinationLayer(int layer);
void ClearDestinationLayers();

// The copies made since the command started (the macro's $STATUS).
int& CopyCounter();

// The point a picked item is copied from: with Shift the nearest point of its outline, else its
// location, the nearer end of a draw or the nearest corner of a polygon.
TPt<int> CopyFromPoint(const CDbItem& item, const TPt<int>& pick, bool shiftHeld);

// The one item copied by to - from onto each destination layer (or its own) in one frame "Copy
// Item" ("Copy Edge" for the edge). A part instance is not copied. False when a layer refused,
// or when a failure was caught (reported: "Memory allocation failure." for no memory).
bool CopyToLayers(CDbItem& item, const TPt<int>& from, const TPt<int>& to, bool shiftHeld,
                  const char* caption = "Copy Item");
// The items copied by the offset in one frame "Copy Group" (the select group moves onto the
// copies) or "Copy Window"; part instances skipped. A caught failure is reported and stops the
// loop; the copies made stay. The number of items tried.
int CopySelectedItems(const std::vector<CDbItem*>& items, const TPt<int>& offset, bool group, bool shiftHeld);

// Copy Edge's item: one polyline kept for the run, its corners those of the edge picked.
class CCopyEdge {
public:
    CCopyEdge();
    ~CCopyEdge();
    // A polygon item: its D-code for a polyline, for a filled polygon the current D-code, which
    // must be usable for draws (else its warning). False when the edge cannot be copied.
    bool Prepare(const CDbItem& polygon);
    // The edge of the polygon (outline or void) nearest the point; from is the end nearer it.
    // False when the edge has no following corner.
    bool Pick(const CDbItem& polygon, const TPt<int>& point, TPt<int>& from);
    CDbPoly* Item() const { return m_item.get(); }
    const CDbItem* Source() const { return m_source; }

private:
    std::shared_ptr<CDbPoly> m_item;  // shared: the session keeps copies of its values
    const CDbItem* m_source = nullptr;
};
CCopyEdge& CopyEdge();
// The edge item copied onto the destination layers or the polygon's own layer, frame "Copy Edge".
bool CopyEdgeToLayers(const TPt<int>& from, const TPt<int>& to, bool shiftHeld);

// The "Copy Destination Layers" dialog's model (dialog 5055): one row per layer of the design.
class CCopyDialog {
public:
    struct Row {
        int layer = 0;
        std::string text;  // " L%d: %s"
        int type = 0;
        bool empty = false;  // drawn light grey
        bool checked = false;
    };
    void Open();
    void Toggle(int row);
    void SelectAll();
    void UnselectAll();
    // OK: the destination list becomes the checked rows' layers.
    void Accept();

    std::vector<Row> rows;
};
