// The pitch rule list on the screen, shared by the pitch table and Set Paste Shape by Pitch: the
// rules as a grid of right-aligned cells (red where the model says), a click opening the cell's
// edit box (Enter and leaving it store, Escape drops it), a heading click sorting, a right click on
// a heading running the model's header action, and the column widths handed to the model.
#pragma once

#include <QObject>

#include <functional>

class CPastePitchListCtrl;
class QLineEdit;
class QTableWidget;
class QWidget;

class CPitchRuleGrid final : public QObject {
public:
    CPitchRuleGrid(CPastePitchListCtrl& list, QWidget* parent);

    QTableWidget& Table() { return *m_table; }
    QLineEdit* EditBox() { return m_edit; }
    // The model's rows shown anew, its selection selected.
    void Fill();
    void EditCell(int row, int column);
    // The open edit box's text handed to the model and the edit ended (stored or refused).
    void FinishEdit();
    // The open edit ended without storing.
    void CancelEdit();
    // A window's OK or Cancel first ends an open edit (stored or dropped) and goes no further;
    // true when one was open.
    bool EndOpenEdit(bool store);
    // After an edit ended or a heading action ran: the owner shows what changed.
    std::function<void()> afterChange;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();

    CPastePitchListCtrl& m_list;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_edit = nullptr;
    bool m_finishing = false;
};
