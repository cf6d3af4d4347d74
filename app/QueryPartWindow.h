// The Query Part window beside the view, thin over its model: the key's menu button, the combo box
// of the key's values (Enter or a chosen value finds), "Zoom to Part", "C&lear Highlights" and
// "&Close" (which ends the command).
#pragma once

#include <QDialog>

#include "parts/QueryPartDialog.h"
#include "view/ui/QueryDialogViews.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolButton;

class CQueryPartView : public CModelessQueryView<CQueryPartDialog> {
public:
    explicit CQueryPartView(CQueryPartDialog& model, QWidget* parent = nullptr);
    ~CQueryPartView() override;
    // The key, its values and the zoom flag from the model.
    void Refresh();
    // The combo box's text searched; the number of parts found.
    int Find();

    QToolButton* KeyButton() const { return m_key; }
    // The key menu's entry for the key.
    QAction* KeyAction(PartSearchKey key) const { return m_keyActions[static_cast<int>(key)]; }
    QComboBox* Entries() const { return m_entries; }
    QPushButton* FindButton() const { return m_find; }
    QCheckBox* ZoomBox() const { return m_zoom; }
    QPushButton* ClearButton() const { return m_clear; }
    QPushButton* CloseButton() const { return m_close; }

private:
    QToolButton* m_key = nullptr;
    QAction* m_keyActions[4] = {};
    QComboBox* m_entries = nullptr;
    QPushButton* m_find = nullptr;
    QCheckBox* m_zoom = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
    // The key the combo box was last filled for: refilled only when it changes.
    int m_filledKey = -1;
    bool m_filling = false;
};
