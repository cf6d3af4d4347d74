// The IPC-D-356 export keywords: the EXPORTIPCD356A and EXPORTIPCD356TESTPOINTS blocks, whose lines
// change the current export settings and whose GO exports with them, and EXPORTIPCD356.
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "appsvc/Env.h"
#include "appsvc/Units.h"
#include "macro/Macro.h"
#include "macro/MacroBodies.h"
#include "macro/MacroShell.h"
#include "netlist/ipc356/IpcExportOptions.h"

namespace {

// Turns macro lines into an IPC-D-356 netlist export. Opening a block selects one of the
// environment's netlist records as the current export settings, the lines that follow edit those
// settings, and GO hands them to the shell and then clears them. The handlers share no other
// state, so the opening line has to run first: it decides which record the later lines start from.
// The registration at the end ties each keyword to its block, which lets the same handler serve
// both.
constexpr int kExportIpc356ABlock = 0xB01C;
constexpr int kExportIpc356TestPointsBlock = 0xB025;

tagIPCEXPORTSETTINGS& Ipc356MacroRecord() { return GetCurrentExportSettings().Ipc; }

// Opening this block also writes zero to the four probe fields of the environment's first netlist
// record, because s is a reference to it, so probe choices stored there earlier do not survive.
bool Ipc356AOpen(const tagMACKEYWORD&, std::string_view)
{
    tagNETLIST_SETTINGS& s = GetDesignEnv().Netlists[0];
    SetCurrentExportSettings(s);
    s.Ipc.IncludeProbePoints = s.Ipc.TopLayerProbePoints = s.Ipc.BottomLayerProbePoints = s.Ipc.ProbePointsOnly = 0;
    return true;
}

bool Ipc356TestPointsOpen(const tagMACKEYWORD&, std::string_view)
{
    SetCurrentExportSettings(GetDesignEnv().Netlists[1]);
    return true;
}

bool Ipc356Format(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args, 1).number;
    // Only 0 and 2 are taken as they are; any other number, such as 1, 7 or 1.5, becomes 1.
    Ipc356MacroRecord().Format = v == 0 ? 0 : v == 2 ? 2 : 1;
    return true;
}

// A longer path is cut at kPathMax + 3 characters without an error, and an empty text leaves an
// empty file name.
bool Ipc356OutFile(const tagMACKEYWORD&, std::string_view args)
{
    // The case is kept: the path is on a case-sensitive file system.
    GetCurrentExportSettings().OutFile = FirstMacroSetting(args, 1).text.substr(0, kPathMax + 3);
    return true;
}

bool Ipc356DrillLayer(const tagMACKEYWORD&, std::string_view args)
{
    const double v = FirstMacroSetting(args, 1).number;
    // Layers count from 1 in the macro and from 0 here, so 3 is stored as 2. The range is tested
    // before rounding: 0.9 gives -1, while 1.6 rounds to 2 and is stored as 1. Zero, negative,
    // non-finite and too large numbers all store -1 and raise no error.
    GetCurrentExportSettings().DrillLayer =
        std::isfinite(v) && v >= 1 && v <= INT_MAX ? static_cast<int>(std::lround(v)) - 1 : -1;
    return true;
}

// The field is a template argument, so each flag gets its own function with the plain signature
// that registration expects.
template <int tagIPCEXPORTSETTINGS::*Field>
bool Ipc356Flag(const tagMACKEYWORD&, std::string_view args)
{
    Ipc356MacroRecord().*Field = FirstMacroSetting(args, 1).truth ? 1 : 0;
    return true;
}

template <int tagIPCEXPORTSETTINGS::*Field>
bool Ipc356Length(const tagMACKEYWORD&, std::string_view args)
{
    const double inches = FirstMacroSetting(args, 1).number;
    // The macro gives inches and the record holds database units; an infinite or NaN value is
    // stored as 0 instead of being converted.
    Ipc356MacroRecord().*Field = std::isfinite(inches) ? ToDbUnits(inches, false, 0) : 0;
    return true;
}

// Accepts the line without reading its arguments, so the keyword stays valid in the block but has
// no effect.
bool Ipc356Ignored(const tagMACKEYWORD&, std::string_view) { return true; }

bool Ipc356Go(int command)
{
    SetMacroStatus(MacroShell().ExportIpc356(GetCurrentExportSettings(), command) ? 1 : 0);
    // Clearing comes after the export, which reads these settings, and happens whether it
    // succeeded or not.
    ClearCurrentExportSettings();
    return true;
}

}  // namespace

void RegisterIpc356ExportBodies()
{
    AddMacroBody("EXPORTIPCD356A", Ipc356AOpen);
    AddMacroBody("EXPORTIPCD356TESTPOINTS", Ipc356TestPointsOpen);
    // Runs the export at once with whatever settings are current, since it selects no record
    // itself.
    AddMacroBody("EXPORTIPCD356", [](const tagMACKEYWORD&, std::string_view) { return Ipc356Go(kCmdExportIpc356A); });
    for (int block : {kExportIpc356ABlock, kExportIpc356TestPointsBlock}) {
        AddBlockBody(block, "FORMAT", Ipc356Format);
        AddBlockBody(block, "OUTFILE", Ipc356OutFile);
        AddBlockBody(block, "DRILLLYR", Ipc356DrillLayer);
        AddBlockBody(block, "UNCONNECTEDPADS", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeIsolatedPads>);
        AddBlockBody(block, "IDENTIFYMIDPOINTS", Ipc356Flag<&tagIPCEXPORTSETTINGS::IdentifyMidPoints>);
        AddBlockBody(block, "SOLDERMASK", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeSoldermaskInfo>);
        AddBlockBody(block, "INNERLYRDATA", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeInnerLayers>);
        AddBlockBody(block, "CONDUCTORDATA", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeConductorInfo>);
        AddBlockBody(block, "FILLPOLYS", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeRasterPolygons>);
        AddBlockBody(block, "NETADJACENCYDATA", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeAdjacencyInfo>);
        AddBlockBody(block, "COMPONENTINFO", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeComponentInfo>);
        AddBlockBody(block, "FILLSIZE", Ipc356Length<&tagIPCEXPORTSETTINGS::VectorFillSize>);
        AddBlockBody(block, "NETADJACENCYDIST", Ipc356Length<&tagIPCEXPORTSETTINGS::MaximumAdjacencyDistance>);
        AddBlockBody(block, "COINCIDENCETOLERANCE", Ipc356Length<&tagIPCEXPORTSETTINGS::PadstackTolerance>);
    }
    // The probe lines change only the flying-probe record.
    for (const char* keyword : {"PROBEPOINTS", "PROBETOPLYR", "PROBEBOTLYR", "PROBEPOINTSONLY"})
        AddBlockBody(kExportIpc356ABlock, keyword, Ipc356Ignored);
    AddBlockBody(kExportIpc356TestPointsBlock, "PROBEPOINTS", Ipc356Flag<&tagIPCEXPORTSETTINGS::IncludeProbePoints>);
    AddBlockBody(kExportIpc356TestPointsBlock, "PROBETOPLYR", Ipc356Flag<&tagIPCEXPORTSETTINGS::TopLayerProbePoints>);
    AddBlockBody(kExportIpc356TestPointsBlock, "PROBEBOTLYR",
                 Ipc356Flag<&tagIPCEXPORTSETTINGS::BottomLayerProbePoints>);
    AddBlockBody(kExportIpc356TestPointsBlock, "PROBEPOINTSONLY", Ipc356Flag<&tagIPCEXPORTSETTINGS::ProbePointsOnly>);
    AddBlockBody(kExportIpc356ABlock, "GO", [](const tagMACKEYWORD&, std::string_view) {
        return Ipc356Go(kCmdExportIpc356A);
    });
    // Differs from the other GO only in the command passed to the shell.
    AddBlockBody(kExportIpc356TestPointsBlock, "GO", [](const tagMACKEYWORD&, std::string_view) {
        return Ipc356Go(kCmdFlyingProbeIpc356A);
    });
}
