/*
 * Parses the text of an IDF board or panel file into records held in memory. A constructor loads
 * the lines, then Read checks the header and hands each section it knows to Section, which finds
 * or makes a record by name and fills it. The header has to come first, because its version
 * decides the field layout of later sections and its units decide the scale ToDb applies. The
 * current line, section keyword and section word are shared members, so record names and error
 * texts depend on what was set last. Malformed data leaves as a CIdfError, and records filled
 * before it stay in the object.
 */
#include "io/idf/IdfReader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TPt.h"
#include "geom/Intersect.h"
#include "geom/Polygon.h"
#include "model/PolyItem.h"
#include "model/UserProp.h"
#include "platform/RegularFile.h"

namespace {

constexpr int kIdfLengthProperty = 5;
constexpr double kIdfPi = 3.14159265358979323846;

// The cast to unsigned char matters: toupper on a negative char, such as an accented letter, is
// undefined.
std::string IdfUpper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only the first argument is converted, so the literal must be written in upper case: "mm" matches
// "MM", but nothing would match a literal "mm".
bool IdfSame(const std::string& a, const char* b) { return IdfUpper(a) == b; }

// Trailing blanks and carriage returns go, so files with Windows line ends read the same and a
// line of blanks becomes empty, which ReadLine skips. Leading blanks stay: a keyword counts only
// with its dot as the first character.
std::vector<std::string> IdfLines(std::istream& in)
{
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

void IdfLengthProp(CDbPoly& poly, const char* name, int value)
{
    poly.AddProp(std::make_unique<CUserProp>(StringId(name), kIdfLengthProperty, value));
}

// The blank-separated fields of a line; a field in double quotes (blanks and all) is one field,
// without its quotes, as KiCad writes part names ("R1").
std::vector<std::string> IdfFields(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // A quote that is never closed takes the rest of the line as its field. An empty pair
            // of quotes still yields an empty field, so the fields after it keep their positions.
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? line.size() : close;
            out.push_back(line.substr(i + 1, end - i - 1));
            i = close == std::string::npos ? line.size() : close + 1;
            continue;
        }
        // A quote inside an unquoted field has no special meaning: ab"c d gives the two fields
        // ab"c and d.
        const std::size_t end = line.find_first_of(" \t", i);
        out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return out;
}

// A number at the front of a field, read as the other fields of the file are.
bool IdfNumber(const std::string& field, double& value) { return std::sscanf(field.c_str(), "%lf", &value) == 1; }

void IdfTextProp(CDbPoly& poly, const char* name, const std::string& value)
{
    poly.AddProp(std::make_unique<CUserProp>(StringId(name), value.c_str()));
}

}  // namespace

CImportIDF::CImportIDF(const std::string& path)
{
    FileRefusal why = FileRefusal::None;
    const std::unique_ptr<std::istream> in = OpenRegularFileStream(path, kMaxImportFileBytes, &why);
    if (!in) {
        // A file that cannot be opened is reported with the system's own reason; other refusals,
        // such as one for the size limit, get the shared refusal text.
        if (why == FileRefusal::CannotOpen)
            throw CIdfError("Unable to open file \"" + path + "\": " + std::strerror(errno));
        throw CIdfError(FileRefusalMessage(path, why));
    }
    m_lines = IdfLines(*in);
}

// The unnamed bool just tells this overload from the one taking a path; its value is not read.
CImportIDF::CImportIDF(const std::string& text, bool)
{
    std::istringstream in(text);
    m_lines = IdfLines(in);
}

// Defined here because the header only forward-declares CDbPoly, and destroying the records needs
// the complete type.
CImportIDF::~CImportIDF() = default;

// On true m_line is never empty, which is why callers may test m_line[0] straight away. On false
// it still holds the previous line.
bool CImportIDF::ReadLine()
{
    if (m_pending) {
        m_pending = false;
        return true;
    }
    while (m_next < m_lines.size()) {
        const std::string& l = m_lines[m_next++];
        if (l.empty() || l[0] == '#')
            continue;
        m_line = l;
        return true;
    }
    return false;
}

// There are 100,000 units to a millimetre and 2,540 to a thousandth of an inch, so 1.6 in a metric
// file gives 160,000 and 62 in the other gives 157,480. The 2.0e9 limit keeps the result within an
// int; NaN and infinity are refused as well.
int CImportIDF::ToDb(double v) const
{
    const double d = v * (m_metric ? 100000.0 : 2540.0);
    if (!std::isfinite(d) || std::fabs(d) > 2.0e9)
        Unexpected();
    return static_cast<int>(std::lround(d));
}

void CImportIDF::Missing() const { throw CIdfError("Missing data encountered in " + m_section + " section outline"); }

void CImportIDF::Unexpected() const
{
    throw CIdfError("Unexpected data encountered in " + m_section + " section outline");
}

// Drops the keyword's leading dot and appends the section word and owner when present:
// ".PLACE_KEEPOUT" with word "TOP" and owner "ECAD" gives "PLACE_KEEPOUT - TOP - ECAD". Section
// must therefore set m_word before it calls this.
std::string CImportIDF::RecordName(const std::string& owner) const
{
    std::string name = m_section.substr(1);
    if (!m_word.empty())
        name += " - " + m_word;
    if (!owner.empty())
        name += " - " + owner;
    return name;
}

CImportIDF::tagIDFRecord* CImportIDF::FindRecord(const std::string& name) const
{
    for (const auto& r : m_records)
        if (r->name == name)
            return r.get();
    return nullptr;
}

// Sections that yield the same name share one record and add to it. Records are held by pointer,
// so a reference returned here stays valid when the vector grows.
CImportIDF::tagIDFRecord& CImportIDF::GetRecord(const std::string& name)
{
    if (tagIDFRecord* r = FindRecord(name))
        return *r;
    auto r = std::make_unique<tagIDFRecord>();
    r->name = name;
    m_records.push_back(std::move(r));
    return *m_records.back();
}

// Reads label, x, y and angle lines up to the next line starting with a dot, which is consumed, or
// the end of the file. A loop is handed over once its last point equals its first; one that never
// returns to its start is not added.
void CImportIDF::ReadLoops(std::vector<std::unique_ptr<CDbPoly>>& out, bool markCutouts)
{
    int previousLabel = -1;
    TPt<int> previous;
    std::unique_ptr<CPolygon> poly;
    bool cutout = false;
    const auto start = [&](int label) {
        poly = std::make_unique<CPolygon>();
        // Label 0 is the outer outline and higher labels are cutouts, but only for callers that
        // ask for the distinction.
        cutout = markCutouts && label > 0;
    };
    while (ReadLine()) {
        if (m_line[0] == '.')
            break;
        int label = 0;
        double x = 0, y = 0, angle = 0;
        // An arc's included angle lies within a full turn either way.
        if (std::sscanf(m_line.c_str(), "%d %lf %lf %lf", &label, &x, &y, &angle) < 4 || !std::isfinite(angle) ||
            std::fabs(angle) > 360)
            Unexpected();
        const TPt<int> p(ToDb(x), ToDb(y));
        // The first point of a loop has no predecessor to arc from, so its angle is ignored.
        if (label != previousLabel || !poly) {
            start(label);
            poly->AddCrn(p);
        } else if (angle == 0) {
            poly->AddCrn(p);
        } else if (std::fabs(angle) != 360) {
            // The radius follows from the chord c and the included angle a by c² = 2r²(1 - cos a).
            // From (100, 0) to (0, 100) at 90 degrees, c² is 20,000 and the divisor 2, so r is
            // 100. The subtraction is done in double because the difference of two ints could
            // overflow.
            const double c = std::hypot(static_cast<double>(p.x) - previous.x, static_cast<double>(p.y) - previous.y);
            const double a = angle * kIdfPi / 180.0;
            const double div = 2 * (1 - std::cos(a));
            // For a tiny angle the cosine can round to 1 and the divisor to 0; the radius is then
            // 0 and the centre stays at the chord's midpoint.
            const double r = div > 0 ? std::sqrt(c * c / div) : 0;
            // Each coordinate is halved before adding so that the sum cannot overflow.
            TPt<int> centre((previous.x / 2) + (p.x / 2), (previous.y / 2) + (p.y / 2));
            // Two circles of this radius can pass through both points; the sign of the angle and
            // whether it exceeds half a turn pick the right one.
            if (r > 0 && r < 2.0e9)
                ArcCentreFromRadius(previous, p, static_cast<int>(std::lround(r)), angle < 0, 25,
                                    std::fabs(angle) > 180, centre);
            // An arc is stored as its centre, flagged as an arc, between its two end points.
            poly->AddCrn(centre, true, angle < 0);
            poly->AddCrn(p);
        } else {
            // A full circle is given as two lines: the centre, then a point on the circle with
            // angle 360 or -360. The centre was already added as an ordinary corner, so the
            // polygon is begun again with the point, the arc around the centre and the point once
            // more, which closes it at once below.
            start(label);
            poly->AddCrn(p);
            poly->AddCrn(previous, true, angle < 0);
            poly->AddCrn(p);
        }
        previousLabel = label;
        previous = p;
        if (poly->GetCount() >= 2) {
            const CPolyCrn& f = *poly->GetFirstCrn();
            const CPolyCrn& l = *poly->GetLastCrn();
            // The comparison is made on rounded database units, so ends that differ in the text by
            // less than the rounding still close the loop.
            if (f.Loc() == l.Loc() && !f.IsArc() && !l.IsArc()) {
                poly->Close(true);
                auto item = std::make_unique<CDbPoly>(std::move(poly));
                item->SetRaster(false);
                if (cutout) {
                    IdfTextProp(*item, ".cutout", "yes");
                    item->GetOutline()->SetFlagBits(POLY_VOID, true);
                }
                out.push_back(std::move(item));
                // The polygon has been moved away, so the next line must start a new loop even
                // when it repeats the same label.
                previousLabel = -1;
            }
        }
    }
}

// A one-word first record into the section word; false when a line of "." ends the section.
bool CImportIDF::FirstWord(bool)
{
    // Running out of lines is an error here, while an immediate end line is an empty section, for
    // which the caller makes no record.
    if (!ReadLine())
        Missing();
    if (m_line[0] == '.')
        return false;
    char word[256] = {};
    if (std::sscanf(m_line.c_str(), "%255s", word) != 1)
        Unexpected();
    m_word = word;
    return true;
}

// Reads one section, its end line included, so that Read can go on with the next keyword. Polygons
// are gathered in a local list first and given their properties as they move into the record.
void CImportIDF::Section(const std::string& keyword, const std::string& owner, int borderLayer, int vscoreLayer)
{
    m_section = keyword;
    // Without this, the word of the previous section would end up in this one's record name.
    m_word.clear();
    const bool v3 = static_cast<int>(m_version) == 3;
    std::vector<std::unique_ptr<CDbPoly>> polys;
    // The %255s limits used below leave room for the terminating zero in these buffers.
    char a[256] = {}, b[256] = {};
    double n = 0;
    if (keyword == ".BOARD_OUTLINE" || keyword == ".PANEL_OUTLINE") {
        if (!ReadLine())
            Missing();
        if (m_line[0] == '.')
            return;
        if (std::sscanf(m_line.c_str(), "%lf", &n) != 1)
            Unexpected();
        const int thickness = ToDb(n);
        tagIDFRecord& r = GetRecord(RecordName(owner));
        if (keyword == ".BOARD_OUTLINE")
            r.targetLayer = borderLayer;
        ReadLoops(polys, true);
        for (auto& p : polys) {
            IdfLengthProp(*p, ".thickness", thickness);
            r.polygons.push_back(std::move(p));
        }
    } else if (keyword == ".OTHER_OUTLINE") {
        if (!ReadLine())
            Missing();
        char side[256] = {};
        // Version 3 adds the board side as a third field. It becomes the section word, so outlines
        // of different sides get separate records; in version 2 the word stays empty.
        const int got = v3 ? std::sscanf(m_line.c_str(), "%255s %lf %255s", a, &n, side)
                           : std::sscanf(m_line.c_str(), "%255s %lf", a, &n);
        if (got != (v3 ? 3 : 2))
            Unexpected();
        m_word = side;
        const int thickness = ToDb(n);
        tagIDFRecord& r = GetRecord(RecordName(owner));
        ReadLoops(polys, true);
        for (auto& p : polys) {
            IdfTextProp(*p, ".outline_id", a);
            IdfLengthProp(*p, ".extrude_thickness", thickness);
            r.polygons.push_back(std::move(p));
        }
    } else if (keyword == ".ROUTE_OUTLINE" || keyword == ".PLACE_OUTLINE" || keyword == ".ROUTE_KEEPOUT" ||
               keyword == ".VIA_KEEPOUT") {
        // A route keepout starts with a word line in both versions, route and place outlines only
        // in version 3, and a via keepout in neither. Reading a word where there is none would
        // swallow the first point of the first loop.
        const bool word = keyword == ".ROUTE_KEEPOUT" || (v3 && keyword != ".VIA_KEEPOUT");
        if (word && !FirstWord(false))
            return;
        tagIDFRecord& r = GetRecord(RecordName(owner));
        if (keyword == ".ROUTE_KEEPOUT" || keyword == ".VIA_KEEPOUT")
            r.fill = true;
        ReadLoops(polys, false);
        for (auto& p : polys) {
            if (keyword == ".PLACE_OUTLINE")
                IdfLengthProp(*p, ".height", 0);
            r.polygons.push_back(std::move(p));
        }
    } else if (keyword == ".PLACE_KEEPOUT") {
        if (!ReadLine())
            Missing();
        if (m_line[0] == '.')
            return;
        if (std::sscanf(m_line.c_str(), "%255s %lf", a, &n) != 2)
            Unexpected();
        m_word = a;
        const int height = ToDb(n);
        tagIDFRecord& r = GetRecord(RecordName(owner));
        r.fill = true;
        ReadLoops(polys, false);
        for (auto& p : polys) {
            IdfLengthProp(*p, ".keepout_height", height);
            r.polygons.push_back(std::move(p));
        }
    } else if (keyword == ".PLACE_REGION") {
        if (!ReadLine())
            Missing();
        if (m_line[0] == '.')
            return;
        // The group name is optional; the first word, used in the record name, is not.
        const int got = std::sscanf(m_line.c_str(), "%255s %255s", a, b);
        if (got < 1)
            Unexpected();
        m_word = a;
        const std::string group = got >= 2 ? b : "";
        const bool vscore = IdfSame(group, "VSCORE");
        tagIDFRecord* r = nullptr;
        // V-score regions are gathered in one record whatever their side or owner, and its target
        // layer is set once, when the record is made.
        if (vscore) {
            const bool first = FindRecord("VSCORE") == nullptr;
            r = &GetRecord("VSCORE");
            if (first) {
                r->vscore = true;
                r->targetLayer = vscoreLayer;
            }
        } else {
            r = &GetRecord(RecordName(owner));
        }
        ReadLoops(polys, false);
        for (auto& p : polys) {
            IdfTextProp(*p, ".comp_group_name", group);
            r->polygons.push_back(std::move(p));
        }
    } else if (keyword == ".DRILLED_HOLES") {
        tagIDFRecord& r = GetRecord(RecordName(owner));
        // A second holes section with the same owner adds to the record and leaves the target as
        // it is.
        if (!r.hasHoles)
            r.targetLayer = kNewNcLayer;
        r.hasHoles = true;
        while (ReadLine()) {
            if (m_line[0] == '.')
                break;
            const std::vector<std::string> f = IdfFields(m_line);
            double d = 0, x = 0, y = 0;
            // Diameter, x, y and plating are required; part, type and owner may be absent and are
            // then empty.
            if (f.size() < 4 || !IdfNumber(f[0], d) || !IdfNumber(f[1], x) || !IdfNumber(f[2], y))
                Unexpected();
            const auto field = [&f](std::size_t i) { return i < f.size() ? f[i].substr(0, 255) : std::string(); };
            tagIDFHole h;
            h.diameter = ToDb(d);
            h.x = ToDb(x);
            h.y = ToDb(y);
            // The match is exact and case-sensitive: any other word makes the hole unplated.
            h.plated = f[3] == "PTH";
            h.part = field(4);
            h.type = field(5);
            h.owner = field(6);
            r.holes.push_back(std::move(h));
        }
    } else if (keyword == ".PLACEMENT") {
        tagIDFRecord& r = GetRecord(RecordName(owner));
        // Each component takes two lines, names and then position. The names are copied out first
        // because the second ReadLine overwrites m_line, and an end line between the two is an
        // error.
        while (ReadLine()) {
            if (m_line[0] == '.')
                break;
            const std::vector<std::string> names = IdfFields(m_line);
            if (names.size() < 3)
                Missing();
            if (!ReadLine() || m_line[0] == '.')
                Missing();
            double x = 0, y = 0, offset = 0, rotation = 0;
            char side[256] = {}, status[256] = {};
            // Version 3 has a mounting offset between y and rotation. It is read just to reach the
            // fields behind it and is not stored.
            const bool ok = v3 ? std::sscanf(m_line.c_str(), "%lf %lf %lf %lf %255s %255s", &x, &y, &offset, &rotation,
                                             side, status) >= 6
                               : std::sscanf(m_line.c_str(), "%lf %lf %lf %255s %255s", &x, &y, &rotation, side,
                                             status) >= 5;
            // The rotation limit keeps the value times 1,000 within an int: 2.0e6 degrees become
            // 2.0e9.
            if (!ok || !std::isfinite(rotation) || std::fabs(rotation) > 2.0e6)
                Missing();
            tagIDFPlacement pl;
            pl.x = ToDb(x);
            pl.y = ToDb(y);
            // Degrees become thousandths, so 90.5 is stored as 90500; a finer fraction is cut off,
            // not rounded.
            pl.rotation = static_cast<int>(rotation * 1000);
            pl.top = std::strcmp(side, "TOP") == 0;
            pl.package = names[0].substr(0, 255);
            pl.partNumber = names[1].substr(0, 255);
            pl.refDes = names[2].substr(0, 255);
            pl.status = status;
            r.placements.push_back(std::move(pl));
        }
    }
}

// Failure is reported by exception, never by a false result. Target layers are stored in the
// records as given, without a check.
bool CImportIDF::Read(int borderLayer, int vscoreLayer)
{
    m_section = ".HEADER";
    if (!ReadLine())
        return true;
    if (!IdfSame(m_line, ".HEADER"))
        throw CIdfError("No HEADER section found.");
    if (!ReadLine())
        throw CIdfError("Missing HEADER data.");
    char type[256] = {}, source[256] = {}, date[256] = {};
    int boardVersion = 0;
    int fields = 0;
    // A quoted source name may contain blanks, which sscanf would split into several fields, so
    // such a line is taken apart by hand. The count rises only while each field in turn is found,
    // which gives it the same meaning as sscanf's result in the other branch.
    if (m_line.find('"') != std::string::npos) {
        std::istringstream in(m_line);
        std::string t, quoted, d;
        double v = 0;
        if (in >> t)
            ++fields;
        if (fields == 1 && in >> v)
            ++fields;
        if (fields == 2) {
            const std::size_t q1 = m_line.find('"');
            const std::size_t q2 = m_line.find('"', q1 + 1);
            // Without a closing quote the count stays at 2 and the header is refused below.
            if (q2 != std::string::npos) {
                quoted = m_line.substr(q1 + 1, q2 - q1 - 1);
                ++fields;
                std::istringstream rest(m_line.substr(q2 + 1));
                if (rest >> d)
                    ++fields;
                if (fields == 4 && rest >> boardVersion)
                    ++fields;
            }
        }
        std::snprintf(type, sizeof type, "%s", t.c_str());
        std::snprintf(source, sizeof source, "%s", quoted.c_str());
        std::snprintf(date, sizeof date, "%s", d.c_str());
        m_version = v;
    } else {
        fields = std::sscanf(m_line.c_str(), "%255s %lf %255s %255s %d", type, &m_version, source, date, &boardVersion);
    }
    // Type, version, source and date are required; the board version after them may be missing.
    if (fields <= 3)
        throw CIdfError("Unexpected data encountered in .HEADER section");
    m_fileType = type;
    m_source = source;
    m_date = date;
    if (IdfSame(m_fileType, "LIBRARY_FILE"))
        throw CIdfError("IDF file type LIBRARY_FILE not supported.");
    // Converting a double outside the range of int is undefined, so wild values become 0 and are
    // refused next. A version such as 3.0 counts as 3.
    const int major = std::isfinite(m_version) && std::fabs(m_version) < 100 ? static_cast<int>(m_version) : 0;
    if (major != 2 && major != 3)
        throw CIdfError("Unsupported version specified in .HEADER section");
    if (!ReadLine())
        throw CIdfError("Missing data encountered in .HEADER section");
    char board[256] = {}, units[256] = {};
    if (std::sscanf(m_line.c_str(), "%255s %255s", board, units) != 2)
        throw CIdfError("Unexpected data encountered in .HEADER section");
    m_board = board;
    // Units other than MM, in any case, are read as thousandths of an inch. This has to be settled
    // before the first section calls ToDb.
    m_metric = IdfSame(units, "MM");

    static const char* const kSections[] = {".BOARD_OUTLINE", ".PANEL_OUTLINE", ".OTHER_OUTLINE", ".ROUTE_OUTLINE",
                                            ".PLACE_OUTLINE", ".ROUTE_KEEPOUT", ".VIA_KEEPOUT",   ".PLACE_KEEPOUT",
                                            ".PLACE_REGION",  ".DRILLED_HOLES", ".PLACEMENT"};
    while (ReadLine()) {
        // Data lines of sections not in the list are passed over here until a line starts with a
        // dot; end lines match no keyword and fall through the same way.
        if (m_line[0] != '.')
            continue;
        const std::size_t end = m_line.find_first_of(" \t");
        const std::string keyword = IdfUpper(m_line.substr(0, end));
        std::string owner;
        // In version 3 the rest of the keyword line names the owner. "UNOWNED" counts as no owner,
        // so it adds nothing to the record name; in version 2 the text is ignored.
        if (major == 3 && end != std::string::npos) {
            owner = m_line.substr(end + 1);
            if (IdfSame(owner, "UNOWNED"))
                owner.clear();
        }
        for (const char* k : kSections)
            if (keyword == k) {
                Section(keyword, owner, borderLayer, vscoreLayer);
                break;
            }
    }
    return true;
}
