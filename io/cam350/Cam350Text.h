// Fonts and text styles of a CAM350 database: a font gives the split of a character into its
// upper and lower part, a style turns a size into the character metrics of a text item, either
// by those proportions (the simple stroke font) or by the metrics of an outline face.
#pragma once

#include <string>

namespace cam350 {

// One "FONTHEADER2"/"FONTHEADER3" record.
struct CFontHeader {
    CFontHeader() = default;
    CFontHeader(int i1, int i2, int i3, int i4, int i5, std::string first, std::string font, std::string face);

    double upper = 0.0;  // i1 / (i1 + i2); 0 when they add up to 0
    double lower = 0.0;
    int i3 = 0, i4 = 0, i5 = 0;
    std::string firstWord;
    std::string fontName;
    std::string faceName;
    bool noProportions = false;  // i1 + i2 was 0
};

// Vertical metrics of an outline face the way the style rule wants them: cell height, ascent,
// internal and external leading.
struct CFaceMetrics {
    double height = 0.0, ascent = 0.0, internalLeading = 0.0, externalLeading = 0.0;
};
// Through the glyph-outline port; false when the face does not resolve.
bool GetFaceMetrics(const std::string& face, CFaceMetrics& out);
// The face a CAM350 font name stands for (the record's face for other fonts); "romansim.fnt"
// also scales the size by 0.6.
std::string FaceForFont(const CFontHeader& font, int& size);

// Face tried when a style's face is not installed.
inline constexpr const char* kFallbackFace = "DejaVu Sans";

// One text style.
class CTextInfo {
public:
    CTextInfo() = default;
    CTextInfo(int number, int size, int charSpacing, int lineSpacing, double rotation, double real2,
              double widthFactor, int vjust, int hjust, bool justFlag, bool flag1, bool flag2, const CFontHeader& font);

    // Justified position; apWidth/apHeight are the text aperture's size, 0 for none.
    int GetJustifiedX(int x, int longest, int apWidth) const;
    int GetJustifiedY(int y, int apHeight) const;
    // 1.0 where the pitch or the height is 0 (no division by 0).
    double GetScaleX() const;
    double GetScaleY() const;

    int number = -1;
    int ascent = 0, descent = 0, leading = 0, height = 0, pitch = 0;
    int charSpacing = 0, lineSpacing = 0;
    double rotation = 0.0, real2 = 0.0;
    int vjust = 0, hjust = 0;
    bool justFlag = false, flag1 = false, flag2 = false;
    CFontHeader font;
    // How the metrics were found: the face asked for, the face used ("" when none resolved and
    // the font's proportions stood in).
    std::string faceAsked;
    std::string faceUsed;
};

}  // namespace cam350
