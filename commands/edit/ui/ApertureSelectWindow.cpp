/*
 * Shows a selection model as a list of ticked rows and passes clicks, sorting and the button to
 * it. After each of these the model changes first and Show then rebuilds the list, so row numbers
 * on screen match the model's Rows. The model's Ok runs only from accept, so cancelling skips it.
 */
#include "commands/edit/ui/ApertureSelectWindow.h"

#include <QPushButton>
#include <QTreeWidget>

#include "commands/edit/ApertureSelect.h"
#include "commands/edit/ui/TickListWindow.h"
#include "view/ui/ItemIcons.h"

CApSelectWindow::CApSelectWindow(CApSelectModel& model, QWidget* parent) : CTickListDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(420, 360);
    QStringList headers;
    for (const std::string& c : model.Columns())
        headers << QString::fromStdString(c);
    // Only the ticks show the choice.
    MakeFrame(
        headers, false,
        [this] {
            m_model.PressButton();
            Show();
        },
        [this](int column) {
            m_model.Sort(column);
            Show();
        });
    const int width = 400;
    // A share of 0.25 gives a column of 100 pixels; fractions are cut off.
    for (size_t c = 0; c < model.ColumnShares().size(); ++c)
        m_list->setColumnWidth(static_cast<int>(c), static_cast<int>(width * model.ColumnShares()[c]));

    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { Click(item); });
    Show();
}

void CApSelectWindow::Show()
{
    // This deletes the old items, so no caller may use an item pointer afterwards.
    m_list->clear();
    for (const tagAPSELECTROW& r : m_model.Rows()) {
        QStringList texts;
        for (const std::string& t : r.texts)
            texts << QString::fromStdString(t);
        auto* item = new QTreeWidgetItem(m_list, texts);
        // The row's click flips the tick (the box itself is not a second switch).
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(0, r.ticked ? Qt::Checked : Qt::Unchecked);
        item->setIcon(0, r.icon < 0 ? NcToolIcon(0) : ApertureShapeIcon(r.icon));
    }
    m_all->setText(QString::fromStdString(m_model.ButtonText()));
}

void CApSelectWindow::Click(QTreeWidgetItem* item)
{
    // The row number is taken before Show destroys the item; an item that is not in the list gives
    // -1.
    const int r = m_list->indexOfTopLevelItem(item);
    if (r < 0)
        return;
    m_model.Toggle(r);
    Show();
}

void CApSelectWindow::accept()
{
    m_model.Ok();
    QDialog::accept();
}

std::optional<std::string> PickFilterCodesInWindow(bool tools, const std::string& text, CLayerTable* design,
                                                   QWidget* parent)
{
    // The dialog runs modally inside the callback, while the model it refers to exists, and its
    // result tells PickFilterCodes whether OK was pressed.
    return PickFilterCodes(tools, text, design, [parent](CApSelectModel& model) {
        CApSelectWindow window(model, parent);
        return window.exec() == QDialog::Accepted;
    });
}
