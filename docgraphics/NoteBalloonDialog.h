// The note balloon's text dialog (template 240) on the text dialogs' model: modeless "Add Note
// Balloon" with Apply and Close, modal "Modify Note Balloon" with OK and Cancel; the shape radios
// "Triangle", "Square" and "Circle" of "Symbol Shape"; the loaded stroke font alone, never mirrored.
#pragma once

#include <string>

#include "commands/edit/TextDialogs.h"

struct tagNOTEBALLOON;

class CNoteBalloonTextDlg final : public CBaseTextDlg {
public:
    // The dialog edits the text settings and, on Apply, the record (its text, shape and look).
    CNoteBalloonTextDlg(tagTEXT& settings, tagNOTEBALLOON& record, bool modify);
    std::string GetSettingsSection() const override { return "Add Note Balloon Settings"; }
    std::string GetPositionKey() const override { return "AddNoteBalloonDialogPos"; }
    // "Add Note Balloon", or "Modify Note Balloon" in the modal form.
    std::string Caption() const;
    // After Open: mirror cleared, the radios and the edit box from the record, the font the loaded
    // stroke font.
    void OpenBalloon();
    // The text fields into the text settings (as the base), then the settings, the edit box's text
    // (its line breaks as "\n", at most kNoteBalloonTextMax bytes, a longer text cut and logged)
    // and the shape into the record. False when the text file could not be written.
    bool Apply() override;

    int Shape = 0;  // 0 Triangle, 1 Square, 2 Circle
    // The font box's only entry (disabled).
    std::string FontChoice;

private:
    tagNOTEBALLOON& m_record;
};
