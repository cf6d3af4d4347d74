#include "app/PartReportWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ExportNcWindow.h"
#include "app/ReportList.h"
#include "app/ReportPrinter.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "assembly/parts/PartReport.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "platform/Settings.h"

namespace {

// The layers the report's pick list offers.
constexpr uint64_t kPartReportLayerMask = 0x80000140;

QString PartQ(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CPartReportWindow::CPartReportWindow(CPartReportModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setSizeGripEnabled(true);
    auto* grid = new QGridLayout(this);
    QStringList headings;
    for (const PartReportColumn& c : kPartReportColumns)
        headings << QString::fromUtf8(c.title);
    m_list = NewReportList(this, headings);
    m_list->header()->setSectionsMovable(true);
    m_list->header()->setSortIndicatorShown(false);
    for (int c = 0; c < kPartReportColumnCount; ++c)
        m_list->setColumnWidth(c, m_model.widths[static_cast<std::size_t>(c)]);
    // The stored display order.
    for (int n = 0; n < kPartReportColumnCount; ++n)
        m_list->header()->moveSection(m_list->header()->visualIndex(m_model.order[static_cast<std::size_t>(n)]), n);
    ShowReportGridLines(*m_list);
    grid->addWidget(m_list, 0, 0, 1, 8);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Layer:"), this));
    m_layer = new QLineEdit(PartQ(m_model.layerField), this);
    m_layer->setMaximumWidth(QFontMetrics(font()).averageCharWidth() * 8);
    filters->addWidget(m_layer);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    filters->addWidget(m_drop);
    filters->addWidget(new QLabel(QStringLiteral("Type:"), this));
    m_type = new QComboBox(this);
    m_type->addItems({QStringLiteral("All"), QStringLiteral("SMT"), QStringLiteral("ThruHole"), QStringLiteral("Other")});
    filters->addWidget(m_type);
    filters->addWidget(new QLabel(QStringLiteral("Footprint:"), this));
    m_footprint = new QComboBox(this);
    for (const std::string& f : m_model.footprints)
        m_footprint->addItem(PartQ(f));
    filters->addWidget(m_footprint, 1);
    filters->addWidget(new QLabel(QStringLiteral("Device:"), this));
    m_device = new QComboBox(this);
    filters->addWidget(m_device, 1);
    grid->addLayout(filters, 1, 0, 1, 8);

    auto* save = new QPushButton(QStringLiteral("Save..."), this);
    auto* print = new QPushButton(QStringLiteral("Print"), this);
    auto* exportCentroid = new QPushButton(QStringLiteral("Export Centroid File"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(save, 2, 0);
    grid->addWidget(print, 2, 1);
    grid->addWidget(exportCentroid, 2, 2);
    grid->addWidget(close, 2, 7);
    grid->setColumnStretch(4, 1);
    FillDeviceBox();

    connect(m_drop, &QToolButton::clicked, this, &CPartReportWindow::PickLayer);
    connect(m_layer, &QLineEdit::editingFinished, this, &CPartReportWindow::Filter);
    connect(m_type, &QComboBox::activated, this, [this] { Filter(); });
    connect(m_footprint, &QComboBox::activated, this, [this] {
        m_model.footprint = m_footprint->currentIndex();
        m_model.FillDevices();
        FillDeviceBox();
        Filter();
    });
    connect(m_device, &QComboBox::activated, this, [this] { Filter(); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        m_model.SortBy(column);
        Refill();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        const std::string last = GetDesignEnv().ApReport.SavedPath;
        if (auto path = RunFileDialog("Save Part Report", "", BuildFileFilter("Report Files", "rep"), last, "rep"))
            m_model.SaveReport(*path);
    });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(exportCentroid, &QPushButton::clicked, this, &CPartReportWindow::ExportCentroid);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    resize(QSize(900, 420).expandedTo(sizeHint()));
    setMinimumSize(sizeHint());
    const std::string pos = AppSettings().GetString("Part BOM Section", "PartBOMPos");
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(pos.c_str(), "%d %d %d %d", &x, &y, &w, &h) >= 2)
        setGeometry(x, y, w > 0 ? std::max(w, minimumWidth()) : width(), h > 0 ? std::max(h, minimumHeight()) : height());
    Refill();
    m_list->setFocus();
}

void CPartReportWindow::FillDeviceBox()
{
    m_device->clear();
    for (const std::string& d : m_model.devices)
        m_device->addItem(PartQ(d));
    m_device->setCurrentIndex(0);
    m_device->setEnabled(m_model.devicesEnabled);
}

void CPartReportWindow::Refill()
{
    m_list->clear();
    for (const PartReportRow& row : m_model.Rows()) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < kPartReportColumnCount; ++c) {
            item->setText(c, PartQ(row.cells[static_cast<std::size_t>(c)]));
            item->setTextAlignment(c, (kPartReportColumns[static_cast<std::size_t>(c)].right ? Qt::AlignRight : Qt::AlignLeft) |
                                          Qt::AlignVCenter);
        }
        item->setData(0, Qt::UserRole, row.partId);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    setWindowTitle(PartQ(m_model.Title()));
}

void CPartReportWindow::Filter()
{
    m_model.layerField = m_layer->text().left(80).toStdString();
    m_model.kind = m_type->currentIndex();
    m_model.footprint = m_footprint->currentIndex();
    m_model.device = m_device->currentIndex();
    if (const std::string note = m_model.Fill(); !note.empty())
        ShowMessage(0, "Note", note);
    Refill();
}

void CPartReportWindow::PickLayer()
{
    bool picked = false;
    const int number = PickLayerDropList(m_model.Design(), m_drop, nullptr, -1, kPartReportLayerMask, &picked);
    if (!picked)
        return;
    m_model.SetLayer(number - 1);
    m_layer->setText(PartQ(m_model.layerField));
    Filter();
}

bool CPartReportWindow::Print()
{
    const std::string path = m_model.WriteReportFile();
    if (path.empty())
        return false;
    return CReportPrinter::PrintTextReport(this, "Part Report", path);
}

void CPartReportWindow::ExportCentroid()
{
    for (int n = 0; n < kPartReportColumnCount; ++n)
        m_model.order[static_cast<std::size_t>(n)] = m_list->header()->logicalIndex(n);
    if (m_model.Rows().empty()) {
        ExportCentroidFile(m_model, LoadCentroidExportOptions(), {});
        return;
    }
    std::vector<std::string> titles;
    for (int n = 0; n < kPartReportColumnCount; ++n)
        titles.push_back(kPartReportColumns[static_cast<std::size_t>(m_model.order[static_cast<std::size_t>(n)])].title);
    CentroidExportOptions options = LoadCentroidExportOptions();
    std::string path = DefaultCentroidFile(options.format);
    CExportCentroidWindow dialog(options, titles, path, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ExportCentroidFile(m_model, options, path);
}

void CPartReportWindow::done(int result)
{
    for (int n = 0; n < kPartReportColumnCount; ++n)
        m_model.order[static_cast<std::size_t>(n)] = m_list->header()->logicalIndex(n);
    for (int c = 0; c < kPartReportColumnCount; ++c)
        m_model.widths[static_cast<std::size_t>(c)] = m_list->columnWidth(c);
    m_model.SaveLayout();
    const QRect g = geometry();
    AppSettings().PutString("Part BOM Section", "PartBOMPos",
                            std::to_string(g.x()) + " " + std::to_string(g.y()) + " " + std::to_string(g.width()) +
                                " " + std::to_string(g.height()));
    QDialog::done(result);
}

CExportCentroidWindow::CExportCentroidWindow(CentroidExportOptions& options, const std::vector<std::string>& titles,
                                             std::string& path, QWidget* parent)
    : QDialog(parent), m_options(options), m_path(path)
{
    setWindowTitle(QStringLiteral("Export Centroid File"));
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Export File:"), this));
    m_file = new QLineEdit(PartQ(path), this);
    fileRow->addWidget(m_file, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("Format:"), this));
    auto* space = new QRadioButton(QStringLiteral("Space Delimited"), this);
    m_comma = new QRadioButton(QStringLiteral("Comma Delimited"), this);
    (options.format == 1 ? m_comma : space)->setChecked(true);
    formatRow->addWidget(space);
    formatRow->addWidget(m_comma);
    formatRow->addStretch(1);
    layout->addLayout(formatRow);
    m_title = new QCheckBox(QStringLiteral("Include Title Block and Column Headers"), this);
    m_title->setChecked(options.title);
    layout->addWidget(m_title);
    m_mirror = new QCheckBox(QStringLiteral("Mirror bottom part locations horizontally"), this);
    m_mirror->setChecked(options.mirror);
    layout->addWidget(m_mirror);
    auto* rotationRow = new QHBoxLayout;
    rotationRow->addWidget(new QLabel(QStringLiteral("Orientation Rotation"), this));
    m_rotation = new QLineEdit(PartQ(RotationText(options.rotation)), this);
    rotationRow->addWidget(m_rotation);
    rotationRow->addStretch(1);
    layout->addLayout(rotationRow);
    auto* group = new QGroupBox(QStringLiteral("Export columns (columns are exported in BOM report order):"), this);
    auto* columns = new QGridLayout(group);
    const int half = static_cast<int>((titles.size() + 1) / 2);
    for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        auto* box = new QCheckBox(PartQ(titles[static_cast<std::size_t>(i)]), group);
        box->setChecked(i < kPartReportColumnCount && options.include[static_cast<std::size_t>(i)]);
        columns->addWidget(box, i % half, i / half);
        m_columns.push_back(box);
    }
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_rotation, &QLineEdit::editingFinished, this, [this] {
        int rotation = 0;
        if (ParseRotationText(m_rotation->text().toStdString(), rotation))
            m_rotation->setText(PartQ(RotationText(rotation)));
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        const bool comma = m_comma->isChecked();
        if (auto chosen = RunFileDialog("Centroid File", "", BuildFileFilter("Centroid Files", comma ? "csv txt" : "txt"),
                                        m_file->text().toStdString(), comma ? "csv" : "txt"))
            m_file->setText(PartQ(*chosen));
    });
}

void CExportCentroidWindow::accept()
{
    int rotation = 0;
    if (!ParseRotationText(m_rotation->text().toStdString(), rotation)) {
        ShowMessage(48, "Warning", "The orientation rotation must be a number of degrees.");
        return;
    }
    m_options.rotation = rotation;
    m_options.format = m_comma->isChecked() ? 1 : 0;
    m_options.title = m_title->isChecked();
    m_options.mirror = m_mirror->isChecked();
    for (std::size_t i = 0; i < m_columns.size() && i < m_options.include.size(); ++i)
        m_options.include[i] = m_columns[i]->isChecked();
    SaveCentroidExportOptions(m_options);
    m_path = m_file->text().toStdString();
    QDialog::accept();
}

void CQtWindowDialogs::ShowPartReport(CPartReportModel& dialog)
{
    CPartReportWindow window(dialog, m_parent);
    window.exec();
}
