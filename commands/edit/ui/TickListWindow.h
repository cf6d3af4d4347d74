// "Select Columns to Print" on the screen: one column of names with ticks, the button that ticks
// or clears every row, OK and Cancel. OK without a tick leaves the window open. "Select
// Footprints": the footprints' names and pin counts with the part icon, sorted by a header click.
#pragma once

#include <functional>
#include <vector>

#include <QDialog>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CSelectPrintColumnModel;
class CSelectFootPrintsModel;

// What the tick-list windows share: a list of the given columns over a row of the button that
// ticks or clears every row (pressAll), OK and Cancel. A header click sorts when sort is given; the
// rows can be selected when selectable (a click then acts on the selected rows).
class CTickListDialog : public QDialog {
public:
    QTreeWidget* List() const { return m_list; }
    QPushButton* AllButton() const { return m_all; }

protected:
    explicit CTickListDialog(QWidget* parent) : QDialog(parent) {}
    void MakeFrame(const QStringList& headers, bool selectable, std::function<void()> pressAll,
                   std::function<void(int column)> sort = {});

    QTreeWidget* m_list = nullptr;
    QPushButton* m_all = nullptr;
};
// The selected rows' indices.
std::vector<int> SelectedTickRows(const QTreeWidget& list);

class CSelectPrintColumnWindow : public CTickListDialog {
public:
    explicit CSelectPrintColumnWindow(CSelectPrintColumnModel& model, QWidget* parent = nullptr);
    // A click on a row as the mouse gives it (the selected rows follow a click on one of them).
    void Click(QTreeWidgetItem* item);
    void accept() override;

private:
    void Show();

    CSelectPrintColumnModel& m_model;
};

class CSelectFootPrintsWindow : public CTickListDialog {
public:
    explicit CSelectFootPrintsWindow(CSelectFootPrintsModel& model, QWidget* parent = nullptr);
    void Click(QTreeWidgetItem* item);
    void accept() override;

private:
    void Show();

    CSelectFootPrintsModel& m_model;
};
