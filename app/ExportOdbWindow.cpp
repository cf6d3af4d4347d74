/*
 * Shows the two ODB++ export choices as radio buttons over a dialog model it borrows by reference.
 * The constructor loads the model's choice into the buttons, and OK writes it back before the
 * dialog closes, so ShowExportOdb's caller reads the result from the model it passed in. Cancel
 * leaves the model as it was.
 */
#include "app/ExportOdbWindow.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/odb/write/OdbExportRun.h"

CExportOdbWindow::CExportOdbWindow(CExportODBDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportODBDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Export EDA Data"), this);
    auto* column = new QVBoxLayout(group);
    m_yes = new QRadioButton(QString::fromLatin1(CExportODBDialog::kYes), group);
    m_graphics = new QRadioButton(QString::fromLatin1(CExportODBDialog::kGraphicsOnly), group);
    column->addWidget(m_yes);
    column->addWidget(m_graphics);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (m_model.radio == 0 ? m_yes : m_graphics)->setChecked(true);
}

void CExportOdbWindow::Accept()
{
    // The model keeps 0 for the first button and 1 for the second, the same mapping the
    // constructor reads.
    m_model.radio = m_yes->isChecked() ? 0 : 1;
    accept();
}

bool CQtWindowDialogs::ShowExportOdb(CExportODBDialog& dialog)
{
    CExportOdbWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
