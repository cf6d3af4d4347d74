/*
 * Shows the sheet for turning drawn strokes into text, with its character pages, and the modal
 * dialogs that belong to it. The sheet is modeless and its handlers follow one pattern: pass the
 * input to the model, then let Refresh redraw the controls from the model. The modal windows keep
 * a reference to their model and close on OK only if the model agrees. The CQtWindowDialogs
 * methods at the end create these windows, and remember in static variables where the sheet and
 * the string dialog stood.
 */
#include "app/DrawnTextWindow.h"

#include <cmath>
#include <optional>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/ExportNcWindow.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "fab/drawn/CharLearning.h"
#include "fab/drawn/DrawnTextDialogs.h"
#include "fab/drawn/StrDef.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "geom/PointOps.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "shell/DrawnTextCommand.h"

namespace {

QString DtwText(const std::string& s) { return QString::fromStdString(s); }

// The definition flashed at the origin, drawn into a picture of the size: a box about the origin
// of the given size grown by a tenth of its larger side (by 2540 when the size is 0).
QPixmap DtwPreview(const CCharDef* def, CLayerTable& design, const TPt<int>& size, QSize pixels)
{
    // The plain black picture is also the answer for a missing definition and for one that cannot
    // be exploded, so the caller gets a pixmap of the requested size either way.
    QPixmap picture(pixels);
    picture.fill(Qt::black);
    if (!def)
        return picture;
    // The definition is expanded into real items on a temporary layer, which the unique_ptr frees
    // on each return.
    std::unique_ptr<CLayer> layer = NewCharScratchLayer(design);
    if (!def->ExplodeOnto(*layer))
        return picture;
    // A size of 1000 by 500 gives grow 100 and a box of 1200 by 700. In 24 by 24 pixels the scales
    // are 0.02 and about 0.034; the smaller one is taken so that both sides fit, and the character
    // comes out 20 pixels wide. The 2540 also keeps the divisors below from being 0.
    const double grow = size.x == 0 && size.y == 0 ? 2540.0 : std::max(size.x, size.y) / 10.0;
    const double w = size.x + 2 * grow, h = size.y + 2 * grow;
    const double scale = std::min(pixels.width() / w, pixels.height() / h);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the middle of the picture, and the negative y scale turns the axis
    // upward, as Qt's own y grows downward. From here on coordinates and pen widths are in design
    // units.
    p.translate(pixels.width() / 2.0, pixels.height() / 2.0);
    p.scale(scale, -scale);
    const CApertureList* list = design.GetApertureList();
    // The layer keeps the place of the walk itself, so it is reset before the first BrowseNext;
    // null ends the loop.
    layer->ResetBrowser(false);
    for (CDbItem* item = layer->BrowseNext(); item; item = layer->BrowseNext()) {
        const auto* gerber = dynamic_cast<const CDbGerber*>(item);
        const int d = gerber ? gerber->GetDCode() : -1;
        // Items without a D-Code, or a design without an aperture list, get a pen of 1 unit. The
        // lower bound of 1 matters because Qt draws a pen of width 0 one pixel wide at any scale.
        const double pen = list && d >= 0 ? std::max(1, list->GetWidth(d)) : 1.0;
        p.setPen(QPen(item->IsClear() ? Qt::red : Qt::green, pen, Qt::SolidLine, Qt::RoundCap));
        if (item->GetType() == ITEM_ARC) {
            const CBaseArc* a = GetBaseArc(item);
            const double r = a->GetRadius();
            const QRectF box(a->GetCentre().x - r, a->GetCentre().y - r, 2 * r, 2 * r);
            // The start angle is in radians in the design's upward y axis. Qt measures arc angles
            // against a downward y axis, hence the minus signs below: a start straight above the
            // centre is +90 degrees here and is passed as -90.
            const double start = std::atan2(a->GetStart().y - a->GetCentre().y, a->GetStart().x - a->GetCentre().x);
            // The sweep comes in thousandths of a degree, so 90000 is a quarter turn and reaches
            // arcTo as -90.
            const int sweep = SweepTo(a->GetStart(), a->GetEnd(), a->GetCentre(), a->IsClockwise());
            QPainterPath path;
            path.arcMoveTo(box, -start * 180.0 / M_PI);
            path.arcTo(box, -start * 180.0 / M_PI, -sweep / 1000.0);
            p.drawPath(path);
        } else if (const CBaseLine* l = GetBaseLine(item)) {
            // Items that are neither arcs nor lines leave no mark in the preview.
            p.drawLine(QPointF(l->GetStart().x, l->GetStart().y), QPointF(l->GetEnd().x, l->GetEnd().y));
        }
    }
    return picture;
}

}  // namespace

// Takes a pointer to the model, which the handlers test for null before use, as the window can
// outlast its link to the model: CloseDrawnTextSheet detaches it first and deletes it later.
CDrawnTextSheetWindow::CDrawnTextSheetWindow(CDrawToTextDlg& model, QWidget* parent)
    : QDialog(parent), m_model(&model)
{
    setWindowTitle(CDrawToTextDlg::kCaption);
    // On top but not modal, so the main window can be used while the sheet is in view.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setMinimumWidth(480);
    setModal(false);
    m_tabs = new QTabWidget;
    m_tabs->addTab(MakeConversionPage(), "Conversion Control");
    m_tabs->addTab(MakeCharPage(0), "Alphabetic Characters");
    m_tabs->addTab(MakeCharPage(1), "Digits and Symbols");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // Connected after the tabs are added on purpose: adding the first tab already emits
    // currentChanged, and Refresh would then reach into character slots that do not exist yet.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) { Refresh(); });
    // Lets the model hide the sheet and bring it back. Coming back refreshes it, since the model
    // may have changed meanwhile. The lambda captures this window, so it must not run after the
    // window is deleted.
    model.showSheet = [this](bool on) {
        setVisible(on);
        if (on) {
            Refresh();
            raise();
        }
    };
    Refresh();
}

// Dereferences m_model without a test, so callers must have checked it. Page 0 is the alphabetic
// one; any other number gives digits and symbols.
CD2TCharPage& CDrawnTextSheetWindow::Page(int page)
{
    return page == 0 ? m_model->Alphabetic() : m_model->DigitsSymbols();
}

// Widgets are created without a parent and get one when their layout is placed. The two font
// buttons exclude each other because they end up in the same group box.
QWidget* CDrawnTextSheetWindow::MakeConversionPage()
{
    auto* page = new QWidget;
    auto* general = new QGroupBox("General Settings");
    auto* form = new QFormLayout(general);
    m_source = new QLineEdit;
    m_destination = new QLineEdit;
    m_tolerance = new QLineEdit;
    m_rotated = new QCheckBox("Convert rotated text");
    m_mirrored = new QCheckBox("Text is mirrored");
    form->addRow("Source Layer:", m_source);
    form->addRow("Destination Layer:", m_destination);
    form->addRow(m_rotated);
    form->addRow(m_mirrored);
    form->addRow("Tolerance:", m_tolerance);
    auto* sets = new QGroupBox("Character Set Definition");
    auto* setRow = new QHBoxLayout(sets);
    auto* define = new QPushButton("Define...");
    auto* search = new QPushButton("Search...");
    auto* load = new QPushButton("Load...");
    auto* save = new QPushButton("Save...");
    for (QPushButton* b : {define, search, load, save})
        setRow->addWidget(b);
    auto* font = new QGroupBox("Font");
    auto* fontGrid = new QGridLayout(font);
    m_strokeFont = new QRadioButton;
    m_useFont = new QRadioButton("Use font:");
    m_fontName = new QLineEdit;
    m_fontName->setReadOnly(true);
    auto* selectFont = new QPushButton("Select Font...");
    fontGrid->addWidget(m_strokeFont, 0, 0, 1, 3);
    fontGrid->addWidget(m_useFont, 1, 0);
    fontGrid->addWidget(m_fontName, 1, 1);
    fontGrid->addWidget(selectFont, 1, 2);
    auto* process = new QGroupBox("Process");
    auto* processRow = new QHBoxLayout(process);
    m_window = new QCheckBox("Window area to convert");
    m_convert = new QPushButton("Convert");
    auto* close = new QPushButton("Close");
    processRow->addWidget(m_window);
    processRow->addWidget(m_convert);
    processRow->addWidget(close);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* w : {static_cast<QWidget*>(general), static_cast<QWidget*>(sets), static_cast<QWidget*>(font),
                       static_cast<QWidget*>(process)})
        layout->addWidget(w);

    // The number goes to the model as typed, counted from 1 as the user sees it. Refresh then
    // shows the layer the model holds, so a number it did not take is replaced. Text that is not a
    // number is passed as 0.
    connect(m_source, &QLineEdit::editingFinished, this, [this] {
        if (m_model)
            m_model->TakeSourceLayer(m_source->text().toInt());
        Refresh();
    });
    connect(m_destination, &QLineEdit::editingFinished, this, [this] {
        if (m_model)
            m_model->TakeDestinationLayer(m_destination->text().toInt());
        Refresh();
    });
    connect(m_tolerance, &QLineEdit::editingFinished, this, [this] {
        // On a refused tolerance the focus returns to the field, and Refresh puts the model's own
        // value back into it.
        if (m_model && !m_model->TakeTolerance(m_tolerance->text().toStdString()))
            m_tolerance->setFocus();
        Refresh();
    });
    // Common path for buttons that map to a model operation without arguments. The check boxes are
    // taken first because the operation may read them and Refresh rewrites them from the settings.
    // The slots below copy run by value, as this local is gone when they fire.
    const auto run = [this](void (CDrawToTextDlg::*op)()) {
        if (!m_model)
            return;
        TakeFields();
        (m_model->*op)();
        Refresh();
    };
    connect(define, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        TakeFields();
        m_model->OnDefine();
        Refresh();
    });
    connect(search, &QPushButton::clicked, this, [run] { run(&CDrawToTextDlg::OnSearch); });
    connect(load, &QPushButton::clicked, this, [run] { run(&CDrawToTextDlg::OnLoad); });
    connect(save, &QPushButton::clicked, this, [run] { run(&CDrawToTextDlg::OnSave); });
    connect(selectFont, &QPushButton::clicked, this, [run] { run(&CDrawToTextDlg::OnSelectFont); });
    connect(m_convert, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        // The window, rotation, mirror and font choices are stored just before converting, so the
        // conversion sees the boxes as they stand. Refresh tests m_model again after the call.
        TakeFields();
        m_model->OnConvert();
        Refresh();
    });
    // The button goes through the command's own close routine, unlike the close box, which ends in
    // closeEvent.
    connect(close, &QPushButton::clicked, this, [] { CloseDrawnTextDialogByButton(); });
    return page;
}

QWidget* CDrawnTextSheetWindow::MakeCharPage(int page)
{
    auto* widget = new QWidget;
    auto* grid = new QGridLayout(widget);
    // Sized once before the loop, so the references to its slots stay valid while the page is
    // built.
    m_slots[page].resize(CD2TCharPage::kSlots);
    for (int i = 0; i < CD2TCharPage::kSlots; ++i) {
        Slot& s = m_slots[page][static_cast<size_t>(i)];
        s.label = new QLabel;
        s.button = new QPushButton;
        s.button->setMinimumSize(40, 28);
        s.scroll = new QScrollBar(Qt::Vertical);
        // The bar serves as a pair of arrows for stepping through the definitions of one
        // character. The handler looks at the action and does not read the bar's value.
        s.scroll->setRange(-1, 1);
        s.scroll->setValue(0);
        // Slots run downward 13 to a column, and each takes three grid columns: label, button and
        // bar. Slot 15 lands in row 2 with its label in grid column 3, its button in 4 and its bar
        // in 5.
        const int column = (i / 13) * 3, row = i % 13;
        grid->addWidget(s.label, row, column);
        grid->addWidget(s.button, row, column + 1);
        grid->addWidget(s.scroll, row, column + 2);
        connect(s.button, &QPushButton::clicked, this, [this, page, i] { SlotClicked(page, i); });
        connect(s.scroll, &QScrollBar::actionTriggered, this, [this, page, i](int action) {
            if (!m_model)
                return;
            int code = 0;
            // A step or page becomes -1 or 1, a jump to either end -2 or 2. Other actions, such as
            // dragging the slider, are ignored.
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
            case QAbstractSlider::SliderPageStepSub: code = -1; break;
            case QAbstractSlider::SliderSingleStepAdd:
            case QAbstractSlider::SliderPageStepAdd: code = 1; break;
            case QAbstractSlider::SliderToMinimum: code = -2; break;
            case QAbstractSlider::SliderToMaximum: code = 2; break;
            default: return;
            }
            // Scroll tells whether the shown definition changed; without a change the costly
            // redraw of the previews is spared.
            if (Page(page).Scroll(i, code))
                Refresh();
        });
    }
    return widget;
}

// Offers the menu for the definition now shown in the slot. An empty slot has none and gets no
// menu. Dismissing the menu returns null, which matches neither action, so only the refresh
// follows.
void CDrawnTextSheetWindow::SlotClicked(int page, int slot)
{
    if (!m_model)
        return;
    CD2TCharPage& p = Page(page);
    CCharDef* def = const_cast<CCharDef*>(p.ShownDefinition(slot));
    if (!def)
        return;
    QMenu menu(this);
    QAction* change = menu.addAction("Change...");
    QAction* remove = menu.addAction("Delete");
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == change) {
        // The present character is noted because it is needed twice: as the dialog's starting
        // value and to restore the definition afterwards.
        const char before = def->character;
        CD2TCharConfirmDlg dlg(*def);
        dlg.cancelCaption = true;
        dlg.character = before;
        // Any ending other than OK, or OK with the same character, leaves the definition where it
        // is filed.
        if (ShowCharConfirm(dlg) == CD2TCharConfirmDlg::kIdOk && dlg.character != before) {
            // The definition gets its old character back before the move, so Reassigned finds it
            // still under the old one and receives the new one as its argument.
            def->character = before;
            p.Reassigned(slot, dlg.character);
        }
    } else if (chosen == remove) {
        p.DeleteShown(slot);
    }
    Refresh();
}

// Covers just the options that have no handler of their own. Layers and tolerance reach the model
// when their fields are left, and the font name is set by the model. The settings are integers, so
// a box is stored as 1 or 0.
void CDrawnTextSheetWindow::TakeFields()
{
    if (!m_model)
        return;
    m_model->settings.convertRotated = m_rotated->isChecked() ? 1 : 0;
    m_model->settings.convertMirrored = m_mirrored->isChecked() ? 1 : 0;
    m_model->settings.windowArea = m_window->isChecked() ? 1 : 0;
    m_model->settings.useFont = m_useFont->isChecked() ? 1 : 0;
}

// Runs one way, from the model to the controls. Setting texts and boxes here does not come back to
// the model, because editingFinished is not emitted by setText and the boxes have no connected
// slots.
void CDrawnTextSheetWindow::Refresh()
{
    if (!m_model)
        return;
    CDrawToTextDlg& m = *m_model;
    // The model counts layers from 0 and the user from 1: sourceLayer 4 shows as 5.
    m_source->setText(QString::number(m.sourceLayer + 1));
    m_destination->setText(QString::number(m.destinationLayer + 1));
    m_tolerance->setText(DtwText(m.ToleranceText()));
    m_rotated->setChecked(m.settings.convertRotated != 0);
    m_mirrored->setChecked(m.settings.convertMirrored != 0);
    m_window->setChecked(m.settings.windowArea != 0);
    m_strokeFont->setText(DtwText(m.StrokeFontCaption()));
    m_strokeFont->setChecked(m.settings.useFont == 0);
    m_useFont->setChecked(m.settings.useFont != 0);
    m_fontName->setText(DtwText(m.settings.fontName));
    m_convert->setEnabled(m.ConvertEnabled());
    for (int page = 0; page < 2; ++page) {
        CD2TCharPage& p = Page(page);
        for (int i = 0; i < CD2TCharPage::kSlots; ++i) {
            Slot& s = m_slots[page][static_cast<size_t>(i)];
            const bool used = p.SlotUsed(i);
            s.label->setVisible(used);
            s.button->setVisible(used);
            s.label->setText(DtwText(p.SlotLabel(i)));
            s.scroll->setVisible(p.ScrollVisible(i));
            // An unused slot counts as 0 without asking the set. The shown index starts at 0, so
            // index 0 of three definitions reads 1/3.
            const int n = used ? m.Set().GetCharDefCount(p.SlotChar(i)) : 0;
            s.button->setText(n == 0 ? QString() : QString("%1/%2").arg(p.ShownIndex(i) + 1).arg(n));
            if (n > 0) {
                // All previews are scaled by the largest character size in the set instead of
                // their own, so that a small character also looks small beside the others.
                s.button->setIcon(QIcon(DtwPreview(p.ShownDefinition(i), m.Set().Design(), m.Set().GetMaxCharSize(),
                                                   QSize(24, 24))));
                s.button->setIconSize(QSize(24, 24));
            } else {
                s.button->setIcon(QIcon());
            }
        }
    }
}

// The window is hidden, not destroyed. The user is asked about saving, but the event is accepted
// whatever the outcome, so this question cannot stop the closing.
void CDrawnTextSheetWindow::closeEvent(QCloseEvent* event)
{
    // the close box keeps the sheet and its character set for the next opening
    if (m_model)
        m_model->AskSave();
    event->accept();
}

// ---- the modal dialogs ----------------------------------------------------------------------

namespace {

// Chooses between manual and automatic identification. The fields apply to the automatic way and
// are greyed for the manual one.
class CCharSetDefWindow final : public QDialog {
public:
    CCharSetDefWindow(CD2TCharSetDefDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowTitle(CD2TCharSetDefDlg::kCaption);
        auto* manual = new QRadioButton("Manual Identification");
        m_auto = new QRadioButton("Automatic Identification");
        (model.automatic ? m_auto : manual)->setChecked(true);
        m_layer = new QLineEdit(QString::number(model.layer + 1));
        m_width = new QLineEdit(DtwText(FormatCoord(model.width)));
        m_height = new QLineEdit(DtwText(FormatCoord(model.height)));
        m_mirrored = new QCheckBox("Text is mirrored");
        m_mirrored->setChecked(model.mirrored);
        auto* form = new QFormLayout;
        form->addRow(manual);
        form->addRow(m_auto);
        form->addRow("Source Layer:", m_layer);
        form->addRow("Width:", m_width);
        form->addRow("Height:", m_height);
        form->addRow(m_mirrored);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        const auto enable = [this] {
            for (QWidget* w : {static_cast<QWidget*>(m_layer), static_cast<QWidget*>(m_width),
                               static_cast<QWidget*>(m_height), static_cast<QWidget*>(m_mirrored)})
                w->setEnabled(m_auto->isChecked());
        };
        // Run once by hand, as the starting choice was set before the signal was connected.
        enable();
        connect(m_auto, &QRadioButton::toggled, this, enable);
        connect(m_layer, &QLineEdit::editingFinished, this, [this] {
            // A refused layer is replaced by the one the model still holds, again shown counted
            // from 1.
            if (!m_model.TakeLayer(m_layer->text().toInt()))
                m_layer->setText(QString::number(m_model.layer + 1));
        });
        // QDialog::accept is virtual, so this connection reaches the override below and with it
        // the model's check.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    void accept() override
    {
        // Both flags are stored before OnOk and stay stored if it refuses the sizes and the dialog
        // remains open. The layer is not read here, since its field hands it over when editing
        // ends.
        m_model.automatic = m_auto->isChecked();
        m_model.mirrored = m_mirrored->isChecked();
        if (m_model.OnOk(m_width->text().toStdString(), m_height->text().toStdString()))
            QDialog::accept();
    }

private:
    CD2TCharSetDefDlg& m_model;
    QRadioButton* m_auto = nullptr;
    QLineEdit* m_layer = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QCheckBox* m_mirrored = nullptr;
};

// Edits height, spacing and font choice. Width and stroke width can be edited just when the model
// says so for the selected font.
class CFontDefWindow final : public QDialog {
public:
    CFontDefWindow(CD2TFontDefDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowTitle(CD2TFontDefDlg::kCaption);
        m_height = new QLineEdit(DtwText(FormatCoord(model.height)));
        m_width = new QLineEdit(DtwText(FormatCoord(model.width)));
        m_stroke = new QLineEdit(DtwText(FormatCoord(model.strokeWidth)));
        m_slant = new QLineEdit(QString::number(model.slant));
        m_line = new QLineEdit(QString::asprintf("%.2lf", model.lineSpacing));
        m_chars = new QLineEdit(QString::asprintf("%.2lf", model.charSpacing));
        m_font = new QComboBox;
        for (const std::string& f : model.fonts)
            m_font->addItem(DtwText(f));
        m_font->setCurrentIndex(model.selected);
        auto* form = new QFormLayout;
        form->addRow("Height:", m_height);
        form->addRow("Width:", m_width);
        form->addRow("Stroke Width:", m_stroke);
        form->addRow("Slant:", m_slant);
        form->addRow("Line Spacing:", m_line);
        form->addRow("Char Spacing:", m_chars);
        form->addRow("Font", m_font);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
        // The selection must reach the model before it is asked about the stroke controls,
        // otherwise the answer would be for the previous font. With an empty font list the index
        // passed is -1.
        const auto enable = [this] {
            m_model.Select(m_font->currentIndex());
            m_width->setEnabled(m_model.StrokeControlsEnabled());
            m_stroke->setEnabled(m_model.StrokeControlsEnabled());
        };
        enable();
        connect(m_font, &QComboBox::currentIndexChanged, this, enable);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    void accept() override
    {
        // The six texts go to the model unparsed, and the model decides whether they are
        // acceptable. A false answer leaves the dialog open with the entries intact.
        m_model.Select(m_font->currentIndex());
        if (m_model.OnOk(m_height->text().toStdString(), m_width->text().toStdString(), m_stroke->text().toStdString(),
                         m_slant->text().toStdString(), m_line->text().toStdString(), m_chars->text().toStdString()))
            QDialog::accept();
    }

private:
    CD2TFontDefDlg& m_model;
    QLineEdit *m_height, *m_width, *m_stroke, *m_slant, *m_line, *m_chars;
    QComboBox* m_font;
};

// Asks which character a drawn shape stands for, letting the user mirror, rotate or flip it. It
// ends with the model's result codes instead of Accepted, so callers compare with kIdOk and the
// others.
class CCharConfirmWindow final : public QDialog {
public:
    CCharConfirmWindow(CD2TCharConfirmDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowTitle(CD2TCharConfirmDlg::kCaption);
        // A blank stands for a character not yet known and is shown as an empty field, ready for
        // typing.
        m_char = new QLineEdit(model.character == ' ' ? QString() : QString(QChar(model.character)));
        m_mirror = new QCheckBox("Mirror");
        m_mirror->setChecked(model.mirror);
        m_rotate = new QCheckBox("Rotate");
        m_rotate->setChecked(model.rotate);
        m_angle = new QLineEdit(QString::number(model.angle));
        auto* flip = new QPushButton("Flip");
        auto* ok = new QPushButton("OK");
        auto* second = new QPushButton(model.SecondButtonText());
        auto* abort = new QPushButton("Abort");
        abort->setVisible(model.showAbort);
        auto* form = new QFormLayout;
        form->addRow("Character:", m_char);
        m_preview = new QLabel;
        m_preview->setFrameShape(QFrame::Box);
        form->addRow("Drawn:", m_preview);
        Redraw();
        auto* row = new QHBoxLayout;
        row->addWidget(m_mirror);
        row->addWidget(m_rotate);
        row->addWidget(m_angle);
        row->addWidget(flip);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(ok);
        buttons->addWidget(second);
        buttons->addWidget(abort);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addLayout(row);
        layout->addLayout(buttons);
        // The boxes listen to clicked, not toggled, so setting them from code, as Flip does with
        // Rotate, does not run the model's operation a second time.
        connect(m_mirror, &QCheckBox::clicked, this, [this](bool on) {
            m_model.OnMirror(on);
            Redraw();
        });
        connect(m_rotate, &QCheckBox::clicked, this, [this](bool on) {
            // The model receives the typed angle and may settle on another, so the field is filled
            // again from the model before the redraw.
            m_model.OnRotate(on, m_angle->text().toInt());
            m_angle->setText(QString::number(m_model.angle));
            Redraw();
        });
        connect(m_angle, &QLineEdit::editingFinished, this, [this] {
            m_angle->setText(QString::number(m_model.OnAngleEdited(m_angle->text().toInt())));
            Redraw();
        });
        // A flip can change the rotation as well, so the box and the angle are read back from the
        // model.
        connect(flip, &QPushButton::clicked, this, [this] {
            m_model.OnFlip();
            m_rotate->setChecked(m_model.rotate);
            m_angle->setText(QString::number(m_model.angle));
            Redraw();
        });
        connect(ok, &QPushButton::clicked, this, [this] {
            // A refused entry keeps the dialog open; the other two buttons end it without
            // consulting the model.
            if (m_model.OnOk(m_char->text().toStdString()))
                done(CD2TCharConfirmDlg::kIdOk);
        });
        connect(second, &QPushButton::clicked, this, [this] { done(CD2TCharConfirmDlg::kIdIgnore); });
        connect(abort, &QPushButton::clicked, this, [this] { done(CD2TCharConfirmDlg::kIdAbort); });
    }

private:
    // Draws from the definition as the model has it now, so handlers must change the model first.
    // The scale follows this character's own size, unlike the sheet's icons.
    void Redraw()
    {
        CCharDef& def = m_model.Definition();
        m_preview->setPixmap(DtwPreview(&def, def.Design(), def.GetSize(), QSize(120, 120)));
    }
    CD2TCharConfirmDlg& m_model;
    QLabel* m_preview = nullptr;
    QLineEdit* m_char;
    QCheckBox* m_mirror;
    QCheckBox* m_rotate;
    QLineEdit* m_angle;
};

// Lets the user correct a recognised string, split it, or abort. OK, Abort and Escape end with
// different codes, so the caller can tell them apart.
class CStrConfirmWindow final : public QDialog {
public:
    CStrConfirmWindow(CD2TStrConfirmDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setWindowTitle(CD2TStrConfirmDlg::kCaption);
        m_edit = new QPlainTextEdit(DtwText(model.edited));
        m_auto = new QCheckBox(CD2TStrConfirmDlg::kSplitAutomatically);
        m_auto->setChecked(model.splitAutomatically);
        auto* split = new QPushButton(CD2TStrConfirmDlg::kSplitButton);
        auto* ok = new QPushButton("&OK");
        auto* abort = new QPushButton("Abort");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(CD2TStrConfirmDlg::kLabel));
        layout->addWidget(m_edit);
        layout->addWidget(m_auto);
        auto* row = new QHBoxLayout;
        row->addWidget(split);
        row->addWidget(ok);
        row->addWidget(abort);
        layout->addLayout(row);
        connect(split, &QPushButton::clicked, this, [this] {
            m_model.OnSplit();
            m_edit->setPlainText(DtwText(m_model.edited));
        });
        connect(ok, &QPushButton::clicked, this, [this] {
            // The edited text is handed over before OnOk judges it. On refusal the editor shows
            // the model's text again, which may differ from what was typed.
            m_model.edited = m_edit->toPlainText().toStdString();
            if (m_model.OnOk()) {
                // The splitting choice is kept only on an accepted OK; Abort and Escape leave the
                // model's old setting.
                m_model.splitAutomatically = m_auto->isChecked();
                done(CD2TStrConfirmDlg::kIdOk);
            } else {
                m_edit->setPlainText(DtwText(m_model.edited));
            }
        });
        connect(abort, &QPushButton::clicked, this, [this] { done(CD2TStrConfirmDlg::kIdAbort); });
    }
    // Escape and the close box both arrive at reject, and without this override they would return
    // QDialog's plain 0.
    void reject() override { done(CD2TStrConfirmDlg::kIdEscape); }

private:
    CD2TStrConfirmDlg& m_model;
    QPlainTextEdit* m_edit;
    QCheckBox* m_auto;
};

}  // namespace

// ---- the commands' side -----------------------------------------------------------------------

namespace {

// Where the sheet was when it last closed; unset until then (the first opening sits 10 pixels in
// from the main window's top-left corner).
std::optional<QPoint>& DtwSheetPlace()
{
    static std::optional<QPoint> place;
    return place;
}

}  // namespace

// The window is made on the first call and reused until CloseDrawnTextSheet clears m_drawnText.
// While it exists the sheet argument is not looked at, so another model needs a close first.
void CQtWindowDialogs::OpenDrawnTextSheet(CDrawToTextDlg& sheet)
{
    if (!m_drawnText) {
        auto* view = new CDrawnTextSheetWindow(sheet, m_parent);
        if (DtwSheetPlace())
            view->move(*DtwSheetPlace());
        else if (m_parent)
            view->move(m_parent->frameGeometry().topLeft() + QPoint(10, 10));
        m_drawnText = view;
    }
    // Also brings back a sheet hidden by its close box, with its tabs as they were left.
    m_drawnText->show();
    m_drawnText->raise();
    m_drawnText->activateWindow();
}

// Does nothing harmful when no sheet is open, as the cast of null gives null. The position is read
// while the window still stands; then it is detached before hiding, so that late events find no
// model.
void CQtWindowDialogs::CloseDrawnTextSheet()
{
    if (auto* view = dynamic_cast<CDrawnTextSheetWindow*>(m_drawnText)) {
        DtwSheetPlace() = view->pos();
        view->Detach();
        view->hide();
        // Deletion waits for the event loop, because the call may come from a slot of the sheet
        // itself that is still running.
        view->deleteLater();
    }
    m_drawnText = nullptr;
}

bool CQtWindowDialogs::ShowCharSetDefinition(CD2TCharSetDefDlg& dialog)
{
    CCharSetDefWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

bool CQtWindowDialogs::ShowFontDefinition(CD2TFontDefDlg& dialog)
{
    CFontDefWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}

// Escape here returns QDialog's Rejected, as CCharConfirmWindow does not override reject.
int CQtWindowDialogs::ShowCharConfirmation(CD2TCharConfirmDlg& dialog)
{
    CCharConfirmWindow window(dialog, m_parent);
    return window.exec();
}

int CQtWindowDialogs::ShowStringValidation(CD2TStrConfirmDlg& dialog)
{
    // Where it was last closed with OK; the first time 20 pixels in from the parent's corner.
    static std::optional<QPoint> place;
    CStrConfirmWindow window(dialog, m_parent);
    if (place)
        window.move(*place);
    else if (m_parent)
        window.move(m_parent->frameGeometry().topLeft() + QPoint(20, 20));
    // The window still exists after exec, so its position can be read. Abort and Escape leave the
    // remembered place unchanged.
    const int end = window.exec();
    if (end == CD2TStrConfirmDlg::kIdOk)
        place = window.pos();
    return end;
}
