/*
 * Edits the fixture settings of two board sides through one set of fields. The constructor copies
 * both sides; Fill loads the shown side's copy into the fields and Take puts the fields back into
 * it. The settings passed in stay unchanged until Ok, so dropping the dialog discards the edits.
 * Distances and thicknesses are stored in inches but edited as text.
 */
#include "netlist/testpoints/FixtureSaveDialog.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "appsvc/Env.h"
#include "appsvc/Units.h"

namespace {

constexpr double kFsdDbPerInch = 2540000.0;

// An extension list's first entry: up to its first ";", ":", ",", "." or blank.
std::string FsdExtension(int which)
{
    const std::string& list = GetEnvironment().ExtensionSettings.Lists[static_cast<std::size_t>(which)];
    // A list without a separator is taken whole, because substr accepts npos as a length;
    // "drl;txt" gives "drl".
    return list.substr(0, list.find_first_of(";:,. "));
}

std::string FsdInchesText(double inches)
{
    return FormatCoord(static_cast<int>(std::lround(inches * kFsdDbPerInch)));
}

double FsdInches(const std::string& text)
{
    double v = 0;
    // Text that does not give a finite number counts as 0.
    if (!ParseNumber(text, v) || !std::isfinite(v))
        return 0.0;
    return UserToDbUnits(v, GetDesignEnv().ViewMetric != 0) / kFsdDbPerInch;
}

}  // namespace

CFixtureSaveDialog::CFixtureSaveDialog(tagTESTPOINTSETTINGS& settings, std::string designPath)
    : m_settings(settings), m_design(std::move(designPath)), m_sides{settings.Top, settings.Bottom}
{
    const std::size_t slash = m_design.find_last_of("/\\");
    m_base = m_design.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = m_base.rfind('.');
    // A dot in first place is kept, so a name such as ".pcb" does not become empty; "board.v2.pcb"
    // gives "board.v2".
    if (dot != std::string::npos && dot > 0)
        m_base.resize(dot);
    ipc356A = settings.Ipc356A;
    Fill();
}

std::string CFixtureSaveDialog::DefaultPlateName(bool bottom, int i) const
{
    const char* side = bottom ? "Bot" : "Top";
    const std::string drill = FsdExtension(kExtDrill);
    if (i == 0)
        return m_base + "_" + side + "Grid." + drill;
    if (i == kFixturePlateCount - 1)
        return m_base + "_" + side + "Board." + drill;
    char text[600];
    // For base "demo" and extension "drl", plate 2 of the bottom side is "demo_BotGuide2.drl".
    std::snprintf(text, sizeof text, "%s_%sGuide%d.%s", m_base.c_str(), side, i, drill.c_str());
    return text;
}

std::string CFixtureSaveDialog::DefaultMapName(bool bottom) const
{
    return m_base + "_" + (bottom ? "Bot" : "Top") + "Map." + FsdExtension(kExtReport);
}

std::string CFixtureSaveDialog::DefaultNetlistName() const { return m_base + "." + FsdExtension(kExtIpc356A); }

bool CFixtureSaveDialog::PlateEditsEnabled(int i) const
{
    return i >= 0 && i < kFixturePlateCount && plates[static_cast<std::size_t>(i)].enabled;
}

void CFixtureSaveDialog::SetPlateEnabled(int i, bool on)
{
    // Plate 0 is left out on purpose: the grid cannot be switched off.
    if (i > 0 && i < kFixturePlateCount)
        plates[static_cast<std::size_t>(i)].enabled = on;
}

void CFixtureSaveDialog::Fill()
{
    TestSideSettings& side = m_sides[m_bottom ? 1 : 0];
    side.EnsureMapFile(m_design);
    // The loop below indexes every plate and relies on the list having kFixturePlateCount entries.
    if (side.Plates.size() != kFixturePlateCount)
        side.ResetPlates();
    for (int i = 0; i < kFixturePlateCount; ++i) {
        const tag_plate_& p = side.Plates[static_cast<std::size_t>(i)];
        PlateRow& row = plates[static_cast<std::size_t>(i)];
        row.file = p.FileName.empty() ? DefaultPlateName(m_bottom, i) : p.FileName;
        // A Distance of -1 marks the thickness as unset too, and both are shown as 0.
        const bool unset = p.Distance == -1.0;
        row.distance = FsdInchesText(unset ? 0.0 : p.Distance);
        row.thickness = FsdInchesText(unset ? 0.0 : p.Thickness);
        row.enabled = p.Enabled;
    }
    // The grid plate is always made.
    plates[0].enabled = true;
    // Stored names first; the proposals where there is none.
    const bool defaultMap = side.MapFile.empty() || side.MapFile == m_base.substr(0, m_base.find('.')) + ".mp";
    // A stored map name also counts as unset when it is the base up to its first dot plus ".mp".
    // For base "board.v2" that is "board.mp", and the proposal is shown instead.
    mapFile = defaultMap ? DefaultMapName(m_bottom) : side.MapFile;
    netlistFile = m_settings.NetlistFile.empty() ? DefaultNetlistName() : m_settings.NetlistFile;
}

void CFixtureSaveDialog::Take()
{
    TestSideSettings& side = m_sides[m_bottom ? 1 : 0];
    side.MapFile = mapFile.substr(0, kFixturePlateNameMax);
    side.EnsureMapFile(m_design);
    // The plates are rebuilt from scratch, so a plate field not set below takes the default of
    // tag_plate_.
    side.Plates.assign(kFixturePlateCount, tag_plate_());
    for (int i = 0; i < kFixturePlateCount; ++i) {
        const PlateRow& row = plates[static_cast<std::size_t>(i)];
        tag_plate_& p = side.Plates[static_cast<std::size_t>(i)];
        p.FileName = row.file.substr(0, kFixturePlateNameMax);
        p.Distance = FsdInches(row.distance);
        p.Thickness = FsdInches(row.thickness);
        p.Enabled = i == 0 || row.enabled;
    }
}

void CFixtureSaveDialog::ToggleSide()
{
    // The fields must be taken before the switch, or they would be stored in the other side.
    Take();
    m_bottom = !m_bottom;
    Fill();
}

void CFixtureSaveDialog::Ok()
{
    Take();
    m_settings.NetlistFile = netlistFile;
    // A side that was not shown goes back just as the constructor copied it.
    m_settings.Top = m_sides[0];
    m_settings.Bottom = m_sides[1];
    m_settings.Ipc356A = ipc356A;
}
