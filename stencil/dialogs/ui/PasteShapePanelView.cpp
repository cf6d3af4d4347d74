/*
 * Shows the state of a paste shape panel model as a form, and runs the modal dialogs for copying,
 * deleting and renaming shape sets, for a fixed gap and for justification. Control handlers hand
 * the input to the model and call Changed(), which has Refresh() read the whole state back before
 * the changed callback runs; the widgets therefore hold no state of their own that counts. While
 * Refresh() works, m_filling and signal blockers keep its updates from coming back as user input.
 * The dialogs live on the stack for one exec() and report through their return values, reference
 * arguments or model.
 */
#include "stencil/dialogs/ui/PasteShapePanelView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QHeaderView>
#include <QTreeWidget>
#include <QColor>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <set>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "stencil/ShapeSetDialogs.h"
#include "stencil/StencilShape.h"

namespace {

QString PanelText(const std::string& s) { return QString::fromStdString(s); }

// setText() moves the cursor to the end and drops the undo history, so an edit that already shows
// the text is left alone. Refresh() runs after each change, also for the edits the change did not
// touch.
void PanelSetText(QLineEdit* edit, const std::string& text)
{
    if (edit->text().toStdString() != text)
        edit->setText(PanelText(text));
}

// An unchanged list is kept. A rebuilt one loses its current item, so a caller has to set the
// index after this call, not before.
void PanelFillCombo(QComboBox* combo, const std::vector<std::string>& items)
{
    bool same = combo->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i).toStdString() == items[static_cast<size_t>(i)];
    if (same)
        return;
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(PanelText(item));
}

// A length typed in the design's units, in database units; none when it does not read.
std::optional<int> PanelLength(const QString& text)
{
    // Two steps can fail: the text may not be a number, or the number may not convert to database
    // units. Both give nullopt, which keeps a typed 0 apart from an unreadable text.
    double v = 0;
    if (!ParseNumber(text.toStdString(), v))
        return std::nullopt;
    int out = 0;
    if (!ToDbUnitsChecked(v, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, out))
        return std::nullopt;
    return out;
}

}  // namespace

CPasteShapePanelView::CPasteShapePanelView(CPasteShapePanel& panel, QWidget* parent) : QWidget(parent), m_panel(panel)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Shape Set:"), this), 0, 0);
    m_set = new QComboBox(this);
    top->addWidget(m_set, 0, 1);
    auto* files = new QHBoxLayout;
    for (bool save : {false, true}) {
        auto* button = new QToolButton(this);
        button->setText(save ? QStringLiteral("Save") : QStringLiteral("Load"));
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(BuildFileMenu(save, button));
        files->addWidget(button);
    }
    m_deleteRename = new QPushButton(QStringLiteral("Delete/Rename..."), this);
    files->addWidget(m_deleteRename);
    top->addLayout(files, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Selected Pins Shape Name:"), this), 2, 0);
    m_shape = new QComboBox(this);
    top->addWidget(m_shape, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Shape Type:"), this), 1, 0);
    m_kind = new QComboBox(this);
    for (StencilShapeKind k : PanelKindOrder())
        m_kind->addItem(QString::fromLatin1(GetStencilShapeKindName(k)), k);
    top->addWidget(m_kind, 1, 1);
    root->addLayout(top);

    auto* rows = new QGridLayout;
    rows->addWidget(new QLabel(QStringLiteral("Set Sizes By:"), this), 0, 2);
    // Grid row 0 holds the heading, so panel row r sits in grid row r + 1: row 0 in grid row 1,
    // row 3 in grid row 4. The widgets placed over the rows further down use these grid numbers.
    for (int r = 0; r < kPanelRows; ++r) {
        m_labels[static_cast<size_t>(r)] = new QLabel(this);
        m_edits[static_cast<size_t>(r)] = new QLineEdit(this);
        m_combos[static_cast<size_t>(r)] = new QComboBox(this);
        // The gap row has no item list of its own number; it offers the items of row 2.
        for (const std::string& item : PanelComboItems(r == kPanelGapRow ? 2 : r))
            m_combos[static_cast<size_t>(r)]->addItem(PanelText(item));
        rows->addWidget(m_labels[static_cast<size_t>(r)], r + 1, 0);
        rows->addWidget(m_edits[static_cast<size_t>(r)], r + 1, 1);
        rows->addWidget(m_combos[static_cast<size_t>(r)], r + 1, 2);
        // Fires on Enter and on loss of focus. Refresh() may hide or disable the edit that has the
        // focus, which would fire it in the middle of an update; the m_filling check drops that
        // call. The row number is captured by value because the loop variable is gone by then.
        connect(m_edits[static_cast<size_t>(r)], &QLineEdit::editingFinished, this, [this, r] {
            if (m_filling)
                return;
            m_panel.EditRow(r, m_edits[static_cast<size_t>(r)]->text().toStdString());
            Changed();
        });
        // activated comes from a choice by the user, not from setCurrentIndex(), so Refresh()
        // cannot set it off.
        connect(m_combos[static_cast<size_t>(r)], &QComboBox::activated, this, [this, r](int item) {
            m_panel.ChooseMode(r, item);
            Changed();
        });
    }
    // <Aperture> shows its chooser over row 0; the array kinds their dots over row 3.
    m_aperture = new QComboBox(this);
    m_rotateLabel = new QLabel(QStringLiteral("Rotate Aperture:"), this);
    m_rotate = new QLineEdit(this);
    // The chooser shares its cell with the edit of row 0, and the rotate label and edit share
    // theirs with row 1. Refresh() hides the label and edit of row 0 itself while the aperture is
    // shown, but row 1 disappears just by its own shown flag.
    rows->addWidget(m_aperture, 1, 1);
    rows->addWidget(m_rotateLabel, 2, 0);
    rows->addWidget(m_rotate, 2, 1);
    auto* dots = new QHBoxLayout;
    m_colLabel = new QLabel(QStringLiteral("Col:"), this);
    m_columns = new QLineEdit(this);
    m_rowLabel = new QLabel(QStringLiteral("Row:"), this);
    m_rowsEdit = new QLineEdit(this);
    dots->addWidget(m_colLabel);
    dots->addWidget(m_columns);
    dots->addWidget(m_rowLabel);
    dots->addWidget(m_rowsEdit);
    // Same cell as the edit of row 3, which Refresh() hides while the dots are shown; the label of
    // row 3 stays.
    rows->addLayout(dots, 4, 1);
    root->addLayout(rows);

    // The position in this array is the option's number: SetOption() gets it, Refresh() reads the
    // state from the same position, and the kOpt constants used for the layout index the same
    // widgets. A text moved here without its constant would label the wrong option.
    const char* optionTexts[kPanelOptions] = {"Conform to Original", "Compute Width", "Square Dot",
                                              "Chamfer Corners",     "Reverse Direction", "Odd Rows",
                                              "Even Rows",           "Justify the Replacement Shape to:",
                                              "Window Pane the Replacement Shape", "Diagonal Gap"};
    auto* options = new QGridLayout;
    for (int o = 0; o < kPanelOptions; ++o) {
        m_options[static_cast<size_t>(o)] = new QCheckBox(QString::fromLatin1(optionTexts[o]), this);
        connect(m_options[static_cast<size_t>(o)], &QCheckBox::clicked, this, [this, o](bool on) {
            m_panel.SetOption(o, on);
            Changed();
        });
    }
    m_stagger = new QLabel(QStringLiteral("Stagger Array Row"), this);
    m_corners = new QPushButton(QStringLiteral("Custom Corners..."), this);
    options->addWidget(m_options[kOptConform], 0, 0);
    options->addWidget(m_options[kOptComputeWidth], 0, 1);
    options->addWidget(m_options[kOptChamfer], 1, 0);
    // This option and the next share one cell. Each is shown by its own flag in Refresh(), so they
    // would overlap if the model showed both at once.
    options->addWidget(m_options[kOptReverse], 1, 1);
    options->addWidget(m_options[kOptSquareDot], 1, 1);
    options->addWidget(m_stagger, 2, 0);
    options->addWidget(m_options[kOptOddRows], 2, 1);
    options->addWidget(m_options[kOptEvenRows], 2, 2);
    options->addWidget(m_corners, 0, 2);
    root->addLayout(options);

    auto* justify = new QGridLayout;
    justify->addWidget(m_options[kOptJustify], 0, 0, 1, 2);
    m_inner = new QRadioButton(QStringLiteral("Inner"), this);
    m_outer = new QRadioButton(QStringLiteral("Outer"), this);
    m_offsetButton = new QPushButton(QStringLiteral("Offset:"), this);
    m_offset = new QLineEdit(this);
    m_compute = new QPushButton(QStringLiteral("Compute..."), this);
    justify->addWidget(m_inner, 1, 0);
    justify->addWidget(m_outer, 1, 1);
    justify->addWidget(m_offsetButton, 2, 0);
    justify->addWidget(m_offset, 2, 1);
    justify->addWidget(m_compute, 2, 2);
    root->addLayout(justify);

    auto* pane = new QGridLayout;
    pane->addWidget(m_options[kOptPane], 0, 0, 1, 3);
    pane->addWidget(new QLabel(QStringLiteral("Gap Count - Horizontal:"), this), 1, 0);
    m_gapHorizontal = new QLineEdit(this);
    pane->addWidget(m_gapHorizontal, 1, 1);
    pane->addWidget(new QLabel(QStringLiteral("Vertical:"), this), 1, 2);
    m_gapVertical = new QLineEdit(this);
    pane->addWidget(m_gapVertical, 1, 3);
    pane->addWidget(new QLabel(QStringLiteral("Gap Angle:"), this), 2, 0);
    m_angle = new QLineEdit(this);
    pane->addWidget(m_angle, 2, 1);
    pane->addWidget(m_options[kOptDiagonal], 2, 2);
    root->addLayout(pane);
    root->addStretch(1);

    connect(m_deleteRename, &QPushButton::clicked, this, [this] {
        m_panel.DeleteRename();
        Changed();
    });
    // The set is passed on by its text, the shape further down by its position in the list.
    connect(m_set, &QComboBox::activated, this, [this](int item) {
        m_panel.ChooseShapeSetItem(m_set->itemText(item).toStdString());
        Changed();
    });
    connect(m_shape, &QComboBox::activated, this, [this](int item) {
        m_panel.ChooseShapeItem(item);
        Changed();
    });
    connect(m_kind, &QComboBox::activated, this, [this](int item) {
        // The kind is taken from the item's data, since the list follows PanelKindOrder() and a
        // position there need not equal the kind's value.
        m_panel.ChooseKind(m_kind->itemData(item).toInt());
        Changed();
    });
    connect(m_aperture, &QComboBox::activated, this, [this](int item) {
        m_panel.ChooseAperture(item);
        Changed();
    });
    // Connects a line edit to the model method that takes its text. The edit and the method
    // pointer are captured by value because the connection outlives the constructor, and the
    // m_filling check serves the same end as for the row edits.
    auto edit = [this](QLineEdit* e, void (CPasteShapePanel::*handler)(const std::string&)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, handler] {
            if (m_filling)
                return;
            (m_panel.*handler)(e->text().toStdString());
            Changed();
        });
    };
    edit(m_rotate, &CPasteShapePanel::EditRotateAperture);
    edit(m_columns, &CPasteShapePanel::EditColumns);
    edit(m_rowsEdit, &CPasteShapePanel::EditRows);
    edit(m_offset, &CPasteShapePanel::EditJustifyOffset);
    edit(m_gapHorizontal, &CPasteShapePanel::EditGapAfterHorizontal);
    edit(m_gapVertical, &CPasteShapePanel::EditGapAfterVertical);
    edit(m_angle, &CPasteShapePanel::EditGapAngle);
    connect(m_inner, &QRadioButton::clicked, this, [this] {
        m_panel.SetInner(true);
        Changed();
    });
    connect(m_outer, &QRadioButton::clicked, this, [this] {
        m_panel.SetInner(false);
        Changed();
    });
    // The caption is not changed here; Refresh() takes it from the model's offsetCaption after the
    // toggle.
    connect(m_offsetButton, &QPushButton::clicked, this, [this] {
        m_panel.ToggleOffsetButton();
        Changed();
    });
    connect(m_compute, &QPushButton::clicked, this, [this] {
        ComputePasteJustification(m_panel);
        Changed();
    });
    connect(m_corners, &QPushButton::clicked, this, [this] {
        m_panel.CustomCorners();
        Changed();
    });
    // A right click outside the controls offers saving the edit shape as the new-shape defaults.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* save = new QAction(PanelText(CPasteShapePanel::DefaultsMenuText()), this);
    // Does not go through Changed(), so neither the form nor the changed callback runs after the
    // defaults are saved.
    connect(save, &QAction::triggered, this, [this] { m_panel.SaveShapeDefaults(); });
    addAction(save);
    // Fills the widgets for the first time. Refresh() is called directly, since changed cannot
    // have been assigned yet.
    Refresh();
}

// Builds the pop-up for the Load button (save false) or the Save button (save true); Load has the
// merge entry in addition. The menu belongs to the given parent, while its handlers are bound to
// this panel.
QMenu* CPasteShapePanelView::BuildFileMenu(bool save, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* library = menu->addAction(QStringLiteral("&Footprint Library..."));
    QAction* set = menu->addAction(QStringLiteral("&Shape Set..."));
    connect(library, &QAction::triggered, this, [this, save] {
        // The callback is looked up when the entry is chosen, not when the menu is built. The
        // menus are built in the constructor, so the owner can set the callbacks afterwards; an
        // unset one is skipped.
        if (const auto& run = save ? saveLibrary : loadLibrary)
            run();
        Changed();
    });
    connect(set, &QAction::triggered, this, [this, save] {
        // The form is refreshed whatever the model did, so an abandoned load or save just shows
        // the same state again.
        save ? m_panel.SaveShapeSet() : m_panel.LoadShapeSet();
        Changed();
    });
    if (!save) {
        QAction* merge = menu->addAction(QStringLiteral("&Merge Footprint Library..."));
        connect(merge, &QAction::triggered, this, [this] {
            if (mergeLibrary)
                mergeLibrary();
            Changed();
        });
    }
    return menu;
}

// The form is brought up to date first, so a listener that looks at the widgets sees the new
// state.
void CPasteShapePanelView::Changed()
{
    Refresh();
    if (changed)
        changed();
}

// Copies the model's state into each widget without calling changed. It can be run at any time and
// repeated: texts and lists that already match are not written again.
void CPasteShapePanelView::Refresh()
{
    // Covers the line edits, which have no signal blockers here; their handlers return while it is
    // set. It must stay set until the last widget has been hidden or disabled.
    m_filling = true;
    const PastePanelControls& c = m_panel.Controls();
    {
        const QSignalBlocker block(m_set);
        PanelFillCombo(m_set, ShapeSetChooserItems(m_panel.Library()));
        // Without a working set, or when its name is not in the list, findText's -1 falls back to
        // item 0.
        const int at = m_panel.WorkingSet() ? m_set->findText(PanelText(m_panel.WorkingSet()->name)) : -1;
        m_set->setCurrentIndex(at < 0 ? 0 : at);
    }
    m_deleteRename->setEnabled(ShapeSetButtonsEnabled(m_panel.Library()));
    {
        const QSignalBlocker block(m_shape);
        PanelFillCombo(m_shape, m_panel.Chooser().items);
        // Set after the list was filled, because a refill resets the current item.
        m_shape->setCurrentIndex(m_panel.Chooser().selected);
        // Both the chooser's own flag and the panel's flag must be true.
        m_shape->setEnabled(m_panel.Chooser().enabled && c.shapeChooserEnabled);
    }
    {
        const QSignalBlocker block(m_kind);
        // kindItem is a position in the list, unlike the kind value that the activated handler
        // sends to the model.
        m_kind->setCurrentIndex(c.kindItem);
        m_kind->setEnabled(c.kindEnabled);
    }
    for (int r = 0; r < kPanelRows; ++r) {
        const PastePanelRow& row = c.rows[static_cast<size_t>(r)];
        // Two rows give way to other widgets in the same cells. With the aperture shown, row 0
        // loses label and edit; with the dots shown, row 3 loses its edit and keeps its label,
        // which then stands beside the Col and Row edits.
        const bool hiddenByAperture = c.apertureShown && r == 0;
        const bool hiddenByDots = c.dotsShown && r == 3;
        m_labels[static_cast<size_t>(r)]->setText(PanelText(row.label));
        m_labels[static_cast<size_t>(r)]->setEnabled(row.labelEnabled);
        m_labels[static_cast<size_t>(r)]->setVisible(row.shown && !hiddenByAperture);
        PanelSetText(m_edits[static_cast<size_t>(r)], row.text);
        m_edits[static_cast<size_t>(r)]->setEnabled(row.editEnabled);
        m_edits[static_cast<size_t>(r)]->setVisible(row.shown && !hiddenByAperture && !hiddenByDots);
        const QSignalBlocker block(m_combos[static_cast<size_t>(r)]);
        m_combos[static_cast<size_t>(r)]->setCurrentIndex(row.combo);
        // The combo needs three flags: its own, the row's, and the one for the whole column. It
        // does not follow hiddenByAperture, so the combo of row 0 can stay visible beside the
        // aperture chooser.
        m_combos[static_cast<size_t>(r)]->setVisible(row.comboShown && row.shown && c.setSizesByShown);
        m_combos[static_cast<size_t>(r)]->setEnabled(row.comboEnabled);
    }
    {
        const QSignalBlocker block(m_aperture);
        PanelFillCombo(m_aperture, c.apertureItems);
        m_aperture->setCurrentIndex(c.apertureItem);
    }
    m_aperture->setVisible(c.apertureShown);
    m_rotateLabel->setVisible(c.apertureShown);
    m_rotate->setVisible(c.apertureShown);
    PanelSetText(m_rotate, c.rotateText);
    // The two labels and two edits of the dots share one layout cell and have to appear and vanish
    // together.
    for (QWidget* w : {static_cast<QWidget*>(m_colLabel), static_cast<QWidget*>(m_columns),
                       static_cast<QWidget*>(m_rowLabel), static_cast<QWidget*>(m_rowsEdit)})
        w->setVisible(c.dotsShown);
    PanelSetText(m_columns, c.columnsText);
    PanelSetText(m_rowsEdit, c.rowsText);
    m_stagger->setVisible(c.staggerShown);
    for (int o = 0; o < kPanelOptions; ++o) {
        const PastePanelOption& opt = c.options[static_cast<size_t>(o)];
        QCheckBox* box = m_options[static_cast<size_t>(o)];
        const QSignalBlocker block(box);
        box->setVisible(opt.shown);
        box->setEnabled(opt.enabled);
        box->setChecked(opt.checked);
    }
    m_corners->setVisible(c.customCornersShown);
    {
        // The two buttons exclude each other, so checking one can uncheck the other; both are
        // blocked before either is set.
        const QSignalBlocker a(m_inner), b(m_outer);
        m_inner->setChecked(c.inner);
        m_outer->setChecked(!c.inner);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_inner), static_cast<QWidget*>(m_outer),
                       static_cast<QWidget*>(m_offsetButton), static_cast<QWidget*>(m_offset)})
        w->setEnabled(c.justifyEnabled);
    m_offsetButton->setText(PanelText(c.offsetCaption));
    PanelSetText(m_offset, c.offsetText);
    // Has its own flag and is not tied to justifyEnabled like the four widgets above.
    m_compute->setEnabled(c.computeEnabled);
    PanelSetText(m_gapHorizontal, c.gapAfterHorizontal);
    PanelSetText(m_gapVertical, c.gapAfterVertical);
    PanelSetText(m_angle, c.angleText);
    // The diagonal gap box is not in this list; as an option it got its own enabled flag in the
    // loop above.
    for (QWidget* w : {static_cast<QWidget*>(m_gapHorizontal), static_cast<QWidget*>(m_gapVertical),
                       static_cast<QWidget*>(m_angle)})
        w->setEnabled(c.paneEditsEnabled);
    m_filling = false;
}

// Returns the position of the chosen source set in names together with the new name. Cancel and
// the close box leave the answer empty.
std::optional<std::pair<int, std::string>> CQtPasteCopyShapeSet::Run(const std::vector<std::string>& names,
                                                                    const std::string& initial)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Copy Shape Set"));
    auto* layout = new QGridLayout(&dialog);
    auto* source = new QComboBox(&dialog);
    for (const std::string& n : names)
        source->addItem(PanelText(n));
    // Gives the source to preselect and the name to propose. The name is filled in once and does
    // not follow a later change of the source.
    const std::pair<int, std::string> start = CopyShapeSetStart(names, initial);
    source->setCurrentIndex(start.first);
    auto* name = new QLineEdit(PanelText(start.second), &dialog);
    layout->addWidget(new QLabel(QStringLiteral("Shape Set:"), &dialog), 0, 0);
    layout->addWidget(source, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("New Shape Set Name:"), &dialog), 1, 0);
    layout->addWidget(name, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    layout->addWidget(ok, 2, 0);
    layout->addWidget(cancel, 2, 1);
    std::optional<std::pair<int, std::string>> answer;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        const std::string text = name->text().toStdString();
        // A refused name leaves the dialog open with the text as typed, so the user can correct
        // it.
        if (!AcceptCopyShapeSetName(names, text))
            return;
        // Stored before accept() closes the dialog; exec() blocks until then, which keeps the
        // locals captured by reference alive.
        answer = std::make_pair(source->currentIndex(), text);
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    ok->setDefault(true);
    dialog.exec();
    return answer;
}

// The model takes each selection, rename, sort and deletion mark while the dialog is open, and the
// lists are drawn again from it. True is returned after model.Ok() has been called; on Cancel or
// the close box Ok() is not called and the result is false.
bool CQtPasteShapeSetup::Run(CStencilShapeSetupDialog& model)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Stencil Shape Delete/Rename"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* sets = new QTreeWidget(&dialog);
    sets->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Count"), QStringLiteral("Used")});
    sets->setRootIsDecorated(false);
    auto* setButton = new QPushButton(&dialog);
    auto* label = new QLabel(&dialog);
    auto* shapes = new QTreeWidget(&dialog);
    shapes->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Shape"), QStringLiteral("Used")});
    shapes->setRootIsDecorated(false);
    shapes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* shapeButton = new QPushButton(&dialog);
    layout->addWidget(sets);
    layout->addWidget(setButton);
    layout->addWidget(label);
    layout->addWidget(shapes);
    layout->addWidget(shapeButton);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    int left = 0, top = 0, width = 0, height = 0;
    // A stored position is used even without a usable size. The values 100, 80, 0, 0 move the
    // dialog to (100, 80) and leave its size to the layout.
    if (CStencilShapeSetupDialog::StoredPlace(left, top, width, height)) {
        dialog.move(left, top);
        if (width > 0 && height > 0)
            dialog.resize(width, height);
    }
    // Filling the lists sets off the same signals as the user's clicks. With shapes 1 and 3 to be
    // restored, selecting item 1 would otherwise report {1} to the model as the whole selection,
    // so the handlers return while this is set.
    bool filling = false;
    auto fillRows = [&](QTreeWidget* list, const std::vector<CStencilShapeSetupDialog::Row>& rows) {
        list->clear();
        for (const auto& r : rows) {
            auto* item = new QTreeWidgetItem(list, {PanelText(r.texts[0]), PanelText(r.texts[1]), PanelText(r.texts[2])});
            // Rows marked as deleted stay in the list and turn red, so the mark can be seen and
            // taken back with the same button.
            for (int c = 0; c < 3; ++c)
                item->setForeground(c, r.deleted ? QColor(255, 0, 0) : QColor(0, 0, 0));
        }
    };
    // Kept apart from fill, since a new shape selection changes the buttons but must not rebuild
    // the list the user is selecting in.
    auto buttons = [&] {
        setButton->setText(PanelText(model.SetButtonText()));
        setButton->setEnabled(model.SetButtonEnabled());
        shapeButton->setText(PanelText(model.ShapeButtonText()));
        shapeButton->setEnabled(model.ShapeButtonEnabled());
    };
    // Rebuilds both lists, destroying their items; item pointers taken earlier are invalid
    // afterwards. A negative current row leaves the set list without a current item.
    std::function<void()> fill = [&] {
        filling = true;
        fillRows(sets, model.SetRows());
        if (model.CurrentSetRow() >= 0)
            sets->setCurrentItem(sets->topLevelItem(model.CurrentSetRow()));
        fillRows(shapes, model.ShapeRows());
        // Row numbers that no longer have an item are skipped.
        for (int r : model.SelectedShapes())
            if (QTreeWidgetItem* item = shapes->topLevelItem(r))
                item->setSelected(true);
        label->setText(PanelText(model.ShapesLabel()));
        buttons();
        filling = false;
    };
    QObject::connect(sets, &QTreeWidget::currentItemChanged, &dialog, [&](QTreeWidgetItem* item) {
        if (filling || !item)
            return;
        model.SelectSet(sets->indexOfTopLevelItem(item));
        // fill() deletes the items of the list that is just sending this signal, so it waits for
        // the next turn of the event loop. With the dialog as context, a pending call is dropped
        // when the dialog is destroyed.
        QTimer::singleShot(0, &dialog, [&] { fill(); });
    });
    QObject::connect(shapes, &QTreeWidget::itemSelectionChanged, &dialog, [&] {
        if (filling)
            return;
        // The whole selection is gathered afresh as row numbers, since the signal does not say
        // what changed. With rows 0 and 2 selected the model gets {0, 2}; with none it gets an
        // empty set.
        std::set<int> chosen;
        for (int i = 0; i < shapes->topLevelItemCount(); ++i)
            if (shapes->topLevelItem(i)->isSelected())
                chosen.insert(i);
        model.SelectShapes(std::move(chosen));
        buttons();
    });
    // Shared by both lists; the flag picks which rename the model runs. A cancelled prompt changes
    // nothing.
    auto rename = [&](QTreeWidget* list, QTreeWidgetItem* item, bool set) {
        bool accepted = false;
        const QString text = QInputDialog::getText(&dialog, dialog.windowTitle(), QStringLiteral("Name:"),
                                                   QLineEdit::Normal, item->text(0), &accepted);
        if (!accepted)
            return;
        // The row number has to be read before fill(), which deletes the item.
        const int index = list->indexOfTopLevelItem(item);
        set ? model.RenameSet(index, text.toStdString()) : model.RenameShape(index, text.toStdString());
        fill();
    };
    QObject::connect(sets, &QTreeWidget::itemDoubleClicked, &dialog,
                     [&](QTreeWidgetItem* item) { rename(sets, item, true); });
    QObject::connect(shapes, &QTreeWidget::itemDoubleClicked, &dialog,
                     [&](QTreeWidgetItem* item) { rename(shapes, item, false); });
    QObject::connect(sets->header(), &QHeaderView::sectionClicked, &dialog, [&](int column) {
        model.SortSets(column);
        fill();
    });
    QObject::connect(shapes->header(), &QHeaderView::sectionClicked, &dialog, [&](int column) {
        model.SortShapes(column);
        fill();
    });
    QObject::connect(setButton, &QPushButton::clicked, &dialog, [&] {
        // No row is passed: the model acts on the set it was last told about through SelectSet().
        // fill() then updates the colour of the row as well as the button's text.
        model.ToggleSetDeletion();
        fill();
    });
    QObject::connect(shapeButton, &QPushButton::clicked, &dialog, [&] {
        // Works on the shapes last sent through SelectShapes(), which can be several because the
        // list allows an extended selection.
        model.ToggleShapeDeletion();
        fill();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    fill();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read after exec(): the closed dialog still has the place and size the user left it with, and
    // these go to the model along with the acceptance.
    const QRect g = dialog.geometry();
    model.Ok(g.x(), g.y(), g.width(), g.height());
    return true;
}

// gap goes in as the value to show and comes out in database units, written when OK or Remove
// closes the window. On Cancel it is untouched and the result is kGapCancel. With existing true
// the title changes and Remove can be used.
int CQtPasteGapWindows::RunFixedGap(bool existing, int& gap)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(existing ? QStringLiteral("Set New Fixed Gap") : QStringLiteral("Set Fixed Gap"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QLineEdit(PanelText(FormatCoord(gap)), &dialog);
    layout->addWidget(edit);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto* remove = new QPushButton(QStringLiteral("&Remove"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    remove->setEnabled(existing);
    buttons->addWidget(ok);
    buttons->addWidget(remove);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Starts as Cancel, so the close box and Escape need no handler of their own.
    int answer = kGapCancel;
    // Shared by OK and Remove, so Remove also needs a readable length in the edit and also writes
    // gap.
    auto finish = [&](int result) {
        // A text that is no length keeps the window open.
        const std::optional<int> value = PanelLength(edit->text());
        if (!value) {
            QApplication::beep();
            return;
        }
        gap = *value;
        answer = result;
        dialog.accept();
    };
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { finish(kGapOk); });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] { finish(kGapRemove); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    ok->setDefault(true);
    dialog.exec();
    return answer;
}

// method and spacing are both input and output. They are written together when Compute is pressed
// with a readable length; in any other case the result is false and both keep their values.
bool CQtPasteGapWindows::RunComputeJustification(int& method, int& spacing)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Compute Justification"));
    auto* layout = new QVBoxLayout(&dialog);
    // The array position is the method's number, which the choice below and the reading at the end
    // both rely on. The buttons share the dialog as parent, and so exclude each other.
    QRadioButton* radios[3] = {new QRadioButton(QStringLiteral("Inner Edge to Inner Edge"), &dialog),
                               new QRadioButton(QStringLiteral("Center to Center"), &dialog),
                               new QRadioButton(QStringLiteral("Outer Edge to Outer Edge"), &dialog)};
    for (QRadioButton* r : radios)
        layout->addWidget(r);
    // A method outside 0 to 2 selects the first button: 1 checks Center to Center, 5 or -1 checks
    // Inner Edge to Inner Edge.
    radios[method >= 0 && method <= 2 ? method : 0]->setChecked(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Spacing:"), &dialog));
    auto* edit = new QLineEdit(PanelText(FormatCoord(spacing)), &dialog);
    row->addWidget(edit);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* compute = new QPushButton(QStringLiteral("Compute"), &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    buttons->addWidget(compute);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    bool done = false;
    QObject::connect(compute, &QPushButton::clicked, &dialog, [&] {
        const std::optional<int> value = PanelLength(edit->text());
        // An unreadable spacing beeps and leaves the dialog open, with method and spacing not yet
        // written.
        if (!value) {
            QApplication::beep();
            return;
        }
        // Turns the checked button back into its number: 2 for the third, 1 for the second,
        // otherwise 0.
        method = radios[2]->isChecked() ? 2 : radios[1]->isChecked() ? 1 : 0;
        spacing = *value;
        done = true;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    compute->setDefault(true);
    dialog.exec();
    return done;
}
