#include "app/NcSettingsPageView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "appsvc/Color.h"
#include "appsvc/NcSettingsPage.h"

namespace {

QColor PaletteColor(int index)
{
    const std::uint32_t c = ColorFromIndex(index);
    // Stored as 0x00BBGGRR.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QIcon SwatchIcon(int index, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(PaletteColor(index));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// To the left of the anchor when it lies in the right half of the desktop.
int PickAt(const QWidget* widget, const QRect& local, int current)
{
    const QPoint tl = widget->mapToGlobal(local.topLeft());
    const CRect anchor(tl.x(), tl.y(), tl.x() + local.width(), tl.y() + local.height());
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->virtualGeometry() : QRect();
    const bool rightHalf = desktop.isValid() && tl.x() > desktop.center().x();
    return PickPaletteColor(anchor, rightHalf ? 1 : 0, current);
}

}  // namespace

CNcSettingsPageView::CNcSettingsPageView(CNcSettingsPageModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_dialect = new QComboBox(this);
    for (const char* name : CNcSettingsPageModel::Dialects())
        m_dialect->addItem(QString::fromUtf8(name));
    m_dialect->setCurrentIndex(model.dialectRow);
    m_upPath = new QCheckBox("Display Up Path", this);
    m_upPath->setChecked(model.upPath);
    m_upPathColor = new QPushButton(this);
    m_upPathColor->setFixedWidth(40);
    m_orderNumbers = new QCheckBox("Display NC Group Order Number", this);
    m_orderNumbers->setChecked(model.orderNumbers);

    auto* drill = new QGroupBox("Drill Display Settings", this);
    m_drillTool = new QRadioButton("Tool", drill);
    m_drillLayer = new QRadioButton("Layer", drill);
    (model.drillToolColors ? m_drillTool : m_drillLayer)->setChecked(true);
    m_crossHair = new QCheckBox("Display cross-hair at each drill hit", drill);
    m_crossHair->setChecked(model.crossHair);
    m_pixelSize = new QLineEdit(QString::fromStdString(model.pixelSize), drill);
    auto* drillColors = new QHBoxLayout;
    drillColors->addWidget(new QLabel("Use colors from:", drill));
    drillColors->addWidget(m_drillTool);
    drillColors->addWidget(m_drillLayer);
    drillColors->addStretch();
    auto* pixels = new QHBoxLayout;
    pixels->addWidget(new QLabel("Pixel Size:", drill));
    pixels->addWidget(m_pixelSize);
    pixels->addWidget(new QLabel("X:Y", drill));
    auto* inDrill = new QVBoxLayout(drill);
    inDrill->addLayout(drillColors);
    inDrill->addWidget(m_crossHair);
    inDrill->addLayout(pixels);

    auto* mill = new QGroupBox("Show Mill Features", this);
    m_plungeRetract = new QCheckBox("Plunge/Retract", mill);
    m_plungeRetract->setChecked(model.plungeRetract);
    m_size1X = new QRadioButton("1X", mill);
    m_size15X = new QRadioButton("1.5X", mill);
    auto* sizes = new QButtonGroup(this);
    sizes->addButton(m_size1X);
    sizes->addButton(m_size15X);
    (model.size1X ? m_size1X : m_size15X)->setChecked(true);
    m_direction = new QCheckBox("Direction", mill);
    m_direction->setChecked(model.direction);
    m_compensation = new QCheckBox("Compensation", mill);
    m_compensation->setChecked(model.compensation);
    m_tabs = new QCheckBox("Tab Details", mill);
    m_tabs->setChecked(model.tabDetails);
    auto* plunge = new QHBoxLayout;
    plunge->addWidget(m_plungeRetract);
    plunge->addWidget(m_size1X);
    plunge->addWidget(m_size15X);
    plunge->addStretch();
    auto* inMill = new QVBoxLayout(mill);
    inMill->addLayout(plunge);
    inMill->addWidget(m_direction);
    inMill->addWidget(m_compensation);
    inMill->addWidget(m_tabs);

    auto* colors = new QGroupBox("Mill Path Colors", this);
    m_millTool = new QRadioButton("Tool", colors);
    m_millLayer = new QRadioButton("Layer", colors);
    (model.millToolColors ? m_millTool : m_millLayer)->setChecked(true);
    m_colors = new QTableWidget(2, 2, colors);
    m_colors->setHorizontalHeaderLabels({"Feature", "Color"});
    m_colors->verticalHeader()->hide();
    m_colors->setShowGrid(true);
    m_colors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_colors->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_colors->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int row = 0; row < 2; ++row)
        m_colors->setItem(row, 0, new QTableWidgetItem(CNcSettingsPageModel::kColorRows[static_cast<size_t>(row)]));
    m_colors->selectRow(0);
    auto* millColors = new QHBoxLayout;
    millColors->addWidget(new QLabel("Use colors from:", colors));
    millColors->addWidget(m_millTool);
    millColors->addWidget(m_millLayer);
    millColors->addStretch();
    auto* inColors = new QVBoxLayout(colors);
    inColors->addLayout(millColors);
    inColors->addWidget(m_colors);

    auto* form = new QFormLayout;
    form->addRow("NC Dialect:", m_dialect);
    auto* upPath = new QHBoxLayout;
    upPath->addWidget(m_upPath);
    upPath->addWidget(m_upPathColor);
    upPath->addStretch();
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(upPath);
    column->addWidget(m_orderNumbers);
    column->addWidget(drill);
    column->addWidget(mill);
    column->addWidget(colors);
    column->addStretch();

    connect(m_crossHair, &QCheckBox::toggled, this, [this](bool on) {
        m_model.crossHair = on;
        Enable();
    });
    connect(m_plungeRetract, &QCheckBox::toggled, this, [this](bool on) {
        m_model.plungeRetract = on;
        Enable();
    });
    connect(m_colors, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 1)
            PickRowColor(row);
    });
    connect(m_upPathColor, &QPushButton::clicked, this, [this] {
        const QRect below(QPoint(0, m_upPathColor->height()), QSize(m_upPathColor->width(), 1));
        const int chosen = PickAt(m_upPathColor, below, m_model.upPathColor);
        if (chosen >= 0)
            m_model.upPathColor = chosen;
        PaintSwatches();
    });
    PaintSwatches();
    Enable();
}

void CNcSettingsPageView::Enable()
{
    m_pixelSize->setEnabled(m_model.PixelSizeEnabled());
    m_size1X->setEnabled(m_model.SizeChoiceEnabled());
    m_size15X->setEnabled(m_model.SizeChoiceEnabled());
}

void CNcSettingsPageView::PaintSwatches()
{
    m_upPathColor->setIcon(SwatchIcon(m_model.upPathColor, QSize(24, 12)));
    m_upPathColor->setIconSize(QSize(24, 12));
    for (int row = 0; row < 2; ++row) {
        auto* cell = new QTableWidgetItem;
        cell->setBackground(PaletteColor(m_model.colors[static_cast<size_t>(row)]));
        m_colors->setItem(row, 1, cell);
    }
}

void CNcSettingsPageView::PickRowColor(int row)
{
    if (row < 0 || row > 1)
        return;
    QTableWidgetItem* cell = m_colors->item(row, 1);
    const QRect rect = cell ? m_colors->visualItemRect(cell) : QRect();
    const int chosen = PickAt(m_colors->viewport(), rect, m_model.colors[static_cast<size_t>(row)]);
    if (chosen >= 0)
        m_model.colors[static_cast<size_t>(row)] = chosen;
    PaintSwatches();
}

void CNcSettingsPageView::Store()
{
    m_model.dialectRow = m_dialect->currentIndex();
    m_model.upPath = m_upPath->isChecked();
    m_model.orderNumbers = m_orderNumbers->isChecked();
    m_model.drillToolColors = m_drillTool->isChecked();
    m_model.crossHair = m_crossHair->isChecked();
    m_model.pixelSize = m_pixelSize->text().toStdString();
    m_model.plungeRetract = m_plungeRetract->isChecked();
    m_model.size1X = m_size1X->isChecked();
    m_model.direction = m_direction->isChecked();
    m_model.compensation = m_compensation->isChecked();
    m_model.tabDetails = m_tabs->isChecked();
    m_model.millToolColors = m_millTool->isChecked();
}
