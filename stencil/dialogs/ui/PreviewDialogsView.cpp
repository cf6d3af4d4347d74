/*
 * Puts the preview's colour table and the footprint notes on the screen as modal Qt dialogs over
 * models the caller owns. Both windows keep a reference to their model, so it must outlive them;
 * the Run functions see to that by building the window on the stack and blocking in exec. A colour
 * pick goes to the model at the click, while the notes text is handed over only on OK. The
 * returned bool tells whether the window closed through accept.
 */
#include "stencil/dialogs/ui/PreviewDialogsView.h"

#include <cstdint>
#include <string>

#include <QAbstractItemView>
#include <QColor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include "appsvc/Color.h"

namespace {

// The packed value has red in the low byte, then green, then blue, so it cannot be passed to
// QColor as a QRgb. For example 0x00FF8000 gives red 0, green 128, blue 255.
QColor Swatch(int index)
{
    const std::uint32_t rgb = ColorFromIndex(index);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

// Both connections target virtual slots, so a dialog that overrides accept() gets its own version
// called on OK. The box is a child of the dialog and is deleted with it.
QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

CPreviewColourWindow::CPreviewColourWindow(CPreviewColourDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Color Settings"));
    auto* layout = new QVBoxLayout(this);
    const int rows = static_cast<int>(model.Rows().size());
    m_table = new QTableWidget(rows, 2, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Color")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < rows; ++row)
        FillRow(row);
    // As tall as the rows, up to the model's limit; beyond it the list scrolls.
    const int visible = CPreviewColourDialog::VisibleRows(rows);
    // With a 24-pixel header, 30-pixel rows and 10 visible rows this gives 24 + 10 * 30 + 4 = 328.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              visible * m_table->verticalHeader()->defaultSectionSize() + 4);
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 1)
            PickRow(row);
    });
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_table);
    layout->addWidget(OkCancel(this));
    // The window never gets smaller than it opens.
    setMinimumSize(sizeHint());
}

void CPreviewColourWindow::PickRow(int row)
{
    if (m_model.PickRow(row))
        FillRow(row);
}

void CPreviewColourWindow::FillRow(int row)
{
    // setItem takes ownership and deletes the item it replaces, so a row can be filled again after
    // a pick without a leak.
    m_table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(m_model.RowName(row))));
    auto* cell = new QTableWidgetItem;
    cell->setBackground(Swatch(m_model.RowColour(row)));
    m_table->setItem(row, 1, cell);
}

CFootPrintNotesWindow::CFootPrintNotesWindow(CFootPrintNotesDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("FootPrint Notes"));
    auto* layout = new QVBoxLayout(this);
    m_notes = new QPlainTextEdit(this);
    // The model joins lines with CR LF; the edit shows plain line breaks.
    QString text = QString::fromStdString(model.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_notes->setPlainText(text);
    layout->addWidget(m_notes);
    QDialogButtonBox* buttons = OkCancel(this);
    buttons->setCenterButtons(true);
    layout->addWidget(buttons);
    setMinimumSize(sizeHint());
}

void CFootPrintNotesWindow::accept()
{
    // The text is stored before Ok() is asked, since Ok() takes no argument and can judge only
    // what the model holds. Line breaks arrive as plain \n.
    m_model.text = m_notes->toPlainText().toStdString();
    if (m_model.Ok())
        QDialog::accept();
}

bool CQtPreviewDialogs::RunColours(CPreviewColourDialog& dialog)
{
    CPreviewColourWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtPreviewDialogs::RunNotes(CFootPrintNotesDialog& dialog)
{
    CFootPrintNotesWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
