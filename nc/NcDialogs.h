// The NC pieces the interactive commands share: the "NC Circle" dialog that Add Circle shows on
// NC layers, the first step of Add Drilled Text (its dialog and the kept text), and the hot key
// that switches the NC display options together. Dialogs are models; the caller shows them.
#pragma once

#include <functional>
#include <string>

#include "nc/NcDrills.h"

// What the NC Circle dialog keeps for the rest of the session.
struct tagNCCIRCLESETTINGS {
    bool drilled = false;  // else milled
    bool clockwise = false;
    bool inside = true;
    bool shiftOnly = false;  // show the dialog only while Shift is held
};
tagNCCIRCLESETTINGS& NCCircleSettings();

class CNCCircleDlg {
public:
    static constexpr const char* kCaption = "NC Circle";
    enum Control : int {
        kDrilled = 2437,
        kMilled = 2438,
        kClockwise = 2439,
        kCounterClockwise = 2440,
        kInside = 2441,
        kOutside = 2442,
        kShiftOnly = 2443,
    };

    // Shows the kept settings.
    void Open();
    // A click on a radio button or the check box; disabled controls take no clicks.
    void Click(int control);
    bool IsChecked(int control) const;
    // The direction and side buttons and the check box answer only while milling.
    bool IsEnabled(int control) const;
    static const char* ControlText(int control);
    // OK keeps all four settings; Cancel keeps nothing.
    void OnOK() const;
    void OnCancel() {}

private:
    tagNCCIRCLESETTINGS m_shown;
};

// Add Circle on an NC layer: whether it asks with the dialog first (not while a macro runs, and
// not when the kept choice says "only with Shift" and Shift is up).
bool NCCircleDialogWanted(bool shiftHeld, bool macroRunning);
// Whether the circle it makes is drilled: always while a macro runs, else the kept choice.
bool NCCircleIsDrilled(bool macroRunning);

// The text, text file and orientation Add Drilled Text keeps for the session.
tagDRILLEDTEXTDLG& DrilledTextSettings();

// Dialog results.
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

// The first step of Add Drilled Text: the dialog (shown by the caller, which returns its
// result) opens on the kept settings; after OK, with start set and the select filter not shown
// as a dialog, the settings are kept and placement may start.
struct tagADDDRILLEDTEXTSTEP {
    int result = kDialogCancel;
    bool placing = false;
};
tagADDDRILLEDTEXTSTEP AddDrilledTextDialogStep(bool start, bool selectFilterShown,
                                               const std::function<int(tagDRILLEDTEXTDLG&)>& showDialog);
// The text the placement preview shows ("?" for none).
std::string DrilledTextPreviewText();

// The hot key over the NC markers of the view: inverts each of up paths, order numbers, arrows
// and the drill cross-hairs, then asks the views to draw again.
void ToggleNCDisplay();
