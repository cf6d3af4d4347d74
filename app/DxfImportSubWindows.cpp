/*
 * Shows two modal dialogs over DXF import models: one edits six numeric settings as text, the
 * other pairs source blocks with destination D-codes. The smoothing window copies each field to
 * the model and back as the user leaves it, then hands the whole set to the model on OK. The block
 * window sends each selection to its model and redraws both lists from it, with m_showing holding
 * off the handlers during the redraw.
 */
#include "app/DxfImportSubWindows.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "io/dxf/read/DxfSmoothPolyDialog.h"
#include "io/dxf/read/MapDxfBlocksDialog.h"

namespace {

// Gives the model string behind a field number, so that the loops can treat the six members as an
// array. The same enum values index m_edits, so they must stay within 0 to 5. The default case
// stands for the fillet radius and also means that the result is never null.
std::string* SmoothEditText(CDXFSmoothPolyDlg& m, int field)
{
    switch (field) {
    case CDXFSmoothPolyDlg::JoinTolerance: return &m.joinTolerance;
    case CDXFSmoothPolyDlg::ArcSegments: return &m.arcSegments;
    case CDXFSmoothPolyDlg::ArcDeviation: return &m.arcDeviation;
    case CDXFSmoothPolyDlg::FilletMin: return &m.filletMin;
    case CDXFSmoothPolyDlg::FilletMax: return &m.filletMax;
    default: return &m.filletRadius;
    }
}

}  // namespace

CDxfSmoothPolyWindow::CDxfSmoothPolyWindow(CDXFSmoothPolyDlg& model, tagDXFIMPORT& target, QWidget* parent)
    : QDialog(parent), m_model(model), m_target(target)
{
    setWindowTitle(QString::fromUtf8(CDXFSmoothPolyDlg::kTitle));
    auto* layout = new QVBoxLayout(this);
    // The edits are made before the group boxes, because the layouts below pick them up by field
    // number. Adding them to a group's layout gives them that group as parent.
    for (int f = 0; f < 6; ++f) {
        m_edits[f] = new QLineEdit(QString::fromStdString(*SmoothEditText(m_model, f)), this);
        // editingFinished comes on Enter or when the focus leaves. The typed text must be in the
        // model before CheckField runs, and it is read back afterwards because the check may have
        // changed the string.
        connect(m_edits[f], &QLineEdit::editingFinished, this, [this, f] {
            *SmoothEditText(m_model, f) = m_edits[f]->text().toStdString();
            m_model.CheckField(static_cast<CDXFSmoothPolyDlg::Field>(f));
            m_edits[f]->setText(QString::fromStdString(*SmoothEditText(m_model, f)));
        });
    }
    auto* join = new QGroupBox(QStringLiteral("Join Polylines, Arcs, and Draws"), this);
    auto* joinForm = new QFormLayout(join);
    joinForm->addRow(QStringLiteral("End point tolerance:"), m_edits[CDXFSmoothPolyDlg::JoinTolerance]);
    auto* arcs = new QGroupBox(QStringLiteral("Unsegment Arc Parameters"), this);
    auto* arcForm = new QFormLayout(arcs);
    arcForm->addRow(QStringLiteral("Minimum number of segments:"), m_edits[CDXFSmoothPolyDlg::ArcSegments]);
    arcForm->addRow(QStringLiteral("Maximum point deviation:"), m_edits[CDXFSmoothPolyDlg::ArcDeviation]);
    auto* fillet = new QGroupBox(QStringLiteral("Fillet Parameters"), this);
    auto* filletLayout = new QVBoxLayout(fillet);
    filletLayout->addWidget(
        new QLabel(QStringLiteral("Insert tangential fillet between edges when their tangents differ by:"), fillet));
    auto* range = new QHBoxLayout;
    range->addWidget(m_edits[CDXFSmoothPolyDlg::FilletMin]);
    range->addWidget(new QLabel(QStringLiteral("to"), fillet));
    range->addWidget(m_edits[CDXFSmoothPolyDlg::FilletMax]);
    range->addWidget(new QLabel(QStringLiteral("Degrees"), fillet));
    filletLayout->addLayout(range);
    auto* radius = new QFormLayout;
    radius->addRow(QStringLiteral("Radius of fillet arc:"), m_edits[CDXFSmoothPolyDlg::FilletRadius]);
    filletLayout->addLayout(radius);
    layout->addWidget(join);
    layout->addWidget(arcs);
    layout->addWidget(fillet);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDxfSmoothPolyWindow::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Copies the texts as they stand, without CheckField. It covers text for which editingFinished has
// not fired, such as text put in with setText.
void CDxfSmoothPolyWindow::Collect()
{
    for (int f = 0; f < 6; ++f)
        *SmoothEditText(m_model, f) = m_edits[f]->text().toStdString();
}

void CDxfSmoothPolyWindow::Accept()
{
    Collect();
    // When Ok returns false the dialog stays open with the typed texts still in the fields.
    if (m_model.Ok(m_target))
        accept();
}

CMapDxfBlocksWindow::CMapDxfBlocksWindow(CMapDXFBlocksDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromUtf8(CMapDXFBlocksDialog::kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Source DXF Block"), this));
    m_blocks = new QListWidget(this);
    left->addWidget(m_blocks);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Destination D-Code"), this));
    m_dcodes = new QListWidget(this);
    right->addWidget(m_dcodes);
    lists->addLayout(left);
    lists->addLayout(right);
    layout->addLayout(lists);
    auto* hint = new QLabel(QString::fromUtf8(CMapDXFBlocksDialog::kHint), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* autoMap = buttons->addButton(QStringLiteral("Auto Map"), QDialogButtonBox::ActionRole);
    QPushButton* clearMap = buttons->addButton(QStringLiteral("Clear Map"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Ok);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    // Both lists are filled in the model's own order, since the handlers pass list row numbers
    // straight to SelectBlock and SelectRow. Sorting or filtering a list here would break that
    // match.
    for (const std::string& name : m_model.WorkingMap().names)
        m_blocks->addItem(QString::fromStdString(name));
    for (const auto& row : m_model.Rows())
        m_dcodes->addItem(QString::fromStdString(row.text));
    // The first selection is shown before the handlers are connected, so opening the window sends
    // nothing to the model.
    ShowSelection();

    // Choosing a block changes which D-code row belongs to it, so the right list is redrawn from
    // the model. The redraw sets the current block row again, and the m_showing test keeps that
    // from coming back in here.
    connect(m_blocks, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing)
            return;
        m_model.SelectBlock(row);
        ShowSelection();
    });
    // A chosen D-code row goes to the model alone. The list already shows it, so no redraw
    // follows.
    connect(m_dcodes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_showing)
            m_model.SelectRow(row);
    });
    // Auto Map and Clear Map can change the row of the block now selected, so both redraw after
    // the model has done its work.
    connect(autoMap, &QPushButton::clicked, this, [this] {
        m_model.AutoMap();
        ShowSelection();
    });
    connect(clearMap, &QPushButton::clicked, this, [this] {
        m_model.ClearMap();
        ShowSelection();
    });
    // The model finishes its side before the dialog closes, so a caller waiting in exec finds it
    // up to date.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_model.Ok();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_model.Cancel();
        reject();
    });
}

void CMapDxfBlocksWindow::ShowSelection()
{
    // Both setCurrentRow calls emit currentRowChanged. Without this flag the row being shown would
    // be sent to SelectRow as if the user had picked it.
    m_showing = true;
    m_blocks->setCurrentRow(m_model.SelectedBlock());
    const auto& selected = m_model.SelectedRows();
    // A block without a row gets -1, which clears the current row. With several rows the first one
    // is made current and scrolled into view: for rows 4 and 7 that is row 4.
    m_dcodes->setCurrentRow(selected.empty() ? -1 : selected.front());
    if (!selected.empty())
        m_dcodes->scrollToItem(m_dcodes->item(selected.front()));
    m_showing = false;
}
