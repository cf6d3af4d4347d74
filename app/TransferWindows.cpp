/*
 * Implements four small modal windows, each working on a dialog model owned by the caller. A
 * constructor fills the widgets from the model, accept carries the state back and calls the
 * model's Accept, and the matching Show function runs the window and returns whether it was
 * accepted. The copy window differs: its clicks change the model at once and the list is redrawn
 * from it. Widgets are children of their window, so Qt deletes them with it.
 */
#include "app/TransferWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "commands/add/ChangeNCTool.h"
#include "commands/add/Copy.h"
#include "commands/add/Mirror.h"
#include "commands/add/MoveItems.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

// Adds the centred OK and Cancel row. The connection names QDialog::accept, but that function is
// virtual, so OK still reaches the override of the window passed in.
void TransferOkCancel(QDialog* dialog, QVBoxLayout* box)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setCenterButtons(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    box->addWidget(buttons);
    // Enter presses OK unless another push button, such as "..." or Select All, has the focus.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
}

// A group box of two radio buttons side by side; the first or second checked.
QGroupBox* RadioPair(QWidget* parent, const char* title, const char* a, const char* b, bool second, QRadioButton*& ra,
                     QRadioButton*& rb)
{
    auto* group = new QGroupBox(QString::fromLatin1(title), parent);
    auto* row = new QHBoxLayout(group);
    // Radio buttons with the same parent exclude each other. Each pair has its own group box as
    // parent, so the pivot and direction choices do not clear one another.
    ra = new QRadioButton(QString::fromLatin1(a), group);
    rb = new QRadioButton(QString::fromLatin1(b), group);
    row->addWidget(ra);
    row->addWidget(rb);
    (second ? rb : ra)->setChecked(true);
    return group;
}

}  // namespace

CMirrorWindow::CMirrorWindow(CMirrorDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Mirror"));
    auto* box = new QVBoxLayout(this);
    // A pivot of 1 checks Interactive and any other value checks Center.
    box->addWidget(RadioPair(this, "Pivot Point", "Center", "Interactive", model.pivot == 1, m_center, m_interactive));
    // A direction of 2 checks Vertical and any other value checks Horizontal.
    box->addWidget(
        RadioPair(this, "Direction", "Horizontal", "Vertical", model.direction == 2, m_horizontal, m_vertical));
    m_dcodes = new QCheckBox(QStringLiteral("Mirror D-Codes"), this);
    m_dcodes->setChecked(model.mirrorDcodes);
    box->addWidget(m_dcodes);
    TransferOkCancel(this, box);
}

// Only the second button of each pair is asked, as exactly one is checked. Center and Vertical
// give pivot 0 and direction 2. The fields must be set before the model's Accept runs.
void CMirrorWindow::accept()
{
    m_model.mirrorDcodes = m_dcodes->isChecked();
    m_model.pivot = m_interactive->isChecked() ? 1 : 0;
    m_model.direction = m_vertical->isChecked() ? 2 : 1;
    m_model.Accept();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowMirror(CMirrorDialog& d)
{
    CMirrorWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}

// ---- Copy Destination Layers --------------------------------------------------------------------

CCopyDestinationWindow::CCopyDestinationWindow(CCopyDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Copy Destination Layers"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Select Layers to Copy to"), this));
    m_list = new QListWidget(this);
    box->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_all = new QPushButton(QStringLiteral("Select All"), this);
    m_none = new QPushButton(QStringLiteral("Unselect All"), this);
    row->addWidget(m_all);
    row->addWidget(m_none);
    box->addLayout(row);
    TransferOkCancel(this, box);
    // The first fill; until then the list is empty.
    Refresh();
    // A click on a row toggles its check.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The row is read before Refresh, which deletes the item the signal passed in. It must not
        // be used afterwards.
        m_model.Toggle(m_list->row(item));
        Refresh();
        m_list->clearSelection();
    });
    connect(m_all, &QPushButton::clicked, this, [this] {
        m_model.SelectAll();
        Refresh();
    });
    connect(m_none, &QPushButton::clicked, this, [this] {
        m_model.UnselectAll();
        Refresh();
    });
}

// Builds one list row per model row in the same order, which lets a clicked row number be handed
// to Toggle unchanged.
void CCopyDestinationWindow::Refresh()
{
    m_list->clear();
    for (const CCopyDialog::Row& r : m_model.rows) {
        auto* item = new QListWidgetItem(QString::fromStdString(r.text), m_list);
        // Enabled only, neither selectable nor user-checkable. Qt then does not flip the check
        // itself, so a click on the box toggles once, through the model.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
        // Rows marked empty are greyed but stay enabled and can still be ticked.
        if (r.empty)
            item->setForeground(QColor(0xC0, 0xC0, 0xC0));
    }
}

// Nothing is copied here, because each click has already changed the model.
void CCopyDestinationWindow::accept()
{
    m_model.Accept();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowCopyDestinations(CCopyDialog& d)
{
    CCopyDestinationWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}

// ---- Move ---------------------------------------------------------------------------------------

CMoveDestinationWindow::CMoveDestinationWindow(CMoveDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Move"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Move to Layer:"), this));
    m_field = new QLineEdit(QString::fromStdString(model.layerText), this);
    row->addWidget(m_field);
    m_button = new QPushButton(QStringLiteral("..."), this);
    row->addWidget(m_button);
    box->addLayout(row);
    TransferOkCancel(this, box);
    // The layers drop under the button; the chosen one is written into the field.
    connect(m_button, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        // The menu is built on each click, so it shows the layers as they are at that moment.
        // Without a layer table it has no entries.
        if (CLayerTable* design = GetLayerTable())
            for (int i = 0; i < design->GetCount(); ++i)
                if (CLayer* layer = design->GetLayer(i)) {
                    QAction* a = menu.addAction(QStringLiteral("L%1: %2").arg(i + 1).arg(QString::fromUtf8(layer->GetName())));
                    // Index i is shown and written 1-based: index 0 appears as "L1:" and puts 1
                    // into the field. A null layer is skipped without renumbering those after it.
                    connect(a, &QAction::triggered, this, [this, i] { m_field->setText(QString::number(i + 1)); });
                }
        // exec blocks until the menu closes, so the local menu outlives the choice made in it.
        menu.exec(m_button->mapToGlobal(QPoint(0, m_button->height())));
    });
}

// Hands the text over as typed, without trimming, and closes whatever it holds.
void CMoveDestinationWindow::accept()
{
    m_model.layerText = m_field->text().toStdString();
    m_model.Accept();
    QDialog::accept();
}

bool CQtWindowDialogs::ShowMoveDestination(CMoveDialog& d)
{
    CMoveDestinationWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}

// ---- Change NC Tool -----------------------------------------------------------------------------

CChangeNCToolWindow::CChangeNCToolWindow(CChangeDrillToolsDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Change NC Tool"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("New Tool:"), this));
    m_field = new QLineEdit(QString::fromStdString(model.toolText), this);
    row->addWidget(m_field);
    m_drop = new QPushButton(QStringLiteral("..."), this);
    row->addWidget(m_drop);
    box->addLayout(row);
    m_dontPrompt = new QCheckBox(QStringLiteral("Don't prompt after each selection"), this);
    m_dontPrompt->setChecked(model.dontPrompt);
    box->addWidget(m_dontPrompt);
    TransferOkCancel(this, box);
    // The table's tools drop under the button; the chosen number goes into the field.
    connect(m_drop, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        for (const auto& [number, text] : m_model.ToolChoices()) {
            QAction* a = menu.addAction(QString::fromStdString(text));
            // A plain int for the lambda to hold by value, since a structured binding cannot be
            // captured before C++20.
            const int n = number;
            // Only the number goes into the field, not the descriptive text of the menu entry.
            connect(a, &QAction::triggered, this, [this, n] { m_field->setText(QString::number(n)); });
        }
        menu.exec(m_drop->mapToGlobal(QPoint(0, m_drop->height())));
    });
}

// Spaces around the number are dropped before the model sees it. Text and check box are stored
// before the check, so after a refused OK followed by Cancel the model still holds them, and only
// the false result tells the caller.
void CChangeNCToolWindow::accept()
{
    m_model.toolText = m_field->text().trimmed().toStdString();
    m_model.dontPrompt = m_dontPrompt->isChecked();
    if (!m_model.Accept())
        return;
    QDialog::accept();
}

bool CQtWindowDialogs::ShowChangeNCTool(CChangeDrillToolsDialog& d)
{
    CChangeNCToolWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
