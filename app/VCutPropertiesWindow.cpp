/*
 * Lets the user edit the V-cut texts and hands them back to the model only on OK. The constructor
 * fills the widgets from the model and places the window, the first show fixes the minimum size,
 * and accept copies the fields and the geometry to the model before closing. Cancel leaves the
 * model as it was, since nothing is written to it before accept.
 */
#include "app/VCutPropertiesWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ExportNcWindow.h"
#include "commands/add/VCutPropertiesDialog.h"

CVCutPropertiesWindow::CVCutPropertiesWindow(CVCutPropertiesDialog& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CVCutPropertiesDialog::kCaption));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    box->addLayout(form);
    // The fields stretch with the window; their left edge stays.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_angle = new QLineEdit(QString::fromStdString(m_model.AngleText), this);
    m_angle->setToolTip(QString::fromLatin1(CVCutPropertiesDialog::kAngleMask));
    const QString lengthMask = QString::fromStdString(CVCutPropertiesDialog::LengthFieldMask());
    m_web = new QLineEdit(QString::fromStdString(m_model.WebText), this);
    m_web->setToolTip(lengthMask);
    m_offset = new QLineEdit(QString::fromStdString(m_model.OffsetText), this);
    m_offset->setToolTip(lengthMask);
    form->addRow(QStringLiteral("Angle:"), m_angle);
    form->addRow(QStringLiteral("Web:"), m_web);
    form->addRow(QStringLiteral("Offset:"), m_offset);
    m_applyToAll = new QCheckBox(QStringLiteral("Apply to All"), this);
    m_applyToAll->setChecked(m_model.ApplyToAll);
    m_applyToAll->setEnabled(m_model.ApplyToAllEnabled());
    form->addRow(m_applyToAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVCutPropertiesWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK and Cancel keep to the bottom, centred.
    box->addStretch(1);
    box->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    // A stored size is raised to the layout's size hint, so a stored width of 200 against a hint
    // of 260 opens at 260. Without a stored rectangle the toolkit chooses place and size.
    if (const auto rect = CVCutPropertiesDialog::StoredRect()) {
        const QSize least = sizeHint();
        setGeometry((*rect)[0], (*rect)[1], std::max((*rect)[2], least.width()), std::max((*rect)[3], least.height()));
    }
}

// The size is taken on the first show only; a later show, after the user had enlarged the window,
// would otherwise raise the minimum to the enlarged size.
void CVCutPropertiesWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Never smaller than it opened.
    if (!m_shown)
        setMinimumSize(size());
    m_shown = true;
}

void CVCutPropertiesWindow::accept()
{
    m_model.AngleText = m_angle->text().toStdString();
    m_model.WebText = m_web->text().toStdString();
    m_model.OffsetText = m_offset->text().toStdString();
    // A disabled box counts as unchecked, even if the model had it set when the window opened.
    m_model.ApplyToAll = m_applyToAll->isEnabled() && m_applyToAll->isChecked();
    // geometry() leaves out the window frame, as setGeometry in the constructor does, so the two
    // match.
    const QRect r = geometry();
    m_model.OnOK({r.x(), r.y(), r.width(), r.height()});
    QDialog::accept();
}

bool CQtWindowDialogs::ShowVCutProperties(CVCutPropertiesDialog& dialog)
{
    CVCutPropertiesWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
