/*
 * Keeps two text fields and a model in step: Take copies the fields into the model, Show copies
 * the model into the fields. Each "..." button calls Take first, so that the choice starts from
 * what was typed, and Show only when the model reports a change.
 */
#include "commands/edit/ui/ExplodeCustomsWindow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "commands/edit/ExpandCustoms.h"
#include "commands/edit/ui/ApertureSelectWindow.h"

CExplodeCustomsWindow::CExplodeCustomsWindow(CExplodeCustomsDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(CExplodeCustomsDlg::kCaption);
    auto* grid = new QGridLayout(this);
    // The limit also holds for text set by Show, since QLineEdit cuts what is longer.
    const int length = static_cast<int>(CExplodeCustomsDlg::kFieldLength);
    grid->addWidget(new QLabel("Layer:"), 0, 0);
    m_layers = new QLineEdit;
    m_layers->setMaxLength(length);
    grid->addWidget(m_layers, 0, 1);
    m_layerButton = new QPushButton("...");
    grid->addWidget(m_layerButton, 0, 2);
    grid->addWidget(new QLabel("D-Code:"), 1, 0);
    m_dcodes = new QLineEdit;
    m_dcodes->setMaxLength(length);
    grid->addWidget(m_dcodes, 1, 1);
    m_dcodeButton = new QPushButton("...");
    grid->addWidget(m_dcodeButton, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CExplodeCustomsWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 2, 0, 1, 3);
    connect(m_layerButton, &QPushButton::clicked, this, [this] {
        Take();
        if (m_model.PickLayers())
            Show();
    });
    connect(m_dcodeButton, &QPushButton::clicked, this, [this] {
        Take();
        // The model prepares the choice and calls back to have it shown; the callback answers true
        // only when that window was closed with OK.
        if (m_model.PickDCodes([this](CApSelectModel& choice) {
                CApSelectWindow window(choice, this);
                return window.exec() == QDialog::Accepted;
            }))
            Show();
    });
    Show();
}

void CExplodeCustomsWindow::Take()
{
    m_model.layerText = m_layers->text().toStdString();
    m_model.dcodeText = m_dcodes->text().toStdString();
}

void CExplodeCustomsWindow::Show()
{
    m_layers->setText(QString::fromStdString(m_model.layerText));
    m_dcodes->setText(QString::fromStdString(m_model.dcodeText));
}

// Take must come before Ok(), which works on the model's texts. Cancel skips both, though texts
// taken by an earlier "..." click stay in the model.
void CExplodeCustomsWindow::accept()
{
    Take();
    m_model.Ok();
    QDialog::accept();
}
