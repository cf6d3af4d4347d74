// Tollet: the converter extension for P-CAD aperture reports. The report lists apertures by
// position with a size in thousandths of an inch and a shape word; custom shapes are defined on
// lines of their own and named by a letter code (A to BN). The lines come in through
// XtensionLine; XtensionFinish writes the whole aperture list. Links nothing of the program: it
// knows only the shared records and writes through the host's output service.

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "io/convert/AcrRecords.h"

#define TOLLET_EXPORT extern "C" __attribute__((visibility("default")))

// The descriptor the engine checks; it fills in the two output services.
extern "C" {
__attribute__((visibility("default"))) tagACRXTENSIONABI PradelixXtensionAbi = {kAcrXtensionMagic,
                                                                                kAcrXtensionVersion,
                                                                                sizeof(tagACRSETTINGS),
                                                                                sizeof(tagACRRECORD),
                                                                                kAcrFieldCount,
                                                                                kAcrFieldSize,
                                                                                0,
                                                                                nullptr,
                                                                                nullptr};
}

namespace {

constexpr int kMaxPosition = 999;
constexpr int kSlots = 2048;
constexpr int kCustomLimit = 66;
constexpr size_t kCustomText = 39;
constexpr int kRound = 70;
constexpr int kSquare = 71;
// The engine's aperture-list line.
constexpr const char* kLineFormat = "D%-3d %-9s %6.5lf %6.5lf   %-5s %3d    %6.4lf      D%-3d   %4d  %g\r\n";

struct Slot {
    int kind = -1;
    double x = 0;
    double y = 0;
};

struct Tables {
    double factor = 1.0;
    int lastPosition = 0;
    int section = 0;
    int lastRead = 0;
    int dcodeOf[kMaxPosition + 1] = {};
    Slot slots[kSlots];
    std::string customs[kCustomLimit];
    int customCount = 0;
};

Tables g;

void Reset(const tagACRSETTINGS& s)
{
    g.factor = s.outputUnits == 2 ? 25.4 : 1.0;
    g.lastPosition = s.special;
    g.section = 0;
    g.lastRead = 0;
    g.customCount = 0;
    for (auto& c : g.customs)
        c.clear();
    for (auto& slot : g.slots)
        slot = Slot{};
    for (int p = 0; p <= kMaxPosition; ++p)
        g.dcodeOf[p] = 0;
    for (int p = 1; p <= 10; ++p)
        g.dcodeOf[p] = 9 + p;
    g.dcodeOf[11] = 70;
    g.dcodeOf[12] = 71;
    for (int p = 13; p <= 22; ++p)
        g.dcodeOf[p] = 7 + p;
    g.dcodeOf[23] = 72;
    g.dcodeOf[24] = 73;
    int d = 30;
    for (int p = 25; p <= g.lastPosition && p <= kMaxPosition; ++p) {
        if (d >= 70 && d <= 73)
            d = 74;
        g.dcodeOf[p] = d++;
    }
}

void SkipBlanks(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
}

std::string_view NextWord(std::string_view& s)
{
    SkipBlanks(s);
    size_t n = 0;
    while (n < s.size() && s[n] != ' ' && s[n] != '\t')
        ++n;
    std::string_view w = s.substr(0, n);
    s.remove_prefix(n);
    return w;
}

bool ReadInt(std::string_view& s, int& out)
{
    SkipBlanks(s);
    const char* b = s.data();
    if (!s.empty() && s.front() == '+')
        ++b;
    long v = 0;
    const auto r = std::from_chars(b, s.data() + s.size(), v);
    if (r.ec != std::errc())
        return false;
    out = v > 100000 ? 100000 : v < -100000 ? -100000 : static_cast<int>(v);
    s.remove_prefix(r.ptr - s.data());
    return true;
}

bool ReadDouble(std::string_view& s, double& out)
{
    SkipBlanks(s);
    const char* b = s.data();
    if (!s.empty() && s.front() == '+')
        ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), out, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    s.remove_prefix(r.ptr - s.data());
    return true;
}

// The kept definition a code selects: A-Z 0-25, AA-AZ 26-51, BA-BN 52-65; -1 for any other.
int CustomIndex(std::string_view code)
{
    auto letter = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : -1; };
    if (code.size() == 1 && letter(code[0]) >= 0)
        return letter(code[0]);
    if (code.size() == 2 && letter(code[0]) >= 0 && letter(code[1]) >= 0) {
        const int index = (code[0] == 'A' ? 26 : 52) + letter(code[1]);
        return index < kCustomLimit ? index : -1;
    }
    return -1;
}

void ParseLine(const char* text)
{
    std::string_view line(text, ::strnlen(text, 4096));
    while (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);  // the engine's padding
    if (line.size() < 2 || line[0] == '#')
        return;
    std::string_view rest = line;
    if (g.section == 0) {
        if (g.lastRead >= g.lastPosition)
            return;
        SkipBlanks(rest);
        if (rest.size() < 2 || rest[0] != '1' || (rest[1] != ' ' && rest[1] != '\t'))
            return;
        g.section = 1;
    }
    rest = line;
    int position = 0;
    if (!ReadInt(rest, position)) {
        // A custom definition; those past the limit, and the text past 39 characters, are dropped.
        if (g.customCount < kCustomLimit)
            g.customs[g.customCount++] = std::string(line.substr(0, kCustomText));
        return;
    }
    g.lastRead = position;
    double size = 0;
    if (!ReadDouble(rest, size))
        return;
    const std::string_view word = NextWord(rest);
    if (word.empty() || word.size() > 10)
        return;
    if (position < 1 || position > kMaxPosition || !(size > 0) || size > 1e6)
        return;
    const int d = g.dcodeOf[position];
    if (d < 10 || d >= kSlots)
        return;
    int kind = -1;
    if (word == "ROUND")
        kind = kRound;
    else if (word == "SQUARE")
        kind = kSquare;
    else
        kind = CustomIndex(word);
    if (kind < 0)
        return;  // a code past BN names nothing
    g.slots[d] = Slot{kind, size * 0.001, size * 0.001};
}

bool Write(const tagACRSETTINGS& s, const std::string& text)
{
    if (!PradelixXtensionAbi.write)
        return false;
    return PradelixXtensionAbi.write(s.outputHandle, text.data(), static_cast<std::int32_t>(text.size())) ==
        static_cast<std::int32_t>(text.size());
}

bool WriteHeader(const tagACRSETTINGS& s)
{
    char buf[256];
    bool ok = Write(s, "# Format, Version\r\n");
    std::snprintf(buf, sizeof buf, "%%%s, v5.0%s#%s", s.outputUnits == 2 ? "METRIC" : "IMPERIAL", "\r\n", "\r\n");
    ok = Write(s, buf) && ok;
    std::snprintf(buf, sizeof buf, "# Author: %s %s (%s %s)\r\n", "Brindlex-ACR", "1.1", "Tollet", "1.1");
    ok = Write(s, buf) && ok;
    const std::time_t now = std::time(nullptr);
    char date[64] = "";
    std::tm tm{};
    if (::localtime_r(&now, &tm))
        std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &tm);
    ok = Write(s, std::string("# Date:   ") + date) && ok;
    ok = Write(s, "#    Shape     Width   Height    Type  Tool   Tool Size   Legend   R90\r\n#\r\n") && ok;
    return ok;
}

int WriteList(tagACRSETTINGS& s)
{
    const bool output = s.outputHandle != kAcrNoOutput && s.noOutput == 0;
    bool ok = true;
    for (int d = 0; d < kSlots; ++d) {
        Slot slot = g.slots[d];
        if (slot.kind < 0)
            continue;
        const char* name = slot.kind == kRound ? "Round" : slot.kind == kSquare ? "Square" : "Unknown";
        if (slot.kind != kRound && slot.kind != kSquare) {
            if (slot.kind >= g.customCount)
                continue;  // no such definition was kept
            std::string_view def = g.customs[slot.kind];
            const std::string_view code = NextWord(def);
            double x = 0, y = 0;
            std::string_view rest = def;
            if (!code.empty() && code.size() <= 8 && ReadDouble(rest, x)) {
                SkipBlanks(rest);
                if (!rest.empty() && rest.front() == 'X') {
                    rest.remove_prefix(1);
                    if (ReadDouble(rest, y)) {
                        const std::string_view type = NextWord(rest);
                        if (!type.empty() && type.size() <= 10) {
                            slot.x = x;
                            slot.y = y;
                            name = type == "DONUT"  ? "Donut"
                                : type == "THERMAL" ? "Thermal"
                                : type == "OVAL"    ? "Oblong"
                                                    : "Unknown";
                        }
                    }
                }
            }
        }
        char line[1100];
        const int n = std::snprintf(line, sizeof line, kLineFormat, d, name, slot.x * g.factor, slot.y * g.factor, "TH",
                                    0, 0.0, d, 0, 0.0);
        if (n < 0 || n >= static_cast<int>(sizeof line))
            continue;
        if (output) {
            if (PradelixXtensionAbi.written && PradelixXtensionAbi.written(s.outputHandle) == 0)
                ok = WriteHeader(s) && ok;
            ok = Write(s, line) && ok;
        }
        if (s.convertedCount < 0xFFFF)
            ++s.convertedCount;
    }
    return ok ? 1 : 0;
}

}  // namespace

TOLLET_EXPORT std::int32_t XtensionInit(tagACRSETTINGS* settings)
{
    if (settings)
        Reset(*settings);
    return 1;
}

TOLLET_EXPORT std::int32_t XtensionLine(std::uint16_t*, tagACRFIELDS, tagACRSETTINGS*, const char* line)
{
    if (line)
        ParseLine(line);
    return 1;
}

TOLLET_EXPORT std::int32_t XtensionRecord(tagACRRECORD*, tagACRSETTINGS*) { return 1; }

TOLLET_EXPORT std::int32_t XtensionFinish(tagACRSETTINGS* settings) { return settings ? WriteList(*settings) : 0; }
