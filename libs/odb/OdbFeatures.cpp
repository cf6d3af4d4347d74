/*
 * Reads the records of a layer's features and turns them into line, pad, arc, text and surface
 * objects in database units. ReadFeatures takes one line at a time and picks a reader by its first
 * word; that reader fills a feature field by field and, if all goes well, hands it to AddFeature,
 * which numbers and owns it. A bad record is reported through ParseError and reading goes on until
 * the manager's error count gets too high. Order in the input matters: units scale the numbers
 * that follow them, and symbol and attribute numbers must be defined before the records that use
 * them.
 */
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbText.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "core/Log.h"
#include "core/Session.h"
#include "libs/odb/OdbManager.h"
#include "libs/odb/OdbSymbols.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"

namespace quenby {

namespace {

// One counter serves all polygons made by ReadPolygon, so their "poly_" names go on counting from
// one surface to the next. It is built on the first call.
CSessionCounter& PolyCounter()
{
    static CSessionCounter c(SessionTier::Domain, "odb.surfacePolygons", 1);
    return c;
}

constexpr double kPi = 3.14159265358979323846;

// The direction of v in thousandths of a degree, 0 to 359,999.
int DirectionAngle(double x, double y)
{
    // The absolute values give an angle within the first quadrant, which the signs of x and y then
    // unfold into the full circle. For (-3, 0) a is 0 and the result is 180000.
    const int a = (int)(std::atan2(std::fabs(y), std::fabs(x)) * 180000.0 / kPi);
    if (x >= 0 && y >= 0)
        return a;
    if (x >= 0)
        return 360000 - a;
    if (y >= 0)
        return 180000 - a;
    return 180000 + a;
}

// The search resumes after the inserted text, so a replacement that itself contains the pattern is
// not expanded again and the loop ends. The pattern must not be empty.
void ReplaceAll(std::string& s, const std::string& what, const std::string& with)
{
    for (std::size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += with.size())
        s.replace(at, what.size(), with);
}

// Islands each followed by the holes whose first corner lies in its box (the last island's
// otherwise): the order the front end's function gives, without the polygon library.
void DefaultPolyOrder(TList<pxdb::CPolygon*>& list)
{
    std::vector<pxdb::CPolygon*> islands, holes;
    for (auto it = list.GetFirst(); it; ++it)
        ((*it)->IsCutout() ? holes : islands).push_back(*it);
    // Without an island there is nothing to attach holes to, and the size minus one below would
    // wrap around; the list stays as it was.
    if (islands.empty())
        return;
    std::vector<std::vector<pxdb::CPolygon*>> owned(islands.size());
    for (pxdb::CPolygon* h : holes) {
        // The last island is the fallback for a hole that has no corners or lies in no island's
        // box.
        std::size_t at = islands.size() - 1;
        if (h->CornerCount() > 0) {
            const TPt<int> p = h->GetCrn(0)->GetLoc();
            // The first island in list order whose box holds the corner wins, even if a later,
            // smaller box holds it too.
            for (std::size_t i = 0; i < islands.size(); ++i) {
                TRct<int> b;
                if (islands[i]->GetBounds(b) && b.Contains(p)) {
                    at = i;
                    break;
                }
            }
        }
        owned[at].push_back(h);
    }
    // By now islands and owned hold every pointer, so the list can be emptied and refilled.
    // Islands keep their relative order, and so do the holes of one island.
    list.RemoveAll();
    for (std::size_t i = 0; i < islands.size(); ++i) {
        list.AddTail(islands[i]);
        for (pxdb::CPolygon* h : owned[i])
            list.AddTail(h);
    }
}

void SetPolyBool(pxdb::CDbBase* o, pxdb::PropId id, bool v)
{
    pxdb::VARIABLE var = pxdb::VARIABLE::Bool(v);
    o->Do(pxdb::DoAction::Set, id, var);
}

}  // namespace

// Reaching this base version is logged as an error. ReadArc does create a plain CFeature, but only
// as a holder for fields, and never adds it to the file.
int CFeature::GetKind() const
{
    TRELIS_LOG_ERROR();
    return 0;
}

// Writes the three sizes to the text object, with negative ones raised to 0, since the scaled
// values of a text record may carry a minus sign.
void SetTextSizes(pxdb::CText& text, const CTextFeature& feature)
{
    const std::pair<pxdb::PropId, int> sizes[] = {{pxdb::PropId::TextWidth, feature.width},
                                                  {pxdb::PropId::TextHeight, feature.height},
                                                  {pxdb::PropId::LineWidth, feature.strokeWidth}};
    for (const auto& [id, value] : sizes) {
        pxdb::VARIABLE v = pxdb::VARIABLE::Int(value < 0 ? 0 : value);
        text.Do(pxdb::DoAction::Set, id, v);
    }
}

// Frees the corners first, while the polygon can still be walked, and then the polygon itself.
// Null is accepted and ignored.
void DeletePolygon(pxdb::CPolygon* polygon)
{
    if (!polygon)
        return;
    for (auto it = polygon->GetFirstCrn(); it; ++it)
        delete *it;
    delete polygon;
}

// A surface owns the polygons in its list. One that is still being read is not in the list yet, so
// ReadPolygon must free it itself when it gives up.
CSurfaceFeature::~CSurfaceFeature()
{
    for (auto it = polygons.GetFirst(); it; ++it)
        DeletePolygon(*it);
}

// Reorders the polygons only if a hole comes after a second island, because then its owner is in
// doubt. Island, hole, island needs nothing; island, island, hole does. The result tells whether
// the order was needed, so a forced call can reorder and still return false.
bool CSurfaceFeature::OrderPolygons(bool force)
{
    int islands = 0;
    bool needed = false;
    for (auto it = polygons.GetFirst(); it; ++it) {
        if (!(*it)->IsCutout())
            ++islands;
        else if (islands > 1) {
            needed = true;
            break;
        }
    }
    if (needed || force) {
        // A registered callback takes precedence and is told whether the call was forced; the
        // box-based ordering is used only when there is none.
        if (OdbPolyOrderCallback cb = GetPolyOrderCallback())
            cb(polygons, force);
        else
            DefaultPolyOrder(polygons);
    }
    return needed;
}

CLayerFeaturesFile::CLayerFeaturesFile(COdbManager* manager) : m_manager(manager)
{
    if (!manager)
        TRELIS_LOG_ASSUME();
}

CLayerFeaturesFile::~CLayerFeaturesFile() = default;

void CLayerFeaturesFile::SetLayerName(STRID name)
{
    TRELIS_ASSUME(name != 0);
    m_name = name;
}

void CLayerFeaturesFile::SetMatrixRow(int row)
{
    TRELIS_ASSUME(row >= 0);
    m_row = row;
}

// Takes ownership of the table; a table set earlier is deleted, so pointers from GetDrillTools
// must be fetched again afterwards.
void CLayerFeaturesFile::SetDrillTools(CDrillTools* tools)
{
    TRELIS_ASSUME(tools != nullptr);
    m_tools.reset(tools);
}

// Takes ownership of the feature and gives it the next running index, in the order of the calls. A
// null is logged and uses up no index.
void CLayerFeaturesFile::AddFeature(CFeature* feature)
{
    if (!feature) {
        TRELIS_LOG_ASSUME();
        return;
    }
    feature->index = m_counter++;
    m_features.emplace_back(feature);
}

// Returns null, after logging, for an index out of range. The feature stays owned by this object.
CFeature* CLayerFeaturesFile::GetFeature(int index) const
{
    if (index < 0 || index >= (int)m_features.size()) {
        TRELIS_LOG_ERROR();
        return nullptr;
    }
    return m_features[(std::size_t)index].get();
}

// Record words are turned into string ids once, so the readers can compare ids instead of text.
COdbFeatureParser::Keywords::Keywords()
    : F(StringId("F")), U(StringId("U")), UNITS(StringId("UNITS")), ID(StringId("ID")), L(StringId("L")),
      P(StringId("P")), A(StringId("A")), T(StringId("T")), S(StringId("S")), OB(StringId("OB")), OS(StringId("OS")),
      OC(StringId("OC")), OE(StringId("OE")), SE(StringId("SE"))
{}

// The record readers use m_file without checking it, so a null file is only logged here and must
// not reach them.
COdbFeatureParser::COdbFeatureParser(COdbManager* manager, CLayerFeaturesFile* file)
    : COdbFileParser(manager), m_file(file)
{
    if (!file)
        TRELIS_LOG_ASSUME();
}

// Reads a whole number. A real is accepted and cut toward zero, so 3.9 gives 3 and -3.9 gives -3;
// the 2.0e9 limit keeps that cast within int. On failure out is left alone.
bool COdbFeatureParser::QInt(int& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::None, false, nullptr))
        return false;
    if (t.type == pxdb::VarType::Int) {
        out = (int)t.i;
        return true;
    }
    if (t.type == pxdb::VarType::Double && std::fabs(t.d) < 2.0e9) {
        out = (int)std::trunc(t.d);
        return true;
    }
    return false;
}

bool COdbFeatureParser::QDouble(double& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::None, false, nullptr))
        return false;
    if (t.type == pxdb::VarType::Int)
        out = (double)t.i;
    else if (t.type == pxdb::VarType::Double)
        out = t.d;
    else
        return false;
    // Infinity and NaN are refused, though out has been written by then, so callers must look at
    // the result before using the value.
    return std::isfinite(out);
}

bool COdbFeatureParser::QWord(STRID& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::Str, false, nullptr))
        return false;
    out = (STRID)t.i;
    return true;
}

// Both factors lead to the same database unit: an inch is 25.4 mm, and 25.4 times 100000 is
// 2540000. Thus 0.01 inch becomes 25400. A value that does not fit in int is reported here, and
// the calling reader then adds its own message.
bool COdbFeatureParser::QScaled(double raw, int& out)
{
    if (!RoundToInt(raw * (IsUnitsMM() ? 100000.0 : 2540000.0), out)) {
        ParseError("Unable to scale. Value out of range.");
        return false;
    }
    return true;
}

// Gives the point as written and as scaled. The arc readers need the raw pair to tell ends that
// were written alike from ends that only meet after rounding. If scaling fails, raw is already set
// but scaled is unchanged.
bool COdbFeatureParser::QPoint(TPt<double>& raw, TPt<int>& scaled)
{
    double x = 0, y = 0;
    if (!QDouble(x) || !QDouble(y))
        return false;
    raw.x = x;
    raw.y = y;
    int sx = 0, sy = 0;
    if (!QScaled(x, sx) || !QScaled(y, sy))
        return false;
    scaled.x = sx;
    scaled.y = sy;
    return true;
}

// Reads degrees and returns thousandths of a degree from 0 to 359999.
bool COdbFeatureParser::QAngle(int& out)
{
    pxdb::VARIABLE& t = CurrentToken();
    if (!NextToken(t, false, pxdb::VarType::None, false, nullptr))
        return false;
    long long a = 0;
    // The 1.0e12 limit on reals keeps the product within long long before the cast.
    if (t.type == pxdb::VarType::Int)
        a = t.i * 1000;
    else if (t.type == pxdb::VarType::Double && std::isfinite(t.d) && std::fabs(t.d) < 1.0e12)
        a = (long long)std::trunc(t.d * 1000.0);
    else
        return false;
    // The remainder keeps the sign of a, so a negative angle needs one more turn: -90 becomes
    // -90000 and then 270000, while 450 becomes 90000.
    a %= 360000;
    if (a < 0)
        a += 360000;
    out = (int)a;
    return true;
}

bool COdbFeatureParser::ReadSymbolNumber(CFeature& f)
{
    int n = 0;
    if (!QInt(n)) {
        ParseError("Expected symbol serial number not found.");
        return false;
    }
    // The table may have gaps where a number was skipped, so an index within range can still hold
    // null.
    if (n < 0 || n >= (int)m_symbols.size() || !m_symbols[(std::size_t)n]) {
        ParseError("Symbol serial number not defined.");
        return false;
    }
    f.symbol = m_symbols[(std::size_t)n];
    return true;
}

bool COdbFeatureParser::ReadPolarity(CFeature& f)
{
    STRID w = 0;
    if (!QWord(w)) {
        ParseError("Expected polarity code is missing.");
        return false;
    }
    const char* t = Text(w);
    // The low three bits are cleared and set to 1 for a word starting with 'P', or to 0 for any
    // other word; the higher flag bits are kept.
    f.flags = (std::uint8_t)((f.flags & ~7u) | (t[0] == 'P' ? 1u : 0u));
    return true;
}

// On a drill layer the number goes through the tool lookup, which also looks at f.symbol, so the
// symbol must be read before this call. If the code is not required, a missing one counts as 0.
bool COdbFeatureParser::ReadDCode(CFeature& f, bool required)
{
    int d = 0;
    if (required || (TokenAvail() && *GetCursor() != ';')) {
        if (!QInt(d)) {
            ParseError("Illegal d-code encountered.");
            return false;
        }
    }
    if (m_file->IsDrillLayer()) {
        const int n = DrillToolForFeature(d, f.symbol);
        f.dcode = n > 0 && n < (1 << 29) ? (unsigned)n : 0u;
    } else {
        // Codes outside 0 to 9990 are stored as 0 without a message.
        f.dcode = (d >= 0 && d <= 9990) ? (unsigned)d : 0u;
    }
    return true;
}

// Codes 0 to 3 are quarter turns and 4 to 7 the same turns mirrored; 8 and 9 take an explicit
// angle from the next field, 9 with mirroring. Code 6 gives 6 % 4 = 2, so 180000 and mirrored.
bool COdbFeatureParser::ReadOrientation(unsigned& rotation, bool& mirror, const char* missingAngle)
{
    int code = 0;
    if (!QInt(code)) {
        ParseError("Expected pad orientation is missing.");
        return false;
    }
    if (code < 0 || code > 9) {
        ParseError("Orient expected to be between 0 and 9.");
        return false;
    }
    if (code <= 7) {
        rotation = (unsigned)((code % 4) * 90000);
        mirror = code >= 4;
        return true;
    }
    int a = 0;
    if (!QAngle(a)) {
        ParseError(missingAngle);
        return false;
    }
    rotation = (unsigned)a;
    mirror = code == 9;
    return true;
}

// The file must already have a tool table; DrillToolForFeature creates it before calling here.
int COdbFeatureParser::FindOrAddToolBySize(int size)
{
    return m_file->GetDrillTools()->FindOrAddToolBySize(size, GetManager()->nextDrillTool);
}

// Tries the number in the record first, then falls back on the symbol: the size of a primitive, a
// tool with the symbol's D-code, the extents of a shape, and last a tool of size 0. The fallbacks
// by size may add a tool to the table.
int COdbFeatureParser::DrillToolForFeature(int dcode, pxdb::CAperture* symbol)
{
    CDrillTools* tools = m_file->GetDrillTools();
    if (!tools) {
        m_file->SetDrillTools(new CDrillTools);
        tools = m_file->GetDrillTools();
    }
    // The sum is made in long long so that a large code plus the offset cannot overflow before the
    // range test.
    const long long n = (long long)dcode + m_file->toolOffset;
    if (n >= 1 && n < tools->GetSlotCount() && tools->HasTool((int)n))
        return (int)n;
    if (!symbol) {
        ShowError("Surface feature found on Drill layer.", true);
        return (n >= 0 && n < (1 << 29)) ? (int)n : 0;
    }
    pxdb::CNamedEntity* g = symbol->GetEntity();
    if (g && g->GetClass() == pxdb::DBC_PRIMITIVE) {
        auto* p = static_cast<pxdb::CPrimitive*>(g);
        // The smaller side decides, and a height of 0 or less means that the width stands for
        // both: 60 by 40 gives 40, and 50 by 0 gives 50.
        return FindOrAddToolBySize(std::min(p->GetWidth(), p->GetHeight() > 0 ? p->GetHeight() : p->GetWidth()));
    }
    if (symbol->GetDCode() != 0)
        if (pxdb::CDrillTool* t = tools->FindToolByDCode(symbol->GetDCode()))
            return t->GetToolNumber();
    if (g && g->GetClass() == pxdb::DBC_SHAPE) {
        TRct<int> e;
        g->GetExtents(e);
        // Widened first, because the difference of two int coordinates may not fit in int; the
        // smaller side is then clamped to the int range.
        const long long w = (long long)e.x2 - e.x1, h = (long long)e.y2 - e.y1;
        const int size =
            (int)std::min<long long>(INT_MAX, std::max<long long>(0, std::min(std::llabs(w), std::llabs(h))));
        const int tool = FindOrAddToolBySize(size);
        ShowError(std::string("Graphic shape \"") + Text(g->GetName()) + "\" on drill layer \"" +
                      Text(m_file->GetLayerName()) + "\" converted to tool " + std::to_string(tool) + ".",
                  true);
        return tool;
    }
    return FindOrAddToolBySize(0);
}

void COdbFeatureParser::ReadSymbolDefinition(const char* word)
{
    const char* num = word + 1;
    char* end = nullptr;
    // Only digits may follow the mark, and at most seven of them, so strtol cannot overflow.
    if (!*num || std::strspn(num, "0123456789") != std::strlen(num) || std::strlen(num) > 7) {
        ParseError("Invalid symbol number.");
        return;
    }
    const long n = std::strtol(num, &end, 10);
    // This limit also bounds how far a single definition can make the table grow.
    if (n < 0 || n >= MAX_SYMBOLS) {
        ParseError("Invalid symbol number.");
        return;
    }
    // The first definition of a number wins. Testing before CreateSymbol avoids building an
    // aperture that would have no slot.
    if ((std::size_t)n < m_symbols.size() && m_symbols[(std::size_t)n]) {
        ParseError("Cardinal number of symbol already defined.");
        return;
    }
    pxdb::CAperture* a = CreateSymbol(*this);
    if (!a)
        return;
    // Numbers may come in any order; slots that are skipped hold null, which the lookups treat as
    // undefined.
    if ((std::size_t)n >= m_symbols.size())
        m_symbols.resize((std::size_t)n + 1, nullptr);
    m_symbols[(std::size_t)n] = a;
}

void COdbFeatureParser::ReadAttributeName(const char* word)
{
    const char* num = word + 1;
    // Nine digits at most always fit in an int, so atoi is given nothing it could overflow on.
    if (!*num || std::strspn(num, "0123456789") != std::strlen(num) || std::strlen(num) > 9) {
        ParseError("Invalid attribute number.");
        return;
    }
    const int n = std::atoi(num);
    STRID rest = 0;
    if (!GetLineToEnd(rest))
        return;
    const std::string name = Text(rest);
    // Only these two attributes matter to pads. Their numbers are kept for ReadPadAttributes to
    // match against, and a later definition of the same name replaces the number.
    if (name == ".pad_usage")
        m_padUsageAttr = n;
    else if (name == ".drill")
        m_drillAttr = n;
}

void COdbFeatureParser::ReadLineRecord()
{
    auto f = std::make_unique<CLineFeature>();
    TPt<double> raw;
    if (!QPoint(raw, f->start)) {
        ParseError("Failed to read start point.");
        return;
    }
    if (!QPoint(raw, f->end)) {
        ParseError("Failed to read end point.");
        return;
    }
    if (!ReadSymbolNumber(*f) || !ReadPolarity(*f))
        return;
    // For lines the D-code may be left out. It then stays 0, and on a drill layer no tool is
    // looked up or added.
    if (TokenAvail() && *GetCursor() != ';') {
        if (!ReadDCode(*f, true))
            return;
    } else {
        f->dcode = 0;
    }
    m_file->AddFeature(f.release());
}

// Walks the attribute pairs at the end of a pad record. With .pad_usage defined as number 2, the
// pair 2=3 sets padUsage to 3. A malformed pair ends the walk, but the pad is still kept.
void COdbFeatureParser::ReadPadAttributes(CPadFeature& pad)
{
    if (!IsAttributeData())
        return;
    pxdb::VARIABLE& t = CurrentToken();
    while (TokenAvail()) {
        bool eq = false;
        if (!NextToken(t, true, pxdb::VarType::Int, true, &eq))
            break;
        const int attr = (int)t.i;
        // An attribute without a value is passed over; otherwise the next attribute number would
        // be taken as its value.
        if (!eq)
            continue;
        // A value that is not a whole number is recorded as -1.
        int value = -1;
        if (!NextToken(t, false, pxdb::VarType::None, true, nullptr))
            break;
        if (t.type == pxdb::VarType::Int)
            value = (int)t.i;
        if (attr == m_padUsageAttr && m_padUsageAttr >= 0)
            pad.padUsage = value;
        else if (attr == m_drillAttr && m_drillAttr >= 0)
            pad.drill = value;
    }
}

void COdbFeatureParser::ReadPad()
{
    auto f = std::make_unique<CPadFeature>();
    TPt<double> raw;
    if (!QPoint(raw, f->loc)) {
        ParseError("Failed to read pad location.");
        return;
    }
    int sym = 0;
    if (!QInt(sym)) {
        ParseError("Expected symbol serial number not found.");
        return;
    }
    // A -1 in the symbol field announces that the actual symbol number and a factor follow. Both
    // are consumed here so that the polarity is the next token.
    if (sym == -1) {
        if (!QInt(sym)) {
            ParseError("Expected symbol serial number not found.");
            return;
        }
        double factor = 0;
        if (!QDouble(factor)) {
            ParseError("Expected symbol resize factor not found.");
            return;
        }
    }
    if (sym < 0 || sym >= (int)m_symbols.size() || !m_symbols[(std::size_t)sym]) {
        ParseError("Symbol serial number not defined.");
        return;
    }
    f->symbol = m_symbols[(std::size_t)sym];
    if (!ReadPolarity(*f) || !ReadDCode(*f, true))
        return;
    unsigned rot = 0;
    bool mir = false;
    if (!ReadOrientation(rot, mir, "Expected pad angle not found."))
        return;
    f->rotation = rot;
    f->mirror = mir ? 1 : 0;
    ReadPadAttributes(*f);
    m_file->AddFeature(f.release());
}

void COdbFeatureParser::ReadArc()
{
    TPt<double> rs, re, rc;
    TPt<int> s, e, c;
    if (!QPoint(rs, s)) {
        ParseError("Failed to read arc start point.");
        return;
    }
    if (!QPoint(re, e)) {
        ParseError("Failed to read arc end point.");
        return;
    }
    if (!QPoint(rc, c)) {
        ParseError("Failed to read arc center point.");
        return;
    }
    // Holds the shared fields until it is known whether the record becomes an arc or a line.
    CFeature common;
    if (!ReadSymbolNumber(common) || !ReadPolarity(common) || !ReadDCode(common, true))
        return;
    STRID w = 0;
    if (!QWord(w)) {
        ParseError("Expected cw/ccw flag is missing.");
        return;
    }
    const bool cw = Text(w)[0] == 'Y';
    // Only the raw values can tell the two cases apart. In millimetres, 1.000001 and 1.000002 both
    // scale to 100000 and make a dot, whereas ends written alike stay an arc whose start equals
    // its end.
    if (s == e && (rs.x != re.x || rs.y != re.y)) {
        // Ends written apart that meet in database units: a dot drawn with the symbol.
        auto l = std::make_unique<CLineFeature>();
        l->symbol = common.symbol;
        l->dcode = common.dcode;
        l->flags = common.flags;
        l->start = s;
        l->end = e;
        m_file->AddFeature(l.release());
        return;
    }
    auto a = std::make_unique<CArcFeature>();
    a->symbol = common.symbol;
    a->dcode = common.dcode;
    a->flags = common.flags;
    a->start = s;
    a->end = e;
    a->center = c;
    a->cw = cw ? 1 : 0;
    m_file->AddFeature(a.release());
}

void COdbFeatureParser::ReadText()
{
    auto f = std::make_unique<CTextFeature>();
    TPt<double> raw;
    if (!QPoint(raw, f->loc)) {
        ParseError("Failed to read text location.");
        return;
    }
    STRID font = 0;
    if (!QWord(font)) {
        ParseError("Expected font name is missing.");
        return;
    }
    if (!ReadPolarity(*f))
        return;
    unsigned rot = 0;
    bool mir = false;
    if (!ReadOrientation(rot, mir, "Expected text angle not found."))
        return;
    f->rotation = rot;
    f->mirror = mir ? 1 : 0;
    double x = 0, y = 0, wf = 0;
    if (!QDouble(x) || !QScaled(x, f->width)) {
        ParseError("Illegal text xsize encountered.");
        return;
    }
    if (!QDouble(y) || !QScaled(y, f->height)) {
        ParseError("Illegal text ysize encountered.");
        return;
    }
    // The width factor has a fixed scale of its own, whatever the file's units: 0.5 gives 15240.
    if (!QDouble(wf) || !RoundToInt(wf * 30480.0, f->strokeWidth)) {
        ParseError("Illegal text width factor encountered.");
        return;
    }
    STRID text = 0;
    if (!QWord(text)) {
        ParseError("Expected text string is missing.");
        return;
    }
    std::string t = Text(text);
    if (t.find("$$") != std::string::npos) {
        COdbManager* m = GetManager();
        char date1[32] = {}, date2[32] = {}, tm[32] = {};
        // The clock is read once, so all date and time fields in one text agree.
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(date1, sizeof date1, "%d/%m/%Y", &local);
        std::strftime(date2, sizeof date2, "%m/%d/%Y", &local);
        std::strftime(tm, sizeof tm, "%H-%M", &local);
        ReplaceAll(t, "$$JOB", Text(m->GetJobName()));
        ReplaceAll(t, "$$STEP", m->GetDomain() ? Text(m->GetDomain()->GetName()) : "");
        ReplaceAll(t, "$$LAYER", Text(m_file->GetLayerName()));
        // The longer names must be replaced before $$DATE, which is a prefix of both and would
        // leave "-DDMMYY" behind.
        ReplaceAll(t, "$$DATE-DDMMYY", date1);
        ReplaceAll(t, "$$DATE-MMDDYY", date2);
        ReplaceAll(t, "$$DATE", date2);
        ReplaceAll(t, "$$TIME", tm);
        // Job, step and layer names can make the text grow, so the expanded result is cut to 4096
        // bytes.
        if (t.size() > 4096)
            t.resize(4096);
    }
    f->text = StringId(t);
    m_file->AddFeature(f.release());
}

// Reads one outline, from the rest of its OB line through OE, and adds it to the surface. Sets
// stop when the caller must give up as well, at the end of the file or after too many errors.
// Unknown lines are reported and skipped.
bool COdbFeatureParser::ReadPolygon(CSurfaceFeature& s, bool& stop)
{
    COdbManager* m = GetManager();
    TPt<double> raw, prevRaw;
    TPt<int> start, prev;
    if (!QPoint(raw, start))
        ParseError("Failed to read surface poly starting point.");
    bool hole = false;
    STRID w = 0;
    if (TokenAvail() && QWord(w))
        hole = Text(w)[0] == 'H';
    else
        ParseError("Expected 'H' or 'I' surface poly type is missing. Defaulting to 'I'.", true);
    char name[32];
    std::snprintf(name, sizeof name, "poly_%lld", (long long)PolyCounter().Next());
    auto* poly = new pxdb::CPolygon(StringId(name));
    SetPolyBool(poly, pxdb::PropId::Cutout, hole);
    poly->AddCorner(new pxdb::CPolyCrn(start));
    prev = start;
    prevRaw = raw;
    for (;;) {
        if (ReadLine() == LS_EOF) {
            ParseError("End-Of-File reached before End-Of-Poly (OE) code.");
            // The surface does not own the outline until OE, so every early exit has to free it
            // here.
            DeletePolygon(poly);
            stop = true;
            return false;
        }
        if (m->errorCount > 99) {
            ShowError("Massive errors. Translation aborted.", false);
            DeletePolygon(poly);
            stop = true;
            return false;
        }
        STRID k = 0;
        if (!GetWord(k, true)) {
            ParseError("Unrecognized surface poly data.");
            continue;
        }
        if (k == m_kw.OS) {
            TPt<double> r;
            TPt<int> p;
            if (!QPoint(r, p))
                ParseError("Failed to read poly corner.");
            poly->AddCorner(new pxdb::CPolyCrn(p));
            prev = p;
            prevRaw = r;
        } else if (k == m_kw.OC) {
            TPt<double> re, rc;
            TPt<int> e, c;
            // A broken arc is dropped whole and prev is left alone, so the next segment starts
            // from the last accepted corner.
            if (!QPoint(re, e)) {
                ParseError("Failed to read poly arc endpoint.");
                continue;
            }
            if (!QPoint(rc, c)) {
                ParseError("Failed to read poly arc center point.");
                continue;
            }
            // Clockwise is the default, kept when the flag is missing or is neither 'Y' nor 'N'.
            bool cw = true;
            STRID d = 0;
            if (!QWord(d))
                ParseError("Expected cw/ccw field is missing from arc.");
            else if (Text(d)[0] == 'N' && Text(d)[1] == 0)
                cw = false;
            else if (!(Text(d)[0] == 'Y' && Text(d)[1] == 0))
                ParseError("Expected 'Y' or 'N' for cw/ccw field is missing.");
            const bool same = e == prev;
            // Ends that differ as written but meet after scaling are a tiny arc, not a full turn,
            // and become a plain corner.
            if (same && (re.x != prevRaw.x || re.y != prevRaw.y)) {
                poly->AddCorner(new pxdb::CPolyCrn(e));
            } else {
                const int ap = DirectionAngle((double)prev.x - c.x, (double)prev.y - c.y);
                const int ae = DirectionAngle((double)e.x - c.x, (double)e.y - c.y);
                // The sweep is measured in the arc's direction and brought to 0 or more.
                // Counter-clockwise from 270000 to 0 gives -270000, then 90000.
                int sweep = cw ? ap - ae : ae - ap;
                if (sweep < 0)
                    sweep += 360000;
                // Ends written alike mean a full circle, which the subtraction alone would show as
                // no sweep at all.
                if (sweep == 0 && same)
                    sweep = 360000;
                // An arc is stored as a centre corner followed by its end corner. With no sweep
                // the centre is left out, and the end is joined by a straight edge.
                if (sweep != 0)
                    poly->AddCorner(new pxdb::CPolyCrn(c, true, cw));
                poly->AddCorner(new pxdb::CPolyCrn(e));
            }
            prev = e;
            prevRaw = re;
        } else if (k == m_kw.OE) {
            // The outline is marked closed and handed over; from here the surface's destructor
            // frees it.
            SetPolyBool(poly, pxdb::PropId::Closed, true);
            s.polygons.AddTail(poly);
            return true;
        } else {
            ParseError("Unrecognized surface poly data.");
        }
    }
}

// Collects outlines until SE. Returns false if the file ends or errors pile up first, but the
// outlines finished by then are still ordered and added as a surface.
bool COdbFeatureParser::ReadSurface()
{
    COdbManager* m = GetManager();
    auto f = std::make_unique<CSurfaceFeature>();
    if (!ReadPolarity(*f))
        return true;
    int d = 0;
    if (!QInt(d)) {
        ParseError("Illegal d-code encountered.");
        return true;
    }
    if (m_file->IsDrillLayer()) {
        // A surface has no symbol to take a size from, so the tool number is just the code plus
        // the offset; a tool missing from the table is reported and none is created.
        const long long n = (long long)d + m_file->toolOffset;
        CDrillTools* tools = m_file->GetDrillTools();
        if (!tools || !tools->HasTool(n > INT_MAX || n < 0 ? 0 : (int)n))
            ShowError("Surface feature found on Drill layer.", true);
        f->dcode = (n >= 0 && n < (1 << 29)) ? (unsigned)n : 0u;
    } else {
        f->dcode = (d >= 0 && d <= 9990) ? (unsigned)d : 0u;
    }
    for (;;) {
        if (ReadLine() == LS_EOF) {
            ParseError("End-Of-File reached before End-Of-Surface (SE) code.");
            break;
        }
        if (m->errorCount > 99) {
            ShowError("Massive errors. Translation aborted.", false);
            break;
        }
        STRID k = 0;
        if (!GetWord(k, true)) {
            ParseError("Unrecognized surface data.");
            continue;
        }
        if (k == m_kw.OB) {
            bool stop = false;
            ReadPolygon(*f, stop);
            if (stop)
                break;
        } else if (k == m_kw.SE) {
            f->OrderPolygons(false);
            m_file->AddFeature(f.release());
            return true;
        } else {
            ParseError("Unrecognized surface data.");
        }
    }
    f->OrderPolygons(false);
    m_file->AddFeature(f.release());
    return false;
}

bool COdbFeatureParser::ReadFeatures()
{
    COdbManager* m = GetManager();
    // Comma mode belongs to the parser's state, so the caller's setting is saved here and put back
    // after the loop. Leave the loop with break, not return, to keep that true.
    const bool saved = GetCommaMode();
    SetCommaMode(true);
    bool result = true;
    while (ReadLine() != LS_EOF) {
        if (m->errorCount >= COdbManager::MAX_ERRORS) {
            ShowError("Massive errors. Translation aborted.", false);
            result = false;
            break;
        }
        const char* c = GetCursor();
        if (*c == ';')
            continue;
        bool keyValue = false;
        // Only the first word is searched for '=', so that a pair such as UNITS=MM is split into
        // key and value while an '=' further along the line has no effect.
        for (const char* p = c; *p && *p != ' ' && *p != '\t'; ++p)
            if (*p == '=') {
                keyValue = true;
                break;
            }
        STRID first = 0, value = 0;
        if (keyValue) {
            if (!GetFieldName(first)) {
                ParseError("Lex error.");
                continue;
            }
            GetWord(value, true);
        } else if (!GetWord(first, true)) {
            ParseError("Lex error.");
            continue;
        }
        const char* w = Text(first);
        // The F line, like the ID line below, is accepted without being used, which keeps it from
        // being reported as unrecognized.
        if (first == m_kw.F) {
        } else if (first == m_kw.U && !keyValue) {
            STRID u = 0;
            if (!GetWord(u, true))
                ParseError("Expected units value is missing.");
            else
                SetUnits(strcasecmp(Text(u), "MM") == 0 ? FU_MM : FU_INCH);
        } else if (first == m_kw.UNITS && keyValue) {
            SetUnits(Is(value, "MM") ? FU_MM : FU_INCH);
        } else if (first == m_kw.ID && keyValue) {
        } else if (first == m_kw.L) {
            ReadLineRecord();
        } else if (first == m_kw.P) {
            ReadPad();
        } else if (first == m_kw.A) {
            ReadArc();
        } else if (first == m_kw.S) {
            // Reads further lines itself up to SE, so this loop goes on with the line after the
            // surface.
            ReadSurface();
        } else if (first == m_kw.T) {
            ReadText();
        } else if (w[0] == '$') {
            ReadSymbolDefinition(w);
        } else if (w[0] == '@') {
            ReadAttributeName(w);
        } else if (w[0] == '&') {
            // Attribute texts are only checked for a well-formed number; nothing from the line is
            // stored.
            if (!w[1] || std::strspn(w + 1, "0123456789") != std::strlen(w + 1))
                ParseError("Invalid attribute text number.");
        } else {
            ParseError("Unrecognized data.");
        }
    }
    SetCommaMode(saved);
    return result;
}

}  // namespace quenby
