#include "app/ExportFatfWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "appsvc/Messages.h"
#include "io/fatf/FatfExportDialog.h"
#include "platform/UiPort.h"

namespace {

QString FatfText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CExportFatfWindow::CExportFatfWindow(CExportFatfDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportFatfDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    m_output = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    m_thickness = new QLineEdit(this);
    m_drill = new QLineEdit(this);
    fields->addWidget(new QLabel(QStringLiteral("Output File:"), this), 0, 0);
    fields->addWidget(m_output, 0, 1);
    fields->addWidget(browse, 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("Board Thickness:"), this), 1, 0);
    fields->addWidget(m_thickness, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Mils"), this), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("Thru-hole Drill Layer:"), this), 2, 0);
    fields->addWidget(m_drill, 2, 1);
    layout->addLayout(fields);

    auto* units = new QGroupBox(QStringLiteral("Units (Inches):"), this);
    auto* unitRow = new QHBoxLayout(units);
    const char* unitNames[3] = {"1/1000", "1/10000", "1/100000"};
    for (int i = 0; i < 3; ++i) {
        m_units[i] = new QRadioButton(QString::fromLatin1(unitNames[i]), units);
        unitRow->addWidget(m_units[i]);
    }
    layout->addWidget(units);

    auto* options = new QGroupBox(QStringLiteral("Options:"), this);
    auto* optionColumn = new QVBoxLayout(options);
    const char* optionNames[6] = {"Automatic Trace Connection of Unconnected Nodes",
                                  "Automatic Center of Gravity Calculation",
                                  "Automatic Part Rotation",
                                  "Group Identical Pad Stacks",
                                  "Define a package for each device",
                                  "Export Fiducial Section"};
    for (int i = 0; i < 6; ++i) {
        m_options[i] = new QCheckBox(QString::fromLatin1(optionNames[i]), options);
        optionColumn->addWidget(m_options[i]);
    }
    layout->addWidget(options);

    auto* points = new QGroupBox(QStringLiteral("Test Point Generation"), this);
    auto* pointRow = new QHBoxLayout(points);
    m_testPoints[1] = new QRadioButton(QStringLiteral("Use Solder Mask"), points);
    m_testPoints[2] = new QRadioButton(QStringLiteral("All"), points);
    m_testPoints[0] = new QRadioButton(QStringLiteral("None"), points);
    for (int i : {1, 2, 0})
        pointRow->addWidget(m_testPoints[i]);
    layout->addWidget(points);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Export FATF File"), m_output->text(),
                                                            QStringLiteral("FATF Files (*.fatf);;All Files (*)"));
        if (!chosen.isEmpty())
            m_output->setText(chosen);
    });
    Show();
}

void CExportFatfWindow::Collect()
{
    m_model.fileName = m_output->text().toStdString();
    m_model.thickness = m_thickness->text().toStdString();
    m_model.drillLayer = m_drill->text().toStdString();
    for (int i = 0; i < 3; ++i)
        if (m_units[i]->isChecked())
            m_model.units = i;
    bool* flags[6] = {&m_model.trace,         &m_model.autoCog,        &m_model.autoRotate,
                      &m_model.padStackGroup, &m_model.devicePackages, &m_model.fiducials};
    for (int i = 0; i < 6; ++i)
        *flags[i] = m_options[i]->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_testPoints[i]->isChecked())
            m_model.testPoints = i;
}

void CExportFatfWindow::Show()
{
    m_output->setText(FatfText(m_model.fileName));
    m_thickness->setText(FatfText(m_model.thickness));
    m_drill->setText(FatfText(m_model.drillLayer));
    for (int i = 0; i < 3; ++i)
        m_units[i]->setChecked(m_model.units == i);
    const bool flags[6] = {m_model.trace,         m_model.autoCog,        m_model.autoRotate,
                           m_model.padStackGroup, m_model.devicePackages, m_model.fiducials};
    for (int i = 0; i < 6; ++i)
        m_options[i]->setChecked(flags[i]);
    for (int i = 0; i < 3; ++i)
        m_testPoints[i]->setChecked(m_model.testPoints == i);
    m_testPoints[1]->setEnabled(m_model.solderMaskEnabled());
}

void CExportFatfWindow::Accept()
{
    Collect();
    if (m_model.OnOK()) {
        accept();
        return;
    }
    ShowMessage(MsgOk | MsgIconWarning, CExportFatfDialog::kCaption, m_model.Error());
    Show();
}

bool CQtWindowDialogs::ShowExportFatf(CExportFatfDialog& dialog)
{
    CExportFatfWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
