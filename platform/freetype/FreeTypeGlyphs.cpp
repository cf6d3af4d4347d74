/*
 * Turns a font family name into glyph outlines and metrics measured in pixels at 300 to the em.
 * HasFont, GetGlyph and GetMetrics take m_lock and then go through OpenFace, which asks
 * FindFontFile for the file, opens it with FreeType and keeps the outcome until the object dies.
 * FindFontFile and ListFamilies talk to fontconfig alone and touch neither the lock nor the cached
 * faces.
 */
#include "platform/freetype/FreeTypeGlyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>

namespace {

// Windows names that have a stand-in on Linux.
struct tagFONTALIAS {
    // Must be written in lower case: FindFontFile compares it with the lowered request.
    const char* face;
    const char* family;
};
constexpr tagFONTALIAS kAliases[] = {
    {"fixedsys", "DejaVu Sans Mono"},
};

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values that bytes
    // above 0x7F can have as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The character height the outlines are read at (units to the em).
constexpr FT_UInt kEmUnits = 300;

}  // namespace

struct CFreeTypeGlyphs::tagFACE {
    FT_Face face = nullptr;
    // Needs the FreeType library still open, which sets the order in ~CFreeTypeGlyphs.
    ~tagFACE()
    {
        if (face)
            FT_Done_Face(face);
    }
};

CFreeTypeGlyphs::CFreeTypeGlyphs()
{
    // If the library cannot start, m_library stays null and OpenFace resolves no name.
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0)
        m_library = lib;
}

CFreeTypeGlyphs::~CFreeTypeGlyphs()
{
    // Faces go before the library: FT_Done_FreeType releases the faces still open, so the member's
    // own destruction afterwards would release them a second time.
    m_faces.clear();
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

std::string CFreeTypeGlyphs::FindFontFile(const std::string& face, int* index)
{
    if (face.empty())
        return {};
    std::string family = face;
    for (const auto& a : kAliases)
        if (Lower(face) == a.face)
            family = a.family;

    std::string file;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        // Only the family asked for counts: fontconfig always offers something.
        bool same = false;
        FcChar8* name = nullptr;
        // A font can list several family names, so one equal name, ignoring case, is enough. A
        // request for "FixedSys" looks for "DejaVu Sans Mono"; if the match lists only other
        // names, file stays empty.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (Lower(reinterpret_cast<const char*>(name)) == Lower(family))
                same = true;
        FcChar8* path = nullptr;
        int idx = 0;
        if (same && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            // The path belongs to match, so it is copied before match is destroyed.
            file = reinterpret_cast<const char*>(path);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch)
                idx = 0;
            // Written only on success; otherwise the caller's value stays as it was.
            if (index)
                *index = idx;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The caller must hold m_lock, because the map and the FreeType faces are shared. The pointer
// stays valid until the destructor, as no entry is removed earlier. The key is the exact spelling,
// so two spellings of one family open two faces.
CFreeTypeGlyphs::tagFACE* CFreeTypeGlyphs::OpenFace(const std::string& face)
{
    auto it = m_faces.find(face);
    if (it != m_faces.end())
        return it->second.get();
    std::unique_ptr<tagFACE> opened;
    int index = 0;
    const std::string file = FindFontFile(face, &index);
    if (m_library && !file.empty()) {
        auto f = std::make_unique<tagFACE>();
        // When a later test fails, f goes out of scope and closes the face it had opened.
        if (FT_New_Face(static_cast<FT_Library>(m_library), file.c_str(), index, &f->face) == 0 &&
            FT_IS_SCALABLE(f->face) && FT_Set_Pixel_Sizes(f->face, 0, kEmUnits) == 0)
            opened = std::move(f);
    }
    tagFACE* result = opened.get();
    // Failures are stored as null too, so a name that did not resolve is not looked up again by
    // this object, even if the font is installed later.
    m_faces.emplace(face, std::move(opened));
    return result;
}

bool CFreeTypeGlyphs::HasFont(const std::string& face)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return OpenFace(face) != nullptr;
}

// Only the return value tells whether out is usable: a refusal in the contour loop leaves the
// advance and the earlier contours in it.
bool CFreeTypeGlyphs::GetGlyph(const std::string& face, char32_t code, tagGLYPHSHAPE& out)
{
    out = tagGLYPHSHAPE();
    std::lock_guard<std::mutex> guard(m_lock);
    tagFACE* f = OpenFace(face);
    if (!f)
        return false;
    const FT_UInt glyph = FT_Get_Char_Index(f->face, code);
    // Index 0 is the font's "missing glyph" box, not the character asked for.
    if (glyph == 0)
        return false;
    if (FT_Load_Glyph(f->face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    // The slot belongs to the face and the next load overwrites it, so the points are copied while
    // the lock is held.
    FT_GlyphSlot slot = f->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    const FT_Outline& o = slot->outline;
    // FreeType gives 26.6 fixed point, 64 units to the pixel: 9600 becomes 150, half an em.
    out.advance = static_cast<double>(slot->advance.x) / 64.0;
    int first = 0;
    // Each contours entry is the index of that contour's last point: ends 3 and 7 mean points 0-3
    // and 4-7. An end before first or beyond the points fails the whole glyph. A glyph without
    // contours, such as a space, succeeds with just its advance.
    for (int c = 0; c < o.n_contours; ++c) {
        const int last = o.contours[c];
        if (last < first || last >= o.n_points)
            return false;
        std::vector<tagGLYPHPOINT> contour;
        contour.reserve(static_cast<size_t>(last - first + 1));
        for (int i = first; i <= last; ++i) {
            tagGLYPHPOINT p;
            p.x = static_cast<double>(o.points[i].x) / 64.0;
            p.y = static_cast<double>(o.points[i].y) / 64.0;
            // Control points are passed on as stored. Two quadratic ones in a row imply an
            // on-curve point midway between them, which is not added here.
            switch (FT_CURVE_TAG(o.tags[i])) {
            case FT_CURVE_TAG_ON:
                p.kind = tagGLYPHPOINT::OnCurve;
                break;
            case FT_CURVE_TAG_CONIC:
                p.kind = tagGLYPHPOINT::Quadratic;
                break;
            default:
                p.kind = tagGLYPHPOINT::Cubic;
                break;
            }
            contour.push_back(p);
        }
        out.contours.push_back(std::move(contour));
        first = last + 1;
    }
    return true;
}

bool CFreeTypeGlyphs::GetMetrics(const std::string& face, tagFONTMETRICS& out)
{
    out = tagFONTMETRICS();
    std::lock_guard<std::mutex> guard(m_lock);
    tagFACE* f = OpenFace(face);
    if (!f || !f->face->size)
        return false;
    const FT_Size_Metrics& m = f->face->size->metrics;
    out.ascent = static_cast<double>(m.ascender) / 64.0;
    // FreeType's descender is normally negative, below the baseline; out.descent is the positive
    // distance.
    out.descent = -static_cast<double>(m.descender) / 64.0;
    // With ascent 280, descent 70 and height 360 the gap is 10; a height below 350 gives 0 rather
    // than a negative gap.
    out.lineGap = std::max(0.0, static_cast<double>(m.height) / 64.0 - out.ascent - out.descent);
    return true;
}

std::vector<std::string> CFreeTypeGlyphs::ListFamilies()
{
    std::vector<std::string> out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return out;
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = fields ? FcFontList(nullptr, pattern, fields) : nullptr;
    if (fonts) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* family = nullptr;
            // Takes the first family name of each font, copied because the font set owns the
            // string.
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                out.emplace_back(reinterpret_cast<const char*>(family));
        }
        FcFontSetDestroy(fonts);
    }
    if (fields)
        FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
