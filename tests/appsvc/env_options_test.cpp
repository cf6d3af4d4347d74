/*
 * Checks the path of a setting from the settings file through the option tables into the
 * environment and its design record, and the way back on saving. The first tests set a few values
 * by hand and follow them in one direction or the other. The last one loads an empty settings file
 * and compares the whole option store with a table of expected defaults. Rows of that table may
 * carry a small reader function, which fetches the matching field from the environment after a new
 * design. The order there is load, new design, then compare, because a new design takes part of
 * its values from what the load left in the environment.
 */
#include "AppFixture.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "platform/Paths.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

class EnvOptionsTest : public AppTest {};

// Fills the option tables directly, without a settings file, so that only the copy into the
// environment is under test. Keys left out here, such as the LaserJet extension, show what the
// copy does when a table has no entry.
TEST_F(EnvOptionsTest, SettingsFillTheEnvironment)
{
    ProgramOptions o;
    o.optionWord = 0x40000;
    o.general.SetInt("Units", 3);
    o.general.SetInt("Metric", 1);
    o.general.SetInt("Precision", 3);
    o.general.SetInt("NoTrailZeros", 1);
    o.general.SetInt("Grid Snap", 1);
    o.display.SetInt("Grid xSize", 100000);
    o.display.SetInt("Grid ySize", 0);  // unset: takes x
    o.display.SetInt("NC Dialect", 9);  // not a dialect: the default
    o.display.SetInt("Crosshair xSize", 30);
    o.view.SetInt("Sketch", 1);
    o.view.SetInt("Load Default View Tabs", 1);
    o.extensions.SetText("Gerber", "gbr;art");
    CopyOptionsToEnvironment(o);
    CEnvironment& env = GetEnvironment();
    const tagDESIGNENV& d = env.Design();
    // The option word arrives in FlagsSetting, the stored setting, and not in Flags, which a new
    // design sets from it.
    EXPECT_EQ(env.FlagsSetting, 0x40000u);
    EXPECT_EQ(d.Units, 3);
    EXPECT_EQ(d.ViewMetric, 1);
    EXPECT_EQ(d.Precision, 3);
    EXPECT_TRUE(d.NoTrailZeros);
    EXPECT_EQ(d.Grid.GridSnap, 1);
    EXPECT_EQ(d.Grid.GridX, 100000);
    EXPECT_EQ(d.Grid.GridY, 100000);
    // The default grid gets the filled-in Y as well, so a later new design starts with a square
    // grid and not with a Y of 0.
    EXPECT_EQ(env.DefaultGrid.GridY, 100000);
    EXPECT_EQ(d.DisplayNC.Dialect, kNcExcellon2);
    EXPECT_EQ(d.CrossHair.xSize, 30);
    EXPECT_EQ(d.SketchMode, 1);
    EXPECT_TRUE(env.LoadDefaultViewTabs);
    // The list stays one text with its semicolon; the copy does not split it into separate
    // extensions.
    EXPECT_EQ(d.Extensions.Lists[kExtGerber], "gbr;art");
    EXPECT_EQ(d.Extensions.Lists[kExtLaserJet], "lj");  // no setting: built-in
}

// Runs the copy in the other direction: values changed in the open design go into the option
// tables and also become the defaults for the next design.
TEST_F(EnvOptionsTest, SavingTakesTheDesignsValuesBack)
{
    CEnvironment& env = GetEnvironment();
    tagDESIGNENV& d = env.Design();
    // The live flags are set here, not FlagsSetting, and the live ones must reach the option word.
    env.Flags = 0x10000;
    d.Grid.GridX = 5000;
    d.FilmBox.Width = 123456;
    d.Precision = 2;
    d.OverlayMode = 1;
    ProgramOptions o;
    CopyEnvironmentToOptions(o);
    EXPECT_EQ(o.optionWord, 0x10000u);
    EXPECT_EQ(o.display.Int("Grid xSize"), 5000);
    EXPECT_EQ(o.display.Int("Film Box xSize"), 123456);
    EXPECT_EQ(o.general.Int("Precision"), 2);
    EXPECT_EQ(o.view.Int("Overlay"), 1);
    // Saving also updates the environment's own defaults. The new design below is built from them,
    // which is why the grid of 5000 is still there afterwards.
    EXPECT_EQ(env.DefaultGrid.GridX, 5000);
    EXPECT_EQ(env.DefaultFilmBox.Width, 123456);
    env.NewDesign();
    EXPECT_EQ(env.Design().Grid.GridX, 5000);
    // A new design replaces Flags with FlagsSetting, so this value survives only if the save has
    // carried it into FlagsSetting too.
    EXPECT_EQ(env.Flags, 0x10000u);
}

TEST_F(EnvOptionsTest, TheLoadFillsTheEnvironment)
{
    // These values go into the application settings, one step earlier than in the tests above, so
    // LoadOptions has to read them and also copy them to the environment.
    AppSettings().PutInt("General", "Precision", 5);
    AppSettings().PutInt("Display", "Grid xSize", 25400);
    LoadOptions(false);
    EXPECT_EQ(GetDesignEnv().Precision, 5);
    EXPECT_EQ(GetEnvironment().DefaultGrid.GridX, 25400);
}

TEST_F(EnvOptionsTest, TheCrossProbeSwitchesComeFromTheSettingsAndGoBack)
{
    // "Zoom On Probe" is left out on purpose of the three keys set here: it must come out as true
    // from its default, while "Send On Zoom" shows that a stored 0 beats a default of 1.
    AppSettings().PutInt("Cross Probe", "Enable On Startup", 1);
    AppSettings().PutInt("Cross Probe", "Send On Zoom", 0);
    AppSettings().PutInt("Cross Probe", "String CAD Layer Control", 1);
    LoadOptions(false);
    const tagCROSSPROBE& link = GetDesignEnv().CrossProbe;
    EXPECT_TRUE(link.EnableOnStartup);
    EXPECT_FALSE(link.SendOnZoom);
    EXPECT_TRUE(link.ZoomOnProbe);
    EXPECT_TRUE(link.CadLayerControl);
    // The change is made in the design record alone, so the saved value can come only from there.
    GetDesignEnv().CrossProbe.ZoomOnProbe = false;
    SaveEndOfRunOptions();
    // The fallback of 1 is the opposite of the expected 0, so a key that was not written at all
    // makes the check fail.
    EXPECT_EQ(AppSettings().GetInt("Cross Probe", "Zoom On Probe", 1), 0);
    EXPECT_EQ(AppSettings().GetInt("Cross Probe", "Send On Zoom", 1), 0);
}

// ---- An empty settings file -------------------------------------------------------------

using RecordValue = std::function<std::string(const CEnvironment&)>;

// Turns a pointer to a field of the design record into a reader that gives the field as decimal
// text, the form in which the table holds its values.
template <class T>
RecordValue InDesign(T tagDESIGNENV::*field)
{
    // The lambda outlives this call, so it captures the member pointer by value. The unary plus
    // promotes small types such as bool to int, so a flag reads as "0" or "1".
    return [field](const CEnvironment& e) { return std::to_string(+(e.Design().*field)); };
}
// Does the same for fields that sit in the environment itself and not in its design record.
template <class T>
RecordValue InEnvironment(T CEnvironment::*field)
{
    return [field](const CEnvironment& e) { return std::to_string(+(e.*field)); };
}
// DisplayNC is a record inside the design record, and a pointer to a tagDESIGNENV member cannot
// reach into it, so its fields need a reader of their own.
RecordValue InNcDisplay(int DisplayNCTag::*field)
{
    return [field](const CEnvironment& e) { return std::to_string(e.Design().DisplayNC.*field); };
}
// Extension lists are text already and are compared as they stand, without a conversion to
// decimal.
RecordValue Extension(int list)
{
    return [list](const CEnvironment& e) { return e.Design().Extensions.Lists[static_cast<std::size_t>(list)]; };
}

// One key of an empty load: its value in the option store (integers in decimal) and, where the
// key fills the environment, the value the record has after the new design that follows.
struct EmptyLoadKey {
    // The two default arguments let a row stop after its value; such a row is checked against the
    // option store alone.
    EmptyLoadKey(std::string s, std::string k, std::string v, RecordValue r = {}, std::optional<std::string> rv = {})
        : section(std::move(s)), key(std::move(k)), value(std::move(v)), record(std::move(r)),
          recordValue(std::move(rv))
    {}
    std::string section;
    std::string key;
    std::string value;
    // An empty function means that no record field is compared for this key.
    RecordValue record;
    std::optional<std::string> recordValue;  // when the new design overrides the key
};

// Every key the store holds, with its value as text.
std::map<std::pair<std::string, std::string>, std::string> StoreKeys(const ProgramOptions& o)
{
    // Section and key together form the map key, because a key name can occur in two sections:
    // "Aperture List" is in both "Paths" and "Extensions".
    std::map<std::pair<std::string, std::string>, std::string> keys;
    // A table missing from this list would escape the completeness check at the end of the test,
    // so a new option table has to be added here as well.
    for (const COptionTable* t : {&o.paths, &o.extensions, &o.display, &o.general, &o.view, &o.text, &o.drc,
                                  &o.crossProbe, &o.redlining, &o.copperArea})
        for (const auto& i : t->Items())
            keys[{t->Section(), i.key}] = i.isText ? i.text : std::to_string(i.number);
    // Buttons, function keys and colours are plain arrays in the options, with no section or key
    // names of their own. The names are supplied here and must match the rows of the expected
    // table.
    const char* buttons[3] = {"LBUTTON", "MBUTTON", "RBUTTON"};
    for (int i = 0; i < 3; ++i)
        keys[{"Mouse Buttons", buttons[i]}] = o.mouseButtons[static_cast<std::size_t>(i)];
    // Key names start at F1 and the array at 0, so element 0 is "F1" and element 11 is "F12".
    for (int i = 0; i < 12; ++i)
        keys[{"Function Keys", "F" + std::to_string(i + 1)}] = o.functionKeys[static_cast<std::size_t>(i)];
    // Unlike the function keys, the colours are named from 0, giving "Choice0" to "Choice31".
    for (int i = 0; i < 32; ++i)
        keys[{"Colors", "Choice" + std::to_string(i)}] = std::to_string(o.userColors[static_cast<std::size_t>(i)]);
    keys[{"Settings", "NCToolSizeTol"}] = std::to_string(o.ncToolSizeTol);
    return keys;
}

// Gives the empty load known surroundings: the program and data folders lie under the test's own
// folder, and two environment variables are restored afterwards, so that neither the tests that
// follow nor the expected paths depend on the machine.
class EmptySettingsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The value is copied into a string at once, since the pointer from getenv may stop being
        // valid when the environment is changed.
        for (const char* name : {"VARNO_SITE", "BXPATH"})
            if (const char* v = std::getenv(name))
                m_saved[name] = v;
        ::unsetenv("VARNO_SITE");
        SetApplicationFolder(Folder() + "/app");
        SetApplicationDataFolder(Folder() + "/data");
    }
    void TearDown() override
    {
        // Takes back the two folders set in SetUp, so that tests running later in this process do
        // not see paths below this test's folder.
        SetApplicationFolder({});
        SetApplicationDataFolder({});
        // A name missing from the saved map was not set at the start. It is removed and not set to
        // an empty text, because getenv tells the two apart.
        for (const char* name : {"VARNO_SITE", "BXPATH"}) {
            auto it = m_saved.find(name);
            if (it != m_saved.end())
                ::setenv(name, it->second.c_str(), 1);
            else
                ::unsetenv(name);
        }
        AppTest::TearDown();
    }
    std::map<std::string, std::string> m_saved;
};

// Compares an empty load with a full table of defaults, in both directions: a key of the store
// without a row fails, and so does a row without a key in the store.
TEST_F(EmptySettingsTest, EveryKeyTakesItsRecordsOwnValue)
{
    const std::string app = Folder() + "/app";
    const std::string data = Folder() + "/data";
    // Grid, film box, cross-hair, arc and ortho values lie in records inside the design record,
    // out of reach of InDesign, so each gets a reader of its own.
    auto gridX = [](const CEnvironment& e) { return std::to_string(e.Design().Grid.GridX); };
    auto gridY = [](const CEnvironment& e) { return std::to_string(e.Design().Grid.GridY); };
    auto filmX = [](const CEnvironment& e) { return std::to_string(e.Design().FilmBox.Width); };
    auto filmY = [](const CEnvironment& e) { return std::to_string(e.Design().FilmBox.Height); };
    auto crossX = [](const CEnvironment& e) { return std::to_string(e.Design().CrossHair.xSize); };
    auto crossY = [](const CEnvironment& e) { return std::to_string(e.Design().CrossHair.ySize); };
    // The cast makes the text "10", like the stored key. With a floating-point value
    // std::to_string would give "10.000000" and the comparison would fail.
    auto chord = [](const CEnvironment& e) {
        return std::to_string(static_cast<int>(e.Design().SegmentArcs.ChordAngle));
    };
    auto gridShown = [](const CEnvironment& e) { return std::to_string(e.Design().Grid.GridVisible); };
    auto gridSnap = [](const CEnvironment& e) { return std::to_string(e.Design().Grid.GridSnap); };
    auto orthoSnap = [](const CEnvironment& e) { return std::to_string(e.Design().Ortho.OrthoSnap); };

    // Each row has section, key, stored text, then optionally a reader and a differing record
    // value. Lengths are whole numbers at 2540000 to the inch, so 0.25 in is 635000 and 18 in is
    // 45720000.
    std::vector<EmptyLoadKey> keys = {
        {"Paths", "Application", app},
        {"Paths", "AppDataFolder", data},
        {"Paths", "Samples", data + "/Samples"},
        {"Paths", "Macros", data + "/Macros"},
        {"Paths", "Aperture Converters", data + "/ApConv"},
        {"Paths", "Tool Converters", data + "/ToolConv"},
        {"Paths", "BOM Converters", data + "/BOMConv"},
        {"Paths", "Centroid Converters", data + "/CentroidConv"},
        {"Paths", "Char Defs", data + "/CharDefs"},
        {"Paths", "Last", ""},
        {"Paths", "Startup", ""},
        {"Paths", "Track Design", "0"},
        {"Paths", "Aperture Lists", ""},
        {"Paths", "Custom Apertures", ""},
        {"Paths", "Aperture List", "default.map"},
        {"Paths", "Custom Aperture List", "custom.map"},

        {"Extensions", "Aperture List", "map", Extension(kExtApertureList)},
        {"Extensions", "Gerber", "gbr", Extension(kExtGerber)},
        {"Extensions", "Drill", "drl", Extension(kExtDrill)},
        {"Extensions", "Mill-Rout", "drl", Extension(kExtMill)},
        {"Extensions", "Tool", "tl", Extension(kExtTool)},
        {"Extensions", "HPGL", "plt", Extension(kExtHpgl)},
        {"Extensions", "PostScript", "ps", Extension(kExtPostScript)},
        {"Extensions", "Design", "prdx", Extension(kExtDesign)},
        {"Extensions", "Report", "txt", Extension(kExtReport)},
        {"Extensions", "IPC-D-350", "ipc", Extension(kExtIpc350)},
        {"Extensions", "IPC-D-356A", "net", Extension(kExtIpc356A)},
        {"Extensions", "IPC-2581", "xml", Extension(kExtIpc2581)},

        {"Display", "Grid xSize", "635000", gridX},  // 0.25 in
        {"Display", "Grid ySize", "635000", gridY},
        {"Display", "Film Box Color", "yellow"},
        {"Display", "Film Box xSize", "45720000", filmX},  // 18 in
        {"Display", "Film Box ySize", "35560000", filmY},  // 14 in
        {"Display", "Film Box Show", "0", InEnvironment(&CEnvironment::FilmBoxShown)},
        {"Display", "Bg Color", "black", [](const CEnvironment& e) { return e.BgColorSetting; }},
        {"Display", "Redline Color", "yellow"},
        {"Display", "Redline Size", "12700"},  // 0.005 in
        {"Display", "End Cap", "4"},
        {"Display", "Minimize Redraws", "0", InDesign(&tagDESIGNENV::MinimizeRedraws)},
        {"Display", "Crosshair xSize", "0", crossX},
        {"Display", "Crosshair ySize", "0", crossY},
        {"Display", "Show Coordinates", "1", InEnvironment(&CEnvironment::ShowCoordinates)},
        {"Display", "Origin Marker Show", "1", InEnvironment(&CEnvironment::OriginMarkerShown)},
        {"Display", "NC Dialect", "2", InNcDisplay(&DisplayNCTag::Dialect)},
        {"Display", "View Up Path", "1", InNcDisplay(&DisplayNCTag::UpPathView)},
        {"Display", "Up Path Color", "0", InNcDisplay(&DisplayNCTag::UpPathColor)},
        {"Display", "Drill Use Tool Color", "1", InNcDisplay(&DisplayNCTag::ToolColors)},
        {"Display", "Drill Crosshair xSize", "20", InNcDisplay(&DisplayNCTag::CrossHairX)},
        {"Display", "Drill Crosshair ySize", "20", InNcDisplay(&DisplayNCTag::CrossHairY)},
        {"Display", "Drill Crosshair Visible", "1", InNcDisplay(&DisplayNCTag::CrossHairVisible)},
        {"Display", "Mill Use Tool Color", "1"},
        {"Display", "Mill Plunge Color", "202", InNcDisplay(&DisplayNCTag::PlungeColor)},
        {"Display", "Mill Retract Color", "202", InNcDisplay(&DisplayNCTag::RetractColor)},
        {"Display", "Mill View Plunge Retract", "1"},
        {"Display", "Mill Plunge Retract Size 1X", "1"},
        {"Display", "Mill View Order Numbers", "1", InNcDisplay(&DisplayNCTag::OrderNumbers)},
        {"Display", "Mill View Arrows", "1", InNcDisplay(&DisplayNCTag::Arrows)},
        {"Display", "Mill View Compensation", "1", InNcDisplay(&DisplayNCTag::Compensation)},
        {"Display", "Mill View Tabs", "1", InNcDisplay(&DisplayNCTag::Tabs)},
        {"Display", "Highlight Normal", "white"},
        {"Display", "Highlight Select", "white"},
        {"Display", "Highlight DRC", "white"},

        {"General", "Undo", "0", InDesign(&tagDESIGNENV::Undo)},
        {"General", "Flags", "0", InEnvironment(&CEnvironment::Flags)},
        {"General", "Max Layers", "60"},
        {"General", "Map Strict", "0"},
        {"General", "Map Tp Top", "0"},
        {"General", "Chord Angle", "10", chord},
        {"General", "Border Text", "$DESIGN, $LAYERNAME, $TIME, $DATE, $PROG"},
        {"General", "Layer Vis Ref", "0", InDesign(&tagDESIGNENV::LayerVisRef)},
        {"General", "Ignore Ext", ""},
        {"General", "Zoom Limit", "40640"},  // 0.016 in
        {"General", "Text Editor", "xdg-open"},
        {"General", "Line Snap Angle", "45"},
        {"General", "Metric", "0", InDesign(&tagDESIGNENV::ViewMetric)},
        {"General", "Units", "0", InDesign(&tagDESIGNENV::Units)},
        {"General", "Precision", "6", InDesign(&tagDESIGNENV::Precision)},
        {"General", "NoTrailZeros", "0", InDesign(&tagDESIGNENV::NoTrailZeros)},
        {"General", "ImportWarnings", "0", InDesign(&tagDESIGNENV::ImportWarnings)},
        {"General", "HotKey Emulation", "Pradelix"},
        {"General", "UsingLockFiles", "1", InEnvironment(&CEnvironment::UsingLockFilesSetting)},
        {"General", "Grid Snap", "0", gridSnap},
        {"General", "Ortho Snap", "0", orthoSnap},
        // A new design always shows arcs interpolated.
        {"General", "Interpolated Arcs", "0", InDesign(&tagDESIGNENV::InterpolatedArcs), "1"},
        {"General", "File MRU Size", "4"},
        {"General", "AbortCheckRate", "500"},

        {"View", "Composites", "0", InDesign(&tagDESIGNENV::ViewComposites)},
        {"View", "Virtual Panel", "0", InDesign(&tagDESIGNENV::ViewVirtualPanels)},
        {"View", "Overlay", "0", InDesign(&tagDESIGNENV::OverlayMode)},
        {"View", "Sketch", "0", InDesign(&tagDESIGNENV::SketchMode)},
        {"View", "Sketch Stick", "0", InDesign(&tagDESIGNENV::SketchStick)},
        {"View", "Grid", "0", gridShown},
        {"View", "Highlights", "0", InDesign(&tagDESIGNENV::Highlights)},
        {"View", "Selections", "0", InDesign(&tagDESIGNENV::Selections)},
        {"View", "Selection Filter", "0", InDesign(&tagDESIGNENV::SelectionFilterBar)},
        {"View", "ColorBar Auto Redraw", "1", InDesign(&tagDESIGNENV::ColorBarAutoRedraw)},
        {"View", "Parts Top", "0", InDesign(&tagDESIGNENV::ViewTopParts)},
        {"View", "Parts Bot", "0", InDesign(&tagDESIGNENV::ViewBottomParts)},
        {"View", "Steps", "0", InDesign(&tagDESIGNENV::ViewSteps)},
        {"View", "Stencil Thickness Units", "1", InDesign(&tagDESIGNENV::StencilThicknessUnits)},
        {"View", "Stencil Thickness Precision", "2", InDesign(&tagDESIGNENV::StencilThicknessPrecision)},
        {"View", "Stencil Thickness No Trailing Zeros", "0", InDesign(&tagDESIGNENV::StencilThicknessNoTrailZeros)},
        {"View", "Annotate Step Areas", "1", InDesign(&tagDESIGNENV::AnnotateStepAreas)},
        {"View", "Step Corner Radius", "1000000", InDesign(&tagDESIGNENV::StepCornerRadius)},
        {"View", "Zoom To Net", "1", InDesign(&tagDESIGNENV::ZoomToNet)},
        {"View", "Load Default View Tabs", "0", InEnvironment(&CEnvironment::LoadDefaultViewTabs)},

        {"Text", "Height", "254000"},  // 0.1 in
        {"Text", "Width", "254000"},
        {"Text", "Rotate", "0"},
        {"Text", "Slant", "0"},
        {"Text", "Mirror", "0"},
        {"Text", "Line Space", "1.0"},
        {"Text", "Char Space", "1.0"},
        {"Text", "Font Type", "0"},
        {"Text", "Font Name", "Stroke-Standard"},

        {"DRC", "PadChecksExcludeVias", "0"},
        {"Cross Probe", "Enable On Startup", "0"},
        {"Cross Probe", "Send On Zoom", "1"},
        {"Cross Probe", "Zoom On Probe", "1"},
        {"Cross Probe", "String CAD Layer Control", "0"},
        {"Redlining", "Show Redlining", "1"},
        {"Copper Area", "Layers", ""},
        {"Copper Area", "WindowMode", "0"},
        {"Copper Area", "UseDrill", "0"},

        {"Mouse Buttons", "LBUTTON", "ViewWindow"},
        {"Mouse Buttons", "MBUTTON", "ViewZoomIn"},
        {"Mouse Buttons", "RBUTTON", "None"},
        {"Function Keys", "F1", "ViewRedraw"},
        {"Function Keys", "F2", "ViewFilmbox"},
        {"Function Keys", "F3", "ViewPrevious"},
        {"Function Keys", "F4", "ViewAll"},
        {"Function Keys", "F5", "SetupLayers"},
        {"Function Keys", "F6", "SetupApertures"},
        {"Function Keys", "F7", "DocReportApertures"},
        {"Function Keys", "F8", "QueryHighlight"},
        {"Function Keys", "F9", "QueryItem"},
        {"Function Keys", "F10", "QueryMeasureE2E"},
        {"Function Keys", "F11", "EditSelectAdd"},
        {"Function Keys", "F12", "EditSelectRemove"},
        {"Settings", "NCToolSizeTol", "25"},  // 0.00001 in
    };
    // The import and export folders share one section and an empty default, so their rows are
    // added in a loop.
    for (const char* folder :
         {"Import Gerber",    "Import Aperture List", "Import Tool List", "Import Drill",     "Import Mill",
          "Import HPGL",      "Import DXF",           "Import BARCO",     "Import ODB",       "Import ODBX",
          "Import DCM",       "Import PADS",          "Import GenCAD",    "Import Offspring", "Import Centroid List",
          "Import BOM List",  "Import IPC",           "Import IDF",       "Export Gerber",    "Export Aperture List",
          "Export Tool List", "Export Drill",         "Export Mill",      "Export HPGL",      "Export PS",
          "Export DXF",       "Export BARCO",         "Export ODB",       "Export ODBX",      "Export GenCAD",
          "Export Offspring"})
        keys.push_back({"Paths", folder, ""});
    for (int i = 0; i < 32; ++i)
        keys.push_back({"Colors", "Choice" + std::to_string(i), "0"});

    LoadOptions(true);
    CEnvironment& env = GetEnvironment();
    // The new design comes after the load because the readers are meant to see the values a fresh
    // design ends up with, including those it overrides.
    env.NewDesign();

    // The table names every key of the store, once.
    std::map<std::pair<std::string, std::string>, std::string> store = StoreKeys(Options());
    // The insert fails for a pair that is already in the set, so a row entered twice is reported
    // here and cannot hide behind the lookup below.
    std::set<std::pair<std::string, std::string>> named;
    for (const auto& k : keys)
        EXPECT_TRUE(named.insert({k.section, k.key}).second) << k.section << ", " << k.key;
    // This is the check that catches a newly added option: it fails until the key has its row in
    // the table above.
    for (const auto& [name, value] : store)
        EXPECT_TRUE(named.count(name) != 0) << "no row for " << name.first << ", " << name.second;

    for (const auto& k : keys) {
        SCOPED_TRACE(k.section + ", " + k.key);
        auto it = store.find({k.section, k.key});
        // Has to be an ASSERT: it ends the test before the next line would dereference the end
        // iterator.
        ASSERT_NE(it, store.end());
        EXPECT_EQ(it->second, k.value);
        if (k.record) {
            // The record normally holds the stored value. "Interpolated Arcs" is the exception:
            // the store has "0" while the record must read "1".
            EXPECT_EQ(k.record(env), k.recordValue.value_or(k.value));
        }
    }
    // "Line Snap Angle" is stored as 45 degrees but the record holds radians, about 0.7854, so it
    // is compared here and has no reader in the table.
    EXPECT_NEAR(env.Design().Ortho.SnapAngle, 45 * 3.14159265358979 / 180, 1e-12);
    EXPECT_EQ(Options().optionWord, 0u);
}

}  // namespace
