/*
 * Reads and writes step thickness definitions as a text file: a recognised first line, a section
 * of records and an end mark. Loading passes through LoadStepThicknessFile, which reads the whole
 * file into memory, and ReadStepThicknessText, which parses it and merges into or replaces the
 * caller's list. Saving formats the whole text first and then writes it through CAtomicFile. The
 * browse functions put a file dialog in front and remember the folder, while the default load runs
 * silently and only fills an empty list.
 */
#include "stencil/steps/StepThicknessFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "appsvc/Options.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// Compared as a prefix without regard to case, so the version text after it on the line is not
// checked.
constexpr std::string_view kMagic = "Stencil Step Thickness Information";
// A step thickness file larger than this is not one.
constexpr std::size_t kMaxStepFile = 16u << 20;

void Warn(const std::string& text) { UiPort().ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

std::string CannotOpen(const std::string& path) { return "Can't open " + path; }

// Folds only A to Z, whatever the locale. The sizes are compared first, which keeps std::equal
// inside b.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view TrimLine(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lines of at most kMaxStepFileLine characters; a longer one comes as several. CR LF, LF or CR end one.
class CLineReader {
public:
    // Holds a view and no copy, so the text must outlive the reader.
    explicit CLineReader(std::string_view text) : m_text(text) {}
    bool Next(std::string& line)
    {
        if (m_text.empty())
            return false;
        std::size_t end = m_text.find_first_of("\r\n");
        // Without a line end, end is npos, the largest value, and the other two decide. If the
        // limit were 10, a line of 25 characters would come as 10, 10 and 5.
        const std::size_t take = std::min({end, m_text.size(), kMaxStepFileLine});
        line.assign(m_text.substr(0, take));
        m_text.remove_prefix(take);
        // The line end is removed only when the piece reached it, so a line of exactly the limit
        // is not followed by a false empty one. CR is taken before LF, which makes the pair a
        // single end.
        if (take == end || end == std::string_view::npos) {
            if (!m_text.empty() && m_text.front() == '\r')
                m_text.remove_prefix(1);
            if (!m_text.empty() && m_text.front() == '\n')
                m_text.remove_prefix(1);
        }
        return true;
    }

private:
    std::string_view m_text;
};

// Loading and saving remember separate folders. The reference is to the stored value itself, so
// callers assign through it.
std::string& LastFolder(bool save)
{
    static CSessionValue<std::string> load(SessionTier::Domain, "stencil.stepFileLoadFolder");
    static CSessionValue<std::string> store(SessionTier::Domain, "stencil.stepFileSaveFolder");
    return save ? *store : *load;
}

// Reads in binary so that the line ends reach CLineReader unchanged. On false the text may hold
// part of the file and must not be used.
bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    // The last, shorter read sets the stream's fail state but still delivers bytes, so gcount
    // decides whether there is a block to append; the next round gets 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after every block, so memory use passes the limit by one block at most.
        if (text.size() > kMaxStepFile) {
            LogMessage(LOG_ERROR, "Step thickness file " + path + " is larger than " +
                                      std::to_string(kMaxStepFile >> 20) + " MB; it was not read.");
            return false;
        }
    }
    return true;
}

}  // namespace

// An empty list still gives a complete file with the section line and the end mark. Overlong
// records are dropped one by one and reported in a single log line.
std::string FormatStepThicknessFile(const std::vector<CST_Data>& list)
{
    std::string out = std::string(kMagic) + "\tVersion 1.0\r\n";
    out += "# Created by\tPradelix\tVersion\t16.9\r\n";
    out += "$StencilStepData\r\n";
    int tooLong = 0;
    for (const CST_Data& r : list) {
        const std::string line = "\t" + r.FormatRecord();
        // A reader takes at most this much as one line: a longer record would not read back.
        if (line.size() > kMaxStepFileLine) {
            ++tooLong;
            continue;
        }
        out += line + "\r\n";
    }
    if (tooLong > 0)
        LogMessage(LOG_WARNING, "Step thickness file: " + std::to_string(tooLong) + " of " +
                                    std::to_string(list.size()) + " record(s) left out, their names make a line over " +
                                    std::to_string(kMaxStepFileLine) + " characters.");
    return out + "$End\r\n";
}

// The order protects the list: first line, then the question, then parsing into a separate vector,
// and only then a change. A silent load asks nothing and merges.
bool ReadStepThicknessText(std::vector<CST_Data>& list, std::string_view text, StepFileLoad mode)
{
    const bool interactive = mode == StepFileLoad::Interactive;
    CLineReader lines(text);
    std::string line;
    // The file proves to be one before the list is touched.
    if (!lines.Next(line) || line.size() < kMagic.size() || !EqualNoCase(line.substr(0, kMagic.size()), kMagic)) {
        if (interactive)
            Warn("Not a recognized Stencil Step Thickness file!");
        return false;
    }
    bool merge = true;
    if (interactive && !list.empty()) {
        MessageRequest r;
        r.caption = "Step Thickness Definitions";
        r.text = "Step thickness information already exists, merge with existing data or overwrite?";
        r.buttons = MsgButtons::Custom;
        r.customButtons = {"Merge", "Overwrite", "Cancel"};
        const int answer = UiPort().MessageBox(r).answer;
        // The answers follow the order of the button texts: 0 is Merge, 1 is Overwrite. Anything
        // else counts as Cancel and leaves the list as it was.
        const std::vector<int> answers = r.Answers();
        if (answer == answers[1])
            merge = false;
        else if (answer != answers[0])
            return false;
    }
    const std::size_t before = list.size();
    bool found = false;
    // Testing found first stops the loop before another line is taken, so the reader stands on the
    // first line after the section mark.
    while (!found && lines.Next(line))
        found = EqualNoCase(TrimLine(line), "$StencilStepData");
    std::vector<CST_Data> read;
    // The lambda hands over the same reader, so the section continues where the search stopped.
    // Skipped lines are only logged, and the records that could be read are kept.
    if (found && !ReadStepThicknessSection(read, [&lines](std::string& l) { return lines.Next(l); }))
        LogMessage(LOG_WARNING, "Step thickness file: lines that are no thickness record were skipped; " +
                                    std::to_string(read.size()) + " record(s) read.");
    if (!merge)
        list.clear();
    AppendStepThicknesses(list, std::move(read));
    return interactive ? list.size() != before : true;
}

// A file that cannot be opened and one over the size limit give the user the same message; the
// size is named only in the log.
bool LoadStepThicknessFile(std::vector<CST_Data>& list, const std::string& path, StepFileLoad mode)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        if (mode == StepFileLoad::Interactive)
            Warn(CannotOpen(path));
        return false;
    }
    return ReadStepThicknessText(list, text, mode);
}

bool WriteStepThicknessFile(const std::vector<CST_Data>& list, const std::string& path)
{
    CAtomicFile file;
    // Open, write and commit run in this order and the first failure skips the rest. The log
    // receives the detailed reason, the user only the short warning.
    if (!file.Open(path) || !file.Write(FormatStepThicknessFile(list)) || !file.Commit()) {
        LogMessage(LOG_ERROR, "Step thickness file " + path + " was not written" +
                                  (file.Error().empty() ? std::string(".") : ": " + file.Error()));
        Warn(CannotOpen(path));
        return false;
    }
    return true;
}

namespace {

std::string StartFolder(bool save)
{
    const std::string& last = LastFolder(save);
    // Until a folder has been remembered, the dialog starts in the current one.
    return last.empty() ? CurrentFolder() : last;
}

}  // namespace

bool BrowseLoadStepThicknessFile(std::vector<CST_Data>& list)
{
    FileDialogRequest r;
    r.title = "Load Step Thickness Information";
    r.filter = "Step Thickness Information (*.sti)|*.sti||";
    r.defaultExtension = ".sti";
    r.folder = StartFolder(false);
    r.fileMustExist = true;
    const std::optional<std::string> path = UiPort().FileDialog(r);
    if (!path)
        return false;
    // Stored before the load, so the folder is remembered even when the chosen file is refused.
    LastFolder(false) = FolderOf(*path);
    return LoadStepThicknessFile(list, *path, StepFileLoad::Interactive);
}

bool SaveStepThicknessFile(const std::vector<CST_Data>& list)
{
    FileDialogRequest r;
    r.title = "Save Step Thickness Information";
    r.filter = "Step Thickness Information (*.sti)|*.sti||";
    r.defaultExtension = "sti";
    r.folder = StartFolder(true);
    r.save = true;
    r.overwritePrompt = true;
    const std::optional<std::string> path = UiPort().FileDialog(r);
    if (!path)
        return false;
    // Remembered as soon as a path is chosen, whether or not the write succeeds.
    LastFolder(true) = FolderOf(*path);
    return WriteStepThicknessFile(list, *path);
}

std::string DefaultStepThicknessPath()
{
    return JoinPath(JoinPath(Options().folders.appData, "Stencils"), "DefaultSteps.sti");
}

// Does nothing when the table already has thicknesses, so defaults are never mixed with a design's
// own. A missing default file is a normal case and returns false without a message.
bool LoadDefaultStepThickness(CLayerTable& table)
{
    if (!table.stepThicknesses.empty())
        return false;
    const std::string path = DefaultStepThicknessPath();
    if (!FileExists(path))
        return false;
    return LoadStepThicknessFile(table.stepThicknesses, path, StepFileLoad::Silent);
}
