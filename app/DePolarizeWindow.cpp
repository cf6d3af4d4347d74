/*
 * Shows the composite-to-layer model in a modal window and passes the user's choices back to it.
 * Source and destination picks go through the replaceable chooser straight into the model, whose
 * texts then refresh the edits. The method radios are read back only in accept(), together with
 * the destination text, before the model's OnOK() decides whether the window may close.
 * ShowMethod() and CheckedMethod() translate between method numbers and radio ids in opposite
 * directions.
 */
#include "app/DePolarizeWindow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "fab/DePolarizeDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

namespace {

QString DpwLayerLabel(const CLayerTable& design, int n)
{
    const CLayer* layer = design.GetLayer(n);
    // A missing layer keeps its number and gets an empty name: index 2 gives "3:". The name is
    // inserted last, so a "%1" inside it is not taken for a placeholder.
    return QString("%1:%2").arg(n + 1).arg(QString::fromUtf8(layer ? layer->GetName() : ""));
}

}  // namespace

CDePolarizeWindow::CDePolarizeWindow(CDePolarizeDlg& model, const CLayerTable& design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(CDePolarizeDlg::kCaption);
    auto* grid = new QGridLayout;
    m_source = new QLineEdit(QString::fromStdString(model.sourceText));
    m_source->setReadOnly(true);
    m_destination = new QLineEdit(QString::fromStdString(model.destinationText));
    m_sourcePick = new QPushButton("...");
    m_destinationPick = new QPushButton("...");
    grid->addWidget(new QLabel("Source Composite:"), 0, 0);
    grid->addWidget(m_source, 0, 1);
    grid->addWidget(m_sourcePick, 0, 2);
    grid->addWidget(new QLabel("Destination Layer:"), 1, 0);
    grid->addWidget(m_destination, 1, 1);
    grid->addWidget(m_destinationPick, 1, 2);
    auto* group = new QGroupBox("Processing Method");
    auto* radios = new QVBoxLayout(group);
    for (int i = 0; i < 4; ++i) {
        m_radios[i] = new QRadioButton(CDePolarizeDlg::kRadioTexts[i]);
        radios->addWidget(m_radios[i]);
    }
    m_analyze = new QPushButton("Analyze");
    m_analyze->setVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(group);
    layout->addWidget(m_analyze);
    layout->addWidget(buttons);
    ShowMethod();
    // Returns a layer index, not a list position. For layers {2, 5, 7} and current 5 the list
    // opens at row 1, and picking the label "8:..." gives row 2, so layer 7. A current layer
    // outside the list opens it at row 0.
    chooser = [this](const std::vector<int>& layers, int current, const char* title) {
        QStringList labels;
        int at = 0;
        for (size_t i = 0; i < layers.size(); ++i) {
            labels << DpwLayerLabel(m_design, layers[i]);
            if (layers[i] == current)
                at = static_cast<int>(i);
        }
        bool ok = false;
        const QString chosen = QInputDialog::getItem(this, title, "Layer:", labels, at, false, &ok);
        // Labels start with the layer number, so two layers of the same name still map back to the
        // right one. Cancel or an empty list ends as -1.
        const int index = ok ? static_cast<int>(labels.indexOf(chosen)) : -1;
        return index >= 0 ? layers[static_cast<size_t>(index)] : -1;
    };
    connect(m_sourcePick, &QPushButton::clicked, this, [this] { PickSource(); });
    connect(m_destinationPick, &QPushButton::clicked, this, [this] { PickDestination(); });
    connect(m_analyze, &QPushButton::clicked, this, [this] { Analyze(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDePolarizeWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDePolarizeWindow::ShowMethod()
{
    // Qt ignores unchecking the checked button of an exclusive set; checking the matching radio is
    // what clears the old one. If no id matches, the radios stay as they are.
    const int radio = CDePolarizeDlg::RadioOfMethod(m_model.method);
    for (int i = 0; i < 4; ++i)
        m_radios[i]->setChecked(CDePolarizeDlg::kRadioIds[i] == radio);
}

int CDePolarizeWindow::CheckedMethod() const
{
    for (int i = 0; i < 4; ++i)
        if (m_radios[i]->isChecked())
            return CDePolarizeDlg::MethodOfRadio(CDePolarizeDlg::kRadioIds[i]);
    // With no radio checked, method 1 is the fallback.
    return 1;
}

void CDePolarizeWindow::PickSource()
{
    const int layer = chooser(m_model.SourceChoices(), m_model.sourceLayer, "Source Layer");
    if (layer < 0)
        return;
    // The model sets sourceText itself, so the edit is refreshed after the choice.
    m_model.ChooseSource(layer);
    m_source->setText(QString::fromStdString(m_model.sourceText));
}

void CDePolarizeWindow::PickDestination()
{
    const int layer = chooser(m_model.DestinationChoices(), m_model.destinationLayer, "Destination Layer");
    if (layer < 0)
        return;
    m_model.ChooseDestination(layer);
    m_destination->setText(QString::fromStdString(m_model.destinationText));
}

void CDePolarizeWindow::Analyze()
{
    m_model.Analyze();
    ShowMethod();
}

void CDePolarizeWindow::accept()
{
    // The destination edit can be typed into, so its text is fetched here; the source edit is
    // read-only and needs no such step.
    m_model.destinationText = m_destination->text().trimmed().toStdString();
    m_model.method = CheckedMethod();
    if (m_model.OnOK())
        QDialog::accept();
}

bool CQtWindowDialogs::ShowCompositeToLayer(CDePolarizeDlg& dialog)
{
    const CLayerTable* design = GetLayerTable();
    // Without a design there are no layers to list, and the caller gets the same answer as for
    // Cancel.
    if (!design)
        return false;
    CDePolarizeWindow window(dialog, *design, m_parent);
    return window.exec() == QDialog::Accepted;
}
