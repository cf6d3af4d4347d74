/*
 * Lets the user choose a source layer and one of the reference designators the model offers for
 * it. Picking a layer goes to the model, which supplies a new list that ShowEntries loads into the
 * box. The box index is the entry's index in the model, so both must keep the same order. OK
 * closes the window only if the model accepts.
 */
#include "app/ImportStepWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "navigator/ui/DropList.h"
#include "stencil/dialogs/ImportStep.h"

CImportStepWindow::CImportStepWindow(CImportStepDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Import Step Area"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Source Layer:"), this), 0, 0);
    m_layer = new QLineEdit(this);
    m_layer->setReadOnly(true);
    grid->addWidget(m_layer, 0, 1);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    grid->addWidget(m_drop, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ref Des:"), this), 1, 0);
    m_refDes = new QComboBox(this);
    grid->addWidget(m_refDes, 1, 1, 1, 2);
    root->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CImportStepWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CImportStepWindow::reject);
    connect(m_drop, &QToolButton::clicked, this, [this] {
        // The separate flag tells a real pick from a closed list, so the returned number is used
        // only when something was chosen.
        bool picked = false;
        const int number = PickLayerDropList(m_model.Design(), m_drop, nullptr, m_model.SourceLayerNumber() - 1,
                                             kImportStepLayerMask, &picked);
        if (picked)
            TakeLayer(number);
    });
    // Qt emits activated for user choices but not for changes made in code, so refilling the box
    // in ShowEntries does not reach Select.
    connect(m_refDes, &QComboBox::activated, this, [this](int index) { m_model.Select(index); });
    ShowEntries();
}

void CImportStepWindow::TakeLayer(int number)
{
    m_model.PickLayer(number);
    ShowEntries();
}

// Everything is rebuilt because a new layer can bring different entries. The selection is set
// last: clear() drops it, and the index has no meaning until the items are in.
void CImportStepWindow::ShowEntries()
{
    m_layer->setText(QString::fromStdString(m_model.SourceLayerText()));
    m_refDes->clear();
    for (const ImportStepEntry& e : m_model.Entries())
        m_refDes->addItem(QString::fromStdString(e.refDes));
    m_refDes->setCurrentIndex(m_model.Selection());
}

// Overrides the QDialog slot, so any caller of accept() passes the model's check. The index is
// sent again to cover a change made in code, which activated does not report; it is -1 when
// nothing is selected. The base call is qualified because a plain accept() would call this
// function again.
void CImportStepWindow::accept()
{
    m_model.Select(m_refDes->currentIndex());
    if (m_model.Ok())
        QDialog::accept();
}

bool CQtImportStepWindow::Run(CImportStepDlg& dialog)
{
    // With no active window the parent is null, and the dialog opens as a window of its own.
    CImportStepWindow window(dialog, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}
