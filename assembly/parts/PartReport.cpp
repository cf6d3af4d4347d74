/*
 * Turns the design's part blocks into bill-of-materials rows of text cells, filters and sorts
 * them, and writes them out as fixed-width text. The model reads the filter fields when Fill runs,
 * and the rows it stores are what sorting and the text report use from then on. A changed
 * footprint choice needs FillDevices before Fill, because the device list and its index belong to
 * that footprint. The report's heading is worked out from the current side and kind, so a filter
 * change needs a new Fill before the text is made, or heading and rows disagree. Column order and
 * widths come from the settings and go back only through SaveLayout.
 */
#include "assembly/parts/PartReport.h"

#include <algorithm>
#include <charconv>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/PartBlock.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

// The position in this table is the column's number everywhere: in a row's cells, in the stored
// order and widths, and in the kPartColumn constants (5 is "# of Pins"). Moving an entry means
// moving the matching cell in PartReportCellsOf and those constants too.
const std::array<PartReportColumn, kPartReportColumnCount> kPartReportColumns = {{
    {"Ref Des", false, false},
    {"Device", false, false},
    {"Footprint", false, false},
    {"Side", false, false},
    {"Pin 1 Loc", true, true},
    {"# of Pins", true, false},
    {"Angle", true, false},
    {"Part Number", false, false},
    {"Centroid Loc", true, true},
    {"Ref Des Loc", true, true},
    {"Insertion Loc", true, true},
    {"Value", false, false},
    {"Tolerance", false, false},
    {"Part Height", false, false},
    {"Mount Type", false, false},
    {"Populate", false, false},
    {"Description", false, false},
}};

namespace {

constexpr const char* kSettingsSection = "Part BOM Section";
constexpr const char* kAll = "All";
// A device whose part number is exactly this text keeps its parts out of the rows.
constexpr const char* kNoBomEntry = "<no BOM entry>";

// ReadLocation takes this form apart again when the column is sorted, so the colon must stay in
// step in both.
std::string LocationText(const TPt<int>& p) { return FormatCoord(p.x) + ":" + FormatCoord(p.y); }

// The width a column takes until the user sizes it: its title.
int TitleWidth(int column)
{
    // Seven pixels a character plus 16: "Ref Des" gives 7 * 7 + 16 = 65 pixels, which the text
    // report turns into 65 / 5 = 13 characters.
    return static_cast<int>(std::string_view(kPartReportColumns[column].title).size()) * 7 + 16;
}

// Indexed by PartReportKind, like the kinds tables in the two functions below; an index outside 0
// to 3 would read past the end, so callers clamp the kind first.
const char* const kKindTexts[] = {"", "SMT", "ThruHole", "Non-SMT and Non-ThruHole"};

std::string NoPartsMessage(int side, int kind)
{
    // Each entry carries its own trailing space, so that kind 0 leaves no gap: side 2 with kind 1
    // gives "No SMT parts on the bottom layer of this design!".
    static const char* const kinds[] = {"", "SMT ", "ThruHole ", "non-SMT and non-ThruHole "};
    const std::string where = side == 1 ? "on the top layer of" : side == 2 ? "on the bottom layer of" : "in";
    return std::string("No ") + kinds[kind] + "parts " + where + " this design!";
}

std::string ReportTitleLine(int side, int kind)
{
    static const char* const kinds[] = {"", "SMT ", "ThruHole ", "Non-SMT and Non-ThruHole "};
    const std::string layer = side == 1 ? "Top Layer " : side == 2 ? "Bottom Layer " : "";
    return layer + kinds[kind] + "Parts Bill of Materials";
}

bool ReadLocation(std::string_view text, double& x, double& y)
{
    const std::size_t colon = text.find(':');
    // Splits at the first colon. x may already be written when y fails to parse, so the outputs
    // count only when the answer is true.
    return colon != std::string_view::npos && ParseNumber(text.substr(0, colon), x) &&
        ParseNumber(text.substr(colon + 1), y);
}

// One text laid into a field of the width: left from its start, right to its end, cut to it.
void PutField(std::string& line, std::string_view text, std::size_t width, bool right)
{
    // The cut has to come before the padding is computed: a longer text would make the unsigned
    // subtraction wrap to a huge pad.
    if (text.size() > width)
        text = text.substr(0, width);
    const std::size_t pad = width - text.size();
    if (right)
        line.append(pad, ' ');
    line += text;
    if (!right)
        line.append(pad, ' ');
}

}  // namespace

PartReportCells PartReportCellsOf(const CPartBlock& part)
{
    const CDevice* device = PartDevice(part);
    auto deviceText = [device](std::string CDevice::*field, const char* none) {
        return device ? device->*field : std::string(none);
    };
    // The order must match kPartReportColumns entry for entry, since cells are found by column
    // number alone.
    return {part.RefDes,
            PartDeviceName(part),
            PartFootprintName(part),
            part.Top ? "Top" : "Bottom",
            LocationText(PartPin1Location(part, false)),
            std::to_string(PartPinCount(part)),
            part.GetAngleText(),
            deviceText(&CDevice::partNumber, ""),
            LocationText(PartCentroid(part)),
            LocationText(PartRefDesLocation(part)),
            LocationText(PartInsertionPoint(part)),
            deviceText(&CDevice::value, "<Unknown>"),
            deviceText(&CDevice::tolerance, "<Unknown>"),
            FormatCoord(part.Height),
            MountTypeName(part.MountType),
            part.Populate ? "true" : "false",
            deviceText(&CDevice::description, "<None>")};
}

PartReportKind PartKindOfMount(int32_t mountType)
{
    if (mountType == PART_MOUNT_SMT)
        return kPartKindSmt;
    if (mountType == PART_MOUNT_THRU || mountType == PART_MOUNT_THRU2)
        return kPartKindThruHole;
    return kPartKindOther;
}

int ComparePartReportCells(int column, std::string_view a, std::string_view b)
{
    // The range is tested first, so a column number outside the table never indexes it and falls
    // through to the plain text comparison.
    if (column >= 0 && column < kPartReportColumnCount && kPartReportColumns[column].location) {
        double ax = 0, ay = 0, bx = 0, by = 0;
        const bool ra = ReadLocation(a, ax, ay), rb = ReadLocation(b, bx, by);
        if (ra && rb) {
            // Coordinates are compared as whole database units, not as text: x decides, and y only
            // when the x values are equal, so "1:5" comes before "2:0" and after "1:3".
            const int x1 = UserToDbUnits(ax, IsMetricUnits(GetDesignEnv().Units)),
                      x2 = UserToDbUnits(bx, IsMetricUnits(GetDesignEnv().Units));
            if (x1 != x2)
                return x1 < x2 ? -1 : 1;
            const int y1 = UserToDbUnits(ay, IsMetricUnits(GetDesignEnv().Units)),
                      y2 = UserToDbUnits(by, IsMetricUnits(GetDesignEnv().Units));
            return y1 < y2 ? -1 : y1 > y2 ? 1 : 0;
        }
        // A cell that reads as a location sorts after one that does not; two unreadable cells are
        // compared as text.
        return ra == rb ? CompareNatural(a, b) : (ra ? 1 : -1);
    }
    if (column == kPartColumnPins) {
        long long x = 0, y = 0;
        ParseInteger(a, x);
        ParseInteger(b, y);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Compared by value, so 90 comes before 180.
    if (column == kPartColumnAngle) {
        double x = 0, y = 0;
        ParseNumber(a, x);
        ParseNumber(b, y);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return CompareNatural(a, b);
}

CPartReportModel::CPartReportModel(CLayerTable& design) : m_design(design)
{
    std::vector<std::string> names;
    if (const CFootPrintLibrary* library = FindFootPrintLibrary(design))
        for (const auto& fp : library->footprints)
            if (fp && !fp->deleted)
                names.push_back(fp->name);
    std::sort(names.begin(), names.end());
    footprints.push_back(kAll);
    footprints.insert(footprints.end(), names.begin(), names.end());
    // The footprint index is still 0 here, so this leaves the device list with "All" alone.
    FillDevices();
    const CSettingsFile& settings = AppSettings();
    std::array<bool, kPartReportColumnCount> seen{};
    bool valid = true;
    // One loop reads two differently indexed sets: "Column n" is the column shown at position n,
    // while "Col Width n" belongs to column n wherever it is shown. Both keys count from 1.
    for (int n = 0; n < kPartReportColumnCount; ++n) {
        const int c = settings.GetInt(kSettingsSection, "Column " + std::to_string(n + 1), n);
        // The range test must precede the look into seen. Once one entry fails, valid stays false
        // and the rest of the order is ignored: a stored 0, 1, 1 fails at the third entry because
        // column 1 is taken.
        valid = valid && c >= 0 && c < kPartReportColumnCount && !seen[c];
        if (valid) {
            seen[c] = true;
            order[n] = c;
        }
        const int w = settings.GetInt(kSettingsSection, "Col Width " + std::to_string(n + 1), TitleWidth(n));
        // Widths are judged one by one, so a bad one falls back to its title's width without
        // touching the others or the order.
        widths[n] = w > 0 && w < 10000 ? w : TitleWidth(n);
    }
    // A stored order that is no arrangement of the columns is not taken.
    if (!valid)
        for (int n = 0; n < kPartReportColumnCount; ++n)
            order[n] = n;
}

void CPartReportModel::FillDevices()
{
    // The list is reset before the early returns, so a footprint that is "All", out of range or
    // not found leaves "All" chosen and the choice disabled.
    devices.assign(1, kAll);
    device = 0;
    devicesEnabled = false;
    if (footprint <= 0 || footprint >= static_cast<int>(footprints.size()))
        return;
    const CFootPrintLibrary* library = FindFootPrintLibrary(m_design);
    const CFootPrint* fp = library ? library->FindFootPrintByName(footprints[footprint]) : nullptr;
    if (!fp)
        return;
    std::vector<std::string> names;
    for (const auto& d : fp->devices)
        if (d && !d->deleted)
            names.push_back(d->name);
    // A single device replaces "All" at index 0 and the choice stays disabled. Fill recognises
    // this state by those two facts and filters by that device although the index is 0.
    if (names.size() == 1) {
        devices = names;
        return;
    }
    std::sort(names.begin(), names.end());
    devices.insert(devices.end(), names.begin(), names.end());
    devicesEnabled = true;
}

// The field counts layers from 1, so index 0 is written as "1"; Side subtracts the 1 again.
void CPartReportModel::SetLayer(int layerIndex) { layerField = std::to_string(layerIndex + 1); }

int CPartReportModel::Side() const
{
    long long number = 0;
    // Text that is no number, or a number outside 1 to the layer count, means both sides, just
    // like "All".
    if (layerField == kAll || !ParseInteger(layerField, number) || number < 1 || number > m_design.GetCount())
        return 0;
    const CLayer* layer = m_design.GetLayer(static_cast<int>(number - 1));
    if (!layer)
        return 0;
    // A layer that is neither of type top nor bottom does not narrow the side either.
    return layer->Type == LT_TOP ? 1 : layer->Type == LT_BOTTOM ? 2 : 0;
}

std::string CPartReportModel::Fill()
{
    // Cleared before the early returns, so no rows of an earlier filter remain when a note is
    // answered.
    m_rows.clear();
    const std::vector<CPartBlock*> parts = m_design.GetPartBlocks();
    if (parts.empty())
        return NoPartsMessage(0, kPartKindAll);
    const int side = Side();
    // Keeps the kind within the text tables it indexes below.
    const int wanted = std::clamp(kind, 0, 3);
    std::vector<const CPartBlock*> passing;
    for (const CPartBlock* p : parts) {
        if (!p || (side == 1 && !p->Top) || (side == 2 && p->Top))
            continue;
        if (wanted != kPartKindAll && PartKindOfMount(p->MountType) != wanted)
            continue;
        passing.push_back(p);
    }
    const std::string kindText = kKindTexts[wanted];
    const std::string where = side == 1 ? "Top Layer " : side == 2 ? "Bottom Layer " : "";
    // Side 1 with kind SMT gives "SMT Part Report - Top Layer Bill of Materials"; a chosen device
    // or footprint replaces this title further down.
    m_title = (kindText.empty() ? "" : kindText + " ") + "Part Report - " + where + "Bill of Materials";
    if (passing.empty()) {
        m_title += " (Read Only)";
        return NoPartsMessage(side, wanted);
    }
    // True for a device picked below "All", or for the lone device FillDevices put at index 0.
    // Both indexes must lie within their lists, as they are used directly.
    const bool byDevice = device > 0 || (!devicesEnabled && footprint > 0 && !devices.empty() && !devices[0].empty() &&
                                         devices[0] != kAll);
    const std::string deviceName = byDevice ? devices[static_cast<std::size_t>(device)] : std::string();
    const std::string footprintName = footprint > 0 ? footprints[static_cast<std::size_t>(footprint)] : std::string();
    if (byDevice)
        m_title = "Part Report - Bill of Materials for Device \"" + deviceName + "\"";
    else if (!footprintName.empty())
        m_title = "Part Report - Bill of Materials for Footprint \"" + footprintName + "\"";
    m_title += " (Read Only)";
    for (const CPartBlock* p : passing) {
        const CDevice* d = PartDevice(*p);
        // A device filter takes precedence over the footprint name, and parts without a device
        // cannot pass it.
        if (byDevice && (!d || d->name != deviceName))
            continue;
        if (!byDevice && !footprintName.empty() && PartFootprintName(*p) != footprintName)
            continue;
        if (d && d->partNumber == kNoBomEntry)
            continue;
        // The row holds the part's number and copies of its texts, so later changes to the part
        // show only after another Fill.
        m_rows.push_back({p->Id, PartReportCellsOf(*p)});
    }
    if (sortColumn >= 0) {
        const int column = sortColumn;
        const bool down = descending;
        // Descending tests for c > 0 instead of reversing the result, so equal rows keep the
        // design's part order in both directions.
        std::stable_sort(m_rows.begin(), m_rows.end(), [column, down](const PartReportRow& a, const PartReportRow& b) {
            const int c = ComparePartReportCells(column, a.cells[column], b.cells[column]);
            return down ? c > 0 : c < 0;
        });
    }
    return {};
}

std::string CPartReportModel::Title() const { return m_title; }

void CPartReportModel::SortBy(int column)
{
    if (column < 0 || column >= kPartReportColumnCount)
        return;
    // Clicking another column keeps the current direction; only a repeated click turns it.
    if (column == sortColumn)
        descending = !descending;
    sortColumn = column;
    // Being stable, this keeps equal rows in the order of the previous sort: sorting by device and
    // then by side leaves devices ordered within each side.
    std::stable_sort(m_rows.begin(), m_rows.end(), [this, column](const PartReportRow& a, const PartReportRow& b) {
        const int c = ComparePartReportCells(column, a.cells[column], b.cells[column]);
        return descending ? c > 0 : c < 0;
    });
}

void CPartReportModel::SaveLayout() const
{
    CSettingsFile& settings = AppSettings();
    CSettingsBatch batch(settings);
    for (int n = 0; n < kPartReportColumnCount; ++n) {
        settings.PutInt(kSettingsSection, "Column " + std::to_string(n + 1), order[n]);
        settings.PutInt(kSettingsSection, "Col Width " + std::to_string(n + 1), widths[n]);
    }
}

std::string CPartReportModel::ReportText(const std::tm& now) const
{
    // The heading is built from the filters as they stand now, the body from the rows of the last
    // Fill.
    std::string out = ReportTitleLine(Side(), std::clamp(kind, 0, 3)) + "\n";
    out += "Design: " + GetDesignEnv().DesignName + "\n";
    out += "Date:  " + FormatTime(now, "%a %b %e %H:%M:%S %Y") + "\n";
    out += std::string("Units: ") + GetUnitsName() + "\n\n";
    // Lays out one line from a function that gives the text of a column. Titles, rulers and rows
    // share it, so they line up in the user's order with one space between fields.
    auto line = [this](auto text) {
        std::string l;
        for (int n = 0; n < kPartReportColumnCount; ++n) {
            const int c = order[n];
            if (n)
                l += ' ';
            // The width is clamped at 0 before the cast to an unsigned size. A column under 5
            // pixels gets 0 characters and leaves only its separating space.
            PutField(l, text(c), static_cast<std::size_t>(std::max(0, widths[c] / kPixelsPerReportCharacter)),
                     kPartReportColumns[c].right);
        }
        // Cut first, trimmed after, so a cut that ends in padding leaves no trailing spaces. The
        // line break is added later and is not counted in the limit.
        if (l.size() > kPartReportMaxLine)
            l.resize(kPartReportMaxLine);
        while (!l.empty() && l.back() == ' ')
            l.pop_back();
        return l + "\n";
    };
    out += line([](int c) { return std::string(kPartReportColumns[c].title); });
    out += line([this](int c) {
        return std::string(static_cast<std::size_t>(std::max(0, widths[c] / kPixelsPerReportCharacter)), '=');
    });
    for (const PartReportRow& row : m_rows)
        out += line([&row](int c) { return row.cells[c]; });
    return out;
}

std::string CPartReportModel::WriteReportFile() const
{
    const std::string path = SessionTempPath("_bxrep_.tmp");
    if (path.empty()) {
        AddLogLine("Can't create temp report file.", LOG_WARNING);
        ShowMessage(48, "Warning", "Can't create temp report file.");
        return {};
    }
    std::string error;
    // Text goes out with plain line feeds here, unlike SaveReport. An empty answer is the caller's
    // sign that there is no file to open.
    if (!WriteFileAtomically(path, ReportText(Clock().LocalTime()), &error)) {
        AddLogLine("Can't open temp report file. " + error, LOG_WARNING);
        ShowMessage(48, "Warning", "Can't open temp report file.");
        return {};
    }
    return path;
}

bool CPartReportModel::SaveReport(const std::string& path) const
{
    // Remembered before the write, so the path stays the last saved one even when writing fails.
    GetDesignEnv().ApReport.SavedPath = path;
    std::string text;
    for (char c : ReportText(Clock().LocalTime())) {
        // Puts a carriage return before each line feed, giving Windows line ends in the saved
        // file.
        if (c == '\n')
            text += '\r';
        text += c;
    }
    std::string error;
    if (!WriteFileAtomically(path, text, &error)) {
        AddLogLine("Can't open report file \"" + path + "\": " + error, LOG_WARNING);
        ShowMessage(48, "Warning", "Can't open report file.");
        return false;
    }
    return true;
}
