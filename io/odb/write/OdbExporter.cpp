#include "io/odb/write/OdbExporter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "geom/Polygon.h"
#include "io/export/StepName.h"
#include "io/odb/write/OdbFormat.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/writer/Kelvane.h"
#include "model/Block.h"
#include "model/DesignLayers.h"
#include "model/PanelBlock.h"
#include "panel/RegPatterns.h"
#include "platform/Paths.h"
#include "appsvc/Messages.h"
#include "platform/UiPort.h"

namespace fs = std::filesystem;

namespace {

// The characters the job name may not hold when the setting is empty.
constexpr char kDefaultReserved[] = "|:;,!@#$()<>/\\\"'`~{}[]=+&^*?\t ";
// Bound of a setting's text that is looked at.
constexpr std::size_t kSettingLimit = 256;
// Names are cut as the layer record keeps them.
constexpr std::size_t kLayerNameLimit = 258;

[[noreturn]] void Fail(const std::string& text)
{
    throw CCommandAbortException(text.c_str(), "Warning", MSGICON_EXCLAMATION, 1);
}

bool ReadInt(std::string_view s, std::size_t& pos, int& value)
{
    std::size_t end = pos;
    if (end < s.size() && (s[end] == '-' || s[end] == '+'))
        ++end;
    while (end < s.size() && end - pos < 10 && std::isdigit(static_cast<unsigned char>(s[end])))
        ++end;
    const char* first = s.data() + pos + (pos < s.size() && s[pos] == '+' ? 1 : 0);
    auto r = std::from_chars(first, s.data() + end, value);
    if (r.ec != std::errc() || r.ptr == first)
        return false;
    pos = static_cast<std::size_t>(r.ptr - s.data());
    return true;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* MatrixType(const CLayer& layer)
{
    if (layer.IsCopperLayer())
        return "SIGNAL";
    switch (layer.Type) {
    case LT_NC:
        return "DRILL";
    case LT_VSCORE:
        return "ROUT";
    case LT_SILK_TOP:
    case LT_SILK_BOT:
        return "SILK_SCREEN";
    case LT_MASK_TOP:
    case LT_MASK_BOT:
        return "SOLDER_MASK";
    case LT_PASTE_TOP:
    case LT_PASTE_BOT:
        return "SOLDER_PASTE";
    default:
        return "DOCUMENT";
    }
}

// One edge of a contour: to the next vertex, straight or around a centre.
struct Edge {
    bool arc = false;
    bool cw = false;
    TPt<int> centre;
};

}  // namespace

void ParseOdbVersion(const std::string& text, int& major, int& minor)
{
    major = 7;
    minor = 3;
    const std::string_view s(text.data(), std::min(text.size(), kSettingLimit));
    std::size_t pos = 0;
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    int a = 0;
    if (!ReadInt(s, pos, a) || a < 0)
        return;
    major = a;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int b = 0;
        if (ReadInt(s, pos, b) && b >= 0)
            minor = b;
    }
}

std::string OdbCreationDate(const std::string& text)
{
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string notSaved = "<not saved>";
    if (text.empty() || text == "?" || text.size() > kSettingLimit)
        return notSaved;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])))
            ++j;
        if (j > i)
            words.push_back(text.substr(i, j - i));
        i = j;
    }
    if (words.size() < 5 || words[1].size() != 3)
        return notSaved;
    int month = -1;
    for (int m = 0; m < 12; ++m)
        if (Lower(words[1]) == kMonths[m])
            month = m;
    int day = 0, hour = 0, minute = 0, second = 0, year = 0;
    std::size_t p = 0;
    const std::string& t = words[3];
    bool ok = month >= 0;
    p = 0;
    ok = ok && ReadInt(words[2], p, day) && p == words[2].size();
    p = 0;
    ok = ok && ReadInt(t, p, hour) && p < t.size() && t[p++] == ':' && ReadInt(t, p, minute) && p < t.size() &&
         t[p++] == ':' && ReadInt(t, p, second) && p == t.size();
    p = 0;
    ok = ok && ReadInt(words[4], p, year) && p == words[4].size();
    if (!ok || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 60 || year < 1900 || year > 9999)
        return notSaved;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    std::tm local{};
    if (when == static_cast<std::time_t>(-1) || !localtime_r(&when, &local))
        return notSaved;
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d.%H%M%S", &local);
    return buf;
}

std::string OdbBaseLayerName(const std::string& name, int number)
{
    if (name.empty() || name == "<unnamed>" || name == "<empty>")
        return "l" + std::to_string(number + 1);
    std::string out;
    for (char c : name.substr(0, kLayerNameLimit)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            continue;
        if (c == ' ' || c == '/' || c == '\\')
            out += '_';
        else
            out += static_cast<char>(std::tolower(u));
    }
    if (out.empty() || out.find_first_not_of('.') == std::string::npos)
        return "l" + std::to_string(number + 1);
    return out;
}

std::string OdbReservedChars(const std::string& setting)
{
    const std::string s = setting.substr(0, kSettingLimit);
    if (s.empty())
        return kDefaultReserved;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 't') {
            out += '\t';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool HasOdbReservedChars(const std::string& name, const std::string& reserved)
{
    return name.find_first_of(reserved) != std::string::npos;
}

std::string CleanOdbJobName(const std::string& name, const std::string& reserved)
{
    std::string out = name;
    for (char& c : out)
        if (reserved.find(c) != std::string::npos)
            c = '_';
    return out;
}

std::string OdbJobFolder(const std::string& chosenFolder, const std::string& jobName)
{
    std::string bare = SafeBareName(Lower(jobName));
    if (bare.empty())
        bare = "job";
    return (fs::path(chosenFolder) / bare).string();
}

// ---------------------------------------------------------------------------------------------

CODBExporter::CODBExporter(CODBExportOptions options) : m_options(std::move(options)) {}

std::string CODBExporter::GetLayerName(const CLayerTable& design, int n)
{
    if (auto it = m_layerNames.find(n); it != m_layerNames.end())
        return it->second;
    std::string name;
    if (auto o = m_nameOverride.find(n); o != m_nameOverride.end())
        name = o->second;
    else if (const CLayer* layer = design.GetLayer(n))
        name = layer->GetName();
    const std::string base = OdbBaseLayerName(name, n);
    std::string unique = base;
    for (int k = 2; m_namesInUse.count(unique); ++k)
        unique = base + std::to_string(k);
    m_namesInUse[unique] = n;
    m_layerNames[n] = unique;
    return unique;
}

std::string CODBExporter::Contour(const CPolygon& poly, bool hole, bool reverse)
{
    std::vector<TPt<int>> v;
    std::vector<Edge> e;  // e[k]: from v[k] to v[k + 1], the last back to v[0]
    Edge pending;
    for (int i = 0; i < poly.GetCount(); ++i) {
        const CPolyCrn& c = poly.GetCrn(i);
        if (c.IsArc() && !v.empty()) {
            pending = {true, c.IsCW(), c.Loc()};
            continue;
        }
        if (!v.empty())
            e.push_back(pending);
        pending = Edge{};
        v.push_back(c.Loc());
    }
    if (v.empty())
        return {};
    e.push_back(pending);
    const std::size_t m = v.size();
    if (reverse) {
        std::vector<TPt<int>> rv(v.rbegin(), v.rend());
        std::vector<Edge> re(m);
        for (std::size_t j = 0; j < m; ++j) {
            re[j] = e[(2 * m - 2 - j) % m];
            re[j].cw = !re[j].cw;
        }
        v.swap(rv);
        e.swap(re);
    }
    std::string out = "OB " + OdbInch(v[0].x) + " " + OdbInch(v[0].y) + (hole ? " H\n" : " I\n");
    // A circle of two half arcs is one full arc: a reader fitting the centre of a half arc to its
    // rounded ends moves it sideways (a 0.001 mil difference of the radii moved it 0.14 mil).
    std::size_t corners = m;
    while (corners > 1 && v[corners - 1] == v[0] && !e[corners - 1].arc)
        --corners;
    if (corners == 2 && e[0].arc && e[1].arc && e[0].cw == e[1].cw && e[0].centre == e[1].centre)
        return out + "OC " + OdbInch(v[0].x) + " " + OdbInch(v[0].y) + " " + OdbInch(e[0].centre.x) + " " +
               OdbInch(e[0].centre.y) + (e[0].cw ? " Y\n" : " N\n") + "OE\n";
    TPt<int> last = v[0];
    for (std::size_t k = 0; k < m; ++k) {
        const TPt<int>& to = v[(k + 1) % m];
        if (e[k].arc) {
            out += "OC " + OdbInch(to.x) + " " + OdbInch(to.y) + " " + OdbInch(e[k].centre.x) + " " +
                   OdbInch(e[k].centre.y) + (e[k].cw ? " Y\n" : " N\n");
            last = to;
        } else if (!(to == last)) {
            out += "OS " + OdbInch(to.x) + " " + OdbInch(to.y) + "\n";
            last = to;
        }
    }
    if (!(last == v[0]))
        out += "OS " + OdbInch(v[0].x) + " " + OdbInch(v[0].y) + "\n";
    return out + "OE\n";
}

std::string CODBExporter::Surface(const CPolygon& outline, const std::vector<const CPolygon*>& holes,
                                  const char* polarity)
{
    std::string out = std::string("S ") + polarity + " 0\n";
    out += Contour(outline, false, !outline.IsClockwise());
    for (const CPolygon* h : holes)
        if (h && h->GetCount() > 0)
            out += Contour(*h, true, h->IsClockwise());
    return out + "SE\n";
}

// --- files ------------------------------------------------------------------------------------

void CODBExporter::MakeFolder(const std::string& relative)
{
    std::error_code ec;
    fs::create_directories(fs::path(m_staging) / relative, ec);
    if (ec)
        Fail("Could not create directory '" + (fs::path(m_jobFolder) / relative).string() + "'");
}

void CODBExporter::Save(const std::string& relative, const std::string& text)
{
    const fs::path path = fs::path(m_staging) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!ec && out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (ec || !out)
        Fail("Could not create file '" + (fs::path(m_jobFolder) / relative).string() + "'");
}

namespace {

// Moves the finished job's files into the job folder: files of the same name are replaced, files
// the export does not write stay.
void MoveInto(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (!fs::exists(to, ec)) {
        fs::rename(from, to, ec);
        if (!ec) {
            fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec,
                            ec);
            return;
        }
    }
    if (!fs::is_directory(to, ec) && !fs::create_directory(to, ec))
        Fail("Could not create directory '" + to.string() + "'");
    std::vector<fs::directory_entry> entries;
    for (const auto& entry : fs::directory_iterator(from, ec))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const fs::path target = to / entry.path().filename();
        if (entry.is_directory(ec)) {
            MoveInto(entry.path(), target);
            continue;
        }
        if (fs::is_directory(target, ec))
            Fail("Could not create file '" + target.string() + "'");
        fs::rename(entry.path(), target, ec);
        if (ec)
            Fail("Could not create file '" + target.string() + "'");
    }
}

// Removes the staging folder on every path out; the job folder is touched only by the move.
class CStagingFolder {
public:
    explicit CStagingFolder(std::string path) : m_path(std::move(path)) {}
    ~CStagingFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    CStagingFolder(const CStagingFolder&) = delete;
    CStagingFolder& operator=(const CStagingFolder&) = delete;

private:
    std::string m_path;
};

// Escape polled for the length of one export.
class CAbortScope {
public:
    CAbortScope() { BeginAbortCheck(true); }
    ~CAbortScope() { EndAbortCheck(); }
    CAbortScope(const CAbortScope&) = delete;
    CAbortScope& operator=(const CAbortScope&) = delete;
};

}  // namespace

// --- the job ---------------------------------------------------------------------------------

std::vector<int> CODBExporter::ExportOrder(const CLayerTable& design) const
{
    std::vector<int> order;
    for (int n = 0; n < design.GetCount(); ++n) {
        auto s = m_orderSwap.find(n);
        const int k = s == m_orderSwap.end() ? n : s->second;
        const CLayer* layer = design.GetLayer(k);
        if (layer && IsExported(k))
            order.push_back(k);
    }
    // The matrix is the board from top to bottom, and a reader may take a layer's side from its
    // place: a bottom mask, paste or silk layer that stands before the bottom copper (a lone one,
    // with no top layer of its kind to change places with) is written after it.
    const auto copper = std::find_if(order.begin(), order.end(),
                                     [&](int n) { return design.GetLayer(n)->Type == LT_BOTTOM; });
    if (copper != order.end()) {
        auto bottomSide = [&](int n) {
            const int t = design.GetLayer(n)->Type;
            return t == LT_MASK_BOT || t == LT_PASTE_BOT || t == LT_SILK_BOT;
        };
        std::vector<int> moved;
        std::copy_if(order.begin(), copper, std::back_inserter(moved), bottomSide);
        if (!moved.empty()) {
            const int after = *copper;
            order.erase(std::remove_if(order.begin(), order.end(),
                                       [&](int n) { return std::find(moved.begin(), moved.end(), n) != moved.end(); }),
                        order.end());
            order.insert(std::find(order.begin(), order.end(), after) + 1, moved.begin(), moved.end());
        }
    }
    return order;
}

void CODBExporter::PrepareSideLayers(const CLayerTable& design)
{
    // The copper pair too: readers take the first signal layer of the matrix as the top one.
    static const int kPairs[][2] = {{LT_TOP, LT_BOTTOM}, {LT_MASK_TOP, LT_MASK_BOT}, {LT_PASTE_TOP, LT_PASTE_BOT},
                                    {LT_SILK_TOP, LT_SILK_BOT}};
    m_orderSwap.clear();
    m_nameOverride.clear();
    for (const auto& pair : kPairs) {
        const CLayer* top = design.FindLayerByType(pair[0]);
        const CLayer* bot = design.FindLayerByType(pair[1]);
        if (top && bot && bot->GetNumber() < top->GetNumber()) {
            m_orderSwap[top->GetNumber()] = bot->GetNumber();
            m_orderSwap[bot->GetNumber()] = top->GetNumber();
        } else if (!top && bot && GetImpliedSide(bot->GetName()) == 0) {
            const std::string name = bot->GetName();
            const std::size_t dot = name.rfind('.');
            std::string renamed = dot == std::string::npos ? name + "Bot"
                                                           : name.substr(0, dot) + "Bot" + name.substr(dot);
            m_nameOverride[bot->GetNumber()] = renamed.substr(0, kLayerNameLimit);
        }
    }
}

void CODBExporter::ExportJob(const CLayerTable& design, const std::string& chosenFolder)
{
    // No line break or other control character inside a record (JOB_NAME, the step's NAME).
    for (char& c : m_options.jobName)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    m_jobFolder = OdbJobFolder(chosenFolder, m_options.jobName);
    std::error_code ec;
    if (!fs::is_directory(chosenFolder, ec) && !fs::create_directories(chosenFolder, ec))
        Fail("Could not create directory '" + chosenFolder + "'");
    m_staging = MakeTempFolder(chosenFolder, ".odbjob-");
    if (m_staging.empty())
        Fail("Could not create directory '" + m_jobFolder + "'");
    CStagingFolder staging(m_staging);
    CAbortScope abortScope;

    m_steps.clear();
    m_layerNames.clear();
    m_namesInUse.clear();
    m_userSymbolOffset = 0;
    m_userSymbolCount = 0;
    m_userSymbolNames.clear();
    m_skippedItems = 0;
    m_unsweptItems = 0;
    // The components layers keep their names; a user layer of that name gets a suffix.
    m_namesInUse["comp_+_top"] = -1;
    m_namesInUse["comp_+_bot"] = -1;

    PrepareSideLayers(design);
    m_exported.clear();
    for (int n = 0; n < design.GetCount(); ++n) {
        const CLayer* layer = design.GetLayer(n);
        if (layer && layer->Type != LT_BORDER && layer->Type != LT_EXTERNAL_NET &&
            std::strcmp(layer->GetName(), "<empty>") != 0)
            m_exported.insert(n);
    }
    for (int n : ExportOrder(design))
        GetLayerName(design, n);

    for (const char* folder : {"fonts", "matrix", "symbols", "steps"})
        MakeFolder(folder);
    if (!m_options.fontFile.empty()) {
        std::ifstream font(m_options.fontFile, std::ios::binary);
        if (font) {
            std::string text((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
            Save("fonts/standard", text);
        } else {
            Fail("Could not create font file '" + (fs::path(m_jobFolder) / "fonts" / "standard").string() + "'");
        }
    }
    if (m_options.exportMisc)
        WriteInfo();
    m_design = &design;
    m_chain.clear();
    WriteStep(design, MakeStepName(m_options.jobName, true));
    WritePanelSteps(design);
    WriteMatrix(design);
    if (m_skippedItems > 0)
        AddLogLine("ODB++ export: " + std::to_string(m_skippedItems) + " mill paths without a path as cut not written.", 1);
    if (m_unsweptItems > 0)
        AddLogLine("ODB++ export: " + std::to_string(m_unsweptItems) +
                       " strokes of apertures without a standard symbol not written (their area could not be made).",
                   1);
    MoveInto(m_staging, m_jobFolder);
}

bool CODBExporter::Run(const CLayerTable& design, const std::string& chosenFolder)
{
    try {
        ExportJob(design, chosenFolder);
        return true;
    } catch (const CCommandAbortException& e) {
        const std::string text = e.GetReason();
        if (!e.IsUserAbort() && !text.empty())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), text);
        if (!text.empty())
            AddLogLine(text, e.GetLogType());
        return false;
    }
}

void CODBExporter::WriteInfo()
{
    int major = 7, minor = 3;
    ParseOdbVersion(m_options.version, major, minor);
    const std::time_t now = m_options.saveTime ? m_options.saveTime : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y%m%d.%H%M%S", &local);
    std::string out;
    out += "JOB_NAME=" + m_options.jobName + "\n";
    out += "ODB_VERSION_MAJOR=" + std::to_string(major) + "\n";
    out += "ODB_VERSION_MINOR=" + std::to_string(minor) + "\n";
    out += "ODB_SOURCE=Pradelix Design File\n";
    out += "CREATION_DATE=" + OdbCreationDate(m_options.creationDate) + "\n";
    out += std::string("SAVE_DATE=") + date + "\n";
    out += "SAVE_APP=" + m_options.saveApp + "\n";
    out += "SAVE_USER=" + m_options.saveUser + "\n";
    Save("misc/Info", out);
}

void CODBExporter::WriteMatrix(const CLayerTable& design)
{
    std::string out;
    int col = 1;
    for (const std::string& step : m_steps)
        out += "STEP {\n    COL=" + std::to_string(col++) + "\n    NAME=" + step + "\n}\n\n";
    int row = 1;
    auto layerRow = [&](const std::string& type, const std::string& name, const char* polarity) {
        out += "LAYER {\n    ROW=" + std::to_string(row++) + "\n    CONTEXT=BOARD\n    TYPE=" + type +
               "\n    NAME=" + name + "\n    POLARITY=" + polarity + "\n    START_NAME=\n    END_NAME=\n}\n\n";
    };
    if (m_options.eda)
        layerRow("COMPONENT", "COMP_+_TOP", "POSITIVE");
    for (int n : ExportOrder(design)) {
        const CLayer* layer = design.GetLayer(n);
        const std::string name = GetLayerName(design, n);
        if (Lower(name) == "comp_+_top" || Lower(name) == "comp_+_bot")
            continue;
        const char* polarity = layer->Type == LT_PLANE_NEG || layer->Polarity != 1 ? "NEGATIVE" : "POSITIVE";
        layerRow(MatrixType(*layer), name, polarity);
    }
    if (m_options.eda)
        layerRow("COMPONENT", "COMP_+_BOT", "POSITIVE");
    Save("matrix/matrix", out);
}

void CODBExporter::WriteStep(const CLayerTable& table, const std::string& stepName)
{
    if (std::find(m_steps.begin(), m_steps.end(), stepName) != m_steps.end())
        return;
    m_steps.push_back(stepName);
    m_nets.clear();
    m_netIndex.clear();
    m_pinSubnets.clear();
    const std::string folder = "steps/" + stepName;
    MakeFolder(folder + "/layers");
    const bool eda = m_options.eda && !table.ContainsPanelBlocks();
    if (m_options.eda)
        CollectParts(table);
    CollectSymbols(table);
    WriteStepHeader(table, folder);
    WriteProfile(table, stepName, folder);
    WriteLayerFeatures(table, folder);
    WriteUserSymbols(table.GetApertureList());
    if (eda)
        WriteEdaData(table, folder);
    if (m_options.eda) {
        WriteComponents(table, folder, true);
        WriteComponents(table, folder, false);
    }
    m_userSymbolOffset += m_userSymbolCount;
    m_userSymbolCount = 0;
}

int OdbStepRepeatAngle(int rotation)
{
    if (rotation == 0)
        return 0;
    // Counter-clockwise thousandths as ODB++ turns clockwise, in [0, 360).
    int angle = static_cast<int>((360000.0 - rotation) / 1000.0);
    angle %= 360;
    return angle < 0 ? angle + 360 : angle;
}

void CODBExporter::WriteStepHeader(const CLayerTable& table, const std::string& folder)
{
    std::string out = "X_DATUM=0\nY_DATUM=0\n";
    std::vector<CRegPattern> patterns;
    if (table.ContainsPanelBlocks() && FindRegPatterns(&table, patterns)) {
        for (const CRegPattern& p : patterns) {
            // A step that is not written (no image design loaded) is not repeated either.
            if (!p.block || !p.block->GetImageDesign())
                continue;
            const bool flip = p.block->GetImage().LayerMap.IsFlipped();
            const bool mirror = p.transform.GetMirrorX() || p.transform.GetMirrorY();
            const TPt<int> at = p.transform.GetOrigin();
            out += "STEP-REPEAT {\n    NAME=" + MakeStepName(p.block->GetName(), true) + "\n    X=" + OdbInch(at.x) +
                   "\n    Y=" + OdbInch(at.y) + "\n    DX=" + OdbInch(p.pitchX) + "\n    DY=" + OdbInch(p.pitchY) +
                   "\n    NX=" + std::to_string(p.countX) + "\n    NY=" + std::to_string(p.countY) +
                   "\n    ANGLE=" + std::to_string(OdbStepRepeatAngle(p.transform.GetAngle())) +
                   "\n    FLIP=" + (flip ? "YES" : "NO") + "\n    MIRROR=" + (mirror != flip ? "YES" : "NO") + "\n}\n";
        }
    }
    Save(folder + "/stephdr", out);
}

void CODBExporter::WriteProfile(const CLayerTable& table, const std::string& stepName, const std::string& folder)
{
    std::string out;
    std::unique_ptr<CPolygon> outline = DesignLayers().GetBorderOutline(&table, true);
    if (outline && outline->GetCount() > 2) {
        out = "S P 0\n" + Contour(*outline, false, !outline->IsClockwise()) + "SE\n";
    } else {
        AddLogLine("Step \"" + stepName + "\": Border layer does not contain usable data. Profile not output.", 1);
    }
    Save(folder + "/profile", out + "\n");
}

int CODBExporter::MapToDesignLayer(int layer) const
{
    // Innermost block first: its image layer n is the layer of the table one level up that maps it.
    int n = layer;
    for (auto it = m_chain.rbegin(); it != m_chain.rend() && n >= 0; ++it) {
        const CPanelBlock* block = *it;
        const CLayerTable* owner = block->GetOwner();
        int up = -1;
        for (int p = 0; owner && p < owner->GetCount(); ++p)
            if (block->ImageLayerOf(p) == n) {
                up = p;
                break;
            }
        n = up;
    }
    return n;
}

void CODBExporter::WriteLayerFeatures(const CLayerTable& table, const std::string& folder)
{
    // Every layer of the matrix has a features file in every step.
    std::map<int, std::string> files;
    for (int n : ExportOrder(*m_design))
        files[n];
    for (int n : StepLayers(table)) {
        const int d = &table == m_design ? n : MapToDesignLayer(n);
        if (d < 0 || !files.count(d))
            continue;
        WriteFeatures(files[d], *table.GetLayer(n));
    }
    for (const auto& [n, text] : files)
        Save(folder + "/layers/" + GetLayerName(*m_design, n) + "/features", text);
}

std::vector<int> CODBExporter::StepLayers(const CLayerTable& table) const
{
    if (&table == m_design)
        return ExportOrder(table);
    std::vector<int> out;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || layer->Type == LT_BORDER || std::strcmp(layer->GetName(), "<empty>") == 0)
            continue;
        const int d = MapToDesignLayer(n);
        if (d >= 0 && m_design->GetLayer(d) && IsExported(d))
            out.push_back(n);
    }
    return out;
}

void CODBExporter::WritePanelSteps(const CLayerTable& table)
{
    if (!table.ContainsPanelBlocks())
        return;
    for (CBlock* block : table.GetBlocks()) {
        if (!block || block->GetKind() != BLOCK_PANEL)
            continue;
        auto* panel = static_cast<CPanelBlock*>(block);
        CLayerTable* image = panel->GetImageDesign();
        if (!image || std::find(m_chain.begin(), m_chain.end(), panel) != m_chain.end())
            continue;
        m_chain.push_back(panel);
        WriteStep(*image, MakeStepName(panel->GetName(), true));
        WritePanelSteps(*image);
        m_chain.pop_back();
    }
}
