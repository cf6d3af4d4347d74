/*
 * Runs a modal drop list over a CNCMillCompDlg model. The list is filled and preset from the
 * model, each pick goes back to it at once, and OK lets the model finish before the window closes.
 */
#include "app/MillCompWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "nc/millpath/MillCompDialog.h"

CMillCompWindow::CMillCompWindow(CNCMillCompDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CNCMillCompDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(CNCMillCompDlg::kLabel), this));
    m_sides = new QComboBox(this);
    for (const std::string& side : CNCMillCompDlg::Items())
        m_sides->addItem(QString::fromStdString(side));
    // Preset before the connect below, so that showing the model's own choice does not call Select
    // on it.
    m_sides->setCurrentIndex(m_model.GetSelection());
    connect(m_sides, &QComboBox::currentIndexChanged, this, [this](int index) { m_model.Select(index); });
    layout->addWidget(m_sides);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_model.OnOK();
        accept();
    });
    // Cancel does not take back picks already passed to Select; the caller learns of it from the
    // false result.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool CQtWindowDialogs::ShowMillCompensation(CNCMillCompDlg& dialog)
{
    CMillCompWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
