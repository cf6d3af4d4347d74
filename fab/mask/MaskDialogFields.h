// What the solder-mask and paste-mask dialog models share: the edit texts that take their value
// when they lose the focus, the parsing of what is typed into them, and the controls of the
// common mask settings (each dialog gives its own control numbers).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

struct CMaskBase;

// The warning level of an invalid edit text.
inline constexpr int kMaskDlgWarning = -3;

// A length typed in the design's display units; empty is 0; a negative, malformed or
// out-of-range value is refused.
bool MaskDlgParseLength(const std::string& text, int& out);
// A whole number of the allowed characters within the bounds; empty is 0.
bool MaskDlgParseWhole(const std::string& text, std::string_view allowed, long long low, long long high, int& out);
bool MaskDlgOnlyOf(std::string_view text, std::string_view allowed);
// A non-negative finite value in the design's display units as database units; false when it is
// none or out of range.
bool MaskDlgToDbUnits(double value, int& out);
// The field takes the text as an error count (digits, empty is 0) or as a length; false (the
// field unchanged) for a refused text.
bool MaskDlgTakeCount(const std::string& text, int& field);
bool MaskDlgTakeLength(const std::string& text, int& field);

// The edits' texts by control.
class CMaskDlgTexts {
public:
    bool Has(int edit) const { return m_texts.count(edit) != 0; }
    // Empty for a control that is no edit.
    std::string Text(int edit) const;
    void Set(int edit, std::string text) { m_texts[edit] = std::move(text); }
    // The end of an edit's focus loss: the warning when its text was refused, then the edit
    // rewritten from the stored value; ok back.
    bool Finish(int edit, bool ok, const char* warning, std::string stored);

private:
    std::map<int, std::string> m_texts;
};

// The control numbers of the common settings in one dialog.
struct CMaskDlgCommonControls {
    int maxErrors = 0;
    int tolerance = 0;
    int detectFinePitch = 0;
    int edgeToEdge = 0;
    int centreToCentre = 0;
    int finePitchSpacing = 0;
    int ignoreSmall = 0;
    int ignoreSize = 0;
    int ignoreSelectGroup = 0;
    int fixErrors = 0;

    // The state of a common setting's check box or radio button; false for any other control.
    bool IsChecked(const CMaskBase& settings, int control, bool& checked) const;
    // Changes a common setting (a radio button is only ever switched on; its partner goes off with
    // it); false for any other control.
    bool SetChecked(CMaskBase& settings, int control, bool on) const;
    // The warning of a common edit's invalid text; null for any other control.
    const char* InvalidMessage(int edit) const;
};
