// Compiled SHX fonts: the file read into its definitions, and the shape interpreter that turns
// a string into pen strokes in font units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TPt.h"

class CShxFont {
public:
    enum Kind { Shapes, Unifont };
    struct Definition {
        int code = 0;
        std::string name;
        std::vector<std::uint8_t> bytes;  // the shape bytes after the name
    };
    // Larger files are refused: fonts are small, a huge file is not one.
    static constexpr std::size_t kMaxFileSize = 64u << 20;

    // Reads a file image; false with the reason when it is no SHX font.
    bool Parse(const std::vector<std::uint8_t>& image, std::string* why = nullptr);
    bool Load(const std::string& path, std::string* why = nullptr);

    Kind GetKind() const { return m_kind; }
    // By character code (the unifont's replacements of 256-258 applied); null when none.
    const Definition* Find(int code) const;
    const Definition* FindByName(const std::string& name) const;
    const std::vector<Definition>& Definitions() const { return m_definitions; }

    // From shape 0; false when the font has none or it is too short.
    bool FontInfo(int& above, int& below, int& modes) const;

private:
    Kind m_kind = Shapes;
    std::vector<Definition> m_definitions;
};

// Pen strokes of rendered text in font units; arcs come as chords.
struct ShxStrokes {
    std::vector<std::pair<TPt<double>, TPt<double>>> draws;
    TPt<double> pen;  // where the pen ended
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool depthCapped = false;  // a subshape chain went deeper than kMaxSubshapeDepth
    bool tooManyStrokes = false;  // the stroke or work bound was reached
};

class CShxRenderer {
public:
    static constexpr int kMaxSubshapeDepth = 16;
    static constexpr std::size_t kMaxStrokes = 1000000;
    // Codes interpreted per rendering: subshapes calling subshapes multiply.
    static constexpr long long kMaxSteps = 4000000;

    // chordDegrees: the step of the chords that replace arcs (1-90).
    CShxRenderer(const CShxFont& font, double chordDegrees, bool vertical);

    // Resets the pen and renders a string with its %% control codes; false when the font has no
    // usable font information (nothing drawn).
    bool RenderText(const std::string& text, ShxStrokes& out);
    // Renders one definition found by name (a SHAPE entity); false when there is none.
    bool RenderShape(const std::string& name, ShxStrokes& out);
    int Above() const { return m_above; }

private:
    void Reset();
    void Interpret(const CShxFont::Definition& d, int depth);
    void MoveBy(double dx, double dy);
    void ArcTo(const TPt<double>& centre, double radius, double a0, double sweep, bool cw);
    void Stroke(const TPt<double>& a, const TPt<double>& b);
    void Widen(const TPt<double>& p);
    void Character(int code, bool over, bool under);

    const CShxFont& m_font;
    double m_chord;
    bool m_vertical;
    int m_above = 0, m_below = 0, m_modes = 0;
    TPt<double> m_pen;
    bool m_down = true;
    std::vector<TPt<double>> m_stack;
    double m_num = 1, m_den = 1;
    ShxStrokes* m_out = nullptr;
    long long m_steps = 0;
};
