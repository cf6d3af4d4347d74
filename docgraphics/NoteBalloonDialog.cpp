/*
 * Fills a text dialog from a note balloon record and writes the edited values back to it.
 * OpenBalloon prepares the controls from the record and the loaded fonts, and Apply takes the
 * controls over after the base dialog has done its part. Between the two, the text has "\r\n" line
 * ends for the edit box, while the record keeps plain "\n".
 */
#include "docgraphics/NoteBalloonDialog.h"

#include <vector>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/StringTable.h"
#include "docgraphics/NoteBalloons.h"

CNoteBalloonTextDlg::CNoteBalloonTextDlg(tagTEXT& settings, tagNOTEBALLOON& record, bool modify)
    : CBaseTextDlg(settings, modify), m_record(record)
{
}

std::string CNoteBalloonTextDlg::Caption() const { return Modify() ? "Modify Note Balloon" : "Add Note Balloon"; }

void CNoteBalloonTextDlg::OpenBalloon()
{
    // Balloons are never mirrored.
    m_settings.Mirror = 0;
    Shape = m_record.shape >= kBalloonTriangle && m_record.shape <= kBalloonCircle ? m_record.shape : 0;
    // The standard stroke font when it is loaded, else the first loaded.
    const STRID standard = GetEnvironment().StandardFontId();
    const std::vector<STRID> fonts = GetEnvironment().GetStrokeFontNames();
    const char* loaded = standard && GetEnvironment().HasStrokeFontId(standard) ? StringPtr(standard)
        : fonts.empty()                                                        ? nullptr
                                                                               : StringPtr(fonts.front());
    // With no stroke font loaded, the standard name is shown anyway, so the choice is not empty.
    FontChoice = loaded ? loaded : kStrokeStandard;
    Font = FontChoice;
    // The edit box shows the record's text, handed over directly.
    Text.clear();
    for (const char c : m_record.text) {
        // Dropping each '\r' keeps a stored "\r\n" from turning into two breaks; "a\nb" and
        // "a\r\nb" look the same in the box.
        if (c == '\n')
            Text += "\r\n";
        else if (c != '\r')
            Text += c;
    }
}

bool CNoteBalloonTextDlg::Apply()
{
    m_settings.Mirror = 0;
    // Set before the base Apply runs, with the standard font in place of an empty choice.
    Font = FontChoice.empty() ? std::string(kStrokeStandard) : FontChoice;
    const bool written = CBaseTextDlg::Apply();
    std::string text;
    text.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        // Both "\r\n" and a lone '\r' become one '\n'.
        if (c == '\r') {
            text += '\n';
            if (i + 1 < Text.size() && Text[i + 1] == '\n')
                ++i;
        } else {
            text += c;
        }
    }
    // Checked after the line ends are shortened, so the limit counts the bytes that are really
    // stored.
    if (text.size() > kNoteBalloonTextMax) {
        AddLogLine("Note balloon text cut from " + std::to_string(text.size()) + " to " +
                       std::to_string(kNoteBalloonTextMax) + " bytes.",
                   LOG_WARNING);
        text.resize(kNoteBalloonTextMax);
    }
    // The record is updated whatever the base Apply returned; its result is just passed on.
    m_record.text = std::move(text);
    m_record.textSettings = m_settings;
    // A shape outside the range, such as one that OpenBalloon could not show, is stored as a
    // triangle.
    m_record.shape = Shape >= kBalloonTriangle && Shape <= kBalloonCircle ? Shape : kBalloonTriangle;
    return written;
}
