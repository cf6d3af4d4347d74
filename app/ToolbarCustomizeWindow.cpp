/*
 * Builds the two pages of the tool bar customizing window and carries each click into the model.
 * List rows serve directly as indices into the model's bars, groups and buttons, so the lists must
 * keep the model's order. Each edit follows one path: read the current rows, ask the model for the
 * change, and refill the bar's button list only when the model reports success. The lists are thus
 * copies of the model and hold no state of their own beyond the selected row.
 */
#include "app/ToolbarCustomizeWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The caption doubles as the object name, so a button can be looked up as a child named "Add" or
// "Up". The caller connects the click.
QPushButton* ToolButton(const char* text, QWidget* parent, QLayout* into)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(text));
    into->addWidget(b);
    return b;
}

}  // namespace

// Keeps a reference to the model, which must outlive the window. The label function must be set,
// since calling an empty std::function throws.
CToolbarCustomizeWindow::CToolbarCustomizeWindow(CToolbarCustomize& model, LabelOf label, QWidget* parent)
    : QDialog(parent), m_model(model), m_label(std::move(label))
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    auto* column = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    column->addWidget(m_pages, 1);

    // Toolbars page.
    auto* barsPage = new QWidget(m_pages);
    auto* barsRow = new QHBoxLayout(barsPage);
    m_barList = new QListWidget(barsPage);
    for (const tagCUSTOMBAR& bar : model.Bars()) {
        auto* item = new QListWidgetItem(QString::fromStdString(bar.title), m_barList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(bar.visible ? Qt::Checked : Qt::Unchecked);
    }
    // Gives Reset a bar to work on from the start; without a current row it would pass -1 to the
    // model.
    m_barList->setCurrentRow(0);
    barsRow->addWidget(m_barList, 1);
    auto* barsSide = new QVBoxLayout;
    barsRow->addLayout(barsSide);
    connect(ToolButton("Reset", barsPage, barsSide), &QPushButton::clicked, this, [this] { ResetChosenBar(); });
    barsSide->addStretch(1);
    // Connected after the rows are filled, because setting their check states would otherwise
    // already write visibility back into the model.
    connect(m_barList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_model.SetVisible(m_barList->row(item), item->checkState() == Qt::Checked);
    });
    m_pages->addTab(barsPage, QStringLiteral("Toolbars"));

    // Commands page.
    auto* cmdPage = new QWidget(m_pages);
    auto* cmdRow = new QHBoxLayout(cmdPage);
    m_groups = new QListWidget(cmdPage);
    for (const tagBUTTONGROUP& group : model.Groups())
        m_groups->addItem(QString::fromStdString(group.name));
    cmdRow->addWidget(m_groups);
    m_groupButtons = new QListWidget(cmdPage);
    cmdRow->addWidget(m_groupButtons, 1);
    auto* middle = new QVBoxLayout;
    cmdRow->addLayout(middle);
    connect(ToolButton("Add", cmdPage, middle), &QPushButton::clicked, this, [this] { AddChosenButton(); });
    connect(ToolButton("Separator", cmdPage, middle), &QPushButton::clicked, this, [this] { AddSeparator(); });
    connect(ToolButton("Remove", cmdPage, middle), &QPushButton::clicked, this, [this] { RemoveChosenButton(); });
    connect(ToolButton("Up", cmdPage, middle), &QPushButton::clicked, this, [this] { MoveChosenButton(-1); });
    connect(ToolButton("Down", cmdPage, middle), &QPushButton::clicked, this, [this] { MoveChosenButton(1); });
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    cmdRow->addLayout(right, 1);
    m_barChoice = new QComboBox(cmdPage);
    for (const tagCUSTOMBAR& bar : model.Bars())
        m_barChoice->addItem(QString::fromStdString(bar.title));
    right->addWidget(m_barChoice);
    m_barButtons = new QListWidget(cmdPage);
    right->addWidget(m_barButtons, 1);
    // Both connections need the button lists they refill, so they come after those lists are
    // created.
    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { FillGroupButtons(); });
    connect(m_barChoice, &QComboBox::currentIndexChanged, this, [this] { FillBarButtons(0); });
    m_pages->addTab(cmdPage, QStringLiteral("Commands"));
    // Moving from no row to row 0 fires currentRowChanged, which fills the group's buttons.
    m_groups->setCurrentRow(0);
    // Called directly because the combo box chose index 0 when its first bar was added, before its
    // signal was connected.
    FillBarButtons(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

// An index into the model's bars, or -1 when the combo box is empty. It is independent of the row
// chosen on the Toolbars page.
int CToolbarCustomizeWindow::ChosenBar() const { return m_barChoice->currentIndex(); }

void CToolbarCustomizeWindow::FillGroupButtons()
{
    m_groupButtons->clear();
    const int g = m_groups->currentRow();
    if (g < 0 || g >= static_cast<int>(m_model.Groups().size()))
        return;
    // Every id here goes through the label function; unlike the bar list, this one has no special
    // case for 0.
    for (int id : m_model.Groups()[static_cast<std::size_t>(g)].buttons)
        m_groupButtons->addItem(QString::fromStdString(m_label(id)));
    m_groupButtons->setCurrentRow(0);
}

// Rebuilds the list from the model and selects the given row, pulled into range. After the last of
// 3 buttons is removed, a request for row 2 selects row 1.
void CToolbarCustomizeWindow::FillBarButtons(int select)
{
    m_barButtons->clear();
    const int bar = ChosenBar();
    if (bar < 0 || bar >= static_cast<int>(m_model.Bars().size()))
        return;
    for (int id : m_model.Bars()[static_cast<std::size_t>(bar)].buttons)
        m_barButtons->addItem(id == 0 ? QStringLiteral("----") : QString::fromStdString(m_label(id)));
    // The count is checked first because std::clamp is undefined when the upper bound, here -1 for
    // an empty list, lies below the lower one.
    if (m_barButtons->count() > 0)
        m_barButtons->setCurrentRow(std::clamp(select, 0, m_barButtons->count() - 1));
}

// Resets the bar picked on the Toolbars page. The Commands page may show another bar, so its list
// is refilled only when both are the same.
void CToolbarCustomizeWindow::ResetChosenBar()
{
    const int bar = m_barList->currentRow();
    if (m_model.ResetBar(bar) && bar == ChosenBar())
        FillBarButtons(0);
}

void CToolbarCustomizeWindow::AddChosenButton()
{
    const int g = m_groups->currentRow();
    const int b = m_groupButtons->currentRow();
    if (g < 0 || g >= static_cast<int>(m_model.Groups().size()))
        return;
    const std::vector<int>& ids = m_model.Groups()[static_cast<std::size_t>(g)].buttons;
    if (b < 0 || b >= static_cast<int>(ids.size()))
        return;
    // After the chosen button of the bar, else at its end.
    const int at = m_barButtons->currentRow() < 0 ? m_barButtons->count() : m_barButtons->currentRow() + 1;
    // With row 1 chosen, the position asked for is 2. The same row is selected after the refill,
    // so repeated adds run on in order.
    if (m_model.AddButton(ChosenBar(), ids[static_cast<std::size_t>(b)], at))
        FillBarButtons(at);
}

void CToolbarCustomizeWindow::AddSeparator()
{
    const int at = m_barButtons->currentRow() < 0 ? m_barButtons->count() : m_barButtons->currentRow() + 1;
    if (m_model.AddSeparator(ChosenBar(), at))
        FillBarButtons(at);
}

// Passes -1 when no button is chosen and leaves the answer to the model. After a removal the
// selection stays at the same position, now held by the following button.
void CToolbarCustomizeWindow::RemoveChosenButton()
{
    const int at = m_barButtons->currentRow();
    if (m_model.RemoveButton(ChosenBar(), at))
        FillBarButtons(at);
}

// The step is -1 for Up and 1 for Down. The target is not checked here: Up on row 0 asks the model
// for a move from 0 to -1. The selection follows a moved button, so it can be moved again at once.
void CToolbarCustomizeWindow::MoveChosenButton(int step)
{
    const int from = m_barButtons->currentRow();
    if (m_model.MoveButton(ChosenBar(), from, from + step))
        FillBarButtons(from + step);
}
