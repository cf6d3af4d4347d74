#include "app/StencilPartReportWindow.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "app/ReportPrinter.h"
#include "appsvc/ColumnTables.h"
#include "commands/edit/TickList.h"
#include "commands/edit/ui/TickListWindow.h"
#include "platform/Paths.h"

CStencilPartReportWindow::CStencilPartReportWindow(CStencilPartReportDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(CStencilPartReportDlg::kTitle));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    const auto columns = ReportColumns(ReportTable::StencilPartReport);
    m_table = new QTableWidget(0, kStencilPartColumns, this);
    QStringList titles;
    for (const tagREPORTCOLUMN& c : columns)
        titles << QString::fromLatin1(c.caption);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(true);
    m_table->horizontalHeader()->setSectionsMovable(true);
    m_table->verticalHeader()->hide();

    m_sets = new QComboBox(this);
    m_area = new QLineEdit(this);
    m_aspect = new QLineEdit(this);
    m_thickness = new QLineEdit(this);
    m_unused = new QCheckBox(QStringLiteral("Show Unused"), this);
    m_save = new QPushButton(QStringLiteral("Save..."), this);
    m_print = new QPushButton(QStringLiteral("Print"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(QStringLiteral("Area Ratio Limit:"), this), 0, 0);
    controls->addWidget(m_area, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("Aspect Ratio Limit:"), this), 0, 2);
    controls->addWidget(m_aspect, 0, 3);
    controls->addWidget(new QLabel(QStringLiteral("Thickness:"), this), 0, 4);
    controls->addWidget(m_thickness, 0, 5);
    controls->addWidget(m_save, 1, 0);
    controls->addWidget(m_print, 1, 1);
    controls->addWidget(new QLabel(QStringLiteral("Shape Set:"), this), 1, 2);
    controls->addWidget(m_sets, 1, 3);
    controls->addWidget(m_unused, 1, 4);
    controls->addWidget(close, 1, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(controls);
    resize(900, 420);

    m_model.OnInitDialog(m_table->viewport()->width() > 100 ? m_table->viewport()->width() : 860);
    for (const std::string& name : m_model.ShapeSetNames())
        m_sets->addItem(QString::fromStdString(name));
    m_sets->setCurrentIndex(m_model.ShapeSetIndex());
    m_area->setText(QString::fromStdString(m_model.areaLimitText));
    m_aspect->setText(QString::fromStdString(m_model.aspectLimitText));
    m_thickness->setText(QString::fromStdString(m_model.thicknessText));
    m_unused->setChecked(m_model.showUnused);
    for (int c = 0; c < kStencilPartColumns; ++c)
        m_table->setColumnWidth(c, m_model.columnWidths[std::size_t(c)]);
    for (int p = 0; p < kStencilPartColumns; ++p) {
        const int logical = m_model.columnOrder[std::size_t(p)];
        m_table->horizontalHeader()->moveSection(m_table->horizontalHeader()->visualIndex(logical), p);
    }
    int left = 0, top = 0, width = 0, height = 0;
    if (m_model.SavedPlacement(left, top, width, height)) {
        move(left, top);
        if (width > 0 && height > 0)
            resize(width, height);
    }
    setMinimumSize(size().boundedTo(QSize(900, 420)));

    for (QLineEdit* edit : {m_area, m_aspect, m_thickness})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            ReadControls();
            m_model.OnSettingsChanged();
            Refill();
        });
    connect(m_unused, &QCheckBox::clicked, this, [this] {
        ReadControls();
        m_model.OnSettingsChanged();
        Refill();
    });
    connect(m_sets, &QComboBox::activated, this, [this](int index) {
        ReadControls();
        m_model.OnShapeSetChange(index);
        Refill();
    });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_filling)
            return;
        const QList<QTableWidgetItem*> selected = m_table->selectedItems();
        if (!selected.isEmpty())
            m_model.Select(selected.front()->row());
    });
    // Rows activate on one click.
    connect(m_table, &QTableWidget::itemClicked, this, [this](QTableWidgetItem* cell) {
        if (cell)
            m_model.Activate(cell->row());
    });
    const auto choose = [this](const std::string& caption, std::vector<bool>& ticks) {
        if (chooseColumns)
            return chooseColumns(caption, ticks);
        std::vector<std::string> names;
        for (const tagREPORTCOLUMN& c : ReportColumns(ReportTable::StencilPartReport))
            names.emplace_back(c.caption);
        CSelectPrintColumnModel model(caption, names, ticks);
        CSelectPrintColumnWindow window(model, this);
        window.setWindowTitle(QString::fromStdString(caption));
        return window.exec() == QDialog::Accepted;
    };
    connect(m_save, &QPushButton::clicked, this, [this, choose] {
        ReadControls();
        TakeColumns();
        const auto file = chooseFile ? chooseFile : [this](const std::string& folder, const std::string& name) {
            return QFileDialog::getSaveFileName(this, QStringLiteral("Save Stencil Part Report"),
                                                QString::fromStdString(JoinPath(folder, name)),
                                                QStringLiteral("Report Files (*.rpt *.txt);;All Files (*)"))
                .toStdString();
        };
        m_model.OnSave(choose, file);
    });
    connect(m_print, &QPushButton::clicked, this, [this, choose] {
        ReadControls();
        TakeColumns();
        const auto print = printText ? printText : [this](const std::string& text) {
            CReportPrinter printer("Stencil Part Report");
            printer.fontFace = "DejaVu Sans Mono";
            return printer.PrintText(this, text);
        };
        m_model.OnPrint(choose, print);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    Refill();
}

void CStencilPartReportWindow::ReadControls()
{
    m_model.areaLimitText = m_area->text().toStdString();
    m_model.aspectLimitText = m_aspect->text().toStdString();
    m_model.thicknessText = m_thickness->text().toStdString();
    m_model.showUnused = m_unused->isChecked();
    m_model.ReadControls();
}

void CStencilPartReportWindow::TakeColumns()
{
    for (int c = 0; c < kStencilPartColumns; ++c)
        m_model.columnWidths[std::size_t(c)] = m_table->columnWidth(c);
    for (int p = 0; p < kStencilPartColumns; ++p)
        m_model.columnOrder[std::size_t(p)] = m_table->horizontalHeader()->logicalIndex(p);
}

void CStencilPartReportWindow::Refill()
{
    m_filling = true;
    const auto columns = ReportColumns(ReportTable::StencilPartReport);
    const auto& items = m_model.Items();
    m_table->setRowCount(int(items.size()));
    for (int r = 0; r < int(items.size()); ++r)
        for (int c = 0; c < kStencilPartColumns; ++c) {
            auto* cell = new QTableWidgetItem(QString::fromStdString(items[std::size_t(r)].Cells[std::size_t(c)]));
            cell->setTextAlignment((columns[std::size_t(c)].align == kColumnRight ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
            const unsigned colour = m_model.CellColor(r, c);
            cell->setForeground(QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)));
            m_table->setItem(r, c, cell);
        }
    if (m_model.SelectedItem() >= 0)
        m_table->selectRow(m_model.SelectedItem());
    m_filling = false;
}

void CStencilPartReportWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const int sets = m_sets->count();
        m_model.OnActivate();
        if (sets != int(m_model.ShapeSetNames().size())) {
            m_sets->clear();
            for (const std::string& name : m_model.ShapeSetNames())
                m_sets->addItem(QString::fromStdString(name));
        }
        m_sets->setCurrentIndex(m_model.ShapeSetIndex());
        Refill();
    }
}

void CStencilPartReportWindow::reject()
{
    ReadControls();
    TakeColumns();
    m_model.OnClose(x(), y(), width(), height());
    QDialog::reject();
}

CQtStencilPartReportWindow::~CQtStencilPartReportWindow() { delete m_open.data(); }

bool CQtStencilPartReportWindow::ShowStencilPartReport(CStencilPartReportDlg& dialog, bool modal)
{
    delete m_open.data();
    if (modal) {
        CStencilPartReportWindow window(dialog, m_parent);
        window.exec();
        return true;
    }
    m_open = new CStencilPartReportWindow(dialog, m_parent);
    m_openModel = &dialog;
    m_open->show();
    return true;
}

void CQtStencilPartReportWindow::CloseStencilPartReport(CStencilPartReportDlg& dialog)
{
    if (m_open && m_openModel == &dialog)
        delete m_open.data();
    if (m_openModel == &dialog)
        m_openModel = nullptr;
}
