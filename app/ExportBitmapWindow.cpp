#include "app/ExportBitmapWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/ExportNcWindow.h"
#include "appsvc/ShellUtils.h"
#include "io/export/image/BitmapLayout.h"
#include "layers/LayerTable.h"
#include "view/ViewWindow.h"

CExportBitmapWindow::CExportBitmapWindow(CExportBitmapModel& model, CLayerTable* design, const TRct<int>& window,
                                         QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design), m_window(window)
{
    setWindowTitle(QStringLiteral("Export Bitmap"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    m_file = new QLineEdit(QString::fromStdString(m_model.values.fileName), this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(m_file);
    fileRow->addWidget(browse);
    fields->addRow(QStringLiteral("Output File"), fileRow);
    m_format = new QComboBox(this);
    for (const char* format : CExportBitmapModel::kFormats)
        m_format->addItem(QString::fromLatin1(format));
    m_format->setCurrentIndex(m_model.FormatIndex());
    fields->addRow(QStringLiteral("Format"), m_format);
    m_dpi = new QSpinBox(this);
    m_dpi->setRange(kBitmapMinDpi, kBitmapMaxDpi);
    m_dpi->setValue(m_model.values.dpi);
    fields->addRow(QStringLiteral("Resolution (DPI)"), m_dpi);
    m_blackWhite = new QCheckBox(QStringLiteral("Black and White"), this);
    m_blackWhite->setChecked(m_model.values.blackWhite);
    m_background = new QComboBox(this);
    m_background->addItems({QStringLiteral("Black"), QStringLiteral("White")});
    m_background->setCurrentIndex(m_model.values.background ? 1 : 0);
    fields->addRow(m_blackWhite, m_background);
    auto* current = new QRadioButton(QStringLiteral("Current window"), this);
    m_extents = new QRadioButton(QStringLiteral("Extents of data on visible layers"), this);
    (m_model.values.useExtentsFrom ? m_extents : current)->setChecked(true);
    fields->addRow(QStringLiteral("Base Proportions On"), current);
    fields->addRow(QString(), m_extents);
    m_batch = new QCheckBox(QStringLiteral("Batch Mode (one file per visible layer)"), this);
    m_batch->setChecked(m_model.values.batch);
    fields->addRow(m_batch);
    auto* estimate = new QPushButton(QStringLiteral("Estimate File Size"), this);
    m_size = new QLabel(this);
    fields->addRow(estimate, m_size);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    const auto syncEstimate = [this, estimate] { estimate->setEnabled(m_model.EstimateEnabled()); };
    syncEstimate();
    connect(m_format, &QComboBox::currentIndexChanged, this, [this, syncEstimate](int index) {
        m_model.EditFile(m_file->text().toStdString());
        m_model.ChooseFormat(index);
        m_file->setText(QString::fromStdString(m_model.values.fileName));
        syncEstimate();
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Export Bitmap"), m_file->text());
        if (chosen.isEmpty())
            return;
        m_model.ChooseFile(chosen.toStdString());
        m_file->setText(QString::fromStdString(m_model.values.fileName));
        m_format->setCurrentIndex(m_model.FormatIndex());
    });
    connect(estimate, &QPushButton::clicked, this, [this] {
        Collect();
        m_model.ShowEstimate(Estimate());
        m_size->setText(QString::fromStdString(m_model.sizeText));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportBitmapWindow::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CExportBitmapWindow::Collect()
{
    // A name chosen in the Save dialog was asked about there.
    if (m_file->text().toStdString() != m_model.values.fileName)
        m_model.EditFile(m_file->text().toStdString());
    m_model.values.format = CExportBitmapModel::kFormats[std::clamp(m_format->currentIndex(), 0, 3)];
    m_model.values.dpi = m_dpi->value();
    m_model.values.blackWhite = m_blackWhite->isChecked();
    m_model.values.background = m_background->currentIndex() == 1 ? 1 : 0;
    m_model.values.useExtentsFrom = m_extents->isChecked() ? 1 : 0;
    m_model.values.batch = m_batch->isChecked();
}

int64_t CExportBitmapWindow::Estimate()
{
    if (!m_design)
        return 0;
    return EstimateBitmapSize(*m_design, m_model.values.useExtentsFrom == 0, m_window, m_model.values.dpi);
}

void CExportBitmapWindow::Confirm()
{
    Collect();
    const std::string file = m_model.values.fileName;
    std::string folder, name;
    SplitFileName(file, &folder, &name);
    std::error_code ec;
    const bool exists = !file.empty() && std::filesystem::exists(file, ec);
    if (m_model.OnOK(Estimate(), FreeDiskSpace(folder.empty() ? "." : folder), exists))
        accept();
}

bool CQtWindowDialogs::ShowExportBitmap(CExportBitmapModel& dialog)
{
    CExportBitmapWindow window(dialog, GetLayerTable(), GetViewRect(), m_parent);
    return window.exec() == QDialog::Accepted;
}
