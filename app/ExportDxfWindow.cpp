#include "app/ExportDxfWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "io/dxf/write/DxfExportDialog.h"

namespace {

QString DxfExportText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CExportDxfWindow::CExportDxfWindow(CExportDXFDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CExportDXFDialog::kCaption));
    auto* layout = new QVBoxLayout(this);
    auto* files = new QGridLayout;
    m_output = new QLineEdit(this);
    m_report = new QLineEdit(this);
    auto* browseOutput = new QPushButton(QStringLiteral("..."), this);
    auto* browseReport = new QPushButton(QStringLiteral("..."), this);
    files->addWidget(new QLabel(QStringLiteral("Output File:"), this), 0, 0);
    files->addWidget(m_output, 0, 1);
    files->addWidget(browseOutput, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("Report File:"), this), 1, 0);
    files->addWidget(m_report, 1, 1);
    files->addWidget(browseReport, 1, 2);
    layout->addLayout(files);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* grid = new QGridLayout(options);
    m_metric = new QCheckBox(QStringLiteral("Metric"), options);
    m_endcaps = new QCheckBox(QStringLiteral("Output Endcaps"), options);
    m_batch = new QCheckBox(QStringLiteral("Batch Mode"), options);
    m_customEndcaps = new QCheckBox(QStringLiteral("Output Endcaps in Customs"), options);
    m_circles = new QCheckBox(QStringLiteral("Round Pads as Circles"), options);
    m_visible = new QCheckBox(QStringLiteral("Visible Layers Only"), options);
    grid->addWidget(m_metric, 0, 0);
    grid->addWidget(m_endcaps, 0, 1);
    grid->addWidget(m_batch, 1, 0);
    grid->addWidget(m_customEndcaps, 1, 1);
    grid->addWidget(m_circles, 2, 0);
    grid->addWidget(m_visible, 2, 1);
    layout->addWidget(options);

    auto* method = new QGroupBox(QStringLiteral("Polygon Output Method"), this);
    auto* row = new QHBoxLayout(method);
    const char* names[3] = {"Polyline", "Hatch", "Vector Fill"};
    for (int i = 0; i < 3; ++i) {
        m_method[i] = new QRadioButton(QString::fromLatin1(names[i]), method);
        row->addWidget(m_method[i]);
        connect(m_method[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (m_showing || !on)
                return;
            Collect();
            m_model.SetPolygonMethod(i);
            Show();
        });
    }
    row->addWidget(new QLabel(QStringLiteral("Size:"), method));
    m_fillSize = new QLineEdit(method);
    row->addWidget(m_fillSize);
    layout->addWidget(method);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_batch, &QCheckBox::clicked, this, [this](bool on) {
        Collect();
        m_model.ClickBatchMode(on);
        Show();
    });
    connect(browseOutput, &QPushButton::clicked, this, [this] {
        Collect();
        if (m_model.BrowseOutput())
            Show();
    });
    connect(browseReport, &QPushButton::clicked, this, [this] {
        Collect();
        if (m_model.BrowseReport())
            Show();
    });
    Show();
}

void CExportDxfWindow::Collect()
{
    m_model.outputFile = m_output->text().toStdString();
    m_model.reportFile = m_report->text().toStdString();
    m_model.metric = m_metric->isChecked();
    m_model.batchMode = m_batch->isChecked();
    m_model.endcaps = m_endcaps->isChecked();
    m_model.customEndcaps = m_customEndcaps->isChecked();
    m_model.roundPadsAsCircles = m_circles->isChecked();
    m_model.visibleLayersOnly = m_visible->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_method[i]->isChecked())
            m_model.polygonMethod = i;
    m_model.fillSize = m_fillSize->text().toStdString();
}

void CExportDxfWindow::Show()
{
    m_showing = true;
    m_output->setText(DxfExportText(m_model.outputFile));
    m_report->setText(DxfExportText(m_model.reportFile));
    m_metric->setChecked(m_model.metric);
    m_batch->setChecked(m_model.batchMode);
    m_endcaps->setChecked(m_model.endcaps);
    m_customEndcaps->setChecked(m_model.customEndcaps);
    m_circles->setChecked(m_model.roundPadsAsCircles);
    m_visible->setChecked(m_model.visibleLayersOnly);
    m_visible->setEnabled(m_model.VisibleLayersEnabled());
    for (int i = 0; i < 3; ++i)
        m_method[i]->setChecked(m_model.polygonMethod == i);
    m_fillSize->setText(DxfExportText(m_model.fillSize));
    m_fillSize->setEnabled(m_model.FillSizeEnabled());
    m_showing = false;
}

void CExportDxfWindow::Accept()
{
    Collect();
    if (m_model.OnOK())
        accept();
    else
        Show();
}

bool CQtWindowDialogs::ShowExportDxf(CExportDXFDialog& dialog)
{
    CExportDxfWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
