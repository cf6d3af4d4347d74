// The Configuration sheet's "Display" page, thin over its model: the controls show the page's
// copies, hand edits, radios and colour buttons back to it, and OK goes through it.
#pragma once

#include <array>

#include <QPushButton>
#include <QWidget>

#include "core/ScreenTypes.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class CCfgDisplayPage;

// An owner-drawn colour button: the colour as a swatch inside a sunken edge.
class CColourSwatchButton : public QPushButton {
public:
    explicit CColourSwatchButton(QWidget* parent = nullptr);
    void SetColourIndex(int index);
    int ColourIndex() const { return m_index; }
    // The button in screen pixels, where the colour pop-up opens.
    CRect ScreenRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index = 0;
};

class CDisplayPageView : public QWidget {
public:
    explicit CDisplayPageView(CCfgDisplayPage& model, QWidget* parent = nullptr);
    // The model's copies into the controls.
    void Refresh();
    // The controls into the model's copies.
    void Read();
    // Leaving the page: false keeps it.
    bool KillActive();
    // OK: false while a field is refused; else the page's settings become live.
    bool Apply();

    QRadioButton* GridRadio(int preset) const { return m_gridRadios[static_cast<size_t>(preset)]; }
    QLineEdit* GridEdit(int which) const { return which == 0 ? m_gridX : m_gridY; }
    QLabel* GridUnitLabel(int which) const { return which == 0 ? m_gridUnitX : m_gridUnitY; }
    QLineEdit* FilmBoxEdit(int which) const { return which == 0 ? m_filmX : m_filmY; }
    QLineEdit* ZoomLimitEdit() const { return m_limit; }
    QSpinBox* EndCapBox() const { return m_endCap; }
    CColourSwatchButton* HighlightButton(int slot) const { return m_highlights[static_cast<size_t>(slot)]; }
    CColourSwatchButton* BackgroundButton() const { return m_background; }
    CColourSwatchButton* FilmBoxColourButton() const { return m_filmColour; }

private:
    CCfgDisplayPage& m_model;
    QButtonGroup* m_gridGroup = nullptr;
    std::array<QRadioButton*, 6> m_gridRadios{};
    QLineEdit* m_gridX = nullptr;
    QLineEdit* m_gridY = nullptr;
    QLabel* m_gridUnitX = nullptr;
    QLabel* m_gridUnitY = nullptr;
    QLineEdit* m_filmX = nullptr;
    QLineEdit* m_filmY = nullptr;
    CColourSwatchButton* m_filmColour = nullptr;
    QCheckBox* m_filmShow = nullptr;
    QLineEdit* m_limit = nullptr;
    QSpinBox* m_endCap = nullptr;
    std::array<CColourSwatchButton*, 3> m_highlights{};
    QSpinBox* m_crossX = nullptr;
    QSpinBox* m_crossY = nullptr;
    QCheckBox* m_showCoords = nullptr;
    QCheckBox* m_sticks = nullptr;
    QCheckBox* m_minimize = nullptr;
    QCheckBox* m_autoRedraw = nullptr;
    QCheckBox* m_originMarker = nullptr;
    CColourSwatchButton* m_background = nullptr;
};
