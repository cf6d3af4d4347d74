#include "app/CouponPageViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string>

#include "panel/coupons/CitcPage.h"
#include "panel/coupons/CouponPage.h"
#include "panel/coupons/DPage.h"
#include "panel/coupons/DrilledCouponPages.h"
#include "panel/coupons/PropDPage.h"

namespace {

QString PageText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- list table -----------------------------------------------------------------------------------

CCouponListTable::CCouponListTable(CCouponList& list, QWidget* parent)
    : QWidget(parent), m_list(list), m_table(new QTableWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    QObject::connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_list.Click(row, column);
        Reload();
        ShowEditState();
    });
    m_list.onRowChanged = [this](int) {
        if (!m_loading)
            Reload();
    };
    Reload();
}

void CCouponListTable::ShowEditState()
{
    if (!m_list.IsEditing())
        return;
    const int row = m_list.EditRow(), column = m_list.EditColumn();
    if (m_list.IsChoiceOpen()) {
        m_choice = new QComboBox(m_table);
        for (const auto& item : m_list.ChoiceItems())
            m_choice->addItem(PageText(item));
        m_choice->setCurrentIndex(m_list.ChoiceSelection());
        m_choice->installEventFilter(this);
        QObject::connect(m_choice, &QComboBox::activated, this, [this, row, column](int index) {
            m_list.SetChoiceSelection(index);
            m_table->removeCellWidget(row, column);
            m_choice = nullptr;
            m_list.ChoiceFinished();
            Reload();
        });
        m_table->setCellWidget(row, column, m_choice);
        return;
    }
    m_edit = new QLineEdit(PageText(m_list.EditText()), m_table);
    m_edit->installEventFilter(this);
    QObject::connect(m_edit, &QLineEdit::editingFinished, this, [this, row, column] {
        if (!m_edit)
            return;
        m_list.SetEditText(m_edit->text().toStdString());
        m_table->removeCellWidget(row, column);
        m_edit = nullptr;
        m_list.CommitOrCancelEdit();
        Reload();
    });
    m_table->setCellWidget(row, column, m_edit);
    m_edit->setFocus();
}

bool CCouponListTable::eventFilter(QObject* watched, QEvent* event)
{
    // Escape drops the open edit or choice.
    if ((watched == m_choice || watched == m_edit) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        const int row = m_list.EditRow(), column = m_list.EditColumn();
        m_choice = nullptr;
        m_edit = nullptr;
        m_list.EscapePressed();
        m_table->removeCellWidget(row, column);
        Reload();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CCouponListTable::Reload()
{
    m_loading = true;
    const auto& columns = m_list.Columns();
    m_table->setColumnCount(static_cast<int>(columns.size()));
    QStringList heads;
    for (size_t c = 0; c < columns.size(); ++c) {
        heads << PageText(columns[c].title);
        m_table->setColumnWidth(static_cast<int>(c), columns[c].width);
    }
    m_table->setHorizontalHeaderLabels(heads);
    m_table->setRowCount(m_list.RowCount());
    for (int r = 0; r < m_list.RowCount(); ++r)
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            auto* item = new QTableWidgetItem(PageText(m_list.CellText(r, c)));
            const int align = columns[static_cast<size_t>(c)].align;
            item->setTextAlignment(align == kAlignCenter ? Qt::AlignCenter
                                   : align == kAlignRight ? (Qt::AlignRight | Qt::AlignVCenter)
                                                          : (Qt::AlignLeft | Qt::AlignVCenter));
            if (c == 0)
                item->setCheckState(m_list.RowChecked(r) ? Qt::Checked : Qt::Unchecked);
            m_table->setItem(r, c, item);
        }
    m_loading = false;
}

// ---- CITC -----------------------------------------------------------------------------------------

CCitcPageView::CCitcPageView(CCitcCouponPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    static const char* const kLabels[kCitcFieldCount] = {
        "Coupon Width:", "Coupon Height:", "Via Size:", "Rows:", "V Pitch:", "Plane Clearance:", "Cols:",
        "H Pitch:", "Probe Tab Width:", "Probe Tab Height:", "Test Pad Size:", "Grid:", "Connection Via Size:",
        "Outer Trace:", "Inner Trace:", "Clearance:", "Width:", "Thru Hole Size:", "Top to Top Connect Size:",
        "Top Connect to Bottom Connect Size:", "Bottom Connect To Bottom Size:"};
    auto* outer = new QHBoxLayout(this);
    m_list = new CCouponListTable(*page.List(), this);
    outer->addWidget(m_list, 1);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    CCitcPageModel& model = page.Model();
    for (int f = 0; f < kCitcFieldCount; ++f) {
        auto* edit = new QLineEdit(this);
        m_fields.push_back(edit);
        if (f == kCitcFieldPlaneClearance || f == kCitcFieldPlaneWidth)
            continue;  // one edit shows whichever plane value "Clip to Border" selects
        form->addRow(kLabels[f], edit);
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this, f] {
            m_page.Model().CommitField(f, m_fields[static_cast<size_t>(f)]->text().toStdString());
            Show();
        });
    }
    m_square = new QCheckBox("Square", this);
    form->addRow(QString(), m_square);
    m_clip = new QCheckBox("Clip to Border", this);
    form->addRow(QString(), m_clip);
    m_planeLabel = new QLabel(this);
    auto* plane = new QLineEdit(this);
    form->addRow(m_planeLabel, plane);
    QObject::connect(plane, &QLineEdit::editingFinished, this, [this, plane] {
        m_page.Model().CommitField(m_page.Model().PlaneField(), plane->text().toStdString());
        Show();
    });
    m_fields[static_cast<size_t>(kCitcFieldPlaneClearance)] = plane;
    m_fields[static_cast<size_t>(kCitcFieldPlaneWidth)] = plane;
    QObject::connect(m_clip, &QCheckBox::clicked, this, [this](bool on) {
        m_page.Model().SetClipToBorder(on);
        Show();
    });
    QObject::connect(m_square, &QCheckBox::clicked, this, [this](bool on) { m_page.Model().SetSquare(on); });
    static const char* const kDrillRows[4] = {"Thru Hole:", "Top to Top Connect:", "Top Connect to Bottom Connect:",
                                              "Bottom Connect To Bottom:"};
    for (int s = 0; s < 4; ++s) {
        auto* box = new QComboBox(this);
        for (const auto& item : model.DrillItems())
            box->addItem(PageText(item.text));
        box->setCurrentIndex(model.DrillSelection(s));
        form->addRow(kDrillRows[s], box);
        QObject::connect(box, &QComboBox::activated, this, [this, s](int index) { m_page.Model().SelectDrill(s, index); });
        m_drills.push_back(box);
    }
    Show();
}

void CCitcPageView::Show()
{
    CCitcPageModel& model = m_page.Model();
    for (int f = 0; f < kCitcFieldCount; ++f)
        if (f != kCitcFieldPlaneClearance && f != kCitcFieldPlaneWidth)
            m_fields[static_cast<size_t>(f)]->setText(PageText(model.Text(f)));
    m_planeLabel->setText(model.PlaneLabel());
    m_fields[static_cast<size_t>(kCitcFieldPlaneClearance)]->setText(PageText(model.Text(model.PlaneField())));
    m_clip->setChecked(std::string(model.PlaneLabel()) == "Clearance:");
    m_list->Reload();
}

// ---- D --------------------------------------------------------------------------------------------

CDPageView::CDPageView(CDCouponPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    auto* outer = new QHBoxLayout(this);
    m_list = new CCouponListTable(*page.List(), this);
    outer->addWidget(m_list, 1);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    m_drill = new QComboBox(this);
    for (const auto& item : page.Model().DrillItems())
        m_drill->addItem(PageText(item.text));
    m_drill->setCurrentIndex(page.Model().DrillSelection());
    grid->addWidget(new QLabel("Drill Layer:", this), 0, 0);
    grid->addWidget(m_drill, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Drill Size", this), 1, 1);
    grid->addWidget(new QLabel("Land Size", this), 1, 2);
    for (int which : {kDPageLarge, kDPageSmall}) {
        m_tool[which] = new QComboBox(this);
        m_tool[which]->setEditable(true);
        m_land[which] = new QLineEdit(this);
        grid->addWidget(new QLabel(which == kDPageLarge ? "Large:" : "Small:", this), 2 + which, 0);
        grid->addWidget(m_tool[which], 2 + which, 1);
        grid->addWidget(m_land[which], 2 + which, 2);
        QObject::connect(m_tool[which], &QComboBox::activated, this, [this, which](int index) {
            if (m_filling)
                return;
            m_page.Model().ChoosePair(which, index);
            FillPairs();
        });
        QObject::connect(m_tool[which]->lineEdit(), &QLineEdit::editingFinished, this, [this, which] {
            if (m_filling)
                return;
            const std::string typed = m_tool[which]->currentText().toStdString();
            const auto items = m_page.Model().PairItems(which);
            const int sel = m_page.Model().PairSelection(which);
            if (sel >= 0 && sel < static_cast<int>(items.size()) && items[static_cast<size_t>(sel)] == typed)
                return;
            m_page.Model().TypeTool(which, typed);
            FillPairs();
        });
        QObject::connect(m_land[which], &QLineEdit::editingFinished, this, [this, which] {
            m_page.Model().CommitLand(which, m_land[which]->text().toStdString());
            m_land[which]->setText(PageText(m_page.Model().LandText(which)));
        });
    }
    QObject::connect(m_drill, &QComboBox::activated, this, [this](int index) {
        if (m_page.Model().ChooseDrillLayer(index)) {
            FillPairs();
            m_list->Reload();
        }
    });
    FillPairs();
}

void CDPageView::FillPairs()
{
    m_filling = true;
    for (int which : {kDPageLarge, kDPageSmall}) {
        m_tool[which]->clear();
        for (const auto& text : m_page.Model().PairItems(which))
            m_tool[which]->addItem(PageText(text));
        m_tool[which]->setCurrentIndex(m_page.Model().PairSelection(which));
        m_land[which]->setText(PageText(m_page.Model().LandText(which)));
    }
    m_filling = false;
}

// ---- propagated D ---------------------------------------------------------------------------------

CPDPageView::CPDPageView(CPDCouponPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    auto* grid = new QGridLayout(this);
    m_layers = new CCouponListTable(*page.List(), this);
    grid->addWidget(m_layers, 0, 0, 2, 1);
    m_nets[1] = new CCouponListTable(*page.NetList(2), this);
    m_nets[0] = new CCouponListTable(*page.NetList(1), this);
    grid->addWidget(new QLabel("N\nE\nT\n\n2", this), 0, 1);
    grid->addWidget(m_nets[1], 0, 2);
    grid->addWidget(new QLabel("N\nE\nT\n\n1", this), 1, 1);
    grid->addWidget(m_nets[0], 1, 2);
    m_thru = new QLabel(PageText(page.Model().ThruHoleText()), this);
    grid->addWidget(m_thru, 2, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 2);
    // A change in one list (a set's layers, a drill layer shown) shows in the other two.
    for (CCouponListTable* t : {m_nets[0], m_nets[1]})
        QObject::connect(t->Table(), &QTableWidget::cellClicked, this, [this] {
            m_layers->Reload();
            m_nets[0]->Reload();
            m_nets[1]->Reload();
        });
}

QWidget* MakeCitcPageView(CCouponPage& page, QWidget* parent)
{
    auto* p = dynamic_cast<CCitcCouponPage*>(&page);
    return p ? new CCitcPageView(*p, parent) : nullptr;
}

QWidget* MakeDPageView(CCouponPage& page, QWidget* parent)
{
    auto* p = dynamic_cast<CDCouponPage*>(&page);
    return p ? new CDPageView(*p, parent) : nullptr;
}

QWidget* MakePDPageView(CCouponPage& page, QWidget* parent)
{
    auto* p = dynamic_cast<CPDCouponPage*>(&page);
    return p ? new CPDPageView(*p, parent) : nullptr;
}
