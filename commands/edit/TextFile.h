// The text file that carries text from the text dialogs to Add Text, Edit Text and the
// dimensions: "_bxtext_.tmp" in the per-user session folder, written whole and read back by
// lines, and the size of a stroke text box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A line longer than this is split when read.
constexpr std::size_t kTextLineMax = 1023;
// A text file this long or longer is refused.
constexpr std::size_t kTextFileMax = 65536;
constexpr const char* kTextFileName = "_bxtext_.tmp";
constexpr const char* kTextFileTooBig = "File too big!";
constexpr const char* kTextFileUnreadable = "Can't open input file...";

// The path of the text file ("" when the session folder cannot be had).
std::string TextTempFilePath();
// The text of an edit control split at carriage returns (a line feed right after one is
// skipped), each piece followed by a line feed; written through a temporary file and a rename.
// False with "Can't open text output file..." when the path is empty or the file cannot be made.
bool WriteTextFile(const std::string& path, std::string_view text);
// Whole lines, line ends (CR LF, LF or CR) cut, lines longer than kTextLineMax split. Nothing and
// the warning ("File too big!", "Can't open input file...") for a file too long or unreadable.
std::optional<std::vector<std::string>> ReadTextFileLines(const std::string& path);

// A stroke text's box in database units: (longest line + m) x width x character spacing by
// (lines + m) x height x line spacing, m = 1 with the margin.
struct tagTEXTBOX {
    long width = 0;
    long height = 0;
};
tagTEXTBOX MeasureStrokeText(const std::vector<std::string>& lines, int width, int height, double charSpace,
                             double lineSpace, bool margin);
