/*
 * Runs the two polyline vertex dialogs, corner and slot, as thin views over models that hold the
 * texts and decide whether they are acceptable. Each constructor fills its widgets from the model
 * and restores the place the model remembers. On the confirming button accept writes the widgets
 * back, passes the window geometry to the model's Accept and closes only if that returns true. The
 * Show functions run the window modally and report true for an accepted one alone.
 */
#include "app/VertexWindows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "commands/edit/AddSlot.h"
#include "commands/edit/VertexEdit.h"

CEditPolyLineCornerWindow::CEditPolyLineCornerWindow(CEditPolyLineCornerDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromStdString(model.title));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_sizeLabel = new QLabel(QString::fromStdString(model.sizeLabel), this);
    m_size = new QLineEdit(QString::fromStdString(model.sizeText), this);
    m_tolerance = new QLineEdit(QString::fromStdString(model.toleranceText), this);
    form->addRow(m_sizeLabel, m_size);
    form->addRow(new QLabel(QStringLiteral("Tolerance:"), this), m_tolerance);
    box->addLayout(form);
    m_question = new QLabel(QString::fromStdString(model.question), this);
    box->addWidget(m_question);
    auto* buttons = new QHBoxLayout;
    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    auto* no = new QPushButton(QStringLiteral("No"), this);
    // The default button answers the Enter key, so Enter in a field means Yes and goes through
    // accept.
    yes->setDefault(true);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    box->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    // A remembered width or height of zero or less falls back to the size hint, each on its own:
    // {40, 50, 0, 120} opens at 40, 50 with the hinted width and a height of 120.
    if (model.place) {
        const auto& r = *model.place;
        setGeometry(r[0], r[1], r[2] > 0 ? r[2] : sizeHint().width(), r[3] > 0 ? r[3] : sizeHint().height());
    }
}

// The texts are stored before Accept runs because it judges the model, not the widgets. A refused
// attempt therefore leaves the last typed texts in the model, even if the user then chooses No.
void CEditPolyLineCornerWindow::accept()
{
    m_model.sizeText = m_size->text().toStdString();
    m_model.toleranceText = m_tolerance->text().toStdString();
    const QRect g = geometry();
    if (m_model.Accept({g.x(), g.y(), g.width(), g.height()}))
        QDialog::accept();
}

bool CQtWindowDialogs::ShowEditPolylineCorner(CEditPolyLineCornerDlg& d)
{
    CEditPolyLineCornerWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}

CEditPolyLineAddSlotWindow::CEditPolyLineAddSlotWindow(CEditPolyLineAddSlotDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Edit Polyline Add Slot"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_width = new QLineEdit(QString::fromStdString(model.widthText), this);
    m_depth = new QLineEdit(QString::fromStdString(model.depthText), this);
    m_round = new QCheckBox(QStringLiteral("Round Corners:"), this);
    m_round->setChecked(model.round);
    m_radius = new QLineEdit(QString::fromStdString(model.radiusText), this);
    // Sets the starting state; the toggled connection below acts only on later changes of the box.
    m_radius->setEnabled(model.round);
    form->addRow(new QLabel(QStringLiteral("Width:"), this), m_width);
    form->addRow(new QLabel(QStringLiteral("Depth:"), this), m_depth);
    form->addRow(m_round, m_radius);
    box->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    box->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_round, &QCheckBox::toggled, m_radius, &QWidget::setEnabled);
    // Without a remembered place the toolkit positions the window; with one, a size that is not
    // positive is replaced by the hinted one.
    if (model.place) {
        const auto& r = *model.place;
        setGeometry(r[0], r[1], r[2] > 0 ? r[2] : sizeHint().width(), r[3] > 0 ? r[3] : sizeHint().height());
    }
}

// The radius text is handed over even when rounding is off and its field is disabled, so the model
// must look at round to know whether the radius counts.
void CEditPolyLineAddSlotWindow::accept()
{
    m_model.widthText = m_width->text().toStdString();
    m_model.depthText = m_depth->text().toStdString();
    m_model.radiusText = m_radius->text().toStdString();
    m_model.round = m_round->isChecked();
    const QRect g = geometry();
    if (m_model.Accept({g.x(), g.y(), g.width(), g.height()}))
        QDialog::accept();
}

bool CQtWindowDialogs::ShowEditPolylineAddSlot(CEditPolyLineAddSlotDlg& d)
{
    CEditPolyLineAddSlotWindow window(d, m_parent);
    return window.exec() == QDialog::Accepted;
}
