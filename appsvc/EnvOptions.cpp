// The user's saved settings in the environment: the option store copies its display, general and
// view values into the environment when it loads and takes them back when the settings are saved.
#include <algorithm>

#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"

namespace {

// Ties a settings key to an int member of the design record through a pointer to member. Loading
// and saving walk the same tables, so one new row serves both directions and the two cannot drift
// apart on a key's spelling. The values pass through unchecked; a setting that needs a range, a
// conversion or a nested struct is handled by name in the two functions instead.
struct tagINTKEY {
    const char* key;
    int tagDESIGNENV::*field;
};

// View keys that map one to one onto header fields of the record.
const tagINTKEY kViewKeys[] = {
    {"Composites", &tagDESIGNENV::ViewComposites},
    {"Virtual Panel", &tagDESIGNENV::ViewVirtualPanels},
    {"Overlay", &tagDESIGNENV::OverlayMode},
    {"Sketch", &tagDESIGNENV::SketchMode},
    {"Sketch Stick", &tagDESIGNENV::SketchStick},
    {"Highlights", &tagDESIGNENV::Highlights},
    {"Selections", &tagDESIGNENV::Selections},
    {"Selection Filter", &tagDESIGNENV::SelectionFilterBar},
    {"ColorBar Auto Redraw", &tagDESIGNENV::ColorBarAutoRedraw},
    {"Parts Top", &tagDESIGNENV::ViewTopParts},
    {"Parts Bot", &tagDESIGNENV::ViewBottomParts},
    {"Steps", &tagDESIGNENV::ViewSteps},
    {"Stencil Thickness Units", &tagDESIGNENV::StencilThicknessUnits},
    {"Stencil Thickness Precision", &tagDESIGNENV::StencilThicknessPrecision},
    {"Step Corner Radius", &tagDESIGNENV::StepCornerRadius},
    {"Zoom To Net", &tagDESIGNENV::ZoomToNet},
};

const tagINTKEY kGeneralKeys[] = {
    {"Undo", &tagDESIGNENV::Undo},
    {"Metric", &tagDESIGNENV::ViewMetric},
    {"ImportWarnings", &tagDESIGNENV::ImportWarnings},
    {"Interpolated Arcs", &tagDESIGNENV::InterpolatedArcs},
    {"Layer Vis Ref", &tagDESIGNENV::LayerVisRef},
};

const tagINTKEY kDisplayKeys[] = {
    {"Minimize Redraws", &tagDESIGNENV::MinimizeRedraws},
};

// A pointer to member is bound to its class, so the fields of DisplayNCTag need a row type of
// their own. The rows are applied to d.DisplayNC and their keys live in the display group.
struct tagNCKEY {
    const char* key;
    int DisplayNCTag::*field;
};
const tagNCKEY kNcKeys[] = {
    {"View Up Path", &DisplayNCTag::UpPathView},
    {"Up Path Color", &DisplayNCTag::UpPathColor},
    {"Drill Use Tool Color", &DisplayNCTag::ToolColors},
    {"Drill Crosshair xSize", &DisplayNCTag::CrossHairX},
    {"Drill Crosshair ySize", &DisplayNCTag::CrossHairY},
    {"Drill Crosshair Visible", &DisplayNCTag::CrossHairVisible},
    {"Mill Plunge Color", &DisplayNCTag::PlungeColor},
    {"Mill Retract Color", &DisplayNCTag::RetractColor},
    {"Mill View Order Numbers", &DisplayNCTag::OrderNumbers},
    {"Mill View Arrows", &DisplayNCTag::Arrows},
    {"Mill View Compensation", &DisplayNCTag::Compensation},
    {"Mill View Tabs", &DisplayNCTag::Tabs},
};

struct tagEXTKEY {
    const char* key;
    int list;
};
const tagEXTKEY kExtensionKeys[] = {
    {"Aperture List", kExtApertureList},
    {"Gerber", kExtGerber},
    {"Drill", kExtDrill},
    {"Mill-Rout", kExtMill},
    {"Tool", kExtTool},
    {"HPGL", kExtHpgl},
    {"PostScript", kExtPostScript},
    {"Design", kExtDesign},
    {"Report", kExtReport},
    {"IPC-D-350", kExtIpc350},
    {"IPC-D-356A", kExtIpc356A},
    {"IPC-2581", kExtIpc2581},
};

// A palette index the colour table has no name for keeps the name the settings hold.
std::string ColorName(int index, const std::string& fallback)
{
    // An empty name means the table does not know the index. Writing it out as it is would wipe
    // the colour name held in the settings, hence the fallback.
    std::string name = ColorTable().NameFromIndex(index);
    return name.empty() ? fallback : name;
}

// A grid or film-box size from the settings: at least one unit.
int PositiveLength(int v, int fallback) { return v > 0 ? v : fallback; }

}  // namespace

// Fills two places: the program-wide settings in the environment and the current design record.
// The tables carry the plain ints, while the lines between them check or convert single values.
// Grid, film box and extensions are settled in the environment first and handed to the design
// afterwards, so that order has to stay.
void CopyOptionsToEnvironment(const ProgramOptions& o)
{
    CEnvironment& env = GetEnvironment();
    tagDESIGNENV& d = env.Design();
    // Only the setting is loaded here; env.Flags, which saving reads, is left as it is.
    env.FlagsSetting = o.optionWord;

    // Member access binds tighter than .*, so d.*k.field means d.*(k.field).
    for (const auto& k : kViewKeys)
        d.*k.field = o.view.Int(k.key);
    d.StencilThicknessNoTrailZeros = o.view.Int("Stencil Thickness No Trailing Zeros") != 0;
    d.AnnotateStepAreas = o.view.Int("Annotate Step Areas") != 0;
    env.LoadDefaultViewTabs = o.view.Int("Load Default View Tabs") != 0;

    for (const auto& k : kGeneralKeys)
        d.*k.field = o.general.Int(k.key);
    int units = o.general.Int("Units");
    // An unknown unit falls back to 0 instead of the nearest end: 7 gives 0, whereas a precision
    // of 25 is clamped to 20 and one of -3 to 0.
    d.Units = (units >= 0 && units <= 4) ? units : 0;
    d.Precision = std::clamp(o.general.Int("Precision"), 0, 20);
    d.NoTrailZeros = o.general.Int("NoTrailZeros") != 0;
    d.Ortho.OrthoSnap = o.general.Int("Ortho Snap");
    d.Ortho.SnapAngle = o.lineSnapRadians;
    env.ChordAngleSetting = o.general.Int("Chord Angle");
    env.UsingLockFilesSetting = o.general.Int("UsingLockFiles") != 0;

    for (const auto& k : kDisplayKeys)
        d.*k.field = o.display.Int(k.key);
    env.DefaultGrid.GridVisible = o.view.Int("Grid");
    env.DefaultGrid.GridSnap = o.general.Int("Grid Snap");
    // GridX must be settled before GridY, which falls back to it. Stored sizes of 500 and 0 give a
    // 500 by 500 grid; 0 and 300 give k0_25in by 300.
    env.DefaultGrid.GridX = PositiveLength(o.display.Int("Grid xSize"), envlen::k0_25in);
    env.DefaultGrid.GridY = PositiveLength(o.display.Int("Grid ySize"), env.DefaultGrid.GridX);
    env.DefaultFilmBox.Width = PositiveLength(o.display.Int("Film Box xSize"), 18 * kDbUnitsPerInch);
    env.DefaultFilmBox.Height = PositiveLength(o.display.Int("Film Box ySize"), 14 * kDbUnitsPerInch);
    env.DefaultFilmBox.Color = ColorIndexFromName(o.display.Text("Film Box Color"));
    env.FilmBoxShown = o.display.Int("Film Box Show") != 0;
    // The name is kept beside the index derived from it, since saving needs the text when the
    // colour table cannot name the index.
    env.BgColorSetting = o.display.Text("Bg Color");
    d.BkColor = ColorIndexFromName(env.BgColorSetting);
    env.ShowCoordinates = o.display.Int("Show Coordinates") != 0;
    env.OriginMarkerShown = o.display.Int("Origin Marker Show") != 0;
    d.CrossHair.xSize = o.display.Int("Crosshair xSize");
    d.CrossHair.ySize = o.display.Int("Crosshair ySize");
    int dialect = o.display.Int("NC Dialect");
    // The test relies on the dialect constants running without gaps from kNcExcellon to
    // kNcTakeuchi. A dialect added outside that span would load as kNcExcellon2 until the test
    // covers it.
    d.DisplayNC.Dialect = (dialect >= kNcExcellon && dialect <= kNcTakeuchi) ? dialect : kNcExcellon2;
    for (const auto& k : kNcKeys)
        d.DisplayNC.*k.field = o.display.Int(k.key);
    // Taken from the defaults and not from the options again, so the design gets the sizes after
    // their fallbacks.
    d.Grid.GridVisible = env.DefaultGrid.GridVisible;
    d.Grid.GridSnap = env.DefaultGrid.GridSnap;
    d.Grid.GridX = env.DefaultGrid.GridX;
    d.Grid.GridY = env.DefaultGrid.GridY;
    d.FilmBox.Width = env.DefaultFilmBox.Width;
    d.FilmBox.Height = env.DefaultFilmBox.Height;
    d.FilmBox.Color = env.DefaultFilmBox.Color;

    for (const auto& k : kExtensionKeys)
        env.ExtensionSettings.Set(k.list, o.extensions.Text(k.key));
    d.Extensions = env.ExtensionSettings;
}

// Reads the live design and writes the option groups in memory, under the keys and groups the
// loading side uses. Besides filling the options it also changes the environment: the flags
// setting takes the current flags, and the default grid and film box take the design's values.
// Options it does not set keep what they held.
void CopyEnvironmentToOptions(ProgramOptions& o)
{
    CEnvironment& env = GetEnvironment();
    const tagDESIGNENV& d = env.Design();
    // The design's flags and its grid and film box become the program's defaults.
    o.optionWord = env.Flags;
    env.FlagsSetting = env.Flags;
    env.DefaultGrid.GridVisible = d.Grid.GridVisible;
    env.DefaultGrid.GridSnap = d.Grid.GridSnap;
    env.DefaultGrid.GridX = d.Grid.GridX;
    env.DefaultGrid.GridY = d.Grid.GridY;
    env.DefaultFilmBox.Width = d.FilmBox.Width;
    env.DefaultFilmBox.Height = d.FilmBox.Height;
    env.DefaultFilmBox.Color = d.FilmBox.Color;

    for (const auto& k : kViewKeys)
        o.view.SetInt(k.key, d.*k.field);
    o.view.SetInt("Stencil Thickness No Trailing Zeros", d.StencilThicknessNoTrailZeros ? 1 : 0);
    o.view.SetInt("Annotate Step Areas", d.AnnotateStepAreas ? 1 : 0);
    o.view.SetInt("Load Default View Tabs", env.LoadDefaultViewTabs ? 1 : 0);
    // The grid is spread over three groups: visibility in view, snap in general, sizes in display.
    // Loading looks in the same places, so a key moved here has to move there too.
    o.view.SetInt("Grid", d.Grid.GridVisible);

    for (const auto& k : kGeneralKeys)
        o.general.SetInt(k.key, d.*k.field);
    o.general.SetInt("Units", d.Units);
    o.general.SetInt("Precision", d.Precision);
    o.general.SetInt("NoTrailZeros", d.NoTrailZeros ? 1 : 0);
    o.general.SetInt("Ortho Snap", d.Ortho.OrthoSnap);
    o.general.SetInt("Grid Snap", d.Grid.GridSnap);
    o.lineSnapRadians = d.Ortho.SnapAngle;
    o.general.SetInt("UsingLockFiles", env.UsingLockFilesSetting ? 1 : 0);

    for (const auto& k : kDisplayKeys)
        o.display.SetInt(k.key, d.*k.field);
    o.display.SetInt("Grid xSize", d.Grid.GridX);
    o.display.SetInt("Grid ySize", d.Grid.GridY);
    o.display.SetInt("Film Box xSize", d.FilmBox.Width);
    o.display.SetInt("Film Box ySize", d.FilmBox.Height);
    // The name now in the options is read before SetText replaces it, so a colour without a name
    // leaves the entry unchanged.
    o.display.SetText("Film Box Color", ColorName(d.FilmBox.Color, o.display.Text("Film Box Color")));
    o.display.SetInt("Film Box Show", env.FilmBoxShown ? 1 : 0);
    o.display.SetText("Bg Color", ColorName(d.BkColor, env.BgColorSetting));
    o.display.SetInt("Show Coordinates", env.ShowCoordinates ? 1 : 0);
    o.display.SetInt("Origin Marker Show", env.OriginMarkerShown ? 1 : 0);
    o.display.SetInt("Crosshair xSize", d.CrossHair.xSize);
    o.display.SetInt("Crosshair ySize", d.CrossHair.ySize);
    o.display.SetInt("NC Dialect", d.DisplayNC.Dialect);
    for (const auto& k : kNcKeys)
        o.display.SetInt(k.key, d.DisplayNC.*k.field);
}
