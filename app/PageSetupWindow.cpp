/*
 * Builds the page setup dialog and carries its values to and from a CPageSetup model. The option
 * boxes come from one table that ties a control id to a caption and a model flag, and boxes are
 * later found by that id as object name. Flags go to the model at each toggle, while the three
 * texts and the border box are read only on OK or Set As Default. The constructor builds the boxes
 * first and loads the model last, because loading looks the boxes up.
 */
#include "app/PageSetupWindow.h"
#include "app/NoScreen.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Named because this box is handled apart from the table's flags, when the model is loaded and
// when it is read.
constexpr int kBorderBox = 109;

struct tagOPTIONBOX {
    int id;
    const char* text;
    std::uint32_t flag;  // 0: the border
};
// Table order is screen order: the boxes fill a column of five rows, then the next column.
// "Window" at index 7 lands in row 7 % 5 = 2, column 7 / 5 = 1.
constexpr tagOPTIONBOX kBoxes[] = {
    {kBorderBox, "Add Border", 0},        {103, "Overlay", kPrintOverlay},   {112, "Batch Mode", kPrintBatch},
    {111, "Print Background", kPrintBackground}, {101, "Color/Grayscale", kPrintColor}, {102, "Sketch", kPrintSketch},
    {110, "Fit to page", kPrintFitToPage}, {107, "Window", kPrintWindow},     {113, "Center", kPrintCenter},
    {1396, "Screen", kPrintScreen},
};

QLineEdit* Edit(QWidget* parent, const char* id, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(id));
    e->setMaxLength(maxLength);
    return e;
}

}  // namespace

CPageSetupWindow::CPageSetupWindow(CPageSetup& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Page Setup"));
    auto* column = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    m_scale = Edit(this, "104", 40);
    m_overlap = Edit(this, "105", 40);
    m_borderText = Edit(this, "1923", static_cast<int>(kBorderTextMax));
    fields->addRow(QStringLiteral("Scale:"), m_scale);
    fields->addRow(QStringLiteral("Overlap:"), m_overlap);
    fields->addRow(QStringLiteral("Border Text:"), m_borderText);
    column->addLayout(fields);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* grid = new QGridLayout(options);
    int i = 0;
    for (const tagOPTIONBOX& b : kBoxes) {
        auto* box = new QCheckBox(QString::fromLatin1(b.text), options);
        box->setObjectName(QString::number(b.id));
        grid->addWidget(box, i % 5, i / 5);
        ++i;
        const std::uint32_t flag = b.flag;
        // The border box has no flag and so no handler. ToModel reads its state instead.
        if (flag)
            connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
                // The model goes first, since it decides which other flags change. The loop then
                // corrects the boxes that disagree. Each correction fires this handler again for
                // that box, but it writes the value the model already has, so the chain ends.
                m_model.SetChecked(flag, on);
                // Window and Screen exclude each other.
                for (const tagOPTIONBOX& other : kBoxes)
                    if (other.flag && other.flag != flag)
                        if (QCheckBox* o = Box(other.id); o && o->isChecked() != m_model.Checked(other.flag))
                            o->setChecked(m_model.Checked(other.flag));
            });
    }
    column->addWidget(options);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // ActionRole emits neither accepted nor rejected, so this button needs its own connection and
    // does not close the window.
    QPushButton* setDefault = buttons->addButton(QStringLiteral("Set As Default"), QDialogButtonBox::ActionRole);
    setDefault->setObjectName(QStringLiteral("2057"));
    connect(setDefault, &QPushButton::clicked, this, &CPageSetupWindow::SetAsDefault);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPageSetupWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    FromModel();
}

QCheckBox* CPageSetupWindow::Box(int id) const { return findChild<QCheckBox*>(QString::number(id)); }

void CPageSetupWindow::FromModel()
{
    m_scale->setText(QString::fromStdString(m_model.scaleText));
    m_overlap->setText(QString::fromStdString(m_model.overlapText));
    m_borderText->setText(QString::fromStdString(m_model.borderText));
    for (const tagOPTIONBOX& b : kBoxes)
        if (QCheckBox* box = Box(b.id)) {
            // Without the blocker each setChecked would run the toggled handler and write back to
            // the model while only some boxes are loaded.
            const QSignalBlocker quiet(box);
            box->setChecked(b.flag ? m_model.Checked(b.flag) : m_model.border);
        }
}

// Returns whether the model took the values. The model gets all the fields before it judges them,
// so after a refusal it still holds the refused texts.
bool CPageSetupWindow::ToModel(bool asDefault)
{
    m_model.scaleText = m_scale->text().toStdString();
    m_model.overlapText = m_overlap->text().toStdString();
    m_model.borderText = m_borderText->text().toStdString();
    if (QCheckBox* box = Box(kBorderBox))
        m_model.border = box->isChecked();
    const bool ok = asDefault ? m_model.SetAsDefault() : m_model.Ok();
    // Shows the scale as the model now holds it. After a refusal the typed text stays for the user
    // to correct.
    if (ok)
        m_scale->setText(QString::fromStdString(m_model.scaleText));
    return ok;
}

void CPageSetupWindow::accept()
{
    if (ToModel(false))
        QDialog::accept();
}

// The result is dropped because the window stays open either way.
void CPageSetupWindow::SetAsDefault() { ToModel(true); }

void RunPageSetup(QWidget* parent)
{
    // Without a screen nobody can answer: as Cancel.
    if (RunsWithoutScreen())
        return;
    // The model lives for this call only, so flags toggled before Cancel vanish with it unless Set
    // As Default was used meanwhile.
    CPageSetup model;
    CPageSetupWindow window(model, parent);
    window.exec();
}
