/*
 * Shows a custom aperture choice in a modal window and passes the user's actions back to the
 * model, which holds the result. The constructor copies the model's rows into the list once;
 * selection changes then go through TakeSelection, finished name edits through EditEnded, and the
 * tolerance text through accept. The preview draws from the same model whenever it paints, so it
 * needs only an update() after a change. While m_filling is set, list signals caused by the code
 * itself are ignored.
 */
#include "commands/edit/ui/CustomApPickerWindow.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "apertures/Aperture.h"
#include "view/FlashDraw.h"
#include "view/ui/QImageDrawPort.h"

namespace {
// Pixels added to a measured text width, because the item view draws cell text inside its own
// margins.
constexpr int kPickerColumnPad = 16;
}  // namespace

// The model is kept by reference and read at each paint, so it must outlive the widget.
CCustomApPreview::CCustomApPreview(const COpenCustomApDialog& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setMinimumSize(160, 160);
}

QImage CCustomApPreview::Render() const
{
    std::unique_ptr<CAperture> ap = m_model.MakePreviewAperture();
    // Without an aperture the result is a null image, and paintEvent then leaves just the black
    // background.
    if (!ap)
        return {};
    // A squeezed widget can have a zero side; the image is still at least 1 by 1 pixel.
    const int w = std::max(1, width()), h = std::max(1, height());
    CQImageDrawPort port(w, h);
    // A tenth around it, so that the outline stays inside the frame.
    DrawAperturePreview(port, ap.get(), 11, 10, CRect(0, 0, w, h), -1);
    return port.Image();
}

void CCustomApPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image = Render();
    if (!image.isNull())
        painter.drawImage(0, 0, image);
}

CCustomApPickerWindow::CCustomApPickerWindow(COpenCustomApDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromStdString(model.Title()));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(model.Several() ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
    // No click or key starts an edit by itself; DoubleClick opens the editor with editItem.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const std::string& c : COpenCustomApDialog::Columns())
        headers << QString::fromStdString(c);
    m_list->setHeaderLabels(headers);
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);

    const QFontMetrics metrics(m_list->font());
    int nameWidth = metrics.horizontalAdvance(headers[0]);
    m_filling = true;
    // Item r of the list is row r of model.Rows(). Selection, focus and edits are all passed on by
    // this index, so the list must not be sorted.
    for (size_t r = 0; r < model.Rows().size(); ++r) {
        const tagCUSTOMAPROW& row = model.Rows()[r];
        auto* item = new QTreeWidgetItem(m_list, QStringList{QString::fromStdString(row.name),
                                                            QString::fromStdString(row.width),
                                                            QString::fromStdString(row.height)});
        for (int c = 0; c < 3; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (model.RenameMode())
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        item->setData(0, Qt::UserRole, row.definition);
        item->setSelected(model.IsSelected(static_cast<int>(r)));
        // The column fits the widest of the header and the names: with a header of 40 pixels and
        // names of 55 and 90, it becomes 90 + 16 = 106.
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(QString::fromStdString(row.name)));
    }
    // NoUpdate moves only the current row; otherwise this call would replace the selection just
    // copied from the model. A negative focus row means none.
    if (model.FocusRow() >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(model.FocusRow()), 0, QItemSelectionModel::NoUpdate);
    m_filling = false;
    m_list->setColumnWidth(0, nameWidth + kPickerColumnPad);
    const int sizeWidth = metrics.horizontalAdvance(QStringLiteral("000.0000")) + kPickerColumnPad;
    m_list->setColumnWidth(1, sizeWidth);
    m_list->setColumnWidth(2, sizeWidth);

    m_preview = new CCustomApPreview(model, this);

    m_toleranceLabel = new QLabel(QStringLiteral("Tolerance (%)"), this);
    m_tolerance = new QLineEdit(QString::fromStdString(model.ToleranceText()), this);
    // Outside convert mode the field is hidden but still exists, so accept can read it without
    // asking for the mode.
    m_toleranceLabel->setVisible(model.ConvertMode());
    m_tolerance->setVisible(model.ConvertMode());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCustomApPickerWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCustomApPickerWindow::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(m_preview, 1);
    side->addWidget(m_toleranceLabel);
    side->addWidget(m_tolerance);
    side->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
    resize(480, 300);

    // Both signals are needed: Ctrl with an arrow key moves the current row without changing the
    // selection.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { TakeSelection(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { TakeSelection(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { DoubleClick(); });
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { EditEnded(item); });
}

// Compares every row with the model and sends only the differences. If the model has rows 1 and 3
// and the list now shows 3 and 4, row 1 is switched off, 4 on, and 3 is not sent.
void CCustomApPickerWindow::TakeSelection()
{
    if (m_filling)
        return;
    for (int r = 0; r < m_list->topLevelItemCount(); ++r) {
        const bool on = m_list->topLevelItem(r)->isSelected();
        if (on != m_model.IsSelected(r))
            m_model.SetSelected(r, on);
    }
    m_model.SetFocusRow(m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1);
    m_preview->update();
}

// The model decides what a double click means: close as with OK, where accept may still refuse, or
// edit the name of the current row.
void CCustomApPickerWindow::DoubleClick()
{
    if (m_model.DoubleClickCloses()) {
        accept();
        return;
    }
    if (QTreeWidgetItem* item = m_list->currentItem())
        m_list->editItem(item, 0);
}

// itemChanged reports any change to an item, not just typed text, hence the guard before the text
// goes to the model.
void CCustomApPickerWindow::EditEnded(QTreeWidgetItem* item)
{
    if (m_filling || !item)
        return;
    const int row = m_list->indexOfTopLevelItem(item);
    if (row < 0)
        return;
    m_model.EndEdit(row, item->text(0).toStdString());
    // The row shows what the model kept: the old text after a refusal, blanks made "-".
    m_filling = true;
    // This setText raises itemChanged again; without m_filling the shown name would go through
    // EndEdit a second time. The index is used again after EndEdit, so an edit must not reorder
    // the rows.
    item->setText(0, QString::fromStdString(m_model.Rows()[static_cast<size_t>(row)].name));
    m_filling = false;
}

// The tolerance is stored before Ok() is asked, so Ok() works with the text as it stands in the
// field. When it returns false the window stays open for correction.
void CCustomApPickerWindow::accept()
{
    m_model.SetToleranceText(m_tolerance->text().toStdString());
    if (!m_model.Ok())
        return;
    QDialog::accept();
}

bool CQtCustomApPickerView::Run(COpenCustomApDialog& dialog)
{
    CCustomApPickerWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
