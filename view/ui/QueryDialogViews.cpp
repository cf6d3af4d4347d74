/*
 * Builds the controls of the three query windows and wires them to their models, which hold the
 * actual state. Control handlers pass edits and clicks to the model, and Refresh copies the
 * model's fields back into the controls. The two modeless windows register Refresh as the model's
 * listener, and their handlers test m_model because Detach clears it while the window may still
 * exist. The extents window holds a reference instead, calls Refresh itself after each change, and
 * saves its placement when accepted.
 */
#include "view/ui/QueryDialogViews.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "appsvc/Color.h"
#include "view/QueryDialogs.h"
#include "view/ui/LayerTypeIcons.h"

namespace {

// fromStdString reads the bytes as UTF-8 and toStdString writes UTF-8, so text from a control can
// be compared with the model's string byte for byte.
QString QueryText(const std::string& s) { return QString::fromStdString(s); }

// A colour button: a swatch of the palette colour; a click opens the swatch pop-up at the button.
void PaintSwatch(QPushButton* button, int colour)
{
    // A negative index has no palette entry and is shown as black. COLORREF keeps red in the low
    // byte, so 0x00FF8000 unpacks to red 0, green 128, blue 255 and the style sheet gets #0080ff.
    const COLORREF c = colour >= 0 ? ColorFromIndex(colour) : 0;
    const QColor q(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    button->setStyleSheet(QStringLiteral("background-color: %1; border: 2px inset grey;").arg(q.name()));
}

// Returns the picker's result as it comes. The anchor is the button's rectangle in screen
// coordinates, since the pop-up is not placed relative to this window.
int PickColourAt(QPushButton* button, int current)
{
    const QPoint tl = button->mapToGlobal(QPoint(0, 0));
    const CRect anchor(tl.x(), tl.y(), tl.x() + button->width(), tl.y() + button->height());
    return PickPaletteColor(anchor, 0, current);
}

// A template because the two modeless models are separate classes that both offer StoredPosition.
// With nothing stored the window is not moved, and its placement is left to Qt and the window
// system.
template <class Model>
void RestorePosition(QWidget* window, const Model& model)
{
    if (const auto p = model.StoredPosition())
        window->move(p->first, p->second);
}

}  // namespace

// ---- Query Net --------------------------------------------------------------------------------

CQueryNetView::CQueryNetView(CQueryNetDialog& model, QWidget* parent) : CModelessQueryView(model, parent)
{
    setWindowTitle(QStringLiteral("Query Net"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Query by Mouse or"), this);
    auto* grid = new QGridLayout(group);
    // Both radio buttons have the group box as parent, which makes them mutually exclusive;
    // Refresh relies on this when it checks one and leaves the other to clear itself.
    m_netName = new QRadioButton(QStringLiteral("&Net Name"), group);
    m_userData = new QRadioButton(QStringLiteral("&User Data"), group);
    grid->addWidget(m_netName, 0, 0);
    grid->addWidget(m_userData, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Search For:"), group), 1, 0);
    m_search = new QLineEdit(group);
    m_search->setMaxLength(static_cast<int>(CQueryNetDialog::kSearchLimit));
    grid->addWidget(m_search, 1, 1);
    m_find = new QPushButton(QStringLiteral("&Find"), group);
    m_find->setDefault(true);
    grid->addWidget(m_find, 1, 2);
    m_addUserData = new QPushButton(QStringLiteral("&Add User Data..."), group);
    grid->addWidget(m_addUserData, 2, 2);
    layout->addWidget(group);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Color:"), this));
    m_colour = new QPushButton(this);
    m_colour->setFixedSize(32, 20);
    row->addWidget(m_colour);
    m_clear = new QPushButton(QStringLiteral("Cl&ear Highlights"), this);
    row->addWidget(m_clear);
    m_zoom = new QCheckBox(QStringLiteral("Zoom to Net"), this);
    row->addWidget(m_zoom);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    row->addWidget(m_close);
    layout->addLayout(row);

    // Switching modes fires toggled on both buttons, once with false and once with true. Only the
    // button turned on reports, so the model gets one SetMode per switch, and m_filling keeps
    // Refresh's own setChecked from being sent back as a user's choice.
    connect(m_netName, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_filling && on && m_model)
            m_model->SetMode(NetSearchMode::NetName);
    });
    connect(m_userData, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_filling && on && m_model)
            m_model->SetMode(NetSearchMode::UserData);
    });
    // textEdited is emitted for the user's typing but not for setText, so this handler needs no
    // m_filling test.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_model)
            m_model->SetSearch(t.toStdString());
    });
    connect(m_search, &QLineEdit::returnPressed, m_find, &QPushButton::click);
    connect(m_find, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Find();
    });
    connect(m_addUserData, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->AddUserData();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->ClearHighlights();
    });
    connect(m_zoom, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling && m_model)
            m_model->SetZoom(on);
    });
    connect(m_colour, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->SetColour(PickColourAt(m_colour, m_model->Colour()));
    });
    // The button does not close the window itself: it asks the model to end the command, the same
    // path as Escape and the close box.
    connect(m_close, &QPushButton::clicked, this, [this] { CloseCommand(); });
    // The listener captures this window, so it has to be removed before the window is gone; Detach
    // does so, at the latest from the base destructor. It is set only after the controls exist,
    // because Refresh uses them all.
    model.SetListener([this] { Refresh(); });
    RestorePosition(this, model);
    Refresh();
}

// Out of line: the model classes are complete only here.
CQueryNetView::~CQueryNetView() = default;

void CQueryNetView::Refresh()
{
    if (!m_model)
        return;
    m_filling = true;
    (m_model->Mode() == NetSearchMode::NetName ? m_netName : m_userData)->setChecked(true);
    // setText moves the cursor to the end and drops the selection, so the field is written only
    // when it differs. A refresh while the user types in the middle of a word then leaves the
    // cursor where it was.
    if (m_search->text().toStdString() != m_model->Search())
        m_search->setText(QueryText(m_model->Search()));
    m_addUserData->setEnabled(m_model->AddUserDataEnabled());
    m_status->setText(QueryText(m_model->Status()));
    m_zoom->setChecked(m_model->Zoom());
    PaintSwatch(m_colour, m_model->Colour());
    m_filling = false;
}

// ---- Query User Data --------------------------------------------------------------------------

CQueryUserDataView::CQueryUserDataView(CQueryUserDataDialog& model, QWidget* parent) : CModelessQueryView(model, parent)
{
    setWindowTitle(QStringLiteral("Query User Data"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Search For:"), this), 0, 0);
    m_search = new QLineEdit(this);
    m_search->setMaxLength(static_cast<int>(CQueryUserDataDialog::kSearchLimit));
    grid->addWidget(m_search, 0, 1);
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setDefault(true);
    grid->addWidget(m_find, 0, 2);
    m_status = new QLabel(this);
    grid->addWidget(m_status, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Color:"), this), 2, 0);
    m_colour = new QPushButton(this);
    m_colour->setFixedSize(32, 20);
    grid->addWidget(m_colour, 2, 1);
    m_clear = new QPushButton(QStringLiteral("C&lear Highlights"), this);
    grid->addWidget(m_clear, 3, 0);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    grid->addWidget(m_close, 3, 2);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (m_model)
            m_model->SetSearch(t.toStdString());
    });
    connect(m_search, &QLineEdit::returnPressed, m_find, &QPushButton::click);
    connect(m_find, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->Find();
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->ClearHighlights();
    });
    connect(m_colour, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->SetColour(PickColourAt(m_colour, m_model->Colour()));
    });
    connect(m_close, &QPushButton::clicked, this, [this] { CloseCommand(); });
    model.SetListener([this] { Refresh(); });
    RestorePosition(this, model);
    Refresh();
}

// The base destructor calls Detach, which uses the model's members and so needs the complete
// dialog class. If the command has already detached the window, that second call does nothing.
CQueryUserDataView::~CQueryUserDataView() = default;

void CQueryUserDataView::Refresh()
{
    if (!m_model)
        return;
    m_filling = true;
    if (m_search->text().toStdString() != m_model->Search())
        m_search->setText(QueryText(m_model->Search()));
    m_status->setText(QueryText(m_model->Status()));
    PaintSwatch(m_colour, m_model->Colour());
    m_filling = false;
}

// ---- Query Extents ----------------------------------------------------------------------------

CQueryExtentsView::CQueryExtentsView(CQueryExtentsDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Database Extents"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(CQueryExtentsDialog::kColumns);
    m_list->setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Min X"), QStringLiteral("Min Y"),
                             QStringLiteral("Max X"), QStringLiteral("Max Y")});
    m_list->setRootIsDecorated(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list);
    auto* row = new QHBoxLayout;
    m_trueSize = new QCheckBox(QStringLiteral("&True Size"), this);
    m_virtual = new QCheckBox(QStringLiteral("Include &Virtual Panelization"), this);
    row->addWidget(m_trueSize);
    row->addWidget(m_virtual);
    layout->addLayout(row);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignHCenter);

    // The model must outlive this window, as the handlers use the reference unchecked. The list is
    // rebuilt after the model has taken the new setting, so the rows reflect it.
    connect(m_trueSize, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetTrueSize(on);
        Refresh();
    });
    connect(m_virtual, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetVirtualPanels(on);
        Refresh();
    });
    // accept is virtual, so the click reaches this class's override and the placement is saved.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* copy = menu.addAction(QStringLiteral("&Copy to Clipboard"));
        // The signal gives a position in the viewport's coordinates, hence the mapping through
        // viewport(). exec returns null when the menu is dismissed, which never equals copy, so
        // the clipboard stays untouched.
        if (menu.exec(m_list->viewport()->mapToGlobal(at)) == copy)
            QApplication::clipboard()->setText(QueryText(m_model.ClipboardText()));
    });

    if (const auto r = CQueryExtentsDialog::StoredRect()) {
        move((*r)[0], (*r)[1]);
        if ((*r)[2] > 0 && (*r)[3] > 0)
            resize((*r)[2], (*r)[3]);
    }
    // The rows must be in place before the widths are worked out, because resizeColumnToContents
    // measures them.
    Refresh();
    const auto widths = CQueryExtentsDialog::StoredColumnWidths();
    if (widths) {
        for (size_t c = 0; c < widths->size(); ++c)
            m_list->setColumnWidth(static_cast<int>(c), (*widths)[c]);
    } else {
        // The first four fit their contents, the last as wide as the fourth, the first takes the rest.
        int used = 0;
        for (int c = 0; c < 4; ++c)
            m_list->resizeColumnToContents(c);
        m_list->setColumnWidth(4, m_list->columnWidth(3));
        for (int c = 1; c < CQueryExtentsDialog::kColumns; ++c)
            used += m_list->columnWidth(c);
        // If columns 1 to 4 take 340 pixels of a 500-pixel viewport, rest is 160: a first column
        // of 120 grows to 160, while one of 200 keeps its width so that its labels are not cut.
        const int rest = m_list->viewport()->width() - used;
        if (rest > m_list->columnWidth(0))
            m_list->setColumnWidth(0, rest);
    }
}

void CQueryExtentsView::Refresh()
{
    {
        // Without the blockers setChecked could emit toggled, whose handler calls Refresh again.
        // They end with this block, before the list is rebuilt.
        const QSignalBlocker b1(m_trueSize), b2(m_virtual);
        m_trueSize->setChecked(m_model.TrueSize());
        m_virtual->setChecked(m_model.VirtualPanels());
        m_virtual->setEnabled(m_model.VirtualPanelsEnabled());
    }
    m_list->clear();
    for (const tagEXTENTSROW& r : m_model.Rows()) {
        // Constructing the item with the list as parent appends it and gives the list ownership;
        // the clear() of the next refresh deletes it.
        auto* item = new QTreeWidgetItem(m_list,
                                         {QueryText(r.label), QueryText(r.bounds[0]), QueryText(r.bounds[1]),
                                          QueryText(r.bounds[2]), QueryText(r.bounds[3])});
        item->setIcon(0, LayerTypeIcon(r.icon));
        for (int c = 1; c < CQueryExtentsDialog::kColumns; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Escape and the close box go through reject, so leaving that way saves nothing.
void CQueryExtentsView::accept()
{
    std::vector<int> widths;
    for (int c = 0; c < CQueryExtentsDialog::kColumns; ++c)
        widths.push_back(m_list->columnWidth(c));
    // The order x, y, width, height is the one the constructor reads back. pos() and move() both
    // include the window frame, while width() and resize() both exclude it, so a restored window
    // lands where it was.
    CQueryExtentsDialog::Save({pos().x(), pos().y(), width(), height()}, widths);
    QDialog::accept();
}
