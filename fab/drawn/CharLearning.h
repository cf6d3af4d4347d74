// Learning character definitions from the artwork: automatically (touching strokes grouped,
// groups of character size kept, repeated shapes dropped, the user names each) or by hand (the
// user selects the strokes of one character and presses End). Both confirm through the
// character confirmation dialog, a headless model here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

struct CCharData;
class CCharDef;
class CCharDefs;
class CDbItem;
class CLayer;

// A centred copy of the character's items (shifted by minus the centre of its extents) on the layer.
void CopyCentredTo(const CCharData& c, CLayer& layer);
// The same drawing up to a half turn, or a quarter or three-quarter turn when the sides are
// exchanged, within the tolerance.
bool IsSameShape(CCharDefs& set, const CCharData& a, const CCharData& other, int tolerance);

// "Character Confirmation and Identification".
class CD2TCharConfirmDlg {
public:
    enum { kIdOk = 1, kIdIgnore = 2, kIdAbort = 2814 };
    static constexpr const char* kCaption = "Character Confirmation and Identification";

    // The definition confirmed; the dialog changes its drawing in place (Mirror, Rotate, Flip).
    explicit CD2TCharConfirmDlg(CCharDef& definition) : m_def(definition) {}

    CCharDef& Definition() const { return m_def; }
    // The label of button 2.
    const char* SecondButtonText() const { return cancelCaption ? "Cancel" : "Ignore"; }

    void OnMirror(bool checked);
    void OnRotate(bool checked, int typedAngle);
    // The angle edit lost the focus: the typed value brought into -359 to 359 (written back).
    int OnAngleEdited(int typed);
    void OnFlip();
    // OK: false with the warning shown when the text is no single permitted character.
    bool OnOk(const std::string& text);

    // Into -359 to 359 keeping the sign.
    static int NormalizeAngle(int value);

    bool showAbort = false;
    bool cancelCaption = false;
    bool mirror = false;
    bool rotate = false;
    int angle = 0;
    bool placementValid = false;
    int placementX = 0, placementY = 0;
    char character = ' ';

private:
    CCharDef& m_def;
};

// Shows the confirmation dialog; returns its end code (1 OK, 2 Ignore or Cancel, 2814 Abort).
// Installed by the shell; with none the dialog ends with 2.
using CharConfirmPort = std::function<int(CD2TCharConfirmDlg&)>;
void SetCharConfirmPort(CharConfirmPort port);
int ShowCharConfirm(CD2TCharConfirmDlg& dlg);

// The groups of touching items on the layer that could be characters of about w by h, named
// by the user one by one; the number of definitions added.
int IdentifyAutomatically(CCharDefs& set, int layer, int width, int height, bool mirrored);

// Manual identification's selection, headless: the interactive command of the shell feeds it the
// user's picks, windows, End and Escape.
class CManualCharIdentify {
public:
    explicit CManualCharIdentify(CCharDefs& set) : m_set(set) {}

    static constexpr int kCommand = 2307;
    static constexpr const char* kCaption = "Drawn Text Conversion";

    // A picked item: only on the first selected item's layer; selected again, it is deselected.
    void Pick(CDbItem* item);
    // The items of a window: fewer new than selected deselects the selected ones, else adds.
    void Window(const std::vector<CDbItem*>& items);
    // End: false when the selection was empty (the command ends). Else the confirmation
    // dialog (Cancel, no Abort); on OK the definition is added. The selection is emptied.
    bool Finish(bool* added = nullptr, char* character = nullptr);
    // Escape: false when the selection was empty (the command ends), else the last one dropped.
    bool Cancel();
    // The prompt for the state.
    const char* Prompt(bool windowMode) const;

    const std::vector<CDbItem*>& Selection() const { return m_selection; }
    bool cornerPending = false;

private:
    CCharDefs& m_set;
    std::vector<CDbItem*> m_selection;
};
