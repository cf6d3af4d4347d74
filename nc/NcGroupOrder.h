// NC group order numbers given by hand: the number queries of a layer, the "Set NC Group Order"
// dialog model and the command's running state (the number the next pick receives).
#pragma once

#include <string>
#include <vector>

#include "appsvc/Env.h"

class CDbItem;
struct CItemSlot;
class CLayer;
class CLayerTable;

// Over the layer's live NC items and the panel instances whose image shows the layer.
int OrderFirstNumber(const CLayer& layer);  // INT_MAX when there is none
int OrderLastNumber(const CLayer& layer);  // INT_MIN when there is none
int OrderNextNumber(const CLayer& layer, int current);  // `current` when there is none
int OrderPreviousNumber(const CLayer& layer, int current);
// The first NC item with the number (16-bit compare), else the first such instance; null none.
CDbItem* OrderItemWithNumber(const CLayer& layer, int number);
// Gives every NC item and instance of the list the number and the merge-data flag, as one undo
// step ("Order NC Item", or "Order NC Window" for a window); others are skipped. The count changed.
int ApplyOrderNumber(const std::vector<CDbItem*>& items, int number, bool mergeData, bool window);

class COrderItemsDialog {
public:
    static constexpr const char* kCaption = "Set NC Group Order";
    enum Method : int { kFollowSelection = 0, kSelectionFirst = 1, kSelectionLast = 2, kGroupNumber = 3 };

    COrderItemsDialog(CLayerTable& design, const tagNC_INFO& settings);

    std::string LayerText() const { return m_layerText; }
    void SetLayerText(std::string text) { m_layerText = std::move(text); }
    // A choice from the drop list (index from 0): the labels follow when the layer is NC.
    void ChooseLayer(int index);
    // "(%d)" of the first number minus 1 and of the last plus 1 of the layer shown.
    std::string FirstLabel() const { return m_firstLabel; }
    std::string LastLabel() const { return m_lastLabel; }
    int StartingMethod() const { return m_method; }
    void SetStartingMethod(int method);
    int Sequence() const { return m_sequence; }
    // Held within 0 to 32767.
    void SetSequence(int value);
    bool SequenceEnabled() const { return m_method == kGroupNumber; }
    bool MergeData() const { return m_merge; }
    void SetMergeData(bool on) { m_merge = on; }
    // False with the warning when the layer is no NC layer (the dialog stays).
    bool OnOK(tagNC_INFO& settings);

private:
    CLayer* Layer() const;
    void RefreshLabels();

    CLayerTable& m_design;
    std::string m_layerText;
    std::string m_firstLabel, m_lastLabel;
    int m_method = 0;
    int m_sequence = 0;
    bool m_merge = false;
};

// The running number of "Set NC Group Order": state 0 no number yet, 1 waiting for an item or a
// first corner, 2 waiting for the second corner.
class COrderItemsRun {
public:
    enum Mode : int { kItem = 0, kWindow = 1, kWindowCrossing = 2 };

    COrderItemsRun(CLayer& layer, const tagNC_INFO& settings);

    int State() const { return m_state; }
    int Number() const { return m_number; }
    // The highlighted item while it lives (an undo may have taken it away).
    CDbItem* Highlighted() const;
    std::string Prompt(int mode) const;

    // F, L, N, P, G (G asks "Enter drill sequence number"); the item carrying the new number
    // becomes the highlighted one. False for any other key.
    bool Key(char key);
    // A point in state 0 or 1 (Item mode) with the item found there (may be null).
    void PickItem(CDbItem* item, int mode);
    // The first corner of a window (state 1, window modes).
    void FirstCorner();
    // The second corner: the window's items get the number together; it goes up even for none.
    void CompleteWindow(const std::vector<CDbItem*>& items);
    // Esc: false when the command ends.
    bool Cancel();

private:
    void HighlightNumber();

    CLayer& m_layer;
    int m_method;
    bool m_merge;
    int m_state = 0;
    int m_number = 0;
    CItemSlot* m_highlight = nullptr;
};
