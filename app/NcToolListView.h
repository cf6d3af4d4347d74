// The report lists of the NC tool setup pages over their models: a click on a cell opens the
// model's editor in place (edit box or list box) or the colour pop-up, Enter commits, Esc cancels,
// a click on a heading sorts and a right click opens the heading menu.
#pragma once

#include <QTableWidget>

class CNCCompIdxListModel;
class CNCToolListModel;
class QLineEdit;
class QListWidget;

class CNCToolListView final : public QTableWidget {
public:
    CNCToolListView(CNCToolListModel& model, QWidget* parent);

    // Rows from the model; the selected tool stays selected.
    void Fill();
    QLineEdit& EditBox() { return *m_edit; }
    QListWidget& ListBox() { return *m_list; }
    // A click on a cell, as the mouse gives it.
    void ClickCell(int row, int column);
    // Enter and Esc.
    bool CommitEdit();
    bool CancelEdit();
    int SelectedToolNumber() const;
    void SelectTool(int number);
    // The stored layout of the model's entry ("%d %d " per column).
    void LoadColumnLayout();
    void SaveColumnLayout() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowEditor();
    void HeadingMenu(const QPoint& pos);

    CNCToolListModel& m_model;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_list = nullptr;
    bool m_closing = false;
};

class CNCCompIdxListView final : public QTableWidget {
public:
    CNCCompIdxListView(CNCCompIdxListModel& model, QWidget* parent);
    void Fill();
    QLineEdit& EditBox() { return *m_edit; }
    void ClickCell(int row, int column);
    bool CommitEdit();
    bool CancelEdit();
    void LoadColumnLayout();
    void SaveColumnLayout() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void HeadingMenu(const QPoint& pos);

    CNCCompIdxListModel& m_model;
    QLineEdit* m_edit = nullptr;
    bool m_closing = false;
};
