/*
 * Lets the user name layers as text or tick them in a list. The main window copies its field into
 * the model before each use, and the model turns the text into layer indexes and back around a
 * call of chooser. That callback opens the tick list and replaces the indexes only after OK.
 */
#include "commands/edit/ui/FindDuplicatesWindow.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/edit/FindDuplicatesDialog.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"

CLayerChoiceWindow::CLayerChoiceWindow(const CLayerTable& table, const std::vector<int>& ticked, QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Select Layers"));
    auto* box = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    for (int k = 0; k < table.GetCount(); ++k) {
        const CLayer* layer = table.GetLayer(k);
        const char* name = layer ? layer->GetName() : nullptr;
        auto* row = new QTreeWidgetItem(m_list);
        // The label counts from 1 while the stored index counts from 0, so index 0 reads "L1: ". A
        // missing layer or name still gets a row, with the name left empty. The name is inserted
        // last, so a "%1" inside it is not replaced.
        row->setText(0, QStringLiteral("L%1: %2").arg(k + 1).arg(QString::fromUtf8(name ? name : "")));
        row->setData(0, Qt::UserRole, k);
        bool on = false;
        // Duplicates and indexes outside the table do no harm: {0, 2, 2, 9} on four layers ticks
        // L1 and L3.
        for (int t : ticked)
            on = on || t == k;
        row->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    box->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
}

// Gives the layer indexes in list order without duplicates, so a choice opened with {2, 0} returns
// {0, 2}. The result is empty when nothing is ticked.
std::vector<int> CLayerChoiceWindow::Ticked() const
{
    std::vector<int> out;
    for (int k = 0; k < m_list->topLevelItemCount(); ++k)
        if (m_list->topLevelItem(k)->checkState(0) == Qt::Checked)
            out.push_back(m_list->topLevelItem(k)->data(0, Qt::UserRole).toInt());
    return out;
}

CFindDuplicatesWindow::CFindDuplicatesWindow(CFDupDlg& model, const CLayerTable& table, QWidget* parent)
    : QDialog(parent), m_model(model), m_table(table)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QString::fromLatin1(CFDupDlg::kCaption));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromLatin1(CFDupDlg::kLayerLabel), this));
    m_layers = new QLineEdit(QString::fromStdString(model.LayerText), this);
    row->addWidget(m_layers);
    m_choose = new QPushButton(QStringLiteral("..."), this);
    m_choose->setFixedWidth(m_choose->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    row->addWidget(m_choose);
    box->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFindDuplicatesWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);
    connect(m_choose, &QPushButton::clicked, this, &CFindDuplicatesWindow::ChooseLayers);
    // The vector is input and output: it sets the first ticks and is overwritten only on OK. OK
    // with nothing ticked still returns true, with an empty vector.
    chooser = [this](std::vector<int>& layers) {
        CLayerChoiceWindow choice(m_table, layers, this);
        if (choice.exec() != QDialog::Accepted)
            return false;
        layers = choice.Ticked();
        return true;
    };
}

// The typed text goes to the model first, because the choice starts from it. If the model returns
// false, the field stays as typed.
void CFindDuplicatesWindow::ChooseLayers()
{
    m_model.LayerText = m_layers->text().toStdString();
    if (m_model.ChooseLayers(m_table, chooser))
        m_layers->setText(QString::fromStdString(m_model.LayerText));
}

// The text is stored without a check and the window closes in any case; on Cancel the field's last
// text does not reach the model.
void CFindDuplicatesWindow::accept()
{
    m_model.LayerText = m_layers->text().toStdString();
    QDialog::accept();
}
