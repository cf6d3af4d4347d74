// The Configuration sheet's "Display" page without its window: the grid and film-box groups,
// the zoom limit and end cap, the three highlight colours, the cross-hair size, the background
// colour and six display switches. Everything is a copy until OK.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/ScreenTypes.h"

enum class HighlightSlot { Normal = 0, SelectGroup = 1, Drc = 2 };

class CCfgDisplayPage {
public:
    static constexpr int kEndCapMax = 100;
    static constexpr int kCrossHairXMax = 640;
    static constexpr int kCrossHairYMax = 480;

    // The copies from the design environment, the display settings and the live highlight colours.
    CCfgDisplayPage();

    // --- grid group: "User" (0) and five presets of the design's unit code
    // The presets' captions; empty texts for a unit code without presets.
    std::array<std::string, 5> GridPresetCaptions() const { return m_presetCaptions; }
    const std::string& GridUnitLabel() const { return m_unitLabel; }
    int GridPreset() const { return m_gridPreset; }
    // A preset radio: its value, converted to database units and back, in both size edits.
    void ChooseGridPreset(int preset);
    std::string gridX, gridY;
    // A grid size edit lost the focus (0 for X, 1 for Y): the text rewritten as a length, 0 or
    // less as 0.001 inch, and "User" selected.
    void LeaveGridEdit(int which);

    // --- film box group
    std::string filmBoxX, filmBoxY;
    int filmBoxColour = 0;
    bool filmBoxShown = false;
    // A film-box or "Limit:" edit lost the focus: the typed length rounded to database units.
    static void LeaveLengthEdit(std::string& text);

    // --- the rest of the page
    std::string zoomLimit;  // display units
    int endCap = 0;
    int crossHairX = 0, crossHairY = 0;
    bool minimizeRedraws = false;
    bool sketchSticks = false;
    bool colourBarAutoRedraw = false;
    bool showCoordinates = false;
    bool originMarker = false;
    int backgroundColour = 0;
    int HighlightColour(HighlightSlot slot) const { return m_highlights[static_cast<size_t>(slot)]; }
    // The colour buttons: the swatch pop-up or the colour picker at the button; a choice goes into
    // the copy (true), a cancel changes nothing.
    bool PickHighlightColour(HighlightSlot slot, const CRect& button);
    bool PickBackgroundColour(const CRect& button);
    bool PickFilmBoxColour(const CRect& button);

    // Leaving the page: the film-box check (a very large one asks, a zero one is refused).
    bool KillActive() const;
    // The page's data check before OK: the limit a number, the end cap 0-100, the cross-hair
    // 0-640 by 0-480; the first field that fails is told with a box, and false.
    bool Validate() const;
    // OK: grid, film box, highlight colours and every setting of the page become live.
    void Apply() const;

private:
    std::array<std::string, 5> m_presetCaptions;
    std::string m_unitLabel;
    int m_gridPreset = 0;
    std::array<int, 3> m_highlights{};
};

// The design's grid size as the page selects it: the preset (1-5) of the unit code whose value
// equals both sizes, else 0 for "User".
int DisplayGridPresetFor(int unit, bool metric, int gridX, int gridY);
