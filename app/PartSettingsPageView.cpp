#include "app/PartSettingsPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "appsvc/Color.h"
#include "appsvc/PartSettingsPage.h"
#include "core/ScreenTypes.h"

namespace {

constexpr int kColumnAttribute = 0;
constexpr int kColumnSource = 1;
constexpr int kColumnColour = 2;
constexpr int kSourceUser = 2;

QColor PartSettingsQtColour(int index)
{
    const std::uint32_t c = ColorFromIndex(index);
    return QColor(static_cast<int>(c & 0xff), static_cast<int>((c >> 8) & 0xff), static_cast<int>((c >> 16) & 0xff));
}

// The colour cell: entry 0 for a row not coloured by the user, else its colour or its three
// thirds (pad, paste, mask).
class CPartColourDelegate final : public QStyledItemDelegate {
public:
    CPartColourDelegate(CPartSettingsPageModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
    {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != kColumnColour) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const tagPARTELEMENT& e = m_model.Row(index.row());
        if (e.Source != kSourceUser) {
            painter->fillRect(option.rect.adjusted(1, 1, -1, -1), PartSettingsQtColour(0));
            return;
        }
        const QRect r = option.rect.adjusted(2, 2, -2, -2);
        if (!CPartSettingsPageModel::ThreeColours(index.row())) {
            painter->fillRect(r, PartSettingsQtColour(e.CustomColor));
            return;
        }
        const int third = r.width() / 3;
        painter->fillRect(QRect(r.left(), r.top(), third, r.height()), PartSettingsQtColour(e.CustomColor));
        painter->fillRect(QRect(r.left() + third, r.top(), third, r.height()), PartSettingsQtColour(e.PasteColor));
        painter->fillRect(QRect(r.left() + 2 * third, r.top(), r.width() - 2 * third, r.height()),
                          PartSettingsQtColour(e.MaskColor));
    }

private:
    CPartSettingsPageModel& m_model;
};

}  // namespace

CPartSettingsPageView::CPartSettingsPageView(CPartSettingsPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    m_list = new QTableWidget(CPartSettingsPageModel::kRows, 3, this);
    m_list->setHorizontalHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Color From"),
                                       QStringLiteral("User Color (Pad-Paste-Mask)")});
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegate(new CPartColourDelegate(model, m_list));
    for (int row = 0; row < CPartSettingsPageModel::kRows; ++row) {
        auto* label = new QTableWidgetItem(QString::fromLatin1(CPartSettingsPageModel::RowLabel(row)));
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        m_list->setItem(row, kColumnAttribute, label);
        auto* source = new QComboBox(m_list);
        for (int s = 0; s < kPartColorSources; ++s)
            source->addItem(QString::fromStdString(PartColorSourceName(s)));
        m_list->setCellWidget(row, kColumnSource, source);
        connect(source, &QComboBox::currentIndexChanged, this, [this, row](int chosen) {
            if (m_filling)
                return;
            m_model.SetSource(row, chosen);
            m_list->viewport()->update();
        });
        auto* colour = new QTableWidgetItem;
        colour->setFlags(Qt::ItemIsEnabled);
        m_list->setItem(row, kColumnColour, colour);
    }
    m_list->resizeColumnsToContents();
    connect(m_list, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != kColumnAttribute)
            return;
        const bool ticked = item->checkState() == Qt::Checked;
        if (ticked != (m_model.Row(item->row()).Display != 0))
            m_model.ToggleShown(item->row());
    });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != kColumnColour)
            return;
        const QRect cell = m_list->visualRect(m_list->model()->index(row, column));
        const QPoint at = m_list->viewport()->mapFromGlobal(QCursor::pos());
        ColourCellClicked(row, cell.width() > 0 ? double(at.x() - cell.left()) / cell.width() : 0.0);
    });
    layout->addWidget(m_list);
    m_showNoPopulate = new QCheckBox(QStringLiteral("Show NO populate parts"), this);
    m_solidFill = new QCheckBox(QStringLiteral("Display only assembly or part outlines and use solid fill"), this);
    m_pinsOutline = new QCheckBox(QStringLiteral("Show pins as outline"), this);
    m_unassociated = new QCheckBox(QStringLiteral("Show un-associated pins"), this);
    for (QCheckBox* box : {m_showNoPopulate, m_solidFill, m_pinsOutline, m_unassociated})
        layout->addWidget(box);
    connect(m_showNoPopulate, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        Store();
        m_model.SetShowNoPopulate(on);
        Refresh();
    });
    Refresh();
}

QComboBox& CPartSettingsPageView::SourceBox(int row)
{
    return *static_cast<QComboBox*>(m_list->cellWidget(row, kColumnSource));
}

void CPartSettingsPageView::ColourCellClicked(int row, double across)
{
    const auto slot = m_model.ColourCellClick(row, across);
    if (!slot)
        return;
    const tagPARTELEMENT& e = m_model.Row(row);
    const int current = *slot == PartColorSlot::Mask ? e.MaskColor
        : *slot == PartColorSlot::Paste              ? e.PasteColor
                                                     : e.CustomColor;
    const QRect cell = m_list->visualRect(m_list->model()->index(row, kColumnColour));
    const QPoint topLeft = m_list->viewport()->mapToGlobal(cell.topLeft());
    const CRect anchor(topLeft.x(), topLeft.y(), topLeft.x() + cell.width(), topLeft.y() + cell.height());
    const int chosen = PickPaletteColor(anchor, 0, current);
    if (chosen >= 0)
        m_model.SetColour(row, *slot, chosen);
    m_list->viewport()->update();
    m_list->setFocus();
}

void CPartSettingsPageView::Store()
{
    m_model.showNoPopulate = m_showNoPopulate->isChecked();
    m_model.solidFill = m_solidFill->isChecked();
    m_model.pinsAsOutline = m_pinsOutline->isChecked();
    m_model.unassociatedPins = m_unassociated->isChecked();
}

void CPartSettingsPageView::Refresh()
{
    m_filling = true;
    for (int row = 0; row < CPartSettingsPageModel::kRows; ++row) {
        m_list->item(row, kColumnAttribute)->setCheckState(m_model.Row(row).Display ? Qt::Checked : Qt::Unchecked);
        SourceBox(row).setCurrentIndex(m_model.Row(row).Source >= 0 && m_model.Row(row).Source < kPartColorSources
                                           ? m_model.Row(row).Source
                                           : -1);
    }
    m_showNoPopulate->setChecked(m_model.showNoPopulate);
    m_solidFill->setChecked(m_model.solidFill);
    m_solidFill->setEnabled(m_model.SolidFillEnabled());
    m_pinsOutline->setChecked(m_model.pinsAsOutline);
    m_unassociated->setChecked(m_model.unassociatedPins);
    m_list->viewport()->update();
    m_filling = false;
}
