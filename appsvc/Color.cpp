/*
 * Keeps the program's colours in one table: named colours read from a text file, colours added
 * later by value, and a palette whose slots hold indexes into the table. The rest of the program
 * passes colours as such indexes and turns them into RGB values, with red in the low byte, only
 * when needed. Read needs the colour section before the palette section, because palette names and
 * defaults are looked up among the colours already stored. Looking up an unknown value can add an
 * entry, so those lookups change the table. The free functions, the picker and the port all work
 * on the table that ProgramColors returns.
 */
#include "appsvc/Color.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/TextLines.h"
#include "core/AsciiText.h"
#include "core/Log.h"
#include "core/Session.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

const char* const kPaletteDefaultNames[16] = {
    "blue", "green",      "red",      "yellow", "cyan",      "magenta",    "white",        "black",
    "gray", "chartreuse", "vga16red", "navy",   "vga16cyan", "vga16green", "vga16megenta", "vga16yellow"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A decimal number at the front of the text, after blanks; the text moves past it.
std::optional<int> TakeInt(std::string_view& s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    int v = 0;
    // from_chars accepts a minus sign but no leading blanks or plus, hence the loop above. A
    // number too large for an int fails like a missing one; the range 0-255 is checked by Read.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p == s.data())
        return std::nullopt;
    s.remove_prefix(static_cast<std::size_t>(p - s.data()));
    return v;
}

// "0x" and at most eight hexadecimal digits, the whole text; nothing else.
std::optional<std::uint32_t> ParseHexColor(std::string_view s)
{
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return std::nullopt;
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (ec != std::errc() || p == s.data() + 2)
        return std::nullopt;
    // The top byte is dropped, so 0xFF0000FF becomes 0x0000FF.
    return v & 0xFFFFFFu;
}

std::string HexName(std::uint32_t rgb)
{
    // For zero, "%#x" prints a plain "0" without the prefix, which would not be recognised as a
    // hexadecimal colour when read back.
    if (rgb == 0)
        return "0x0";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%#x", static_cast<unsigned>(rgb));
    return buf;
}

void Refuse(const std::string& file, std::size_t line, const std::string& why)
{
    AddLogLine(file + "(" + std::to_string(line) + "): " + why, LOG_WARNING);
}

}  // namespace

// The first match wins, so a later entry with the same name is never found. Entries without a
// name, such as palette copies and colours added by value, are skipped.
std::optional<int> CColorTable::FindName(std::string_view name) const
{
    for (int i = 0; i < kColorCount; ++i) {
        const auto& e = entries[static_cast<std::size_t>(i)];
        if (e.name && SameNoCase(*e.name, name))
            return i;
    }
    return std::nullopt;
}

// The new entry has no name, so Name shows it in hexadecimal. When all named places are taken the
// result is -1 and nothing changes.
int CColorTable::DefineFree(std::uint32_t rgb)
{
    for (int i = 0; i < kNamedColorCount; ++i) {
        auto& e = entries[static_cast<std::size_t>(i)];
        if (!e.defined) {
            e.defined = true;
            e.rgb = rgb;
            return i;
        }
    }
    return -1;
}

// 0 is both a real index and the answer for a null, unknown or unreadable text and for a full
// table. A caller that has to tell these apart must test the text first, as Read does.
int CColorTable::IndexFromName(const char* text)
{
    if (!text)
        return 0;
    std::string_view s(text);
    if (s.size() < 2 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return FindName(s).value_or(0);
    std::optional<std::uint32_t> rgb = ParseHexColor(s);
    if (!rgb)
        return 0;
    // Palette entries come first, so a hexadecimal text whose colour a slot holds gives the slot's
    // entry rather than the named one; IndexFromRgb searches from index 0 instead.
    for (int i = kPaletteBase; i < kColorCount; ++i)
        if (entries[static_cast<std::size_t>(i)].defined && entries[static_cast<std::size_t>(i)].rgb == *rgb)
            return i;
    for (int i = 0; i < kNamedColorCount; ++i)
        if (entries[static_cast<std::size_t>(i)].defined && entries[static_cast<std::size_t>(i)].rgb == *rgb)
            return i;
    const int added = DefineFree(*rgb);
    return added < 0 ? 0 : added;
}

int CColorTable::IndexFromRgb(std::uint32_t rgb)
{
    for (int i = 0; i < kColorCount; ++i)
        if (entries[static_cast<std::size_t>(i)].defined && entries[static_cast<std::size_t>(i)].rgb == rgb)
            return i;
    // Here a full table gives -1, not the 0 that IndexFromName returns.
    return DefineFree(rgb);
}

std::uint32_t CColorTable::ColorFromIndex(int index) const
{
    if (index < 0 || index >= kColorCount)
        return 0;
    return entries[static_cast<std::size_t>(index)].rgb;
}

std::string CColorTable::Name(int index) const
{
    if (index < 0 || index >= kColorCount)
        return {};
    const auto& e = entries[static_cast<std::size_t>(index)];
    return e.name ? *e.name : HexName(e.rgb);
}

std::optional<std::string> CColorTable::NameFromRgb(std::uint32_t rgb) const
{
    // The search runs upwards, so the name of a file colour is found before the nameless copy that
    // a palette slot holds of it.
    for (int i = 0; i < kColorCount; ++i)
        if (entries[static_cast<std::size_t>(i)].defined && entries[static_cast<std::size_t>(i)].rgb == rgb)
            return Name(i);
    return std::nullopt;
}

int CColorTable::NearestGrey(int index)
{
    const int black = FindName("black").value_or(0);
    const int l = Luminance(ColorFromIndex(index), false);
    // This exit is needed because entries that are not grey also measure 0 below, and the first of
    // them would pass as an exact match.
    if (l == 0)
        return black;
    int best = black;
    int bestDistance = 255;
    for (int i = 0; i < kColorCount; ++i) {
        // Only greys keep their brightness here. Pure green measures 150 (0.59 * 255 = 150.45), so
        // a grey of 150 ends the search at once; of two greys equally far away, the lower index
        // stays.
        const int d = std::abs(Luminance(entries[static_cast<std::size_t>(i)].rgb, true) - l);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

void CColorTable::SetPaletteDefaults()
{
    for (int k = 0; k < 16; ++k)
        palette[static_cast<std::size_t>(k)] = FindName(kPaletteDefaultNames[k]).value_or(0);
    for (int k = 16; k < kPaletteSlots; ++k) {
        // The slots after the first 16 sample every thirtieth entry: slot 16 takes entry 0, slot
        // 17 entry 30 and slot 31 entry 450. An entry without a name gives index 0.
        const auto& e = entries[static_cast<std::size_t>((k - 16) * 30)];
        palette[static_cast<std::size_t>(k)] = e.name ? FindName(*e.name).value_or(0) : 0;
    }
}

// A bad line is reported, counted and skipped, and reading goes on; the result is the number of
// lines refused. Lines beyond the capacity of a section are reported once and not counted.
int CColorTable::Read(std::string_view text, const std::string& fileName)
{
    entries = {};
    enum class Section { None, Rgb, Palette, Other } section = Section::None;
    int named = 0;
    int slot = 0;
    int refused = 0;
    bool overflowReported = false;
    ForEachTextLine(text, [&](std::string_view line, std::size_t number) {
        if (line.size() > kColorLineMax) {
            Refuse(fileName, number, "line longer than 79 characters");
            ++refused;
            return;
        }
        if (line.empty() || line[0] == '#')
            return;
        if (line[0] == '[') {
            // Only the first letter after the bracket decides, in either case; the lines of any
            // other section are ignored.
            const char c = line.size() > 1 ? line[1] : '\0';
            if (c == 'R' || c == 'r') {
                section = Section::Rgb;
            } else if (c == 'C' || c == 'c') {
                section = Section::Palette;
                SetPaletteDefaults();
            } else {
                section = Section::Other;
            }
            return;
        }
        if (section == Section::Rgb) {
            if (named >= kNamedColorCount) {
                if (!overflowReported)
                    Refuse(fileName, number, "more than 992 colours; the rest are ignored");
                overflowReported = true;
                return;
            }
            std::string_view rest = line;
            std::optional<int> rgb[3];
            for (auto& v : rgb)
                v = TakeInt(rest);
            const std::string_view name = TrimBlanks(rest);
            // A blank must separate the last number from the name, so "255 0 0red" is refused. The
            // name is tested first because front() on an empty rest would be undefined; a name
            // that is not empty proves there is text left.
            bool ok = !name.empty() && IsBlank(rest.front());
            for (const auto& v : rgb)
                ok = ok && v && *v >= 0 && *v <= 255;
            if (!ok) {
                Refuse(fileName, number, "not a colour line \"red green blue name\" with values 0-255");
                ++refused;
                return;
            }
            // The count moves only for an accepted line, so refused lines leave no gaps and the
            // colours fill the table from entry 0 upwards.
            auto& e = entries[static_cast<std::size_t>(named++)];
            e.name = std::string(name);
            e.defined = true;
            // Red goes into the low byte, green into the next and blue above it: "255 128 0" is
            // stored as 0x0080FF.
            e.rgb = static_cast<std::uint32_t>(*rgb[0]) | static_cast<std::uint32_t>(*rgb[1]) << 8 |
                static_cast<std::uint32_t>(*rgb[2]) << 16;
        } else if (section == Section::Palette) {
            if (slot >= kPaletteSlots) {
                // The slot number goes one past the end after the first surplus line, so the
                // message appears only once.
                if (slot == kPaletteSlots)
                    Refuse(fileName, number, "more than 32 palette colours; the rest are ignored");
                ++slot;
                return;
            }
            const std::string name(TrimBlanks(line));
            const bool hex = name.size() >= 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
            // Checked before the lookup, because IndexFromName would quietly turn a bad text into
            // index 0.
            if ((hex && !ParseHexColor(name)) || (!hex && !FindName(name))) {
                Refuse(fileName, number, "\"" + name + "\" is not a colour of the table");
                ++refused;
                ++slot;  // the slot keeps its default
                return;
            }
            const int index = IndexFromName(name.c_str());
            // The slot gets an entry of its own instead of pointing at the colour found, so
            // SetCustomColor can change the slot later without altering the named colour.
            auto& copy = entries[static_cast<std::size_t>(kPaletteBase + slot)];
            copy.rgb = entries[static_cast<std::size_t>(index)].rgb;
            copy.defined = true;
            palette[static_cast<std::size_t>(slot)] = kPaletteBase + slot;
            ++slot;
        }
    });
    return refused;
}

CColorTable& ProgramColors()
{
    // Not a CSessionValue: that holds a second table as its default, and both are written when
    // made. An empty table is all zeros, made at compile time, so its 48 KB stay unmapped until
    // colours are read into it; a reset empties it again.
    constinit static CColorTable table;
    // The initialiser of a local static runs once, so the reset is registered at the first call
    // only.
    static const int reset = RegisterSessionReset(SessionTier::AppServices, "app.colorTable", [] { table = CColorTable(); });
    (void)reset;
    return table;
}

bool LoadColorTable()
{
    const std::string path = FindProgramDataFile("color.rgb");
    std::optional<std::string> text;
    if (!path.empty())
        text = ReadSmallTextFile(path, kMaxTextFileSize);
    // A file that is not found and one that cannot be read both end here, and the table keeps what
    // it held. Lines refused by Read do not make the load fail.
    if (!text) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open color.rgb");
        return false;
    }
    ProgramColors().Read(*text, path);
    return true;
}

int GetPaletteColor(int slot, bool exact)
{
    if (slot < 0 || slot >= kPaletteSlots) {
        LogError("Color", __LINE__);
        return -1;
    }
    const CColorTable& t = ProgramColors();
    const int index = t.palette[static_cast<std::size_t>(slot)];
    if (exact)
        return index;
    const tagDESIGNENV& d = GetDesignEnv();
    // Colours are compared, not indexes, because a palette copy and a named entry can hold the
    // same colour under different indexes.
    if (t.ColorFromIndex(index) != t.ColorFromIndex(d.BkColor))
        return index;
    // The next slot stands in, and the last slot wraps round to slot 0.
    return t.palette[static_cast<std::size_t>((slot + 1) % kPaletteSlots)];
}

int ColorOffBackground(int index)
{
    if (ColorFromIndex(index) != ColorFromIndex(GetDesignEnv().BkColor))
        return index;
    for (int slot = 0; slot < kPaletteSlots; ++slot)
        if (GetPaletteColor(slot, true) == index)
            return std::max(0, GetPaletteColor(slot, false));
    return index;
}

int ColorIndexFromRgb(std::uint32_t rgb) { return ProgramColors().IndexFromRgb(rgb); }
std::uint32_t ColorFromIndex(int index) { return ProgramColors().ColorFromIndex(index); }
std::string ColorName(int index) { return ProgramColors().Name(index); }
std::optional<std::string> ColorNameFromRgb(std::uint32_t rgb) { return ProgramColors().NameFromRgb(rgb); }
int NearestGrey(int index) { return ProgramColors().NearestGrey(index); }

int Luminance(std::uint32_t rgb, bool greysOnly)
{
    const int r = static_cast<int>(rgb & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>((rgb >> 16) & 0xFF);
    if (greysOnly && (r != g || g != b))
        return 0;
    // The weights add up to 1, so a grey gives its own level, 200 for 200, 200, 200. Rounding
    // matters because the floating-point sum may fall just below the whole number.
    return static_cast<int>(std::lround(0.59 * g + 0.3 * r + 0.11 * b));
}

bool IsLightColor(std::uint32_t rgb)
{
    const int sum = static_cast<int>((rgb & 0xFF) + ((rgb >> 8) & 0xFF) + ((rgb >> 16) & 0xFF));
    // The three parts must average more than 199: 200, 200, 200 adds up to 600, above 597, and is
    // light. Full red with full green reaches only 510, so that one colour is tested by itself.
    return sum > 3 * 199 || rgb == 0x00FFFFu;
}

CPalettePicker::CPalettePicker(int placement, const CRect& anchor, int currentIndex)
    : m_placement(placement), m_anchor(anchor)
{
    const auto& palette = ProgramColors().palette;
    for (int k = 0; k < kPaletteSlots; ++k) {
        // The first slot with the index gets the focus; if no slot has it, the focus keeps its
        // initial value.
        if (palette[static_cast<std::size_t>(k)] == currentIndex) {
            m_focus = k;
            break;
        }
    }
}

CRect CPalettePicker::Place(int width, int height) const
{
    const CRect& a = m_anchor;
    // One corner of the popup touches a corner of the anchor: by default it hangs below and to the
    // right, 1 is below left, 2 above left and 3 above right. With 4 it hangs below with the right
    // edges aligned, so an anchor ending at 100 and a width of 30 give 70 to 100.
    switch (m_placement) {
    case 1:
        return CRect(a.left - width, a.bottom, a.left, a.bottom + height);
    case 2:
        return CRect(a.left - width, a.top - height, a.left, a.top);
    case 3:
        return CRect(a.right, a.top - height, a.right + width, a.top);
    case 4:
        return CRect(a.right - width, a.bottom, a.right, a.bottom + height);
    default:
        return CRect(a.right, a.bottom, a.right + width, a.bottom + height);
    }
}

void CPalettePicker::Focus(int slot)
{
    if (slot >= 0 && slot < kPaletteSlots)
        m_focus = slot;
}

std::uint32_t CPalettePicker::SwatchColor(int slot) const
{
    if (slot < 0 || slot >= kPaletteSlots)
        return 0;
    return ColorFromIndex(ProgramColors().palette[static_cast<std::size_t>(slot)]);
}

int PickPaletteColor(const CRect& anchor, int placement, int currentIndex, bool* byKeyboard)
{
    // Cleared first, so the caller has a defined value even when nothing is picked.
    if (byKeyboard)
        *byKeyboard = false;
    ColorPickRequest request;
    request.byKeyboard = byKeyboard;
    request.anchor = anchor;
    // A placement outside 0 to 4 becomes 0, the default position in Place.
    request.placement = placement >= 0 && placement <= 4 ? placement : 0;
    request.current = currentIndex;
    std::optional<int> chosen = UiPort().PickColor(request);
    return chosen ? *chosen : -1;
}

int CPalettePicker::Click(int slot)
{
    if (slot < 0 || slot >= kPaletteSlots)
        return -1;
    return ProgramColors().palette[static_cast<std::size_t>(slot)];
}

int CPalettePicker::Enter()
{
    m_keyboard = true;
    // No range test is needed, since the constructor and Focus store only valid slots.
    return ProgramColors().palette[static_cast<std::size_t>(m_focus)];
}

void CPalettePicker::SetCustomColor(int slot, std::uint32_t rgb)
{
    if (slot < 0 || slot >= kPaletteSlots)
        return;
    CColorTable& t = ProgramColors();
    // Only the slot's own entry is written, so the named colour it showed before stays intact;
    // whatever already uses this entry's index changes colour with it.
    auto& copy = t.entries[static_cast<std::size_t>(kPaletteBase + slot)];
    copy.rgb = rgb & 0xFFFFFFu;
    copy.defined = true;
    t.palette[static_cast<std::size_t>(slot)] = kPaletteBase + slot;
}

namespace {

// The option store and the libraries below the shell reach the table through the colour port.
class CProgramColorTable final : public IColorTable {
public:
    void LoadPalette() override { LoadColorTable(); }
    std::optional<int> IndexFromName(const std::string& name) const override
    {
        // A hexadecimal text always gives an index and may add an entry to the table, although the
        // method is const. A plain name that is unknown gives no value, not the 0 of the table's
        // own method.
        if (name.size() > 1 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
            return ProgramColors().IndexFromName(name.c_str());
        return ProgramColors().FindName(name);
    }
    std::string NameFromIndex(int index) const override
    {
        const CColorTable& t = ProgramColors();
        // An entry that is not defined gives an empty name here; Name alone would show it as
        // "0x0", like a real black.
        if (index < 0 || index >= kColorCount || !t.entries[static_cast<std::size_t>(index)].defined)
            return {};
        return t.Name(index);
    }
};

}  // namespace

IColorTable& ProgramColorTablePort()
{
    static CProgramColorTable port;
    return port;
}
