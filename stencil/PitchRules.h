// Pitch rules: for a stencil thickness and a pad pitch, the acceptable aperture widths, the
// nominal paste width and the largest area reduction. A site keeps them in one text file,
// "PitchRuleTable.csv" in the application data folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CPitchRule {
    int Number = 0;  // 1..n in list order after a read; never written
    int Thickness = -1;  // lengths in database units, -1 while not set
    int Pitch = -1;
    int MinWidth = -1;
    int MaxWidth = -1;
    int PasteWidth = -1;
    double MaxReduction = 20.0;  // percent

    // Thickness, pitch and both widths set; puts the widths in order.
    bool IsValid();
};

enum class PitchRuleField { Thickness, Pitch, MinWidth, MaxWidth, PasteWidth };

using PitchRuleList = std::vector<CPitchRule>;

// A rule with the next number, lengths unset, reduction 20, appended; returns it.
CPitchRule& AddNewPitchRule(PitchRuleList& list);
// Stores a positive value; false (and the old value kept) for any other.
bool SetRuleLength(CPitchRule& rule, PitchRuleField field, int value);
bool IsValidReduction(double percent);
bool SetRuleReduction(CPitchRule& rule, double percent);
// The rule of a thickness (within the tolerance) with the nearest pitch, the earlier on a tie;
// an exact pitch is taken at once; null when no thickness is near enough.
const CPitchRule* FindPitchRule(const PitchRuleList& list, int thickness, int pitch, int tolerance);
// Numbers the rules 1..n and sets the rule counter to n.
void RenumberPitchRules(PitchRuleList& list);
int CountInvalidPitchRules(PitchRuleList& list);
// For every valid rule, the rules after it of the same thickness and pitch (three equal count 3).
int CountDuplicatePitchRules(PitchRuleList& list);
// Drops invalid rules and later duplicates; the first of each set stays, the order kept.
void RemoveInvalidAndDuplicateRules(PitchRuleList& list);
// Paste width (min + max) / 2 for every rule of the thickness (0: every rule).
void ResetPasteWidths(PitchRuleList& list, int thickness);
void SetMaxReductions(PitchRuleList& list, int thickness, double percent);

// The file's text and its reading: rules are appended to the list, which is renumbered. Lines
// read: a rule whose required lengths are no numbers is dropped with a log line.
std::string FormatPitchRules(const PitchRuleList& list);
void ParsePitchRules(PitchRuleList& list, std::string_view text);
// The application data folder joined with "PitchRuleTable.csv".
std::string GetPitchRuleFilePath();
// False with the warning "Unable to open Pitch Rule file." when the file cannot be read (the
// list unchanged) or written (the old file kept).
bool ReadPitchRules(PitchRuleList& list, const std::string& path);
bool ReadPitchRules(PitchRuleList& list);
bool WritePitchRules(const PitchRuleList& list, const std::string& path);
bool WritePitchRules(const PitchRuleList& list);
// The "Pitch Tolerance" setting ("Paste Layer Report"), read once per session; default 1000.
int GetPitchTolerance();
