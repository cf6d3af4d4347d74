// The words of a shape: error texts and names, its description, the one-line text of an
// aperture, and hexadecimal coordinate texts.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilText.h"

namespace {

// Indexed by error code, 0 to 21, and the order has to agree with the case numbers in
// GetErrorText. The three "Unknown" entries hold places 12 to 14, so that "Band" stays at 15; an
// entry added or removed in the middle would shift each name after it.
constexpr const char* kErrorNames[] = {
    "None",         "Width",         "Height",           "Inset Length",        "Inset Width",
    "Waist",        "Window Pane",   "Original Shape",   "Aperture",            "Area Percentage",
    "Rounding Corners", "Custom Construction", "Unknown", "Unknown",             "Unknown",
    "Band",         "Band Width",    "Dot Size Too Small", "Conform to Original", "Pillow Arc Edge",
    "Dot Size Invalid", "Dot Spacing Invalid",
};

// Formats in two passes, one to measure and one to write, so the result has no fixed length limit.
// The arguments go straight to a C variadic call, so a std::string has to be passed as c_str().
template <class... A>
std::string Printf(const char* fmt, A... args)
{
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    // Covers both an empty result and a formatting error, which snprintf reports as a negative
    // count.
    if (n <= 0) return {};
    // The extra byte is for the terminating zero that snprintf writes; the resize below takes it
    // off again, so size() counts text only.
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, args...);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// The result is a view into the caller's text, so that text must outlive it. A text of nothing but
// blanks comes back empty.
std::string_view TrimText(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Up to the first space or tab, which is consumed; false without a separator or for an empty token.
bool NextApToken(std::string_view& rest, std::string_view& token)
{
    const std::size_t at = rest.find_first_of(" \t");
    // Position 0 means that the text starts with a separator, so two separators in a row fail as
    // an empty field. A last field with nothing after it fails too, which is why ParseApertureText
    // takes its final field from what is left over.
    if (at == std::string_view::npos || at == 0) return false;
    token = rest.substr(0, at);
    rest.remove_prefix(at + 1);
    return true;
}

// Reads the digits as unsigned and then casts, so negative values written with %x come back:
// "ffffffff" gives -1. The whole token must be hex digits; a sign, a "0x" prefix, an empty token
// or a value over 32 bits fails and leaves out unchanged.
bool HexToken(std::string_view t, std::int32_t& out)
{
    std::uint32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

// Folds only the letters A to Z, so the result does not depend on the locale; other bytes must
// match exactly.
bool IEqualText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The position is the pad type number, 0 to 2. ApertureToText writes these words and
// ParseApertureText looks them up, so a changed word or order alters how stored text is read.
constexpr const char* kPadTypeNames[] = {"ThruHole", "SMT", "Thermal"};

}  // namespace

// The upper bound is the last index of kErrorNames and has to move with the table's length.
const char* GetShapeErrorName(int code) { return code >= 0 && code <= 21 ? kErrorNames[code] : "Unknown"; }

// Builds the full message for a code, where GetShapeErrorName gives only a short label.
// padAperture may be null, in which case the aperture type in the message is left blank; a shape
// without a name shows as empty quotes. Codes without a case return an empty string.
std::string CStencilShape::GetErrorText(int code, const CAperture* padAperture) const
{
    const char* nm = name ? GetStringTable().Ptr(name) : "";
    if (!nm) nm = "";
    const char* word = GetStencilShapeInsetWord(kind);
    const char* apType = padAperture ? CApertureList::ShapeName(padAperture->GetShapeType()) : "";
    if (!apType) apType = "";
    switch (code) {
    case 0: return Printf("Shape \"%s\" no error.", nm);
    case 1: return Printf("Shape \"%s\" has a width of less than 0.", nm);
    case 2: return Printf("Shape \"%s\" has a height of less than 0.", nm);
    case 3: return Printf("Shape \"%s\" %s length is too great.", nm, word);
    case 4: return Printf("Shape \"%s\" %s width is too great.", nm, word);
    case 5: return Printf("Shape \"%s\" waist is too narrow.", nm);
    case 6: return Printf("Shape \"%s\" window pane gaps are too large.", nm);
    case 7: {
        // Custom apertures get a different message and return here; the list of modifiers below is
        // built only for the others, and names just those that are currently not zero or are set.
        if (padAperture && padAperture->IsCustom())
            return Printf("Shape \"%s\", only area percentage is permitted for %s apertures.", nm, apType);
        std::string text = Printf(
            "Shape \"%s\", only window pane is permitted for %s apertures.\n\nThe following modifier(s) must be set to 0: ",
            nm, apType);
        if (modifiers[kModHeight].amount != 0) text += "\n\tHeight Offset";
        if (modifiers[kModWidth].amount != 0) text += "\n\tWidth Offset";
        if (modifiers[kModCornerRadius].IsSet()) text += "\n\tCorner Radius";
        return text;
    }
    case 8: {
        std::string apText = "<Unknown>";
        CApertureList* list = GetDesignApertureList();
        // The D-code is checked against the design list before the pointer from GetAperture is
        // dereferenced; with no list, or an undefined code, the text stays "<Unknown>".
        if (list && apertureDCode >= 0 && list->IsDefined(apertureDCode, true))
            apText = ApertureToText(*list->GetAperture(apertureDCode));
        return Printf("Shape \"%s\" unable to define shape for aperture: %s.", nm, apText.c_str());
    }
    case 9: return Printf("Shape \"%s\" unable to match area percentage.", nm);
    case 10:
        return Printf("Shape \"%s\" unable to round corners using corner size %s.", nm,
                      FormatCoord(modifiers[kModCornerRadius].resolved).c_str());
    case 11: return Printf("Shape \"%s\" unable to construct custom aperture.", nm);
    case 12:
        return Printf("Shape \"%s\", only percent, offset, or area percentage is permitted for %s apertures.", nm, apType);
    case 13:
        return Printf("Shape \"%s\", the height and width must both be modified by the same method for %s apertures.",
                      nm, apType);
    case 14:
        return Printf("Shape \"%s\", the height and width must both be modified by the same amount for %s apertures.",
                      nm, apType);
    case 15: return Printf("Shape \"%s\" unable to construct band aperture.", nm);
    case 16: return Printf("Shape \"%s\" band width too small, unable to construct band aperture.", nm);
    case 17: return Printf("Shape \"%s\" dot size too small, unable to construct array aperture.", nm);
    case 18: return "Unable to conform to custom.";
    case 19: return Printf("Shape \"%s\" unable to construct pillow aperture.", nm);
    default: return {};
    }
}

std::string CStencilShape::GetDescription() const
{
    // Picks one of two formats by the modifier's method, so a percentage of 90 for the height
    // reads "90.000% height". The length argument is used only when the method is not percent.
    // Height and width pass their amount, the other modifiers their absolute value.
    auto part = [](const tagSHAPEMODIFIER& m, const char* pctFmt, const char* lenFmt, int length) {
        return m.method == kModPercent ? Printf(pctFmt, m.percent) : Printf(lenFmt, FormatCoord(length).c_str());
    };
    const auto& hm = modifiers[kModHeight];
    const auto& wm = modifiers[kModWidth];
    const auto& in = modifiers[kModInset];
    const auto& iw = modifiers[kModInsetWidth];
    const auto& cr = modifiers[kModCornerRadius];
    std::string d = part(hm, "%0.3f%% height", "height offset %s", hm.amount);
    d += ", ";
    d += part(wm, "%0.3f%% width", "width offset %s", wm.amount);
    switch (kind) {
    case kShapeHomePlate:
    case kShapeInvHomePlate: d += part(in, ", %0.3f%% protrusion", ", protrusion %s", in.absolute); break;
    case kShapeMelf:
    case kShapeVNotch:
    case kShapeCNotch:
        d += ", " + part(in, "%0.3f%% inset", "inset length %s", in.absolute) + ", " +
             part(iw, "%0.3f%% width", "inset width %s", iw.absolute);
        break;
    case kShapeSnubnose:
        d += ", " + part(in, "%0.3f%% protrusion", "protrusion %s", in.absolute) + ", " +
             part(iw, "%0.3f%% snubnose width", "snubnose width %s", iw.absolute);
        break;
    case kShapeDogBone: d += part(iw, ", %0.3f%% waist", ", waist %s", iw.absolute); break;
    case kShapeArray:
    case kShapeFixedArray: d += Printf(", columns %d, rows %d", columns, rows); break;
    case kShapePillow:
        d += ", " + part(in, "%0.3f%% indentation height", "indentation height %s", in.absolute) + ", " +
             part(iw, "%0.3f%% indentation width", "indentation width %s", iw.absolute);
        break;
    default: break;
    }
    // Applies to each kind of shape, after the part specific to the kind. Chamfering is mentioned
    // only along with a corner radius that is set.
    if (cr.IsSet()) {
        d += part(cr, ", %0.3f%% corner radii", ", corner radii %s", cr.absolute);
        if (chamferCorners) d += ", with chamfered corners";
    }
    return d;
}

void CStencilShape::SetAreaCheckByPercent(bool byPercent)
{
    // Without this return, a repeated call would convert again from the other pair of fields and
    // overwrite limits that are already in the wanted form.
    if (byPercent == areaUsePercentSizes) return;
    areaUsePercentSizes = byPercent;
    if (byPercent) {
        // The cast drops the fraction, so switching there and back can change a limit: 100000
        // becomes 39 percent, and 39 percent converts back to 99060. A limit of 127000 gives
        // exactly 50 and survives.
        areaMinPercent = static_cast<std::int32_t>(areaMin * 100.0 / 254000.0);
        areaMaxPercent = static_cast<std::int32_t>(areaMax * 100.0 / 254000.0);
    } else {
        areaMin = areaMinPercent * 254000.0 / 100.0;
        areaMax = areaMaxPercent * 254000.0 / 100.0;
    }
}

// The cast to unsigned writes negative values as two's complement, so -1 becomes "ffffffff".
std::string IntToHexText(std::int32_t v) { return Printf("%x", static_cast<unsigned>(v)); }

// x comes first, then one space: the point (16, -1) becomes "10 ffffffff".
std::string PointToHexText(TPt<int> p) { return IntToHexText(p.x) + " " + IntToHexText(p.y); }

// Writes nine fields separated by tabs, in the order ParseApertureText reads them. Width and
// height are hexadecimal but rotation is decimal. A custom aperture is identified by its own name
// instead of a shape type name.
std::string ApertureToText(const CAperture& ap)
{
    const std::string shapeName = ap.IsCustom() ? ap.GetName() : std::string(CApertureList::ShapeName(ap.GetShapeType()));
    const int type = ap.GetType();
    // A pad type outside the table is written as "ThruHole", so the index never leaves the array.
    const char* typeName = type >= 0 && type <= 2 ? kPadTypeNames[type] : "ThruHole";
    return Printf("%s\t%s\t%x\t%x\t%s\t%d\t%s\t%s\t%s", "ApFormat1", shapeName.c_str(),
                  static_cast<unsigned>(ap.GetWidth()), static_cast<unsigned>(ap.GetHeight()), typeName,
                  ap.GetRotationField(), ap.IsMirrored() ? "Y" : "N",
                  ap.GetNegDrawMode() == AP_DRAW_SCRATCH ? "Scratch" : "Transparent",
                  ap.GetSizeText(false, false).c_str());
}

// Accepts text with or without the "ApFormat1" marker; without it there are no mirror and draw
// mode fields. On false, out may already be partly filled and should not be used.
bool ParseApertureText(std::string_view text, const CApertureList& list, tagAPTEXT& out)
{
    out = tagAPTEXT{};
    std::string_view rest = text;
    const bool marked = rest.size() >= 9 && rest.substr(0, 9) == "ApFormat1";
    if (marked) rest = TrimText(rest.substr(9));
    std::string_view tok;
    if (!NextApToken(rest, tok)) return false;
    out.shapeName.assign(tok);
    // The name is resolved through the given list, and a negative type means that it is not known
    // there, which ends the parse.
    out.shape = list.ShapeTypeFromName(out.shapeName.c_str());
    if (out.shape < 0) return false;
    if (!NextApToken(rest, tok) || !HexToken(tok, out.width)) return false;
    if (!NextApToken(rest, tok) || !HexToken(tok, out.height)) return false;
    if (!NextApToken(rest, tok)) return false;
    // An unrecognised pad word does not fail the parse; it leaves type 0, "ThruHole".
    out.padType = 0;
    for (int i = 0; i < 3; ++i)
        if (IEqualText(tok, kPadTypeNames[i])) out.padType = i;
    if (!NextApToken(rest, tok)) return false;
    {
        const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), out.rotation);
        if (r.ec != std::errc() || r.ptr != tok.data() + tok.size()) return false;
    }
    // Unmarked text goes from rotation straight to the size text, so these two values are fixed
    // here and no tokens are consumed for them.
    if (!marked) {
        out.mirror = false;
        out.drawMode = AP_DRAW_SCRATCH;
    } else {
        if (!NextApToken(rest, tok)) return false;
        out.mirror = tok == "Y";
        if (!NextApToken(rest, tok)) return false;
        out.drawMode = tok == "Scratch" ? AP_DRAW_SCRATCH : AP_DRAW_TRANSPARENT;
    }
    // Everything after the last separator belongs to the size text, so it may itself contain
    // spaces or tabs.
    out.sizeText.assign(rest);
    return true;
}

// Returns a new aperture that the caller owns, or null when there is no list, the text does not
// parse, a custom definition is not found or creation fails. A null list means the design's list.
CAperture* ApertureFromText(std::string_view text, const StencilRenames* renames, CApertureList* list)
{
    if (!list) list = GetDesignApertureList();
    if (!list) return nullptr;
    tagAPTEXT parsed;
    if (!ParseApertureText(TrimText(text), *list, parsed)) return nullptr;
    int definition = 0;
    if (parsed.shape == ApShapeCustom) {
        std::string name = parsed.shapeName;
        if (renames) {
            const STRID id = GetStringTable().Present(name);
            // The first usable pair wins and is applied once, without chaining: with A to B and B
            // to C, the name A becomes B. A pair whose new name has no string is passed over and
            // the search goes on.
            for (const auto& [from, to] : *renames)
                if (id && from == id && GetStringTable().Ptr(to)) {
                    name = GetStringTable().Ptr(to);
                    break;
                }
        }
        // The lookup uses the name after renaming, because a definition read along the way may be
        // in the list under a new name. For other shapes the definition stays 0.
        definition = list->FindCustomAp(name);
        if (definition < 0) return nullptr;
    }
    std::unique_ptr<CAperture> ap(list->CreateAperture(parsed.shape, parsed.width, parsed.height, parsed.padType, definition));
    if (!ap) {
        LogError("StencilShape", __LINE__);
        return nullptr;
    }
    if (!parsed.sizeText.empty()) ap->SetSizeText(parsed.sizeText);
    ap->SetRotationField(parsed.rotation);
    ap->SetMirror(parsed.mirror);
    ap->SetNegDrawMode(parsed.drawMode);
    ap->SetFlag(AP_FLAG_POLYDRAW);
    ap->FreeGraphic();
    ap->DropOutlines();
    return ap.release();
}
