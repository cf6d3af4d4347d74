/*
 * Edits a fiducial's type and its reference designator or name in a modal window over a borrowed
 * model. The type goes to the model as soon as a radio button changes, because the label and the
 * visible field are drawn from it; the other two values go there on OK. The model then decides
 * whether the window may close. The closing position is kept in a static that outlives each
 * window.
 */
#include "app/FiducialIdWindow.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

#include "assembly/parts/FiducialMarking.h"

namespace {

// Where the window was last closed, for the run; none before its first closing.
std::optional<QPoint>& LastFiducialIdPlace()
{
    static std::optional<QPoint> place;
    return place;
}

}  // namespace

CFiducialIdWindow::CFiducialIdWindow(CFiducialIdModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Fiducial Identification"));
    auto* layout = new QVBoxLayout(this);
    auto* type = new QGroupBox(QStringLiteral("Fiducial Type:"), this);
    auto* typeLayout = new QHBoxLayout(type);
    m_board = new QRadioButton(QStringLiteral("Board"), type);
    m_part = new QRadioButton(QStringLiteral("Part"), type);
    typeLayout->addWidget(m_board);
    typeLayout->addWidget(m_part);
    layout->addWidget(type);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    m_refDes = new QComboBox(this);
    for (const std::string& r : m_model.refDes)
        m_refDes->addItem(QString::fromStdString(r));
    m_refDes->setCurrentIndex(m_model.chosen);
    layout->addWidget(m_refDes);
    m_name = new QLineEdit(QString::fromStdString(m_model.name), this);
    layout->addWidget(m_name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    (m_model.part ? m_part : m_board)->setChecked(true);
    m_board->setEnabled(m_model.typeEnabled);
    m_part->setEnabled(m_model.typeEnabled);
    ShowType();
    // The two buttons share a parent and so exclude each other: one changes whenever the other
    // does, and this one signal covers both directions. It is connected after the first
    // setChecked, so ShowType is called by hand above.
    connect(m_board, &QRadioButton::toggled, this, [this] {
        m_model.part = m_part->isChecked();
        ShowType();
    });
    connect(m_ok, &QPushButton::clicked, this, &CFiducialIdWindow::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Without a stored place the window opens 10 right and 20 below its parent's window: a parent
    // at (100, 50) gives (110, 70).
    if (LastFiducialIdPlace())
        move(*LastFiducialIdPlace());
    else if (QWidget* top = parent ? parent->window() : nullptr)
        move(top->geometry().topLeft() + QPoint(10, 20));
}

void CFiducialIdWindow::ShowType()
{
    m_label->setText(QString::fromLatin1(m_model.Label()));
    m_refDes->setVisible(m_model.part);
    m_name->setVisible(!m_model.part);
}

void CFiducialIdWindow::OnOK()
{
    // All three values are written before Ok() judges them, so a refused try stays in the model
    // too.
    m_model.part = m_part->isChecked();
    m_model.chosen = m_refDes->currentIndex();
    m_model.name = m_name->text().toStdString();
    // The model shows why it refuses; the window stays for another try.
    if (m_model.Ok())
        accept();
}

// OK, Cancel and the title bar's close button all end here, so one override records the place for
// each of them.
void CFiducialIdWindow::done(int result)
{
    LastFiducialIdPlace() = pos();
    QDialog::done(result);
}

bool CQtFiducialIdView::Show(CFiducialIdModel& dialog)
{
    CFiducialIdWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
