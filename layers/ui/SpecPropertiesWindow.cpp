/*
 * Lays out one control per field of the property model and copies the texts back only when OK is
 * pressed. The constructor fills the controls from the model, and accept writes each text to the
 * model, passes it the window's placement and closes the dialog. Cancel goes straight to
 * QDialog::reject, so edits made until then never reach the model. The model is held by reference
 * and must outlive the window.
 */
#include "layers/ui/SpecPropertiesWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Props = CSpecEntryProperties;

CSpecPropertiesWindow::CSpecPropertiesWindow(Props& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Spec Properties"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (int f = 0; f < Props::kFieldCount; ++f) {
        QWidget* control = nullptr;
        const bool combo = f == Props::kUnits || f == Props::kRefUnits || f == Props::kTolPercent;
        if (combo) {
            auto* box = new QComboBox(this);
            box->setEditable(true);
            for (const std::string& choice : f == Props::kTolPercent ? Props::PercentChoices() : Props::UnitChoices())
                box->addItem(QString::fromStdString(choice));
            box->setEditText(QString::fromStdString(model.Text(f)));
            m_combos[static_cast<std::size_t>(f)] = box;
            // The box's inner line edit stands in the same array as the plain edits, so accept
            // reads every field in one way, typed combo texts included.
            m_edits[static_cast<std::size_t>(f)] = box->lineEdit();
            control = box;
        } else {
            auto* edit = new QLineEdit(QString::fromStdString(model.Text(f)), this);
            m_edits[static_cast<std::size_t>(f)] = edit;
            control = edit;
        }
        if (Props::Widens(f))
            control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        else
            control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        form->addRow(QString::fromLatin1(Props::Label(f)), control);
    }
    // From here on fields with an Expanding policy take the extra width, while the Fixed ones keep
    // their size hint.
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    adjustSize();
    // The natural size becomes the minimum before the saved placement is applied, so a smaller
    // saved size cannot squeeze the form.
    setMinimumSize(size());
    int left = 0, top = 0, width = 0, height = 0;
    if (Props::SavedPlacement(left, top, width, height)) {
        move(left, top);
        resize(width, height);
    }
}

QComboBox* CSpecPropertiesWindow::Combo(int field) const
{
    // Null for a field out of range and also for one shown as a plain line edit.
    return field >= 0 && field < Props::kFieldCount ? m_combos[static_cast<std::size_t>(field)] : nullptr;
}

void CSpecPropertiesWindow::accept()
{
    for (int f = 0; f < Props::kFieldCount; ++f)
        m_model.Text(f) = m_edits[static_cast<std::size_t>(f)]->text().toStdString();
    // The position comes from the frame but the size from the client area, because move places the
    // frame while resize sets the client size. Mixing them up would shift or grow the window at
    // each opening.
    const QRect frame = frameGeometry();
    m_model.Ok(frame.left(), frame.top(), width(), height());
    QDialog::accept();
}
