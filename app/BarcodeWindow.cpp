/*
 * Shows a modal dialog for defining a barcode, with a preview painted from the model's graphic.
 * Each user action goes to a handler of the model, and Sync then writes the whole model state back
 * into the widgets, including which of them are enabled. Leaving a text field or choosing a type
 * first copies all the texts into the model, since Sync would otherwise overwrite them. m_syncing
 * keeps signals raised by Sync itself from starting another round. OK also stores the window's
 * geometry, which the next dialog restores.
 */
#include "app/BarcodeWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/ExportNcWindow.h"
#include "apertures/Graphic.h"
#include "appsvc/Options.h"
#include "apertures/barcode/BarcodeDialog.h"

namespace {

QString BarcodeText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Keeps a reference to the graphic, not a copy, so a repaint shows its present contents; the
// graphic must outlive the widget.
CBarcodePreview::CBarcodePreview(const CGraphic& graphic, QWidget* parent) : QWidget(parent), m_graphic(graphic)
{
    setMinimumSize(304, 208);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CBarcodePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    ADBox box = m_graphic.GetBox();
    // An empty box leaves just the black background.
    if (box.IsEmpty())
        return;
    constexpr double kMargin = 100000;  // 1 mm
    // The margin is added on both sides, which also keeps w and h above zero for a box without
    // width or height.
    const double w = box.x2 - box.x1 + 2 * kMargin, h = box.y2 - box.y1 + 2 * kMargin;
    // The smaller scale fits both directions. A 20 by 8 mm symbol in a 456 by 312 widget gives w =
    // 2200000 and h = 1000000, so the width decides and 1 mm takes about 20.7 pixels.
    const double scale = std::min(width() / w, height() / h);
    // Cells side by side: smoothing would show a seam between each pair.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Points pass through these steps in reverse: the box's centre moves to the origin, is scaled,
    // and lands in the widget's centre. The negative factor flips y, which grows downwards in a
    // widget.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale, -scale);
    p.translate(-(box.x1 + box.x2) / 2.0, -(box.y1 + box.y2) / 2.0);
    for (const tagADPRIM* prim = m_graphic.Head(); prim; prim = prim->next) {
        const auto* e = dynamic_cast<const tagADPOLARITY*>(prim);
        // Exposure 0 paints in the background colour and so erases what earlier primitives drew;
        // the list must be painted in its order.
        const QColor colour = e && e->exposure == 0 ? Qt::black : QColor(0, 255, 0);
        // Lines and circles are drawn; a primitive of another kind is passed over.
        if (const auto* line = dynamic_cast<const tagADLINE*>(prim)) {
            // Flat caps end the stroke exactly at its end points, where square or round caps would
            // lengthen the bar.
            QPen pen(colour, line->width, Qt::SolidLine, Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(line->x1, line->y1), QPointF(line->x2, line->y2));
        } else if (const auto* circle = dynamic_cast<const tagADCIRCLE*>(prim)) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            const double r = circle->diameter / 2.0;
            p.drawEllipse(QPointF(circle->x, circle->y), r, r);
        }
    }
}

CBarcodeWindow::CBarcodeWindow(barcode::CBarCodeDialog& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("Define Barcode"));
    setSizeGripEnabled(true);
    auto* box = new QVBoxLayout(this);
    m_preview = new CBarcodePreview(model.preview, this);
    box->addWidget(m_preview, 1);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    box->addWidget(m_message);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Data:"), this), 0, 0);
    m_upper = new QLineEdit(this);
    m_mixed = new QLineEdit(this);
    grid->addWidget(m_upper, 0, 1, 1, 3);
    // Both data fields share one grid cell, and Sync shows one of them at a time.
    grid->addWidget(m_mixed, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Type:"), this), 1, 0);
    m_type = new QComboBox(this);
    for (const std::string& name : barcode::CBarCodeDialog::TypeNames())
        m_type->addItem(BarcodeText(name));
    grid->addWidget(m_type, 1, 1, 1, 3);
    box->addLayout(grid);

    auto* size = new QGroupBox(QStringLiteral("Size"), this);
    auto* sizeGrid = new QGridLayout(size);
    m_dimensions = new QRadioButton(QStringLiteral("Dimensions:"), size);
    sizeGrid->addWidget(m_dimensions, 0, 0);
    m_heightLabel = new QLabel(size);
    m_height = new QLineEdit(size);
    m_widthLabel = new QLabel(QStringLiteral("Width:"), size);
    m_width = new QLineEdit(size);
    sizeGrid->addWidget(m_heightLabel, 0, 1);
    sizeGrid->addWidget(m_height, 0, 2);
    sizeGrid->addWidget(m_widthLabel, 0, 3);
    sizeGrid->addWidget(m_width, 0, 4);
    m_singleBar = new QRadioButton(size);
    m_bar = new QLineEdit(size);
    sizeGrid->addWidget(m_singleBar, 1, 0);
    sizeGrid->addWidget(m_bar, 1, 2);
    m_round = new QCheckBox(QStringLiteral("Round"), size);
    m_roundLabel = new QLabel(QStringLiteral("Size:"), size);
    m_roundSize = new QLineEdit(size);
    sizeGrid->addWidget(m_round, 2, 0);
    sizeGrid->addWidget(m_roundLabel, 2, 1);
    sizeGrid->addWidget(m_roundSize, 2, 2);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_dimensions);
    modes->addButton(m_singleBar);
    box->addWidget(size);

    auto* row = new QHBoxLayout;
    m_inverted = new QCheckBox(QStringLiteral("Inverted"), this);
    row->addWidget(m_inverted);
    row->addStretch(1);
    m_annotationLabel = new QLabel(QStringLiteral("Annotation:"), this);
    row->addWidget(m_annotationLabel);
    auto* notes = new QButtonGroup(this);
    const char* names[3] = {"None", "Data", "All"};
    for (int i = 0; i < 3; ++i) {
        m_annotation[i] = new QRadioButton(QString::fromLatin1(names[i]), this);
        // The ids 0 to 2 are the model's annotation values: clicking "Data" passes 1 to
        // AnnotationClicked, and Sync checks the button whose index equals the value.
        notes->addButton(m_annotation[i], i);
        row->addWidget(m_annotation[i]);
    }
    box->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    // accept and reject are virtual, so these connections run the overrides below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(buttons);

    // The upper-case field forces capitals as it is typed.
    connect(m_upper, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its place is saved and put back for typing in
        // the middle. setText does not emit textEdited, so this does not call itself.
        const int at = m_upper->cursorPosition();
        m_upper->setText(text.toUpper());
        m_upper->setCursorPosition(at);
    });
    // Gives a field its handler for when editing ends: all texts are read, the model reacts, and
    // the widgets are shown afresh.
    auto leave = [this](QLineEdit* edit, void (barcode::CBarCodeDialog::*handler)()) {
        connect(edit, &QLineEdit::editingFinished, this, [this, handler] {
            // Hiding or disabling the focused field in Sync can raise editingFinished. Without
            // this check, half-updated fields would be read into the model.
            if (m_syncing)
                return;
            ReadFields();
            (m_model.*handler)();
            Sync();
        });
    };
    leave(m_upper, &barcode::CBarCodeDialog::DataLeft);
    leave(m_mixed, &barcode::CBarCodeDialog::DataLeft);
    leave(m_height, &barcode::CBarCodeDialog::HeightLeft);
    leave(m_width, &barcode::CBarCodeDialog::WidthLeft);
    leave(m_bar, &barcode::CBarCodeDialog::BarWidthLeft);
    leave(m_roundSize, &barcode::CBarCodeDialog::RoundSizeLeft);
    // activated comes only from the user, not from setCurrentIndex, so Sync does not set it off.
    // The same holds for the clicked signals below and setChecked.
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        ReadFields();
        m_model.TypeChanged(index);
        Sync();
    });
    connect(notes, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.AnnotationClicked(id);
        Sync();
    });
    connect(m_inverted, &QCheckBox::clicked, this, [this](bool on) {
        m_model.InvertedClicked(on);
        Sync();
    });
    connect(m_dimensions, &QRadioButton::clicked, this, [this] {
        m_model.DimensionsClicked();
        Sync();
    });
    connect(m_singleBar, &QRadioButton::clicked, this, [this] {
        m_model.SingleBarClicked();
        Sync();
    });
    connect(m_round, &QCheckBox::clicked, this, [this](bool on) {
        m_model.RoundClicked(on);
        Sync();
    });
    // Runs before the size hint is taken, so that the labels have their texts and one data field
    // is hidden.
    Sync();
    // Never smaller than it opens; the preview takes what it grows by.
    setMinimumSize(sizeHint());
    int l = 0, t = 0, w = 0, h = 0;
    const std::string pos = ProfileGetString("Settings", "BarCodeDialogPos");
    // A stored "100 80 500 600" opens the window at 100, 80 with a size of 500 by 600. Fewer than
    // four numbers, or a size that is not positive, leaves the default placement.
    if (std::sscanf(pos.c_str(), "%d %d %d %d", &l, &t, &w, &h) == 4 && w > 0 && h > 0)
        setGeometry(l, t, w, h);
}

// Copies both data fields, the hidden one included. The check boxes and radio buttons are absent
// because their click handlers report them.
void CBarcodeWindow::ReadFields()
{
    m_model.upperData = m_upper->text().toStdString();
    m_model.mixedData = m_mixed->text().toStdString();
    m_model.height = m_height->text().toStdString();
    m_model.width = m_width->text().toStdString();
    m_model.barWidth = m_bar->text().toStdString();
    m_model.roundSize = m_roundSize->text().toStdString();
}

void CBarcodeWindow::Sync()
{
    m_syncing = true;
    const barcode::CBarCodeDialog& m = m_model;
    m_upper->setText(BarcodeText(m.upperData));
    m_mixed->setText(BarcodeText(m.mixedData));
    m_upper->setVisible(m.upperActive);
    m_mixed->setVisible(!m.upperActive);
    m_type->setCurrentIndex(m.typeIndex);
    // Qt ignores setChecked(false) on the checked button of an exclusive group; the
    // setChecked(true) on its partner moves the mark, so both calls are needed.
    m_dimensions->setChecked(m.bySize);
    m_singleBar->setChecked(!m.bySize);
    m_heightLabel->setText(BarcodeText(m.heightLabel));
    m_singleBar->setText(BarcodeText(m.barLabel));
    m_heightLabel->setEnabled(m.heightEnabled);
    m_height->setEnabled(m.heightEnabled);
    m_widthLabel->setEnabled(m.widthEnabled);
    m_width->setEnabled(m.widthEnabled);
    m_bar->setEnabled(m.barEnabled);
    m_round->setEnabled(m.roundEnabled);
    m_round->setChecked(m.roundCells);
    m_roundLabel->setEnabled(m.roundSizeEnabled);
    m_roundSize->setEnabled(m.roundSizeEnabled);
    m_height->setText(BarcodeText(m.height));
    m_width->setText(BarcodeText(m.width));
    m_bar->setText(BarcodeText(m.barWidth));
    m_roundSize->setText(BarcodeText(m.roundSize));
    m_inverted->setChecked(m.inverted);
    m_annotationLabel->setEnabled(m.annotationEnabled);
    for (int i = 0; i < 3; ++i) {
        m_annotation[i]->setEnabled(m.annotationEnabled);
        m_annotation[i]->setChecked(m.annotation == i);
    }
    m_message->setText(BarcodeText(m.message));
    // The preview refers to the model's graphic, so a repaint is enough to show a new symbol.
    m_preview->update();
    m_syncing = false;
}

void CBarcodeWindow::accept()
{
    ReadFields();
    const QRect g = geometry();
    char pos[64];
    // geometry() leaves out the window frame, as setGeometry does, so the window does not drift
    // between openings. Four numbers of at most 11 characters, three spaces and the terminator
    // need 48 of the 64 bytes.
    std::snprintf(pos, sizeof pos, "%d %d %d %d", g.x(), g.y(), g.width(), g.height());
    ProfilePutString("Settings", "BarCodeDialogPos", std::string_view(pos));
    m_model.Accept();
    QDialog::accept();
}

// Escape and the title bar's close button end here too, so the model hears of every cancel. The
// geometry is stored only on OK.
void CBarcodeWindow::reject()
{
    m_model.Cancel();
    QDialog::reject();
}

bool CQtWindowDialogs::ShowBarcode(barcode::CBarCodeDialog& dialog)
{
    CBarcodeWindow window(dialog, m_parent);
    return window.exec() == QDialog::Accepted;
}
