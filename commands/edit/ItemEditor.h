// The "Edit Item" dialog's model (dialog 5105): one item at a time shown in text fields (kind,
// D-code or tool, layer, coordinates, polarity, net, user data, select-group membership) and
// written back by Apply as one undoable change "Edit Item Update", or deleted. The editor holds
// its item by layer id and store index, never by pointer: an item deleted or undone under it is
// simply gone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CLayerTable;

constexpr int kCmdEditItem = 1460;

class CItemEditor {
public:
    // Dialog creation: no item; the Layer field shows the active layer; the label reads "Tool:"
    // on an NC layer, else "Dcode:".
    void Init();
    // The item becomes current and every field is filled from it.
    void Fill(CLayer& layer, CDbItem& item);
    // Refills from the current item; nothing without one.
    void Reset();
    // The current item, looked up anew (null when there is none or it went).
    CDbItem* Current() const;
    CLayer* CurrentLayer() const;
    int64_t CurrentIndex() const { return m_index; }
    bool HasItem() const { return Current() != nullptr; }

    // Reads the fields into a copy of the item: false after a warning ("Layer: %d, doesn't
    // exist...", "Tool: %d, doesn't exist...", "D-Code: %d, doesn't exist...", or an XY text with
    // fewer numbers than the item needs); nothing changes then.
    bool ReadEdits(std::unique_ptr<CDbItem>& copy, int& targetLayer, bool& inGroup) const;
    // Apply: true when the design changed. The moved item becomes current.
    bool Apply();

    // The next item of the current layer after the current one with the typed D-code or tool, net
    // or user-data text (wrapping round to the current item); -1 when there is no current item.
    int64_t FindByNumber() const;
    int64_t FindByNet() const;
    int64_t FindByUserData() const;
    // The typed point of the XY field (design units, the offset taken off); nothing without two numbers.
    std::optional<TPt<int>> TypedPoint() const;

    // The fields as the dialog shows them.
    std::string seqNo, layerText, layerName, numberLabel = "D-Code:", numberText, description, xyText, netText,
                                             userDataText;
    int polarity = 0;  // 0 "Dark", 1 "Clear"
    bool selectGroup = false;
    bool deleteItem = false;
    bool canApply = false;  // Reset and Apply enabled

private:
    uint32_t m_layerId = 0;
    int64_t m_index = -1;
    int m_layerNumber = -1;
};

// The one editor of the session.
CItemEditor& ItemEditor();
