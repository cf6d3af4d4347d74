// Copying one item onto a layer of its own or another family of data: the conversion questions
// with their kept answers, the options of a copy and the V-cut mark that V-score layers carry.
#pragma once

#include <string>
#include <vector>

class CDbItem;
class CLayer;
struct tagVCUT_PROPERTIES;

// The conversions that ask first, in the order of their settings.
enum CopyConversion : int {
    kCopyNcToNc = 0,  // NC item to an NC layer with another tool table
    kCopyGerberToNc,
    kCopyNcToGerber,
    kCopyGerberToVScore,
    kCopyNcToVScore,
    kCopyConversionCount,
};

// A conversion question: its answer and whether it is asked only with Shift held, kept in the
// settings section "Copy" under its own entries.
struct CCopyConfirmation {
    bool answer = true;
    bool shiftOnly = false;
    const char* section = "Copy";
    const char* answerEntry = "";
    const char* shiftOnlyEntry = "";
    const char* text = "";

    // The stored answer without a question while Shift-only is set and Shift is up; true while no
    // interactive command is active or a macro runs.
    bool Ask(bool shiftHeld);
    void Load();
};

// The five questions of the session.
CCopyConfirmation& CopyConfirmation(CopyConversion which);
void LoadCopyConfirmations();

// How CLayer::CopyItem copies: with moveGroup the source leaves the select group and the new
// items join it; added, when given, receives the items added (for the caller to draw them).
struct tagCOPYITEM {
    bool moveGroup = false;
    bool shiftHeld = false;
    std::vector<CDbItem*>* added = nullptr;
};

// "%d %.2lf %.2lf %x %x %x %x %x %x": the nine V-cut values as the "^VCUT" property holds them.
std::string VCutPropertyText(const tagVCUT_PROPERTIES& vcut);

// Layer families.
bool IsVScoreLayer(const CLayer& layer);
