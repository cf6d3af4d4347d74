/*
 * Lets the user choose a shape set and the sides for a part step, writing each choice straight
 * into the caller's model. The constructor fills the controls from that model and only then
 * connects them. A new set goes to the model first, which works out its side state again, and
 * ShowSides then copies that state back to the boxes. Cancel therefore does not restore the
 * earlier values; RunPartStepWindow only reports which button ended the dialog.
 */
#include "app/PartStepWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "stencil/steps/PartStepDialog.h"

CPartStepWindow::CPartStepWindow(CPartStepDialogModel& model, const CLayerTable& table, QWidget* parent)
    : QDialog(parent), m_model(model), m_table(table)
{
    setWindowTitle(QStringLiteral("Part Step Generation"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Shape Set:"), this), 0, 0);
    m_sets = new QComboBox(this);
    m_sets->setObjectName(QStringLiteral("2327"));
    // Items are added in the order of the model's entries, so a combo index is also an index into
    // entries and can be stored in selected unchanged.
    for (const CPartStepDialogModel::Entry& e : m_model.entries)
        m_sets->addItem(QString::fromStdString(e.text), QVariant::fromValue(static_cast<qulonglong>(e.shapeSet)));
    m_sets->setCurrentIndex(m_model.selected);
    grid->addWidget(m_sets, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sides:"), this), 1, 0);
    m_top = new QCheckBox(QStringLiteral("Top"), this);
    m_top->setObjectName(QStringLiteral("3193"));
    m_bottom = new QCheckBox(QStringLiteral("Bottom"), this);
    m_bottom->setObjectName(QStringLiteral("3194"));
    grid->addWidget(m_top, 1, 1);
    grid->addWidget(m_bottom, 1, 2);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    ShowSides();

    // The model keeps the state; each control hands its change over at once.
    connect(m_sets, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index must be stored before SelectionChanged, which takes only the layer table and
        // so has to find the new set through the model.
        m_model.selected = index;
        m_model.SelectionChanged(m_table);
        ShowSides();
    });
    connect(m_top, &QCheckBox::toggled, this, [this](bool on) { m_model.top = on; });
    connect(m_bottom, &QCheckBox::toggled, this, [this](bool on) { m_model.bottom = on; });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CPartStepWindow::ShowSides()
{
    // With signals blocked, setChecked does not run the toggled handlers, so showing the model's
    // state never writes to the model.
    const QSignalBlocker blockTop(m_top), blockBottom(m_bottom);
    m_top->setEnabled(m_model.topEnabled);
    m_top->setChecked(m_model.top);
    m_bottom->setEnabled(m_model.bottomEnabled);
    m_bottom->setChecked(m_model.bottom);
}

bool RunPartStepWindow(CPartStepDialogModel& model, const CLayerTable& table)
{
    CPartStepWindow window(model, table, QApplication::activeWindow());
    return window.exec() == QDialog::Accepted;
}
