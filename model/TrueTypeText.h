// Text in outline (TrueType) fonts: the outlines of a line of text fetched through the glyph port
// (platform/GlyphOutlines.h), flattened into integer contours and told apart as outer shapes and
// holes, and one line built into filled polygons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

class CText;
class ITextSink;
struct tagGLYPHSHAPE;

// A character may not have more points or contours than this (a hostile font cannot make one
// character take unbounded memory or time).
inline constexpr int kMaxGlyphPoints = 30000;
inline constexpr int kMaxGlyphContours = 1000;
// Quadratic and cubic segments become this many points.
inline constexpr int kCurveSteps = 20;

// One closed contour of a glyph, in font units x 1000.
struct CTTPolygon {
    int outer = 1;  // 1 outer shape, 0 hole
    int parent = -1;  // index of the contour it lies in directly (after sorting); -1 none
    std::vector<TPt<int>> points;  // the last point repeats the first
    int span = 0;  // largest minus smallest x
    int Count() const { return static_cast<int>(points.size()); }
};

struct tagTTGLYPH {
    char32_t code = 0;
    std::vector<CTTPolygon> contours;
    int advance = 0;  // x 1000
    int yLow = 0, yHigh = 0;  // font units, valid when there are contours
};

// The outlines of a text: its glyphs (characters that failed are left out) and the reference
// height of the font (x 1000): the vertical extent of the reference text in that font.
struct tagTTOUTLINES {
    std::vector<tagTTGLYPH> glyphs;
    int height = 0;
    int Count() const { return static_cast<int>(glyphs.size()); }
};

// The outlines of the text (a single space when empty) in the font; null when the font does not
// resolve (logged once per call) or the reference height cannot be measured.
std::unique_ptr<tagTTOUTLINES> GetTrueTypeOutlines(const std::string& font, std::string_view text);
// The reference height of a font (x 1000), measured once per font name; 0 when it cannot be used.
int TrueTypeReferenceHeight(const std::string& font);

// One character's outline flattened into closed contours (font units x 1000), sorted by span,
// largest first, with outer shapes and holes told apart. False when the character fails: too many
// points or contours, coordinates out of range, or no contours for a character other than a space,
// tab or line feed.
bool BuildGlyphContours(const tagGLYPHSHAPE& shape, char32_t code, tagTTGLYPH& out);
// Sorts contours by span (largest first) and flags each as outer or hole by the contours it lies in.
void ClassifyContours(std::vector<CTTPolygon>& contours);
// True unless the signed angles that the contour's edges subtend at the point sum to less than 0.1.
bool PointInContour(const std::vector<TPt<int>>& contour, const TPt<int>& p);

// Builds the polygons of one line of a TrueType text at the line start (x, y) into the sink, with
// the text's height, rotation, slant, mirror, character spacing and font. False when the sink
// refused a polygon (the line ends there).
bool TrueTypeLineToLayer(const CText& text, std::string_view line, int x, int y, ITextSink& sink);
