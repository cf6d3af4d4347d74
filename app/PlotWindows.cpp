/*
 * Runs the HPGL and PostScript export dialogs and the pen setup dialog over models owned by the
 * caller. CPlotWindowBase builds the shared fields from the model's working copy, and each derived
 * window adds its own groups to the same layout. On OK, Confirm() calls the derived Read(), which
 * starts with ReadCommon(), and then Apply() decides whether the window may close. The pen window
 * works differently: it writes to its model while the user moves between layers, and SetupPens()
 * applies that model only after OK.
 */
#include "app/PlotWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/ExportNcWindow.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/HpglWriter.h"
#include "io/export/plot/PlotDialogs.h"
#include "layers/LayerTable.h"
#include "view/ViewWindow.h"

namespace {

constexpr int kPlotPathLength = 260;

QString PlotQText(const std::string& text) { return QString::fromStdString(text); }

std::string PlotStdText(const QLineEdit& edit) { return edit.text().toStdString(); }

// Rewrites a length edit rounded when it loses the focus.
class CLengthFocusFilter final : public QObject {
public:
    using QObject::QObject;
    // The text is replaced before the edit itself sees the focus loss. Returning false lets the
    // event go on, so the edit still does its own focus handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                edit->setText(PlotQText(NormalizePlotLength(PlotStdText(*edit))));
        return false;
    }
};

// The edits are created as children of the dialog; adding them to the group's form makes them
// children of the group.
QGroupBox* PairGroup(const QString& title, QLineEdit* x, QLineEdit* y, QWidget* parent)
{
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("X:"), x);
    form->addRow(QStringLiteral("Y:"), y);
    return group;
}

}  // namespace

// The four check boxes are created and set here but put in no layout, because each derived window
// places them in groups of its own. A derived constructor must add all of them, or they would lie
// unplaced over the window.
CPlotWindowBase::CPlotWindowBase(CPlotDialogModel& model, const char* title, const char* browseTitle, bool postScript,
                                 QWidget* parent)
    : QDialog(parent), m_model(model)
{
    setWindowTitle(QString::fromLatin1(title));
    const tagPLOT& work = m_model.work;
    m_file = new QLineEdit(PlotQText(work.OutFile), this);
    // A PostScript path may have one character less: 259 against 260 for HPGL.
    m_file->setMaxLength(kPlotPathLength - (postScript ? 1 : 0));
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    m_scale = LengthEdit(PlotQText(PlotScaleText(work.Scale)));
    m_mediaX = LengthEdit(PlotQText(PlotLengthText(work.MediaWidth)));
    m_mediaY = LengthEdit(PlotQText(PlotLengthText(work.MediaHeight)));
    m_offsetX = LengthEdit(PlotQText(PlotLengthText(work.OffsetX)));
    m_offsetY = LengthEdit(PlotQText(PlotLengthText(work.OffsetY)));
    m_rotate = new QCheckBox(QStringLiteral("Rotate"), this);
    m_rotate->setChecked(work.Rotate != 0);
    m_padsOnly = new QCheckBox(QStringLiteral("Pads Only"), this);
    m_padsOnly->setChecked(work.PadsOnly != 0);
    m_batch = new QCheckBox(QStringLiteral("Batch Mode"), this);
    m_batch->setChecked(m_model.batch);
    m_border = new QCheckBox(QStringLiteral("Add Border"), this);
    m_border->setChecked(m_model.AddBorder());

    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Output File:"), this));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(new QLabel(QStringLiteral("Scale:"), this));
    scaleRow->addWidget(m_scale);
    scaleRow->addStretch(1);
    layout->addLayout(scaleRow);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(PairGroup(QStringLiteral("Media Size"), m_mediaX, m_mediaY, this));
    sizes->addWidget(PairGroup(QStringLiteral("Offset"), m_offsetX, m_offsetY, this));
    layout->addLayout(sizes);

    // The title is captured as a bare pointer, so the string must live as long as the window; the
    // derived constructors pass literals. The extension list is looked up at each click, and the
    // edit keeps its text unless the browse call reports success.
    connect(browse, &QPushButton::clicked, this, [this, browseTitle, postScript] {
        std::string path = PlotStdText(*m_file);
        const tagDESIGNENV& env = GetDesignEnv();
        const std::string extensions =
            FirstListItem(env.Extensions.Lists[static_cast<size_t>(postScript ? kExtPostScript : kExtHpgl)]);
        if (BrowseForFile(path, browseTitle, postScript ? FileFilters().PostScript : FileFilters().Hpgl, extensions))
            m_file->setText(PlotQText(path));
    });
}

QLineEdit* CPlotWindowBase::LengthEdit(const QString& text)
{
    auto* edit = new QLineEdit(text, this);
    edit->setMaxLength(79);
    // The filter is a child of the edit it watches, so it is deleted together with it.
    edit->installEventFilter(new CLengthFocusFilter(edit));
    return edit;
}

// The border is left out on purpose of the shared part: the HPGL window stores it together with a
// pen, the PostScript window as a plain flag.
void CPlotWindowBase::ReadCommon()
{
    tagPLOT& work = m_model.work;
    // The edit limits characters, but the converted text is UTF-8 and can be longer in bytes, so
    // the length is cut again here.
    work.OutFile = PlotStdText(*m_file).substr(0, kPlotPathLength);
    work.MediaWidth = PlotLengthFromText(PlotStdText(*m_mediaX));
    work.MediaHeight = PlotLengthFromText(PlotStdText(*m_mediaY));
    work.OffsetX = PlotLengthFromText(PlotStdText(*m_offsetX));
    work.OffsetY = PlotLengthFromText(PlotStdText(*m_offsetY));
    work.Scale = PlotScaleFromText(PlotStdText(*m_scale));
    work.Rotate = m_rotate->isChecked() ? 1 : 0;
    work.PadsOnly = m_padsOnly->isChecked() ? 1 : 0;
    m_model.batch = m_batch->isChecked();
}

// When Apply() refuses, the window stays open with its controls as they were, and the next OK
// reads all of them again into the working copy.
void CPlotWindowBase::Confirm()
{
    Read();
    if (m_model.Apply())
        accept();
}

CExportHpglWindow::CExportHpglWindow(CPlotDialogModel& model, CLayerTable* design, QWidget* parent)
    : CPlotWindowBase(model, "Export HPGL", "Export HPGL Plot Files", false, parent), m_design(design)
{
    // The cast relies on the base constructor having installed a QVBoxLayout; another layout type
    // there would break both derived windows.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* size = new QGroupBox(QStringLiteral("Plot Size"), this);
    auto* sizeRows = new QVBoxLayout(size);
    auto* small = new QRadioButton(QStringLiteral("A / B"), size);
    m_large = new QRadioButton(QStringLiteral("C / D / E"), size);
    sizeRows->addWidget(small);
    sizeRows->addWidget(m_large);
    (m_model.LargeMedia() ? m_large : small)->setChecked(true);
    auto* mode = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeRows = new QVBoxLayout(mode);
    const char* names[3] = {"Sketch", "Outline", "Fill"};
    for (int n = 0; n < 3; ++n) {
        m_modes[n] = new QRadioButton(QString::fromLatin1(names[n]), mode);
        modeRows->addWidget(m_modes[n]);
    }
    // A mode above 2 shows as Fill: mode 5 gives min(5, 2) = 2, the last button.
    m_modes[std::min(m_model.Mode(), 2)]->setChecked(true);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionRows = new QVBoxLayout(options);
    m_interactive = new QCheckBox(QStringLiteral("Interactive"), options);
    m_interactive->setChecked(m_model.Spread());
    for (QCheckBox* box : {m_rotate, m_interactive, m_padsOnly, m_batch})
        optionRows->addWidget(box);
    auto* border = new QGroupBox(QStringLiteral("Border"), this);
    auto* borderRows = new QFormLayout(border);
    m_borderPen = new QLineEdit(QString::number(static_cast<unsigned>(m_model.BorderPen())), border);
    borderRows->addRow(m_border);
    borderRows->addRow(QStringLiteral("Border Pen:"), m_borderPen);
    auto* groups = new QGridLayout;
    groups->addWidget(size, 0, 0);
    groups->addWidget(mode, 0, 1);
    groups->addWidget(options, 1, 0);
    groups->addWidget(border, 1, 1);
    layout->addLayout(groups);
    auto* pens = new QPushButton(QStringLiteral("Setup Pens..."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The action role makes this button neither accept nor reject, so the export window stays open
    // after the pen setup.
    buttons->addButton(pens, QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    connect(pens, &QPushButton::clicked, this, &CExportHpglWindow::SetupPens);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPlotWindowBase::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The default hook runs the real pen window modally and returns true only for OK. It can be
    // replaced, since SetupPens() calls whatever is stored here.
    runPenSetup = [this](CHpglPenSetupModel& pens) {
        CHpglPenSetupWindow window(pens, this);
        return window.exec() == QDialog::Accepted;
    };
}

void CExportHpglWindow::SetupPens()
{
    // Without a design there are no layers to list, and without a hook nothing could run the
    // dialog, so the button does nothing.
    if (!m_design || !runPenSetup)
        return;
    CHpglPenSetupModel pens(*m_design, m_model.work);
    if (runPenSetup(pens))
        pens.Apply();
}

void CExportHpglWindow::Read()
{
    ReadCommon();
    // The first two buttons are tested and everything else counts as Fill, so the order of m_modes
    // must stay Sketch, Outline, Fill.
    m_model.SetMode(m_modes[0]->isChecked() ? kPlotSketch : m_modes[1]->isChecked() ? kPlotOutline : kPlotFill);
    m_model.SetLargeMedia(m_large->isChecked());
    m_model.SetSpread(m_interactive->isChecked());
    // Text with no leading number reads as 0 and "12abc" as 12. The value is limited while still a
    // long, before it is narrowed to int: -5 becomes 0, and anything above 1048576 becomes
    // 1048576.
    const long pen = std::strtol(PlotStdText(*m_borderPen).c_str(), nullptr, 10);
    m_model.SetBorder(m_border->isChecked(), static_cast<int>(std::clamp<long>(pen, 0, 1 << 20)));
}

CExportPostScriptWindow::CExportPostScriptWindow(CPlotDialogModel& model, QWidget* parent)
    : CPlotWindowBase(model, "Export PostScript", "Export PostScript", true, parent)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    auto* mode = new QGroupBox(QStringLiteral("Mode"), this);
    auto* modeRows = new QVBoxLayout(mode);
    auto* sketch = new QRadioButton(QStringLiteral("Sketch"), mode);
    m_fill = new QRadioButton(QStringLiteral("Fill"), mode);
    modeRows->addWidget(sketch);
    modeRows->addWidget(m_fill);
    ((m_model.work.Options & 1u) ? m_fill : sketch)->setChecked(true);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionRows = new QVBoxLayout(options);
    m_fit = new QCheckBox(QStringLiteral("Fit to page"), options);
    // A scale of 0 in the working copy stands for fit to page.
    m_fit->setChecked(m_model.work.Scale == 0);
    m_grey = new QCheckBox(QStringLiteral("Gray Scale"), options);
    m_grey->setChecked(m_model.GreyScale());
    for (QCheckBox* box : {m_fit, m_padsOnly, m_grey, m_rotate, m_border, m_batch})
        optionRows->addWidget(box);
    auto* groups = new QHBoxLayout;
    groups->addWidget(mode);
    groups->addWidget(options);
    layout->addLayout(groups);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPlotWindowBase::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CExportPostScriptWindow::Read()
{
    ReadCommon();
    tagPLOT& work = m_model.work;
    // Bit 0 of the options holds Fill and the other bits are kept: 6 becomes 7 with Fill chosen,
    // and 7 becomes 6 with Sketch.
    work.Options = m_fill->isChecked() ? (work.Options | 1u) : (work.Options & ~1u);
    m_model.SetGreyScale(m_grey->isChecked());
    m_model.work.Border = m_border->isChecked() ? 1 : 0;
    // Fit to page is tied to the scale, which ReadCommon() has just rewritten from the edit, so
    // this call has to come after it.
    m_model.SetFitToPage(m_fit->isChecked());
}

CHpglPenSetupWindow::CHpglPenSetupWindow(CHpglPenSetupModel& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("HPGL Pen Setup"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setFont(QFont(QStringLiteral("Monospace")));
    layout->addWidget(m_list);
    auto* fields = new QFormLayout;
    m_layer = new QLineEdit(this);
    m_flash = new QLineEdit(this);
    m_draw = new QLineEdit(this);
    m_width = new QLineEdit(PlotQText(PlotLengthText(m_model.penWidth)), this);
    m_speed = new QLineEdit(QString::number(m_model.penSpeed), this);
    fields->addRow(QStringLiteral("Layer:"), m_layer);
    fields->addRow(QStringLiteral("Flash Pen"), m_flash);
    fields->addRow(QStringLiteral("Draw Pen"), m_draw);
    fields->addRow(QStringLiteral("Pen Width:"), m_width);
    fields->addRow(QStringLiteral("Pen Speed:"), m_speed);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The first fill happens before any signal is connected, so it cannot trigger the handlers
    // below.
    ShowModel();
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing and refilling the list changes the current row too; m_filling keeps those
        // changes from being taken for a user's choice and from calling ShowModel() again inside
        // itself.
        if (m_filling || row < 0 || static_cast<size_t>(row) >= m_model.Layers().size())
            return;
        // The pens are stored before the selection moves, because SetPens() is given no layer;
        // done later, the old layer's pens would go to the new one.
        StorePens();
        // Layers() holds indexes from 0 while SelectLayer() takes the number shown to the user.
        // With layers {0, 3}, row 1 gives index 3 and selects number 4.
        m_model.SelectLayer(m_model.Layers()[static_cast<size_t>(row)] + 1);
        ShowModel();
    });
    connect(m_layer, &QLineEdit::editingFinished, this, [this] {
        if (m_filling)
            return;
        StorePens();
        // Text that is not a number reads as 0 and fails the range test, and ShowModel() then puts
        // the selected layer's number back.
        const long number = std::strtol(PlotStdText(*m_layer).c_str(), nullptr, 10);
        // A number of no listed layer is refused: the selection stays.
        if (number >= 1 && number <= (1L << 20))
            m_model.SelectLayer(static_cast<int>(number));
        ShowModel();
    });
    for (QLineEdit* pen : {m_flash, m_draw})
        connect(pen, &QLineEdit::editingFinished, this, [this] {
            if (!m_filling)
                StorePens();
            // Showing the model again replaces what was typed with the stored value, and also
            // renews the layer's line in the list.
            ShowModel();
        });
    connect(buttons, &QDialogButtonBox::accepted, this, &CHpglPenSetupWindow::Confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Nothing is stored while no layer is selected, as the empty pen edits would read as 0. Otherwise
// each pen is held to 0 to 9999, so 12000 is stored as 9999.
void CHpglPenSetupWindow::StorePens()
{
    if (m_model.Selected() < 0)
        return;
    const auto pen = [](const QLineEdit& edit) {
        return static_cast<int>(std::clamp<long>(std::strtol(PlotStdText(edit).c_str(), nullptr, 10), 0, 9999));
    };
    m_model.SetPens(pen(*m_flash), pen(*m_draw));
}

// Rebuilds the list and the three layer fields from the model alone, so text not yet stored is
// lost; the handlers call StorePens() first. Pen width and speed are not touched here and keep
// what the user typed.
void CHpglPenSetupWindow::ShowModel()
{
    m_filling = true;
    m_list->clear();
    int current = -1;
    for (size_t row = 0; row < m_model.Layers().size(); ++row) {
        m_list->addItem(PlotQText(m_model.Line(row)));
        if (m_model.Layers()[row] == m_model.Selected())
            current = static_cast<int>(row);
    }
    // When the selected layer is not in the list, current is still -1, which leaves no row chosen.
    m_list->setCurrentRow(current);
    const bool any = m_model.Selected() >= 0;
    m_layer->setText(any ? QString::number(m_model.Selected() + 1) : QString());
    m_flash->setText(any ? QString::number(m_model.FlashPen()) : QString());
    m_draw->setText(any ? QString::number(m_model.DrawPen()) : QString());
    m_filling = false;
}

void CHpglPenSetupWindow::Confirm()
{
    // The pens are stored once more in case an edit has not yet reported its change. Width and
    // speed have no handlers and reach the model only here.
    StorePens();
    m_model.penWidth = PlotLengthFromText(PlotStdText(*m_width));
    m_model.penSpeed =
        static_cast<int>(std::clamp<long>(std::strtol(PlotStdText(*m_speed).c_str(), nullptr, 10), 0, 9999));
    accept();
}

// The layer table is handed over for the pen setup. A true result means that Apply() has already
// accepted the values, since Confirm() is what closes the window with OK.
bool CQtWindowDialogs::ShowExportHpgl(CPlotDialogModel& dialog)
{
    CExportHpglWindow window(dialog, GetLayerTable(), m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowExportPostScript(CPlotDialogModel& dialog)
{
    CExportPostScriptWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
