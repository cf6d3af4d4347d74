/*
 * Turns a line of text in an outline font into filled polygons with holes. TrueTypeLineToLayer
 * gets the glyphs from GetTrueTypeOutlines, which has each byte's shape flattened into integer
 * contours, told apart as outer shapes and holes by nesting; it then scales, places and hands them
 * to the sink. Scaling uses the reference height of the font, not the height of the text at hand,
 * and the font measured last is kept in a session value that later calls share. Holes must join
 * their outer polygon before that polygon moves to the sink.
 */
#include "model/TrueTypeText.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "appsvc/LogList.h"
#include "core/Session.h"
#include "model/PolyItem.h"
#include "model/Text.h"
#include "platform/GlyphOutlines.h"

namespace {

// Font units beyond this are not a glyph at a 300-unit height (and would overflow when scaled).
constexpr double kMaxFontUnits = 1000000.0;
// The extent of these glyphs together, from the lowest to the highest point, is the height that a
// text's height setting is matched to; changing a character can resize all TrueType text.
constexpr const char* kReferenceText = "A1@^QfgjM";

// The font measured last and its reference height, kept for the run.
struct tagTTREFERENCE {
    std::string font;
    int height = 0;
};
// Gives a reference to the stored value, so writing through it updates the cache. Only one font is
// held: text that alternates between two fonts measures them again at each change.
tagTTREFERENCE& LastReference()
{
    static CSessionValue<tagTTREFERENCE> v(SessionTier::Model, "model.trueTypeReference");
    return *v;
}

// Fixed-point values become integers by their integer part, plus one when the first fraction bit
// is set: the nearest integer, halves upwards.
int FixedToInt(double v) { return static_cast<int>(std::floor(v + 0.5)); }
// Points of flattened curves: add a half and truncate.
int CurveToInt(double v) { return static_cast<int>(v + 0.5); }

// Appends points to one contour while counting them against the limit of the whole character.
// m_total must point at the shared counter before the first point is put, since Put reads it
// unchecked.
class CContourBuilder {
public:
    explicit CContourBuilder(std::vector<TPt<int>>& out) : m_out(out) {}
    bool Line(double x, double y) { return Put(TPt<int>(FixedToInt(x), FixedToInt(y))); }
    bool Quad(const tagGLYPHPOINT& p0, const tagGLYPHPOINT& c, const tagGLYPHPOINT& p1)
    {
        // Step 0 is left out because p0 is already put by the segment before, or is the start,
        // which the ring puts at its end. The last step has t = 1 and lands on p1.
        for (int i = 1; i <= kCurveSteps; ++i) {
            const double t = static_cast<double>(i) / kCurveSteps, u = 1.0 - t;
            const double x = u * u * p0.x + 2 * u * t * c.x + t * t * p1.x;
            const double y = u * u * p0.y + 2 * u * t * c.y + t * t * p1.y;
            if (!Put(TPt<int>(CurveToInt(x), CurveToInt(y))))
                return false;
        }
        return true;
    }
    bool Cubic(const tagGLYPHPOINT& p0, const tagGLYPHPOINT& c1, const tagGLYPHPOINT& c2, const tagGLYPHPOINT& p1)
    {
        for (int i = 1; i <= kCurveSteps; ++i) {
            const double t = static_cast<double>(i) / kCurveSteps, u = 1.0 - t;
            const double x = u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p1.x;
            const double y = u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p1.y;
            if (!Put(TPt<int>(CurveToInt(x), CurveToInt(y))))
                return false;
        }
        return true;
    }
    bool Put(const TPt<int>& p)
    {
        if (*m_total >= kMaxGlyphPoints)
            return false;
        ++*m_total;
        m_out.push_back(p);
        return true;
    }
    int* m_total = nullptr;

private:
    std::vector<TPt<int>>& m_out;
};

// Flattens one contour: the points after its start, then the start and the first point again.
bool FlattenContour(const std::vector<tagGLYPHPOINT>& in, std::vector<TPt<int>>& out, int& total)
{
    const size_t n = in.size();
    if (n == 0)
        return true;
    // The negated comparison also refuses NaN, which fails every comparison. The limit keeps a
    // coordinate x 1000 below 1,000,000,000, which fits an int.
    for (const auto& p : in)
        if (!(std::fabs(p.x) < kMaxFontUnits && std::fabs(p.y) < kMaxFontUnits))
            return false;
    // The start is an on-curve point; a contour of control points only starts between two.
    size_t first = n;
    for (size_t i = 0; i < n; ++i)
        if (in[i].kind == tagGLYPHPOINT::OnCurve) {
            first = i;
            break;
        }
    tagGLYPHPOINT start;
    std::vector<tagGLYPHPOINT> ring;
    ring.reserve(n + 1);
    if (first == n) {
        start.x = (in[0].x + in[n - 1].x) / 2;
        start.y = (in[0].y + in[n - 1].y) / 2;
        ring.assign(in.begin(), in.end());
    } else {
        // The ring begins after the start: a triangle A, B, C starting at A becomes B, C, A, and
        // the closing repeat makes the output B, C, A, B.
        start = in[first];
        for (size_t k = 1; k < n; ++k)
            ring.push_back(in[(first + k) % n]);
    }
    ring.push_back(start);  // back to the start closes the contour

    CContourBuilder b(out);
    b.m_total = &total;
    tagGLYPHPOINT prev = start;
    size_t i = 0;
    while (i < ring.size()) {
        const tagGLYPHPOINT& p = ring[i];
        if (p.kind == tagGLYPHPOINT::OnCurve) {
            if (!b.Line(p.x, p.y))
                return false;
            prev = p;
            ++i;
        } else if (p.kind == tagGLYPHPOINT::Quadratic) {
            // Between two control points the curve passes through their midpoint.
            const tagGLYPHPOINT& next = ring[std::min(i + 1, ring.size() - 1)];
            tagGLYPHPOINT end = next;
            if (i + 1 >= ring.size())
                end = start;
            else if (next.kind != tagGLYPHPOINT::OnCurve) {
                // Control points (0, 0) and (10, 4) end this curve at (5, 2), where the next one
                // starts.
                end.x = (p.x + next.x) / 2;
                end.y = (p.y + next.y) / 2;
                end.kind = tagGLYPHPOINT::OnCurve;
            }
            if (!b.Quad(prev, p, end))
                return false;
            prev = end;
            // An on-curve end point is used up by this curve and stepped over; a following control
            // point is not, because it shapes the next curve.
            i += (next.kind == tagGLYPHPOINT::OnCurve && i + 1 < ring.size()) ? 2 : 1;
        } else {
            // Cubic: two control points and an end point.
            if (i + 2 >= ring.size())
                return false;
            const tagGLYPHPOINT& c2 = ring[i + 1];
            const tagGLYPHPOINT& end = ring[i + 2];
            if (!b.Cubic(prev, p, c2, end))
                return false;
            prev = end;
            i += 3;
        }
    }
    // The ring ended at the start point; the contour ends with its own first point again.
    if (out.empty() || !b.Put(out.front()))
        return false;
    return true;
}

}  // namespace

// Each edge adds its signed angle as seen from p, from the cross and dot products. Around an
// inside point the sum is about 6.28 or -6.28 depending on direction, outside it cancels to about
// 0, and 0.1 absorbs rounding. The contour must repeat its first point at the end, or the closing
// edge is not counted. Doubles keep products of coordinates x 1000 from overflowing.
bool PointInContour(const std::vector<TPt<int>>& contour, const TPt<int>& p)
{
    double total = 0.0;
    for (size_t i = 0; i + 1 < contour.size(); ++i) {
        const double ax = static_cast<double>(contour[i].x) - p.x, ay = static_cast<double>(contour[i].y) - p.y;
        const double bx = static_cast<double>(contour[i + 1].x) - p.x, by = static_cast<double>(contour[i + 1].y) - p.y;
        total += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    }
    return std::fabs(total) >= 0.1;
}

// A contour is tested only against those sorted before it, and the last one that contains it wins,
// which is the narrowest. With three nested contours of spans 700, 500 and 200, the first is
// outer, the second a hole in the first, and the third is first marked a hole in 0, then an outer
// shape with parent 1. Only the first point is tested, so contours are taken not to cross. The
// parent indexes hold only while the order stays as sorted.
void ClassifyContours(std::vector<CTTPolygon>& contours)
{
    std::stable_sort(contours.begin(), contours.end(),
                     [](const CTTPolygon& a, const CTTPolygon& b) { return a.span > b.span; });
    for (size_t i = 0; i < contours.size(); ++i) {
        contours[i].outer = 1;
        contours[i].parent = -1;
        if (contours[i].points.empty())
            continue;
        for (size_t j = 0; j < i; ++j) {
            if (PointInContour(contours[j].points, contours[i].points.front())) {
                contours[i].outer = contours[j].outer ? 0 : 1;
                contours[i].parent = static_cast<int>(j);
            }
        }
    }
}

// Clears the output first, so nothing of an earlier glyph remains; after a false return it may be
// partly filled and must not be used. The point count runs across all contours of the character,
// not for each one.
bool BuildGlyphContours(const tagGLYPHSHAPE& shape, char32_t code, tagTTGLYPH& out)
{
    out = tagTTGLYPH();
    out.code = code;
    if (!(std::fabs(shape.advance) < kMaxFontUnits))
        return false;
    if (shape.contours.size() > static_cast<size_t>(kMaxGlyphContours))
        return false;
    int total = 0;
    bool any = false;
    for (const auto& c : shape.contours) {
        CTTPolygon poly;
        if (!FlattenContour(c, poly.points, total))
            return false;
        if (poly.points.empty())
            continue;
        int lo = poly.points.front().x, hi = lo;
        for (auto& p : poly.points) {
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
            if (!any) {
                out.yLow = out.yHigh = p.y;
                any = true;
            }
            out.yLow = std::min(out.yLow, p.y);
            out.yHigh = std::max(out.yHigh, p.y);
        }
        // Taken before the points are scaled, so that the factor is applied once. Coordinates
        // within the limit differ by less than 2,000,000, so the span stays below 2,000,000,000
        // and fits an int.
        poly.span = (hi - lo) * 1000;
        for (auto& p : poly.points)
            p = TPt<int>(p.x * 1000, p.y * 1000);
        out.contours.push_back(std::move(poly));
    }
    if (out.contours.empty() && code != 32 && code != 9 && code != 10)
        return false;
    ClassifyContours(out.contours);
    out.advance = static_cast<int>(std::lround(shape.advance)) * 1000;
    return true;
}

namespace {

// Takes each byte as one character code from 0 to 255, without decoding sequences of several
// bytes; unsigned char keeps bytes above 127 from turning negative. A character that fails is
// dropped with its advance, so the following ones close up. The height is the extent of this text
// alone, and 0 when no glyph has an outline.
std::unique_ptr<tagTTOUTLINES> OutlinesOf(const std::string& font, std::string_view text)
{
    auto result = std::make_unique<tagTTOUTLINES>();
    if (text.empty())
        text = " ";
    bool any = false;
    int low = 0, high = 0;
    for (unsigned char ch : text) {
        const char32_t code = ch;
        tagGLYPHSHAPE shape;
        tagTTGLYPH glyph;
        if (!GlyphOutlines().GetGlyph(font, code, shape)) {
            // A blank the font has no glyph for still counts, with no outline.
            if (code != 32 && code != 9 && code != 10)
                continue;
            shape = tagGLYPHSHAPE();
        }
        if (!BuildGlyphContours(shape, code, glyph))
            continue;
        if (!glyph.contours.empty()) {
            low = any ? std::min(low, glyph.yLow) : glyph.yLow;
            high = any ? std::max(high, glyph.yHigh) : glyph.yHigh;
            any = true;
        }
        result->glyphs.push_back(std::move(glyph));
    }
    result->height = any ? (high - low) * 1000 : 0;
    return result;
}

}  // namespace

// Height 0 is not accepted from the cache, so a font that failed to measure is tried again on the
// next call.
int TrueTypeReferenceHeight(const std::string& font)
{
    tagTTREFERENCE& last = LastReference();
    if (last.font == font && last.height > 0)
        return last.height;
    if (!GlyphOutlines().HasFont(font))
        return 0;
    // Calls OutlinesOf directly, since GetTrueTypeOutlines asks for this height itself and would
    // recurse.
    const auto ref = OutlinesOf(font, kReferenceText);
    last.font = font;
    last.height = ref ? ref->height : 0;
    return last.height;
}

std::unique_ptr<tagTTOUTLINES> GetTrueTypeOutlines(const std::string& font, std::string_view text)
{
    const int height = TrueTypeReferenceHeight(font);
    if (height <= 0) {
        AddLogLine("TrueType font \"" + font + "\" cannot be used: its text is left out.", LOG_WARNING);
        return nullptr;
    }
    auto result = OutlinesOf(font, text);
    // Replaces the text's own extent, so that "a" and "A" get the same scale rather than each
    // being stretched to the full text height.
    result->height = height;
    return result;
}

bool TrueTypeLineToLayer(const CText& text, std::string_view line, int x, int y, ITextSink& sink)
{
    const char* name = text.GetFont() ? StringPtr(text.GetFont()) : nullptr;
    const auto outlines = GetTrueTypeOutlines(name ? name : "", line);
    if (!outlines || outlines->height <= 0)
        return true;  // logged; nothing to build
    // Points and reference height both carry the factor 1000, so it cancels. With a text height of
    // 100000 and a reference of 1500000, a point at 700000 lands at 46667.
    const double h = static_cast<double>(text.GetHeight()) / outlines->height;
    const double slant = text.GetSlant() ? std::tan(text.GetSlant() * std::numbers::pi / 180.0) : 0.0;
    const TPt<int> origin(x, y);
    const bool holesAsClear = sink.HolesAsClear();
    // The pen runs along the unrotated line; rotation and mirror are applied to each finished
    // point, so the advance ignores both.
    long long pen = x;
    for (const tagTTGLYPH& g : outlines->glyphs) {
        std::vector<std::unique_ptr<CDbPoly>> polys(g.contours.size());
        for (size_t c = 0; c < g.contours.size(); ++c) {
            auto contour = std::make_unique<CPolygon>();
            for (const TPt<int>& p : g.contours[c].points) {
                long long px = std::llround(p.x * h), py = std::llround(p.y * h);
                if (slant != 0.0)
                    px += std::llround(static_cast<double>(py) * slant);
                // The order matters: slant acts on the height above the baseline, so it comes
                // before the move to (x, y); rotation turns about the line start; the mirror in
                // the vertical line through x comes last and so flips the rotated text.
                TPt<int> q(static_cast<int>(px + pen), static_cast<int>(py + y));
                if (text.GetRotation() != 0) {
                    TPt<int> d(q.x - origin.x, q.y - origin.y);
                    d.Rotate(text.GetRotation() * 1000);
                    q = TPt<int>(origin.x + d.x, origin.y + d.y);
                }
                if (text.GetMirror())
                    q.x = 2 * x - q.x;
                contour->AddCrn(q);
            }
            contour->Close(true);
            auto poly = std::make_unique<CDbPoly>(std::move(contour));
            poly->SetDCode(10);
            poly->SetRaster(true);
            polys[c] = std::move(poly);
        }
        // Holes go into the outer contour they lie in (or, in negative mode, to the clear layer);
        // then the outer contours are added in order.
        for (size_t c = 0; c < g.contours.size(); ++c) {
            if (g.contours[c].outer)
                continue;
            if (holesAsClear) {
                polys[c]->SetPolarityFrom(IF_CLEAR);
                sink.AddClearHole(std::move(polys[c]));
                continue;
            }
            const int parent = g.contours[c].parent;
            // ClassifyContours gives a hole an outer contour as parent; a hole without one is
            // logged and left out, while the rest of the glyph is still built.
            if (parent < 0 || !g.contours[static_cast<size_t>(parent)].outer || !polys[static_cast<size_t>(parent)]) {
                AddLogLine("Orphaned polygon void ignored in TT text!", LOG_ERROR);
                continue;
            }
            std::unique_ptr<CPolygon> hole = polys[c]->DetachOutline();
            polys[static_cast<size_t>(parent)]->AddVoid(std::move(hole));
        }
        // Runs after all holes are placed, because moving a polygon to the sink empties its entry,
        // and a hole could no longer find its parent. Polygons accepted before a refusal stay in
        // the sink.
        for (size_t c = 0; c < g.contours.size(); ++c)
            if (g.contours[c].outer && !sink.AddPolygon(std::move(polys[c])))
                return false;
        pen += std::llround(g.advance * h * text.GetCharSpacing());
    }
    return true;
}
