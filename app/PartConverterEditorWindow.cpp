/*
 * Edits a part converter, for BOM or centroid files, against sample lines and shows at once what
 * the rules match. Control changes lead to Refresh, which copies the settings into the
 * CPartConverterEditor model, converts the sample and rebuilds both tables. Header, cell and tab
 * menus change the model's columns, sides and formats and then refresh too. SaveTo writes the
 * converter file and closes the window. RunPartConverterEditor prepares the model, opens the
 * window and returns the saved file's name.
 */
#include "app/PartConverterEditorWindow.h"

#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "appsvc/Messages.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

QString ConvQ(const std::string& text) { return QString::fromStdString(text); }

// Where each editor keeps its window's place ("left top width height").
std::pair<const char*, const char*> PlaceSetting(PartConverterKind kind)
{
    return kind == PartConverterKind::Bom ? std::pair{"Settings", "BOMConvDialogPos"}
                                          : std::pair{"Centroids", "CentroidConverterDlgPos"};
}

}  // namespace

// Gives the controls their values from the model before any signal is connected. Connected
// earlier, those changes would call Refresh while m_matched and m_preview are still null. The
// model is held by reference and must outlive the window; an empty converterFile changes the
// caption.
CPartConverterEditorWindow::CPartConverterEditorWindow(CPartConverterEditor& model, std::string folder,
                                                       std::string converterFile, QWidget* parent)
    : QDialog(parent), m_model(model), m_folder(std::move(folder)), m_file(std::move(converterFile))
{
    const bool bom = model.kind == PartConverterKind::Bom;
    setWindowTitle(ConvQ(model.Caption(!m_file.empty())));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    // Pin formats are counted apart from the others: a centroid, a pin and a second centroid
    // format become "Centroid Format 1", "Pin Format 1" and "Centroid Format 2".
    int formatNumber = 1, pinNumber = 1;
    for (const CPartLineFormat& f : model.formats)
        m_tabs->addTab(f.kind == CPartConverterEditor::kPinKind
                           ? QStringLiteral("Pin Format %1").arg(pinNumber++)
                           : (bom ? QStringLiteral("BOM Format %1") : QStringLiteral("Centroid Format %1"))
                                 .arg(formatNumber++));
    layout->addWidget(m_tabs);
    m_samples = new QTableWidget(this);
    m_samples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_samples, 2);

    auto* settings = new QGridLayout;
    m_delimiter = new QButtonGroup(this);
    // The doubled ampersand shows as one; a single one would mark a shortcut key. The position in
    // this list is the button's id and the value stored in settings.delimiter.
    const char* delimiters[] = {"Spaces && Tabs", "Commas", "Other"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(delimiters[i]), this);
        m_delimiter->addButton(b, i);
        settings->addWidget(b, 0, i);
    }
    m_other = new QLineEdit(ConvQ(model.settings.otherDelimiter), this);
    m_other->setMaxLength(1);
    settings->addWidget(m_other, 0, 3);
    m_units = new QButtonGroup(this);
    const char* units[] = {"Inches", "Mils", "Millimeters", "Microns"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(units[i]), this);
        m_units->addButton(b, i);
        settings->addWidget(b, 1, i);
    }
    settings->addWidget(new QLabel(QStringLiteral("Initial Lines to Ignore:"), this), 2, 0);
    m_header = new QSpinBox(this);
    m_header->setRange(0, 9999);
    m_header->setValue(model.settings.initialLines);
    settings->addWidget(m_header, 2, 1);
    settings->addWidget(new QLabel(QStringLiteral("Comment Text:"), this), 2, 2);
    m_comment = new QLineEdit(ConvQ(model.settings.comment), this);
    settings->addWidget(m_comment, 2, 3);
    m_fixed = new QCheckBox(QStringLiteral("Use fixed width columns"), this);
    m_fixed->setChecked(model.fixedWidth);
    settings->addWidget(m_fixed, 3, 0, 1, 2);
    m_modal = new QCheckBox(QStringLiteral("Modal format"), this);
    m_modal->setChecked(model.modal);
    m_modal->setVisible(bom);
    settings->addWidget(m_modal, 3, 2, 1, 2);
    layout->addLayout(settings);
    // button() returns null for an id outside the group, so an unexpected value in the settings
    // leaves the group without a choice. Refresh then reads it as 0.
    if (auto* b = m_delimiter->button(model.settings.delimiter))
        b->setChecked(true);
    if (auto* b = m_units->button(model.settings.units))
        b->setChecked(true);

    m_matched = new QLabel(this);
    layout->addWidget(m_matched);
    m_preview = new QTableWidget(this);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_preview, 1);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save Converter..."), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // Refresh reads all the settings controls itself, so one handler without arguments serves them
    // all.
    auto changed = [this] { Refresh(); };
    connect(m_delimiter, &QButtonGroup::idClicked, this, changed);
    connect(m_units, &QButtonGroup::idClicked, this, changed);
    connect(m_other, &QLineEdit::textChanged, this, changed);
    connect(m_comment, &QLineEdit::textChanged, this, changed);
    connect(m_header, &QSpinBox::valueChanged, this, changed);
    connect(m_fixed, &QCheckBox::toggled, this, changed);
    connect(m_modal, &QCheckBox::toggled, this, changed);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        // The model must know the new format before Refresh, which shows the columns of
        // m_model.current.
        m_model.current = tab;
        Refresh();
    });
    // Column menu on the sample list's header, side menu on a Side cell, format menu on the tabs.
    m_samples->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_samples->horizontalHeader()->setSectionsMovable(true);
    connect(m_samples->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click to the right of the last column gives -1 and is turned into the column count, so
        // a new column goes to the end. Otherwise the position on screen counts: with three
        // columns the values are 0 to 2, and 3 past them.
        const int column = m_samples->horizontalHeader()->logicalIndexAt(at);
        RunColumnMenu(column < 0 ? m_samples->columnCount() : m_samples->horizontalHeader()->visualIndex(column),
                      m_samples->horizontalHeader()->mapToGlobal(at));
    });
    // Lists the logical columns in the order now on screen. Dragging the first of three columns to
    // the end gives 1, 2, 0, and SyncColumnOrder receives that list.
    connect(m_samples->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        std::vector<int> visual;
        for (int i = 0; i < m_samples->columnCount(); ++i)
            visual.push_back(m_samples->horizontalHeader()->logicalIndex(i));
        m_model.SyncColumnOrder(visual);
        // Refresh moves the header's sections itself, so it is queued until the header has
        // finished with the move that sent this signal.
        QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
    });
    connect(m_samples->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // The current index can be -1 when the tab bar has no selection, and is then read as
        // format 0.
        auto& f = m_model.formats[static_cast<std::size_t>(std::max(0, m_model.current))];
        // One width unit is 8 pixels, rounded down: 80 to 87 pixels store 10. Refresh multiplies
        // by 8 again when it shows the widths. Without fixed widths a resize changes just the
        // view.
        if (m_model.fixedWidth && column < static_cast<int>(f.widths.size()))
            f.widths[static_cast<std::size_t>(column)] = size / 8;
    });
    m_samples->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_samples, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A cell without text has no item and opens no menu. RunSideMenu relies on this, as it
        // uses the cell's item without a null test.
        if (const QTableWidgetItem* item = m_samples->itemAt(at))
            RunSideMenu(item->row(), item->column(), m_samples->viewport()->mapToGlobal(at));
    });
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabs, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu;
        const bool bom = m_model.kind == PartConverterKind::Bom;
        QAction* add = menu.addAction(bom ? QStringLiteral("Add Format") : QStringLiteral("Add Centroid Format"));
        // Pin formats belong to centroid converters, so for a BOM the action does not exist and
        // the pointer stays null.
        QAction* pin = bom ? nullptr : menu.addAction(QStringLiteral("Add Pin Format"));
        QAction* del = menu.addAction(QStringLiteral("Delete Format"));
        const QAction* chosen = menu.exec(m_tabs->mapToGlobal(at));
        // Closing the menu without a choice returns null, which would equal the null pin action of
        // a BOM editor; hence the test of pin before the comparison. Deleting needs a tab under
        // the mouse and at least two formats, so one remains.
        if (chosen == add || (pin && chosen == pin)) {
            m_model.AddFormat(chosen == pin);
            m_tabs->addTab(m_tabs->tabText(0).section(QLatin1Char(' '), 0, -2) + QStringLiteral(" %1").arg(m_tabs->count() + 1));
        } else if (chosen == del && m_model.formats.size() > 1 && m_tabs->tabAt(at) >= 0) {
            // The format goes before its tab, because removeTab can change the current tab and so
            // run Refresh, which must already find the shorter list.
            m_model.DeleteFormat(m_tabs->tabAt(at));
            m_tabs->removeTab(m_tabs->count() - 1);
        }
        Refresh();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Closing the file dialog without a name leaves the editor open with its settings untouched.
    connect(save, &QPushButton::clicked, this, [this] {
        const auto filter = BuildFileFilter(
            m_model.kind == PartConverterKind::Bom ? "BOM Converter Rule Files" : "Centroid Converter Rule Files", "acr");
        if (auto chosen = RunFileDialog("Save ACR File", m_folder, filter, m_file, "acr", kFileDialogSave))
            SaveTo(*chosen);
    });
    // The first conversion fills both tables, so that the sizeHint() taken below is that of the
    // finished content.
    Refresh();

    // The stored place when it gives at least a position; a missing or zero size keeps ours.
    const auto [section, key] = PlaceSetting(model.kind);
    int left = 0, top = 0, width = 0, height = 0;
    const std::string place = AppSettings().GetString(section, key);
    // sscanf returns how many numbers it read. Text with fewer than two leaves the geometry alone.
    if (std::sscanf(place.c_str(), "%d %d %d %d", &left, &top, &width, &height) >= 2) {
        const QSize own = sizeHint();
        setGeometry(left, top, width > 0 ? width : own.width(), height > 0 ? height : own.height());
    }
}

// Runs in a fixed order: controls into the model, conversion of the sample, then the two tables
// from the result. The tables are rebuilt in full each time, so items and pointers to them from
// before the call are no longer valid.
void CPartConverterEditorWindow::Refresh()
{
    // checkedId() is -1 when no button is ticked; the maximum turns that into 0, which is "Spaces
    // & Tabs" here and "Inches" for the units.
    m_model.settings.delimiter = std::max(0, m_delimiter->checkedId());
    m_model.settings.otherDelimiter = m_other->text().toStdString();
    m_model.settings.units = std::max(0, m_units->checkedId());
    m_model.settings.initialLines = m_header->value();
    m_model.settings.comment = m_comment->text().toStdString();
    m_model.fixedWidth = m_fixed->isChecked();
    // The modal format goes with fixed widths alone. Clearing the tick sends toggled, which runs a
    // complete inner Refresh; that one finds the box clear, so the nesting ends there, and the
    // outer call carries on with the same values.
    if (!m_model.fixedWidth && m_modal->isChecked())
        m_modal->setChecked(false);  // comes back here
    m_model.modal = m_modal->isChecked();
    // Delimiters have no use with fixed width columns, so the two sets of controls are enabled in
    // turn: delimiters without fixed widths, the modal box with them.
    for (QAbstractButton* b : m_delimiter->buttons())
        b->setEnabled(!m_model.fixedWidth);
    m_other->setEnabled(!m_model.fixedWidth);
    m_modal->setEnabled(m_model.fixedWidth);
    // Must follow the settings above and precede the tables below, which read the colours and the
    // converted rows.
    m_model.ConvertSample();

    const int current = std::clamp(m_model.current, 0, static_cast<int>(m_model.formats.size()) - 1);
    m_samples->clear();
    if (current >= 0) {
        const CPartLineFormat& format = m_model.formats[static_cast<std::size_t>(current)];
        QStringList titles;
        for (int type : format.columns)
            titles << QString::fromUtf8(m_model.Columns()[static_cast<std::size_t>(type)].title);
        // The rebuild is no user's resize or drag: the natural order again, fixed widths shown.
        QHeaderView* header = m_samples->horizontalHeader();
        // Unblocked, moveSection would hand the rebuild to SyncColumnOrder as a user's drag and
        // queue another Refresh, and resizeSection would write widths back into the format.
        const QSignalBlocker quiet(header);
        m_samples->setColumnCount(static_cast<int>(titles.size()));
        m_samples->setHorizontalHeaderLabels(titles);
        // Puts logical column i at position i, from the left. After a drag that left 1, 2, 0 on
        // screen, the first step moves column 0 to the front and the order is natural again.
        for (int i = 0; i < header->count(); ++i)
            header->moveSection(header->visualIndex(i), i);
        // A width of 10 becomes 80 pixels, the reverse of the division in the resize handler. A
        // width of zero or less keeps the section's present size.
        if (m_model.fixedWidth)
            for (std::size_t col = 0; col < format.widths.size(); ++col)
                if (format.widths[col] > 0)
                    header->resizeSection(static_cast<int>(col), format.widths[col] * 8);
        m_samples->setRowCount(static_cast<int>(m_model.lines.size()));
        for (std::size_t row = 0; row < m_model.lines.size(); ++row) {
            // colours is indexed by the same row as lines and must have an entry for each of them.
            const QColor colour(static_cast<QRgb>(m_model.colours[row]));
            for (std::size_t col = 0; col < format.columns.size(); ++col) {
                std::string text;
                // The cell stays without an item, which also keeps the side menu from opening on
                // it.
                if (!m_model.GetColumnText(m_model.lines[row], static_cast<int>(col), format, text))
                    continue;
                auto* item = new QTableWidgetItem(ConvQ(text));
                item->setForeground(QBrush(colour));
                m_samples->setItem(static_cast<int>(row), static_cast<int>(col), item);
            }
        }
    }

    QStringList titles;
    // The preview has a column for those entries that carry data. The converted rows are placed by
    // index, so their cells have to come in this same order.
    for (const tagPARTCONVCOLUMN& c : m_model.Columns())
        if (c.data)
            titles << QString::fromUtf8(c.title);
    m_preview->clear();
    m_preview->setColumnCount(static_cast<int>(titles.size()));
    m_preview->setHorizontalHeaderLabels(titles);
    m_preview->setRowCount(static_cast<int>(m_model.converted.size()));
    for (std::size_t row = 0; row < m_model.converted.size(); ++row)
        for (std::size_t col = 0; col < m_model.converted[row].size(); ++col)
            m_preview->setItem(static_cast<int>(row), static_cast<int>(col),
                               new QTableWidgetItem(ConvQ(m_model.converted[row][col])));
    m_matched->setText(m_model.kind == PartConverterKind::Bom
                           ? QStringLiteral("Matched BOM Entries:  %1").arg(m_model.converted.size())
                           : QStringLiteral("Matched centroids:  %1").arg(m_model.converted.size()));
}

// Stores the column type with each menu entry and uses -1 for deletion, so the types from
// AddableColumns must not be negative. position counts columns from the left as shown, and may
// equal the column count for a click past the last one.
void CPartConverterEditorWindow::RunColumnMenu(int position, const QPoint& at)
{
    QMenu menu;
    for (const auto& [title, type] : m_model.AddableColumns())
        menu.addAction(ConvQ(title))->setData(type);
    menu.addAction(QStringLiteral("Delete Column"))->setData(-1);
    const QAction* chosen = menu.exec(at);
    // A dismissed menu changes nothing, so no refresh is needed.
    if (!chosen)
        return;
    if (chosen->data().toInt() < 0)
        m_model.DeleteColumn(position);
    else
        m_model.AddColumn(chosen->data().toInt(), position);
    Refresh();
}

// Lets the user say which side a text found in a Side column stands for. It returns without a menu
// when the format or column is out of range, the column is of another type, or the cell is blank.
void CPartConverterEditorWindow::RunSideMenu(int row, int column, const QPoint& at)
{
    if (m_model.current < 0 || m_model.current >= static_cast<int>(m_model.formats.size()))
        return;
    const CPartLineFormat& f = m_model.formats[static_cast<std::size_t>(m_model.current)];
    if (column < 0 || column >= static_cast<int>(f.columns.size()) || f.columns[static_cast<std::size_t>(column)] != m_model.SideType())
        return;
    const std::string text = m_samples->item(row, column)->text().trimmed().toStdString();
    if (text.empty())
        return;
    QMenu menu;
    // The entry carries the index into f.sides rather than its row in the menu, because one kind
    // of side is left out: if entry 0 is skipped, the first row still carries 1.
    for (std::size_t s = 0; s < f.sides.size(); ++s) {
        if (f.sides[s].keyword == "FORMAT_UNDEFINED_SIDE")
            continue;
        QAction* a = menu.addAction(ConvQ(f.sides[s].name));
        a->setData(static_cast<int>(s));
        a->setCheckable(true);
        // The tick shows where the text is assigned at present, by an exact comparison with the
        // trimmed cell text.
        a->setChecked(std::find(f.sides[s].texts.begin(), f.sides[s].texts.end(), text) != f.sides[s].texts.end());
    }
    if (const QAction* chosen = menu.exec(at)) {
        m_model.AssignSideText(text, chosen->data().toInt());
        Refresh();
    }
}

// Saves the converter and closes the window. On failure the message from the model is shown, the
// window stays open, and neither the file name nor the window's place is stored.
bool CPartConverterEditorWindow::SaveTo(const std::string& path)
{
    // Brings the model up to date with the controls before it is written.
    Refresh();
    const std::string failure = m_model.Save(path);
    if (!failure.empty()) {
        ShowMessage(48, "Warning", failure);
        return false;
    }
    const auto slash = path.find_last_of('/');
    // Keeps the name without its folder: "rules/parts.acr" gives "parts.acr", and a path without a
    // slash is kept whole.
    m_saved = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto [section, key] = PlaceSetting(m_model.kind);
    const QRect place = geometry();
    // Written in the order the constructor reads: left, top, width, height. geometry() and
    // setGeometry() both leave out the window frame, so the window does not creep when it is
    // reopened.
    AppSettings().PutString(section, key,
                            std::to_string(place.x()) + " " + std::to_string(place.y()) + " " +
                                std::to_string(place.width()) + " " + std::to_string(place.height()));
    accept();
    return true;
}

// An empty converterFile starts a new converter. A file that raises CConverterFormatError is
// reported and gives an empty name without opening the window; other exceptions pass to the
// caller. The model lives on this stack frame, declared before the window that refers to it.
std::string RunPartConverterEditor(PartConverterKind kind, const std::string& folder, const std::string& converterFile,
                                   const std::string& sampleFile, QWidget* parent,
                                   const std::function<void(CPartConverterEditorWindow&)>& shown)
{
    CPartConverterEditor editor(kind);
    try {
        if (!converterFile.empty())
            editor.ReadConverterFile(JoinPath(folder, converterFile));
    } catch (const CConverterFormatError& e) {
        ShowMessage(48, "Warning", e.what());
        return {};
    }
    // The sample has to be loaded before the widths are fitted to its first line, and both come
    // before the window, whose constructor converts and shows the sample.
    editor.LoadSampleFile(sampleFile);
    editor.FitWidthsToFirstLine();
    CPartConverterEditorWindow window(editor, folder, converterFile, parent);
    // With a callback there is no modal loop: the callback works on the window directly, and the
    // function returns when it does.
    if (shown)
        shown(window);
    else
        window.exec();
    return window.SavedFileName();
}
