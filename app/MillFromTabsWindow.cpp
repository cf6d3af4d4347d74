/*
 * Asks for a source and a destination layer in a modal window and writes both into the caller's
 * model when OK is pressed. The model counts layers from zero and the edits show them from one, so
 * each crossing between the two shifts by one. Cancel leaves the model as it was.
 */
#include "app/MillFromTabsWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "layers/LayerTable.h"
#include "nc/millpath/MillFromTabs.h"
#include "navigator/ui/DropList.h"

namespace {

// A layer row: the edit and its pick button.
QLineEdit* TabsLayerRow(QFormLayout* form, const char* label, int layer, const CLayerTable& design, QWidget* owner)
{
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(owner);
    // Layer 4 shows as "5"; a negative layer, meaning none, shows as an empty box.
    edit->setText(layer >= 0 ? QString::number(layer + 1) : QString());
    auto* pick = new QToolButton(owner);
    pick->setArrowType(Qt::DownArrow);
    row->addWidget(edit);
    row->addWidget(pick);
    form->addRow(label, row);
    // The table is held by reference, so it must outlive the window. Text that is no number opens
    // the list with -1 as the current layer.
    QObject::connect(pick, &QToolButton::clicked, owner, [edit, pick, &design] {
        bool ok = false;
        const int current = edit->text().toInt(&ok);
        PickLayerDropList(design, pick, edit, ok ? current - 1 : -1, 0x2FFFFC1);
    });
    return edit;
}

}  // namespace

CMillFromTabsWindow::CMillFromTabsWindow(CCreateMillPathsFromTabsDlg& model, const CLayerTable& design,
                                         QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle("Create Mill Paths from Tabs");
    auto* form = new QFormLayout;
    m_source = TabsLayerRow(form, "Source Layer:", model.source, design, this);
    m_destination = TabsLayerRow(form, "Destination Layer:", model.destination, design, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(buttons);
}

void CMillFromTabsWindow::accept()
{
    // A number that does not read is no layer: the command refuses it with its message.
    bool ok = false;
    // "5" gives layer 4; "0" reads well but also ends as -1, the same as text that is no number.
    const int source = m_source->text().trimmed().toInt(&ok);
    m_model.source = ok ? source - 1 : -1;
    const int destination = m_destination->text().trimmed().toInt(&ok);
    m_model.destination = ok ? destination - 1 : -1;
    QDialog::accept();
}

bool CQtWindowDialogs::ShowMillPathsFromTabs(CCreateMillPathsFromTabsDlg& d)
{
    const CLayerTable* design = GetLayerTable();
    // Without a layer table no window opens, and the caller gets the same false as for Cancel.
    if (!design)
        return false;
    CMillFromTabsWindow window(d, *design, m_parent);
    return window.exec() == QDialog::Accepted;
}
