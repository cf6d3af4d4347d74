/*
 * Turns the text of a footprint library section into footprint records and looks them up by
 * number. Read clears the old records, lets CFootprintReader walk the lines once, then builds the
 * id tables from what was kept. The reader's methods share one line cursor, so each must consume
 * exactly its own lines, through its closing "$End" where it has one, before its caller goes on. A
 * false result passes straight up and ends the whole read. The lookups hand out pointers into the
 * stored records, which the next Read discards.
 */
#include "parts/Footprints.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "core/TextLines.h"

namespace {

bool IsFpBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view FpTrim(std::string_view s)
{
    // Only blanks and tabs at the two ends go; blanks inside the text stay, as in a quoted name of
    // two words.
    while (!s.empty() && IsFpBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsFpBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The next blank-separated word, taken off the front.
std::string_view FpWord(std::string_view& s)
{
    while (!s.empty() && IsFpBlank(s.front()))
        s.remove_prefix(1);
    size_t end = 0;
    while (end < s.size() && !IsFpBlank(s[end]))
        ++end;
    // At the end of the text the word is empty, which the number readers below take as a failure.
    // What is left of s still begins with the separating blank.
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

// The line's key and the value after it (one separating tab or blank skipped).
std::string_view FpKey(std::string_view line, std::string_view& value)
{
    std::string_view rest = line;
    const std::string_view key = FpWord(rest);
    if (!rest.empty())
        rest.remove_prefix(1);
    value = rest;
    return key;
}

// A 32-bit hexadecimal word (a negative value as its two's complement).
bool FpHex(std::string_view& s, int& out)
{
    const std::string_view w = FpWord(s);
    uint32_t v = 0;
    // The whole word must be hexadecimal digits: from_chars takes neither a "0x" prefix nor, for
    // an unsigned type, a minus sign, and more than 32 bits fails as out of range. So "3E8" gives
    // 1000 and "FFFFFFFF" gives -1.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v, 16);
    if (w.empty() || r.ec != std::errc() || r.ptr != w.data() + w.size())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Reads a decimal word of up to 64 bits, so that callers can check the range before they narrow
// it. The word is taken off s even when it does not read.
bool FpDec(std::string_view& s, long long& out)
{
    const std::string_view w = FpWord(s);
    const char* first = w.data();
    const char* last = w.data() + w.size();
    // from_chars refuses a leading plus sign, so it is stepped over here; a "+" alone then leaves
    // nothing and fails.
    if (first != last && *first == '+')
        ++first;
    const auto r = std::from_chars(first, last, out, 10);
    return first != last && r.ec == std::errc() && r.ptr == last;
}

// Takes its text by value, so the caller's view does not move on. Code that needs the fields after
// a point must read the two words itself, as FpTransform does.
bool FpPoint(std::string_view s, TPt<int>& p) { return FpHex(s, p.x) && FpHex(s, p.y); }

// The text inside the first quoted part, escapes removed; a text without quotes as it stands.
std::string FpUnquote(std::string_view s)
{
    s = FpTrim(s);
    const size_t open = s.find('"');
    if (open == std::string_view::npos)
        return std::string(s);
    std::string out;
    for (size_t i = open + 1; i < s.size(); ++i) {
        // A backslash gives the next character as it stands, so an escaped quote does not end the
        // text: "A\"B" becomes A"B. A backslash that ends the line is kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            out.push_back(s[++i]);
            continue;
        }
        if (s[i] == '"')
            break;
        out.push_back(s[i]);
    }
    return out;
}

// A transform: the translation (hex point), the angle (decimal) and the mirror flag (1 or Y).
bool FpTransform(std::string_view s, CTransform& t)
{
    TPt<int> at;
    long long angle = 0;
    if (!FpHex(s, at.x) || !FpHex(s, at.y) || !FpDec(s, angle))
        return false;
    const std::string_view mirror = FpTrim(s);
    // The angle is reduced while still 64 bits wide, so the cast to int cannot lose anything; the
    // remainder keeps its sign. A missing mirror flag means not mirrored.
    t = CTransform(at, static_cast<int>(angle % CTransform::FULL_CIRCLE),
                   !mirror.empty() && (mirror[0] == '1' || mirror[0] == 'Y'));
    return true;
}

// One pass over the section. It appends to the caller's vector and holds only references, so the
// lines and the vector must outlive it.
class CFootprintReader {
public:
    CFootprintReader(CTextLines& lines, std::vector<tagFOOTPRINT>& footprints)
        : m_lines(lines), m_footprints(footprints)
    {}

    // Reads the top level up to the section's own "$End" and leaves any text after it unread.
    // Without that "$End" the result is false, though the footprints already appended stay.
    bool Section()
    {
        std::string_view line;
        while (m_lines.Next(line)) {
            std::string_view value;
            const std::string_view key = FpKey(line, value);
            if (key.empty())
                continue;
            // The header counts only as the first line that is not blank; once m_started is set, a
            // second one falls through to the refusal below.
            if (key == "$FootPrintLibrary" && !m_started) {
                m_started = true;
                continue;
            }
            m_started = true;
            if (key == "$End")
                return true;
            if (key == "$CustomApertureData") {
                if (!SkipDefinitions())
                    return false;
            } else if (key == "$FootPrint") {
                if (m_footprints.size() >= CFootprintLibrary::kMaxFootprints)
                    return false;
                tagFOOTPRINT fp;
                if (!Footprint(fp))
                    return false;
                // Appended only after its closing "$End" was read, so a footprint broken off
                // halfway never reaches the library.
                m_footprints.push_back(std::move(fp));
            } else if (key == "$StencilShapeSets") {
                if (!SkipBlock())
                    return false;
            } else {
                return false;
            }
        }
        return false;
    }

private:
    // False both at the end of the text and for a line over kMaxLine; callers treat the two alike.
    // The top level and the skipped blocks read without this length limit.
    bool NextLine(std::string_view& line)
    {
        if (!m_lines.Next(line))
            return false;
        return line.size() <= CFootprintLibrary::kMaxLine;
    }

    // Definition lines up to the line that begins with "$End" (any case).
    bool SkipDefinitions()
    {
        std::string_view line;
        while (m_lines.Next(line)) {
            const std::string_view t = FpTrim(line);
            if (t.size() >= 4 && t[0] == '$' && (t[1] == 'E' || t[1] == 'e') && (t[2] == 'N' || t[2] == 'n') &&
                (t[3] == 'D' || t[3] == 'd'))
                return true;
            // Another record before the end line means the definitions were not closed, so the
            // read stops instead of swallowing the footprints that follow.
            if (!t.empty() && t[0] == '$')
                return false;
        }
        return false;
    }

    // A record this reader does not need, with the records inside it, through its "$End".
    bool SkipBlock()
    {
        // The opening line has already been read, hence 1. With one record inside, the depth runs
        // 1, 2, 1, 0, and the last "$End" finishes the block.
        int depth = 1;
        std::string_view line;
        while (m_lines.Next(line)) {
            std::string_view value;
            const std::string_view key = FpKey(line, value);
            if (key == "$End") {
                if (--depth == 0)
                    return true;
            } else if (!key.empty() && key[0] == '$') {
                if (++depth > 64)
                    return false;
            }
        }
        return false;
    }

    // Passes over count lines without looking at them, so their text cannot be mistaken for keys.
    bool Lines(long long count)
    {
        std::string_view line;
        for (long long i = 0; i < count; ++i)
            if (!NextLine(line))
                return false;
        return true;
    }

    // "Outline n" and its n corner lines.
    bool Outline(std::string_view value, FootprintPolygon& out)
    {
        long long n = 0;
        // m_corners counts over the whole section, not per outline. The check comes before the
        // reserve, so a huge count in the text is refused before any memory is asked for.
        if (!FpDec(value, n) || n < 0 || m_corners + static_cast<size_t>(n) > CFootprintLibrary::kMaxCorners)
            return false;
        m_corners += static_cast<size_t>(n);
        out.clear();
        out.reserve(static_cast<size_t>(n));
        std::string_view line;
        for (long long i = 0; i < n; ++i) {
            TPt<int> p;
            if (!NextLine(line) || !FpPoint(line, p))
                return false;
            out.push_back(p);
        }
        return true;
    }

    // "PasteShapes pins count": count "Shape" lines follow.
    bool PasteShapes(std::string_view value)
    {
        long long pins = 0, count = 0;
        // The pin count has to read as a number but is not used further. The line count is held to
        // 64 for each allowed pin, 6,400,000 in all.
        return FpDec(value, pins) && FpDec(value, count) && count >= 0 &&
            count <= static_cast<long long>(CFootprintLibrary::kMaxPins) * 64 && Lines(count);
    }

    // The fields of a block up to its "$End". `field` reads one field and says whether it read
    // (nothing: not a key of this block, and a block of that name is passed over). False at the
    // end of the text or when a field does not read.
    template <class Field>
    bool Fields(Field&& field)
    {
        std::string_view line;
        while (NextLine(line)) {
            std::string_view value;
            const std::string_view key = FpKey(line, value);
            if (key == "$End")
                return true;
            const std::optional<bool> read = field(key, value);
            // A field that was read decides by its own result. For an unknown key, a plain line is
            // ignored, while a "$" line has its whole block skipped; otherwise the inner "$End"
            // would close this block too early.
            if (read ? !*read : (!key.empty() && key[0] == '$' && !SkipBlock()))
                return false;
        }
        return false;
    }

    // Ids use the full unsigned 32-bit range, up to 4294967295, so they are checked as 64-bit
    // values before the cast.
    static bool FpId(std::string_view value, uint32_t& out)
    {
        long long id = 0;
        const bool ok = FpDec(value, id) && id >= 0 && id <= 0xFFFFFFFFll;
        out = static_cast<uint32_t>(id);
        return ok;
    }

    // Fields may come in any order. A repeated single value replaces the earlier one, while pins,
    // devices and drawing parts add up.
    bool Footprint(tagFOOTPRINT& fp)
    {
        return Fields([&](std::string_view key, std::string_view value) -> std::optional<bool> {
            if (key == "Id")
                return FpId(value, fp.id);
            if (key == "Name") {
                fp.name = FpUnquote(value);
                return true;
            }
            if (key == "Centroid")
                return FpPoint(value, fp.centroid);
            if (key == "InsertLoc")
                return FpPoint(value, fp.insertion);
            if (key == "RefDesLoc")
                return FpPoint(value, fp.refDesLocation);
            if (key == "Outline")
                return Outline(value, fp.outline);
            if (key == "PasteShapes")
                return PasteShapes(value);
            if (key == "$Pin") {
                if (fp.pins.size() >= CFootprintLibrary::kMaxPins)
                    return false;
                tagFOOTPRINTPIN pin;
                // The pin's name stands on the "$Pin" line itself and is copied before Pin moves
                // the cursor to the following lines.
                pin.name = FpUnquote(value);
                const bool ok = Pin(pin);
                fp.pins.push_back(std::move(pin));
                return ok;
            }
            if (key == "$AssemblyDrawing")
                return Drawing(fp.assembly);
            if (key == "$SilkScreen")
                return Drawing(fp.silkscreen);
            if (key == "$Device") {
                tagFOOTPRINTDEVICE device;
                const bool ok = Device(device);
                fp.devices.push_back(std::move(device));
                return ok;
            }
            return std::nullopt;
        });
    }

    // The pad's size from its aperture text ("ApFormat1", shape, width, height ...; or the
    // shape, then width and height).
    static void PadSize(std::string_view value, tagFOOTPRINTPIN& pin)
    {
        std::string_view w = FpWord(value);
        if (w == "ApFormat1")
            w = FpWord(value);
        int width = 0, height = 0;
        // Width and height are set together or not at all. "ApFormat1 Round 3E8 7D0" gives 1000 by
        // 2000; an aperture that does not read leaves 0 by 0, meaning no pad, and does not fail
        // the pin.
        if (!w.empty() && FpHex(value, width) && FpHex(value, height) && width >= 0 && height >= 0) {
            pin.width = width;
            pin.height = height;
        }
    }

    bool Pin(tagFOOTPRINTPIN& pin)
    {
        return Fields([&](std::string_view key, std::string_view value) -> std::optional<bool> {
            if (key == "Location")
                return FpPoint(value, pin.location);
            if (key == "Transform")
                return FpTransform(value, pin.transform);
            if (key == "Aperture") {
                PadSize(value, pin);
                return true;
            }
            if (key == "MountType") {
                const std::string_view m = FpTrim(value);
                // The word must match exactly, in capitals; any other leaves the type at 0, not
                // known.
                pin.mountType = m == "THRU" ? 1 : m == "BLIND" ? 2 : (m == "SURFACE" || m == "SMT") ? 3 : 0;
                return true;
            }
            return std::nullopt;
        });
    }

    bool Marking(tagFOOTPRINTMARKING& m)
    {
        return Fields([&](std::string_view key, std::string_view value) -> std::optional<bool> {
            if (key == "Usage") {
                static constexpr const char* kUsages[] = {
                    "NONE", "REFDES", "PARTNAME", "TARGET", "POLARITY_MARKING", "ATTRIBUTE_GRAPHICS", "PIN_ONE"};
                const std::string usage = FpUnquote(value);
                // The index in kUsages is the stored number, so the order of the list matters:
                // "PIN_ONE" gives 6. An unknown word stays at 0, the same as "NONE".
                m.usage = 0;
                for (int i = 0; i < 7; ++i)
                    if (usage == kUsages[i])
                        m.usage = i;
                return true;
            }
            if (key == "Location")
                return FpPoint(value, m.location);
            if (key == "Transform")
                return FpTransform(value, m.transform);
            if (key == "Outline")
                return Outline(value, m.outline);
            return std::nullopt;
        });
    }

    // Serves both the assembly and the silkscreen block. Outlines without a marking belong to the
    // drawing; those inside "$Marking" go to the marking.
    bool Drawing(tagFOOTPRINTDRAWING& d)
    {
        return Fields([&](std::string_view key, std::string_view value) -> std::optional<bool> {
            if (key == "Outline") {
                FootprintPolygon p;
                const bool ok = Outline(value, p);
                d.outlines.push_back(std::move(p));
                return ok;
            }
            if (key == "$Marking") {
                tagFOOTPRINTMARKING m;
                const bool ok = Marking(m);
                d.markings.push_back(std::move(m));
                return ok;
            }
            return std::nullopt;
        });
    }

    bool Device(tagFOOTPRINTDEVICE& device)
    {
        return Fields([&](std::string_view key, std::string_view value) -> std::optional<bool> {
            if (key == "Id")
                return FpId(value, device.id);
            if (key == "Name") {
                device.name = FpUnquote(value);
                return true;
            }
            if (key == "Color") {
                long long colour = 0;
                const bool ok = FpDec(value, colour);
                // A number outside 0 to 1023 becomes -1, as if no colour was given, and reading
                // goes on; only text that is not a number fails the device.
                device.colour = colour >= 0 && colour < 1024 ? static_cast<int>(colour) : -1;
                return ok;
            }
            if (key == "PasteShapes")
                return PasteShapes(value);
            return std::nullopt;
        });
    }

    CTextLines& m_lines;
    std::vector<tagFOOTPRINT>& m_footprints;
    // Corners of all outlines read so far in the section, checked against kMaxCorners.
    size_t m_corners = 0;
    bool m_started = false;
};

}  // namespace

int tagFOOTPRINT::LargestPadSize() const
{
    int largest = 0;
    for (const tagFOOTPRINTPIN& p : pins)
        largest = std::max({largest, p.width, p.height});
    return largest;
}

int tagFOOTPRINT::SmallestPadSize() const
{
    int smallest = 0;
    // Sizes of 0 are left out, since they mean no pad, and 0 in smallest means none found yet.
    // Pads of 0 by 0 and 500 by 300 give 300.
    for (const tagFOOTPRINTPIN& p : pins)
        for (const int s : {p.width, p.height})
            if (s > 0 && (smallest == 0 || s < smallest))
                smallest = s;
    return smallest;
}

int tagFOOTPRINT::MountType() const
{
    bool through = false, other = false;
    // Blind pins count as through-hole here, and pins of unknown type count with the surface ones.
    // One THRU and one SURFACE pin give 2; a footprint without pins gives 0.
    for (const tagFOOTPRINTPIN& p : pins)
        (p.mountType == 1 || p.mountType == 2 ? through : other) = true;
    return through ? (other ? 2 : 1) : 0;
}

bool CFootprintLibrary::Read(std::string_view text)
{
    m_footprints.clear();
    m_footprintAt.clear();
    m_deviceAt.clear();
    CTextLines lines(text);
    const bool ok = CFootprintReader(lines, m_footprints).Section();
    // Runs after a failed read as well, so that the footprints kept from before the fault can be
    // found by number.
    Index();
    return ok;
}

void CFootprintLibrary::Index()
{
    m_footprintAt.clear();
    m_deviceAt.clear();
    for (size_t f = 0; f < m_footprints.size(); ++f) {
        // emplace leaves an existing entry alone, so the first of several equal ids wins. The
        // tables hold positions, not pointers, and must be rebuilt whenever m_footprints changes.
        m_footprintAt.emplace(m_footprints[f].id, f);
        for (size_t d = 0; d < m_footprints[f].devices.size(); ++d)
            m_deviceAt.emplace(m_footprints[f].devices[d].id, std::pair{f, d});
    }
}

const tagFOOTPRINT* CFootprintLibrary::FindFootprint(uint32_t id) const
{
    const auto at = m_footprintAt.find(id);
    return at == m_footprintAt.end() ? nullptr : &m_footprints[at->second];
}

// The footprint argument may be null when the caller does not need it; otherwise it is set on both
// outcomes, to null when the device is not found.
const tagFOOTPRINTDEVICE* CFootprintLibrary::FindDevice(uint32_t id, const tagFOOTPRINT** footprint) const
{
    const auto at = m_deviceAt.find(id);
    if (at == m_deviceAt.end()) {
        if (footprint)
            *footprint = nullptr;
        return nullptr;
    }
    const tagFOOTPRINT& fp = m_footprints[at->second.first];
    if (footprint)
        *footprint = &fp;
    return &fp.devices[at->second.second];
}
