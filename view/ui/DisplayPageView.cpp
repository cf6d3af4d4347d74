/*
 * Builds the Display page out of Qt controls and carries values between them and the model.
 * Refresh fills the controls from the model's copies; Read takes texts, numbers and check boxes
 * the other way, and both KillActive and Apply start with it so that the model judges what is on
 * screen. The colours and the grid preset bypass Read: their click handlers hand them to the model
 * at once. Refresh uses setters that do not raise the signals connected here, so filling the page
 * runs no handler.
 */
#include "view/ui/DisplayPageView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "appsvc/Color.h"
#include "appsvc/DialogServices.h"
#include "view/DisplayPage.h"
#include "view/ui/QImageDrawPort.h"

CColourSwatchButton::CColourSwatchButton(QWidget* parent) : QPushButton(parent) { setMinimumSize(40, 20); }

// The index becomes a colour only when painting. update() queues that paint, so several changes in
// a row can share one repaint.
void CColourSwatchButton::SetColourIndex(int index)
{
    m_index = index;
    update();
}

// Right and bottom lie one pixel past the button: at screen position (300, 200) with a size of 40
// by 20 the result is 300, 200, 340, 220. It is worked out anew on each call, because the page may
// have moved.
CRect CColourSwatchButton::ScreenRect() const
{
    const QPoint at = mapToGlobal(QPoint(0, 0));
    return CRect(at.x(), at.y(), at.x() + width(), at.y() + height());
}

// The base class's painting is not called, so no caption, focus frame or pressed look appears. The
// swatch goes through an off-screen port of the button's size, because DrawColourSwatch draws on a
// port and not with a QPainter.
void CColourSwatchButton::paintEvent(QPaintEvent*)
{
    CQImageDrawPort port(width(), height());
    DrawColourSwatch(port, CRect(0, 0, width(), height()), ColorFromIndex(m_index));
    QPainter painter(this);
    painter.drawImage(0, 0, port.Image());
}

namespace {

QString DisplayText(const std::string& text) { return QString::fromStdString(text); }

// The limit reaches only the tool tip; the box itself accepts numbers beyond it. The parent owns
// the box.
QSpinBox* RangeBox(int high, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // Wider than the page allows, so that the page's own check tells what is refused.
    box->setRange(-99999, 99999);
    box->setToolTip(QStringLiteral("0 to %1").arg(high));
    return box;
}

}  // namespace

// Keeps a reference to the model, which must therefore outlive the page. Qt's parent links own the
// controls, so the member pointers are never deleted by hand.
CDisplayPageView::CDisplayPageView(CCfgDisplayPage& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setWindowTitle(QStringLiteral("Display"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    // Grid: "User" and five presets, the sizes with their unit labels.
    auto* grid = new QGroupBox(QStringLiteral("Grid"), this);
    auto* gridLayout = new QGridLayout(grid);
    m_gridGroup = new QButtonGroup(this);
    // The index is the button's id, which the click handler passes on as the preset number, and
    // also gives its cell. Two per row puts preset 5 at row 2, column 1, which is why the edits
    // below start at row 3.
    for (int i = 0; i < 6; ++i) {
        m_gridRadios[static_cast<size_t>(i)] = new QRadioButton(i == 0 ? QStringLiteral("User") : QString(), grid);
        m_gridGroup->addButton(m_gridRadios[static_cast<size_t>(i)], i);
        gridLayout->addWidget(m_gridRadios[static_cast<size_t>(i)], i / 2, i % 2);
    }
    m_gridX = new QLineEdit(grid);
    m_gridY = new QLineEdit(grid);
    m_gridUnitX = new QLabel(grid);
    m_gridUnitY = new QLabel(grid);
    gridLayout->addWidget(new QLabel(QStringLiteral("X:"), grid), 3, 0);
    gridLayout->addWidget(m_gridX, 3, 1);
    gridLayout->addWidget(m_gridUnitX, 3, 2);
    gridLayout->addWidget(new QLabel(QStringLiteral("Y:"), grid), 4, 0);
    gridLayout->addWidget(m_gridY, 4, 1);
    gridLayout->addWidget(m_gridUnitY, 4, 2);
    left->addWidget(grid);

    auto* film = new QGroupBox(QStringLiteral("Film Box"), this);
    auto* filmLayout = new QGridLayout(film);
    m_filmX = new QLineEdit(film);
    m_filmY = new QLineEdit(film);
    m_filmColour = new CColourSwatchButton(film);
    m_filmShow = new QCheckBox(QStringLiteral("Show"), film);
    filmLayout->addWidget(new QLabel(QStringLiteral("X:"), film), 0, 0);
    filmLayout->addWidget(m_filmX, 0, 1);
    filmLayout->addWidget(new QLabel(QStringLiteral("Y:"), film), 1, 0);
    filmLayout->addWidget(m_filmY, 1, 1);
    filmLayout->addWidget(new QLabel(QStringLiteral("Color:"), film), 2, 0);
    filmLayout->addWidget(m_filmColour, 2, 1);
    filmLayout->addWidget(m_filmShow, 3, 1);
    left->addWidget(film);

    auto* zoom = new QGroupBox(QStringLiteral("Zoom"), this);
    auto* zoomLayout = new QGridLayout(zoom);
    m_limit = new QLineEdit(zoom);
    m_endCap = RangeBox(CCfgDisplayPage::kEndCapMax, zoom);
    zoomLayout->addWidget(new QLabel(QStringLiteral("Limit:"), zoom), 0, 0);
    zoomLayout->addWidget(m_limit, 0, 1);
    zoomLayout->addWidget(new QLabel(QStringLiteral("End Cap:"), zoom), 1, 0);
    zoomLayout->addWidget(m_endCap, 1, 1);
    left->addWidget(zoom);

    auto* colours = new QGroupBox(QStringLiteral("Highlight Colors"), this);
    auto* coloursLayout = new QGridLayout(colours);
    // The order must follow the HighlightSlot values, since the loop index is cast to that type in
    // the click handler and in Refresh.
    const char* names[] = {"Normal:", "Select Group:", "DRC:"};
    for (int i = 0; i < 3; ++i) {
        m_highlights[static_cast<size_t>(i)] = new CColourSwatchButton(colours);
        coloursLayout->addWidget(new QLabel(QString::fromLatin1(names[i]), colours), i, 0);
        coloursLayout->addWidget(m_highlights[static_cast<size_t>(i)], i, 1);
    }
    right->addWidget(colours);

    auto* cross = new QGroupBox(QStringLiteral("Cross Hair"), this);
    auto* crossLayout = new QGridLayout(cross);
    m_crossX = RangeBox(CCfgDisplayPage::kCrossHairXMax, cross);
    m_crossY = RangeBox(CCfgDisplayPage::kCrossHairYMax, cross);
    crossLayout->addWidget(new QLabel(QStringLiteral("X:"), cross), 0, 0);
    crossLayout->addWidget(m_crossX, 0, 1);
    crossLayout->addWidget(new QLabel(QStringLiteral("Y:"), cross), 1, 0);
    crossLayout->addWidget(m_crossY, 1, 1);
    right->addWidget(cross);

    m_showCoords = new QCheckBox(QStringLiteral("Show Coordinates"), this);
    m_sticks = new QCheckBox(QStringLiteral("Display draws as sticks in Sketch mode"), this);
    m_minimize = new QCheckBox(QStringLiteral("Minimize Redraws"), this);
    m_autoRedraw = new QCheckBox(QStringLiteral("Color Bar redraws automatically"), this);
    m_originMarker = new QCheckBox(QStringLiteral("Show Origin Marker"), this);
    // The origin marker's box is left out of the loop because the hint has to stand directly under
    // the check box it speaks of.
    for (QCheckBox* box : {m_showCoords, m_sticks, m_minimize, m_autoRedraw})
        right->addWidget(box);
    right->addWidget(new QLabel(QStringLiteral("Hint: <ctrl> key overrides this setting"), this));
    right->addWidget(m_originMarker);
    auto* background = new QHBoxLayout;
    m_background = new CColourSwatchButton(this);
    background->addWidget(new QLabel(QStringLiteral("Background Color:"), this));
    background->addWidget(m_background);
    right->addLayout(background);
    right->addWidget(new QLabel(QStringLiteral("Hint: Black background for fastest redraw speed"), this));
    // Takes up the spare height, so the rows above stay together at the top.
    right->addStretch(1);

    // Refresh brings whatever the choice changed in the model onto the page, the sizes and unit
    // labels included.
    connect(m_gridGroup, &QButtonGroup::idClicked, this, [this](int preset) {
        m_model.ChooseGridPreset(preset);
        Refresh();
    });
    for (int which = 0; which < 2; ++which)
        connect(GridEdit(which), &QLineEdit::editingFinished, this, [this, which] {
            // Read comes first: the model works on its own copies, and the Refresh at the end
            // writes over every control, so text not yet read would be lost.
            Read();
            m_model.LeaveGridEdit(which);
            Refresh();
        });
    // The text is reworked in a local string and goes back only into the control; the model gets
    // it at the next Read. The pointer is captured by value because the loop variable is gone when
    // the signal comes.
    for (QLineEdit* edit : {m_filmX, m_filmY, m_limit})
        connect(edit, &QLineEdit::editingFinished, this, [edit] {
            std::string text = edit->text().toStdString();
            CCfgDisplayPage::LeaveLengthEdit(text);
            edit->setText(DisplayText(text));
        });
    // A pick that returns false leaves the swatch as it was. After a true one the colour is read
    // back from the model, which already holds it, so Read has no colours to collect.
    for (int i = 0; i < 3; ++i)
        connect(m_highlights[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] {
            auto* button = m_highlights[static_cast<size_t>(i)];
            if (m_model.PickHighlightColour(static_cast<HighlightSlot>(i), button->ScreenRect()))
                button->SetColourIndex(m_model.HighlightColour(static_cast<HighlightSlot>(i)));
        });
    connect(m_background, &QPushButton::clicked, this, [this] {
        if (m_model.PickBackgroundColour(m_background->ScreenRect()))
            m_background->SetColourIndex(m_model.backgroundColour);
    });
    connect(m_filmColour, &QPushButton::clicked, this, [this] {
        if (m_model.PickFilmBoxColour(m_filmColour->ScreenRect()))
            m_filmColour->SetColourIndex(m_model.filmBoxColour);
    });
    // Has to come last: it touches every control, and the five preset radios have no captions
    // before it.
    Refresh();
}

void CDisplayPageView::Refresh()
{
    const auto captions = m_model.GridPresetCaptions();
    // Radio 0 keeps its fixed "User", so the captions are shifted by one: radio 1 shows
    // captions[0] and radio 5 captions[4].
    for (int i = 1; i < 6; ++i)
        m_gridRadios[static_cast<size_t>(i)]->setText(DisplayText(captions[static_cast<size_t>(i - 1)]));
    // The preset indexes the array unchecked and must be 0 to 5. Checking one radio clears the
    // others, as the group is exclusive.
    m_gridRadios[static_cast<size_t>(m_model.GridPreset())]->setChecked(true);
    m_gridX->setText(DisplayText(m_model.gridX));
    m_gridY->setText(DisplayText(m_model.gridY));
    m_gridUnitX->setText(DisplayText(m_model.GridUnitLabel()));
    m_gridUnitY->setText(DisplayText(m_model.GridUnitLabel()));
    m_filmX->setText(DisplayText(m_model.filmBoxX));
    m_filmY->setText(DisplayText(m_model.filmBoxY));
    m_filmColour->SetColourIndex(m_model.filmBoxColour);
    m_filmShow->setChecked(m_model.filmBoxShown);
    m_limit->setText(DisplayText(m_model.zoomLimit));
    m_endCap->setValue(m_model.endCap);
    for (int i = 0; i < 3; ++i)
        m_highlights[static_cast<size_t>(i)]->SetColourIndex(m_model.HighlightColour(static_cast<HighlightSlot>(i)));
    m_crossX->setValue(m_model.crossHairX);
    m_crossY->setValue(m_model.crossHairY);
    m_showCoords->setChecked(m_model.showCoordinates);
    m_sticks->setChecked(m_model.sketchSticks);
    m_minimize->setChecked(m_model.minimizeRedraws);
    m_autoRedraw->setChecked(m_model.colourBarAutoRedraw);
    m_originMarker->setChecked(m_model.originMarker);
    m_background->SetColourIndex(m_model.backgroundColour);
}

// Copies the entries as they stand, without checking them; the verdict is left to the model.
void CDisplayPageView::Read()
{
    m_model.gridX = m_gridX->text().toStdString();
    m_model.gridY = m_gridY->text().toStdString();
    m_model.filmBoxX = m_filmX->text().toStdString();
    m_model.filmBoxY = m_filmY->text().toStdString();
    m_model.filmBoxShown = m_filmShow->isChecked();
    m_model.zoomLimit = m_limit->text().toStdString();
    // A spin box can hold a number outside its tool tip's range, -5 for instance, and it reaches
    // the model unchanged.
    m_model.endCap = m_endCap->value();
    m_model.crossHairX = m_crossX->value();
    m_model.crossHairY = m_crossY->value();
    m_model.showCoordinates = m_showCoords->isChecked();
    m_model.sketchSticks = m_sticks->isChecked();
    m_model.minimizeRedraws = m_minimize->isChecked();
    m_model.colourBarAutoRedraw = m_autoRedraw->isChecked();
    m_model.originMarker = m_originMarker->isChecked();
}

// Reads first, so the model decides on what the controls show now and not on older copies.
bool CDisplayPageView::KillActive()
{
    Read();
    return m_model.KillActive();
}

// Validation stands between reading and applying, so a single refused field keeps the whole page
// from being applied. After a refusal the model still holds the entries just read, and the
// controls still show them.
bool CDisplayPageView::Apply()
{
    Read();
    if (!m_model.Validate())
        return false;
    m_model.Apply();
    return true;
}
