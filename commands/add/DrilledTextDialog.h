// The drilled-text dialog of Add Drilled Text and of its modify step: the orientation, the text
// file with its Load and Save buttons, and the text (lines joined with CR LF). The model works on
// the values it is given; the window shows them and hands every change and button here.
#pragma once

#include <string>
#include <string_view>

#include "nc/NcDrills.h"

class CNCDrilledTextDlg {
public:
    enum Control : int {
        kHorizontal = 1330,
        kVertical = 1331,
        kFileEdit = 200,
        kLoad = 280,
        kSave = 290,
        kTextEdit = 300,
    };
    static constexpr const char* kLoadTitle = "Select a Text File";
    static constexpr const char* kSaveTitle = "Save Text File As";

    // The values' caption is the dialog's; OK leaves the shown values in them, Cancel the old.
    explicit CNCDrilledTextDlg(tagDRILLEDTEXTDLG& values);

    const std::string& Caption() const { return m_values.caption; }
    const tagDRILLEDTEXTDLG& Shown() const { return m_shown; }
    void SetText(std::string_view text) { m_shown.text = std::string(text); }
    void SetFile(std::string_view file) { m_shown.file = std::string(file); }
    void SetVertical(bool vertical) { m_shown.vertical = vertical; }
    static const char* ControlText(int control);

    // The pickers' filter for the "Text File:" path: its name when that holds a wildcard, else
    // "*.txt", then all files.
    static std::string TextFileFilter(std::string_view path);
    // "Load...": the picker in the path's folder; the chosen file's lines become the text (and
    // its path the file). "Save...": the picker, then the text written with line feeds. False
    // when cancelled or refused; a refusal is reported and the text stays as it was.
    bool OnLoad();
    bool OnSave();
    void OnOK() { m_values = m_shown; }

private:
    tagDRILLEDTEXTDLG& m_values;
    tagDRILLEDTEXTDLG m_shown;
};

// Lines typed in a window (line feeds, or CR LF) as the dialog keeps them (CR LF); and back.
std::string DrilledTextFromLines(std::string_view lines);
std::string DrilledTextToLines(std::string_view text);
