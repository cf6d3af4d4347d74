// The aperture blocks of a CAM350 database and the aperture numbers that items carry.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/LogList.h"
#include "io/cam350/Cam350Read.h"
#include "layers/LayerTable.h"

namespace cam350 {

namespace {

// One word of the database and the code that stands for it in the switches below. A table entry
// matches on the exact spelling, upper and lower case included.
struct tagSHAPEWORD {
    const char* word;
    int code;
};

// The codes are the case labels of the shape switch in ReadApertures2, so a changed number must
// change in both places. Code 17 is left out here because it belongs to "NA", a word that just the
// table in ApShapeFromNameV1 holds.
constexpr tagSHAPEWORD kShapeWords[] = {
    {"Round", 1},     {"Square", 2},     {"Rectangle", 3}, {"Target", 4},   {"Thermal", 5},    {"Donut", 6},
    {"Octagon", 7},   {"Oblong", 8},     {"Custom", 9},    {"Bullet", 10},  {"Butterfly", 11}, {"Diamond", 12},
    {"Ellipse", 13},  {"Hexagon", 14},   {"Moire", 15},    {"Triangle", 16}, {"HomePlate", 18}, {"Cross", 19},
    {"DogBone", 20},  {"DPack", 21},
};

// One list serves all the shapes that take a subtype, so the same code means the same word
// everywhere: 2 is "Sq" for a rectangle, a thermal, a donut and a butterfly alike. Code 0 is free
// and stands for an unknown word.
constexpr tagSHAPEWORD kSubtypeWords[] = {
    {"Rnd", 1},   {"Sq", 2},       {"Reg", 3},        {"Horiz", 4},         {"Vert", 5},
    {"Irr", 6},   {"Cham", 7},     {"Simple", 8},     {"SqRnd", 9},         {"Rect", 10},
    {"HomePlate", 11}, {"InvtHomePlate", 12}, {"FlatHomePlate", 13}, {"RadiusInvtHP", 14}, {"RadiusHP", 15},
};

// Tells ReadApertures2 whether a second word follows the shape word. The answer has to match the
// record layout: with a wrong yes the first parameter would be swallowed as a subtype, with a
// wrong no the subtype would end up in the parameter text.
bool TakesSubtype(int shape)
{
    return shape == 3 || shape == 5 || shape == 6 || shape == 7 || shape == 11 || shape == 14 || shape == 18;
}


std::string Upper(std::string s)
{
    // The detour through unsigned char is needed because toupper is undefined for negative values,
    // which a plain char above 127 may have.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The format gets the D-code first and the word second, so it must use %d before any %s. A format
// without %s is fine, as the surplus argument is ignored. Text beyond 399 characters is cut off.
void ApertureError(const char* format, int dcode, const std::string& word = {})
{
    char text[400];
    std::snprintf(text, sizeof text, format, dcode, word.c_str());
    AddLogLine(text, LOG_ERROR);
}

// Sizes in the file are five times as fine as those kept here. The integer division drops the
// remainder toward zero: 1270000 becomes 254000 and 12 becomes 2. Text that does not parse gives
// 0, which UndefinedApertureSize takes as not given.
int SizeValue(std::string_view v)
{
    int n = 0;
    return ParseLongText(v, n) ? n / 5 : 0;
}

// For plain numbers such as ring or spoke counts, which must not go through the division by five
// in SizeValue.
int CountValue(std::string_view v)
{
    int n = 0;
    return ParseLongText(v, n) ? n : 0;
}

// Angles are kept as whole thousandths, so 45.5 becomes 45500.
int AngleValue(std::string_view v)
{
    double d = 0;
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. The test is written as a negated "in range", so that a NaN, for which both
    // comparisons are false, also ends as 0.
    if (!ParseRealText(v, d) || !(d * 1000.0 < 2147483647.0 && d * 1000.0 > -2147483648.0))
        return 0;
    return static_cast<int>(d * 1000.0);
}

}  // namespace

// A moire of one ring made from a target size.
std::unique_ptr<CAperture> MoireOfSize(int x, int type, int rotation)
{
    // Ring width and line width are both a twelfth of the size, rounded down, and the gap is what
    // a quarter of the size leaves over. For x = 1200 the product is 99.99996, so width is 99 and
    // the gap 300 - 99 = 201.
    const int width = static_cast<int>(x * 0.0833333);
    return std::make_unique<CApMoire>(1, width, x / 4 - width, width, x, type, rotation, false);
}

// Maps the ranges so that no two numbers share a D-code: 0-9 go to 10-19, 10-11 to 70-71, 12-21 to
// 20-29, 22-23 to 72-73, 24-63 to 30-69, and 64 onward to 74 onward. The steps rely on being
// tested in rising order. Negative numbers pass through unchanged.
int ApertureNumberToDCode(int n)
{
    if (n < 0)
        return n;
    if (n <= 9)
        return n + 10;
    if (n <= 11)
        return n + 60;
    if (n <= 21)
        return n + 8;
    if (n <= 23)
        return n + 50;
    if (n <= 63)
        return n + 6;
    // Adding 10 to one of the last ten int values would overflow, so those are returned as they
    // are.
    return n > 2147483647 - 10 ? n : n + 10;
}

int ApShapeFromName(std::string_view word)
{
    for (const tagSHAPEWORD& s : kShapeWords)
        if (word == s.word)
            return s.code;
    // No shape has code 0, so an unknown word reaches the default branch of the switch in
    // ReadApertures2 and becomes an undefined aperture.
    return 0;
}

// Differs from ApShapeFromName in its answer for an unknown word: 9, the code of a custom shape.
// In these records the shape word may itself be the name of a custom aperture, and 9 sends it to
// the lookup in ReadApertures1.
int ApShapeFromNameV1(std::string_view word)
{
    static constexpr tagSHAPEWORD v1[] = {{"Round", 1},   {"Square", 2},  {"Rectangle", 3}, {"Target", 4},
                                          {"Thermal", 5}, {"Donut", 6},   {"Octagon", 7},   {"Oblong", 8},
                                          {"NA", 17}};
    for (const tagSHAPEWORD& s : v1)
        if (word == s.word)
            return s.code;
    return 9;
}

int ApSubtypeFromName(std::string_view word)
{
    for (const tagSHAPEWORD& s : kSubtypeWords)
        if (word == s.word)
            return s.code;
    // With 0 the caller falls into the last branch for the shape, which builds the basic form and
    // logs the unknown word.
    return 0;
}

// Picks a size for an aperture whose shape cannot be made, from whatever dimensions its record
// had. With h = 100 and w = 300 it gives 300, with d = 80 alone it gives 80, and with none of the
// three it gives the fixed 254000.
int UndefinedApertureSize(const CCam350ApParams& p)
{
    if (p.h != 0 && p.w != 0)
        return std::max(p.h, p.w);
    if (p.h != 0)
        return p.h;
    if (p.w != 0)
        return p.w;
    if (p.d != 0)
        return p.d;
    return 254000;
}

// Takes ownership of ap from the moment of the call, whatever the result, so a caller must not use
// or delete the pointer afterwards.
bool CCam350Reader::SetAperture(int dcode, CAperture* ap)
{
    std::unique_ptr<CAperture> owned(ap);
    CApertureList* list = m_design.GetApertureList();
    if (!list || !owned)
        return false;
    // The list sees the raw pointer while owned still holds it. If the list refuses the D-code,
    // owned deletes the aperture on return; only after success does release() hand it over.
    if (!list->SetAperture(dcode, owned.get())) {
        char text[96];
        std::snprintf(text, sizeof text, "DCode %d: not a D-code of the aperture list, aperture dropped.", dcode);
        AddLogLine(text, LOG_ERROR);
        return false;
    }
    owned.release();
    return true;
}

// Reads a count and then that many records of fixed layout: D-code, shape word, two sizes, type
// flag, an unused integer, name word, two more integers and the rotation.
int CCam350Reader::ReadApertures1()
{
    int count = 0;
    int r = ReadInteger(count);
    // A count of zero or less returns r, which is kDone at that point, so an empty block is a
    // success.
    if (r != kDone || count <= 0)
        return r;
    CApertureList* list = m_design.GetApertureList();
    for (int i = 0; i < count; ++i) {
        int dcode = 0, x = 0, y = 0, typeFlag = 0, ignored = 0, ix = 0, iy = 0;
        std::string shapeWord, nameWord;
        double rotation = 0;
        // The fields are read strictly in file order and the first failure ends the block with its
        // code. Apertures from earlier records stay in the list.
        if ((r = ReadInteger(dcode)) != kDone || (r = ReadWord(shapeWord, 64)) != kDone ||
            (r = ReadRange(x, y)) != kDone || (r = ReadInteger(typeFlag)) != kDone ||
            (r = ReadInteger(ignored)) != kDone || (r = ReadWord(nameWord, 64)) != kDone ||
            (r = ReadRange(ix, iy)) != kDone || (r = ReadReal(rotation)) != kDone)
            return r;
        const int shape = ApShapeFromNameV1(shapeWord);
        const int nameCode = ApShapeFromNameV1(nameWord);
        const int type = typeFlag != 0 ? 1 : 0;
        const double a = rotation * 1000.0;
        // Same thousandths and same range rule as AngleValue: a rotation that does not fit an int,
        // or is NaN, counts as 0.
        int rot = a < 2147483647.0 && a > -2147483648.0 ? static_cast<int>(a) : 0;
        CAperture* ap = nullptr;
        switch (shape) {
        case 1: ap = new CApRound(x, type); break;
        case 2: ap = new CApSquare(x, type, rot); break;
        case 3: ap = new CApRectangle(x, y, AP_CORNER_PLAIN, 0, 0, type, rot); break;
        case 4: ap = MoireOfSize(x, type, rot).release(); break;
        case 5:
            // Here x is the outer and y the inner diameter, so (x - y) / 2 is the width of the
            // ring: 100 and 60 give 20. The arguments match those of the simple thermal in
            // ReadApertures2, with four spokes starting at 45000 thousandths.
            ap = new CApThermal(x, x, (x - y) / 2, ApShapeRound, ApThermalParallel, 4, (x - y) / 2, 45000, 0, 0,
                                ApTypeThermal, rot, false);
            break;
        case 6: ap = new CApDonut(x, y, ApShapeRound, type); break;
        case 7: ap = new CApOctagon(x, x, 0, type, rot); break;
        case 8: ap = new CApOblong(x, y, type, rot); break;
        case 17: continue;  // "NA": the D-code stays as it is
        default: {
            // Stays -1 when there is no aperture list or no definition is found, and either case
            // ends in an undefined aperture.
            int def = -1;
            if (list) {
                // Code 9 means that the name word is "Custom" or no known shape, so it may name a
                // definition and is tried first. If it does not, the shape word is tried and the
                // rotation is dropped. A known shape in the name word goes straight to the shape
                // word and keeps the rotation.
                if (nameCode == 9) {
                    def = list->FindCustomAp(nameWord);
                    if (def < 0) {
                        def = list->FindCustomAp(shapeWord);
                        rot = 0;
                    }
                } else {
                    def = list->FindCustomAp(shapeWord);
                }
            }
            if (def >= 0) {
                // A name word of "Thermal", or "THERM" in any case within the shape word,
                // overrides the type flag of the record.
                const bool thermal = nameWord == "Thermal" || Upper(shapeWord).find("THERM") != std::string::npos;
                ap = new CApCustom(def, thermal ? ApTypeThermal : type, list, rot);
            } else {
                // The D-code still gets an entry of size x, so items that refer to it find an
                // aperture.
                ap = new CApUndef(x);
            }
            break;
        }
        }
        // The result is not needed: a refused D-code has been logged and its aperture deleted, and
        // the loop goes on with the next record.
        SetAperture(dcode, ap);
    }
    return kDone;
}

// Splits the rest of the line into key:value pairs. A line "d:500 a:45" sets d to 100 and a to
// 45000. Fields without a key keep their defaults, a repeated key overwrites the earlier value,
// and unknown keys are collected for the caller to report.
int CCam350Reader::ReadApParams(CCam350ApParams& p, std::string& unknown)
{
    std::string text;
    const int r = ReadRestOfLine(text);
    // Both results are reset before the read is checked, so a failed call leaves no values of an
    // earlier aperture behind.
    p = CCam350ApParams{};
    unknown.clear();
    if (r != kDone)
        return r;
    // The views below point into text, so text must stay unchanged until the loop ends; whatever
    // is kept is copied into p or unknown.
    std::string_view rest(text);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    const auto trim = [](std::string_view s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
            s.remove_prefix(1);
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
            s.remove_suffix(1);
        return s;
    };
    // Each turn uses up the text through one value. Anything left without a colon ends the loop
    // and is ignored.
    for (std::size_t colon; (colon = rest.find(':')) != std::string_view::npos;) {
        const std::string key(trim(rest.substr(0, colon)));
        rest.remove_prefix(colon + 1);
        // A value ends at the first space. A space straight after the colon therefore gives an
        // empty value, which "ma" turns into a blank and the numeric keys handle as unparsable.
        const std::size_t blank = rest.find(' ');
        const std::string_view v = rest.substr(0, blank);
        rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank + 1);
        struct tagSIZEKEY {
            const char* key;
            int CCam350ApParams::*field;
        };
        // Keys whose values are lengths and go through SizeValue. A new length needs a field in
        // CCam350ApParams and one entry here.
        static const tagSIZEKEY sizes[] = {
            {"ag", &CCam350ApParams::ag}, {"b", &CCam350ApParams::b},   {"c", &CCam350ApParams::c},
            {"cs", &CCam350ApParams::cs}, {"d", &CCam350ApParams::d},   {"g", &CCam350ApParams::g},
            {"h", &CCam350ApParams::h},   {"hc", &CCam350ApParams::hc}, {"hg", &CCam350ApParams::hg},
            {"hs", &CCam350ApParams::hs}, {"id", &CCam350ApParams::id}, {"is", &CCam350ApParams::is},
            {"le", &CCam350ApParams::le}, {"lw", &CCam350ApParams::lw}, {"ms", &CCam350ApParams::ms},
            {"od", &CCam350ApParams::od}, {"os", &CCam350ApParams::os}, {"r", &CCam350ApParams::r},
            {"ra", &CCam350ApParams::ra}, {"rg", &CCam350ApParams::rg}, {"rl", &CCam350ApParams::rl},
            {"ro", &CCam350ApParams::ro}, {"rw", &CCam350ApParams::rw}, {"s", &CCam350ApParams::s},
            {"vc", &CCam350ApParams::vc}, {"vg", &CCam350ApParams::vg}, {"vs", &CCam350ApParams::vs},
            {"w", &CCam350ApParams::w},
        };
        // These values are taken whole, without the division used for lengths.
        static const tagSIZEKEY counts[] = {
            {"hn", &CCam350ApParams::hn}, {"hx", &CCam350ApParams::hx}, {"n", &CCam350ApParams::n},
            {"vn", &CCam350ApParams::vn}, {"vx", &CCam350ApParams::vx},
        };
        bool known = false;
        for (const tagSIZEKEY& k : sizes)
            if (key == k.key) {
                p.*k.field = SizeValue(v);
                known = true;
            }
        for (const tagSIZEKEY& k : counts)
            if (key == k.key) {
                p.*k.field = CountValue(v);
                known = true;
            }
        // The remaining keys each need their own conversion. The four corner keys switch bits 1,
        // 2, 4 and 8 of corners, where "1" sets a bit and any other value clears it: ll:1 ul:1
        // lr:0 ur:1 leaves 1 + 2 + 8 = 11.
        if (!known) {
            known = true;
            if (key == "a")
                p.a = AngleValue(v);
            else if (key == "sa") {
                // The product is formed in long long so that a large count cannot overflow before
                // the range test. 45 becomes 45000, and a value out of range becomes 0.
                const long long n = CountValue(v);
                p.sa = n * 1000 < 2147483647LL && n * 1000 > -2147483648LL ? static_cast<int>(n * 1000) : 0;
            } else if (key == "ll")
                p.corners = v == "1" ? p.corners | 1u : p.corners & ~1u;
            else if (key == "ul")
                p.corners = v == "1" ? p.corners | 2u : p.corners & ~2u;
            else if (key == "lr")
                p.corners = v == "1" ? p.corners | 4u : p.corners & ~4u;
            else if (key == "ur")
                p.corners = v == "1" ? p.corners | 8u : p.corners & ~8u;
            else if (key == "oc")
                p.oc = v == "1";
            else if (key == "se")
                p.se = v == "1";
            else if (key == "ma")
                p.ma = v.empty() ? ' ' : v.front();
            else if (key == "nm")
                p.nm = std::string(v.substr(0, 511));
            else
                known = false;
        }
        if (!known) {
            if (!unknown.empty())
                unknown += ", ";
            unknown += key;
        }
    }
    return kDone;
}

// Each record is a D-code, a shape word, a subtype word for some shapes, and tagged parameters to
// the end of the line. The line is read in full before the shape is judged, so an unknown shape or
// subtype does not disturb the next record.
int CCam350Reader::ReadApertures2()
{
    int count = 0;
    int r = ReadInteger(count);
    if (r != kDone || count <= 0)
        return r;
    CApertureList* list = m_design.GetApertureList();
    for (int i = 0; i < count; ++i) {
        int dcode = 0;
        std::string shapeWord, subWord;
        if ((r = ReadInteger(dcode)) != kDone || (r = ReadWord(shapeWord, 64)) != kDone)
            return r;
        const int shape = ApShapeFromName(shapeWord);
        if (TakesSubtype(shape) && (r = ReadWord(subWord, 64)) != kDone)
            return r;
        const int sub = TakesSubtype(shape) ? ApSubtypeFromName(subWord) : 0;
        CCam350ApParams p;
        std::string unknown;
        if ((r = ReadApParams(p, unknown)) != kDone)
            return r;
        // All unknown tags of one aperture go into a single warning, and the aperture is still
        // made from the tags that were understood.
        if (!unknown.empty()) {
            char text[1200];
            std::snprintf(text, sizeof text, "DCode %d: Unrecognized parameter tags \"%s\" ignored.", dcode,
                          unknown.c_str());
            AddLogLine(text, LOG_WARNING);
        }
        const int rot = p.a;
        // Stays null when one of the Make...Aperture calls below succeeds, as those take the
        // D-code themselves and leave nothing to store here.
        CAperture* ap = nullptr;
        // A drawn shape that could not be made: an undefined aperture and its error line.
        const auto drawn = [&](const char* failure) {
            ApertureError(failure, dcode);
            ap = new CApUndef(UndefinedApertureSize(p));
        };
        switch (shape) {
        case 1: ap = new CApRound(p.d, ApTypeThruHole); break;
        case 2: ap = new CApSquare(p.s, ApTypeSMT, rot); break;
        // "Rnd" takes its corner size from r and "Cham" from c, and both apply it to the corners
        // marked in the bit mask. "Sq" is the plain rectangle; an unknown subtype gives the same
        // shape plus an error line.
        case 3:
            if (sub == 1)
                ap = new CApRectangle(p.w, p.h, AP_CORNER_ROUNDED, p.corners, p.r, ApTypeSMT, rot);
            else if (sub == 7)
                ap = new CApRectangle(p.w, p.h, AP_CORNER_CHAMFERED, p.corners, p.c, ApTypeSMT, rot);
            else {
                ap = new CApRectangle(p.w, p.h, AP_CORNER_PLAIN, 0, 0, ApTypeSMT, rot);
                if (sub != 2)
                    ApertureError("DCode %d: Unknown Rectagon aperture corner type \"%s\" specified, unmodified "
                                  "rectangle created.",
                                  dcode, subWord);
            }
            break;
        case 4: ap = MoireOfSize(p.d, ApTypeThruHole, rot).release(); break;
        case 5: {
            // Half the difference of the outer and inner diameters: od = 200 and id = 120 give 40.
            // Just the "Rnd" form and the default form use it.
            const int simpleGap = (p.od - p.id) / 2;
            switch (sub) {
            case 1:
                ap = new CApThermal(p.od, p.od, simpleGap, ApShapeRound,
                                    p.se ? ApThermalParallel : ApThermalRound, p.n, simpleGap, p.sa, 0, 0,
                                    ApTypeThermal, rot, false);
                break;
            case 2:
                ap = new CApThermal(p.os, (p.os - p.is) / 2, p.oc ? ApThermalSquare : ApThermalParallel,
                                    ApShapeSquare, true, p.n, (p.os - p.is) / 2, p.sa, 0, 0, ApTypeThermal, rot,
                                    false);
                break;
            case 9:
                // Square outside with a round hole, so the width comes from os and id, where the
                // "Sq" form above uses os and is.
                ap = new CApThermal(p.os, (p.os - p.id) / 2, ApThermalParallel, ApShapeSquare, false, p.n,
                                    (p.os - p.id) / 2, p.sa, 0, 0, ApTypeThermal, rot, false);
                break;
            case 10:
                ap = new CApThermal(p.w, p.h, p.ag, ApShapeRectangle, p.oc ? ApThermalSquare : ApThermalParallel,
                                    p.n, p.g, p.sa, 0, 0, ApTypeThermal, rot, false);
                break;
            default:
                // "Simple" and unknown subtypes ignore n and sa and take four spokes at 45000.
                // Only the unknown ones are logged.
                ap = new CApThermal(p.od, p.od, simpleGap, ApShapeRound, ApThermalParallel, 4, simpleGap, 45000, 0,
                                    0, ApTypeThermal, rot, false);
                if (sub != 8)
                    ApertureError("DCode %d: Unknown Thermal aperture subtype \"%s\" specified, simple thermal "
                                  "created.",
                                  dcode, subWord);
                break;
            }
            break;
        }
        case 6:
            if (sub == 2)
                ap = new CApDonut(p.os, p.is, false, 0, 0, ApTypeThruHole, rot, false);
            else {
                ap = new CApDonut(p.od, p.id, ApShapeRound, ApTypeThruHole);
                if (sub != 1)
                    ApertureError("DCode %d: Unknown Donut aperture subtype \"%s\" specified, round donut created.",
                                  dcode, subWord);
            }
            break;
        case 7:
            if (sub == 6)
                ap = new CApOctagon(p.w, p.h, p.c, ApTypeThruHole, rot);
            else {
                ap = new CApOctagon(p.w, p.w, 0, ApTypeThruHole, rot);
                if (sub != 3)
                    ApertureError("DCode %d: Unknown Octagon aperture subtype \"%s\" specified, regular octagon "
                                  "created.",
                                  dcode, subWord);
            }
            break;
        case 8: ap = new CApOblong(p.w, p.h, ApTypeSMT, rot); break;
        case 9: {
            // Without a list the result is -1, the same as for a name that is not found, and the
            // aperture becomes an undefined one of size w.
            const int def = list ? list->FindCustomAp(p.nm) : -1;
            if (def >= 0)
                ap = new CApCustom(def, Upper(p.nm).find("THERM") != std::string::npos ? ApTypeThermal : 0, list,
                                   rot);
            else
                ap = new CApUndef(p.w);
            break;
        }
        case 10: ap = new CApBullet(p.w, p.h, ApTypeSMT, rot); break;
        case 11:
            if (sub == 2)
                ap = new CApButterFly(p.s, 1, ApTypeThruHole, rot);
            else {
                ap = new CApButterFly(p.d, 0, ApTypeThruHole, rot);
                if (sub != 1)
                    ApertureError("DCode %d: Unknown Butterfly aperture subtype \"%s\" specified, round butterfly "
                                  "created",
                                  dcode, subWord);
            }
            break;
        case 12: ap = new CApDiamond(p.w, p.h, ApTypeThruHole, rot); break;
        case 13: ap = new CApEllipse(p.w, p.h, ApTypeSMT, rot); break;
        // "Vert" is built as the horizontal form with w and h exchanged and a quarter turn added,
        // so a rotation of 15000 becomes 105000. The regular form uses w both ways and no c.
        case 14:
            if (sub == 4)
                ap = new CApHexagon(p.w, p.h, p.c, ApTypeThruHole, rot);
            else if (sub == 5)
                ap = new CApHexagon(p.h, p.w, p.c, ApTypeThruHole, rot + 90000);
            else {
                ap = new CApHexagon(p.w, p.w, 0, ApTypeThruHole, rot);
                if (sub != 3)
                    ApertureError("DCode %d: Unknown Hexagon aperture subtype \"%s\" specified, regular hexagon "
                                  "created.",
                                  dcode, subWord);
            }
            break;
        case 15: ap = new CApMoire(p.n, p.rw, p.rg, p.lw, p.le, ApTypeThruHole, rot); break;
        case 16: ap = new CApTriangle(p.b, p.h, ApTypeThruHole, rot); break;
        case 18:
            // The last argument of MakeHomePlateAperture picks the form: 0 normal, 1 inverted, 2
            // flat. The two radius subtypes are known words but become undefined apertures with an
            // error line.
            switch (sub) {
            case 12:
                if (!MakeHomePlateAperture(dcode, p, 1))
                    drawn("DCode %d: Unable to create Inverted Home Plate aperture, undefined aperture created.");
                break;
            case 13:
                if (!MakeHomePlateAperture(dcode, p, 2))
                    drawn("DCode %d: Unable to create Flat Home Plate aperture, undefined aperture created.");
                break;
            case 14:
                drawn("DCode %d: Unable to create Radiused Inverted Home Plate aperture, undefined aperture "
                      "created.");
                break;
            case 15:
                drawn("DCode %d: Unable to create Radiuse Home Plate aperture, undefined aperture created.");
                break;
            default:
                // A failure to build is reported in place of the unknown subtype, so one aperture
                // gets one of the two messages, not both.
                if (!MakeHomePlateAperture(dcode, p, 0))
                    drawn("DCode %d: Unable to create Home Plate aperture, undefined aperture created.");
                else if (sub != 11)
                    ApertureError("DCode %d: Unknown Home Plate aperture subtype \"%s\" specified, home plate "
                                  "created.",
                                  dcode, subWord);
                break;
            }
            break;
        // Cross and dogbone share MakeBarAperture, and the flag tells them apart.
        case 19:
            if (!MakeBarAperture(dcode, p, false))
                drawn("DCode %d: Unable to create Cross aperture, undefined aperture created.");
            break;
        case 20:
            if (!MakeBarAperture(dcode, p, true))
                drawn("DCode %d: Unable to create Dogbone aperture, undefined aperture created.");
            break;
        case 21:
            if (!MakeDPackAperture(dcode, p))
                drawn("DCode %d: Unable to create DPack aperture, undefined aperture created.");
            break;
        default:
            ap = new CApUndef(UndefinedApertureSize(p));
            ApertureError("DCode %d: Unknown aperture shape \"%s\" specified, undefined aperture created.", dcode,
                          shapeWord);
            break;
        }
        // By now either ap holds an aperture that still has to be stored, or a Make...Aperture
        // call has dealt with the D-code.
        if (ap)
            SetAperture(dcode, ap);
    }
    return kDone;
}

}  // namespace cam350
