// The Configuration sheet's "NC (Drill/Mill)" page: the design's NC dialect and how drill hits and
// mill paths are drawn. It reads the design environment and the display settings when built and
// writes them back on OK.
#pragma once

#include <array>
#include <string>

struct tagDESIGNENV;

class CNcSettingsPageModel {
public:
    explicit CNcSettingsPageModel(const tagDESIGNENV& env);

    // The dialect list in combo order; the dialect is the row + 1.
    static const std::array<const char*, 5>& Dialects();
    int dialectRow = 0;
    bool upPath = false;
    int upPathColor = 0;
    bool orderNumbers = false;
    bool drillToolColors = false;
    bool crossHair = false;
    std::string pixelSize;  // "X:Y"
    bool plungeRetract = false;
    bool size1X = true;
    bool direction = false;
    bool compensation = false;
    bool tabDetails = false;
    bool millToolColors = false;
    // The colour list's rows "Plunge" and "Retract".
    static constexpr std::array<const char*, 2> kColorRows{"Plunge", "Retract"};
    std::array<int, 2> colors{};

    // The pixel size edit follows the cross-hair check box; "1X" and "1.5X" follow "Plunge/Retract".
    bool PixelSizeEnabled() const { return crossHair; }
    bool SizeChoiceEnabled() const { return plungeRetract; }

    // OK: a pixel size with a part of 0 or below (or no number) switches the cross-hair off.
    void Apply(tagDESIGNENV& env) const;
};
