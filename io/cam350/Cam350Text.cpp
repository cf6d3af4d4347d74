/*
 * Turns a CAM350 text style into character metrics, and those into justified positions and scale
 * factors. A font header's two numbers become the upper and lower share of a character. The
 * style's constructor applies them directly for the stroke font, or together with the metrics of
 * an outline face found by name; a fallback face and then the bare shares stand in when that face
 * does not resolve. The justification and scale methods work from the fields the constructor
 * filled.
 */
#include "io/cam350/Cam350Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/GlyphOutlines.h"

namespace cam350 {

namespace {

constexpr double kEmHeight = 300.0;  // the port's character height

bool SameNoCase(std::string_view a, std::string_view b)
{
    // The lengths are compared first because std::equal goes by the length of a alone and would
    // read past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Truncation towards zero that neither overflows nor lets a NaN through.
int TruncToInt(double v)
{
    // Infinities give 0 like NaN. Large finite values are clamped below, since casting a double
    // outside the range of int is undefined.
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

CFontHeader::CFontHeader(int i1, int i2, int i3v, int i4v, int i5v, std::string first, std::string font,
                         std::string face)
    : i3(i3v), i4(i4v), i5(i5v), firstWord(std::move(first)), fontName(std::move(font)), faceName(std::move(face))
{
    // Added as doubles so that two large ints cannot overflow. 3 and 1 give the shares 0.75 and
    // 0.25; a sum of 0 leaves both at 0.
    const double sum = static_cast<double>(i1) + static_cast<double>(i2);
    if (sum == 0.0) {
        noProportions = true;
        return;
    }
    upper = i1 / sum;
    lower = i2 / sum;
}

bool GetFaceMetrics(const std::string& face, CFaceMetrics& out)
{
    tagFONTMETRICS m;
    if (!GlyphOutlines().GetMetrics(face, m))
        return false;
    out.ascent = m.ascent;
    out.height = m.ascent + m.descent;
    // With an ascent of 270 and a descent of 70 the cell is 340 high and 40 of it is internal
    // leading; a cell of 300 or less has none.
    out.internalLeading = std::max(0.0, out.height - kEmHeight);
    out.externalLeading = m.lineGap;
    return out.height > 0.0;
}

std::string FaceForFont(const CFontHeader& font, int& size)
{
    if (SameNoCase(font.fontName, "roman.efn"))
        return "Times New Roman";
    if (SameNoCase(font.fontName, "italic.efn"))
        return "Times New Roman Italic";
    if (SameNoCase(font.fontName, "romansim.fnt")) {
        size = TruncToInt(std::round(size * 0.6));
        return "Microsoft Sans Serif";
    }
    return font.faceName;
}

CTextInfo::CTextInfo(int num, int size, int charSp, int lineSp, double rot, double r2, double widthFactor, int vj,
                     int hj, bool jf, bool f1, bool f2, const CFontHeader& fh)
    : number(num), charSpacing(charSp), lineSpacing(lineSp), rotation(rot), real2(r2), vjust(vj), hjust(hj),
      justFlag(jf), flag1(f1), flag2(f2), font(fh)
{
    const double s0 = size;
    if (SameNoCase(font.fontName, "simple.efn")) {
        height = size;
        ascent = TruncToInt(s0 * font.upper);
        descent = TruncToInt(s0 * font.lower);
        leading = TruncToInt(s0 - ascent);
        pitch = size / 2;
        return;
    }
    int s = size;
    faceAsked = FaceForFont(font, s);
    if (faceAsked.size() > 31)
        faceAsked.resize(31);
    CFaceMetrics fm;
    if (GetFaceMetrics(faceAsked, fm))
        faceUsed = faceAsked;
    else if (GetFaceMetrics(kFallbackFace, fm))
        faceUsed = kFallbackFace;
    if (faceUsed.empty()) {
        // No face at all: the font's own proportions, as for the stroke font.
        height = s;
        ascent = TruncToInt(s * font.upper);
        descent = TruncToInt(s * font.lower);
        leading = TruncToInt(static_cast<double>(s) - ascent);
        pitch = TruncToInt(s * widthFactor);
        return;
    }
    const double H = fm.height, A = fm.ascent, L = fm.internalLeading, E = fm.externalLeading;
    // Size 100, upper 0.75, H 340, A 270 and L 40 give 75 * 310 / 380 = 61.18, cut to 61. The
    // shares are then applied to that 61, so the ascent becomes 45.
    const int m = TruncToInt(s * font.upper * (A + L) / (H + L));
    height = m;
    ascent = TruncToInt(m * font.upper);
    descent = TruncToInt(m * font.lower);
    leading = TruncToInt(L / (H + E + L) * m);
    pitch = TruncToInt(m * widthFactor);
}

int CTextInfo::GetJustifiedX(int x, int longest, int apWidth) const
{
    // Computed in 64 bits, with TruncToInt clamping the result. A longest of 12 at pitch 10 gives
    // 100: hjust 1 moves the start left by 50, hjust 2 by 100.
    const long long w = (static_cast<long long>(longest) - 2) * pitch;
    long long r = x;
    if (hjust == 1)
        r -= w / 2;
    else if (hjust == 2)
        r -= w;
    r += apWidth / 2;
    return TruncToInt(static_cast<double>(r));
}

int CTextInfo::GetJustifiedY(int y, int apHeight) const
{
    // With leading 6, descent 15 and ascent 45, vjust 0 adds 51, 1 adds 66 and 2 adds 33; other
    // values add nothing.
    const long long l = leading, d = descent, a = ascent;
    long long r = y;
    switch (vjust) {
    case 0: r += l + a; break;
    case 1: r += l + d + a; break;
    case 2: r += (l + d + a) / 2; break;
    default: break;
    }
    return TruncToInt(static_cast<double>(r - apHeight));
}

double CTextInfo::GetScaleX() const
{
    if (pitch == 0)
        return 1.0;
    return (static_cast<double>(pitch) + charSpacing) / pitch;
}

double CTextInfo::GetScaleY() const
{
    if (height == 0)
        return 1.0;
    return (static_cast<double>(lineSpacing) + leading + height) / height;
}

}  // namespace cam350
