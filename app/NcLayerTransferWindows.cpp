/*
 * Shows three modal dialogs that pass typed layer numbers to their models as text and leave the
 * checking to them. OK stores the fields and then asks the model's OnOK, and the window closes
 * only if that returns true. The Drill Separate window also works with its model while open:
 * clicks, the quick menu and leaving the source field change the model at once, and Fill then
 * rebuilds the tool table from it.
 */
#include "app/NcLayerTransferWindows.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "nc/NcLayerTransfer.h"

namespace {

// The owner becomes the field's parent and deletes it; the pointer returned is for reading the
// text later.
QLineEdit* AddLayerField(QWidget* owner, QFormLayout* form, const char* label, const std::string& text)
{
    auto* field = new QLineEdit(QString::fromStdString(text), owner);
    form->addRow(QString::fromLatin1(label), field);
    return field;
}

// Wires Cancel but leaves OK to the caller, which connects accepted on the returned box.
// Connecting OK to QDialog::accept here would close the window before the model has checked the
// layers.
QDialogButtonBox* AddOkCancel(QDialog* owner, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, owner);
    QObject::connect(buttons, &QDialogButtonBox::rejected, owner, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

}  // namespace

CNcToGerberWindow::CNcToGerberWindow(CDrillToGerberDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CDrillToGerberDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = AddLayerField(this, form, "Source Layer:", m_model.source);
    m_target = AddLayerField(this, form, "Destination Layer:", m_model.target);
    layout->addLayout(form);
    auto* tip = new QLabel(QString::fromLatin1(CDrillToGerberDialog::kTip), this);
    tip->setWordWrap(true);
    layout->addWidget(tip);
    connect(AddOkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
}

// OnOK takes no arguments and works on the model, so both fields are stored first. After a refusal
// the window stays open with the typed text, and the model keeps that text too.
void CNcToGerberWindow::Ok()
{
    m_model.source = m_source->text().toStdString();
    m_model.target = m_target->text().toStdString();
    if (m_model.OnOK())
        accept();
}

CDrillMaskWindow::CDrillMaskWindow(CDrillMaskDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CDrillMaskDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = AddLayerField(this, form, "Source Layer", m_model.source);
    m_destination = AddLayerField(this, form, "Destination Layer", m_model.destination);
    layout->addLayout(form);
    connect(AddOkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
}

void CDrillMaskWindow::Ok()
{
    m_model.source = m_source->text().toStdString();
    m_model.destination = m_destination->text().toStdString();
    if (m_model.OnOK())
        accept();
}

CDrillSeparateWindow::CDrillSeparateWindow(CDrillSeparateDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CDrillSeparateDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_source = AddLayerField(this, form, "Source Layer", m_model.source);
    m_destination = AddLayerField(this, form, "Destination Layer", m_model.destination);
    layout->addLayout(form);
    // Comes when Enter is pressed or the field loses the focus, not on each key, so the rows are
    // not rebuilt for a half-typed number.
    connect(m_source, &QLineEdit::editingFinished, this, [this] { SourceLeft(); });
    // The four columns must match the four cells that Fill makes for a row, in the order tool,
    // size, plated, non-plated.
    m_tools = new QTableWidget(0, 4, this);
    QStringList titles;
    for (const std::string& t : CDrillSeparateDialog::ColumnTitles())
        titles << QString::fromStdString(t);
    m_tools->setHorizontalHeaderLabels(titles);
    m_tools->verticalHeader()->hide();
    // The cells are mere text made from the model, so typing in them is turned off; changes come
    // in through the clicks below.
    m_tools->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tools->setToolTip(QString::fromLatin1(CDrillSeparateDialog::kInfoTip));
    // Without this policy the table does not emit customContextMenuRequested and the quick menu
    // would not open.
    m_tools->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table is not sorted, so its row number is also the index into the model's rows.
    connect(m_tools, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_model.ClickCell(row, column);
        Fill();
    });
    connect(m_tools->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.ClickHeader(column);
        Fill();
    });
    connect(m_tools, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // Each action carries its index in QuickMenu() as data, and that index is what QuickSet
        // receives. exec returns null when the menu is dismissed, and nothing changes then.
        const auto& items = CDrillSeparateDialog::QuickMenu();
        for (std::size_t i = 0; i < items.size(); ++i)
            menu.addAction(QString::fromStdString(items[i]))->setData(static_cast<int>(i));
        menu.setEnabled(m_model.QuickEnabled());
        if (QAction* chosen = menu.exec(m_tools->viewport()->mapToGlobal(at)))
            Quick(chosen->data().toInt());
    });
    layout->addWidget(m_tools);
    connect(AddOkCancel(this, layout), &QDialogButtonBox::accepted, this, [this] { Ok(); });
    Fill();
}

// Rebuilds the cells from the model's rows after a change. A tool 3 that is plated only gives "3",
// its size text, "X" and an empty cell. setItem hands the new item to the table, which deletes the
// one it replaces, so repeated calls do not pile up items.
void CDrillSeparateWindow::Fill()
{
    m_tools->setRowCount(static_cast<int>(m_model.rows.size()));
    for (int r = 0; r < m_tools->rowCount(); ++r) {
        const tagDRILLSEPROW& row = m_model.rows[static_cast<std::size_t>(r)];
        const QString cells[4] = {QString::number(row.tool), QString::fromStdString(m_model.SizeText(r)),
                                  row.plated ? QStringLiteral("X") : QString(),
                                  row.nonPlated ? QStringLiteral("X") : QString()};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == CDrillSeparateDialog::kSize)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tools->setItem(r, c, item);
        }
    }
}

// The field is written back from the model because SetSource may leave another text there than the
// one typed. setText does not emit editingFinished, so this does not call itself.
void CDrillSeparateWindow::SourceLeft()
{
    m_model.SetSource(m_source->text().toStdString());
    m_source->setText(QString::fromStdString(m_model.source));
    Fill();
}

void CDrillSeparateWindow::Quick(int choice)
{
    m_model.QuickSet(choice);
    Fill();
}

// Stores the destination alone: the source went to the model in SourceLeft, when its field was
// left or Enter was pressed.
void CDrillSeparateWindow::Ok()
{
    m_model.destination = m_destination->text().toStdString();
    if (m_model.OnOK())
        accept();
}

// The window lives for this call only, while the changes stay in the dialog model; false means
// they are not to be used.
bool CQtWindowDialogs::ShowDrillSeparate(CDrillSeparateDialog& dialog)
{
    CDrillSeparateWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowNcToGerber(CDrillToGerberDialog& dialog)
{
    CNcToGerberWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowDrillMask(CDrillMaskDialog& dialog)
{
    CDrillMaskWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
