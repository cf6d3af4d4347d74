/*
 * Runs the select filter as a modal dialog and manages the docked bar that shows the filter. In
 * the dialog, list and header clicks go to the model, after which Show rebuilds the lists from it;
 * the two text fields are stored as they are typed. OK is enabled or disabled by the model after
 * each change. The view class opens the dialog, reports its position on OK, and passes show,
 * refresh and enable requests to the bar once one is attached.
 */
#include "commands/edit/ui/SelectFilterDialog.h"

#include <QDockWidget>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "commands/edit/ui/ApertureSelectWindow.h"
#include "commands/edit/ui/SelectFilterBar.h"
#include "layers/LayerTable.h"

namespace {

QTreeWidget* MakeList(const char* column, QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(1);
    list->setHeaderLabels({QString::fromUtf8(column)});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // Without this the header sends no sectionClicked, and the constructor's header toggles for
    // types and layers would never run.
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(true);
    return list;
}

void Fill(QTreeWidget* list, const std::vector<tagFILTERROW>& rows)
{
    // Adding items and setting their ticks would raise itemChanged, which the constructor's
    // handlers would take for a user's click.
    const QSignalBlocker block(list);
    list->clear();
    for (const tagFILTERROW& r : rows) {
        auto* item = new QTreeWidgetItem(list, {QString::fromStdString(r.text)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, r.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Tests whether a stored position still lies on a connected screen, counting just that one point
// and not the dialog's size. With a single 1920 by 1080 screen at the origin, x = 1919 passes and
// x = 1920 does not.
bool OnAScreen(int x, int y)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().contains(x, y))
            return true;
    return false;
}

}  // namespace

CSelectFilterDialog::CSelectFilterDialog(CSelectFilterDialogModel& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Caption()));
    auto* grid = new QGridLayout(this);
    m_modes = MakeList("Mode", this);
    m_types = MakeList("Type", this);
    m_layers = MakeList("Layers", this);
    grid->addWidget(m_modes, 0, 0);
    grid->addWidget(m_types, 0, 1);
    grid->addWidget(m_layers, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("D-Code:"), this), 1, 0);
    m_dcode = new QLineEdit(this);
    m_dcode->setMaxLength(255);
    grid->addWidget(m_dcode, 1, 1);
    m_dcodePick = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(m_dcodePick, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tool:"), this), 2, 0);
    m_tool = new QLineEdit(this);
    m_tool->setMaxLength(255);
    grid->addWidget(m_tool, 2, 1);
    m_toolPick = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(m_toolPick, 2, 2);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 3, 0, 1, 3);

    // Every click goes to the model; the lists then show it again.
    connect(m_modes, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_showing)
            return;
        // Only the row number is passed on, not the new tick: the model decides what the click
        // does and Show draws the outcome. Show also deletes the item, so it must not be used
        // after that call.
        m_model.ClickMode(static_cast<size_t>(m_modes->indexOfTopLevelItem(item)));
        Show();
    });
    connect(m_types, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_showing)
            return;
        m_model.ToggleType(static_cast<size_t>(m_types->indexOfTopLevelItem(item)));
        Show();
    });
    connect(m_layers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (m_showing)
            return;
        m_model.ToggleLayer(static_cast<size_t>(m_layers->indexOfTopLevelItem(item)));
        Show();
    });
    connect(m_types->header(), &QHeaderView::sectionClicked, this, [this](int) {
        m_model.ToggleTypesHeader();
        Show();
    });
    connect(m_layers->header(), &QHeaderView::sectionClicked, this, [this](int) {
        m_model.ToggleLayersHeader();
        Show();
    });
    // textEdited fires for typing but not for setText, so the texts filled in below do not come
    // back here; pick has to store its result in the model itself.
    connect(m_dcode, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model.SetDcodeText(t.toStdString());
        m_ok->setEnabled(m_model.OkEnabled());
    });
    connect(m_tool, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model.SetToolText(t.toStdString());
        m_ok->setEnabled(m_model.OkEnabled());
    });
    // The buttons beside the texts store the text, open the picker and show the rebuilt text.
    const auto pick = [this](bool tools) {
        QLineEdit* edit = tools ? m_tool : m_dcode;
        const std::string text = edit->text().toStdString();
        // Stored before the picker is looked at, so the typed text is kept in the model even if no
        // picker is set or the choice is cancelled.
        tools ? m_model.SetToolText(text) : m_model.SetDcodeText(text);
        if (!m_picker)
            return;
        if (const auto chosen = m_picker(tools, text)) {
            edit->setText(QString::fromStdString(*chosen));
            tools ? m_model.SetToolText(*chosen) : m_model.SetDcodeText(*chosen);
            m_ok->setEnabled(m_model.OkEnabled());
        }
    };
    // Each connection holds its own copy of pick, because the local one ends with the constructor.
    connect(m_dcodePick, &QPushButton::clicked, this, [pick] { pick(false); });
    connect(m_toolPick, &QPushButton::clicked, this, [pick] { pick(true); });
    m_picker = [this](bool tools, const std::string& text) {
        return PickFilterCodesInWindow(tools, text, GetLayerTable(), this);
    };
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Show does not touch the two text fields, so they are filled here once and later changed only
    // by typing or by pick.
    m_dcode->setText(QString::fromStdString(model.Rows().dcodeText));
    m_tool->setText(QString::fromStdString(model.Rows().toolText));
    Show();
}

// Rebuilds all three lists, even when one row changed, since a click in one list may alter rows in
// another. OK is asked for again for the same reason.
void CSelectFilterDialog::Show()
{
    m_showing = true;
    Fill(m_modes, m_model.Rows().modes);
    Fill(m_types, m_model.Rows().types);
    Fill(m_layers, m_model.Rows().layers);
    m_ok->setEnabled(m_model.OkEnabled());
    m_showing = false;
}

bool CQtSelectFilterViews::RunDialog(CSelectFilterDialogModel& model)
{
    CSelectFilterDialog dialog(model, m_parent);
    // Without a stored position, or with one that is off every screen, Qt places the dialog
    // itself.
    if (const auto at = StoredSelectFilterPosition(); at && OnAScreen(at->first, at->second))
        dialog.move(at->first, at->second);
    // Escape, the close box and Cancel all reject: the caller puts the filter back.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // After exec() the dialog is hidden but still alive, so the place where the user left it can
    // be read here and handed to the model.
    model.Ok(dialog.x(), dialog.y());
    return true;
}

// Keeps the pointers as given. Until a dock and a view are attached, or after null is passed, the
// methods below do nothing with them.
void CQtSelectFilterViews::AttachBar(QDockWidget* dock, CSelectFilterBarView* view)
{
    m_dock = dock;
    m_bar = view;
}

void CQtSelectFilterViews::ShowBar(bool show)
{
    if (!m_dock)
        return;
    // Refreshed before it appears, so the bar never comes up with old rows or an old caption. This
    // also happens when the bar is to be hidden.
    RefreshBar();
    // A docked bar is only ever shown here; a floating one follows the flag.
    if (show && !m_dock->isVisible())
        m_dock->show();
    else if (!show && m_dock->isFloating())
        m_dock->hide();
}

// View and dock are checked separately, as either may be missing. The rows come from the view's
// own model, the caption from the shared SelectFilterBar().
void CQtSelectFilterViews::RefreshBar()
{
    if (m_bar)
        m_bar->Show();
    if (m_dock)
        m_dock->setWindowTitle(QString::fromStdString(SelectFilterBar().Caption()));
}

// A call for a hidden bar is dropped and not remembered. This switches the whole widget, while
// Show sets the tree inside it from the model; the tree takes input only when both are enabled.
void CQtSelectFilterViews::EnableBar(bool enable)
{
    if (m_bar && BarVisible())
        m_bar->setEnabled(enable);
}

// Also false when a dock is attached but the window holding it is hidden.
bool CQtSelectFilterViews::BarVisible() const { return m_dock && m_dock->isVisible(); }
