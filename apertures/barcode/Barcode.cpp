#include "apertures/barcode/Barcode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "core/AsciiText.h"

namespace barcode {

std::string GetBarcodeErrorText(int code)
{
    switch (code) {
    case kErrNone:
        return "None";
    case kErrInvalidData:
        return "Invalid data string, it cannot be represented by this barcode.";
    case kErrInvalidChar:
        return "Invalid character in data string, the character cannot be represented in this barcode.";
    case kErrBarsTooNarrow:
        return "The bar code is too small resulting in bars that are too narrow, increase the width of the bar code.";
    case kErrTooLong:
        return "The string is too long.";
    case kErrBlockSize:
        return "Invalid block size.";
    case kErrMultiBlock:
        return "Invalid primitive in graphic, unable to make multi-block symbol.";
    case kErrNoSymbol:
        return "Unable to generate symbol.";
    case kErrImplementationLimit:
        return std::string("The string exceeds current implementation limit, please contact ") +
               kBarcodeSupportAddress + ".";
    case kErrCellsTooSmall:
        return "The bar code is too small resulting in cells that are too small, increase the size of the bar code.";
    case kErrNotImplemented:
        return "Not implemented.";
    default:
        return "Unknown";
    }
}

std::string GetBarcodeTypeName(int type)
{
    switch (type) {
    case kCode39:
        return "Code 39";
    case kCode128:
        return "Code 128";
    case kDataMatrix:
        return "Data Matrix (ECC 200)";
    case kQrCode:
        return "QR Code";
    default:
        return "Unknown";
    }
}

namespace {

int OctalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

}  // namespace

void ExpandBarcodeEscapes(std::string& s)
{
    size_t pos = s.find('\\');
    while (pos != std::string::npos && pos + 1 < s.size()) {
        const size_t after = s.size() - pos - 1;  // characters after the backslash
        const char c = s[pos + 1];
        int value = -1;
        size_t consumed = 0;
        switch (c) {
        case '"':
        case '\'':
        case '?':
        case '\\':
            value = static_cast<unsigned char>(c);
            consumed = 2;
            break;
        case 'a':
            value = 7, consumed = 2;
            break;
        case 'b':
            value = 8, consumed = 2;
            break;
        case 'f':
            value = 12, consumed = 2;
            break;
        case 'n':
            value = 10, consumed = 2;
            break;
        case 'r':
            value = 13, consumed = 2;
            break;
        case 't':
            value = 9, consumed = 2;
            break;
        case 'v':
            value = 11, consumed = 2;
            break;
        case 'F':
            if (after < 2)
                return;
            if (s[pos + 2] >= '1' && s[pos + 2] <= '4')
                value = 256 - (s[pos + 2] - '0'), consumed = 3;
            break;
        case 'x': {
            if (after < 2)
                return;
            const int h1 = HexDigitValue(s[pos + 2]);
            if (h1 < 0)
                break;
            const int h2 = after >= 3 ? HexDigitValue(s[pos + 3]) : -1;
            value = h2 < 0 ? h1 : h1 * 16 + h2;
            consumed = h2 < 0 ? 3 : 4;
            break;
        }
        default:
            if (c >= '0' && c <= '9') {
                if (after < 3)
                    return;
                int v = 0, digits = 0;
                while (digits < 3 && OctalDigit(s[pos + 1 + static_cast<size_t>(digits)]) >= 0)
                    v = v * 8 + OctalDigit(s[pos + 1 + static_cast<size_t>(digits++)]);
                if (digits > 0)
                    value = v & 0xFF, consumed = 4;
            }
            break;
        }
        if (consumed > 0)
            s.replace(pos, consumed, 1, static_cast<char>(value));
        pos = s.find('\\', pos + 1);
    }
}

bool IsValidBarcodeString(const CBarCode& code, std::string_view s)
{
    if (s.empty())
        return false;
    return std::all_of(s.begin(), s.end(), [&](char c) { return code.IsValidChar(static_cast<unsigned char>(c)); });
}

void AddSquarePrimitive(CGraphic& g, int w, ADPoint c, bool on)
{
    // Exactly w long, so that neighbouring cells of an odd width meet without a gap.
    AddLinePrimitive(g, w, {c.x - w / 2, c.y}, {c.x - w / 2 + w, c.y}, on);
}

void AddStrokeWithDots(CGraphic& g, int w, ADPoint p1, ADPoint p2, bool on, std::vector<ADPoint>& dots)
{
    AddLinePrimitive(g, w, p1, p2, on);
    for (const ADPoint& p : {p1, p2}) {
        if (std::find(dots.begin(), dots.end(), p) != dots.end())
            continue;
        dots.push_back(p);
        AddCirclePrimitive(g, w, p, on);
    }
}

int AddBarcodeAperture(CApertureList& list, CGraphic& graphic, std::string_view name)
{
    if (list.GetFreeDCode() < 0)
        return -1;
    graphic.UpdateSize();
    const int index = list.AddCustomAp(list.UniqueCustomName(name), graphic);
    if (index < 0)
        return -1;
    const int d = list.NewAperture(ApShapeCustom, graphic.width, graphic.height, ApTypeSMT, index);
    if (d < 0)
        list.DeleteCustomAp(index);
    return d;
}

int64_t RoundHalfAway(double v) { return static_cast<int64_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

int LinearHeightFor(int64_t width)
{
    const int64_t h = std::max<int64_t>(RoundHalfAway(0.15 * static_cast<double>(width) + 0.4999999), kBarcodeMinHeight);
    return static_cast<int>(std::min<int64_t>(h, kBarcodeMaxWidth));
}

void CBarCode::StartGraphic(CGraphic& g) const
{
    if (inverted)
        AddLinePrimitive(g, height, {-width / 2, 0}, {width / 2, 0}, true);
}

// ---- linear members ------------------------------------------------------------------------

void CLinearBarCode::Layout(int m, int pitch)
{
    tagLINEARLAYOUT& l = m_layout;
    l.m = m;
    const int64_t half = RoundHalfAway(0.5 * height);
    l.barTop = static_cast<int>(half - m);
    l.barBottom = annotation != 0 ? static_cast<int>(-RoundHalfAway(0.39 * height)) : static_cast<int>(-(half - m));
    l.textY = static_cast<int>(-RoundHalfAway(0.45 * height));
    l.textHeight = static_cast<int>(RoundHalfAway(0.1 * height));
    l.charWidth = std::min(static_cast<int>(RoundHalfAway(0.8 * pitch)), l.textHeight);
    l.strokeWidth = std::min(l.charWidth, l.textHeight) / 10;
    l.gridX = l.charWidth / 8;
    l.gridY = l.textHeight / 8;
}

void CLinearBarCode::AddBar(CGraphic& g, int modules, int64_t centre) const
{
    const int x = static_cast<int>(centre);
    AddLinePrimitive(g, modules * m_layout.m, {x, m_layout.barBottom}, {x, m_layout.barTop}, Exposure());
}

void CLinearBarCode::AddText(CGraphic& g, std::string_view text, int64_t x) const
{
    if (text.empty())
        return;
    CEnvironment& env = GetEnvironment();
    const STRID before = GetDesignEnv().Text.FontName;
    env.SelectStrokeFont(0);
    const tagLINEARLAYOUT& l = m_layout;
    const int64_t n = static_cast<int64_t>(text.size());
    int64_t at = x - static_cast<int64_t>(l.charWidth / 2) * (n - 1);
    for (char ch : text) {
        const tagSTROKECHAR* glyph = env.GetGlyph(static_cast<unsigned char>(ch));
        const size_t count = glyph ? std::min(static_cast<size_t>(std::max(glyph->Count, 0)), glyph->Glyph.size()) : 0;
        if (count > 0) {
            CGraphic scratch;
            std::vector<ADPoint> dots;
            for (size_t k = 0; k < count; ++k) {
                const int s = glyph->Glyph[k];
                const int x1 = (s >> 8) & 0xF, y1 = (s >> 12) & 0xF, x2 = s & 0xF, y2 = (s >> 4) & 0xF;
                AddStrokeWithDots(scratch, l.strokeWidth, {x1 * l.gridX, -y1 * l.gridY}, {x2 * l.gridX, -y2 * l.gridY},
                                  Exposure(), dots);
            }
            const ADBox box = scratch.GetBox();
            const int64_t cx = (static_cast<int64_t>(box.x1) + box.x2) / 2;
            const int64_t cy = (static_cast<int64_t>(box.y1) + box.y2) / 2;
            scratch.Offset(static_cast<int>(at - cx), static_cast<int>(l.textY - cy));
            g.Append(scratch.Detach());
        }
        at += l.charWidth;
    }
    env.SelectStrokeFont(before);
}

void CLinearBarCode::LoadLinear(std::string_view section, std::string_view prefix)
{
    const std::string p(prefix);
    width = ProfileGetInt(section, p + "Width", 2540000);
    height = ProfileGetInt(section, p + "Height", 1270000);
    inverted = ProfileGetInt(section, p + "Inverted", 0) != 0;
    annotation = std::clamp(ProfileGetInt(section, p + "Annotation", 1), 0, 2);
    bySize = ProfileGetInt(section, p + "BySize", 1) != 0;
    barSize = ProfileGetInt(section, p + "BarSize", 25400);
    roundCells = ProfileGetInt(section, p + "Round", 0) != 0;
    roundSize = ProfileGetInt(section, p + "RoundSize", 0);
}

void CLinearBarCode::SaveLinear(std::string_view section, std::string_view prefix) const
{
    const std::string p(prefix);
    ProfilePutInt(section, p + "Width", width);
    ProfilePutInt(section, p + "Height", height);
    ProfilePutInt(section, p + "Inverted", inverted ? 1 : 0);
    ProfilePutInt(section, p + "Annotation", annotation);
    ProfilePutInt(section, p + "BySize", bySize ? 1 : 0);
    ProfilePutInt(section, p + "BarSize", barSize);
    ProfilePutInt(section, p + "Round", roundCells ? 1 : 0);
    ProfilePutInt(section, p + "RoundSize", roundSize);
}

}  // namespace barcode
