/*
 * Turns component and part records into text and back, and works out boxes, pin spacing and marker
 * sizes from their pins. The writers build a head of comma-separated fields, make a bracketed
 * group of each pin and let JoinRecordPins put them together. The record readers split the text at
 * its first opening bracket and take fields off the front of a string_view, which each successful
 * read shortens. Field order is therefore the format: a writer and its reader must change
 * together. The functions share no state beyond their arguments.
 */
#include "analysis/PartRecordText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "core/Quoting.h"

namespace {

// A line of pins is broken before it passes this length.
constexpr size_t kRecordWrapAt = 1020;

// Commas count as blanks, so ", , 5" reads as 5: an empty field holds no place and later values
// move up.
void SkipRecordSeparators(std::string_view& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ','))
        ++i;
    s.remove_prefix(i);
}

// The next decimal or hex field after blanks and commas; hex is the 32-bit two's complement.
bool ReadRecordNumber(std::string_view& s, int& out, int base)
{
    SkipRecordSeparators(s);
    if (s.empty())
        return false;
    // strtol and strtoul need a terminated string, which a view does not promise, so its front is
    // copied; 24 characters are ample for a 32-bit number.
    const std::string text(s.substr(0, std::min<size_t>(s.size(), 24)));
    char* end = nullptr;
    long v = 0;
    if (base == 16) {
        // strtoul would take a sign and negate the value. RecordHex writes negatives as plain
        // digits, so a signed hex field counts as unreadable.
        if (text[0] == '-' || text[0] == '+')
            return false;
        // Going through uint32_t brings the sign back: "fffffff6" is 4294967286 unsigned and
        // becomes -10.
        v = static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 16)));
    } else {
        v = std::strtol(text.c_str(), &end, 10);
        // Where long has 64 bits, strtol can return more than an int holds: 3000000000 becomes
        // 2147483647 here.
        v = std::clamp<long>(v, INT32_MIN, INT32_MAX);
    }
    // No digits were used: out keeps its value and the view has lost only its leading separators.
    if (end == text.c_str())
        return false;
    out = static_cast<int>(v);
    s.remove_prefix(static_cast<size_t>(end - text.c_str()));
    return true;
}

// A failed read stays at the text it could not use, so the next decimal read meets the same text
// and gives 0 too.
int RecordNumberOr0(std::string_view& s, int base)
{
    int v = 0;
    return ReadRecordNumber(s, v, base) ? v : 0;
}

// The next quoted text, unescaped; the view moves past it.
bool ReadRecordQuoted(std::string_view& s, std::string& out)
{
    SkipRecordSeparators(s);
    if (s.empty() || s.front() != '"')
        return false;
    size_t end = 0;
    out = ExtractQuoted(s, &end);
    s.remove_prefix(std::min(end, s.size()));
    return true;
}

// Joins the pin texts to the head, breaking the line as the file form does.
std::string JoinRecordPins(std::string out, const std::vector<std::string>& pins, bool wrap)
{
    // The count starts 50 above the head's length. With a head of 40 and pins of 30 characters it
    // goes from 90 to 1020 after 30 pins, which is still allowed; pin 31 would make 1051 and opens
    // a new line, where the count restarts at 45.
    size_t running = out.size() + 50;
    for (const std::string& text : pins) {
        running += text.size() + 1;
        if (wrap && running > kRecordWrapAt) {
            out += ",\\\n\t\t\t";
            running = text.size() + 15;
        } else {
            out += ",";
        }
        out += text;
    }
    return out;
}

std::string RecordHex(int v)
{
    char buffer[16];
    // 254000 gives "3e030" and -10 gives "fffffff6", the form ReadRecordNumber takes in base 16.
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<uint32_t>(v));
    return buffer;
}

}  // namespace

std::string IpcComponentText(const tagIPCCOMPONENT& component, bool fileForm)
{
    const std::string head = QuoteString(component.name) + ", " + std::to_string(component.top ? 1 : 0) + ", " +
        std::to_string(component.surfaceMount ? 1 : 0) + ", " + std::to_string(component.state);
    std::vector<std::string> pins;
    pins.reserve(component.pins.size());
    for (const tagIPCPIN& pin : component.pins)
        pins.push_back("(" + QuoteString(pin.name) + ", " + std::to_string(pin.number) + ", " +
                       std::to_string(pin.top ? 1 : 0) + ", " + std::to_string(pin.through ? 1 : 0) + ", " +
                       RecordHex(pin.x) + ", " + RecordHex(pin.y) + ")");
    return JoinRecordPins(head, pins, fileForm);
}

void ReadIpcComponentText(std::string_view text, tagIPCCOMPONENT& component)
{
    component.pins.clear();
    const size_t open = text.find('(');
    std::string_view header = text.substr(0, open);
    size_t end = 0;
    component.name = ExtractQuoted(header, &end);
    header.remove_prefix(std::min(end, header.size()));
    // Missing numbers overwrite the struct's defaults: a text with only a name gives top and
    // surfaceMount false, not true.
    component.top = RecordNumberOr0(header, 10) != 0;
    component.surfaceMount = RecordNumberOr0(header, 10) != 0;
    component.state = RecordNumberOr0(header, 10);
    std::string_view rest = open == std::string_view::npos ? std::string_view() : text.substr(open);
    while (!rest.empty()) {
        const size_t start = rest.find('(');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start + 1);
        // The closing bracket after the quoted name (a name may hold one).
        size_t nameEnd = 0;
        tagIPCPIN pin;
        pin.name = ExtractQuoted(rest, &nameEnd);
        const size_t close = rest.find(')', std::min(nameEnd, rest.size()));
        if (close == std::string_view::npos)
            break;
        // For ("A1", 1, 1, 0, 3e8, fffffc18) this is the part after the name, read as number 1,
        // top, not through, x 1000 and y -1000.
        std::string_view fields = rest.substr(std::min(nameEnd, close), close - std::min(nameEnd, close));
        pin.number = RecordNumberOr0(fields, 10);
        pin.top = RecordNumberOr0(fields, 10) != 0;
        pin.through = RecordNumberOr0(fields, 10) != 0;
        pin.x = RecordNumberOr0(fields, 16);
        pin.y = RecordNumberOr0(fields, 16);
        component.pins.push_back(std::move(pin));
        // The next search for "(" skips whatever lies between pins, so the plain comma and the
        // file form's line break need no separate handling.
        rest.remove_prefix(close + 1);
    }
}

TRct<int> IpcComponentExtents(const std::vector<tagIPCPIN>& pins)
{
    if (pins.empty())
        return TRct<int>(0, 0, 0, 0);
    if (pins.size() == 1) {
        const tagIPCPIN& p = pins.front();
        return TRct<int>(p.x - 254000, p.y - 254000, p.x + 254000, p.y + 254000);
    }
    // Starting from the first pin, not from zeros, keeps the origin out of the box.
    TRct<int> box(pins[0].x, pins[0].y, pins[0].x, pins[0].y);
    for (const tagIPCPIN& p : pins)
        box = TRct<int>(std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y));
    return box;
}

int IpcMinPinSpacing(const std::vector<tagIPCPIN>& pins)
{
    int64_t best = -1;
    for (size_t i = 0; i < pins.size(); ++i)
        for (size_t j = i + 1; j < pins.size(); ++j) {
            // The subtraction is done in 64 bits because two int coordinates can lie further apart
            // than an int holds. Pins at (0, 0) and (1000, 300) have spacing 1000; pins on the
            // same point give 0 and are left out.
            const int64_t s = std::max(std::llabs(static_cast<int64_t>(pins[i].x) - pins[j].x),
                                       std::llabs(static_cast<int64_t>(pins[i].y) - pins[j].y));
            if (s > 0 && (best < 0 || s < best))
                best = s;
        }
    return best > INT32_MAX ? INT32_MAX : static_cast<int>(best);
}

int IpcMarkerSize(const std::vector<tagIPCPIN>& pins)
{
    const int s = IpcMinPinSpacing(pins);
    if (s <= 0)
        return 254000;
    // The limit keeps the result from falling below 25400: 76203 / 3 is 25401, and a spacing of
    // 100000 gives 33333.
    return s < 76203 ? 25400 : s / 3;
}

std::string CentroidPinText(const tagCENTROIDPIN& pin)
{
    return "(" + QuoteString(pin.name) + ", " + RecordHex(pin.location.x) + ", " + RecordHex(pin.location.y) + ")";
}

bool ReadCentroidPinText(std::string_view text, tagCENTROIDPIN& pin)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return false;
    text.remove_prefix(open + 1);
    std::string pinName;
    std::string_view rest = text;
    // Reading the name first keeps a ")" inside it from being taken for the closing bracket.
    if (!ReadRecordQuoted(rest, pinName))
        return false;
    const size_t close = rest.find(')');
    if (close == std::string_view::npos)
        return false;
    std::string_view fields = rest.substr(0, close);
    // The point starts as the pin's present one and the two results are not checked, so a
    // coordinate that cannot be read keeps its old value and the call still succeeds.
    TPt<int> at = pin.location;
    ReadRecordNumber(fields, at.x, 16);
    ReadRecordNumber(fields, at.y, 16);
    pin.name = std::move(pinName);
    pin.location = at;
    return true;
}

std::string CentroidPartText(const tagCENTROIDPART& part, bool wrap)
{
    const std::string head = QuoteString(part.refDes) + ", " + QuoteString(part.deviceName) + ", " +
        QuoteString(part.partNumber) + ", " + RecordHex(part.location.x) + ", " + RecordHex(part.location.y) + ", " +
        std::to_string(part.rotation) + ", " + std::to_string(part.side);
    std::vector<std::string> pins;
    pins.reserve(part.pins.size());
    for (const tagCENTROIDPIN& pin : part.pins)
        pins.push_back(CentroidPinText(pin));
    return JoinRecordPins(head, pins, wrap);
}

void ReadCentroidPartText(std::string_view text, tagCENTROIDPART& part)
{
    const size_t open = text.find('(');
    std::string_view main = text.substr(0, open);
    std::string names[3];
    // Reading stops at the first missing name. All three are stored afterwards, so those not
    // reached become empty instead of keeping old text.
    for (std::string& n : names)
        if (!ReadRecordQuoted(main, n))
            break;
    part.refDes = names[0];
    part.deviceName = names[1];
    part.partNumber = names[2];
    TPt<int> at = part.location;
    int turn = part.rotation;
    int side = 0;
    // The four numbers are taken together: if only the side is missing, the x, y and rotation
    // already read are dropped as well. The left-to-right order of && matters, as each read moves
    // the view.
    if (ReadRecordNumber(main, at.x, 16) && ReadRecordNumber(main, at.y, 16) && ReadRecordNumber(main, turn, 10) &&
        ReadRecordNumber(main, side, 10)) {
        part.location = at;
        part.rotation = turn;
        part.side = side;
    } else {
        part.side = 0;
    }
    part.pins.clear();
    std::string_view rest = open == std::string_view::npos ? std::string_view() : text.substr(open);
    while (!rest.empty()) {
        const size_t start = rest.find('(');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        // The probe looks ahead past the name for a closing bracket while rest stays at "(", where
        // ReadCentroidPinText must start.
        std::string_view probe = rest.substr(1);
        std::string pinName;
        if (!ReadRecordQuoted(probe, pinName) || probe.find(')') == std::string_view::npos) {
            // A pin without its closing bracket is passed over.
            rest.remove_prefix(1);
            continue;
        }
        tagCENTROIDPIN pin;
        // The probe has made the same checks, so this call succeeds and its result is not needed.
        ReadCentroidPinText(rest, pin);
        part.pins.push_back(std::move(pin));
        rest = probe.substr(probe.find(')') + 1);
    }
}

namespace {

// Stored places may sit at the ends of the int range: the margin is clamped there, never wrapped.
TRct<int> GrownClamped(int x1, int y1, int x2, int y2, int by)
{
    auto clamp = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return TRct<int>(clamp(static_cast<long long>(x1) - by), clamp(static_cast<long long>(y1) - by),
                     clamp(static_cast<long long>(x2) + by), clamp(static_cast<long long>(y2) + by));
}

}  // namespace

TRct<int> CentroidPartExtents(const tagCENTROIDPART& part)
{
    const TPt<int>& at = part.location;
    if (part.pins.empty())
        return GrownClamped(at.x, at.y, at.x, at.y, 254000);
    TRct<int> box(at.x, at.y, at.x, at.y);
    // With the location at (0, 0) and pins at (1000, 2000) and (3000, 500), the box is 1000, 500,
    // 3000, 2000 and grows to -24400, -24900, 28400, 27400. The flag is cleared after the first
    // pin so that later ones widen the box.
    bool zero = at.x == 0 && at.y == 0;
    for (const tagCENTROIDPIN& pin : part.pins) {
        const TPt<int>& p = pin.location;
        if (zero) {
            box = TRct<int>(p.x, p.y, p.x, p.y);
            zero = false;
            continue;
        }
        box = TRct<int>(std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y));
    }
    return GrownClamped(box.x1, box.y1, box.x2, box.y2, 25400);
}
