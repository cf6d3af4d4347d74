// The window of "Set NC Group Order" over its model.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/NcGroupOrder.h"

namespace {

class COrderItemsWindow : public QDialog {
public:
    COrderItemsWindow(COrderItemsDialog& model, tagNC_INFO& settings, QWidget* parent)
        : QDialog(parent), m_model(model), m_settings(settings)
    {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        setWindowTitle(QString::fromLatin1(COrderItemsDialog::kCaption));
        auto* box = new QVBoxLayout(this);
        auto* layerRow = new QHBoxLayout;
        layerRow->addWidget(new QLabel(QStringLiteral("NC Layer:"), this));
        m_layer = new QLineEdit(QString::fromStdString(model.LayerText()), this);
        m_layer->setObjectName(QStringLiteral("layer"));
        layerRow->addWidget(m_layer);
        auto* drop = new QToolButton(this);
        drop->setArrowType(Qt::DownArrow);
        drop->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(drop);
        if (CLayerTable* design = GetLayerTable())
            for (int n = 0; n < design->GetCount(); ++n)
                if (CLayer* layer = design->GetLayer(n)) {
                    const QString name = QString::fromStdString(layer->LyrName);
                    QAction* a = menu->addAction(QString::number(n + 1) + (name.isEmpty() ? QString() : ": " + name));
                    connect(a, &QAction::triggered, this, [this, n] {
                        m_model.ChooseLayer(n);
                        m_layer->setText(QString::fromStdString(m_model.LayerText()));
                        ShowLabels();
                    });
                }
        drop->setMenu(menu);
        layerRow->addWidget(drop);
        box->addLayout(layerRow);

        auto* start = new QGroupBox(QStringLiteral("Specify Starting Group Number By"), this);
        auto* grid = new QGridLayout(start);
        const char* texts[] = {"Follow Initial Selection", "Make Initial Selection First", "Make Initial Selection Last",
                               "Group Number:"};
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            m_methods[i] = new QRadioButton(QString::fromLatin1(texts[i]), start);
            group->addButton(m_methods[i], i);
            grid->addWidget(m_methods[i], i, 0);
            connect(m_methods[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (!on)
                    return;
                m_model.SetStartingMethod(i);
                m_sequence->setEnabled(m_model.SequenceEnabled());
            });
        }
        m_first = new QLabel(start);
        m_last = new QLabel(start);
        grid->addWidget(m_first, 1, 1);
        grid->addWidget(m_last, 2, 1);
        m_sequence = new QLineEdit(QString::number(model.Sequence()), start);
        m_sequence->setValidator(new QIntValidator(0, 32767, m_sequence));
        grid->addWidget(m_sequence, 3, 1);
        box->addWidget(start);
        m_merge = new QCheckBox(QStringLiteral("Mark Items as Merge Data"), this);
        m_merge->setChecked(model.MergeData());
        box->addWidget(m_merge);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        box->addWidget(buttons);
        m_methods[model.StartingMethod()]->setChecked(true);
        m_sequence->setEnabled(model.SequenceEnabled());
        ShowLabels();
    }
    void accept() override
    {
        m_model.SetLayerText(m_layer->text().trimmed().toStdString());
        m_model.SetSequence(m_sequence->text().toInt());
        m_model.SetMergeData(m_merge->isChecked());
        if (m_model.OnOK(m_settings))
            QDialog::accept();
    }

private:
    void ShowLabels()
    {
        m_first->setText(QString::fromStdString(m_model.FirstLabel()));
        m_last->setText(QString::fromStdString(m_model.LastLabel()));
    }
    COrderItemsDialog& m_model;
    tagNC_INFO& m_settings;
    QLineEdit* m_layer = nullptr;
    QRadioButton* m_methods[4] = {};
    QLabel* m_first = nullptr;
    QLabel* m_last = nullptr;
    QLineEdit* m_sequence = nullptr;
    QCheckBox* m_merge = nullptr;
};

}  // namespace

bool CQtWindowDialogs::ShowOrderNcItems(COrderItemsDialog& dialog, tagNC_INFO& settings)
{
    COrderItemsWindow window(dialog, settings, m_parent);
    return window.exec() == QDialog::Accepted;
}
