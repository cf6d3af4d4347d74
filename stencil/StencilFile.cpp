/*
 * Keeps stencil shapes and their match criteria in a line-based text file and turns both to and
 * from design objects. Reading goes from Read or ReadText through ReadLines, which hands shape
 * records to ParseShapeRecord and match blocks to ReadMatch; writing goes from Save through Write
 * and FormatText. A criterion points at its shape by position in the shape list, and its items
 * point into its own aperture list the same way, so shapes are read before the criteria that use
 * them and positions are kept in step on removal. CFieldReader splits the lines for the parsers.
 */
#include "stencil/StencilFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/Units.h"
#include "core/Log.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PolyItem.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"
#include "stencil/StencilSettings.h"

namespace {

// Bounds of what a file may announce; a record beyond them is refused.
constexpr long kMaxBlockCount = 100000;
// Checked before the first corner is read, so that a damaged count cannot drive a long loop. It is
// larger than the block limit because a single contour may hold very many corners.
constexpr long kMaxContourCorners = 1000000;

void LogRefused(const std::string& what)
{
    LogMessage(LOG_WARNING, "Stencil information file: " + what);
}

std::string TrimBlanks(std::string_view s)
{
    // Works inwards from both ends and keeps blanks in the middle; a text of nothing but blanks
    // comes out empty, because b stops at a.
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\n' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\n' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

std::string Hex(std::int32_t v)
{
    char buf[16];
    // The cast writes a negative number as its 32-bit pattern, -1 as ffffffff, which Hex32 turns
    // back into -1. Eight digits and the terminator fit the buffer.
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(v));
    return buf;
}

// Whitespace-separated fields read in order, as a scanf would: the first one that does not read
// ends the reading.
class CFieldReader {
public:
    // Holds a view, so the text must outlive the reader.
    explicit CFieldReader(std::string_view text) : m_text(text) {}
    // Number of fields read so far; ParseOldShapeRecord uses it to tell which trailing fields a
    // short record holds.
    int Count() const { return m_count; }
    bool Ok() const { return m_ok; }
    // What follows the fields read so far, inner blanks included, so a name or parameter text at
    // the end of a line may have several words. A field that failed has already been passed, so
    // this is of use only while Ok holds.
    std::string_view Rest()
    {
        SkipBlanks();
        return m_text.substr(m_pos);
    }
    bool Word(std::string& out)
    {
        std::string_view t;
        if (!Next(t)) return false;
        out.assign(t);
        return Took();
    }
    bool Dec(std::int32_t& out)
    {
        std::string_view t;
        if (!Next(t)) return false;
        long long v = 0;
        const char* b = t.data();
        const char* e = t.data() + t.size();
        // from_chars takes no plus sign, so one is skipped. The whole field must be used up: 12
        // and +12 read as 12, while 12a fails, as does a value outside 32 bits. On failure out
        // keeps its old value, which the shape record parsers rely on.
        if (*b == '+') ++b;
        auto [p, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || p != e || v < INT32_MIN || v > INT32_MAX) return Fail();
        out = static_cast<std::int32_t>(v);
        return Took();
    }
    bool Hex32(std::int32_t& out)
    {
        std::uint64_t v = 0;
        if (!HexAny(v, 8)) return false;
        // Goes through the unsigned type, so that ffffffff comes back as -1 instead of being out
        // of range.
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    bool Hex64(std::uint64_t& out) { return HexAny(out, 16); }
    bool Real(double& out)
    {
        std::string_view t;
        if (!Next(t)) return false;
        double v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // from_chars also reads inf and nan; they are refused because they would spread through
        // later size calculations.
        if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return Fail();
        out = v;
        return Took();
    }

private:
    bool HexAny(std::uint64_t& out, std::size_t digits)
    {
        std::string_view t;
        if (!Next(t)) return false;
        // The 0x prefix is optional; a lone 0x keeps its two characters and then fails at the x.
        // The digit limit counts leading zeros too, so nine digits are refused for a 32-bit field
        // even when the first is 0.
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
        if (t.empty() || t.size() > digits) return Fail();
        std::uint64_t v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
        if (ec != std::errc() || p != t.data() + t.size()) return Fail();
        out = v;
        return Took();
    }
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }
    bool Next(std::string_view& t)
    {
        // A failure lasts: once a field has failed, later reads return false at once, so the count
        // stays at the number of leading fields that read.
        if (!m_ok) return false;
        SkipBlanks();
        const std::size_t a = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != ' ' && m_text[m_pos] != '\t') ++m_pos;
        if (a == m_pos) return Fail();
        t = m_text.substr(a, m_pos - a);
        return true;
    }
    bool Fail() { return m_ok = false; }
    bool Took()
    {
        ++m_count;
        return true;
    }
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_count = 0;
    bool m_ok = true;
};

CStencilConversionSettings& ConversionSettings()
{
    static CSessionValue<CStencilConversionSettings> v(SessionTier::Domain, "stencil.conversionSettings");
    return *v;
}

}  // namespace

CStencilConversionSettings& GetStencilConversionSettings() { return ConversionSettings(); }

CStencilFile& GetMacroStencilFile()
{
    static CSessionValue<CStencilFile> v(SessionTier::Domain, "stencil.macroFile");
    return *v;
}

bool CStencilConversionSettings::ApplyNamedShape(CStencilFile& file, std::string_view shapeName)
{
    // Read replaces the contents of file even if the name is not found afterwards. The settings'
    // own shape changes only after a match, since the search fills a local.
    if (!file.Read(ResolveStencilInfoPath(filePath))) return false;
    CStencilShape found;
    if (!file.FindShape(shapeName, &found)) return false;
    shape = found;
    return true;
}

std::string DefaultStencilInfoPath()
{
    std::string folder = ApplicationDataFolder();
    // An empty folder gives the bare file name, which is a relative path; otherwise exactly one
    // slash is added if the folder does not end with one.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "StencilInfo.ini";
}

std::string ResolveStencilInfoPath(const std::string& path)
{
    // The given path wins, then the one in the settings, then the default. The default is stored
    // in the settings, so later calls stop at the second step and stay with the same file until
    // the settings change.
    if (!path.empty()) return path;
    CStencilConversionSettings& settings = ConversionSettings();
    if (!settings.filePath.empty()) return settings.filePath;
    const std::string def = DefaultStencilInfoPath();
    settings.SetFilePath(def.c_str());
    return def;
}

bool LoadStencilInfoFile(CStencilFile& file, const std::string& path)
{
    return file.Read(ResolveStencilInfoPath(path));
}

// ---- aperture records

std::string CStencilAperture::Format() const
{
    // Sizes are hexadecimal and the rotation decimal: a size of 100 is written as 64. shapeName
    // and padKind have to be single words, as Parse splits at blanks; parameters come last because
    // they may contain some.
    return shapeName + " " + Hex(sizeX) + " " + Hex(sizeY) + " " + padKind + " " + std::to_string(rotation) + " " +
           parameters + "\n";
}

bool CStencilAperture::Parse(std::string_view text)
{
    CFieldReader r(text);
    // Filled as a local and moved over at the end, so a line that does not read leaves this
    // aperture as it was.
    CStencilAperture a;
    if (!r.Word(a.shapeName) || !r.Hex32(a.sizeX) || !r.Hex32(a.sizeY) || !r.Word(a.padKind) || !r.Dec(a.rotation))
        return false;
    a.parameters = std::string(r.Rest());
    *this = std::move(a);
    return true;
}

int CStencilAperture::CreateAperture(int* definitionOut) const
{
    CApertureList* list = GetDesignApertureList();
    if (!list) return -1;
    int shape = list->ShapeTypeFromName(shapeName.c_str());
    int definition = -1;
    // An unknown name is treated like the custom type: it has to be a definition in the design.
    // definitionOut is set before the failure return and holds -1 for a standard shape or when
    // nothing was found.
    if (shape == ApShapeCustom || shape < 0) {
        definition = list->FindCustomAp(shapeName);
        shape = definition >= 0 ? ApShapeCustom : -1;
    }
    if (definitionOut) *definitionOut = definition;
    if (shape < 0) return -1;
    int type = CApertureList::TypeFromName(padKind);
    // An unknown pad kind falls back to type 0 and does not stop the aperture from being made.
    if (type < 0) type = 0;
    const int d = list->NewAperture(shape, sizeX, sizeY, type, definition);
    if (d < 0) return -1;
    if (CAperture* ap = list->GetAperture(d); ap && !parameters.empty()) ap->SetSizeText(parameters);
    return d;
}

int CStencilAperture::CreateHiddenAperture(const CStencilMatchCriteria& criteria) const
{
    CApertureList* list = GetDesignApertureList();
    if (!list) return -1;
    int shape = list->ShapeTypeFromName(shapeName.c_str());
    int definition = -1;
    if (shape < 0 || shape == ApShapeCustom) {
        // The criterion's own definition wins over one of the same name in the design, since the
        // two may differ; it is added to the design's list and flagged hidden. The design is
        // searched only when the criterion has none with a graphic.
        if (const CCustomAp* own = criteria.FindCustomAp(shapeName); own && own->graphic) {
            definition = list->AddCustomAp(shapeName, *own->graphic);
            if (CCustomAp* added = definition >= 0 ? list->GetCustomApAt(definition) : nullptr)
                added->flags |= CCustomAp::FLAG_HIDDEN;
        } else {
            definition = list->FindCustomAp(shapeName);
        }
        shape = definition >= 0 ? ApShapeCustom : -1;
    }
    if (shape < 0) return -1;
    std::unique_ptr<CAperture> ap(list->CreateAperture(shape, sizeX, sizeY, ApTypeSMT, definition));
    if (!ap) return -1;
    if (!parameters.empty()) ap->SetSizeText(parameters);
    return list->FindOrAddHidden(*ap, true, false);
}

std::string CStencilAperture::DescribeFlash() const
{
    return "F " + FormatCoord(sizeX) + " x " + FormatCoord(sizeY);
}

std::string CStencilAperture::DescribeDraw(TPt<int> end, TPt<int> start) const
{
    // Box around the stroke: the distance between the ends plus the aperture's size, so a draw
    // from x = 0 to 100 with size 20 is 120 wide. It is taken in 64 bits, because the ends may lie
    // further apart than an int can hold, and clamped on the way back.
    const long long w = std::llabs(static_cast<long long>(end.x) - start.x) + sizeX;
    const long long h = std::llabs(static_cast<long long>(end.y) - start.y) + sizeY;
    return "D " + FormatCoord(static_cast<int>(std::clamp<long long>(w, INT32_MIN, INT32_MAX))) + " x " +
           FormatCoord(static_cast<int>(std::clamp<long long>(h, INT32_MIN, INT32_MAX)));
}

// ---- match criteria

CStencilMatchCriteria::CStencilMatchCriteria(const CStencilMatchCriteria& o) { *this = o; }

CStencilMatchCriteria& CStencilMatchCriteria::operator=(const CStencilMatchCriteria& o)
{
    // Without this test Clear would delete what is about to be copied. The copy is deep, because
    // this object owns its definitions and items. index is not taken over; the list that holds the
    // criterion sets it.
    if (this == &o) return *this;
    Clear();
    for (const CCustomAp* c : o.customs) customs.push_back(new CCustomAp(*c));
    apertures = o.apertures;
    for (const auto& item : o.items) items.emplace_back(item->Clone());
    shapeIndex = o.shapeIndex;
    name = o.name;
    return *this;
}

CStencilMatchCriteria::~CStencilMatchCriteria() { Clear(); }

void CStencilMatchCriteria::Clear()
{
    // Frees the definitions this object owns, so pointers got from FindCustomAp dangle afterwards.
    // shapeIndex and name stay as they were.
    for (CCustomAp* c : customs) delete c;
    customs.clear();
    apertures.clear();
    items.clear();
}

CCustomAp* CStencilMatchCriteria::FindCustomAp(std::string_view n) const
{
    for (CCustomAp* c : customs)
        if (c->name == n) return c;
    return nullptr;
}

bool CStencilMatchCriteria::IsEqual(const CStencilMatchCriteria& o) const
{
    if (shapeIndex != o.shapeIndex || name != o.name) return false;
    if (customs.size() != o.customs.size() || apertures.size() != o.apertures.size() || items.size() != o.items.size())
        return false;
    for (std::size_t i = 0; i < customs.size(); ++i)
        if (customs[i] != o.customs[i]) return false;
    if (apertures != o.apertures) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CDbItem& a = *items[i];
        const CDbItem& b = *o.items[i];
        if (a.GetType() != b.GetType() || a.GetDCodeValue() != b.GetDCodeValue()) return false;
        const TRct<int> ea = a.GetExtents(), eb = b.GetExtents();
        if (ea.Width() != eb.Width() || ea.Height() != eb.Height()) return false;
    }
    // Positions are compared as distances between neighbouring items in the list, cut to whole
    // units, so a pattern moved as a whole still passes this test. The order of the items counts:
    // the same pads listed differently can give other distances.
    for (std::size_t i = 1; i < items.size(); ++i) {
        auto dist = [](const CDbItem& p, const CDbItem& q) {
            const double dx = static_cast<double>(p.GetLocation().x) - q.GetLocation().x;
            const double dy = static_cast<double>(p.GetLocation().y) - q.GetLocation().y;
            return static_cast<long long>(std::sqrt(dx * dx + dy * dy));
        };
        if (dist(*items[i - 1], *items[i]) != dist(*o.items[i - 1], *o.items[i])) return false;
    }
    return true;
}

// ---- the file

CStencilFile::CStencilFile(const CStencilFile& o)
    : shapes(o.shapes), criteria(o.criteria), shapesRead(o.shapesRead), criteriaRead(o.criteriaRead), m_path(o.m_path)
{}

CStencilFile& CStencilFile::operator=(const CStencilFile& o)
{
    // Takes over shapes and criteria, while m_path and the read counts keep their values. The
    // criteria are numbered anew because copying a criterion does not carry its index along.
    if (this == &o) return *this;
    shapes = o.shapes;
    criteria = o.criteria;
    for (std::size_t i = 0; i < criteria.size(); ++i) criteria[i].index = static_cast<std::int32_t>(i);
    return *this;
}

CStencilFile::~CStencilFile() = default;

bool CStencilFile::FindShape(std::string_view n, CStencilShape* out, int* index) const
{
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        // An id without text gives a null pointer, and such a shape is passed over. The first
        // match wins; out and index may be null when the caller does not want them.
        const char* s = StringPtr(shapes[i].name);
        if (s && n == s) {
            if (out) *out = shapes[i];
            if (index) *index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool CStencilFile::AddOrReplaceShape(const CStencilShape& shape)
{
    for (CStencilShape& s : shapes)
        if (s.name == shape.name) {
            // Replaced in place, so the shape keeps its position and the criteria pointing at it
            // stay valid. The result is true for replaced and false for added.
            s = shape;
            return true;
        }
    shapes.push_back(shape);
    return false;
}

void CStencilFile::RemoveShape(int index)
{
    if (index < 0 || index >= static_cast<int>(shapes.size())) return;
    shapes.erase(shapes.begin() + index);
    // The criteria of the removed shape go with it, and those pointing further down the list move
    // up by one: after shape 2 is removed, a shapeIndex of 5 becomes 4. Otherwise they would point
    // at the wrong shape.
    criteria.erase(std::remove_if(criteria.begin(), criteria.end(),
                                  [&](const CStencilMatchCriteria& c) { return c.shapeIndex == index; }),
                   criteria.end());
    for (std::size_t i = 0; i < criteria.size(); ++i) {
        if (criteria[i].shapeIndex > index) --criteria[i].shapeIndex;
        criteria[i].index = static_cast<std::int32_t>(i);
    }
}

std::string CStencilFile::MakeUniqueShapeName(const std::string& n, bool forceNumber) const
{
    if (!forceNumber && !FindShape(n)) return n;
    // The first repeat is numbered 2: with Pad taken, Pad2 is tried next. forceNumber starts at
    // Pad1 even when Pad is free. If no number is free the plain name comes back, so the result is
    // then not unique.
    for (int k = forceNumber ? 1 : 2; k < 1000000; ++k) {
        const std::string candidate = n + std::to_string(k);
        if (!FindShape(candidate)) return candidate;
    }
    return n;
}

void CStencilFile::AddMatchCriteria(const CStencilMatchCriteria& c)
{
    // A criterion equal to a stored one is dropped without notice; otherwise a copy is stored and
    // its position becomes its index.
    for (const CStencilMatchCriteria& o : criteria)
        if (o.IsEqual(c)) return;
    criteria.push_back(c);
    criteria.back().index = static_cast<std::int32_t>(criteria.size() - 1);
}

int CStencilFile::FindMatchCriteriaForShape(int shapeIndex) const
{
    for (std::size_t i = 0; i < criteria.size(); ++i)
        if (criteria[i].shapeIndex == shapeIndex) return static_cast<int>(i);
    return -1;
}

void CStencilFile::RemoveMatchCriteria(int index)
{
    if (index < 0 || index >= static_cast<int>(criteria.size())) return;
    criteria.erase(criteria.begin() + index);
    for (std::size_t i = 0; i < criteria.size(); ++i) criteria[i].index = static_cast<std::int32_t>(i);
}

void CStencilFile::RemoveAllMatchCriteria() { criteria.clear(); }

std::string CStencilFile::MakeUniqueCustomApName(const CStencilMatchCriteria& c, const std::string& n) const
{
    // Looks in the criterion being built as well as in the stored ones, because the former is not
    // in the list yet. With Dot taken, Dot_1 is tried next.
    auto taken = [&](const std::string& candidate) {
        if (c.FindCustomAp(candidate)) return true;
        for (const CStencilMatchCriteria& o : criteria)
            if (o.FindCustomAp(candidate)) return true;
        return false;
    };
    if (!taken(n)) return n;
    for (int k = 1; k < 1000000; ++k) {
        const std::string candidate = n + "_" + std::to_string(k);
        if (!taken(candidate)) return candidate;
    }
    return n;
}

bool CStencilFile::AddMatchCriteriaFromLayer(int shapeIndex, CLayer& layer, const std::string& n)
{
    CApertureList* list = GetDesignApertureList();
    if (!list) return false;
    std::vector<int> dcodes, definitions;
    auto gerber = [](const CDbItem* item) { return item && item->IsGerber(); };
    // First pass: collects the D-codes and custom definitions in use, once each and in order of
    // appearance. Positions in these lists become the numbers used in the criterion, so both must
    // be complete before the second pass.
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        if (!gerber(item)) continue;
        const int d = item->GetDCodeValue();
        if (std::find(dcodes.begin(), dcodes.end(), d) == dcodes.end()) dcodes.push_back(d);
        const auto* custom = dynamic_cast<const CApCustom*>(list->GetAt(d));
        if (custom && std::find(definitions.begin(), definitions.end(), custom->GetDefinitionIndex()) ==
                          definitions.end())
            definitions.push_back(custom->GetDefinitionIndex());
    }
    CStencilMatchCriteria c;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        const CCustomAp* def = list->GetCustomApAt(definitions[i]);
        // A definition that cannot be found is replaced by an empty one, so that the number in
        // StencilCustom3 still means the third entry of definitions.
        auto* copy = def ? new CCustomAp(*def) : new CCustomAp();
        copy->name = "StencilCustom" + std::to_string(i + 1);
        c.customs.push_back(copy);
    }
    for (int d : dcodes) {
        CAperture* ap = list->GetAt(d);
        CStencilAperture a;
        if (ap) {
            a.shapeName = CApertureList::ShapeName(ap->GetShapeType());
            if (const auto* custom = dynamic_cast<const CApCustom*>(ap)) {
                const auto at = std::find(definitions.begin(), definitions.end(), custom->GetDefinitionIndex());
                // The name ties the aperture to the copy made above: position 0 in definitions is
                // StencilCustom1.
                if (at != definitions.end()) a.shapeName = "StencilCustom" + std::to_string(at - definitions.begin() + 1);
            }
            a.sizeX = ap->GetWidth();
            a.sizeY = ap->GetHeight();
            a.padKind = CApertureList::TypeName(ap->GetType());
            a.rotation = ap->GetRotation();
            a.parameters = ap->GetSizeText(false, false);
        }
        // Added even when the D-code has no aperture, because the items point into this list by
        // position and a gap would shift the later ones.
        c.apertures.push_back(std::move(a));
    }
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext()) {
        if (!gerber(item)) continue;
        std::unique_ptr<CDbItem> copy(item->Clone());
        const auto at = std::find(dcodes.begin(), dcodes.end(), item->GetDCodeValue());
        // The D-code turns into a position in the aperture list: items with D-codes 15, 12 and 15
        // are stored with 0, 1 and 0. The change is made on the clone, so the layer keeps its own
        // numbers.
        if (auto* g = dynamic_cast<CDbGerber*>(copy.get())) g->SetDCode(static_cast<int>(at - dcodes.begin()));
        c.items.push_back(std::move(copy));
    }
    c.shapeIndex = shapeIndex;
    c.name = n;
    AddMatchCriteria(c);
    return true;
}

// ---- writing

void CStencilFile::WriteItem(const CDbItem& item, std::string& out)
{
    const int a = item.GetDCodeValue();
    char buf[256];
    switch (item.GetType()) {
    case ITEM_FLASH: {
        const TPt<int> p = item.GetLocation();
        // The aperture number is decimal and the coordinates are hexadecimal, a negative one as
        // its 32-bit pattern; ReadItem depends on this order and these bases.
        std::snprintf(buf, sizeof buf, "flash %d %x %x\n", a, static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
        out += buf;
        break;
    }
    case ITEM_DRAW: {
        const auto& d = static_cast<const CDbDraw&>(item);
        std::snprintf(buf, sizeof buf, "draw %d %x %x %x %x\n", a, static_cast<unsigned>(d.GetStart().x),
                      static_cast<unsigned>(d.GetStart().y), static_cast<unsigned>(d.GetEnd().x),
                      static_cast<unsigned>(d.GetEnd().y));
        out += buf;
        break;
    }
    case ITEM_ARC: {
        const auto& c = static_cast<const CDbArc&>(item);
        std::snprintf(buf, sizeof buf, "arc %d %x %x %x %x %x %x %x %s\n", a, static_cast<unsigned>(c.GetStart().x),
                      static_cast<unsigned>(c.GetStart().y), static_cast<unsigned>(c.GetCentre().x),
                      static_cast<unsigned>(c.GetCentre().y), static_cast<unsigned>(c.GetEnd().x),
                      static_cast<unsigned>(c.GetEnd().y), static_cast<unsigned>(c.GetRadius()),
                      c.IsClockwise() ? "Y" : "N");
        out += buf;
        break;
    }
    case ITEM_POLY: {
        const auto& p = static_cast<const CDbPoly&>(item);
        if (!p.GetOutline()) break;
        std::snprintf(buf, sizeof buf, "poly %d %d\n", a, p.GetVoidCount());
        out += buf;
        // Writes a header with the corner count and the closed and void marks, then one line per
        // corner: x, y and N, or for an arc centre Y and Y or N for clockwise. ReadItem expects
        // the outline first and the voids after it.
        auto contour = [&](const CPolygon& poly, bool isVoid) {
            std::snprintf(buf, sizeof buf, "%u %d %d\n", static_cast<unsigned>(poly.GetCount()), poly.IsClosed() ? 1 : 0,
                          isVoid ? 1 : 0);
            out += buf;
            for (const CPolyCrn& c : poly.GetCrns()) {
                std::snprintf(buf, sizeof buf, "%x %x%s\n", static_cast<unsigned>(c.Loc().x),
                              static_cast<unsigned>(c.Loc().y), c.IsArc() ? (c.IsCW() ? " Y Y" : " Y N") : " N");
                out += buf;
            }
        };
        contour(*p.GetOutline(), false);
        if (p.GetVoids())
            for (const auto& v : *p.GetVoids()) contour(*v, true);
        break;
    }
    default: break;
    }
}

std::string CStencilFile::FormatText(const std::vector<int>& criteriaIndexes) const
{
    std::string out;
    // All shapes are written, whichever criteria were asked for, so the positions stored in the
    // criteria stay right. They come first because ReadMatch refuses a shape position that has not
    // been read yet.
    for (const CStencilShape& s : shapes) {
        const char* n = StringPtr(s.name);
        out += "shape2 ";
        out += n ? n : "";
        out += "\n";
        out += FormatShapeRecord(s);
    }
    for (int i : criteriaIndexes) {
        if (i < 0 || i >= static_cast<int>(criteria.size())) continue;
        const CStencilMatchCriteria& c = criteria[i];
        int items = 0;
        for (const auto& item : c.items) {
            const int t = item->GetType();
            // Counts just the four types for which WriteItem has a line. If the header counted
            // others too, ReadMatch would take the lines of the next record for items.
            if (t == ITEM_FLASH || t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY) ++items;
        }
        out += "match " + std::to_string(c.shapeIndex) + " " + std::to_string(c.customs.size()) + " " +
               std::to_string(c.apertures.size()) + " " + std::to_string(items) + " " + c.name + "\n";
        for (const CCustomAp* def : c.customs) {
            std::string text;
            def->Write(text, "");
            // The file's lines end with a line feed alone.
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            out += text;
        }
        for (const CStencilAperture& a : c.apertures) out += a.Format();
        for (const auto& item : c.items) WriteItem(*item, out);
    }
    return out;
}

bool CStencilFile::Write(const std::string& path, const std::vector<int>& criteriaIndexes)
{
    CAtomicFile file;
    // The text is complete before the file is opened. The first of Open, Write and Commit to fail
    // ends the work; the failure is logged with the file's own error text and shown to the user,
    // with a very long path cut to fit msg.
    const std::string text = FormatText(criteriaIndexes);
    if (!file.Open(path) || !file.Write(text) || !file.Commit()) {
        char msg[600];
        std::snprintf(msg, sizeof msg, "Could not create '%s' file", path.c_str());
        LogMessage(LOG_ERROR, msg + (file.Error().empty() ? std::string() : ": " + file.Error()));
        UiPort().ShowMessage(MsgOk | MsgIconError, "Error", msg);
        return false;
    }
    return true;
}

bool CStencilFile::Save(const std::string& path)
{
    std::vector<int> all(criteria.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    return Write(ResolveStencilInfoPath(path), all);
}

// ---- reading

bool CStencilFile::Read(const std::string& path)
{
    // Emptied before the file is opened, so a path that does not open leaves no shapes, no
    // criteria and an empty m_path.
    shapesRead = criteriaRead = 0;
    m_path.clear();
    shapes.clear();
    criteria.clear();
    std::optional<CApTextFile> file = CApTextFile::Open(path);
    if (!file) return false;
    m_path = path;
    return ReadLines(*file);
}

bool CStencilFile::ReadText(std::string text, const std::string& path)
{
    shapesRead = criteriaRead = 0;
    shapes.clear();
    criteria.clear();
    // The path is only recorded here and not opened; the text goes through the same ReadLines as a
    // file.
    m_path = path;
    CApTextFile file(std::move(text));
    return ReadLines(file);
}

bool CStencilFile::ReadLines(CApLineSource& src)
{
    std::string line;
    while (src.ReadLine(line)) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.compare(0, 5, "shape") == 0) {
            const char v = line.size() > 5 ? line[5] : '\0';
            // In shape1 and shape2 the version is the sixth character and the name begins at
            // offset 7; other headers count as version 0 with the name at offset 6.
            const int version = v == '1' ? 1 : v == '2' ? 2 : 0;
            const std::size_t from = version ? 7 : 6;
            const std::string raw = line.size() > from ? TrimBlanks(std::string_view(line).substr(from)) : "";
            CStencilShape shape;
            // A repeated name gets a number, so that AddOrReplaceShape appends instead of
            // replacing and the second shape has a position of its own: two shapes called Pad
            // become Pad and Pad2.
            shape.name = StringId(MakeUniqueShapeName(raw, false));
            std::string record;
            if (!src.ReadLine(record)) break;
            while (!record.empty() && (record.back() == '\n' || record.back() == '\r')) record.pop_back();
            if (!ParseShapeRecord(shape, version, record, nullptr)) {
                LogRefused("the record of shape \"" + raw + "\" holds no numbers");
                continue;
            }
            AddOrReplaceShape(shape);
            ++shapesRead;
        } else if (line.compare(0, 5, "match") == 0) {
            ReadMatch(src, line.size() > 6 ? line.substr(6) : std::string());
        }
    }
    // A file that opens but holds nothing usable gives false as well.
    return shapesRead != 0 || criteriaRead != 0;
}

bool CStencilFile::ReadMatch(CApLineSource& src, const std::string& rest)
{
    CFieldReader r(rest);
    std::int32_t shapeIndex = 0, nCustom = 0, nAp = 0, nItems = 0;
    // Reading stops at the first number that does not read and the later counts stay 0, so a short
    // header announces an empty block.
    r.Dec(shapeIndex) && r.Dec(nCustom) && r.Dec(nAp) && r.Dec(nItems);
    CStencilMatchCriteria c;
    c.shapeIndex = shapeIndex;
    c.name = r.Ok() ? std::string(r.Rest()) : std::string();
    bool refused = false;
    // Nothing is read for a block with such counts. Its lines go back to ReadLines, which passes
    // over those that begin with neither shape nor match.
    if (nCustom < 0 || nAp < 0 || nItems < 0 || nCustom > kMaxBlockCount || nAp > kMaxBlockCount ||
        nItems > kMaxBlockCount) {
        LogRefused("a match record announces " + std::to_string(nCustom) + " definitions, " + std::to_string(nAp) +
                   " apertures and " + std::to_string(nItems) + " items; refused");
        return false;
    }
    if (shapeIndex < 0 || shapeIndex >= static_cast<int>(shapes.size())) {
        LogRefused("a match record names shape " + std::to_string(shapeIndex) + " of " +
                   std::to_string(shapes.size()) + "; refused");
        // Noted rather than returned at once: the lines of the block are still read, so that
        // ReadLines goes on at the next record. The criterion is dropped at the end.
        refused = true;
    }
    CApertureList* list = GetDesignApertureList();
    std::vector<std::pair<std::string, std::string>> renames;
    std::string line;
    for (int i = 0; i < nCustom; ++i) {
        if (!src.ReadLine(line)) break;
        CFieldReader h(line);
        std::string defName;
        h.Word(defName);
        auto* def = new CCustomAp();
        const std::string unique = MakeUniqueCustomApName(c, defName);
        // Apertures refer to definitions by name, so a renamed definition is remembered and the
        // aperture lines below follow it: if Dot became Dot_1, an aperture with the shape Dot gets
        // Dot_1.
        if (unique != defName) renames.emplace_back(defName, unique);
        def->name = unique;
        CApertureList scratch(false);
        // Without a design list the graphic is read against the local scratch list. def belongs to
        // this loop until push_back hands it to c, hence the delete on the failure path.
        if (!ReadCustomGraphic(src, list ? *list : scratch, *def)) {
            LogRefused("the custom definition \"" + defName + "\" of a match record does not read");
            delete def;
            refused = true;
            continue;
        }
        c.customs.push_back(def);
    }
    for (int i = 0; i < nAp; ++i) {
        if (!src.ReadLine(line)) break;
        CStencilAperture a;
        if (!a.Parse(line)) {
            LogRefused("a match record's aperture line does not read: " + line.substr(0, 80));
            refused = true;
            continue;
        }
        for (const auto& [from, to] : renames)
            if (a.shapeName == from) a.shapeName = to;
        c.apertures.push_back(std::move(a));
    }
    for (int i = 0; i < nItems; ++i) {
        bool bad = false;
        std::unique_ptr<CDbItem> item = ReadItem(src, bad);
        if (bad) refused = true;
        // Null without bad means an unknown word or the end of the lines; it is passed over
        // without refusing the block.
        if (!item) continue;
        const int a = item->GetDCodeValue();
        // The item's number must be a position in the aperture list just read. The -1 of a polygon
        // whose number did not read is caught here too.
        if (a < 0 || a >= static_cast<int>(c.apertures.size())) {
            LogRefused("a match record's item uses aperture " + std::to_string(a) + " of " +
                       std::to_string(c.apertures.size()) + "; refused");
            refused = true;
            continue;
        }
        c.items.push_back(std::move(item));
    }
    if (refused) return false;
    AddMatchCriteria(c);
    ++criteriaRead;
    return true;
}

std::unique_ptr<CPolygon> CStencilFile::ReadPolygonContour(CApLineSource& src)
{
    std::string line;
    if (!src.ReadLine(line)) return nullptr;
    CFieldReader h(line);
    std::int32_t count = 0;
    std::string closedText, voidText;
    h.Dec(count);
    h.Word(closedText);
    h.Word(voidText);
    if (count < 0 || count > kMaxContourCorners) {
        LogRefused("a contour announces " + std::to_string(count) + " corners; refused");
        return nullptr;
    }
    auto poly = std::make_unique<CPolygon>();
    for (int i = 0; i < count; ++i) {
        if (!src.ReadLine(line)) return nullptr;
        CFieldReader r(line);
        std::int32_t x = 0, y = 0;
        std::string arc, dir = "N";
        if (!r.Hex32(x) || !r.Hex32(y)) {
            LogRefused("a contour corner does not read: " + line.substr(0, 80));
            return nullptr;
        }
        r.Word(arc);
        r.Word(dir);
        // A line that ends after y is a plain corner, since arc is then empty; an arc centre
        // without a direction counts as counter-clockwise.
        poly->AddCrn({x, y}, !arc.empty() && arc[0] == 'Y', !dir.empty() && dir[0] == 'Y');
    }
    poly->Close(false);
    // Applied after Close, so that the header has the last word: a field starting with N or 0
    // leaves the contour open, while 1, Y or no field at all closes it.
    const bool closed = !(closedText.size() && (closedText[0] == 'N' || closedText[0] == '0'));
    poly->SetFlagBits(POLY_CLOSED, closed);
    return poly;
}

std::unique_ptr<CDbItem> CStencilFile::ReadItem(CApLineSource& src, bool& refused)
{
    std::string line;
    if (!src.ReadLine(line)) return nullptr;
    CFieldReader r(line);
    std::string word;
    r.Word(word);
    std::int32_t a = -1;
    if (line.compare(0, 4, "poly") == 0) {
        std::int32_t voids = 0;
        r.Dec(a);
        r.Dec(voids);
        if (voids < 0 || voids > kMaxBlockCount) {
            LogRefused("a polygon announces " + std::to_string(voids) + " voids; refused");
            refused = true;
            return nullptr;
        }
        std::unique_ptr<CPolygon> outline = ReadPolygonContour(src);
        if (!outline) {
            refused = true;
            return nullptr;
        }
        auto poly = std::make_unique<CDbPoly>(std::move(outline));
        for (int i = 0; i < voids; ++i) {
            std::unique_ptr<CPolygon> v = ReadPolygonContour(src);
            if (!v) {
                // The outline stays with the voids read so far.
                refused = true;
                return poly;
            }
            v->SetFlagBits(POLY_VOID, true);
            poly->AddVoid(std::move(v));
        }
        poly->SetDCode(a);
        return poly;
    }
    if (line.compare(0, 5, "flash") == 0) {
        std::int32_t x = 0, y = 0;
        if (!r.Dec(a) || !r.Hex32(x) || !r.Hex32(y)) {
            refused = true;
            return nullptr;
        }
        auto f = std::make_unique<CDbFlash>(TPt<int>{x, y}, 0);
        f->SetDCode(a);
        return f;
    }
    if (line.compare(0, 3, "arc") == 0) {
        std::int32_t v[7] = {};
        std::string dir;
        bool ok = r.Dec(a);
        // Start, centre, end and radius. The radius is read so that the direction is found in its
        // place, but the arc is built without it and ComputeRadius is called instead.
        for (int i = 0; ok && i < 7; ++i) ok = r.Hex32(v[i]);
        if (!ok || !r.Word(dir)) {
            refused = true;
            return nullptr;
        }
        auto arc = std::make_unique<CDbArc>(TPt<int>{v[0], v[1]}, TPt<int>{v[2], v[3]}, TPt<int>{v[4], v[5]},
                                            !dir.empty() && dir[0] == 'Y', 0, 0u);
        arc->ComputeRadius();
        arc->SetDCode(a);
        return arc;
    }
    if (line.compare(0, 4, "draw") == 0) {
        std::int32_t v[4] = {};
        bool ok = r.Dec(a);
        for (int i = 0; ok && i < 4; ++i) ok = r.Hex32(v[i]);
        if (!ok) {
            refused = true;
            return nullptr;
        }
        auto d = std::make_unique<CDbDraw>(TPt<int>{v[0], v[1]}, TPt<int>{v[2], v[3]}, 0, 0u);
        d->SetDCode(a);
        return d;
    }
    return nullptr;
}

// ---- shape records

std::string FormatShapeRecord(const CStencilShape& in)
{
    // PackOptions writes to the shape's options, so it works on a copy and the caller's shape
    // stays unchanged.
    CStencilShape s = in;
    s.id = in.id;
    s.PackOptions();
    const auto& m = s.modifiers;
    char buf[1024];
    // The order of these 30 fields is the file format: ParseShapeRecord reads them by position and
    // with the same bases, so a new field can only go at the end. Percentages keep three decimals,
    // 66.6667 becoming 66.667, and options is cut to its lower 32 bits.
    std::snprintf(buf, sizeof buf,
                  "%d %x %x %x %x %x %x %x %0.3f %0.3f %0.3f %0.3f %0.3f %x %0.3f %d %d %f %f %d %d %d %d %d %d %x %x "
                  "%x %x %0.3f",
                  s.kind, static_cast<unsigned>(s.options & 0xFFFFFFFFu), s.GetMethodBits(),
                  static_cast<unsigned>(m[kModHeight].amount), static_cast<unsigned>(m[kModWidth].amount),
                  static_cast<unsigned>(m[kModInset].absolute), static_cast<unsigned>(m[kModInsetWidth].absolute),
                  static_cast<unsigned>(m[kModCornerRadius].absolute), m[kModHeight].percent, m[kModWidth].percent,
                  m[kModInset].percent, m[kModInsetWidth].percent, m[kModCornerRadius].percent,
                  static_cast<unsigned>(m[kModPaneGap].absolute), m[kModPaneGap].percent, s.horizontalGaps,
                  s.verticalGaps, s.areaMin, s.areaMax, s.areaMinPercent, s.areaMaxPercent, s.areaPercentage,
                  s.columns, s.rows, s.paneAngle, static_cast<unsigned>(s.justifyOffset),
                  static_cast<unsigned>(m[kModHeight].absolute), static_cast<unsigned>(m[kModWidth].absolute),
                  static_cast<unsigned>(s.corners), s.justifyPercent);
    std::string out = buf;
    out += " Aperture: ";
    std::string apText = "<None>";
    // A D-code means something only within its design, so the aperture is written as text and
    // found or added again on reading. <None> is written when there is no aperture or the list no
    // longer has it.
    if (s.apertureDCode != -1) {
        CApertureList* list = GetDesignApertureList();
        if (CAperture* ap = list ? list->GetAt(s.apertureDCode) : nullptr) apText = ApertureToText(*ap);
    }
    out += apText;
    out += "\n";
    return out;
}

namespace {

// Version 0 and 1 records: the switches as numbers of their own.
bool ParseOldShapeRecord(CStencilShape& s, int version, std::string_view numbers)
{
    // Values for the fields that a short record lacks: reading stops at the first one that is not
    // there and the rest keep these. The full mask rounds an old shape at every corner.
    s.areaPercentage = 75;
    s.columns = s.rows = 4;
    s.justifyOffset = 0;
    s.justifyPercent = 0;
    s.modifiers[kModHeight].absolute = -1;
    s.modifiers[kModWidth].absolute = -1;
    s.corners = 0xFFFFFFFFu;
    s.row1Stagger = s.row2Stagger = s.conformToOriginal = false;
    CFieldReader r(numbers);
    auto& m = s.modifiers;
    std::int32_t kind = 0, bits = 0;
    std::int32_t flag[16] = {};
    // Version 1 has percentages with decimals, version 0 whole numbers; 50.5 in a version 0 record
    // would end the reading there.
    auto pct = [&](double& out) {
        if (version == 1) return r.Real(out);
        std::int32_t v = 0;
        if (!r.Dec(v)) return false;
        out = v;
        return true;
    };
    std::int32_t corners = -1;
    double areaMin = s.areaMin, areaMax = s.areaMax;
    r.Dec(kind) && r.Dec(bits) && r.Hex32(m[kModHeight].amount) && r.Hex32(m[kModWidth].amount) &&
        r.Hex32(m[kModInset].absolute) && r.Hex32(m[kModInsetWidth].absolute) &&
        r.Hex32(m[kModCornerRadius].absolute) && pct(m[kModHeight].percent) && pct(m[kModWidth].percent) &&
        pct(m[kModInset].percent) && pct(m[kModInsetWidth].percent) && pct(m[kModCornerRadius].percent) &&
        r.Dec(flag[0]) && r.Dec(flag[1]) && r.Dec(flag[2]) && r.Dec(flag[3]) && r.Dec(flag[4]) && r.Dec(flag[5]) &&
        r.Hex32(m[kModPaneGap].absolute) && pct(m[kModPaneGap].percent) && r.Dec(s.horizontalGaps) &&
        r.Dec(s.verticalGaps) && r.Dec(flag[6]) && r.Dec(flag[7]) && r.Real(areaMin) && r.Real(areaMax) &&
        r.Dec(s.areaMinPercent) && r.Dec(s.areaMaxPercent) && r.Dec(flag[8]) && r.Dec(flag[9]) &&
        r.Dec(s.areaPercentage) && r.Dec(s.columns) && r.Dec(s.rows) && r.Dec(s.paneAngle) && r.Dec(flag[10]) &&
        r.Hex32(s.justifyOffset) && r.Hex32(m[kModHeight].absolute) && r.Hex32(m[kModWidth].absolute) &&
        r.Hex32(corners) && r.Dec(flag[11]) && r.Dec(flag[12]) && (version == 0 || r.Dec(flag[13]));
    // The count tells which fields were really read. kind is field 1, flag[0] field 13 and corners
    // field 39, hence the tests n > 12 and n >= 39 below; adding a field in the middle would shift
    // them all.
    const int n = r.Count();
    if (n == 0) return false;
    s.kind = kind >= 0 && kind <= kShapeUndefined ? kind : kShapeUndefined;
    s.areaMin = areaMin, s.areaMax = areaMax;
    if (n >= 39) s.corners = static_cast<std::uint32_t>(corners);
    const bool all = version == 1;
    if (n > 12) s.chamferCorners = flag[0] != 0;
    if (n > 13) s.useJustification = flag[1] != 0;
    // Stored the other way round: 0 in the record means inward.
    if (n > 14) s.justifyInward = flag[2] == 0;
    if (n > 15) s.reverseDirection = flag[3] != 0;
    // Version 0 takes the pane and area switches over only when more than 27 fields were read,
    // while version 1 takes whichever are there.
    if (all || n > 27) {
        if (n > 16) s.windowPane = flag[4] != 0;
        if (n > 17) s.paneUsePercentSizes = flag[5] != 0;
        if (n > 22) s.areaCheck = flag[6] != 0;
        if (n > 23) s.areaUsePercentSizes = flag[7] != 0;
        if (n > 28) s.further1 = flag[8] != 0;
    }
    if (n > 29) s.useAreaPercentage = flag[9] != 0;
    if (all || n > 34) {
        if (n > 34) s.diagonal = flag[10] != 0;
    }
    if (n >= 40) s.row1Stagger = flag[11] != 0;
    if (n >= 41) s.row2Stagger = flag[12] != 0;
    if (version == 1 && n >= 42) s.conformToOriginal = flag[13] != 0;
    // 0x18 is bits 3 and 4, the two inner notch corners of this kind in BuildOutlinePolygon. A
    // version 0 record without a corner field and without chamfers keeps them sharp.
    if (version == 0 && n < 39 && s.kind == kShapeMelf && flag[0] == 0) s.corners &= ~0x18u;
    s.SetMethodsFromBits(static_cast<std::uint32_t>(bits));
    // Has to follow SetMethodsFromBits, whose choice for the pane gap it overrides: with bits at
    // 0, or with its lowest bit set, the pane switch decides between percent and absolute.
    if (bits == 0 || (bits & 1)) m[kModPaneGap].method = s.paneUsePercentSizes ? kModPercent : kModAbsolute;
    return true;
}

}  // namespace

bool ParseShapeRecord(CStencilShape& s, int version, std::string_view line, const StencilRenames* renames)
{
    const std::size_t at = line.find("Aperture:");
    // Without the marker at is npos and the whole line counts as numbers. The 9 below is the
    // length of the marker.
    const std::string numbers = TrimBlanks(line.substr(0, at));
    std::string apText;
    if (at != std::string_view::npos) {
        apText = std::string(line.substr(at + 9));
        if (!apText.empty() && apText[0] == ' ') apText.erase(0, 1);
    }
    const std::uint32_t keepCorners = s.corners;
    (void)keepCorners;
    if (version == 2) {
        CFieldReader r(numbers);
        auto& m = s.modifiers;
        std::int32_t kind = 0, bits = 0, corners = static_cast<std::int32_t>(s.corners);
        // The start values come from s, so a record that breaks off early leaves the later fields
        // as the caller set them. Only a line whose first field does not read is refused.
        std::uint64_t options = s.options;
        double areaMin = s.areaMin, areaMax = s.areaMax;
        r.Dec(kind) && r.Hex64(options) && r.Hex32(bits) && r.Hex32(m[kModHeight].amount) &&
            r.Hex32(m[kModWidth].amount) && r.Hex32(m[kModInset].absolute) && r.Hex32(m[kModInsetWidth].absolute) &&
            r.Hex32(m[kModCornerRadius].absolute) && r.Real(m[kModHeight].percent) && r.Real(m[kModWidth].percent) &&
            r.Real(m[kModInset].percent) && r.Real(m[kModInsetWidth].percent) &&
            r.Real(m[kModCornerRadius].percent) && r.Hex32(m[kModPaneGap].absolute) && r.Real(m[kModPaneGap].percent) &&
            r.Dec(s.horizontalGaps) && r.Dec(s.verticalGaps) && r.Real(areaMin) && r.Real(areaMax) &&
            r.Dec(s.areaMinPercent) && r.Dec(s.areaMaxPercent) && r.Dec(s.areaPercentage) && r.Dec(s.columns) &&
            r.Dec(s.rows) && r.Dec(s.paneAngle) && r.Hex32(s.justifyOffset) && r.Hex32(m[kModHeight].absolute) &&
            r.Hex32(m[kModWidth].absolute) && r.Hex32(corners) && r.Real(s.justifyPercent);
        if (r.Count() == 0) return false;
        // A number outside the known kinds becomes kShapeUndefined, for which MakeDCodeForKind
        // makes no opening.
        s.kind = kind >= 0 && kind <= kShapeUndefined ? kind : kShapeUndefined;
        s.options = options;
        s.areaMin = areaMin, s.areaMax = areaMax;
        s.corners = static_cast<std::uint32_t>(corners);
        // Must follow the assignment to s.options, from which the switches are unpacked.
        s.UnpackOptions();
        s.SetMethodsFromBits(static_cast<std::uint32_t>(bits));
    } else if (!ParseOldShapeRecord(s, version, numbers)) {
        return false;
    }
    s.apertureDCode = -1;
    if (s.kind == kShapeAperture) {
        CApertureList* list = GetDesignApertureList();
        std::unique_ptr<CAperture> ap(ApertureFromText(apText, renames, list));
        // Hidden, because the aperture is there for the shape's use and no pad of the design has
        // it yet. If the text gives no aperture, the D-code stays -1.
        if (ap && list) s.apertureDCode = list->FindOrAddHidden(*ap, true, false);
    }
    // The record holds just an absolute and a percent value for these four, so another method
    // would have no number behind it and becomes absolute.
    for (int i : {kModInset, kModInsetWidth, kModCornerRadius, kModPaneGap})
        if (s.modifiers[i].method != kModPercent) s.modifiers[i].method = kModAbsolute;
    return true;
}
