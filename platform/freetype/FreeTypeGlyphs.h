// The font engine behind the glyph-outline port: fontconfig finds the font file of a family name,
// FreeType reads its outlines unhinted at 300 units to the em. The DOS-era "Fixedsys" is served by
// DejaVu Sans Mono. A family that fontconfig only substitutes (another family) does not resolve.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/GlyphOutlines.h"

class CFreeTypeGlyphs : public IGlyphOutlines {
public:
    CFreeTypeGlyphs();
    ~CFreeTypeGlyphs() override;
    CFreeTypeGlyphs(const CFreeTypeGlyphs&) = delete;
    CFreeTypeGlyphs& operator=(const CFreeTypeGlyphs&) = delete;

    bool HasFont(const std::string& face) override;
    bool GetGlyph(const std::string& face, char32_t code, tagGLYPHSHAPE& out) override;
    bool GetMetrics(const std::string& face, tagFONTMETRICS& out) override;
    // fontconfig's outline fonts whose language set covers Latin text.
    std::vector<std::string> ListFamilies() override;

    // The font file a family name resolves to; empty when none does.
    static std::string FindFontFile(const std::string& face, int* index = nullptr);

private:
    struct tagFACE;
    tagFACE* OpenFace(const std::string& face);

    std::mutex m_lock;
    void* m_library = nullptr;  // FT_Library
    // Opened faces by the requested name (a null entry: the name does not resolve).
    std::map<std::string, std::unique_ptr<tagFACE>> m_faces;
};
