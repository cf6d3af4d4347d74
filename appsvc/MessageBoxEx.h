// The program's own message box: an icon, a text that wraps and grows the box, up to four buttons
// with caller-chosen texts laid out evenly, and an optional check box ("Display this dialog only
// if shift key is pressed."). Its common use is the batch question of AskYesToAll. The box asks
// through the user-interface port; its layout is computed here from what the toolkit measures.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScreenTypes.h"

// Icon kinds: anything else is the question icon.
constexpr int kBoxIconInformation = 1;
constexpr int kBoxIconWarning = 2;
constexpr int kBoxIconError = 3;

// What the toolkit measures for the layout.
struct tagMSGBOXMETRICS {
    int lineHeight = 0;  // one line of text in the text control's font
    int textHeight = 0;  // the text control's height in the template
    int checkBoxHeight = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    int buttonHeight = 0;  // the template's button height
    // Lines one piece of text (no line breaks) takes in the text control's width.
    std::function<int(std::string_view piece)> wrappedLines;
    // Width of a button text in the button's font.
    std::function<int(std::string_view text)> buttonTextWidth;
};

struct tagMSGBOXLAYOUT {
    int heightChange = 0;  // of the dialog (the text's change, less the check box's room when it is hidden)
    int widthChange = 0;  // of the dialog (both sides together) when the buttons do not fit
    int textHeight = 0;  // of the text control
    int checkBoxShift = 0;  // downwards
    bool checkBoxShown = false;
    int buttonWidth = 0;
    std::vector<CRect> buttons;  // client coordinates, one per used slot
};

class CMessageBoxEx {
public:
    // "Confirm", no text, the four buttons "&Yes", "Yes to &All", "&No", "&Cancel".
    CMessageBoxEx();
    // Non-empty button texts fill the slots from the first; the count is the number given.
    CMessageBoxEx(std::string title, std::string text, std::vector<std::string> buttons, bool showCheckBox,
                  bool checkState);

    void SetIcon(int kind) { m_icon = kind; }
    int Icon() const { return m_icon; }
    void SetText(std::string text) { m_text = std::move(text); }
    const std::string& Title() const { return m_title; }
    const std::string& Text() const { return m_text; }
    const std::vector<std::string>& Buttons() const { return m_buttons; }
    bool ShowsCheckBox() const { return m_showCheck; }
    void SetCheck(bool state);
    bool GetCheck() const { return m_check; }

    // The placement captured when the box closed; a placement to open at.
    CRect GetPlacement() const { return m_placement; }
    void SetPlacement(const CRect& placement);

    // Asks; the control identifier of the pressed slot (slot 1: 6, 2: 7, 3: 2, 4: 4). Escape and the
    // close box count as slot 3.
    int DoModal();
    // 1-4, or 0 when closed by the close box.
    int PressedSlot() const { return m_pressed; }

    tagMSGBOXLAYOUT Layout(const tagMSGBOXMETRICS& metrics) const;

private:
    std::string m_title;
    std::string m_text;
    std::vector<std::string> m_buttons;
    bool m_showCheck = false;
    bool m_check = false;
    int m_icon = 0;
    int m_pressed = 0;
    bool m_hasPlacement = false;
    CRect m_placement;
};

// The slot control identifiers.
constexpr std::array<int, 4> kBoxSlotIds = {6, 7, 2, 4};

// "&Yes", "Yes to &All", "&No", "&Cancel": 6 (yes), 7 (yes to all), 2 (no; also Escape and the
// close box) or 4 (cancel). Callers take 7 as yes for this and every later item, 2 as skip this
// one, 4 as stop the whole operation.
int AskYesToAll(std::string_view text);
