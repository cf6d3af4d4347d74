// Outlines of characters of outline (TrueType) fonts, as the text renderer needs them: the
// contours of one character of a named font, in font units at a character height of 300 units
// (y grows upwards from the baseline). The font engine sits in a library of its own
// (platform/freetype/); the program installs it at start-up. Without it no font resolves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TrelisApi.h"

// One point of a contour: on the curve, or the control point of a quadratic or cubic curve.
struct tagGLYPHPOINT {
    enum Kind : std::uint8_t { OnCurve = 0, Quadratic = 1, Cubic = 2 };
    double x = 0.0;
    double y = 0.0;
    Kind kind = OnCurve;
};

// The contours of one character and how far it moves the pen.
struct tagGLYPHSHAPE {
    std::vector<std::vector<tagGLYPHPOINT>> contours;
    double advance = 0.0;
};

// Vertical metrics of a font at the same 300-unit height: ascent and descent (both positive) and
// the extra gap between lines.
struct tagFONTMETRICS {
    double ascent = 0.0;
    double descent = 0.0;
    double lineGap = 0.0;
};

class TRELIS_API IGlyphOutlines {
public:
    virtual ~IGlyphOutlines();
    // True when the font name resolves to an installed font.
    virtual bool HasFont(const std::string& face) = 0;
    // The character's outline; false when the font does not resolve or has no glyph for it.
    virtual bool GetGlyph(const std::string& face, char32_t code, tagGLYPHSHAPE& out) = 0;
    // The font's vertical metrics; false when the font does not resolve.
    virtual bool GetMetrics(const std::string& face, tagFONTMETRICS& out) = 0;
    // The family names of the installed outline fonts, sorted, each once; none by default.
    virtual std::vector<std::string> ListFamilies();
};

// The installed font engine (never null: without one, no font resolves).
TRELIS_API IGlyphOutlines& GlyphOutlines();
// Installs the engine; null uninstalls. The caller keeps ownership.
TRELIS_API void SetGlyphOutlines(IGlyphOutlines* engine);
