/*
 * Reads stroke-font text line by line into a table of glyphs indexed by character code and adds
 * each font to the environment. The parser has two states: looking for a CHAR: header, and
 * collecting values until FFFF stores the glyph. LoadStrokeFonts gathers the paths and
 * LoadStrokeFont passes the text of one file to ReadStrokeFont. Refused lines are logged and
 * counted but do not make a load fail.
 */
#include "appsvc/StrokeFont.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <vector>

#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/TextLines.h"

namespace {

void RefuseFontLine(const std::string& file, std::size_t line, const std::string& why)
{
    AddLogLine(file + "(" + std::to_string(line) + "): " + why, LOG_WARNING);
}

bool IsFieldSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// One to four hexadecimal digits; the text moves past them.
bool TakeHex16(std::string_view& s, unsigned& value)
{
    // Counts the whole run of digits first, so 12345 is refused outright with the text unmoved,
    // not read as 1234.
    std::size_t n = 0;
    while (n < s.size() && std::isxdigit(static_cast<unsigned char>(s[n])))
        ++n;
    if (n == 0 || n > 4)
        return false;
    std::from_chars(s.data(), s.data() + n, value, 16);
    s.remove_prefix(n);
    return true;
}

}  // namespace

int ReadStrokeFont(std::string_view text, const std::string& fileName, tagSTROKEFONT& font)
{
    bool decimal = false;
    bool expectValues = false;
    bool dropping = false;  // a glyph that grew too long: its values are skipped up to FFFF
    int code = 0;
    std::vector<int> glyph;
    int refused = 0;
    bool stop = false;
    ForEachTextLine(text, [&](std::string_view raw, std::size_t number) {
        if (stop)
            return;
        if (raw.size() > kStrokeFontLineMax) {
            RefuseFontLine(fileName, number, "line longer than 254 characters");
            ++refused;
            return;
        }
        std::string line(raw);
        for (char& c : line)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string_view s(line);
        if (!s.empty() && s[0] == '#') {
            double version = 0;
            std::string_view v = s.substr(1);
            while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
                v.remove_prefix(1);
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), version);
            // Affects only the headers that follow: CHAR:41 before it and CHAR:65 after it both
            // mean code 65.
            if (ec == std::errc() && p != v.data() && version >= 16.4)
                decimal = true;
            return;
        }
        const bool header = s.substr(0, 5) == "CHAR:";
        // A new header inside an open glyph discards the values gathered and is then read as a
        // header itself, since expectValues is now false.
        if (expectValues && header) {
            RefuseFontLine(fileName, number, "character " + std::to_string(code) + " has no end (FFFF); it is dropped");
            ++refused;
            expectValues = false;
        }
        if (!expectValues) {
            if (!header)
                return;
            std::string_view n = s.substr(5);
            while (!n.empty() && (n.front() == ' ' || n.front() == '\t'))
                n.remove_prefix(1);
            long long value = 0;
            auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), value, decimal ? 10 : 16);
            // Tested before the refusal below, so a number too big for long long also ends the
            // reading; in hexadecimal CHAR:FF is the last code taken and CHAR:100 (256) stops.
            if (ec == std::errc::result_out_of_range || (ec == std::errc() && value >= 256)) {
                stop = true;  // codes beyond the table end the file
                return;
            }
            if (ec != std::errc() || p == n.data() || value < 0) {
                RefuseFontLine(fileName, number, "not a character code");
                ++refused;
                return;
            }
            code = static_cast<int>(value);
            glyph.clear();
            dropping = false;
            expectValues = true;
            return;
        }
        // A leading comma is passed over, so a list may be broken before or after its comma.
        while (!s.empty() && IsFieldSeparator(s.front()))
            s.remove_prefix(1);
        unsigned value = 0;
        if (!TakeHex16(s, value))
            return;  // not a value line
        for (;;) {
            if (value == 0xFFFF) {
                if (!dropping) {
                    // Only here does a glyph reach the font: 8024,2484,FFFF stores two values,
                    // FFFF itself is not counted, and a repeated code replaces the earlier glyph.
                    auto& entry = font.Chars[static_cast<std::size_t>(code)];
                    entry.Count = static_cast<int>(glyph.size());
                    entry.Glyph = glyph;
                }
                expectValues = false;
                return;  // the rest of the line is ignored
            }
            // 1,024 values still fit; the 1,025th drops the glyph. The flag keeps this to one log
            // entry while the rest is skipped.
            if (!dropping && glyph.size() >= kStrokeGlyphMax) {
                RefuseFontLine(fileName, number,
                               "character " + std::to_string(code) + " has more than 1,024 values; it is dropped");
                ++refused;
                dropping = true;
            }
            if (!dropping)
                glyph.push_back(static_cast<int>(value));
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.remove_prefix(1);
            if (s.empty() || s.front() != ',')
                return;
            s.remove_prefix(1);
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
                s.remove_prefix(1);
            if (!TakeHex16(s, value))
                return;
        }
    });
    return refused;
}

bool LoadStrokeFont(const std::string& path)
{
    std::optional<std::string> text = ReadSmallTextFile(path);
    if (!text)
        return false;
    tagSTROKEFONT font;
    font.Name = StringId(std::filesystem::path(path).stem().string().c_str());
    // The count of refused lines is not used: a font with dropped glyphs is still added and counts
    // as loaded.
    ReadStrokeFont(*text, path, font);
    GetEnvironment().AddStrokeFont(std::move(font));
    return true;
}

int LoadStrokeFonts(const std::string& folder)
{
    std::vector<std::string> paths;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop and a result of 0
    // instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        // The length test comes first because std::equal reads as many characters of ".fnt" as the
        // extension has.
        if (ext.size() == 4 && std::equal(ext.begin(), ext.end(), ".fnt", [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the order in which the fonts are appended
    // repeatable.
    std::sort(paths.begin(), paths.end());
    int loaded = 0;
    for (const auto& p : paths) {
        if (LoadStrokeFont(p))
            ++loaded;
        else
            ReportError("Can't load stroke font: " + p, -3);
    }
    return loaded;
}
