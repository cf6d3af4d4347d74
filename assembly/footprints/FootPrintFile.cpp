/*
 * Reads and writes footprint libraries as keyword text, either as a section of a larger text or as
 * a file of its own. On reading, lines pass through CFpText, which splits them into words and
 * keeps the first error, to CFpReader, whose block methods run to their "$End" and build
 * footprints in a library that is merged into the caller's after the whole section has read.
 * CFpWriter gives the same blocks back, with custom aperture definitions ahead of the footprints
 * that name them. Reader and writer must agree on key names, number bases and word order, so a
 * change to one needs its match in the other.
 */
#include "assembly/footprints/FootPrintFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/footprints/DeviceColor.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "core/Quoting.h"
#include "core/StringTable.h"
#include "core/TPt.h"
#include "core/TRct.h"
#include "core/Transform.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/StencilText.h"

namespace {

// These values go only into the head lines of a file. The reader checks the label and then looks
// for the section, so they do not change how a file is read.
constexpr const char* kFpProduct = "Pradelix";
constexpr int kFpVersionMajor = 16;
constexpr int kFpVersionMinor = 9;

// The line feed is not among the blanks; CFpText strips it from the end of a line itself.
bool IsFpBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's text and lives no longer than that text. A text of
// nothing but blanks gives an empty view.
std::string_view FpTrim(std::string_view s)
{
    while (!s.empty() && IsFpBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsFpBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The next blank-separated word of s, taken off its front; empty when none is left.
std::string_view FpTakeWord(std::string_view& s)
{
    while (!s.empty() && IsFpBlank(s.front()))
        s.remove_prefix(1);
    size_t end = 0;
    while (end < s.size() && !IsFpBlank(s[end]))
        ++end;
    const std::string_view w = s.substr(0, end);
    s.remove_prefix(end);
    return w;
}

// A 32-bit value in hexadecimal (a negative one as its two's complement).
bool FpParseHex(std::string_view w, int32_t& out)
{
    // Parsed as unsigned so that all 32 bits can be given: FFFFFFFF fits a uint32_t and the cast
    // makes it -1, while a ninth significant digit is out of range. The whole word must be used
    // up, so 12G fails, and so does a minus sign or a 0x prefix. On failure out is left alone.
    uint32_t v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v, 16);
    if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// from_chars does not take a leading plus, so one is removed first. Trailing characters make the
// parse fail, but out may by then hold the digits before them: 12a returns false with out at 12.
// Use out only after a true result.
template <class T>
bool FpParseDec(std::string_view w, T& out)
{
    if (!w.empty() && w.front() == '+')
        w.remove_prefix(1);
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out, 10);
    return !w.empty() && r.ec == std::errc() && r.ptr == w.data() + w.size();
}

std::string FpHex(int32_t v) { return IntToHexText(v); }
std::string FpHexPoint(const TPt<int>& p) { return PointToHexText(p); }
std::string FpDec(long long v) { return std::to_string(v); }
std::string FpStr(STRID id)
{
    // Id 0 stands for no string, the same convention by which Pin() and Device() store an empty
    // title or class as 0.
    const char* p = id ? StringPtr(id) : nullptr;
    return p ? std::string(p) : std::string();
}

// The lines of one section as the reader takes them: keys as words (across lines), values from
// the key's own line. Every line is counted, and one longer than the limit is refused, so that
// nothing of it is read as something else.
class CFpText final : public CApLineSource {
public:
    // The source is held by reference and must outlive this object. Being a line source itself,
    // the object can be handed to ReadShapeSets() and ReadCustomGraphic(), whose lines are then
    // counted and limited like the reader's own.
    explicit CFpText(CApLineSource& src) : m_src(src) {}

    // The next whole line, the rest of the current one dropped.
    bool ReadLine(std::string& line) override
    {
        if (!NextLine())
            return false;
        line = m_line;
        // Marks the line as used up, so that a Word() after this call starts on the following
        // line.
        m_pos = m_line.size();
        return true;
    }
    void Rewind() override
    {
        m_src.Rewind();
        m_line.clear();
        m_pos = 0;
        m_number = 0;
    }

    // The next word, across lines; false at the end of the text or for a word that is too long.
    bool Word(std::string& word)
    {
        // Blank and used-up lines are passed over, so a key may follow after any number of them.
        // The end of the text gives false without setting a reason; callers add their own, naming
        // the block that was left open.
        for (;;) {
            while (m_pos < m_line.size() && IsFpBlank(m_line[m_pos]))
                ++m_pos;
            if (m_pos < m_line.size())
                break;
            if (!NextLine())
                return false;
        }
        const size_t start = m_pos;
        while (m_pos < m_line.size() && !IsFpBlank(m_line[m_pos]))
            ++m_pos;
        if (m_pos - start > kFootPrintWordMax)
            return Fail("a word of more than " + FpDec(kFootPrintWordMax) + " characters");
        word.assign(m_line, start, m_pos - start);
        return true;
    }
    // The rest of the current line, trimmed; false when it holds `limit` characters or more.
    bool Rest(std::string_view& rest, size_t limit = kFootPrintWordMax)
    {
        // The position is clamped because substr throws when it lies past the end. The view points
        // into m_line and is good only until the next line is read, so a caller that needs the
        // text longer has to copy it.
        rest = FpTrim(std::string_view(m_line).substr(std::min(m_pos, m_line.size())));
        m_pos = m_line.size();
        // A size equal to the limit already fails: with a limit of 10, nine characters pass and
        // ten do not. Callers that pass kFootPrintLineMax + 1 thereby accept whatever NextLine()
        // has let through.
        if (rest.size() >= limit)
            return Fail("a value of " + FpDec(static_cast<long long>(limit)) + " characters or more");
        return true;
    }
    void SkipRest() { m_pos = m_line.size(); }
    // The next word of the current line; false when the line has none left.
    bool ValueWord(std::string_view& word)
    {
        std::string_view rest = std::string_view(m_line).substr(std::min(m_pos, m_line.size()));
        const size_t before = rest.size();
        word = FpTakeWord(rest);
        // FpTakeWord shortens the view from its front, so the loss in size is what was consumed,
        // leading blanks included. With " 1F 20" left on the line, 6 characters shrink to 3 and
        // the position moves on by 3.
        m_pos += before - rest.size();
        if (word.size() > kFootPrintWordMax)
            return Fail("a word of more than " + FpDec(kFootPrintWordMax) + " characters");
        return !word.empty();
    }

    // Only the first reason and its line are kept, so outer methods may report again on the way
    // out without hiding the inner cause. The constant false result lets callers return the call
    // directly.
    bool Fail(const std::string& why)
    {
        if (m_why.empty()) {
            m_why = why;
            m_failLine = m_number;
        }
        return false;
    }
    const std::string& Why() const { return m_why; }
    int FailLine() const { return m_failLine; }
    int LineNumber() const { return m_number; }

private:
    bool NextLine()
    {
        // Once a line has been refused no other is read, so later calls behave as at the end of
        // the text while Why() still tells the real cause.
        if (m_refused || !m_src.ReadLine(m_line)) {
            m_line.clear();
            m_pos = 0;
            return false;
        }
        // Counted before the length check, so that a refusal names the line that was too long.
        ++m_number;
        while (!m_line.empty() && (m_line.back() == '\r' || m_line.back() == '\n'))
            m_line.pop_back();
        m_pos = 0;
        if (m_line.size() > kFootPrintLineMax) {
            m_refused = true;
            m_line.clear();
            return Fail("a line of more than " + FpDec(kFootPrintLineMax) + " characters");
        }
        return true;
    }

    CApLineSource& m_src;
    std::string m_line;
    size_t m_pos = 0;
    int m_number = 0;
    bool m_refused = false;
    std::string m_why;
    int m_failLine = 0;
};

std::string FpUnquoted(std::string_view text) { return ExtractQuoted(FpTrim(text)); }

// ---------------------------------------------------------------------------------------
// reading

class CFpReader {
public:
    // Text, library and aperture list are held by reference and must outlive the reader.
    // countBound caps the counts that the text announces as well as the number of pins in a
    // footprint.
    CFpReader(CFpText& text, CFootPrintLibrary& library, CApertureList& apertures, size_t countBound)
        : m_text(text), m_library(library), m_apertures(apertures), m_countBound(countBound)
    {}

    // Takes the blocks after the section's opening line, which the caller has already consumed, up
    // to and including the section's own "$End". Custom definitions may stand anywhere among the
    // blocks, but only aperture texts read after them can profit from the renames they cause. An
    // unknown word fails the section at once and is not skipped.
    bool Section()
    {
        std::string word;
        while (m_text.Word(word)) {
            if (word == "$CustomApertureData") {
                m_text.SkipRest();
                if (!CustomDefinitions())
                    return false;
            } else if (word == "$FootPrint") {
                m_text.SkipRest();
                if (!FootPrint())
                    return false;
            } else if (word == "$StencilShapeSets") {
                m_text.SkipRest();
                // Receives the renames collected so far, so a "$CustomApertureData" block has to
                // come before the shape sets for its renames to be passed on.
                if (!ReadShapeSets(m_library.shapeSets, m_text, m_renames, true))
                    return m_text.Fail("the stencil shape sets do not read");
            } else if (word == "$End") {
                m_text.SkipRest();
                return true;
            } else {
                return m_text.Fail("\"" + word.substr(0, 80) + "\" where a footprint or the section's end belongs");
            }
        }
        return m_text.Fail("the text ends inside the section");
    }

    // The list is moved out, so this is to be called once, after Section() has returned true.
    std::vector<std::unique_ptr<CFootPrint>> TakeFootPrints() { return std::move(m_footprints); }

private:
    // --- values

    bool HexValue(int32_t& out, const char* what)
    {
        std::string_view w;
        // The position stays just behind the word, which lets PointValue() and Transform() read
        // two in a row. A caller that takes a single value has to call SkipRest() afterwards, or
        // what is left on the line would be read as the next key.
        if (!m_text.ValueWord(w) || !FpParseHex(w, out))
            return m_text.Fail(std::string("no hexadecimal ") + what);
        return true;
    }
    bool PointValue(TPt<int>& out, const char* what)
    {
        // Both coordinates are hexadecimal and negative ones are in two's complement: 3E8 FFFFFC18
        // gives the point (1000, -1000).
        int32_t x = 0, y = 0;
        if (!HexValue(x, what) || !HexValue(y, what))
            return false;
        out = TPt<int>(x, y);
        m_text.SkipRest();
        return true;
    }
    bool DecimalRest(int32_t& out, const char* what)
    {
        std::string_view rest;
        if (!m_text.Rest(rest))
            return false;
        // Only the first word has to be a number; what follows it on the line is ignored.
        std::string_view r = rest;
        if (!FpParseDec(FpTakeWord(r), out))
            return m_text.Fail(std::string("no decimal ") + what);
        return true;
    }
    bool IdValue(int32_t& out, const char* what)
    {
        std::string_view w;
        // Read into 64 bits so that the range can be tested after the parse: 2147483648 parses and
        // is then refused, and so is -1. An accepted id lies between 0 and INT32_MAX.
        int64_t v = 0;
        if (!m_text.ValueWord(w) || !FpParseDec(w, v) || v < 0 || v > INT32_MAX)
            return m_text.Fail(std::string("no number ") + what);
        out = static_cast<int32_t>(v);
        m_text.SkipRest();
        return true;
    }
    // A text as the rest of its line. Measured as the writer writes it back (quoted, escapes and
    // all), so that what reads here is written within the same bound and reads again.
    bool TextRest(std::string& out)
    {
        std::string_view rest;
        if (!m_text.Rest(rest))
            return false;
        out = FpUnquoted(rest);
        if (QuoteString(out).size() >= kFootPrintWordMax)
            return m_text.Fail("a text of " + FpDec(static_cast<long long>(kFootPrintWordMax)) +
                               " characters or more as written");
        return true;
    }
    // A line of texts that the writer would write back longer than a line may be fails here.
    bool WrittenFits(size_t fixed, std::initializer_list<std::string_view> texts)
    {
        // The start value is the caller's allowance for what stands on the line beside the texts.
        // With 32 and two texts that quote to 10 and 12 characters, 54 is compared with the limit.
        size_t n = fixed;
        for (const std::string_view t : texts)
            n += QuoteString(t).size();
        if (n > kFootPrintLineMax)
            return m_text.Fail("texts that would be written on a line of more than " +
                               FpDec(static_cast<long long>(kFootPrintLineMax)) + " characters");
        return true;
    }
    bool Count(std::string_view w, long long& out, const char* what)
    {
        // The sign is tested before the cast, since a negative count would turn into a huge
        // unsigned one. The bound refuses an absurd count before a table is sized by it, as
        // PasteShapes() does with its pin count.
        if (!FpParseDec(w, out) || out < 0 || static_cast<unsigned long long>(out) > m_countBound)
            return m_text.Fail(std::string("a count of ") + what + " out of range");
        return true;
    }

    // "Outline n": n corner lines follow.
    bool Outline(CPolygon& polygon)
    {
        std::string_view w;
        long long n = 0;
        if (!m_text.ValueWord(w) || !Count(w, n, "corners"))
            return false;
        m_text.SkipRest();
        std::string line;
        for (long long i = 0; i < n; ++i) {
            // Corners are taken as whole lines, so each needs a line of its own and a blank line
            // among them is an error.
            if (!m_text.ReadLine(line))
                return m_text.Fail("the text ends inside an outline");
            std::string_view s = line;
            std::string_view words[5];
            int count = 0;
            // Up to five words are taken so that exactly four can be told from more. Four words
            // mean an arc and the last gives its sense: 0 3E8 Y N is an arc whose final flag is
            // false, while 0 3E8 N has three words and is a straight corner.
            while (count < 5 && !(words[count] = FpTakeWord(s)).empty())
                ++count;
            int32_t x = 0, y = 0;
            if (count < 2 || !FpParseHex(words[0], x) || !FpParseHex(words[1], y))
                return m_text.Fail("a corner without its point");
            const bool arc = count == 4;
            polygon.AddCrn(TPt<int>(x, y), arc, arc && !words[3].empty() && words[3][0] == 'Y');
        }
        return true;
    }

    bool Transform(CTransform& t)
    {
        // The order is x and y in hexadecimal, the angle in decimal, then the mirror mark, as
        // FpTransformText() writes them. A missing mirror mark counts as not mirrored.
        int32_t x = 0, y = 0;
        int32_t angle = 0;
        std::string_view w;
        if (!HexValue(x, "transform") || !HexValue(y, "transform") || !m_text.ValueWord(w) || !FpParseDec(w, angle))
            return m_text.Fail("a transform that does not read");
        std::string_view mirror;
        if (!m_text.Rest(mirror))
            return false;
        t = CTransform(TPt<int>(x, y), 0);
        t.SetAngle(angle);
        t.SetMirrorX(!mirror.empty() && (mirror[0] == '1' || mirror[0] == 'Y'));
        return true;
    }

    // A pad aperture among the hidden D-codes, found by its text once per read.
    bool ApertureValue(int32_t& out)
    {
        std::string_view rest;
        if (!m_text.Rest(rest, kFootPrintLineMax + 1))
            return false;
        // After a new rename the same text can mean another definition, so D-codes cached before
        // it no longer hold and the cache is emptied. This class only ever appends to the rename
        // list, which is why comparing its size is enough.
        if (m_renames.size() != m_cachedRenames) {
            m_apertureCache.clear();
            m_cachedRenames = m_renames.size();
        }
        // The key is the trimmed text as it stands. Two spellings of one aperture therefore take
        // two entries, and FindOrAddHidden() is asked once for each.
        const std::string key(rest);
        if (const auto found = m_apertureCache.find(key); found != m_apertureCache.end()) {
            out = found->second;
            return true;
        }
        std::unique_ptr<CAperture> ap(ApertureFromText(rest, &m_renames, &m_apertures));
        if (!ap)
            return m_text.Fail("an aperture that does not read: \"" + key.substr(0, 80) + "\"");
        const int d = m_apertures.FindOrAddHidden(*ap, true, false);
        if (d < 0)
            return m_text.Fail("no hidden D-code left for an aperture");
        m_apertureCache.emplace(key, d);
        out = d;
        return true;
    }

    // --- paste shapes, step data, properties, fixed gaps

    bool PasteShapes(CPasteShapeTable& table, CPasteShapeTable* parent)
    {
        // The head line gives the number of pins and then the number of Shape lines that follow.
        // For example 2 and 1, followed by Shape 0, "A", "B", make a table for two pins with one
        // entry at pin 0. Pins count from 0, so a Shape line for pin 2 would be refused there.
        std::string_view rest;
        if (!m_text.Rest(rest))
            return false;
        long long pins = 0, count = 0;
        if (!Count(FpTakeWord(rest), pins, "paste-shape pins") || !Count(FpTakeWord(rest), count, "paste shapes"))
            return false;
        // The parent is set after the resize, which would otherwise empty it too.
        table.parent = nullptr;
        table.Resize(static_cast<int>(pins));
        table.parent = parent;
        std::string word;
        for (long long i = 0; i < count; ++i) {
            if (!m_text.Word(word) || word != "Shape")
                return m_text.Fail("fewer Shape lines than the PasteShapes line announces");
            std::string_view line;
            if (!m_text.Rest(line, kFootPrintLineMax + 1))
                return false;
            const size_t comma = line.find(',');
            int32_t pin = -1;
            if (comma == std::string_view::npos || !FpParseDec(FpTrim(line.substr(0, comma)), pin) || pin < 0 ||
                pin >= pins)
                return m_text.Fail("a Shape line whose pin lies outside the table");
            const std::string_view after = line.substr(comma + 1);
            size_t end = 0;
            // The end position of the first quoted text is where the search for the second begins.
            // Clamping it keeps substr from throwing when nothing follows.
            const std::string set = ExtractQuoted(after, &end);
            const std::string shape = ExtractQuoted(after.substr(std::min(end, after.size())));
            if (!WrittenFits(32, {set, shape}))
                return false;
            // An entry whose set or shape name is empty is not stored, but it still counts as one
            // of the announced lines.
            if (!set.empty() && !shape.empty())
                if (std::vector<_SHAPE_INFO>* list = table.GetList(pin))
                    list->push_back(_SHAPE_INFO{StringId(set), StringId(shape), 0});
        }
        return true;
    }

    bool StepDataList(StepDataList& list)
    {
        // Three levels of "$End" are met here: the innermost closes a polygon, the next a record
        // and the outermost the list. A polygon joins its record, and a record the list, only
        // after its own "$End", so a failure adds no half-read entry.
        m_text.SkipRest();
        std::string word;
        while (m_text.Word(word)) {
            if (word == "$End") {
                m_text.SkipRest();
                return true;
            }
            if (word != "$StepData")
                return m_text.Fail("\"" + word.substr(0, 80) + "\" inside step data");
            auto record = std::make_unique<CStepData>();
            std::string_view rest;
            if (!m_text.Rest(rest, kFootPrintLineMax + 1))
                return false;
            size_t end = 0;
            const std::string setName = ExtractQuoted(rest, &end);
            if (!WrittenFits(96, {setName}))
                return false;
            record->shapeSet = StringId(setName);
            std::string_view numbers = rest.substr(std::min(end, rest.size()));
            // Read as a signed value because FpParseHex() yields one; the cast back to unsigned
            // further down keeps all 32 bits.
            int32_t flags = 0;
            int32_t values[4] = {};
            if (!FpParseHex(FpTakeWord(numbers), flags) || !FpParseDec(FpTakeWord(numbers), record->thicknessId))
                return m_text.Fail("a step record without its numbers");
            for (int32_t& v : values)
                if (!FpParseHex(FpTakeWord(numbers), v))
                    return m_text.Fail("a step record without its numbers");
            record->flags = static_cast<uint32_t>(flags);
            record->pasteClearance = values[0];
            record->electricalClearance = values[1];
            record->outlineClearance = values[2];
            record->cornerRadius = values[3];
            for (;;) {
                if (!m_text.Word(word))
                    return m_text.Fail("the text ends inside a step record");
                if (word == "$End") {
                    m_text.SkipRest();
                    break;
                }
                if (word != "$Polygon")
                    return m_text.Fail("\"" + word.substr(0, 80) + "\" inside a step record");
                m_text.SkipRest();
                // The first outline is the border and is required; each further one before the
                // "$End" becomes a hole. To satisfy this the writer puts out an empty outline for
                // a polygon that has none.
                if (!m_text.Word(word) || word != "Outline")
                    return m_text.Fail("a step polygon without its outline");
                auto area = std::make_unique<CPolygon>();
                if (!Outline(*area))
                    return false;
                auto item = std::make_unique<CDbPoly>(std::move(area));
                // These polygons carry no D-code in the text. Negative D-codes count as none in
                // this code, as PlacedAperture() and the writer's ApertureText() show.
                item->SetDCode(-1);
                for (;;) {
                    if (!m_text.Word(word))
                        return m_text.Fail("the text ends inside a step polygon");
                    if (word == "$End") {
                        m_text.SkipRest();
                        break;
                    }
                    if (word != "Outline")
                        return m_text.Fail("\"" + word.substr(0, 80) + "\" inside a step polygon");
                    auto hole = std::make_unique<CPolygon>();
                    if (!Outline(*hole))
                        return false;
                    item->AddVoid(std::move(hole));
                }
                record->polygons.push_back(std::move(item));
            }
            list.push_back(std::move(record));
        }
        return m_text.Fail("the text ends inside step data");
    }

    bool Properties(CFootPrint& fp)
    {
        m_text.SkipRest();
        std::string word;
        while (m_text.Word(word)) {
            if (word == "$End") {
                m_text.SkipRest();
                return true;
            }
            if (word != "P")
                return m_text.Fail("\"" + word.substr(0, 80) + "\" where a property belongs");
            // A line such as P I "Count" 1F holds the type letter, the quoted name and the value
            // in the form that the type asks for, here hexadecimal for 31.
            std::string_view rest;
            if (!m_text.Rest(rest, kFootPrintLineMax + 1))
                return false;
            if (rest.empty())
                return m_text.Fail("a property without its type");
            const char type = rest.front();
            const std::string_view afterType = rest.substr(1);
            size_t end = 0;
            const std::string name = ExtractQuoted(afterType, &end);
            const std::string_view value = FpTrim(afterType.substr(std::min(end, afterType.size())));
            if (name.empty() || afterType.find('"') == std::string_view::npos)
                return m_text.Fail("a property without a name");
            // Taken out ahead of the switch so that name and value can be measured together,
            // before either of them becomes a string id.
            const std::string stringValue = type == 'S' ? ExtractQuoted(value) : std::string();
            if (!WrittenFits(40, {name, stringValue}))
                return false;
            const STRID id = StringId(name);
            std::string_view v = value;
            switch (type) {
            case 'S': {
                if (stringValue.empty())
                    return m_text.Fail("a string property \"" + name.substr(0, 80) + "\" without a value");
                fp.AddProp(std::make_unique<CUserProp>(id, StringId(stringValue)));
                break;
            }
            case 'I': {
                int32_t n = 0;
                if (!FpParseHex(FpTakeWord(v), n))
                    return m_text.Fail("an integer property without its value");
                fp.AddProp(std::make_unique<CUserProp>(id, n));
                break;
            }
            case 'D': {
                const std::string_view w = FpTakeWord(v);
                double d = 0;
                // from_chars does not depend on the locale, and neither does the to_chars of the
                // writer, so the decimal separator is a point on every machine.
                const auto r = std::from_chars(w.data(), w.data() + w.size(), d);
                if (w.empty() || r.ec != std::errc())
                    return m_text.Fail("a real property without its value");
                fp.AddProp(std::make_unique<CUserProp>(id, d));
                break;
            }
            case 'B': {
                long long b = 0;
                if (!FpParseDec(FpTakeWord(v), b))
                    return m_text.Fail("a boolean property without its value");
                fp.AddProp(std::make_unique<CUserProp>(CUserProp::MakeBoolean(id, b != 0)));
                break;
            }
            default:
                return m_text.Fail(std::string("a property of unknown type '") + type + "'");
            }
        }
        return m_text.Fail("the text ends inside the properties");
    }

    bool FixedGaps(CFootPrint& fp)
    {
        m_text.SkipRest();
        std::string line;
        // Read by whole lines and not by keys, because an entry starts directly with its quoted
        // shape-set name.
        while (m_text.ReadLine(line)) {
            const std::string_view t = FpTrim(line);
            if (t == "$End")
                return true;
            size_t end = 0;
            CFixedGap gap;
            const std::string setName = ExtractQuoted(t, &end);
            if (!WrittenFits(48, {setName}))
                return false;
            gap.shapeSet = StringId(setName);
            std::string_view numbers = t.substr(std::min(end, t.size()));
            if (!FpParseHex(FpTakeWord(numbers), gap.gap) || !FpParseDec(FpTakeWord(numbers), gap.pinA) ||
                !FpParseDec(FpTakeWord(numbers), gap.pinB)) {
                // A gap whose numbers do not read costs only itself: it is counted here, reported
                // by Finish(), and the footprint goes on. A blank line takes this path as well.
                ++m_skippedGaps;
                continue;
            }
            fp.fixedGaps.push_back(gap);
        }
        return m_text.Fail("the text ends inside the fixed gaps");
    }

    // --- records

    bool Pin(CPin& pin)
    {
        // The pin's name is the rest of the "$Pin" line. The keys after it may come in any order,
        // and one that is not known is skipped with its line, whereas Device() and FootPrint()
        // refuse unknown keys.
        std::string name;
        if (!TextRest(name))
            return false;
        pin.name = StringId(name);
        pin.pasteJustification = 0;
        pin.pasteOffset = TPt<int>(0, 0);
        pin.ClearExtents();
        std::string key;
        while (m_text.Word(key)) {
            if (key == "$End") {
                m_text.SkipRest();
                // The placed aperture depends on both the Aperture and the Transform line, which
                // may come in either order, so it can be worked out only when the pin is complete.
                pin.placedAperture = PlacedAperture(pin);
                pin.ClearExtents();
                return true;
            }
            bool ok = true;
            if (key == "Location") {
                ok = PointValue(pin.location, "pin location");
            } else if (key == "Transform") {
                ok = Transform(pin.transform);
            } else if (key == "DrillSize") {
                ok = HexValue(pin.drillSize, "drill size");
                m_text.SkipRest();
            } else if (key == "Aperture") {
                ok = ApertureValue(pin.aperture);
            } else if (key == "PasteJustification") {
                ok = DecimalRest(pin.pasteJustification, "paste justification");
            } else if (key == "PinLocation") {
                ok = DecimalRest(pin.side, "pin side");
            } else if (key == "PasteOffset") {
                ok = PointValue(pin.pasteOffset, "paste offset");
            } else if (key == "Title" || key == "PadStackDefRef") {
                std::string text;
                ok = TextRest(text);
                (key == "Title" ? pin.title : pin.padStackRef) = text.empty() ? 0 : StringId(text);
            } else if (key == "MountType") {
                std::string_view m;
                ok = m_text.Rest(m);
                // SURFACE and SMT are both accepted, while the writer knows only SURFACE. Any
                // other text gives an unknown mount type and is no error.
                pin.mountType = m == "THRU"          ? PIN_MOUNT_THROUGH
                    : m == "BLIND"                   ? PIN_MOUNT_BLIND
                    : (m == "SURFACE" || m == "SMT") ? PIN_MOUNT_SURFACE
                                                     : PIN_MOUNT_UNKNOWN;
            } else {
                m_text.SkipRest();
            }
            if (!ok)
                return m_text.Fail("pin \"" + name.substr(0, 80) + "\": " + m_text.Why());
        }
        return m_text.Fail("the text ends inside pin \"" + name.substr(0, 80) + "\"");
    }

    // The pad as the transform places it. Pins of one pad turned alike share the placed pad:
    // found once, then by key.
    int PlacedAperture(CPin& pin)
    {
        if (pin.aperture < 0)
            return -1;
        const int angle = pin.transform.GetAngle();
        // A pad that is neither turned nor mirrored is its own placed pad, so nothing has to be
        // looked up or built for it.
        if (angle % CTransform::FULL_CIRCLE == 0 && !pin.transform.IsMirrored())
            return pin.aperture;
        // The upper half holds the D-code, the lower half the angle shifted by one with the mirror
        // bit below it. D-code 5 with an angle value of 90, mirrored, gives 5 above and 90 * 2 + 1
        // = 181 below. A non-negative angle fills bits 1 to 31 and does not reach the D-code.
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(pin.aperture)) << 32) |
            (static_cast<uint64_t>(static_cast<uint32_t>(angle)) << 1) | (pin.transform.IsMirrored() ? 1u : 0u);
        if (const auto found = m_placedCache.find(key); found != m_placedCache.end())
            return found->second;
        // The result is left in pin.placedAperture, from where it goes into the cache for the next
        // pin with the same key.
        pin.SetPlacedAperture(m_apertures);
        m_placedCache.emplace(key, pin.placedAperture);
        return pin.placedAperture;
    }

    bool Marking(CPackageMarking& m)
    {
        m_text.SkipRest();
        std::string key;
        while (m_text.Word(key)) {
            bool ok = true;
            if (key == "$End") {
                m_text.SkipRest();
                return true;
            } else if (key == "Usage") {
                std::string usage;
                ok = TextRest(usage);
                m.usage = GetMarkingUsageCode(usage);
            } else if (key == "Location") {
                ok = PointValue(m.location, "marking location");
            } else if (key == "Transform") {
                ok = Transform(m.transform);
            } else if (key == "Aperture") {
                ok = ApertureValue(m.aperture);
                // Each marking adds one use to its D-code, also when ApertureValue() answered from
                // its cache.
                if (ok)
                    if (CAperture* ap = m_apertures.GetAt(m.aperture))
                        ap->SetUseCount(ap->GetUseCount() + 1);
            } else if (key == "Outline") {
                auto outline = std::make_unique<CPolygon>();
                ok = Outline(*outline);
                m.outline = std::move(outline);
            } else {
                m_text.SkipRest();
            }
            if (!ok)
                return false;
        }
        return m_text.Fail("the text ends inside a marking");
    }

    bool Drawing(CFootPrintDrawing& d)
    {
        // Serves both the assembly drawing and the silk screen. Outlines and markings may be mixed
        // in the text; each kind goes to its own list in the order read, and an unknown key is
        // skipped with its line.
        m_text.SkipRest();
        std::string key;
        while (m_text.Word(key)) {
            if (key == "$End") {
                m_text.SkipRest();
                return true;
            }
            if (key == "Outline") {
                auto p = std::make_unique<CPolygon>();
                if (!Outline(*p))
                    return false;
                d.outlines.push_back(std::move(p));
            } else if (key == "$Marking") {
                CPackageMarking m;
                if (!Marking(m))
                    return false;
                d.markings.push_back(std::move(m));
            } else {
                m_text.SkipRest();
            }
        }
        return m_text.Fail("the text ends inside a drawing");
    }

    bool Device(CFootPrint& fp)
    {
        m_text.SkipRest();
        // The device is given the address of its footprint and may also point to that footprint's
        // paste-shape table. Both addresses stay good because FootPrint() builds the footprint on
        // the heap and later moves only the pointer that owns it.
        auto device = std::make_unique<CDevice>(&fp);
        // These two flags note what the text has supplied, so that "$End" can fill in the rest:
        // the footprint's table as parent when there is no PasteShapes line, and a fresh number
        // when there is no Id.
        bool shapes = false;
        bool numbered = false;
        std::string key;
        while (m_text.Word(key)) {
            bool ok = true;
            if (key == "$End") {
                m_text.SkipRest();
                if (!shapes)
                    device->pasteShapes.parent = &fp.pasteShapes;
                // A device without a number would be written with -1, which reads as nothing.
                if (!numbered)
                    device->number = NextDeviceNumber();
                fp.AddDevice(std::move(device));
                return true;
            } else if (key == "Id") {
                ok = IdValue(device->number, "of a device");
                if (ok) {
                    RaiseDeviceNumber(device->number);
                    numbered = true;
                }
            } else if (key == "Name") {
                ok = TextRest(device->name);
            } else if (key == "Number") {
                ok = TextRest(device->partNumber);
            } else if (key == "RefDesPrefix") {
                ok = TextRest(device->refDesPrefix);
            } else if (key == "Value") {
                ok = TextRest(device->value);
            } else if (key == "Tolerance") {
                ok = TextRest(device->tolerance);
            } else if (key == "Description") {
                ok = TextRest(device->description);
            } else if (key == "Color") {
                int32_t colour = 0;
                ok = DecimalRest(colour, "colour");
                // A colour that shows is kept as read, so that saving and loading never change it.
                device->colour = IsUsableDeviceColor(colour) ? colour : DeviceColorFromSeed(colour);
            } else if (key == "Class" || key == "Category") {
                std::string text;
                ok = TextRest(text);
                (key == "Class" ? device->deviceClass : device->category) = text.empty() ? 0 : StringId(text);
            } else if (key == "PasteShapes") {
                ok = PasteShapes(device->pasteShapes, &fp.pasteShapes);
                shapes = true;
            } else if (key == "$StepDataList") {
                ok = StepDataList(device->stepData);
            } else {
                return m_text.Fail("a device key \"" + key.substr(0, 80) + "\" of no meaning");
            }
            if (!ok)
                return false;
        }
        return m_text.Fail("the text ends inside a device");
    }

    bool FootPrint()
    {
        auto fp = std::make_unique<CFootPrint>(&m_library);
        fp->tolerance = FP_DEFAULT_TOLERANCE;
        // A record without its times (the CAD imports write none) has them as not known, so that
        // the same file read twice gives the same library.
        fp->createdTime = fp->modifiedTime = 0;
        // Pins are collected apart and handed over in one go by Finish(), because paste tables and
        // fixed gaps can be checked only against the final pin count, and their lines may come
        // before the last pin.
        std::vector<CPin> pins;
        std::string key;
        auto fail = [&](const std::string& why) {
            return m_text.Fail("footprint \"" + fp->name.substr(0, 80) + "\": " + why);
        };
        while (m_text.Word(key)) {
            bool ok = true;
            if (key == "$End") {
                m_text.SkipRest();
                Finish(*fp, std::move(pins));
                m_footprints.push_back(std::move(fp));
                return true;
            } else if (key == "Id") {
                ok = IdValue(fp->number, "of a footprint");
                if (ok)
                    RaiseFootPrintNumber(fp->number);
            } else if (key == "Name") {
                ok = TextRest(fp->name);
            } else if (key == "Created") {
                std::string_view rest;
                ok = m_text.Rest(rest);
                std::string_view r = rest;
                int64_t created = 0, modified = 0;
                ok = ok && FpParseDec(FpTakeWord(r), created);
                const std::string_view second = FpTakeWord(r);
                // A single time serves for both: Created 100 gives 100 for creation and
                // modification, while Created 100 200 gives each its own.
                if (ok && !second.empty())
                    ok = FpParseDec(second, modified);
                else
                    modified = created;
                if (!ok && m_text.Why().empty())
                    return fail("times that do not read");
                fp->createdTime = created;
                fp->modifiedTime = modified;
            } else if (key == "Tolerance") {
                ok = HexValue(fp->tolerance, "tolerance");
                m_text.SkipRest();
            } else if (key == "Centroid") {
                ok = PointValue(fp->centroid, "centroid");
            } else if (key == "InsertLoc") {
                ok = PointValue(fp->insertionPoint, "insertion point");
            } else if (key == "RefDesLoc") {
                ok = PointValue(fp->refDesLocation, "reference-designator location");
            } else if (key == "OffsetOutline") {
                ok = HexValue(fp->outlineOffset, "outline offset");
                m_text.SkipRest();
            } else if (key == "Outline") {
                ok = Outline(fp->outline);
                if (ok)
                    fp->outline.Close(false);
            } else if (key == "PasteShapes") {
                ok = PasteShapes(fp->pasteShapes, nullptr);
            } else if (key == "$StepDataList") {
                ok = StepDataList(fp->stepData);
            } else if (key == "$Properties") {
                ok = Properties(*fp);
            } else if (key == "$Pin") {
                // Pins are not announced by a count, so the bound is applied as they arrive.
                if (pins.size() >= m_countBound)
                    return fail("more pins than the section can hold");
                CPin pin;
                ok = Pin(pin);
                pins.push_back(std::move(pin));
            } else if (key == "PinOne") {
                ok = TextRest(fp->pinOneName);
            } else if (key == "PinOneOrientation") {
                ok = TextRest(fp->pinOneOrientation);
            } else if (key == "Height") {
                ok = HexValue(fp->height, "height");
                m_text.SkipRest();
            } else if (key == "Comment") {
                ok = TextRest(fp->comment);
            } else if (key == "$AssemblyDrawing") {
                ok = Drawing(fp->assembly);
            } else if (key == "$SilkScreen") {
                ok = Drawing(fp->silkscreen);
            } else if (key == "$Device") {
                ok = Device(*fp);
            } else if (key == "$FixedGaps") {
                ok = FixedGaps(*fp);
            } else if (key == "SMD") {
                // A known key whose value is not kept. Without this branch it would be refused as
                // unknown and fail the footprint.
                m_text.SkipRest();
            } else {
                return fail("a key \"" + key.substr(0, 80) + "\" of no meaning");
            }
            if (!ok)
                return fail(m_text.Why());
        }
        return fail("the text ends inside the footprint");
    }

    // What the footprint's "$End" completes: the pins, the caches that follow from them, and a
    // device when it has none.
    void Finish(CFootPrint& fp, std::vector<CPin> pins)
    {
        TRct<int> box(0, 0, 0, 0);
        for (size_t i = 0; i < pins.size(); ++i) {
            CPin& pin = pins[i];
            pin.orderIndex = static_cast<int32_t>(i);
            const TPt<int> at = pin.GetLocation(true);
            // The first pin starts the box, so the origin does not widen it unless a pin lies
            // there. Pins at (10, 5) and (30, 5) give x from 10 to 30 and y from 5 to 5.
            box = i == 0 ? TRct<int>(at.x, at.y, at.x, at.y)
                         : TRct<int>(std::min(box.x1, at.x), std::min(box.y1, at.y), std::max(box.x2, at.x),
                                     std::max(box.y2, at.y));
        }
        const int count = static_cast<int>(pins.size());
        // This only writes the warning and leaves the table as it is. It is called before
        // SetPins(), while the tables still have the size that the text gave them.
        auto dropped = [&](const CPasteShapeTable& t, const std::string& whose) {
            if (t.HasLists() && t.pinCount != count)
                AddLogLine("Footprint \"" + fp.name.substr(0, 80) + "\": the paste shapes of " + whose + " name " +
                               FpDec(t.pinCount) + " pins where it has " + FpDec(count) + "; they were dropped.",
                           LOG_WARNING);
        };
        dropped(fp.pasteShapes, "the footprint");
        for (const auto& d : fp.devices)
            dropped(d->pasteShapes, "device \"" + d->name.substr(0, 80) + "\"");
        fp.SetPins(std::move(pins));
        fp.UpdateApertureRange();
        fp.symmetryAngle = -1;
        // A single column needs at least three pins whose x values span no more than the
        // tolerance: 100, 102 and 101 span 2 and pass with a tolerance of 5. The subtraction is
        // done in 64 bits because the span of two ints can exceed an int.
        fp.singleColumn = count >= 3 && static_cast<long long>(box.x2) - box.x1 <= fp.tolerance ? 1 : 0;
        // A location of exactly (0, 0) is taken as not given, so the default also replaces one
        // that the text states as zero.
        if (fp.refDesLocation == TPt<int>(0, 0))
            fp.SetDefaultRefDesLocation();
        // Gaps between pins the footprint does not have are dropped, and said.
        const size_t gaps = fp.fixedGaps.size();
        std::erase_if(fp.fixedGaps, [count](const CFixedGap& g) {
            return g.pinA < 0 || g.pinA >= count || g.pinB < 0 || g.pinB >= count;
        });
        // Added to the entries that FixedGaps() has already passed over, so that one message
        // covers both kinds. The sum is cleared after the message, and the next footprint starts
        // from zero.
        m_skippedGaps += static_cast<int>(gaps - fp.fixedGaps.size());
        if (m_skippedGaps > 0) {
            AddLogLine("Footprint \"" + fp.name.substr(0, 80) + "\": " + FpDec(m_skippedGaps) +
                           " fixed paste gaps that do not read or name pins it does not have were dropped.",
                       LOG_WARNING);
            m_skippedGaps = 0;
        }
        if (fp.devices.empty()) {
            // A footprint without devices gets one here, so that parts can refer to it: one called
            // SO8 receives SO8_Device, with a colour derived from the footprint's number and a
            // paste table sized to its pins.
            auto device = std::make_unique<CDevice>(&fp);
            device->name = fp.name + "_Device";
            device->colour = DeviceColorFromSeed(fp.number);
            device->number = NextDeviceNumber();
            device->pasteShapes.Resize(count);
            fp.AddDevice(std::move(device));
        }
    }

    // --- custom definitions

    bool CustomDefinitions()
    {
        // A definition is a head line with name, width, height, mode and flags, followed by its
        // graphic, which ReadCustomGraphic() takes from the same text. Between definitions, blank
        // lines and lines starting with # are skipped.
        std::string line;
        while (m_text.ReadLine(line)) {
            const std::string_view t = FpTrim(line);
            if (t.empty() || t.front() == '#')
                continue;
            // Setting bit 0x20 turns an ASCII capital into its small letter, so $End, $END and
            // $end all close the block. Only the first four characters are looked at.
            if (t.size() >= 4 && t[0] == '$' && (t[1] | 0x20) == 'e' && (t[2] | 0x20) == 'n' && (t[3] | 0x20) == 'd')
                return true;
            if (t.front() == '$')
                return m_text.Fail("\"" + std::string(t.substr(0, 80)) + "\" inside the custom definitions");
            std::string_view s = t;
            const std::string name(FpTakeWord(s));
            if (name.size() > kFootPrintWordMax)
                return m_text.Fail("a custom definition name of more than " +
                                   FpDec(static_cast<long long>(kFootPrintWordMax)) + " characters");
            // The design writer of the CAD imports leaves out the flags, and outside ODB++ the mode too.
            std::string_view words[4];
            int n = 0;
            while (n < 4 && !(words[n] = FpTakeWord(s)).empty())
                ++n;
            // The start values stand for what a short head line leaves out: mode 1 and no flags.
            // Width and height have no such default and must be present.
            int32_t width = 0, height = 0, mode = 1, flags = 0;
            if (n < 2 || !FpParseHex(words[0], width) || !FpParseHex(words[1], height))
                return m_text.Fail("custom definition \"" + name.substr(0, 80) + "\" without its size");
            if ((n > 2 && !FpParseHex(words[2], mode)) || (n > 3 && !FpParseHex(words[3], flags)))
                return m_text.Fail("custom definition \"" + name.substr(0, 80) + "\" with values that do not read");
            CCustomAp def;
            def.name = name;
            if (!ReadCustomGraphic(m_text, m_apertures, def) || !def.graphic)
                return m_text.Fail("custom definition \"" + name.substr(0, 80) + "\" does not read");
            const int existing = m_apertures.FindCustomAp(name);
            // A hidden definition with the same name and an equal graphic is used again, so
            // reading a library twice does not pile up copies of it. A visible one, or one that
            // differs, is left untouched and the new definition gets another name.
            if (existing >= 0) {
                const CCustomAp* old = m_apertures.GetCustomApAt(existing);
                if (old && old->IsHidden() && old->graphic && *old->graphic == *def.graphic)
                    continue;
            }
            std::string kept = name;
            if (existing >= 0) {
                // Each name taken rules out one number: the list's size bounds the search.
                const int bound = m_apertures.GetCustomApCount() + 2;
                // Tries numbered names in turn: with PAD and PAD_1 taken, PAD_2 is chosen.
                for (int n = 1; n <= bound; ++n) {
                    kept = name + "_" + FpDec(n);
                    if (m_apertures.FindCustomAp(kept) < 0)
                        break;
                }
                // Aperture texts read later still carry the name from the file; this pair leads
                // them to the definition under its new name. The longer list also makes
                // ApertureValue() drop its cache.
                m_renames.emplace_back(StringId(name), StringId(kept));
            }
            const int index = m_apertures.AddCustomAp(kept, *def.graphic);
            CCustomAp* added = index >= 0 ? m_apertures.GetCustomApAt(index) : nullptr;
            if (!added)
                return m_text.Fail("custom definition \"" + name.substr(0, 80) + "\" cannot be added");
            // The definition is hidden whatever its flags in the text say, and the writer takes
            // that flag off again for its output. A draw mode other than 1 is stored as 2.
            added->flags = static_cast<uint32_t>(flags) | CCustomAp::FLAG_HIDDEN;
            added->drawMode = mode == 1 ? 1 : 2;
        }
        return m_text.Fail("the text ends inside the custom definitions");
    }

    CFpText& m_text;
    CFootPrintLibrary& m_library;
    CApertureList& m_apertures;
    const size_t m_countBound;
    // Pairs of string ids: the name as the text has it, then the name under which the definition
    // was stored.
    StencilRenames m_renames;
    // Maps an aperture's trimmed text to its D-code. The entries hold only for the rename count
    // kept in m_cachedRenames.
    std::unordered_map<std::string, int32_t> m_apertureCache;
    // Maps a key from PlacedAperture() to the placed D-code. It needs no clearing on a rename,
    // since its keys are built from D-codes and not from names.
    std::unordered_map<uint64_t, int32_t> m_placedCache;
    size_t m_cachedRenames = 0;
    // Belongs to the footprint being read; Finish() reports it and sets it back.
    int m_skippedGaps = 0;
    std::vector<std::unique_ptr<CFootPrint>> m_footprints;
};

// ---------------------------------------------------------------------------------------
// writing

std::string FpTransformText(const CTransform& t)
{
    return FpHexPoint(t.GetOrigin()) + " " + FpDec(t.GetAngle()) + " " + (t.IsMirrored() ? "1" : "0");
}

bool IsFpWrittenOutline(const CPolygon& p)
{
    // An outline needs at least three corners and some extent in x or y. Three corners on one
    // point are left out, while three along a line are written.
    if (p.GetCount() <= 2)
        return false;
    const TRct<int> e = p.GetExtents();
    return e.x2 > e.x1 || e.y2 > e.y1;
}

// Appends to the caller's string and does not clear it. Aperture texts are cached for the writer's
// life, so an instance serves one write, during which the apertures must not change.
class CFpWriter {
public:
    CFpWriter(std::string& out, CApertureList& apertures) : m_out(out), m_apertures(apertures) {}

    void Section(CFootPrintLibrary& library)
    {
        m_out += "$FootPrintLibrary\n";
        // The definitions go first because the reader can apply a rename only to aperture texts
        // that come after it.
        CustomDefinitions(library);
        for (const auto& fp : library.footprints)
            if (fp && !fp->deleted)
                FootPrint(*fp);
        m_out += WriteShapeSets(library.shapeSets, "\t", false, false);
        m_out += "$End\n";
    }

private:
    void Line(const std::string& indent, const char* key, const std::string& value)
    {
        m_out += indent;
        m_out += key;
        m_out += '\t';
        m_out += value;
        m_out += '\n';
    }

    // An aperture's one-line text, made once per D-code of the write; null when it is not defined.
    const std::string* ApertureText(int d)
    {
        const CAperture* ap = d >= 0 ? m_apertures.GetAt(d) : nullptr;
        if (!ap)
            return nullptr;
        const auto found = m_apertureTexts.find(d);
        if (found != m_apertureTexts.end())
            return &found->second;
        // An unordered_map leaves its elements in place when it grows, so the returned pointer
        // stays good while further texts are added.
        return &m_apertureTexts.emplace(d, ApertureToText(*ap)).first->second;
    }

    void Outline(const CPolygon& p, const std::string& indent)
    {
        Line(indent, "Outline", FpDec(p.GetCount()));
        for (const CPolyCrn& c : p.GetCrns()) {
            m_out += indent + "\t" + FpHexPoint(c.Loc());
            // The reader tells an arc by its number of words, so an arc must get both letters and
            // a straight corner just the single N.
            m_out += c.IsArc() ? (c.IsCW() ? " Y Y\n" : " Y N\n") : " N\n";
        }
    }

    void PasteShapes(const CPasteShapeTable& table, const std::string& indent)
    {
        if (!table.HasLists())
            return;
        // The reader fails when fewer Shape lines follow than the head line announces. Entries
        // without a shape are therefore left out of the count and of the lines by the same test.
        long long count = 0;
        for (const auto& list : table.lists)
            for (const _SHAPE_INFO& s : list)
                count += s.shape != 0;
        if (count == 0)
            return;
        Line(indent, "PasteShapes", FpDec(table.pinCount) + "\t" + FpDec(count));
        for (size_t pin = 0; pin < table.lists.size(); ++pin)
            for (const _SHAPE_INFO& s : table.lists[pin])
                if (s.shape != 0)
                    Line(indent + "\t", "Shape",
                         FpDec(static_cast<long long>(pin)) + ", " + QuoteString(FpStr(s.shapeSet)) + ", " +
                             QuoteString(FpStr(s.shape)));
    }

    void StepData(const StepDataList& list, const std::string& indent)
    {
        if (list.empty())
            return;
        m_out += indent + "$StepDataList\n";
        for (const auto& r : list) {
            // The order and the bases must match the parse in CFpReader::StepDataList(): flags in
            // hexadecimal, thickness id in decimal, then four values in hexadecimal.
            m_out += indent + "\t$StepData " + QuoteString(FpStr(r->shapeSet)) + " " +
                FpHex(static_cast<int32_t>(r->flags)) + " " + FpDec(r->thicknessId) + " " + FpHex(r->pasteClearance) +
                " " + FpHex(r->electricalClearance) + " " + FpHex(r->outlineClearance) + " " + FpHex(r->cornerRadius) +
                "\n";
            for (const auto& item : r->polygons) {
                m_out += indent + "\t\t$Polygon\n";
                if (const CPolygon* outline = item->GetOutline())
                    Outline(*outline, indent + "\t\t\t");
                else
                    Outline(CPolygon(), indent + "\t\t\t");
                // Holes are told from the border only by coming after it; the deeper indent has no
                // meaning for the reader.
                if (const auto* voids = item->GetVoids())
                    for (const auto& hole : *voids)
                        Outline(*hole, indent + "\t\t\t\t");
                m_out += indent + "\t\t$End\n";
            }
            m_out += indent + "\t$End\n";
        }
        m_out += indent + "$End\n";
    }

    void Properties(const CFootPrint& fp, const std::string& indent)
    {
        const CPropertyList* props = fp.GetPropertyList();
        if (!props)
            return;
        m_out += indent + "$Properties\n";
        for (const auto& p : *props) {
            const std::string name = QuoteString(FpStr(p->GetName()));
            std::string value;
            // Stays 0 for a kind that has no letter here. No line is then written, since the
            // reader refuses a type it does not know.
            char type = 0;
            switch (p->GetKind()) {
            case UPK_STRING:
                type = 'S';
                value = QuoteString(FpStr(p->GetString()));
                break;
            case UPK_INTEGER:
                type = 'I';
                value = FpHex(p->GetInteger());
                break;
            case UPK_DOUBLE: {
                type = 'D';
                char buf[64];
                // Without a precision, to_chars gives the shortest text that reads back as the
                // same double. That is at most 24 characters, so the buffer is large enough.
                const auto r = std::to_chars(buf, buf + sizeof buf, p->GetReal());
                value.assign(buf, r.ptr);
                break;
            }
            case UPK_BOOLEAN:
                type = 'B';
                value = p->GetBoolean() ? "1" : "0";
                break;
            default:
                break;
            }
            if (type)
                m_out += indent + "\tP " + type + " " + name + " " + value + "\n";
        }
        m_out += indent + "$End\n";
    }

    void Pin(const CPin& pin)
    {
        // Some lines are written only when a value differs from the one tested here, so a freshly
        // read CPin has to start with those same values. The placed aperture is not written at
        // all, because the reader works it out again from aperture and transform.
        const std::string p = "\t\t", q = "\t\t\t";
        Line(p, "$Pin", QuoteString(FpStr(pin.name)));
        Line(q, "Location", FpHexPoint(pin.location));
        const CTransform& t = pin.transform;
        if (t.GetOrigin() != TPt<int>(0, 0) || t.GetAngle() != 0 || t.IsMirrored())
            Line(q, "Transform", FpTransformText(t));
        Line(q, "DrillSize", FpHex(pin.drillSize));
        if (const std::string* text = ApertureText(pin.aperture))
            Line(q, "Aperture", *text);
        if (pin.pasteJustification != 0) {
            Line(q, "PasteJustification", FpDec(pin.pasteJustification));
            if (pin.pasteOffset != TPt<int>(0, 0))
                Line(q, "PasteOffset", FpHexPoint(pin.pasteOffset));
        }
        if (pin.side != PIN_SIDE_UNKNOWN)
            Line(q, "PinLocation", FpDec(pin.side));
        if (pin.title)
            Line(q, "Title", QuoteString(FpStr(pin.title)));
        if (pin.padStackRef)
            Line(q, "PadStackDefRef", QuoteString(FpStr(pin.padStackRef)));
        if (pin.mountType != 0)
            Line(q, "MountType",
                 pin.mountType == PIN_MOUNT_THROUGH     ? "THRU"
                     : pin.mountType == PIN_MOUNT_BLIND ? "BLIND"
                                                        : "SURFACE");
        m_out += p + "$End\n";
    }

    void Drawing(const CFootPrintDrawing& d, const char* key)
    {
        const std::string q = "\t\t";
        m_out += q + key + "\n";
        for (const auto& o : d.outlines)
            if (o && IsFpWrittenOutline(*o))
                Outline(*o, q + "\t");
        for (const CPackageMarking& m : d.markings) {
            m_out += q + "\t$Marking\n";
            const std::string k = q + "\t\t";
            // A usage code without a name is written as NONE, so the line always carries a text.
            const char* usage = GetMarkingUsageName(m.usage);
            Line(k, "Usage", std::string("\"") + (usage && *usage ? usage : "NONE") + "\"");
            Line(k, "Location", FpHexPoint(m.location));
            Line(k, "Transform", FpTransformText(m.transform));
            // A marking gets one of two lines: its aperture when the D-code is defined, otherwise
            // its outline, which is written with no corners when there is none.
            if (const std::string* text = ApertureText(m.aperture))
                Line(k, "Aperture", *text);
            else
                Outline(m.outline ? *m.outline : CPolygon(), k);
            m_out += q + "\t$End\n";
        }
        m_out += q + "$End\n";
    }

    void Device(const CDevice& d)
    {
        const std::string q = "\t\t", k = "\t\t\t";
        m_out += q + "$Device\n";
        Line(k, "Id", FpDec(d.number));
        // Empty texts get no line, while the number and the colour are written in every case.
        auto text = [&](const char* key, const std::string& value) {
            if (!value.empty())
                Line(k, key, QuoteString(value));
        };
        text("Name", d.name);
        text("Number", d.partNumber);
        text("RefDesPrefix", d.refDesPrefix);
        Line(k, "Color", FpDec(d.colour));
        text("Value", d.value);
        text("Tolerance", d.tolerance);
        text("Description", d.description);
        if (d.deviceClass)
            Line(k, "Class", QuoteString(FpStr(d.deviceClass)));
        if (d.category)
            Line(k, "Category", QuoteString(FpStr(d.category)));
        PasteShapes(d.pasteShapes, k);
        StepData(d.stepData, k);
        m_out += q + "$End\n";
    }

    void FootPrint(const CFootPrint& fp)
    {
        const std::string p = "\t", q = "\t\t";
        m_out += p + "$FootPrint\n";
        Line(q, "Id", FpDec(fp.number));
        Line(q, "Name", QuoteString(fp.name));
        Line(q, "Created",
             FpDec(static_cast<int32_t>(static_cast<uint32_t>(fp.createdTime))) + " " +
                 FpDec(static_cast<int32_t>(static_cast<uint32_t>(fp.modifiedTime))));
        Line(q, "Tolerance", FpHex(fp.tolerance));
        Line(q, "Centroid", FpHexPoint(fp.centroid));
        Line(q, "InsertLoc", FpHexPoint(fp.insertionPoint));
        Line(q, "RefDesLoc", FpHexPoint(fp.refDesLocation));
        Line(q, "OffsetOutline", FpHex(fp.outlineOffset));
        if (IsFpWrittenOutline(fp.outline))
            Outline(fp.outline, q);
        PasteShapes(fp.pasteShapes, q);
        StepData(fp.stepData, q);
        Properties(fp, q);
        for (const CPin& pin : fp.pins)
            Pin(pin);
        // Free texts go quoted, so that quotes, blanks at either end and line breaks read back.
        if (!fp.pinOneName.empty())
            Line(q, "PinOne", QuoteString(fp.pinOneName));
        if (!fp.pinOneOrientation.empty())
            Line(q, "PinOneOrientation", QuoteString(fp.pinOneOrientation));
        if (fp.height != 0)
            Line(q, "Height", FpHex(fp.height));
        if (!fp.comment.empty())
            Line(q, "Comment", QuoteString(fp.comment));
        Drawing(fp.assembly, "$AssemblyDrawing");
        Drawing(fp.silkscreen, "$SilkScreen");
        // Deleted devices are left out. If that leaves none, Finish() makes a default device when
        // the text is read again.
        for (const auto& d : fp.devices)
            if (d && !d->deleted)
                Device(*d);
        // An entry such as "A" 64 0 1 means shape set A with a gap of 100 for pins 0 and 1: the
        // gap is hexadecimal, the pins are decimal and count from 0.
        if (!fp.fixedGaps.empty()) {
            m_out += q + "$FixedGaps\n";
            for (const CFixedGap& g : fp.fixedGaps)
                m_out += q + "\t" + QuoteString(FpStr(g.shapeSet)) + " " + FpHex(g.gap) + " " + FpDec(g.pinA) + " " +
                    FpDec(g.pinB) + "\n";
            m_out += q + "$End\n";
        }
        m_out += p + "$End\n";
    }

    // The definitions the pins, the markings and the shape sets draw with, hidden ones written as
    // visible; the marks are cleared afterwards.
    void CustomDefinitions(const CFootPrintLibrary& library)
    {
        // The mark inside each definition is shared state, so leftovers are cleared before it is
        // used. The method then runs in passes over the same list: mark what is drawn with, write
        // the marked ones, clear again.
        auto& defs = m_apertures.Definitions();
        for (CCustomAp* c : defs)
            if (c)
                c->mark = 0;
        bool any = false;
        auto mark = [&](int d) {
            const CAperture* ap = d >= 0 ? m_apertures.GetAt(d) : nullptr;
            if (!ap || !ap->IsCustom())
                return;
            if (CCustomAp* def = m_apertures.GetCustomAp(d)) {
                // Several pads may draw with one definition; they all set the same mark, so it is
                // written once.
                def->mark = 1;
                any = true;
            }
        };
        for (const auto& fp : library.footprints) {
            if (!fp)
                continue;
            for (const CPin& pin : fp->pins)
                mark(pin.aperture);
            for (const CFootPrintDrawing* d : {&fp->assembly, &fp->silkscreen})
                for (const CPackageMarking& m : d->markings)
                    mark(m.aperture);
        }
        // The call stands on the left of the or because it also sets marks. With any first, a pad
        // that already uses a custom aperture would cut the call off, and definitions used only by
        // shape sets would be missing from the output.
        any = MarkShapeSetsCustomApertures(library.shapeSets) || any;
        if (!any)
            return;
        m_out += "$CustomApertureData\n";
        for (CCustomAp* c : defs) {
            if (!c || !c->graphic || !c->mark)
                continue;
            // The hidden flag is taken off only for the time of Write() and then restored, so
            // saving leaves the library in memory as it was.
            const uint32_t flags = c->flags;
            c->flags &= ~static_cast<uint32_t>(CCustomAp::FLAG_HIDDEN);
            std::string text;
            c->Write(text, "");
            c->flags = flags;
            // The section ends its lines with a bare line feed, so carriage returns from Write()
            // are dropped.
            std::erase(text, '\r');
            m_out += text;
        }
        m_out += "$End\n";
        for (CCustomAp* c : defs)
            if (c)
                c->mark = 0;
    }

    std::string& m_out;
    CApertureList& m_apertures;
    std::unordered_map<int, std::string> m_apertureTexts;
};

std::string FpHeaderLines()
{
    std::string out = std::string(kFootPrintFileLabel) + "\t" + kFpProduct + "(tm) " + FpDec(kFpVersionMajor) + "." +
        FpDec(kFpVersionMinor) + "\n";
    out += "Version\t" + FpDec(kFpVersionMajor) + "." + FpDec(kFpVersionMinor) + "\n";
    const std::tm t = Clock().LocalTime();
    char buf[64];
    // The ctime text, which ends with its own line break: an empty line follows.
    std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &t);
    return out + "Created\t" + buf + "\n";
}

// Tells CaptureFootPrintLibrarySection() whether a word starting with $ opens a block that a
// "$End" of its own will close: true for $Pin, false for $Shape2. A word shorter than six
// characters is compared whole.
bool IsFpSectionLevel(std::string_view word)
{
    // A shape of a shape set ("$Shape", "$Shape1", "$Shape2", as the shape-set reader takes any
    // word so begun) heads one line of parameters and has no "$End".
    return word.substr(0, 6) != "$Shape";
}

}  // namespace

// Ties the largest believable count to the amount of text: 1000 bytes allow 1000 / 2 + 16 = 516. A
// size of 0 means that it is not known and selects the fixed bound.
std::size_t FootPrintCountBound(std::size_t sectionBytes)
{
    return sectionBytes ? sectionBytes / 2 + 16 : kFootPrintCountBound;
}

tagFPREADRESULT ReadFootPrintLibrarySection(CFootPrintLibrary& library, CApLineSource& reader, std::size_t sectionBytes)
{
    CApertureList& apertures = library.GetApertures();
    // Footprints and shape sets are read into a library of their own, so a failed read adds none
    // of them to the caller's. Custom definitions and D-codes go into the caller's aperture list
    // as they are met, which is where the footprints refer to them.
    CFootPrintLibrary read(library.owner);
    CFpText text(reader);
    CFpReader r(text, read, apertures, FootPrintCountBound(sectionBytes));
    tagFPREADRESULT result;
    result.ok = r.Section();
    // The line of the first failure if there was one, otherwise the last line read. Lines are
    // counted from the one after the section's opening line, so a caller has to add its own
    // offset.
    result.line = text.FailLine() ? text.FailLine() : text.LineNumber();
    if (!result.ok) {
        result.why = text.Why().empty() ? "the section does not read" : text.Why();
        return result;
    }
    std::vector<std::unique_ptr<CFootPrint>> footprints = r.TakeFootPrints();
    // The sort is stable, so footprints whose names compare equal keep the order of the text.
    std::stable_sort(footprints.begin(), footprints.end(),
                     [](const auto& a, const auto& b) { return CompareNatural(a->name, b->name) < 0; });
    // The footprints were made with the temporary library as their owner, and that library ends
    // with this call. When the list is moved over whole, each must therefore be pointed at the
    // real one. A library that already holds footprints takes the new ones one by one through
    // AddFootPrint().
    if (library.footprints.empty()) {
        library.footprints = std::move(footprints);
        for (const auto& fp : library.footprints)
            fp->library = &library;
    } else {
        for (auto& fp : footprints)
            library.AddFootPrint(std::move(fp));
    }
    for (auto& set : read.shapeSets)
        library.shapeSets.push_back(std::move(set));
    read.shapeSets.clear();
    return result;
}

// Appends to out without clearing it. The header is for a text that stands alone as a file, since
// ReadFootPrintLibraryFile() demands the label on the first line; a section inside another text
// goes without it.
void WriteFootPrintLibrary(CFootPrintLibrary& library, std::string& out, bool header)
{
    if (header)
        out += FpHeaderLines();
    CFpWriter(out, library.GetApertures()).Section(library);
}

std::string CaptureFootPrintLibrarySection(CApLineSource& reader, const std::string& first, bool* closed)
{
    // Copies a section without interpreting its contents. Its opening line was already read by the
    // caller, so the depth starts at 1. $FootPrint makes it 2 and $Pin 3, and three $End lines
    // then bring it to 0, which ends the loop. Lines that do not start with $ leave the depth
    // alone.
    std::string text = first + "\n";
    int depth = 1;
    bool inCustoms = false;
    std::string line;
    while (depth > 0 && reader.ReadLine(line)) {
        text += line;
        text += '\n';
        std::string_view t = FpTrim(line);
        if (t.empty() || t.front() != '$')
            continue;
        // This test, loose about letter case, is used only inside the custom definitions, just as
        // CFpReader::CustomDefinitions() closes its block. Elsewhere the word must be exactly
        // $End, as the other blocks of the reader compare it.
        const bool end = t.size() >= 4 && (t[1] | 0x20) == 'e' && (t[2] | 0x20) == 'n' && (t[3] | 0x20) == 'd';
        if (inCustoms) {
            // Primitive records never begin with "$"; the block ends at its "$End".
            if (end) {
                inCustoms = false;
                --depth;
            }
            continue;
        }
        std::string_view rest = t;
        const std::string_view word = FpTakeWord(rest);
        if (word == "$End") {
            --depth;
        } else if (word == "$CustomApertureData") {
            inCustoms = true;
            ++depth;
        } else if (IsFpSectionLevel(word)) {
            ++depth;
        }
    }
    // Reported before the missing ends are added below, so false still shows that the text stopped
    // early.
    if (closed)
        *closed = depth == 0;
    // Closed as the reader would have closed it, so that a text kept as it stands is whole.
    for (; depth > 0; --depth)
        text += "$End\n";
    return text;
}

bool WriteFootPrintLibraryFile(CFootPrintLibrary& library, const std::string& path, std::string* error)
{
    // The whole text is built in memory first and handed over in one piece, so the file is not
    // touched while the library is still being turned into text.
    std::string text;
    WriteFootPrintLibrary(library, text, true);
    return WriteFileAtomically(path, text, error);
}

bool ReadFootPrintLibraryFile(CFootPrintLibrary& library, const std::string& path, std::string* error)
{
    std::optional<CApTextFile> file = CApTextFile::Open(path);
    if (!file) {
        if (error)
            *error = "cannot be read";
        return false;
    }
    std::string line;
    // Only the start of the line is compared, because the label shares it with the product and the
    // version.
    if (!file->ReadLine(line) ||
        FpTrim(line).substr(0, std::string_view(kFootPrintFileLabel).size()) != std::string_view(kFootPrintFileLabel)) {
        if (error)
            *error = "is no footprint library file";
        return false;
    }
    int header = 1;
    bool found = false;
    // Whatever stands between the label and the section is passed over without being checked, the
    // version and creation lines included.
    while (file->ReadLine(line)) {
        ++header;
        if (FpTrim(line) == "$FootPrintLibrary") {
            found = true;
            break;
        }
    }
    if (!found) {
        if (error)
            *error = "holds no footprint library section";
        return false;
    }
    // The file is at least as large as the section in it, so its size will do for the count bound.
    // If the size cannot be had, 0 is passed and the fixed bound applies; that is no reason to
    // fail the read.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    const tagFPREADRESULT r = ReadFootPrintLibrarySection(library, *file, ec ? 0 : static_cast<std::size_t>(bytes));
    if (!r.ok && error)
        *error = "line " + FpDec(header + r.line) + ": " + r.why;
    return r.ok;
}
