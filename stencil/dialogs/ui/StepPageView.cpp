/*
 * Shows a step page model in Qt widgets and sends the user's actions back to it. The constructor
 * builds the controls, connects them and ends with a first Refresh. A handler passes the new state
 * to the model and, where the page may have changed, calls Changed, which rewrites the widgets
 * through Refresh and then tells the owner through the changed callback. Refresh sets m_filling
 * while it writes, and the handlers of the boxes and edits return at once on that flag, so filling
 * a widget is not taken for user input.
 */
#include "stencil/dialogs/ui/StepPageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString StepText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The model is held by reference and must outlive the view. The widgets belong to their Qt
// parents, so the member pointers are never deleted here.
CStepPageView::CStepPageView(CStepPage& page, QWidget* parent) : QWidget(parent), m_page(page)
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; root->addLayout below makes it part of the widget's layout.
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("Shape Set:"), this), 0, 0);
    m_set = new QComboBox(this);
    boxes->addWidget(m_set, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Step Area Thickness:"), this), 1, 0);
    m_thickness = new QComboBox(this);
    boxes->addWidget(m_thickness, 1, 1);
    m_table = new QPushButton(QStringLiteral("Step Table"), this);
    m_table->setToolTip(QStringLiteral("Invoke the Step Table Thickness Setup dialog"));
    boxes->addWidget(m_table, 1, 2);
    root->addLayout(boxes);

    auto* group = new QGroupBox(QStringLiteral("Clearance From Features:"), this);
    auto* grid = new QGridLayout(group);
    // Both arrays are indexed by option number, so they need an entry for every option up to
    // kStepOptionCount, in the model's order.
    const char* texts[] = {"Paste Shapes:", "Original Pads:", "Part Outline:", "Round Corners:"};
    const char* tips[] = {"Generate step area clearance from paste pads",
                          "Generate step area clearance from electrical pads",
                          "Generate step area clearance from part outline pads", "Round the corners of the step area"};
    for (int o = 0; o < kStepOptionCount; ++o) {
        auto* box = new QCheckBox(QString::fromLatin1(texts[o]), group);
        box->setToolTip(QString::fromLatin1(tips[o]));
        auto* edit = new QLineEdit(group);
        m_options[static_cast<size_t>(o)] = box;
        m_values[static_cast<size_t>(o)] = edit;
        // The round option goes to row 4 instead of its own index, which leaves row 3 free for
        // "Conform to Outline"; "Selected Pin Steps" follows in row 5.
        const int row = o == kStepOptRound ? 4 : o;
        grid->addWidget(box, row, 0);
        if (o == kStepOptRound)
            grid->addWidget(new QLabel(QStringLiteral("Radius:"), group), row, 1);
        grid->addWidget(edit, row, 2);
        // The option number is captured by value, because the loop variable is gone when the
        // signal arrives.
        connect(box, &QCheckBox::toggled, this, [this, o](bool on) {
            if (m_filling)
                return;
            m_page.CheckOption(o, on);
            Changed();
        });
        // The signal comes on Return or loss of focus, not on each key, so the model gets a
        // finished text and Refresh does not rewrite the field while the user types. The guard
        // matters here too: disabling a focused edit in Refresh takes its focus away, which can
        // raise this signal.
        connect(edit, &QLineEdit::editingFinished, this, [this, o, edit] {
            if (m_filling)
                return;
            m_page.EditValue(o, edit->text().toStdString());
            Changed();
        });
    }
    m_conform = new QCheckBox(QStringLiteral("Conform to Outline"), group);
    m_conform->setToolTip(QStringLiteral("Step area to conform to the part outline"));
    grid->addWidget(m_conform, 3, 0);
    m_pinSteps = new QCheckBox(QStringLiteral("Selected Pin Steps"), group);
    m_pinSteps->setToolTip(QStringLiteral("Separate step areas generated for each pin"));
    grid->addWidget(m_pinSteps, 5, 0);
    root->addWidget(group);

    auto* buttons = new QHBoxLayout;
    m_import = new QPushButton(QStringLiteral("Import Step"), this);
    m_import->setToolTip(QStringLiteral("Import step areas associated with a part instance"));
    buttons->addWidget(m_import);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setToolTip(QStringLiteral("Create step area using the current settings"));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_default = new QPushButton(QStringLiteral("Set As Default"), this);
    m_default->setToolTip(QStringLiteral("Save the current settings as the default settings"));
    buttons->addWidget(m_apply);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_default);
    root->addLayout(buttons);

    // The model gets the row, not the item's data, so the rows must keep the order of the model's
    // entries. Clearing and refilling the box raises this signal as well, with -1 on the clear;
    // without the guard Refresh would change the selection and call itself again.
    connect(m_set, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        m_page.SelectShapeSet(index);
        Changed();
    });
    connect(m_thickness, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling)
            return;
        m_page.SelectThickness(index);
        Changed();
    });
    connect(m_conform, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_page.CheckConform(on);
        Changed();
    });
    connect(m_pinSteps, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_page.CheckPinSteps(on);
        Changed();
    });
    // A button's click does not arise from Refresh, so the button handlers need no m_filling test.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_page.Apply();
        Changed();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_page.Delete();
        Changed();
    });
    // Nothing is shown again here, unlike after Apply and Delete.
    connect(m_default, &QPushButton::clicked, this, [this] { m_page.SetAsDefault(); });
    // The widgets and the owner are updated only when the model reports true; the step table
    // button works the same way.
    connect(m_import, &QPushButton::clicked, this, [this] {
        if (m_page.ImportStep())
            Changed();
    });
    connect(m_table, &QPushButton::clicked, this, [this] {
        if (m_page.RunStepTable())
            Changed();
    });
    Refresh();
}

// The widgets are brought up to date first, so a listener that reads them sees the model's new
// state. An empty callback is skipped.
void CStepPageView::Changed()
{
    Refresh();
    if (changed)
        changed();
}

// Can be called from outside after the model was changed elsewhere; it does not call the changed
// callback.
void CStepPageView::Refresh()
{
    m_filling = true;
    m_set->clear();
    for (const StepBoxEntry& e : m_page.ShapeSetEntries())
        m_set->addItem(StepText(e.text), e.data);
    m_set->setCurrentIndex(m_page.ShapeSetSelection());
    m_thickness->clear();
    for (const StepBoxEntry& e : m_page.ThicknessEntries())
        m_thickness->addItem(StepText(e.text), e.data);
    m_thickness->setCurrentIndex(m_page.ThicknessSelection());
    const bool on = m_page.ControlsEnabled();
    m_set->setEnabled(on);
    m_thickness->setEnabled(on);
    m_table->setEnabled(on);
    m_default->setEnabled(on);
    // Import needs a current footprint besides the page being enabled.
    m_import->setEnabled(on && m_page.CurrentFootPrint() != nullptr);
    for (int o = 0; o < kStepOptionCount; ++o) {
        const StepOptionControl& c = m_page.Option(o);
        m_options[static_cast<size_t>(o)]->setChecked(c.checked);
        m_options[static_cast<size_t>(o)]->setEnabled(on && c.enabled);
        m_values[static_cast<size_t>(o)]->setText(StepText(c.text));
        // The value field has its own enable state, apart from that of its check box.
        m_values[static_cast<size_t>(o)]->setEnabled(on && c.editEnabled);
    }
    // From here on the model's own answers decide alone; they are not combined with the page-wide
    // flag.
    m_conform->setEnabled(m_page.ConformEnabled());
    m_conform->setChecked(m_page.ConformChecked());
    m_pinSteps->setEnabled(m_page.PinStepsEnabled());
    m_pinSteps->setChecked(m_page.PinStepsChecked());
    m_apply->setEnabled(m_page.ApplyEnabled());
    m_delete->setEnabled(m_page.DeleteEnabled());
    // Must be reached on every path: if the flag stayed set, the boxes and edits would ignore the
    // user.
    m_filling = false;
}
