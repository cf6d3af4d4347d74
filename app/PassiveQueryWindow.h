// The "Query Embedded Passive" window beside the view, thin over its model: the search field
// with "Fin&d", the information line, "&First", "&Next", "&Previous", "&Last", "Cl&ear
// Highlights", "Zoom to Embedded Passive" and "&Close" (which ends the command). Escape does
// not close it.
#pragma once

#include "analysis/passives/PassiveQuery.h"
#include "view/ui/QueryDialogViews.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPassiveQueryView : public CModelessQueryView<CEPQueryDialog> {
public:
    explicit CPassiveQueryView(CEPQueryDialog& model, QWidget* parent = nullptr);
    ~CPassiveQueryView() override;
    // The texts from the model.
    void Refresh();
    // Escape does nothing here: the command's cancel in the view clears or ends.
    void reject() override {}

    QLineEdit* SearchEdit() const { return m_search; }
    QLabel* InfoLabel() const { return m_info; }
    QPushButton* FindButton() const { return m_find; }
    QPushButton* FirstButton() const { return m_first; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* LastButton() const { return m_last; }
    QPushButton* ClearButton() const { return m_clear; }
    QCheckBox* ZoomBox() const { return m_zoom; }
    QPushButton* CloseButton() const { return m_close; }

private:
    QLineEdit* m_search = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_last = nullptr;
    QPushButton* m_clear = nullptr;
    QCheckBox* m_zoom = nullptr;
    QPushButton* m_close = nullptr;
};
