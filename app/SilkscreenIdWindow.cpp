/*
 * Edits a part identification model through text fields, check boxes and a drill layer menu. Show
 * copies the model into the controls and Read copies them back. The handlers run Read, then a call
 * on the model, and Show when the window stays open, so typed text is kept while changes made by
 * the model appear.
 */
#include "app/SilkscreenIdWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "appsvc/Messages.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "core/Exceptions.h"

CSilkscreenIdWindow::CSilkscreenIdWindow(CPartIdUseSilkScreenDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CPartIdUseSilkScreenDlg::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* tolerance = new QHBoxLayout;
    tolerance->addWidget(new QLabel(QStringLiteral("Tolerance:"), this));
    m_tolerance = new QLineEdit(this);
    tolerance->addWidget(m_tolerance);
    tolerance->addStretch();
    layout->addLayout(tolerance);
    auto* drill = new QHBoxLayout;
    drill->addWidget(new QLabel(QStringLiteral("Thru-hole Drill Layer:"), this));
    m_drill = new QLineEdit(this);
    m_drill->setMaximumWidth(70);
    m_drillPick = new QToolButton(this);
    m_drillPick->setArrowType(Qt::DownArrow);
    drill->addWidget(m_drill);
    drill->addWidget(m_drillPick);
    drill->addStretch();
    layout->addLayout(drill);
    auto* sides = new QGroupBox(QStringLiteral("Find Part Instances Using"), this);
    auto* sideLayout = new QVBoxLayout(sides);
    m_top = new QCheckBox(QStringLiteral("Top SilkScreen Layer"), sides);
    m_bottom = new QCheckBox(QStringLiteral("Bottom SilkScreen Layer"), sides);
    sideLayout->addWidget(m_top);
    sideLayout->addWidget(m_bottom);
    layout->addWidget(sides);
    m_additional = new QCheckBox(QStringLiteral("Find additional part instances with same RefDes prefix"), this);
    layout->addWidget(m_additional);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok->setDefault(true);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The menu is built anew for each click from the model's current choices. A row shows the
    // layer counted from 1 but carries the 0-based number: layer 4 reads "5", and a negative one
    // reads "None". A dismissed menu returns null and changes nothing.
    connect(m_drillPick, &QToolButton::clicked, this, [this] {
        QMenu menu(this);
        for (int layer : m_model.DrillChoices())
            menu.addAction(layer < 0 ? QStringLiteral("None") : QString::number(layer + 1))->setData(layer);
        if (QAction* chosen = menu.exec(m_drillPick->mapToGlobal(QPoint(0, m_drillPick->height()))))
            ChooseDrillLayer(chosen->data().toInt());
    });
    connect(m_ok, &QPushButton::clicked, this, &CSilkscreenIdWindow::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Show();
}

// A side that the model does not enable is shown unchecked, whatever useTop or useBottom holds.
// The next Read then stores that unchecked state.
void CSilkscreenIdWindow::Show()
{
    m_tolerance->setText(QString::fromStdString(m_model.toleranceText));
    m_drill->setText(QString::fromStdString(m_model.drillLayerText));
    m_top->setEnabled(m_model.TopEnabled());
    m_top->setChecked(m_model.TopEnabled() && m_model.useTop);
    m_bottom->setEnabled(m_model.BottomEnabled());
    m_bottom->setChecked(m_model.BottomEnabled() && m_model.useBottom);
    m_additional->setChecked(m_model.findAdditional);
}

// Tolerance and drill layer are handed over as text, the drill layer without surrounding blanks;
// neither is turned into a number here.
void CSilkscreenIdWindow::Read()
{
    m_model.toleranceText = m_tolerance->text().toStdString();
    m_model.drillLayerText = m_drill->text().trimmed().toStdString();
    m_model.useTop = m_top->isChecked();
    m_model.useBottom = m_bottom->isChecked();
    m_model.findAdditional = m_additional->isChecked();
}

void CSilkscreenIdWindow::ChooseDrillLayer(int layer)
{
    // Without this Read, the Show below would replace text typed since the last exchange by the
    // model's older values.
    Read();
    m_model.PickDrillLayer(layer);
    Show();
}

void CSilkscreenIdWindow::OnOK()
{
    Read();
    // An empty result means that the model accepts the values. After a refusal the controls are
    // filled again, so they match what the model holds after its check.
    if (const auto refusal = m_model.Ok()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", *refusal);
        Show();
        return;
    }
    accept();
}
