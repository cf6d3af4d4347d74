#include "app/LayerSpreadWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <functional>

#include "app/ExportNcWindow.h"
#include "io/export/LayerSpread.h"
#include "layers/LayerTable.h"
#include "navigator/ui/DropList.h"
#include "view/ViewWindow.h"

namespace {

// Runs a callback when the watched edit loses the focus.
class CSpreadLeaveFilter final : public QObject {
public:
    CSpreadLeaveFilter(QObject* parent, std::function<void()> leave) : QObject(parent), m_leave(std::move(leave)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_leave();
        return false;
    }

private:
    std::function<void()> m_leave;
};

QString SpreadQText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CLayerSpreadWindow::CLayerSpreadWindow(CLayerSpreadDialogModel& model, const CLayerTable* design, QWidget* parent)
    : QDialog(parent), m_model(model), m_design(design)
{
    setWindowTitle(QStringLiteral("Layer Spread"));
    auto* layout = new QVBoxLayout(this);
    m_auto = new QCheckBox(QStringLiteral("Auto Mode"), this);
    m_auto->setChecked(m_model.autoMode);
    layout->addWidget(m_auto);
    m_spacing = new QGroupBox(this);
    auto* spacing = new QFormLayout(m_spacing);
    m_x = new QLineEdit(SpreadQText(m_model.spacingX), m_spacing);
    m_y = new QLineEdit(SpreadQText(m_model.spacingY), m_spacing);
    spacing->addRow(QStringLiteral("X:"), m_x);
    spacing->addRow(QStringLiteral("Y:"), m_y);
    layout->addWidget(m_spacing);
    auto* fields = new QFormLayout;
    auto* layerRow = new QHBoxLayout;
    m_layer = new QLineEdit(SpreadQText(m_model.targetLayer), this);
    m_pick = new QToolButton(this);
    m_pick->setArrowType(Qt::DownArrow);
    layerRow->addWidget(m_layer);
    layerRow->addWidget(m_pick);
    fields->addRow(QStringLiteral("To Layer:"), layerRow);
    m_cols = new QLineEdit(SpreadQText(m_model.columns), this);
    m_rows = new QLineEdit(SpreadQText(m_model.rows), this);
    fields->addRow(QStringLiteral("Cols:"), m_cols);
    fields->addRow(QStringLiteral("Rows:"), m_rows);
    layout->addLayout(fields);
    auto* sort = new QGroupBox(QStringLiteral("Sort"), this);
    auto* sortRows = new QVBoxLayout(sort);
    m_rowMajor = new QRadioButton(QStringLiteral("Row Major"), sort);
    m_colMajor = new QRadioButton(QStringLiteral("Col Major"), sort);
    sortRows->addWidget(m_rowMajor);
    sortRows->addWidget(m_colMajor);
    m_rowMajor->setChecked(true);
    layout->addWidget(sort);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    ShowAutoMode();

    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) {
        if (on == m_model.autoMode)
            return;
        m_model.autoMode = on;
        ShowAutoMode();
    });
    for (QLineEdit* edit : {m_x, m_y})
        edit->installEventFilter(new CSpreadLeaveFilter(edit, [this, edit] {
            std::string text = edit->text().toStdString();
            m_model.LeaveSpacing(text);
            edit->setText(SpreadQText(text));
        }));
    m_layer->installEventFilter(new CSpreadLeaveFilter(m_layer, [this] {
        m_model.targetLayer = m_layer->text().toStdString();
        m_model.LeaveTargetLayer();
        m_layer->setText(SpreadQText(m_model.targetLayer));
    }));
    connect(m_pick, &QToolButton::clicked, this, [this] {
        if (!m_design)
            return;
        const int current = std::atoi(m_layer->text().toLatin1().constData()) - 1;
        PickLayerDropList(*m_design, m_pick, m_layer, current, 0x2FFFFC1);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CLayerSpreadWindow::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CLayerSpreadWindow::ShowAutoMode()
{
    m_spacing->setTitle(QString::fromLatin1(m_model.SpacingTitle()));
    m_cols->setEnabled(m_model.GridEnabled());
    m_rows->setEnabled(m_model.GridEnabled());
}

void CLayerSpreadWindow::Confirm()
{
    m_model.autoMode = m_auto->isChecked();
    m_model.rowMajor = m_rowMajor->isChecked();
    m_model.spacingX = m_x->text().toStdString();
    m_model.spacingY = m_y->text().toStdString();
    m_model.targetLayer = m_layer->text().toStdString();
    m_model.columns = m_cols->text().toStdString();
    m_model.rows = m_rows->text().toStdString();
    m_model.Apply();
    accept();
}

CLayerSpreadChooserWindow::CLayerSpreadChooserWindow(const std::vector<std::string>& entries, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Layer Spread"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose Layers:"), this));
    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (const std::string& entry : entries)
        m_list->addItem(SpreadQText(entry));
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::vector<std::string> CLayerSpreadChooserWindow::Chosen() const
{
    std::vector<std::string> chosen;
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected())
            chosen.push_back(m_list->item(row)->text().toStdString());
    return chosen;
}

bool CQtWindowDialogs::ShowLayerSpread(CLayerSpreadDialogModel& dialog)
{
    CLayerSpreadWindow window(dialog, GetLayerTable(), m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowLayerSpreadChooser(const std::vector<std::string>& entries, std::vector<std::string>& chosen)
{
    CLayerSpreadChooserWindow window(entries, m_parent);
    if (window.exec() != QDialog::Accepted)
        return false;
    chosen = window.Chosen();
    return true;
}
