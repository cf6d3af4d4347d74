/*
 * Keeps editable copies of the display settings between the constructor, which reads them, and
 * Apply, which makes them live. Sizes are held as text in the user's units and converted to
 * database units when needed; colours and switches are held as plain values. Picking, typing and
 * choosing presets touch only the copies. Apply does not repeat the range and film-box checks, so
 * Validate and KillActive have to pass before it is called.
 */
#include "view/DisplayPage.h"

#include <cstdio>
#include <cstdlib>

#include "appsvc/Color.h"
#include "appsvc/ConfigurationPages.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "model/Highlights.h"

namespace {

constexpr int kThousandthInch = 2540;
constexpr unsigned kDisplayPageWarning = 48;  // OK, exclamation
constexpr const char* kDisplayPageCaption = "Pradelix";

bool PageMetric() { return GetDesignEnv().ViewMetric != 0; }

// A size edit's text in database units; 0 for text that is no number.
int LengthFromText(const std::string& text)
{
    double value = 0;
    if (!ParseNumber(text, value))
        return 0;
    return UserToDbUnits(value, PageMetric());
}

// Zero, negative and unreadable text all end up as 0.001 inch, so the grid size returned is always
// positive.
int GridSizeFromText(const std::string& text)
{
    const int db = LengthFromText(text);
    return db > 0 ? db : kThousandthInch;
}

// True means refused, after the message has been shown. Both bounds are allowed values.
bool RefuseRange(int value, int low, int high)
{
    if (value >= low && value <= high)
        return false;
    char text[80];
    std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", low, high);
    ShowMessage(kDisplayPageWarning, kDisplayPageCaption, text);
    return true;
}

// Written as the option reader finds it again; an index the table cannot name keeps the old text.
void StoreHighlightOption(const char* entry, int index)
{
    const std::string name = ColorTable().NameFromIndex(index);
    if (!name.empty())
        Options().display.SetText(entry, name);
}

}  // namespace

int DisplayGridPresetFor(int unit, bool metric, int gridX, int gridY)
{
    const std::optional<GridPresets> presets = DisplayGridPresets(unit);
    if (!presets || gridX != gridY)
        return 0;
    // Compared in database units, after the same conversion ChooseGridPreset uses. The result is
    // one above the array index, since 0 stands for "User": a match at index 2 returns 3.
    for (int i = 0; i < 5; ++i)
        if (ToDbUnits(std::strtod(presets->values[static_cast<size_t>(i)], nullptr), metric, unit) == gridX)
            return i + 1;
    return 0;
}

CCfgDisplayPage::CCfgDisplayPage()
{
    const tagDESIGNENV& design = GetDesignEnv();
    const CEnvironment& env = GetEnvironment();
    // For a unit code without presets the captions stay empty, and ChooseGridPreset then leaves
    // the sizes alone.
    if (const std::optional<GridPresets> presets = DisplayGridPresets(design.Units)) {
        for (size_t i = 0; i < 5; ++i)
            m_presetCaptions[i] = presets->values[i];
        m_unitLabel = presets->label;
    }
    gridX = FormatCoord(design.Grid.GridX);
    gridY = FormatCoord(design.Grid.GridY);
    m_gridPreset = DisplayGridPresetFor(design.Units, PageMetric(), design.Grid.GridX, design.Grid.GridY);

    filmBoxX = FormatCoord(design.FilmBox.Width);
    filmBoxY = FormatCoord(design.FilmBox.Height);
    filmBoxColour = design.FilmBox.Color;
    filmBoxShown = env.FilmBoxShown;

    double limit = 0;
    GetZoomLimitAndEndCap(limit, endCap);
    // The limit arrives in user units and goes through database units before it is formatted, so
    // the text shows a length the database can hold. Apply hands the number back in user units,
    // without that step.
    zoomLimit = FormatLength(UserToDbUnits(limit, PageMetric()), kDesignDecimals, PageMetric());
    GetCrosshairSize(crossHairX, crossHairY);
    minimizeRedraws = GetMinimizeRedraws();
    sketchSticks = design.SketchStick != 0;
    colourBarAutoRedraw = design.ColorBarAutoRedraw != 0;
    showCoordinates = env.ShowCoordinates;
    originMarker = env.OriginMarkerShown;
    backgroundColour = GetBackgroundColor();
    // The order follows HighlightSlot, and Apply writes the colours back by the same indices.
    m_highlights = {QueryHighlightColor(), SelectHighlightColor(), DrcHighlightColor()};
}

void CCfgDisplayPage::ChooseGridPreset(int preset)
{
    if (preset < 0 || preset > 5)
        return;
    m_gridPreset = preset;
    // "User" keeps the sizes already in the edits, and so does a preset with an empty caption.
    if (preset == 0 || m_presetCaptions[static_cast<size_t>(preset - 1)].empty())
        return;
    const int unit = GetDesignEnv().Units;
    const double value = std::strtod(m_presetCaptions[static_cast<size_t>(preset - 1)].c_str(), nullptr);
    // The text is made from the rounded database value, so the edits show the size after
    // conversion and not the bare caption.
    gridX = gridY = FormatCoord(ToDbUnits(value, PageMetric(), unit));
}

void CCfgDisplayPage::LeaveGridEdit(int which)
{
    std::string& text = which == 0 ? gridX : gridY;
    text = FormatCoord(GridSizeFromText(text));
    // "User" is selected even if the typed size equals a preset; the sizes are matched against the
    // presets only when a page is constructed.
    m_gridPreset = 0;
}

void CCfgDisplayPage::LeaveLengthEdit(std::string& text) { NormalizeLengthEdit(text, kEditKillFocus, kDesignDecimals); }

bool CCfgDisplayPage::PickHighlightColour(HighlightSlot slot, const CRect& button)
{
    int& copy = m_highlights[static_cast<size_t>(slot)];
    const int chosen = PickPaletteColor(button, 0, copy);
    // -1 is a cancelled pick, so the copy keeps its colour.
    if (chosen == -1)
        return false;
    copy = chosen;
    return true;
}

bool CCfgDisplayPage::PickBackgroundColour(const CRect& button)
{
    return PickColourForButton(button, backgroundColour);
}

bool CCfgDisplayPage::PickFilmBoxColour(const CRect& button)
{
    const int chosen = PickPaletteColor(button, 0, filmBoxColour);
    if (chosen == -1)
        return false;
    filmBoxColour = chosen;
    return true;
}

// Parses the sizes just as Apply does, so the check sees the values that would be stored;
// unreadable text counts as 0.
bool CCfgDisplayPage::KillActive() const { return AcceptFilmBox(LengthFromText(filmBoxX), LengthFromText(filmBoxY)); }

bool CCfgDisplayPage::Validate() const
{
    double limit = 0;
    if (!ParseNumber(zoomLimit, limit)) {
        ShowMessage(kDisplayPageWarning, kDisplayPageCaption, "Please enter a number.");
        return false;
    }
    // The chain stops at the first refusal, so at most one message appears.
    return !RefuseRange(endCap, 0, kEndCapMax) && !RefuseRange(crossHairX, 0, kCrossHairXMax) &&
        !RefuseRange(crossHairY, 0, kCrossHairYMax);
}

void CCfgDisplayPage::Apply() const
{
    tagDESIGNENV& design = GetDesignEnv();
    CEnvironment& env = GetEnvironment();
    design.Grid.GridX = GridSizeFromText(gridX);
    // A Y text that gives no positive length takes X's size, which makes the grid square; leaving
    // the edit would have written 0.001 inch instead. X must therefore be stored first.
    const int y = LengthFromText(gridY);
    design.Grid.GridY = y > 0 ? y : design.Grid.GridX;
    design.FilmBox.Width = LengthFromText(filmBoxX);
    design.FilmBox.Height = LengthFromText(filmBoxY);
    design.FilmBox.Color = filmBoxColour;

    // These calls return references to the live colours. The names stored below keep the same
    // choice in the options.
    QueryHighlightColor() = m_highlights[0];
    SelectHighlightColor() = m_highlights[1];
    DrcHighlightColor() = m_highlights[2];
    StoreHighlightOption("Highlight Normal", m_highlights[0]);
    StoreHighlightOption("Highlight Select", m_highlights[1]);
    StoreHighlightOption("Highlight DRC", m_highlights[2]);

    SetCrosshairSize(crossHairX, crossHairY);
    double limit = 0;
    // The result is not looked at here: this relies on Validate having accepted the text as a
    // number.
    ParseNumber(zoomLimit, limit);
    SetZoomLimitAndEndCap(limit, endCap);
    SetBackgroundColor(backgroundColour);
    SetMinimizeRedraws(minimizeRedraws);
    design.SketchStick = sketchSticks ? 1 : 0;
    design.ColorBarAutoRedraw = colourBarAutoRedraw ? 1 : 0;
    env.ShowCoordinates = showCoordinates;
    env.FilmBoxShown = filmBoxShown;
    env.OriginMarkerShown = originMarker;
}
