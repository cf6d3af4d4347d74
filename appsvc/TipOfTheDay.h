// The tip of the day: the next tip of the program's tips file, where the last one shown left off,
// and the choice to show tips at start-up, kept in the settings section "Tip".
#pragma once

#include <cstdio>
#include <string>

// A tips line holds at most this many characters; a longer line is read in pieces of this size.
inline constexpr std::size_t kTipLineMax = 1000;
inline constexpr const char* kNoTipsFile = "Tips file does not exist in the prescribed directory";
inline constexpr const char* kTipsTrouble = "Trouble reading the tips file";
inline constexpr const char* kDidYouKnow = "Did you know...";

// The tips file: "Program/tips.txt" in the application folder (either name found without regard
// to case).
std::string TipsFilePath();

// The dialog's model. Opening starts at the position the last dialog left ("FilePos"), or at the
// start when the file is another one than then ("TimeStamp", the file's time); closing keeps the
// position for the next time.
class CTipOfTheDay {
public:
    explicit CTipOfTheDay(const std::string& path = TipsFilePath());
    ~CTipOfTheDay();
    CTipOfTheDay(const CTipOfTheDay&) = delete;
    CTipOfTheDay& operator=(const CTipOfTheDay&) = delete;

    const std::string& TipText() const { return m_tip; }
    bool NextTipEnabled() const { return m_file != nullptr; }
    // The next line that is not skipped (a line beginning with a tab, a line break, a blank or
    // ";"), going round to the start of the file at its end; a file without a tip gives the
    // trouble text.
    void NextTip();

    bool ShowAtStartup() const { return m_showAtStartup; }
    void SetShowAtStartup(bool on) { m_showAtStartup = on; }
    // Close (OK): the check box is kept ("StartUp" 0 shows tips at start-up).
    void Close();

private:
    std::FILE* m_file = nullptr;
    std::string m_tip;
    bool m_showAtStartup = true;
};

// Whether tips are shown at start-up ("Tip"/"StartUp" is 0).
bool ShowTipsAtStartup();
// Whether the start-up shows the tip: only where someone can answer the box (a window on a
// display), not in a run that a macro drives, and only while the setting says so.
bool TipAtStartup(bool someoneCanAnswer, bool macroRun);
