// The windows of "Optimize NC Layer" and "Advanced NC Optimization" over their models.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Messages.h"
#include "fab/Anneal.h"
#include "nc/NcOptimizeDialog.h"

namespace {

QString Number(double v) { return QString::number(v, 'g', 6); }

class CAnnealWindow : public QDialog {
public:
    CAnnealWindow(Annealdlg& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        setWindowTitle(QString::fromLatin1(Annealdlg::kCaption));
        auto* box = new QVBoxLayout(this);
        auto* level = new QGroupBox(QStringLiteral("Optimization Level"), this);
        auto* grid = new QGridLayout(level);
        m_slider = new QSlider(Qt::Horizontal, level);
        m_slider->setRange(1, 100);
        m_slider->setTickInterval(10);
        m_slider->setTickPosition(QSlider::TicksBelow);
        m_slider->setValue(model.Level());
        grid->addWidget(new QLabel(QStringLiteral("Min"), level), 0, 0);
        grid->addWidget(m_slider, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Max"), level), 0, 2);
        m_levelText = new QLabel(level);
        grid->addWidget(m_levelText, 1, 1);
        auto* help = new QLabel(
            QStringLiteral("Min  optimization requires the least time to optimize the NC data but may result in a "
                           "longer NC path.\n\nMax  optimization results in a shorter NC path, but may require "
                           "significantly more time to optimize the NC data. "),
            level);
        help->setWordWrap(true);
        grid->addWidget(help, 2, 0, 1, 3);
        m_manual = new QCheckBox(QStringLiteral("Manual Override"), level);
        m_manual->setChecked(model.ManualOverride());
        grid->addWidget(m_manual, 3, 0, 1, 3);
        const char* labels[] = {"Starting Level:", "Change Rate:", "Level Duration:"};
        for (int i = 0; i < 3; ++i) {
            grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), level), 4 + i, 0);
            m_edits[i] = new QLineEdit(level);
            grid->addWidget(m_edits[i], 4 + i, 1, 1, 2);
        }
        box->addWidget(level);
        auto* speed = new QGroupBox(QStringLiteral("X/Y Movement Speed Compensation"), this);
        auto* sg = new QGridLayout(speed);
        sg->addWidget(new QLabel(QStringLiteral("X:"), speed), 0, 0);
        m_x = new QLineEdit(Number(model.XCompensation()), speed);
        sg->addWidget(m_x, 0, 1);
        sg->addWidget(new QLabel(QStringLiteral("Y:"), speed), 1, 0);
        m_y = new QLineEdit(Number(model.YCompensation()), speed);
        sg->addWidget(m_y, 1, 1);
        box->addWidget(speed);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        box->addWidget(buttons);
        connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
            m_model.SetLevel(v);
            Show();
        });
        connect(m_manual, &QCheckBox::toggled, this, [this](bool on) {
            Take();
            m_model.SetManualOverride(on);
            Show();
        });
        Show();
    }
    void accept() override
    {
        Take();
        std::string error;
        if (!m_model.SetXCompensation(m_x->text().toDouble(), &error) ||
            !m_model.SetYCompensation(m_y->text().toDouble(), &error)) {
            ShowMessage(48, "Warning", error);
            return;
        }
        QDialog::accept();
    }

private:
    void Take()
    {
        m_model.SetStartLevel(m_edits[0]->text().toDouble());
        m_model.SetChangeRate(m_edits[1]->text().toDouble());
        m_model.SetLevelDuration(m_edits[2]->text().toInt());
    }
    void Show()
    {
        m_levelText->setText(QString::fromStdString(m_model.LevelText()));
        m_edits[0]->setText(Number(m_model.StartLevel()));
        m_edits[1]->setText(Number(m_model.ChangeRate()));
        m_edits[2]->setText(QString::number(m_model.LevelDuration()));
        for (QLineEdit* e : m_edits)
            e->setEnabled(m_model.EditsEnabled());
        m_slider->setEnabled(m_model.SliderEnabled());
    }
    Annealdlg& m_model;
    QSlider* m_slider = nullptr;
    QLabel* m_levelText = nullptr;
    QCheckBox* m_manual = nullptr;
    QLineEdit* m_edits[3] = {};
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};

class COptimizeWindow : public QDialog {
public:
    COptimizeWindow(COptimizeDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
        setWindowTitle(QString::fromLatin1(COptimizeDialog::kCaption));
        auto* box = new QVBoxLayout(this);
        auto* layerRow = new QGridLayout();
        layerRow->addWidget(new QLabel(QStringLiteral("NC Layer:"), this), 0, 0);
        m_layer = new QLineEdit(QString::fromStdString(model.LayerText()), this);
        layerRow->addWidget(m_layer, 0, 1);
        box->addLayout(layerRow);
        m_initial = new QCheckBox(QStringLiteral("Sort Initially By"), this);
        m_initial->setChecked(model.InitialSort());
        box->addWidget(m_initial);
        auto* groupRadios = m_groupRadios = new QButtonGroup(this);
        m_tool = new QRadioButton(QStringLiteral("Tool Number"), this);
        m_order = new QRadioButton(QStringLiteral("NC Group Order Number"), this);
        groupRadios->addButton(m_tool);
        groupRadios->addButton(m_order);
        box->addWidget(m_tool);
        box->addWidget(m_order);
        auto* by = new QGroupBox(QStringLiteral("Optimize Data By"), this);
        auto* byBox = new QVBoxLayout(by);
        const char* names[] = {"X", "Y", "Wander", "Advanced"};
        auto* sortRadios = new QButtonGroup(by);
        for (int i = 0; i < 4; ++i) {
            m_sort[i] = new QRadioButton(QString::fromLatin1(names[i]), by);
            sortRadios->addButton(m_sort[i]);
            byBox->addWidget(m_sort[i]);
        }
        m_sort[model.SortType()]->setChecked(true);
        box->addWidget(by);
        auto* swathRow = new QGridLayout();
        swathRow->addWidget(new QLabel(QStringLiteral("Swath Width:"), this), 0, 0);
        m_swath = new QLineEdit(Number(model.SwathWidth()), this);
        swathRow->addWidget(m_swath, 0, 1);
        box->addLayout(swathRow);
        m_setup = new QPushButton(QStringLiteral("Advanced Sort Setup..."), this);
        box->addWidget(m_setup);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        box->addWidget(buttons);
        connect(m_initial, &QCheckBox::toggled, this, [this](bool on) {
            m_model.SetInitialSort(on);
            Show();
        });
        connect(m_tool, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_model.SetToolSort(0);
        });
        connect(m_order, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_model.SetToolSort(1);
        });
        for (int i = 0; i < 4; ++i)
            connect(m_sort[i], &QRadioButton::toggled, this, [this, i](bool on) {
                if (on) {
                    m_model.SetSortType(i);
                    Show();
                }
            });
        connect(m_setup, &QPushButton::clicked, this, [this] {
            Annealdlg anneal = m_model.AdvancedSetup();
            CAnnealWindow window(anneal, this);
            while (window.exec() == QDialog::Accepted)
                if (m_model.AcceptAdvancedSetup(anneal))
                    break;
        });
        Show();
    }
    void accept() override
    {
        m_model.SetLayerText(m_layer->text().trimmed().toStdString());
        m_model.SetSwathWidth(m_swath->text().toDouble());
        tagNC_INFO out;
        if (m_model.OnOK(out))
            QDialog::accept();
    }

private:
    void Show()
    {
        const int toolSort = m_model.ToolSort();
        m_tool->setEnabled(m_model.IsEnabled(COptimizeDialog::kToolNumber));
        m_order->setEnabled(m_model.IsEnabled(COptimizeDialog::kGroupOrder));
        if (toolSort < 0) {
            m_groupRadios->setExclusive(false);
            m_tool->setChecked(false);
            m_order->setChecked(false);
            m_groupRadios->setExclusive(true);
        } else
            (toolSort == 1 ? m_order : m_tool)->setChecked(true);
        m_swath->setEnabled(m_model.IsEnabled(COptimizeDialog::kSwath));
        m_setup->setEnabled(m_model.IsEnabled(COptimizeDialog::kAdvancedSetup));
    }
    COptimizeDialog& m_model;
    QLineEdit* m_layer = nullptr;
    QCheckBox* m_initial = nullptr;
    QRadioButton* m_tool = nullptr;
    QRadioButton* m_order = nullptr;
    QButtonGroup* m_groupRadios = nullptr;
    QRadioButton* m_sort[4] = {};
    QLineEdit* m_swath = nullptr;
    QPushButton* m_setup = nullptr;
};

}  // namespace

bool CQtWindowDialogs::ShowOptimizeNC(COptimizeDialog& dialog)
{
    COptimizeWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
