#include "app/FootPrintMergeWindow.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/footprints/FootPrintMerge.h"
#include "assembly/footprints/FootPrintMergeRows.h"
#include "assembly/footprints/FootPrintMergeSession.h"
#include "core/StringTable.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"
#include "stencil/dialogs/FootPrintMergeOwner.h"
#include "stencil/dialogs/FootPrintPreview.h"
#include "view/ui/QImageDrawPort.h"

namespace {

constexpr const char* kSection = "Settings";

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CMergePreviewWidget::CMergePreviewWidget(CFootPrintPreview& preview, QWidget* parent)
    : QWidget(parent), m_preview(preview)
{
    setMinimumSize(200, 160);
}

QImage CMergePreviewWidget::Picture() const
{
    CQImageDrawPort port(std::max(1, width()), std::max(1, height()), 0);
    m_preview.Paint(port);
    return port.Image();
}

void CMergePreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_preview.IsBuilt())
        painter.drawImage(0, 0, Picture());
}

CFootPrintMergeWindow::~CFootPrintMergeWindow() = default;

CFootPrintMergeWindow::CFootPrintMergeWindow(CFootPrintMergeSession& session, QWidget* parent, CLayerTable* design)
    : QDialog(parent), m_session(session), m_colours(DefaultMergeColours())
{
    for (MergeColourEntry& e : m_colours)
        e.colour = UnpackMergeRgb(static_cast<std::uint32_t>(
            ProfileGetInt(kSection, std::string("FPLM ") + e.key, static_cast<int>(PackMergeRgb(e.colour)))));
    m_owner = std::make_unique<CFootPrintMergeOwner>(m_session, m_rows);
    setWindowTitle(QStringLiteral("Footprint Library Merge"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Shape Set:"), this));
    m_sets = new QComboBox(this);
    m_sets->setObjectName(QStringLiteral("2327"));
    top->addWidget(m_sets, 1);
    layout->addLayout(top);
    m_list = new QTableWidget(0, CFootPrintMergeList::kColumns, this);
    m_list->setObjectName(QStringLiteral("3150"));
    m_list->setHorizontalHeaderLabels({QString(), QStringLiteral("Base\nFootprint"), QStringLiteral("Base\nDevice"),
                                       QStringLiteral("Imported\nFootprint"), QStringLiteral("Imported\nDevice"),
                                       QStringLiteral("Number\n of Pins")});
    const int widths[CFootPrintMergeList::kColumns] = {25, 100, 100, 130, 130, 50};
    for (int c = 0; c < CFootPrintMergeList::kColumns; ++c)
        m_list->setColumnWidth(c, widths[c]);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->horizontalHeader()->setSectionsMovable(true);
    m_list->verticalHeader()->hide();
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_list, 4);
    if (design) {
        m_previews[0] = std::make_unique<CFootPrintPreview>(*m_owner, m_session.BaseLibrary(), *design);
        m_previews[1] = std::make_unique<CFootPrintPreview>(*m_owner, m_session.ComparisonLibrary(), *design);
        m_owner->SetPreviewNumbers(m_previews[0]->Number(), m_previews[1]->Number());
        const char* titles[2] = {"Base Library", "Import Library"};
        for (int n = 0; n < 2; ++n) {
            auto* column = new QVBoxLayout;
            column->addWidget(new QLabel(QString::fromLatin1(titles[n]), this));
            m_previewWidgets[n] = new CMergePreviewWidget(*m_previews[n], this);
            column->addWidget(m_previewWidgets[n], 1);
            middle->addLayout(column, 3);
        }
    }
    layout->addLayout(middle, 1);
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("3944"));
    m_info->setReadOnly(true);
    m_info->setMaximumHeight(110);
    layout->addWidget(m_info);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* import = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::ActionRole);
    QPushButton* exportButton = buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    resize(900, 500);

    m_rows.SetSort(ProfileGetInt(kSection, "FPLM Sort Column", m_rows.SortColumn()),
                   ProfileGetInt(kSection, "FPLM Sort Direction", m_rows.Descending() ? 1 : 0) != 0);
    FillSets();
    if (ProfileGetInt(kSection, "FPLM Show Only Differences", 0) != 0)
        m_rows.SetShowOnlyDifferences(m_session.Records(), true);
    FillList();

    connect(m_sets, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        m_session.SetCurrentShapeSet(StringId(m_sets->itemText(index).toStdString()));
        FillList();
    });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { ShowInfo(); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int place = m_list->rowAt(at.y());
        const MergeRecords& records = m_session.Records();
        const CMergeRecord* r = place >= 0 && static_cast<std::size_t>(place) < m_rows.Rows().size()
                                    ? &records[m_rows.Rows()[static_cast<std::size_t>(place)]]
                                    : nullptr;
        QMenu menu(this);
        const auto add = [&](const char* text, int command) {
            connect(menu.addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                    [this, command, place] { RunCommand(command, place); });
        };
        add("Show only differences", kShowOnlyDifferences);
        add("Expand all", kExpandAll);
        add("Collapse all", kCollapseAll);
        menu.addSeparator();
        add("Add all missing footprints", kAddAllFootPrints);
        add("Add all missing devices", kAddAllDevices);
        if (r) {
            menu.addSeparator();
            if (r->baseFootPrint && r->importFootPrint)
                add("Overwrite selected footprint", kOverwriteFootPrint);
            if (r->deviceRow && r->baseDevice && r->importDevice)
                add("Overwrite selected device", kOverwriteDevice);
            if (r->importFootPrint && !r->baseFootPrint)
                add("Add selected footprint", kAddFootPrint);
            if (r->importDevice && !r->baseDevice)
                add("Add selected device", kAddDevice);
        }
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(import, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Footprint Library File"),
                                                          QString(), QStringLiteral("Footprint Library (*.fpl)"));
        if (!path.isEmpty())
            ImportFile(path.toStdString());
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Footprint Library File"),
                                                          QString(), QStringLiteral("Footprint Library (*.fpl)"));
        if (!path.isEmpty())
            ExportFile(path.toStdString());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CFootPrintMergeWindow::FillSets()
{
    const QSignalBlocker block(m_sets);
    m_sets->clear();
    int current = 0;
    for (const std::string& name : m_session.ShapeSetNames()) {
        if (StringId(name) == m_session.CurrentShapeSet())
            current = m_sets->count();
        m_sets->addItem(Text(name));
    }
    m_sets->setCurrentIndex(m_sets->count() ? current : -1);
}

void CFootPrintMergeWindow::FillList()
{
    MergeRecords& records = m_session.Records();
    m_rows.Fill(records);
    const std::vector<MergeRowState> states = MergeRowStates(records);
    const MergeColourTable& colours = m_colours;
    const QSignalBlocker block(m_list);
    m_list->setRowCount(static_cast<int>(m_rows.Rows().size()));
    int place = 0;
    for (std::size_t i : m_rows.Rows()) {
        const CMergeRecord& r = records[i];
        const MergeRgb rgb = colours[static_cast<std::size_t>(MergeRowColourEntry(states, i))].colour;
        const QColor back(rgb.red, rgb.green, rgb.blue);
        const QColor fore = MergeTextIsWhite(rgb) ? QColor(Qt::white) : QColor(Qt::black);
        const int pins = r.baseFootPrint ? r.baseFootPrint->GetPinCount()
                                         : (r.importFootPrint ? r.importFootPrint->GetPinCount() : -1);
        const QString cells[CFootPrintMergeList::kColumns] = {
            r.header ? (r.expanded ? QStringLiteral("-") : QStringLiteral("+")) : QString(),
            r.baseFootPrint ? Text(r.baseFootPrint->name) : QString(),
            r.baseDevice ? Text(r.baseDevice->name) : QString(),
            r.importFootPrint ? Text(r.importFootPrint->name) : QString(),
            r.importDevice ? Text(r.importDevice->name) : QString(),
            pins >= 0 ? QString::number(pins) : QString()};
        for (int c = 0; c < CFootPrintMergeList::kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setBackground(QBrush(back));
            item->setForeground(QBrush(fore));
            if (c == 5)
                item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(place, c, item);
        }
        ++place;
    }
    if (m_list->rowCount() > 0 && m_list->currentRow() < 0)
        m_list->selectRow(0);
    ShowInfo();
}

void CFootPrintMergeWindow::RedrawPreviews()
{
    m_owner->Select(m_list->currentRow());
    for (int n = 0; n < 2; ++n)
        if (m_previews[n]) {
            m_previews[n]->Rebuild(true);
            m_previewWidgets[n]->update();
        }
}

void CFootPrintMergeWindow::ShowInfo()
{
    RedrawPreviews();
    const int place = m_list->currentRow();
    if (place < 0 || static_cast<std::size_t>(place) >= m_rows.Rows().size()) {
        m_info->clear();
        return;
    }
    m_info->setPlainText(Text(m_session.Records()[m_rows.Rows()[static_cast<std::size_t>(place)]].text).trimmed());
}

bool CFootPrintMergeWindow::ImportFile(const std::string& path)
{
    CFootPrintLibrary loaded;
    FootPrintFileVersion version;
    std::string message;
    if (!LoadFootPrintLibraryFile(loaded, path, version, message)) {
        ShowMessage(MsgOk | MsgIconWarning, "Footprint Library Merge", message);
        return false;
    }
    const MergeShapeReport report = m_session.Import(loaded);
    FillSets();
    FillList();
    const std::string text = report.Message();
    if (!text.empty())
        ShowMessage(MsgOk | MsgIconWarning, "Footprint Library Merge - Shape Set Name Conflicts", text);
    return true;
}

bool CFootPrintMergeWindow::ExportFile(const std::string& path)
{
    std::string error;
    if (m_session.Export(path, error))
        return true;
    ShowMessage(MsgOk | MsgIconWarning, "Footprint Library Merge", error.empty() ? "Can't open " + path : error);
    return false;
}

void CFootPrintMergeWindow::accept()
{
    ProfilePutInt(kSection, "FPLM Sort Column", m_rows.SortColumn());
    ProfilePutInt(kSection, "FPLM Sort Direction", m_rows.Descending() ? 1 : 0);
    ProfilePutInt(kSection, "FPLM Show Only Differences", m_rows.ShowOnlyDifferences() ? 1 : 0);
    for (const MergeColourEntry& e : m_colours)
        ProfilePutInt(kSection, std::string("FPLM ") + e.key, static_cast<int>(PackMergeRgb(e.colour)));
    QDialog::accept();
}

void CFootPrintMergeWindow::reject()
{
    if (!m_owner->Cancel(false)) {
        ShowInfo();
        return;
    }
    QDialog::reject();
}

void CFootPrintMergeWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_owner->Cancel(true);
        ShowInfo();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CFootPrintMergeWindow::RunCommand(int command, int place)
{
    MergeRecords& records = m_session.Records();
    const bool onRow = place >= 0 && static_cast<std::size_t>(place) < m_rows.Rows().size();
    const std::size_t row = onRow ? m_rows.Rows()[static_cast<std::size_t>(place)] : records.size();
    switch (command) {
    case kShowOnlyDifferences:
        m_rows.SetShowOnlyDifferences(records, !m_rows.ShowOnlyDifferences());
        break;
    case kExpandAll:
        m_rows.ExpandAll(records);
        break;
    case kCollapseAll:
        m_rows.CollapseAll(records);
        break;
    case kOverwriteFootPrint:
        m_session.OverwriteFootPrint(row);
        break;
    case kOverwriteDevice:
        m_session.OverwriteDevice(row);
        break;
    case kAddFootPrint:
        m_session.AddFootPrint(row);
        break;
    case kAddDevice:
        m_session.AddDevice(row);
        break;
    case kAddAllFootPrints:
        m_session.AddAllMissingFootPrints();
        break;
    case kAddAllDevices:
        m_session.AddAllMissingDevices();
        break;
    default:
        return;
    }
    FillList();
}

void CFootPrintMergeWindow::SortBy(int column)
{
    m_rows.ClickHeader(m_session.Records(), column, m_session.Base().GetCount() > 0,
                       m_session.Imported().GetCount() > 0);
    FillList();
}

bool RunFootPrintMergeWindow(CFootPrintMergeSession& session)
{
    CFootPrintMergeWindow window(session, QApplication::activeWindow(), GetLayerTable());
    return window.exec() == QDialog::Accepted;
}
