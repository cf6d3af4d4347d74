// The layer pick list of the dialogs: a drop list of the design's layers ("L%d:%s") under a
// dialog's pick button; a choice writes the one-based layer number into the dialog's edit.
#pragma once

#include <QMenu>

#include <string>
#include <vector>

class CLayerTable;
class QAbstractButton;
class QLineEdit;

// The layer types it lists: every layer, or those of the mask's types (bit 1 << type).
constexpr unsigned kPickAnyLayerType = 0xFFFFFFFFu;

class CLayerPickList final : public QMenu {
public:
    // The entries of the design's layers of the mask's types; the current layer (one-based) checked.
    CLayerPickList(CLayerTable& design, int currentLayer, unsigned typeMask, QWidget* parent);
    // One-based numbers of the entries, in order.
    const std::vector<int>& Layers() const { return m_layers; }
    // Drops the list under the button; the chosen layer (one-based) or 0 when none was chosen.
    int DropUnder(QAbstractButton* button);

private:
    std::vector<int> m_layers;
};

// Drops the list under the button and writes the choice into the edit; the chosen layer
// (one-based), 0 when none.
int PickLayerDropList(CLayerTable& design, QAbstractButton* button, QLineEdit* edit, int currentLayer,
                      unsigned typeMask = kPickAnyLayerType);
