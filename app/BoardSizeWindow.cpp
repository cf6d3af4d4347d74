/*
 * Edits the two limits of the board size as text, with the model as the judge of what is typed. A
 * finished edit goes into the model, the model reacts to leaving that field, and both fields are
 * then filled again from the model, so a change it makes to either limit shows at once.
 */
#include "app/BoardSizeWindow.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "appsvc/BoardSizeDialog.h"

CBoardSizeWindow::CBoardSizeWindow(CBoardSizeModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CBoardSizeModel::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QString::fromLatin1(CBoardSizeModel::kGroup), this);
    auto* row = new QHBoxLayout(group);
    m_minimum = new QLineEdit(group);
    m_maximum = new QLineEdit(group);
    row->addWidget(m_minimum);
    row->addWidget(new QLabel(QStringLiteral("to"), group));
    row->addWidget(m_maximum);
    layout->addWidget(group);
    auto* note = new QLabel(QString::fromLatin1(CBoardSizeModel::kNote), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The text must be stored before LeaveMaximum, which works on the model and not on the field.
    // setText does not emit editingFinished, so the Show at the end cannot start this handler
    // again.
    connect(m_maximum, &QLineEdit::editingFinished, this, [this] {
        m_model.maximum = m_maximum->text().toStdString();
        m_model.LeaveMaximum();
        Show();
    });
    connect(m_minimum, &QLineEdit::editingFinished, this, [this] {
        m_model.minimum = m_minimum->text().toStdString();
        m_model.LeaveMinimum();
        Show();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Show();
}

// Fills the fields from the model; showing the window itself is QWidget's show.
void CBoardSizeWindow::Show()
{
    m_minimum->setText(QString::fromStdString(m_model.minimum));
    m_maximum->setText(QString::fromStdString(m_model.maximum));
}
