// The behaviour of the Configuration sheet's Units and Precision page, the Grid dialog with the
// Display page's grid and film-box groups, and the General page's checks: what they show, how
// they read what was typed and what OK gives the design environment.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

struct tagDESIGNENV;

// --- Units and Precision

constexpr int kUnitCount = 5;  // inch, mil, cm, mm, micron
constexpr int kPrecisionEntries = 7;

// The decimals of a unit's position: position + 1, except 6 for inches (9) and 3 for mils (6).
int PrecisionDecimals(int unit, int position);
// The position that shows the decimals (the inverse).
int PrecisionPosition(int unit, int decimals);
// The texts the list offers for the unit in table order, the finest with " *".
std::vector<std::string> OfferedPrecisions(int unit);

class CUnitsPageModel {
public:
    explicit CUnitsPageModel(const tagDESIGNENV& env);
    int Unit() const { return m_unit; }
    // The radio button: the list follows at once.
    void SelectUnit(int unit);
    // A click on a row of the list (its position among the offered entries).
    bool ChoosePosition(int position);
    int ChosenPosition() const;
    std::vector<std::string> Rows() const { return OfferedPrecisions(m_unit); }
    bool noTrailZeros = false;
    // OK: unit, decimals, trailing zeros and the metric view flag.
    void Apply(tagDESIGNENV& env) const;

private:
    int m_unit = 0;
};

// --- Grid

struct GridPresets {
    std::array<const char*, 5> values;
    const char* label;
};
// The Grid dialog's presets: millimetres with the metric view, else inches.
GridPresets GridDialogPresets(bool metric);
// The Display page's presets of a unit code; null values and an empty label for another code.
std::optional<GridPresets> DisplayGridPresets(int unit);

class CGridModel {
public:
    CGridModel(const tagDESIGNENV& env);
    bool display = false;
    bool snap = false;
    int x = 0, y = 0;  // database units
    // The preset button the sizes select (1-5), 0 for "User".
    int SelectedPreset(bool metric) const;
    // A size field's text after it lost the focus: 0 or less becomes 0.001 inch.
    static int SizeFromText(const std::string& text, bool metric);
    // A size field's text as database units, 0 for text that is no number (OK's fallbacks follow).
    static int ReadSize(const std::string& text, bool metric);
    // The text a preset (1-5) writes into both size fields ("%.5lf").
    static std::string PresetText(int preset, bool metric);
    // OK: x of 0 or less becomes 0.001 inch, y of 0 or less becomes x.
    void Apply(tagDESIGNENV& env) const;
};

// --- Film box

// Leaving the page with the sizes in database units: more than 48 inches asks ("This is a very
// large filmbox!\nContinue?", No refuses); a size of 0 or less is refused ("Filmbox is too
// small!"). True when the page may close.
bool AcceptFilmBox(int width, int height);

// --- General page

// "Flags:" read as "%i" does (decimal, 0x hexadecimal, leading-0 octal); nothing for other text.
std::optional<unsigned> ParseFlagsText(const std::string& text);
std::string FormatFlagsText(unsigned flags);
// Max Layers on OK: a number other than the table's size tells that it waits for the next start.
// The configured maximum, kept in 32-999.
int ApplyMaxLayers(int typed, int currentLayerCount);
// The General page's integer fields are refused outside their ranges.
struct IntegerField {
    const char* name;
    int low, high;
};
constexpr IntegerField kMaxLayersField{"Max Layers", 32, 999};
constexpr IntegerField kChordAngleField{"Chord Angle", 1, 90};
constexpr IntegerField kLineSnapAngleField{"Line Snap Angle", 10, 90};
constexpr IntegerField kFileMruSizeField{"File MRU Size", 4, 16};
// The whole text as a number inside the field's range.
std::optional<int> ParseIntegerField(const IntegerField& field, const std::string& text);
