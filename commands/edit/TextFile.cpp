/*
 * Carries dialog text to and from a temporary file and works out the size of a stroke text box.
 * Writing turns the edit control's line ends into single line feeds, while reading accepts any of
 * the usual line ends and cuts overlong lines. Failures are shown to the user here, so callers
 * need only look at the result.
 */
#include "commands/edit/TextFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "appsvc/Messages.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

void WarnText(const char* text) { ShowMessage(MsgOk | MsgIconWarning, "Warning", text); }

// The loop body runs once even for an empty line, so blank lines are kept. A line of 2,000
// characters gives pieces of 1,023 and 977.
void AddTextLine(std::vector<std::string>& lines, std::string_view line)
{
    do {
        lines.emplace_back(line.substr(0, kTextLineMax));
        line.remove_prefix(std::min(line.size(), kTextLineMax));
    } while (!line.empty());
}

}  // namespace

std::string TextTempFilePath() { return SessionTempPath(kTextFileName); }

bool WriteTextFile(const std::string& path, std::string_view text)
{
    std::string out;
    // Each carriage return becomes one line feed and the last piece may gain one, so the output
    // never exceeds the text's size plus one.
    out.reserve(text.size() + 1);
    if (!text.empty()) {
        std::size_t at = 0;
        while (true) {
            const std::size_t cr = text.find('\r', at);
            out.append(text.substr(at, cr == std::string_view::npos ? std::string_view::npos : cr - at));
            out.push_back('\n');
            if (cr == std::string_view::npos)
                break;
            at = cr + 1;
            if (at < text.size() && text[at] == '\n')
                ++at;
            // A line end that closes the text adds no blank line: both "A" and "A\r\n" give "A\n".
            // Empty text writes an empty file.
            if (at >= text.size())
                break;
        }
    }
    if (path.empty() || !WriteFileAtomically(path, out)) {
        WarnText("Can't open text output file...");
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path)
{
    // Binary mode leaves the line ends untranslated, so the size limit counts the bytes as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WarnText(kTextFileUnreadable);
        return std::nullopt;
    }
    std::string content;
    char buffer[4096];
    // The last, partly filled read fails but still delivers bytes, so gcount is checked as well.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so a huge file is not read to its end. 65,535 bytes pass and
        // 65,536 are refused.
        if (content.size() >= kTextFileMax) {
            WarnText(kTextFileTooBig);
            return std::nullopt;
        }
    }
    if (in.bad()) {
        WarnText(kTextFileUnreadable);
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < content.size()) {
        const std::size_t end = content.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            AddTextLine(lines, std::string_view(content).substr(at));
            break;
        }
        AddTextLine(lines, std::string_view(content).substr(at, end - at));
        at = end + 1;
        // CR LF counts as one line end; without this skip it would yield an extra blank line.
        if (content[end] == '\r' && at < content.size() && content[at] == '\n')
            ++at;
    }
    return lines;
}

tagTEXTBOX MeasureStrokeText(const std::vector<std::string>& lines, int width, int height, double charSpace,
                             double lineSpace, bool margin)
{
    const int m = margin ? 1 : 0;
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    tagTEXTBOX box;
    // The count is a double before it is multiplied, so large sizes do not overflow an int. With a
    // longest line of 4, width 100, spacing 1 and the margin, the width is (4 + 1) x 100 = 500.
    box.width = std::lround((static_cast<double>(longest) + m) * width * charSpace);
    box.height = std::lround((static_cast<double>(lines.size()) + m) * height * lineSpace);
    return box;
}
