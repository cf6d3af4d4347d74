/*
 * Reads aperture lists into a CApertureList and writes them back as text. ReadApertureListInto
 * sends a path either to ReadOwnFormat, which scans one record per line and defines or remaps its
 * D-code, or to ReadThroughConverter, which has a foreign file converted into a temporary one and
 * hands that to ReadOwnFormat. In the other direction ApertureListTextUpTo joins the header and
 * the records, test-reading the defined ones as the reader would, and WriteApertureListFile saves
 * the result. The version and unit in the header decide how the reader takes the lines after it,
 * so both must match the records.
 */
#include "apertures/ApListFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Port.h"
#include "core/Session.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Used while no converter is installed. Its -1 leads ReadThroughConverter to the "No ACR converter
// found" warning, and an entry number given directly fails at the conversion.
class CNoApertureListConverter : public IApertureListConverter {
public:
    int FindConverter(const std::string&, const std::string&) override { return -1; }
    bool ConvertApertureList(const std::string&, int, const std::string&, const std::string&) override { return false; }
    void Shutdown() override {}
    void CountUse(int) override {}
};

// constinit makes the compiler insist on constant initialisation, so the port is ready before the
// run-time initialisers of other files run.
constinit TPort<IApertureListConverter, CNoApertureListConverter> converterPort;

constexpr const char* kProgramName = "Pradelix";
constexpr int kMaxLineKept = 4096;

std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* fmt, ...)
{
    // Text beyond 8191 characters is cut, because vsnprintf returns the length it wanted to write,
    // not the length it stored. A formatting error gives an empty string.
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0)
        return {};
    return std::string(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Changes ASCII letters only, whatever the locale, so the keywords compare the same everywhere.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The reading side of the record formats, as the C library's scanning reads them: fields end
// at blanks, numbers skip leading blanks, a literal must stand where it is expected.
class CFieldScanner {
public:
    // Keeps a view, not a copy: the scanned text must outlive the scanner.
    explicit CFieldScanner(std::string_view s) : m_s(s) {}
    void SkipBlanks()
    {
        while (m_i < m_s.size() && IsSpace(m_s[m_i]))
            ++m_i;
    }
    // Does not skip blanks itself, and leaves the position alone on a mismatch. Callers that allow
    // blanks before the character call SkipBlanks first.
    bool Literal(char c)
    {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool Int(int& v)
    {
        SkipBlanks();
        const char* b = m_s.data() + m_i;
        const char* e = m_s.data() + m_s.size();
        // from_chars accepts neither leading blanks nor a plus sign, so both are passed over by
        // hand.
        if (b < e && *b == '+')
            ++b;
        long x = 0;
        const auto r = std::from_chars(b, e, x);
        if (r.ec == std::errc::result_out_of_range) {
            v = x < 0 ? INT32_MIN : INT32_MAX;
            const char* p = b + ((*b == '-') ? 1 : 0);
            // from_chars delivers no value for a number that is too long; its digits are still
            // consumed so that the next field starts after them.
            while (p < e && *p >= '0' && *p <= '9')
                ++p;
            m_i = static_cast<size_t>(p - m_s.data());
            return true;
        }
        if (r.ec != std::errc())
            return false;
        // Where long has 64 bits, a value such as 3000000000 parses and is held at 2147483647
        // rather than wrapping to a negative number.
        v = static_cast<int>(std::clamp<long>(x, INT32_MIN, INT32_MAX));
        m_i = static_cast<size_t>(r.ptr - m_s.data());
        return true;
    }
    bool Double(double& v)
    {
        SkipBlanks();
        const char* b = m_s.data() + m_i;
        const char* e = m_s.data() + m_s.size();
        if (b < e && *b == '+')
            ++b;
        const auto r = std::from_chars(b, e, v);
        // A text such as "inf" parses and is stored in v before it is refused here, so v is not
        // reliable after false. ToDb turns away such a leftover in a width or height.
        if (r.ec != std::errc() || !std::isfinite(v))
            return false;
        m_i = static_cast<size_t>(r.ptr - m_s.data());
        return true;
    }
    bool Word(std::string& w)
    {
        SkipBlanks();
        const size_t start = m_i;
        while (m_i < m_s.size() && !IsSpace(m_s[m_i]))
            ++m_i;
        if (m_i == start)
            return false;
        w = std::string(m_s.substr(start, m_i - start));
        return true;
    }
    // Takes the remainder up to the line feed, inner blanks included. A carriage return after the
    // text stays part of it, while a remainder of nothing but blanks counts as missing.
    bool Rest(std::string& w)
    {
        SkipBlanks();
        size_t end = m_s.find('\n', m_i);
        if (end == std::string_view::npos)
            end = m_s.size();
        if (end == m_i)
            return false;
        w = std::string(m_s.substr(m_i, end - m_i));
        m_i = end;
        return true;
    }

private:
    std::string_view m_s;
    size_t m_i = 0;
};

// The defaults stand for the fields a line does not reach. The height of -1 doubles as the mark of
// a failed scan: a line that breaks off before its height keeps it, and the reader then refuses
// the line.
struct Record {
    int dcode = 0;
    std::string shape, type, mirror = "N", drawMode = "Transparent", properties;
    double width = 0, height = -1, angle = 0;
};

// "D%d %s %lf %lf %s %s %s D%d %d %lg %[^\n]" (16.9) or with "%d %lf" for mirror and draw mode (15.1).
int ScanRecord(std::string_view line, bool newForm, Record& r)
{
    CFieldScanner s(line);
    int n = 0;
    // The D must be the very first character of the line; an indented record fails here with
    // nothing read.
    if (!s.Literal('D') || !s.Int(r.dcode))
        return n;
    ++n;
    if (!s.Word(r.shape))
        return n;
    ++n;
    if (!s.Double(r.width))
        return n;
    ++n;
    if (!s.Double(r.height))
        return n;
    ++n;
    if (!s.Word(r.type))
        return n;
    ++n;
    if (newForm) {
        if (!s.Word(r.mirror))
            return n;
        ++n;
        if (!s.Word(r.drawMode))
            return n;
        ++n;
    } else {
        // The older form has a tool number and a tool size in these two places. They are read to
        // move past them and then dropped, so mirror and draw mode keep their defaults.
        int tool = 0;
        double toolSize = 0;
        if (!s.Int(tool))
            return n;
        ++n;
        if (!s.Double(toolSize))
            return n;
        ++n;
    }
    // These two columns are also read only to reach the angle behind them.
    int legend = 0, r90 = 0;
    s.SkipBlanks();
    if (!s.Literal('D') || !s.Int(legend))
        return n;
    ++n;
    if (!s.Int(r90))
        return n;
    ++n;
    if (!s.Double(r.angle))
        return n;
    ++n;
    if (!s.Rest(r.properties))
        return n;
    return ++n;
}

// Design units of a size read from the file; nothing when it does not fit.
std::optional<int> ToDb(double v, bool metric)
{
    // One unit is 1/100000 mm, and an inch has 25.4 times 100000 of them. So 0.05 inch becomes
    // 127000 and 1.5 mm becomes 150000.
    const double u = std::round(v * (metric ? 100000.0 : 2540000.0));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused along with infinities and oversized values. Casting one of those to int would be
    // undefined.
    if (!(u >= -2147483647.0 && u <= 2147483647.0))
        return std::nullopt;
    return static_cast<int>(u);
}

bool IsRelative(const std::string& path) { return !path.empty() && path[0] != '/' && path[0] != '\\'; }

// Declared ahead because the two readers call each other: the converter's output is read as the
// own format, and a file that fails as the own format can be offered to the converter.
int ReadOwnFormat(CApertureList& list, const std::string& givenPath, unsigned options, int* count);

int ReadThroughConverter(CApertureList& list, const std::string& path, int converter, int* count)
{
    const std::optional<std::string> logPath = FindTempFilePath("$AcrTmp$.log");
    const std::optional<std::string> mapPath = FindTempFilePath("$AcrTmp$.map");
    if (!logPath || !mapPath)
        return 0;
    IApertureListConverter& acr = ApertureListConverter();
    int result = 0;
    // The search may return -1 for no match, which is reported, or -2 for a cancelled search,
    // which passes silently. Both are negative, so the conversion below is skipped and the result
    // stays 0.
    if (converter == kApListFindConverter) {
        converter = acr.FindConverter(path, *logPath);
        if (converter == -1)
            ShowMessage(0x30, "Warning", Fmt("No ACR converter found for \"%s\".", path.c_str()));
    }
    if (converter >= 0 && acr.ConvertApertureList(path, converter, *mapPath, *logPath)) {
        // The temporary file already has its full path, so the design's folder must not be put in
        // front of it.
        result = ReadOwnFormat(list, *mapPath, kApListPathAsGiven, count);
        // An entry is credited only when its output was also read successfully, not merely
        // converted.
        if (result == 1)
            acr.CountUse(converter);
    }
    // Shutdown closes the converter's log, so it comes before the removal of the files. Both are
    // removed whether or not the conversion worked.
    acr.Shutdown();
    std::remove(logPath->c_str());
    std::remove(mapPath->c_str());
    return result;
}

// Returns 1 when the whole file was taken and 0 otherwise. A refused record ends the reading, but
// apertures defined from earlier lines stay in the list.
int ReadOwnFormat(CApertureList& list, const std::string& givenPath, unsigned options, int* count)
{
    tagDESIGNENV& env = GetDesignEnv();
    std::string path = givenPath;
    // A relative path is taken from the design's files folder, unless the caller asked for the
    // path as given or no such folder is set.
    if (IsRelative(path) && !(options & kApListPathAsGiven) && !env.FilesPath.empty())
        path = JoinPath(ToDiskPath(env.FilesPath), path);
    std::optional<CApTextFile> file = CApTextFile::Open(ToDiskPath(path));
    if (!file) {
        ShowMessage(0x30, "Warning", Fmt("Can't open aperture list: %s", path.c_str()));
        if (!(options & kApListOfferOpen))
            return 0;
        const std::optional<std::string> chosen =
            RunFileDialog("Open Aperture List", env.FilesPath, FileFilters().ApertureLists, "",
                          FirstListItem(env.Extensions.Lists[kExtApertureList]), kFileDialogOpen);
        if (!chosen)
            return 0;
        // The options passed on leave out kApListOfferOpen, so the dialog comes up at most once: a
        // chosen file that cannot be opened either is reported and ends with 0.
        return ReadOwnFormat(list, *chosen, kApListPathAsGiven, count);
    }
    // The list is first touched here, after the file has opened, so a path that cannot be opened
    // leaves the list and its renumbering as they were. From here on it counts as modified, even
    // if the first record is refused.
    list.ClearRenumbering();
    list.UpdateLastDCode();
    list.SetModified(true);
    PushPrompt(Fmt("Loading %s", path.c_str()).c_str());
    // Until a line starting with % says otherwise, sizes are inches and records have the older
    // form.
    bool metric = false;
    bool newForm = false;
    bool oldCustomWarned = false;
    bool unknownAccepted = false;
    int defined = 0;
    int result = 1;
    int lineNo = 0;
    std::string line;
    while (file->ReadLine(line)) {
        ++lineNo;
        if (line.size() > kMaxLineKept)
            line.resize(kMaxLineKept);
        if (!line.empty() && line[0] == '#')
            continue;
        if (!line.empty() && line[0] == '%') {
            // The line holds at least the %, so comparing from position 1 cannot throw, even when
            // nothing follows. Any unit word other than METRIC in capitals means inches.
            metric = line.compare(1, 6, "METRIC") == 0;
            const size_t comma = line.find(',');
            if (comma != std::string::npos) {
                // The view is made before substr, so it points into line itself. Calling substr on
                // the string would leave the scanner with a view of a destroyed temporary.
                CFieldScanner s(std::string_view(line).substr(comma + 1));
                int major = 0, minor = 0;
                // Major and minor are compared as whole numbers: "16.9" and "15.2" select the
                // newer form, "15.1" the older one. A text without a readable version leaves the
                // form as it was.
                if (s.Int(major) && s.Literal('.') && s.Int(minor))
                    newForm = major > 15 || (major == 15 && minor >= 2);
            }
            continue;
        }
        Record r;
        ScanRecord(line, newForm, r);
        // Either the scan broke off before the height or the height is really negative. Both are
        // taken as a sign of a foreign file, which is why a conversion is offered here and not for
        // the refusals further down.
        if (r.height < 0) {
            ReportError(Fmt("\"%s\" is not in %s format or is corrupt.\nLine %d: %.20s", path.c_str(), kProgramName,
                            lineNo, line.c_str()),
                        -3);
            // This branch leaves by return, so the prompt pushed before the loop is taken off
            // here.
            PopPrompt();
            if (ShowMessage(0x34, "Confirm",
                            Fmt("Would you like to try converting \"%s\" to %s format?", path.c_str(), kProgramName)) ==
                IdYes)
                return ReadThroughConverter(list, path, kApListFindConverter, count);
            return 0;
        }
        if (r.dcode > kLastUserDCode || r.dcode < 0) {
            ReportError(Fmt("Sorry, can't accommodate %s\n", path.c_str()), -3);
            result = 0;
            break;
        }
        const std::string shapeText = (!r.shape.empty() && r.shape[0] == '%') ? r.shape : Upper(r.shape);
        const std::string typeText = Upper(r.type);
        const std::optional<int> w = ToDb(r.width, metric);
        const std::optional<int> h = ToDb(r.height, metric);
        if (!w || !h) {
            ReportError(Fmt("\"%s\" is not in %s format or is corrupt.\nLine %d: %.20s", path.c_str(), kProgramName,
                            lineNo, line.c_str()),
                        -3);
            result = 0;
            break;
        }
        int shape = ApShapeUndef;
        // The type named in the record holds only for shapes that do not dictate one: rectangles
        // and oblongs become SMT and both thermal shapes become thermal, whatever the file says.
        int type = CApertureList::TypeFromName(typeText);
        if (shapeText[0] == '%') {
            if (!oldCustomWarned) {
                ShowMessage(0x30, "Warning",
                            Fmt("One or more old style custom apertures encountered\nin \"%s\".\n\nConverting to "
                                "targets.",
                                path.c_str()));
                oldCustomWarned = true;
            }
            AddLogLine(Fmt("Converting old style custom aperture D%d to Moire.", r.dcode), LOG_WARNING);
            shape = ApShapeMoire;
        } else {
            shape = list.ShapeTypeFromName(shapeText.c_str(), -1);
            if (shape == ApShapeRectangle || shape == ApShapeOblong)
                type = ApTypeSMT;
            else if (shape == ApShapeThermal || shape == ApShapeTherm45)
                type = ApTypeThermal;
            // A single Yes covers all later unknown shapes in this file. The aperture is still
            // created, but with the undefined shape, and its properties are not applied.
            if (shape == ApShapeCustom || shape == ApShapeUndef) {
                if (!unknownAccepted) {
                    if (ShowMessage(0x34, "Warning",
                                    Fmt("Unknown or invalid aperture shape: %s\nContinue?", shapeText.c_str())) !=
                        IdYes) {
                        result = 0;
                        break;
                    }
                    unknownAccepted = true;
                }
                shape = ApShapeUndef;
            }
        }
        std::unique_ptr<CAperture> ap(list.CreateAperture(shape, *w, *h, type, -1));
        // A record for which no aperture can be created is skipped without failing the list, and
        // it is not counted.
        if (!ap)
            continue;
        if (!r.mirror.empty() && (r.mirror[0] == 'Y' || r.mirror[0] == 'y'))
            ap->SetMirror(true);
        // Only "Scratch", in any case, gives mode 2; every other word gives 1, as does the default
        // that older records keep.
        ap->SetNegDrawMode(Upper(r.drawMode) == "SCRATCH" ? 2 : 1);
        // The exact sizes first: setting them starts the shape afresh, the rotation would be lost.
        if (!r.properties.empty() && shape != ApShapeUndef)
            ap->SetSizeText(r.properties);
        // A negative size (read, or from the exact sizes) would be written as a list that no longer reads.
        if (*w < 0 || *h < 0 || ap->GetWidth() < 0 || ap->GetHeight() < 0) {
            ReportError(Fmt("\"%s\" is not in %s format or is corrupt.\nLine %d: %.20s", path.c_str(), kProgramName,
                            lineNo, line.c_str()),
                        -3);
            result = 0;
            break;
        }
        // Rotation is held in thousandths of a degree, so 45.5 becomes 45500. The clamp bounds it
        // to one full turn either way before the cast.
        const double angle = std::clamp(r.angle * 1000.0, -360000.0, 360000.0);
        ap->SetRotation(static_cast<int>(angle));
        const int d = r.dcode;
        // A D-code that is defined or used by items is not overwritten. If the file has D12 and
        // the list holds a different D12, the new aperture goes to the code FindOrAddAperture
        // returns, say D20, and the map sends 12 to 20. An equal aperture is passed over and not
        // counted. A code repeated within the file meets its own earlier definition here.
        if (list.IsDefined(d) || list.GetUseCount(d) > 0) {
            CAperture* there = list.GetAperture(d);
            if (there && there->IsEqual(*ap))
                continue;
            const int nd = list.FindOrAddAperture(*ap, true);
            if (nd < 0) {
                ReportError("Cannot find unused D-Code.\nAll aperture positions are used.", -3);
                result = 0;
                break;
            }
            AddLogLine(Fmt("Remapping: D%d to D%d.\n", d, nd), LOG_INFORMATION);
            list.MapDCode(d) = nd;
        } else {
            // The list takes over the aperture, hence release. On the other paths the unique_ptr
            // frees it at the end of the pass.
            list.SetAperture(d, ap.release());
            list.MapDCode(d) = d;
        }
        ++defined;
    }
    PopPrompt();
    list.UpdateLastDCode();
    // Also set after a record was refused, so a result of 0 can come with a count above zero.
    if (count)
        *count = defined;
    return result;
}

// The fields must keep the order in which ScanRecord takes them. With inches, a width of 127000 is
// written as 0.050000 and a rotation of 45500 as 45.5.
void AppendRecord(std::string& out, int d, const CAperture& ap, bool earlierForm, bool metric)
{
    const double unit = metric ? 100000.0 : 2540000.0;
    const std::string name = ap.GetName();
    const std::string type = ap.GetTypeName();
    const std::string props = ap.GetSizeText(false, false);
    // The older form has no place for mirror and draw mode; zeros fill the tool columns, and on
    // reading the aperture comes back unmirrored and transparent.
    if (earlierForm)
        out += Fmt("D%-3d %-9s %.6lf %.6lf   %-5s 0 0.0 D0   %4d\t%g\t%s%s", d, name.c_str(), ap.GetWidth() / unit,
                   ap.GetHeight() / unit, type.c_str(), 0, ap.GetRotation() / 1000.0, props.c_str(), "\r\n");
    else
        out += Fmt("D%-3d %-9s %.6lf %.6lf   %-5s %s %s D0   %4d\t%g\t%s%s", d, name.c_str(), ap.GetWidth() / unit,
                   ap.GetHeight() / unit, type.c_str(), ap.IsMirrored() ? "Y" : "N",
                   ap.GetNegDrawMode() == 2 ? "Scratch" : "Transparent", 0, ap.GetRotation() / 1000.0, props.c_str(),
                   "\r\n");
}

// Whether the reader takes the record as written: sizes that are not negative, also after its
// exact sizes are applied as the reader applies them.
bool RecordReadsBack(const std::string& record, bool earlierForm, bool metric)
{
    Record r;
    ScanRecord(record, !earlierForm, r);
    const std::optional<int> w = ToDb(r.width, metric);
    const std::optional<int> h = ToDb(r.height, metric);
    if (r.height < 0 || !w || !h || *w < 0 || *h < 0)
        return false;
    // A list of its own supplies the shape lookup and the creation, so the list being written is
    // not touched.
    CApertureList scratch(false);
    int shape =
        !r.shape.empty() && r.shape[0] == '%' ? ApShapeMoire : scratch.ShapeTypeFromName(Upper(r.shape).c_str(), -1);
    // The reader asks about a custom shape and goes on with an undefined one; the test assumes the
    // answer was Yes.
    if (shape == ApShapeCustom)
        shape = ApShapeUndef;
    std::unique_ptr<CAperture> ap(
        scratch.CreateAperture(shape, *w, *h, CApertureList::TypeFromName(Upper(r.type)), -1));
    if (!ap)
        return true;  // the reader skips it without refusing the list
    if (!r.properties.empty() && shape != ApShapeUndef)
        ap->SetSizeText(r.properties);
    return ap->GetWidth() >= 0 && ap->GetHeight() >= 0;
}

}  // namespace

void SetApertureListConverter(IApertureListConverter* converter) { converterPort.Install(converter); }

IApertureListConverter& ApertureListConverter() { return converterPort.Get(); }

std::string ApertureListHeader(bool earlierForm, bool metric)
{
    std::string out = "# Format, Version\r\n";
    // For the newer metric form this gives "%METRIC, 16.9", the line from which ReadOwnFormat
    // takes unit and form. The other header lines start with # and are skipped by it.
    out += Fmt("%%%s, %s%s#%s", metric ? "METRIC" : "IMPERIAL", earlierForm ? "15.1" : "16.9", "\r\n", "\r\n");
    out += Fmt("# Units: %s%s", metric ? "MM" : "Inches", "\r\n");
    out += Fmt("# Author: %s%s%s %s%s", kProgramName, "", "", "16.9", "\r\n");
    out += "# Date:   " + GetTimeText() + "\n#\r\n";
    out += earlierForm
        ? "#    Shape     Width   Height    Type  Tool   Tool Size   Legend   R90\tAngle\tProperties"
        : "#    Shape     Width   Height    Type  Mirror   DrawMode   Unused   Unused\tAngle\tProperties";
    out += "\r\n#\r\n";
    return out;
}

namespace {

// The records up to the D-code last (a list's last D-code as it keeps or finds it).
std::string ApertureListTextUpTo(const CApertureList& list, int last, bool earlierForm, bool metric)
{
    std::string out = ApertureListHeader(earlierForm, metric);
    for (int d = kFirstUserDCode; d <= last && d <= kLastUserDCode; ++d) {
        const CAperture* ap = list.GetAt(d);
        // Hidden apertures are left out without a log line, unlike those refused further down.
        if (!ap || ap->IsHidden())
            continue;
        std::string record;
        if (ap->GetShapeType() == ApShapeUndef) {
            // The list is an RS-274-D file's table: a code the items select is listed, as a circle of
            // no size, which flashes nothing, as here; "Undefined" is no shape a reader knows.
            if (ap->GetUseCount() <= 0)
                continue;
            CApRound none(0, ap->GetType());
            AppendRecord(record, d, none, earlierForm, metric);
            AddLogLine(Fmt("D%d is undefined: written to the aperture list as a circle of zero size.", d), LOG_WARNING);
            out += record;
            continue;
        }
        AppendRecord(record, d, *ap, earlierForm, metric);
        // A record the reader refuses would lose the whole list when it is read.
        if (!RecordReadsBack(record, earlierForm, metric)) {
            AddLogLine(Fmt("Aperture D%d has a negative size and is not written to the aperture list.", d),
                       LOG_WARNING);
            continue;
        }
        out += record;
    }
    return out;
}

// The list's highest user D-code with an aperture, found as UpdateLastDCode finds it, without
// changing the list.
int LastUsedDCode(const CApertureList& list)
{
    for (int d = kLastUserDCode; d >= kFirstUserDCode; --d)
        if (list.GetAt(d))
            return d;
    // For a list without apertures the first code is returned, so the writing loop looks at one
    // empty place and only the header comes out.
    return kFirstUserDCode;
}

}  // namespace

std::string ApertureListText(const CApertureList& list, bool earlierForm, bool metric)
{
    // Relies on the last D-code the list has stored; an aperture above that number is not listed.
    // WriteApertureListFile searches for the highest one instead.
    return ApertureListTextUpTo(list, list.GetLastDCode(), earlierForm, metric);
}

bool WriteApertureListFile(const std::string& path, const CApertureList& list)
{
    const bool earlier = AppSettings().GetInt("General", "ApListExportPre15_2", 0) != 0;
    const bool metric = GetDesignEnv().ViewMetric != 0;
    // The message must be cleared on each way out, which is why all three returns have their own
    // call.
    PromptMessage(Fmt("saving %s", path.c_str()).c_str());
    CAtomicFile file;
    if (!file.Open(path)) {
        ReportError(Fmt("Can't open: %s", path.c_str()), -3);
        ClearPromptMessage();
        return false;
    }
    // Commit is tried only after a complete write, and a failure of either gives the same message
    // and false.
    if (!file.Write(ApertureListTextUpTo(list, LastUsedDCode(list), earlier, metric)) || !file.Commit()) {
        ReportError(Fmt("Write on: %s failed\nDisk full?\n", path.c_str()), -3);
        ClearPromptMessage();
        return false;
    }
    ClearPromptMessage();
    return true;
}

namespace {

// The static inside the function is created at the first call, so its use does not depend on the
// order in which files are initialised. ExportApertureList sets it and
// LastExportedApertureListName reads it.
CSessionValue<std::string>& ExportedListName()
{
    static CSessionValue<std::string> name(SessionTier::Apertures, "apertures.exportedListName");
    return name;
}

}  // namespace

bool ExportApertureList()
{
    // The design's list is fetched when the writing starts, after the dialog has closed, and must
    // exist by then.
    return ExportApertureList([](const std::string& path) { return WriteApertureListFile(path, *GetDesignApertureList()); });
}

bool ExportApertureList(const std::function<bool(const std::string& path)>& write)
{
    tagDESIGNENV& env = GetDesignEnv();
    const std::string remembered = AppSettings().GetString("Paths", "Export Aperture List");
    // Without a remembered export folder the dialog starts in the current one.
    const std::string folder = remembered.empty() ? CurrentFolder() : remembered;
    const std::optional<std::string> path =
        RunFileDialog("Export Aperture List As", folder, FileFilters().ApertureLists, "",
                      FirstListItem(env.Extensions.Lists[kExtApertureList]), kFileDialogSave);
    if (!path)
        return false;
    // Folder and name are remembered only after a successful write, so a failed export changes
    // neither. The caller gets false for a cancelled dialog as well and cannot tell the two apart.
    if (!write(*path))
        return false;
    AppSettings().PutString("Paths", "Export Aperture List", FolderOf(*path));
    *ExportedListName() = std::filesystem::path(*path).filename().string();
    return true;
}

std::string LastExportedApertureListName() { return *ExportedListName(); }

// Hands out a reference to the one shared value, so a change made through it is seen by every
// later caller.
ApListImportSettings& ApertureListImportSettings()
{
    static CSessionValue<ApListImportSettings> settings(SessionTier::Apertures, "apertures.listImport");
    return *settings;
}

std::string ApertureListImportPath(const ApListImportSettings& settings)
{
    // Only the first character decides: with the folder "/jobs", "sub/a.txt" is joined to it,
    // while "/lists/a.txt" is returned unchanged.
    if (settings.folder.empty() || settings.file.empty() || !IsRelative(settings.file))
        return settings.file;
    return JoinPath(settings.folder, settings.file);
}

int ReadApertureListInto(CApertureList& list, const std::string& path, int converter, unsigned options, int* count)
{
    // Cleared first because several failures return before ReadOwnFormat sets it.
    if (count)
        *count = 0;
    if (converter == kApListOwnFormat)
        return ReadOwnFormat(list, path, options, count);
    // The options are not passed on, so a converter read never offers to open another file.
    return ReadThroughConverter(list, path, converter, count);
}

int ReadApertureList(const std::string& path, int converter, unsigned options, int* count)
{
    return ReadApertureListInto(*GetDesignApertureList(), path, converter, options, count);
}

bool WriteApertureSection(CApertureList& list, std::string& out)
{
    // UpdateLastDCode runs before the loop and refreshes the number the loop then uses as its
    // limit; this is why the list cannot be const here.
    out += Fmt("%d\n", list.UpdateLastDCode());
    out += "# Dcode  Shape  Width  Height  Type  Rotation  Mirror  NegDrawMode Properties\n#\n";
    for (int d = kFirstUserDCode; d <= list.GetLastDCode() && d <= kLastUserDCode; ++d) {
        const CAperture* ap = list.GetAt(d);
        if (!ap || ap->IsHidden())
            continue;
        // Sizes are written in hexadecimal design units, not in inches or millimetres: 127000
        // appears as 1f018. A negative size appears as its two's complement, -1 as ffffffff.
        // Rotation stays in thousandths of a degree.
        out += Fmt("D%-3d\t%s\t%x\t%x\t%s\t%d\t%s\t%s\t%s\n", d, ap->GetName().c_str(),
                   static_cast<unsigned>(ap->GetWidth()), static_cast<unsigned>(ap->GetHeight()),
                   ap->GetTypeName().c_str(), ap->GetRotation(), ap->IsMirrored() ? "Y" : "N",
                   ap->GetNegDrawMode() == 2 ? "Scratch" : "Transparent", ap->GetSizeText(false, false).c_str());
    }
    return true;
}

bool WriteApertureSection(CApertureList& list, std::FILE* file)
{
    std::string text;
    WriteApertureSection(list, text);
    // The flush brings out errors that buffering would hide, such as a full disk. A null file
    // gives false, though the list's last D-code has been updated by then.
    return file && std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

bool WriteCustomApertureSection(const CApertureList& list, std::FILE* file, int index)
{
    return WriteCustomApertures(list, file, index);
}
