/*
 * Shows the quick-convert model as a modal dialog with a live preview. The constructor builds the
 * widgets and wires their signals; a user's change is passed to the model first, and Follow then
 * reads the model back into the widgets and asks for a repaint. The widgets therefore hold no
 * state of their own: what the model makes of an input is what appears. Follow itself sets off
 * widget signals, so it raises m_following while it runs, and the handlers that could be triggered
 * that way return at once.
 */
#include "stencil/dialogs/ui/QuickConvertWindow.h"

#include <string>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "appsvc/Color.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "view/ui/QImageDrawPort.h"

namespace {

// Both directions convert as UTF-8, so text such as layer names outside ASCII survives only if the
// model's strings are UTF-8 too.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Absolute, Percent, Amount as the rows offer them.
constexpr int kModes[3] = {kModAbsolute, kModPercent, kModAmount};

}  // namespace

CQuickConvertPreviewWidget::CQuickConvertPreviewWidget(CQuickConvertDlg& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    // This is only the lower limit; the layout gives the preview the spare height of its column.
    setMinimumSize(120, 120);
}

// The model draws into an off-screen image of the widget's current size, made anew for each paint,
// so a resize needs no extra handling. When PaintPreview returns false the image is dropped and
// the plain green fill stays visible.
void CQuickConvertPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 128, 0));
    // An empty widget has nothing to show, and the image below needs a real width and height.
    if (width() <= 0 || height() <= 0)
        return;
    CQImageDrawPort port(width(), height(), ColorFromIndex(0));
    if (m_model.PaintPreview(port))
        painter.drawImage(0, 0, port.Image());
}

// The model is kept by reference and read during construction, so it must be complete before the
// window is made and live longer than it. Follow may run only after all widgets exist, because it
// dereferences every one of them.
CQuickConvertWindow::CQuickConvertWindow(CQuickConvertDlg& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle(Q(model.Caption()));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left, 1);

    auto* source = new QGridLayout;
    source->addWidget(new QLabel(tr("Source Shape:"), this), 0, 0);
    source->addWidget(new QLabel(Q(model.SourceShapeText()), this), 0, 1);
    source->addWidget(new QLabel(tr("Source Size:"), this), 1, 0);
    source->addWidget(new QLabel(Q(model.SourceSizeText()), this), 1, 1);
    left->addLayout(source);

    m_area = new QCheckBox(tr("Area Percentage:"), this);
    left->addWidget(m_area);
    // toggled also fires when Follow calls setChecked, not just on a click; without the guard that
    // would write the model's own value back and start Follow again inside itself.
    connect(m_area, &QCheckBox::toggled, this, [this](bool on) {
        if (m_following)
            return;
        m_model.SetUseAreaPercentage(on);
        Follow();
    });

    auto* sizes = new QGridLayout;
    sizes->addWidget(new QLabel(tr("Amount"), this), 0, 3);
    sizes->addWidget(new QLabel(tr("Percent"), this), 0, 2);
    sizes->addWidget(new QLabel(tr("Absolute"), this), 0, 4);
    for (int row = 0; row < 4; ++row) {
        auto* label = new QLabel(this);
        auto* edit = new QLineEdit(this);
        m_label[static_cast<size_t>(row)] = label;
        m_edit[static_cast<size_t>(row)] = edit;
        // editingFinished comes on Enter or when the focus leaves, so the model sees a finished
        // entry and not each keystroke.
        connect(edit, &QLineEdit::editingFinished, this, [this, row] { Edited(row); });
        if (row == CQuickConvertDlg::kRowGap)
            continue;  // the gap sits with the window-pane controls
        // Grid row 0 holds the column headings, so row n of the model sits in grid row n + 1.
        sizes->addWidget(label, row + 1, 0);
        sizes->addWidget(edit, row + 1, 1);
    }
    // height and width: all three modes; the corner row: absolute and percent
    for (int row = 0; row < 3; ++row) {
        auto* group = new QWidget(this);
        for (int m = 0; m < 3; ++m) {
            const int mode = kModes[m];
            if (row == CQuickConvertDlg::kRowCorner && mode == kModAmount)
                continue;
            auto* radio = new QRadioButton(group);
            // Adding the grid to the dialog's layout makes the radios of all rows children of the
            // dialog. Auto-exclusive siblings would then form one group, and choosing a mode for
            // the width would clear the one for the height. It would also stop Follow from
            // unchecking a button directly.
            radio->setAutoExclusive(false);
            // The mode constant is the array index, so it must stay within 0 to 2. Combinations
            // that are not offered, such as amount for the corner row, keep a null pointer that
            // Follow has to test for.
            m_mode[static_cast<size_t>(row)][static_cast<size_t>(mode)] = radio;
            sizes->addWidget(radio, row + 1, mode == kModAbsolute ? 4 : mode == kModPercent ? 2 : 3);
            // Without exclusivity a click on the checked radio unchecks it; the Follow at the end
            // of the handler sets it again from the model's mode.
            connect(radio, &QRadioButton::clicked, this, [this, row, mode] {
                if (m_following)
                    return;
                m_model.SetSizeMode(static_cast<CQuickConvertDlg::Row>(row), mode);
                Follow();
            });
        }
    }
    left->addLayout(sizes);

    m_pane = new QCheckBox(tr("Window Pane"), this);
    m_dots = new QCheckBox(tr("Dot Grid"), this);
    auto* patterns = new QHBoxLayout;
    patterns->addWidget(m_pane);
    patterns->addWidget(m_dots);
    left->addLayout(patterns);
    connect(m_pane, &QCheckBox::toggled, this, [this](bool on) {
        if (m_following)
            return;
        m_model.SetWindowPane(on);
        Follow();
    });
    connect(m_dots, &QCheckBox::toggled, this, [this](bool on) {
        if (m_following)
            return;
        m_model.SetDotGrid(on);
        Follow();
    });

    m_paneBox = new QWidget(this);
    auto* pane = new QGridLayout(m_paneBox);
    // The gap's label and edit were created with the dialog as parent; adding them here moves them
    // into the pane box, so they are shown and hidden with it.
    pane->addWidget(m_label[CQuickConvertDlg::kRowGap], 0, 0);
    pane->addWidget(m_edit[CQuickConvertDlg::kRowGap], 0, 1);
    // The gap has no absolute mode, so that slot of its row stays null.
    for (int mode : {kModAmount, kModPercent}) {
        auto* radio = new QRadioButton(mode == kModAmount ? tr("Amount") : tr("Percent"), m_paneBox);
        radio->setAutoExclusive(false);
        m_mode[CQuickConvertDlg::kRowGap][static_cast<size_t>(mode)] = radio;
        pane->addWidget(radio, 0, mode == kModAmount ? 2 : 3);
        connect(radio, &QRadioButton::clicked, this, [this, mode] {
            if (m_following)
                return;
            m_model.SetSizeMode(CQuickConvertDlg::kRowGap, mode);
            Follow();
        });
    }
    m_hGaps = new QLineEdit(m_paneBox);
    m_vGaps = new QLineEdit(m_paneBox);
    pane->addWidget(new QLabel(tr("Number of Horizontal Gaps:"), m_paneBox), 1, 0);
    pane->addWidget(m_hGaps, 1, 1);
    pane->addWidget(new QLabel(tr("Number of Vertical Gaps:"), m_paneBox), 2, 0);
    pane->addWidget(m_vGaps, 2, 1);
    // The model takes both counts in one call, so finishing either edit sends the text of both.
    for (QLineEdit* e : {m_hGaps, m_vGaps})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (m_following)
                return;
            m_model.SetGaps(S(m_hGaps->text()), S(m_vGaps->text()));
            Follow();
        });
    left->addWidget(m_paneBox);

    m_dotBox = new QWidget(this);
    auto* dots = new QGridLayout(m_dotBox);
    m_dotCol = new QLineEdit(m_dotBox);
    m_dotRow = new QLineEdit(m_dotBox);
    dots->addWidget(new QLabel(tr("Dots per"), m_dotBox), 0, 0);
    dots->addWidget(new QLabel(tr("Col:"), m_dotBox), 0, 1);
    dots->addWidget(m_dotCol, 0, 2);
    dots->addWidget(new QLabel(tr("Row:"), m_dotBox), 0, 3);
    dots->addWidget(m_dotRow, 0, 4);
    connect(m_dotCol, &QLineEdit::editingFinished, this, [this] {
        if (!m_following) {
            m_model.SetDotsPerColumn(S(m_dotCol->text()));
            Follow();
        }
    });
    connect(m_dotRow, &QLineEdit::editingFinished, this, [this] {
        if (!m_following) {
            m_model.SetDotsPerRow(S(m_dotRow->text()));
            Follow();
        }
    });
    m_odd = new QCheckBox(tr("Odd Rows"), m_dotBox);
    m_even = new QCheckBox(tr("Even Rows"), m_dotBox);
    dots->addWidget(new QLabel(tr("Stagger Array Row:"), m_dotBox), 1, 0, 1, 2);
    dots->addWidget(m_odd, 1, 2);
    dots->addWidget(m_even, 1, 3, 1, 2);
    // One handler serves both boxes: the captured flag tells the model which of the two changed,
    // true for odd rows and false for even.
    for (bool odd : {true, false})
        connect(odd ? m_odd : m_even, &QCheckBox::toggled, this, [this, odd](bool on) {
            if (m_following)
                return;
            m_model.SetStagger(odd, on);
            Follow();
        });
    m_areaText = new QLabel(m_dotBox);
    dots->addWidget(new QLabel(tr("Dot Area Percentage:"), m_dotBox), 2, 0, 1, 2);
    dots->addWidget(m_areaText, 2, 2, 1, 3);
    left->addWidget(m_dotBox);

    auto* destination = new QHBoxLayout;
    destination->addWidget(new QLabel(tr("Destination Layer:"), this));
    m_destination = new QLineEdit(this);
    destination->addWidget(m_destination);
    m_drop = new QToolButton(this);
    m_drop->setArrowType(Qt::DownArrow);
    m_drop->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_drop);
    CLayerTable& design = model.Design();
    // The menu is filled once, from the layers valid when the window opens. The entry shows the
    // number counted from 1 but passes the index counted from 0: index 4 reads "5" and the layer's
    // name.
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (!layer || !design.IsValidLayer(n, false))
            continue;
        const QString name = QString::number(n + 1) + QStringLiteral("  ") + Q(layer->LyrName);
        menu->addAction(name, this, [this, n] {
            m_model.SetDestinationLayer(n);
            Follow();
        });
    }
    m_drop->setMenu(menu);
    destination->addWidget(m_drop);
    left->addLayout(destination);
    connect(m_destination, &QLineEdit::editingFinished, this, [this] {
        if (!m_following) {
            m_model.SetDestinationText(S(m_destination->text()));
            Follow();
        }
    });
    m_delete = new QCheckBox(tr("Delete Original Data"), this);
    m_analysis = new QCheckBox(tr("Generate analysis information on replacement"), this);
    left->addWidget(m_delete);
    left->addWidget(m_analysis);
    connect(m_delete, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_following) {
            m_model.SetDeleteOriginal(on);
            Follow();
        }
    });
    // Unlike its neighbours this handler does not call Follow, so no other widget and no preview
    // is refreshed after this switch.
    connect(m_analysis, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_following)
            m_model.SetAnalysisInfo(on);
    });

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    m_preview = new CQuickConvertPreviewWidget(model, this);
    right->addWidget(m_preview, 1);
    m_overlay = new QToolButton(this);
    m_overlay->setText(tr("Overlay"));
    m_overlay->setCheckable(true);
    m_overlay->setToolTip(tr("Toggle Overlay mode viewing on or off"));
    right->addWidget(m_overlay);
    // clicked is sent for user action only, not for the setChecked in Follow, so no guard is
    // needed. The button flips itself on the click, and Follow then sets it to the model's state.
    connect(m_overlay, &QToolButton::clicked, this, [this] {
        m_model.ToggleOverlay();
        Follow();
    });
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_ok->setDefault(true);
    right->addWidget(m_ok);
    right->addWidget(m_cancel);
    // OK can be triggered from the keyboard while the focus stays in a row's edit; the loop hands
    // that text to the model before the dialog closes.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // an edit that still has the focus is taken first
        for (int row = 0; row < 4; ++row)
            if (m_edit[static_cast<size_t>(row)]->hasFocus())
                Edited(row);
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Follow();
}

// The guard matters here too: when Follow disables or hides the edit that has the focus, the focus
// leaves it and editingFinished can fire in the middle of the refresh.
void CQuickConvertWindow::Edited(int row)
{
    if (m_following)
        return;
    m_model.SetRowText(static_cast<CQuickConvertDlg::Row>(row), S(m_edit[static_cast<size_t>(row)]->text()));
    Follow();
}

// Brings every widget in line with the model. It is safe to call after any change, as one input
// can alter other rows, enabled states and visible groups.
void CQuickConvertWindow::Follow()
{
    m_following = true;
    m_area->setChecked(m_model.AreaMode());
    for (int row = 0; row < 4; ++row) {
        const auto r = static_cast<CQuickConvertDlg::Row>(row);
        m_label[static_cast<size_t>(row)]->setText(Q(m_model.RowLabel(r)));
        // This overwrites what the user typed, so an entry the model refused or put in another
        // form is replaced by the model's own text.
        m_edit[static_cast<size_t>(row)]->setText(Q(m_model.RowText(r)));
        m_edit[static_cast<size_t>(row)]->setEnabled(m_model.RowEnabled(r));
        // The height's radios have their own rule in the model and may differ from the state of
        // its edit; the other rows use one answer for both.
        const bool radios = row == CQuickConvertDlg::kRowHeight ? m_model.HeightRadiosEnabled() : m_model.RowEnabled(r);
        for (QRadioButton* radio : m_mode[static_cast<size_t>(row)])
            if (radio)
                radio->setEnabled(radios);
        for (int mode = 0; mode < 3; ++mode)
            if (QRadioButton* radio = m_mode[static_cast<size_t>(row)][static_cast<size_t>(mode)])
                radio->setChecked(m_model.RowMode(r) == mode);
    }
    m_pane->setChecked(m_model.WindowPane());
    m_dots->setChecked(m_model.DotGrid());
    m_paneBox->setVisible(m_model.PaneControlsShown());
    m_dotBox->setVisible(m_model.DotControlsShown());
    m_hGaps->setText(QString::number(m_model.HorizontalGaps()));
    m_vGaps->setText(QString::number(m_model.VerticalGaps()));
    m_hGaps->setEnabled(m_model.GapControlsEnabled());
    m_vGaps->setEnabled(m_model.GapControlsEnabled());
    m_dotCol->setText(QString::number(m_model.DotsPerColumn()));
    m_dotRow->setText(QString::number(m_model.DotsPerRow()));
    m_odd->setChecked(m_model.StaggerOdd());
    m_even->setChecked(m_model.StaggerEven());
    m_areaText->setText(Q(m_model.AreaText()));
    m_destination->setText(Q(m_model.DestinationText()));
    m_destination->setEnabled(m_model.DestinationEnabled());
    m_drop->setEnabled(m_model.DestinationEnabled());
    m_delete->setChecked(m_model.DeleteOriginal());
    m_delete->setEnabled(m_model.DeleteOriginalEnabled());
    m_analysis->setChecked(m_model.AnalysisInfo());
    m_analysis->setEnabled(m_model.AnalysisEnabled());
    m_overlay->setChecked(m_model.Overlay());
    m_following = false;
    // update() only schedules the paint, which runs later from the event loop and reads the model
    // as it is then.
    m_preview->update();
}

bool CQtQuickConvertWindow::ShowQuickConvert(CQuickConvertDlg& dialog)
{
    // Changes reach the model while the window is open, so they are already in it when exec
    // returns, after Cancel as well. The caller has to go by the returned bool.
    CQuickConvertWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
