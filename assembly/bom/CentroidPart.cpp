#include "assembly/bom/CentroidPart.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/Quoting.h"

namespace {

constexpr size_t kCentroidWrapAt = 1020;

void SkipCentroidSeparators(std::string_view& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == ','))
        ++i;
    s.remove_prefix(i);
}

bool ReadCentroidNumber(std::string_view& s, int& out, int base)
{
    SkipCentroidSeparators(s);
    if (s.empty())
        return false;
    const std::string text(s.substr(0, std::min<size_t>(s.size(), 24)));
    char* end = nullptr;
    long v = 0;
    if (base == 16) {
        if (text[0] == '-' || text[0] == '+')
            return false;
        v = static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 16)));
    } else {
        v = std::strtol(text.c_str(), &end, 10);
    }
    if (end == text.c_str())
        return false;
    out = static_cast<int>(v);
    s.remove_prefix(static_cast<size_t>(end - text.c_str()));
    return true;
}

// The next quoted text, unescaped; the view moves past it.
bool ReadCentroidQuoted(std::string_view& s, std::string& out)
{
    SkipCentroidSeparators(s);
    if (s.empty() || s.front() != '"')
        return false;
    size_t end = 0;
    out = ExtractQuoted(s, &end);
    s.remove_prefix(std::min(end, s.size()));
    return true;
}

}  // namespace

std::string CCentroidPartPin::ToText() const
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, ", %x, %x)", static_cast<uint32_t>(location.x), static_cast<uint32_t>(location.y));
    return "(" + QuoteString(name) + buffer;
}

bool CCentroidPartPin::FromText(std::string_view text)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos)
        return false;
    text.remove_prefix(open + 1);
    std::string pinName;
    std::string_view rest = text;
    if (!ReadCentroidQuoted(rest, pinName))
        return false;
    const size_t close = rest.find(')');
    if (close == std::string_view::npos)
        return false;
    std::string_view fields = rest.substr(0, close);
    TPt<int> at = location;
    ReadCentroidNumber(fields, at.x, 16);
    ReadCentroidNumber(fields, at.y, 16);
    name = std::move(pinName);
    location = at;
    return true;
}

TRct<int> CCentroidPart::GetExtents() const
{
    if (pins.empty())
        return TRct<int>(location.x - 254000, location.y - 254000, location.x + 254000, location.y + 254000);
    TRct<int> box(location.x, location.y, location.x, location.y);
    bool zero = location.x == 0 && location.y == 0;
    for (const CCentroidPartPin& pin : pins) {
        const TPt<int>& p = pin.location;
        if (zero) {
            box = TRct<int>(p.x, p.y, p.x, p.y);
            zero = false;
            continue;
        }
        box = TRct<int>(std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y));
    }
    return TRct<int>(box.x1 - 25400, box.y1 - 25400, box.x2 + 25400, box.y2 + 25400);
}

std::string CCentroidPart::ToText(bool wrap) const
{
    char buffer[64];
    std::string out = QuoteString(refDes) + ", " + QuoteString(deviceName) + ", " + QuoteString(partNumber);
    std::snprintf(buffer, sizeof buffer, ", %x, %x, %d, %d", static_cast<uint32_t>(location.x),
                  static_cast<uint32_t>(location.y), rotation, side);
    out += buffer;
    size_t running = out.size() + 50;
    for (const CCentroidPartPin& pin : pins) {
        const std::string text = pin.ToText();
        running += text.size() + 1;
        if (wrap && running > kCentroidWrapAt) {
            out += ",\\\n\t\t\t";
            running = text.size() + 15;
        } else {
            out += ",";
        }
        out += text;
    }
    return out;
}

void CCentroidPart::FromText(std::string_view text)
{
    const size_t open = text.find('(');
    std::string_view main = text.substr(0, open);
    std::string names[3];
    for (std::string& n : names)
        if (!ReadCentroidQuoted(main, n))
            break;
    refDes = names[0];
    deviceName = names[1];
    partNumber = names[2];
    TPt<int> at = location;
    int turn = rotation;
    int s = 0;
    if (ReadCentroidNumber(main, at.x, 16) && ReadCentroidNumber(main, at.y, 16) && ReadCentroidNumber(main, turn, 10) && ReadCentroidNumber(main, s, 10)) {
        location = at;
        rotation = turn;
        side = s;
    } else {
        side = CENTROID_SIDE_UNDEFINED;
    }
    pins.clear();
    std::string_view rest = open == std::string_view::npos ? std::string_view() : text.substr(open);
    while (!rest.empty()) {
        const size_t start = rest.find('(');
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        CCentroidPartPin pin;
        std::string_view probe = rest.substr(1);
        std::string pinName;
        if (!ReadCentroidQuoted(probe, pinName) || probe.find(')') == std::string_view::npos) {
            // A pin without its closing bracket is passed over.
            rest.remove_prefix(1);
            continue;
        }
        pin.FromText(rest);
        pins.push_back(std::move(pin));
        rest = probe.substr(probe.find(')') + 1);
    }
}

std::string GetRefDesPrefix(std::string_view refDes)
{
    size_t n = 0;
    while (n < refDes.size() && ((refDes[n] >= 'A' && refDes[n] <= 'Z') || (refDes[n] >= 'a' && refDes[n] <= 'z')))
        ++n;
    return std::string(refDes.substr(0, n));
}
