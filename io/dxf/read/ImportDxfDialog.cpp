/*
 * Holds the state and rules of the import options dialog without drawing anything. Load turns the
 * settings record into edit texts and flags, the setters change them, and Ok parses and checks the
 * texts before writing them to the record. The layer assignments live in a working map that Ok
 * moves into the record and Cancel empties. Scanning the input file replaces that map together
 * with the extents, the scale and the proposed origin. Metric, smoothing and sequential-mapping
 * choices go into the record as soon as they are made.
 */
#include "io/dxf/read/ImportDxfDialog.h"

#include <cmath>
#include <istream>
#include <memory>

#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "io/dxf/read/DxfMapping.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"

namespace {

// One unit is 0.01 micron; 0.01 inch is 25400 units.
constexpr double kDbPerInch = 2540000.0;

// Returns false so that Ok can warn and refuse in one statement.
bool DialogWarning(const char* text)
{
    ShowMessage(MsgOk | MsgIconWarning, CImportDXFDialog::kTitle, text);
    return false;
}

}  // namespace

CImportDXFDialog::CImportDXFDialog(tagDXFIMPORT& settings, const DxfDialogDesign& design)
    : m_settings(settings), m_design(design)
{
    // Load empties the working map, so the record's map must be copied after it.
    Load();
    m_map = settings.LayerMap;
}

CImportDXFDialog::CImportDXFDialog(tagDXFIMPORT& settings, const DxfDialogDesign& design, bool interactive)
    : m_settings(settings), m_design(design), m_interactive(interactive)
{
    Load();
    // An interactive dialog starts with an empty map, which the scan in Open fills.
    if (!interactive)
        m_map = settings.LayerMap;
}

std::string CImportDXFDialog::UserText(double inches) const
{
    const double db = std::round(inches * kDbPerInch);
    // Lengths from about 845 inches up do not fit an int, so they are shown as plain inches. The
    // negated comparison sends NaN the same way, before the cast.
    if (!(std::fabs(db) < 2147483647.0))
        return FormatReal(inches);
    return FormatCoord(static_cast<int>(db));
}

bool CImportDXFDialog::ReadInches(const std::string& text, double& inches) const
{
    double v = 0;
    // On failure the caller's value stays untouched.
    if (!ParseNumber(text, v) || !std::isfinite(v))
        return false;
    inches = UserToDbUnits(v, GetDesignEnv().ViewMetric != 0) / kDbPerInch;
    return true;
}

void CImportDXFDialog::Load()
{
    inputPath = m_settings.FileName;
    reportPath = m_settings.ReportFile;
    fontFolder = m_settings.FontFolder;
    mapByColour = m_settings.MapByColour != 0;
    placeAtOrigin = m_settings.PlaceAtOrigin != 0;
    clearMerge = m_settings.ClearMergeLayers != 0;
    createApertures = m_settings.CreateApertures != 0;
    fillPolygons = m_settings.FillPolygons != 0;
    metric = m_settings.Metric != 0;
    advancedSmoothing = m_settings.AdvancedSmoothing != 0;
    scaleText = FormatReal(m_settings.Scale);
    lineWidthText = UserText(m_settings.LineWidth);
    textWidthText = UserText(m_settings.TextLineWidth);
    flashLimitText = UserText(m_settings.FlashCircleLimit);
    // The one number carries the mode as well: -1 or less means all polylines, 0 none, and a
    // positive value is the width limit in inches. Ok writes the same encoding back.
    if (m_settings.PolylineWidthLimit <= -1.0) {
        m_polyMode = PolyAll;
        polyWidthText.clear();
    } else if (m_settings.PolylineWidthLimit == 0.0) {
        m_polyMode = PolyNone;
        polyWidthText.clear();
    } else {
        m_polyMode = PolyLessThan;
        polyWidthText = UserText(m_settings.PolylineWidthLimit);
    }
    m_map.Free();
    m_mapAll = false;
}

void CImportDXFDialog::Open()
{
    // Before a scan the defined apertures alone decide; Rescan also asks for a block named like a
    // D-code.
    m_mapBlocks = m_design.definedApertures > 0;
    m_mapAll = false;
    if (m_interactive && !inputPath.empty())
        Rescan(false);
}

bool CImportDXFDialog::Rescan(bool messages)
{
    // Scanned into locals, so a file that fails to scan leaves the previous map, extents and scale
    // in place.
    tagDXFLAYERMAP scanned;
    DxfExtents extents;
    if (!ScanDXFLayers(inputPath, scanned, messages, &extents))
        return false;
    m_map = std::move(scanned);
    m_extents = extents;
    m_autoScale = DxfAutoScale(extents.Largest(), metric);
    // Replaces whatever scale the user had typed.
    scaleText = FormatReal(m_autoScale);
    ShowOrigin();
    bool dcodeBlock = false;
    // Finding the names reads the file a second time, which is skipped when the design has no
    // apertures to map to.
    if (m_design.definedApertures > 0)
        for (const std::string& name : DxfBlockNames(inputPath))
            if (IsDcodeBlockName(name)) {
                dcodeBlock = true;
                break;
            }
    m_mapBlocks = m_design.definedApertures > 0 && dcodeBlock;
    return true;
}

void CImportDXFDialog::ShowOrigin()
{
    // The design offset is held in database units, while the origin is worked out in inches.
    const int* origin = GetDesignEnv().DesignOffset;
    const auto [x, y] =
        DxfOriginOffsets(placeAtOrigin, m_autoScale, m_extents, origin[0] / kDbPerInch, origin[1] / kDbPerInch);
    m_originX = x;
    m_originY = y;
}

void CImportDXFDialog::SetInputPath(const std::string& path, bool browsed)
{
    inputPath = path;
    Rescan(browsed);
}

void CImportDXFDialog::SetMetric(bool on)
{
    metric = on;
    m_settings.Metric = on ? 1 : 0;
    // The automatic scale depends on the unit, so it has to be worked out again; a successful
    // rescan also replaces the layer assignments made so far.
    Rescan(false);
}

void CImportDXFDialog::SetAdvancedSmoothing(bool on)
{
    advancedSmoothing = on;
    m_settings.AdvancedSmoothing = on ? 1 : 0;
}

void CImportDXFDialog::SetPolylineMode(int mode)
{
    if (mode < PolyAll || mode > PolyLessThan)
        return;
    m_polyMode = mode;
    // Entering this mode starts from a limit of one inch, not from an earlier entry.
    if (mode == PolyLessThan)
        polyWidthText = UserText(1.0);
    else
        polyWidthText.clear();
}

void CImportDXFDialog::ClearMap()
{
    // Layer assignments and mapping by colour exclude each other, so each mapping command switches
    // the colour mode off.
    mapByColour = false;
    m_mapAll = false;
    m_map.ClearAssignments();
}

void CImportDXFDialog::MapAllToCurrent()
{
    mapByColour = false;
    m_map.MapAllToCurrent(m_design.currentLayer);
    m_mapAll = true;
}

void CImportDXFDialog::SetMapByColour(bool on) { mapByColour = on; }

bool CImportDXFDialog::MapSequentially(int firstLayer, bool includeLayer0)
{
    mapByColour = false;
    m_mapAll = false;
    m_settings.FirstLayer = firstLayer;
    m_settings.IncludeLayer0 = includeLayer0 ? 1 : 0;
    return MapDxfLayersSequentially(m_map, firstLayer, includeLayer0, m_design.layerCount);
}

void CImportDXFDialog::StoreSmoothing(int joinTolerance, int arcMinPoints, int arcDeviation, double filletMin,
                                      double filletMax, int filletRadius)
{
    m_settings.JoinTolerance = joinTolerance;
    m_settings.ArcMinPoints = arcMinPoints;
    m_settings.ArcDeviation = arcDeviation;
    m_settings.FilletMinAngle = filletMin;
    m_settings.FilletMaxAngle = filletMax;
    m_settings.FilletRadius = filletRadius;
}

bool CImportDXFDialog::Ok()
{
    // Refused only when layers are listed and none has a target; an empty map passes, and mapping
    // by colour needs no targets.
    if (m_map.Count() > 0 && !mapByColour && m_map.TotalTargets() == 0)
        return DialogWarning("Must map at least one DXF layer");
    double lineWidth = 0, textWidth = 0, flashLimit = 0, polyWidth = 0, scale = 0;
    if (!ReadInches(lineWidthText, lineWidth) || !(lineWidth > 0))
        return DialogWarning("Must specify a non-zero line width.");
    if (!ReadInches(textWidthText, textWidth) || !(textWidth > 0))
        return DialogWarning("Must specify a non-zero text width.");
    if (!ParseNumber(scaleText, scale) || !std::isfinite(scale) || !(scale > 0))
        return DialogWarning("Must specify a non-zero scale factor.");
    // An unreadable flash limit is no reason to refuse: the record's value is kept.
    if (!ReadInches(flashLimitText, flashLimit))
        flashLimit = m_settings.FlashCircleLimit;
    if (m_polyMode == PolyLessThan && (!ReadInches(polyWidthText, polyWidth) || !(polyWidth > 0)))
        return DialogWarning("Must specify a non-zero line width.");
    // Asked last, so the user confirms a replacement only once all other entries are valid. The
    // answer may be a different path.
    if (!reportPath.empty()) {
        auto chosen = ConfirmReplaceFile(reportPath, "Report Files (*.rpt)", "rpt");
        if (!chosen)
            return false;
        reportPath = *chosen;
    }
    // Nothing can refuse from here on, and the fields above were only read into locals, so a
    // refused OK has not stored them.
    m_settings.FileName = inputPath;
    m_settings.ReportFile = reportPath;
    m_settings.FontFolder = fontFolder;
    m_settings.MapByColour = mapByColour ? 1 : 0;
    m_settings.PlaceAtOrigin = placeAtOrigin ? 1 : 0;
    m_settings.ClearMergeLayers = clearMerge ? 1 : 0;
    m_settings.CreateApertures = createApertures ? 1 : 0;
    m_settings.FillPolygons = fillPolygons ? 1 : 0;
    m_settings.Metric = metric ? 1 : 0;
    m_settings.AdvancedSmoothing = advancedSmoothing ? 1 : 0;
    m_settings.MapAllToCurrent = m_mapAll ? 1 : 0;
    m_settings.Scale = scale;
    m_settings.LineWidth = lineWidth;
    m_settings.TextLineWidth = textWidth;
    m_settings.FlashCircleLimit = flashLimit;
    m_settings.PolylineWidthLimit = m_polyMode == PolyAll ? -1.0 : m_polyMode == PolyNone ? 0.0 : polyWidth;
    // The typed scale may differ from the scanned one, so the origin is computed again with it
    // before being stored.
    m_autoScale = scale;
    ShowOrigin();
    m_settings.OriginX = m_originX;
    m_settings.OriginY = m_originY;
    m_settings.LayerMap = std::move(m_map);
    m_map.Free();
    return true;
}

void CImportDXFDialog::Cancel() { m_map.Free(); }

std::vector<std::string> DxfBlockNames(const std::string& path)
{
    std::vector<std::string> names;
    const std::unique_ptr<std::istream> file = OpenRegularFileStream(path, kMaxImportFileBytes);
    if (!file)
        return names;
    std::istream& in = *file;
    std::string code, value;
    bool inBlock = false;
    const auto trimmed = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
    };
    // A DXF file is a sequence of line pairs, a group code and then its value.
    while (std::getline(in, code) && std::getline(in, value)) {
        trimmed(code);
        trimmed(value);
        long long c = 0;
        // A code that is no number ends the reading; the names found so far are still returned.
        if (!ParseInteger(code, c))
            break;
        // Group 0 starts a new record. The pairs 0/BLOCK and 2/D10X20 yield the name D10X20.
        if (c == 0) {
            inBlock = value == "BLOCK";
        } else if (c == 2 && !inBlock && value == "ENTITIES") {
            // Block definitions come before the entities, so the rest of the file need not be
            // read.
            break;
        } else if (c == 2 && inBlock) {
            names.push_back(value);
            // Takes only the first group 2 after BLOCK, so each block gives one name.
            inBlock = false;
        }
    }
    return names;
}

bool IsDcodeBlockName(const std::string& name)
{
    // D10X20 passes with six characters, D10X5 fails with five; the letters must be upper case.
    return name.size() > 5 && name[0] == 'D' && name[1] >= '0' && name[1] <= '9' &&
           name.find('X') != std::string::npos;
}
