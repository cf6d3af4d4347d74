/*
 * Holds the main menu as flat tables of menu name, item path and identifier, and answers questions
 * about an item from its identifier alone. MainMenuItems joins the tables into one list, and
 * MainMenuTitles gives the menus in their order. MenuCommandNumber turns an identifier into the
 * dispatcher's command number, and MenuCommandAvailable builds on that number to tell whether the
 * item can be run. MenuShortcutText looks for a key among the program's hot keys first and then
 * asks MenuStandardKey. The tables never change, while the key answers read ProgramHotKeys on each
 * call and so follow its present contents.
 */
#include "app/MainMenu.h"

#include "appsvc/HelpLinks.h"
#include "appsvc/HotKeys.h"
#include "shell/CommandRouting.h"
#include "shell/Dispatcher.h"

namespace {

// The standard items of the File, Edit and Help menus, which the application handles itself.
const std::vector<tagMENUITEM> kLeadingItems = {
    {"File", "New", kMenuFileNew},
    {"File", "Open...", kMenuFileOpen},
    {"File", "Close", kMenuFileClose},
    {"File", "Save", kMenuFileSave},
    {"File", "Save As...", kMenuFileSaveAs},
    {"File", "-", 0},
    {"Edit", "Undo...", 57643},
    {"Edit", "Redo...", 57644},
    {"Edit", "-", 0},
    {"Edit", "Copy selection to Clipboard", 57634},
    {"Edit", "Paste Clipboard", 57637},
    {"Edit", "-", 0},
};

// These rows come after kItems in the joined list. The first File separator therefore closes off
// the items kItems adds to that menu, and Exit stays the last File row. A "-" row carries
// identifier 0, like the separators in the leading table, so a search by identifier must leave 0
// out.
const std::vector<tagMENUITEM> kTrailingItems = {
    {"File", "-", 0},
    {"File", "Properties...", kMenuFileProperties},
    {"File", "Save Log...", kMenuFileSaveLog},
    {"File", "-", 0},
    {"File", "Print...", kMenuFilePrint},
    {"File", "Print Preview", kMenuFilePrintPreview},
    {"File", "-", 0},
    {"File", "Exit", kMenuFileExit},
    {"Help", "Help Topics", kHelpTopics},
    {"Help", "Getting Started Guide", kHelpGettingStarted},
    {"Help", "FAQs and Video Clips", kHelpFaq},
    {"Help", "-", 0},
    {"Help", "Maker's Home Page", kHelpMakerPage},
    {"Help", "Pradelix Home Page", kHelpProductPage},
    {"Help", "Technical Support", kHelpSupportPage},
    {"Help", "User Community", kHelpCommunityPage},
    {"Help", "Check For Updates...", kHelpCheckUpdates},
    {"Help", "-", 0},
    {"Help", "Tip of the Day...", kMenuHelpTip},
    {"Help", "About Pradelix...", kMenuHelpAbout},
};

// Every other item, by menu, in the order of their identifiers; a path's parts are the submenus.
const std::vector<tagMENUITEM> kItems = {
    {"File", "Merge...", 32789},
    {"File", "Import > BARCO DPF...", 32791},
    {"File", "Import > HPGL...", 32792},
    {"File", "Import > Netlist > IPC-D-356...", 32793},
    {"File", "Import > NC (Drill/Mill)...", 32794},
    {"File", "Export > BARCO DPF...", 32795},
    {"File", "Export > HPGL...", 32796},
    {"File", "Export > PostScript...", 32797},
    {"File", "Export > IPC-D-350...", 32798},
    {"File", "Export > IPC-D-356...", 32799},
    {"File", "Export > DXF...", 32969},
    {"File", "Import > DXF...", 32970},
    {"File", "Import > Gerber...", 32995},
    {"File", "Import > Aperture List...", 32996},
    {"File", "Export > Gerber...", 32997},
    {"File", "Export > Aperture List...", 33006},
    {"File", "Export > NC (Drill/Mill)...", 33007},
    {"File", "Import > Import Wizard...", 33083},
    {"File", "Import > NC Tool List...", 33104},
    {"File", "Export > NC Tool List...", 33105},
    {"File", "Export > Bitmap...", 33113},
    {"File", "Import > ODB++...", 33138},
    {"File", "Import > CAM350...", 33148},
    {"File", "Export > ODB++...", 33160},
    {"File", "Import > PADS ASCII...", 33161},
    {"File", "Import > Netlist > ODB++ > EDA Data Netlist...", 33202},
    {"File", "Import > Netlist > PADS ASCII...", 33203},
    {"File", "Export > IPC-2581...", 33208},
    {"File", "Import > IPC-2581...", 33209},
    {"File", "Export > Lloyd Doyle AOT...", 33210},
    {"File", "Import > ODB++(X)...", 33219},
    {"File", "Export > ODB++(X)...", 33220},
    {"File", "Import > Netlist > ODB++(X)...", 33221},
    {"File", "Export > Brindlex...", 33276},
    {"File", "Export > GenCAD...", 33277},
    {"File", "Import > GenCAD...", 33278},
    {"File", "Import > Netlist > ODB++ > CADnet Netlist...", 33288},
    {"File", "Import > Netlist > IPC-2581...", 33295},
    {"File", "Import > Netlist > Lloyd Doyle AOT...", 33298},
    {"File", "Import > IDF...", 33308},
    {"File", "Import > Stackup...", 33325},
    {"File", "Page Setup...", 57605},
    {"Edit", "Copy", 32800},
    {"Edit", "Move", 32801},
    {"Edit", "Delete", 32803},
    {"Edit", "Clip", 32804},
    {"Edit", "Rotate...", 32805},
    {"Edit", "Mirror...", 32806},
    {"Edit", "Scale...", 32807},
    {"Edit", "Item...", 32808},
    {"Edit", "Origin", 32809},
    {"Edit", "Purge...", 32810},
    {"Edit", "Align Layers", 32811},
    {"Edit", "Polyline > Add Vertex", 32815},
    {"Edit", "Select > New Group...", 32849},
    {"Edit", "Select > Add To", 32850},
    {"Edit", "Select > Remove From", 32851},
    {"Edit", "Select > Invert...", 32852},
    {"Edit", "Select > Clear...", 32853},
    {"Edit", "D-Code > Transcode", 32854},
    {"Edit", "D-Code > Explode Customs...", 32855},
    {"Edit", "D-Code > Scale...", 32856},
    {"Edit", "D-Code > Polarity...", 32857},
    {"Edit", "Join...", 32866},
    {"Edit", "Snap pads...", 33111},
    {"Edit", "Vertex > Delete", 33132},
    {"Edit", "Vertex > Move", 33133},
    {"Edit", "Text", 33134},
    {"Edit", "NC > Delete > Operator Message", 33173},
    {"Edit", "NC > Delete > Optional Stop", 33174},
    {"Edit", "NC > Change > Break Tab", 33177},
    {"Edit", "NC > Move Break Tab", 33178},
    {"Edit", "NC > Delete > Break Tab", 33179},
    {"Edit", "NC > Reverse Path Direction", 33180},
    {"Edit", "NC > Path Properties", 33181},
    {"Edit", "NC > Change > Tools...", 33188},
    {"Edit", "NC > Change > Operator Message", 33190},
    {"Edit", "NC > Drill Properties", 33191},
    {"Edit", "NC > Change > Mill Plunge Point", 33204},
    {"Edit", "NC > Explode", 33205},
    {"Edit", "NC > Combine Paths", 33206},
    {"Edit", "NC > Change > Mill Compensation", 33207},
    {"Edit", "Polyline > Delete Segments", 33259},
    {"Edit", "Polygon Over/Undersize...", 33285},
    {"Edit", "Polyline > Vertices", 33319},
    {"Edit", "Polyline > Add Slot", 33320},
    {"View", "Window", 32821},
    {"View", "Zoom In", 32822},
    {"View", "Zoom Out", 32823},
    {"View", "Pan", 32824},
    {"View", "Virtual Panel", 32828},
    {"View", "Highlights", 32829},
    {"View", "Selections", 32830},
    {"View", "Previous", 32831},
    {"View", "Clear Highlights", 32914},
    {"View", "Selection Filter", 33033},
    {"View", "Toolbars...", 33063},
    {"View", "View Tabs > Add...", 33139},
    {"View", "View Tabs > Delete...", 33140},
    {"View", "Cross Probe", 33299},
    {"Add", "Flash", 32812},
    {"Add", "Draw", 32813},
    {"Add", "Rectangle", 32814},
    {"Add", "Circle", 32816},
    {"Add", "Arc Ctr", 32817},
    {"Add", "Arc 3 Pt", 32818},
    {"Add", "Polygon...", 32819},
    {"Add", "Text...", 32820},
    {"Add", "Drill", 32993},
    {"Add", "Array...", 32999},
    {"Add", "Rout", 33008},
    {"Add", "Slot", 33091},
    {"Add", "Operator Message", 33171},
    {"Add", "Optional Stop", 33172},
    {"Add", "Break Tab", 33176},
    {"Add", "NC Circle > Drilled", 33182},
    {"Add", "Drilled Text...", 33183},
    {"Add", "NC Circle > Milled > CCW Inside", 33184},
    {"Add", "NC Circle > Milled > CCW Outside", 33185},
    {"Add", "NC Circle > Milled > CW Inside", 33186},
    {"Add", "NC Circle > Milled > CW Outside", 33187},
    {"Add", "Mill Path", 33189},
    {"Add", "V-Cut...", 33307},
    {"Add", "Polyline", 33318},
    {"Add", "Polygon Void", 33322},
    {"Add", "Barcode", 33326},
    {"Setup", "Layers...", 32859},
    {"Setup", "Apertures...", 32860},
    {"Setup", "Composites...", 33084},
    {"Setup", "Layer Sets > View/Edit...", 33112},
    {"Setup", "Layer Sets > Blind/Buried...", 33122},
    {"Setup", "NC Tools...", 33167},
    {"Setup", "Layer Sets > MCM/LTCC Stackup...", 33168},
    {"Setup", "Break Tabs...", 33175},
    {"Setup", "Stencil Shapes...", 33215},
    {"Setup", "Footprint Library...", 33241},
    {"Setup", "Stackup...", 33334},
    {"Setup", "Coupons...", 33344},
    {"Documentation", "Reports > Apertures...", 32905},
    {"Documentation", "Redline > Add Text...", 32972},
    {"Documentation", "Redline > Add Balloon Text...", 32973},
    {"Documentation", "Redline > Add Arrow", 32974},
    {"Documentation", "Redline > Sketch", 32975},
    {"Documentation", "Redline > Delete", 32976},
    {"Documentation", "Redline > View Redlining", 32981},
    {"Documentation", "Reports > NC Tools...", 33005},
    {"Documentation", "Redline > Properties...", 33009},
    {"Documentation", "Drawing > Dimensioning > Add Dimension...", 33043},
    {"Documentation", "Drawing > Dimensioning > Modify Dimension", 33044},
    {"Documentation", "Drawing > Dimensioning > Delete Dimension", 33045},
    {"Documentation", "Drawing > Dimensioning > Add Line...", 33049},
    {"Documentation", "Drawing > Dimensioning > Delete Line", 33050},
    {"Documentation", "Drawing > Dimensioning > Modify Line", 33051},
    {"Documentation", "Drawing > Fabrication > Add Note Balloon...", 33067},
    {"Documentation", "Drawing > Fabrication > Delete Note Balloon", 33068},
    {"Documentation", "Drawing > Fabrication > Modify Note Balloon", 33069},
    {"Documentation", "Drawing > Drill > Add Hole Chart...", 33070},
    {"Documentation", "Drawing > Drill > Delete Hole Chart", 33071},
    {"Documentation", "Drawing > Drill > Modify Hole Chart", 33072},
    {"Documentation", "Drawing > Drill > Update Hole Charts", 33077},
    {"Documentation", "Redline > Add Line", 33082},
    {"Documentation", "Drawing > Dimensioning > Properties...", 33095},
    {"Documentation", "Reports > Embedded Passives...", 33197},
    {"Documentation", "Reports > BOM...", 33247},
    {"Documentation", "Reports > Fiducials...", 33258},
    {"Documentation", "Reports > Panel Details...", 33310},
    {"Documentation", "Drawing > Drill > Move Hole Chart", 33342},
    {"Analysis", "DRC / MRC...", 32864},
    {"Analysis", "Copper Area...", 32908},
    {"Analysis", "Layer Compare...", 33089},
    {"Analysis", "Find Duplicates...", 33090},
    {"Analysis", "Netlist Compare...", 33154},
    {"Analysis", "Design Compare...", 33291},
    {"Analysis", "Find Stacked Pads...", 33349},
    {"Query", "Item", 32861},
    {"Query", "Net...", 32862},
    {"Query", "User Data...", 32863},
    {"Query", "Measure > Point to Point", 32883},
    {"Query", "Measure > Edge to Edge", 32907},
    {"Query", "Extents...", 32909},
    {"Query", "Highlight...", 32913},
    {"Query", "Measure > Center to Center", 32992},
    {"Query", "Embedded Passive...", 33200},
    {"Query", "Part...", 33244},
    {"Options", "Configure...", 32919},
    {"Options", "Customize Toolbar...", 33123},
    {"Options", "Import Settings...", 33275},
    {"Macro", "Record", 25500},
    {"Macro", "Run...", 32922},
    {"Macro", "Load...", 32923},
    {"Macro", "Developer...", 32924},
    {"Tools", "Fix SilkScreen...", 32868},
    {"Tools", "Panelize > Simple...", 32869},
    {"Tools", "Davazi...", 32870},
    {"Tools", "Netlist > Generate...", 32871},
    {"Tools", "Convert > Drawn Pads > Select Draws", 32875},
    {"Tools", "Convert > Arcs to Segmented Arcs...", 32876},
    {"Tools", "Pad Removal > Isolated...", 32879},
    {"Tools", "Pad Removal > Stacked...", 32880},
    {"Tools", "Layer Spread...", 32888},
    {"Tools", "Test Points > Generate...", 32915},
    {"Tools", "Test Points > Add...", 32916},
    {"Tools", "Test Points > Stagger...", 32917},
    {"Tools", "NC > Display Settings...", 32936},
    {"Tools", "NC > Create Path From...", 32942},
    {"Tools", "Netlist > Save...", 32947},
    {"Tools", "Teardrops...", 32960},
    {"Tools", "Convert > Gerber to NC...", 33004},
    {"Tools", "Convert > To Custom", 33019},
    {"Tools", "Convert > Segmented Arcs to Arcs...", 33031},
    {"Tools", "NC > Set Group Order...", 33093},
    {"Tools", "NC > Optimize...", 33094},
    {"Tools", "Convert > NC to Gerber...", 33098},
    {"Tools", "Convert > Raster to Vector...", 33099},
    {"Tools", "Test Points > Test Fixture > Snap To Grid", 33137},
    {"Tools", "Test Points > Flying Probe > IPC-D-356A...", 33143},
    {"Tools", "Test Points > Test Fixture > Save Files...", 33144},
    {"Tools", "Convert > Consolidate Vectored Items...", 33146},
    {"Tools", "Test Points > Setup...", 33147},
    {"Tools", "Convert > Layer to Polygons...", 33156},
    {"Tools", "Netlist > Apply External Net Names", 33157},
    {"Tools", "Panelize > Advanced...", 33158},
    {"Tools", "Paste Mask > Generate...", 33163},
    {"Tools", "Paste Mask > Optimize...", 33164},
    {"Tools", "Solder Mask > Generate...", 33165},
    {"Tools", "Solder Mask > Optimize...", 33166},
    {"Tools", "Panelize > Flatten", 33169},
    {"Tools", "NC > Drill Separate...", 33192},
    {"Tools", "NC > Drill Mask...", 33193},
    {"Tools", "Embedded Passives > Find...", 33194},
    {"Tools", "Embedded Passives > Mark Resistor Flashes", 33195},
    {"Tools", "Embedded Passives > Build Embedded Passive", 33196},
    {"Tools", "Embedded Passives > Etch Compensation", 33198},
    {"Tools", "Embedded Passives > Query...", 33200},
    {"Tools", "Embedded Passives > Report...", 33197},
    {"Tools", "NC > Double Mill Path", 33199},
    {"Tools", "Netlist > Clear Netlist...", 33201},
    {"Tools", "Stencils > Manual Conversion", 33211},
    {"Tools", "Stencils > Automatic Conversion...", 33213},
    {"Tools", "Convert > Mill to Drill", 33236},
    {"Tools", "Convert > Drill to Mill", 33237},
    {"Tools", "Convert > Drawn Pads > Automatic...", 33240},
    {"Tools", "Netlist > Set Net Types...", 33255},
    {"Tools", "Convert > Drawn Text...", 33263},
    {"Tools", "Test Points > Analysis", 33282},
    {"Tools", "Test Points > From External Nets...", 33283},
    {"Tools", "Convert > Composite to Layer...", 33292},
    {"Tools", "Stencils > Quick Conversion", 33293},
    {"Tools", "Panelize > Promote Image Data...", 33309},
    {"Tools", "Convert > Pad Undersize/Round Corners...", 33316},
    {"Tools", "Create Border...", 33321},
    {"Tools", "Panelize > Add Fiducial", 33323},
    {"Tools", "Panelize > Add Tooling Hole...", 33324},
    {"Tools", "NC > Create Mill Paths from Tabs", 33327},
    {"Tools", "Convert > Fill Closed Polylines...", 33340},
    {"Assembly", "Parts > Delete", 33243},
    {"Assembly", "Export FATF...", 33245},
    {"Assembly", "Import BOM...", 33246},
    {"Assembly", "Parts > Identify Using > Footprint Library...", 33248},
    {"Assembly", "Parts > Identify Using > Package Definitions...", 33249},
    {"Assembly", "Parts > Identify Using > IPC-D-356 Data...", 33250},
    {"Assembly", "Parts > Identify Using > SilkScreen Layer...", 33251},
    {"Assembly", "Parts > Identify Using > Centroid File...", 33252},
    {"Assembly", "Parts > Identify Using > Select Footprint...", 33253},
    {"Assembly", "Fiducials > Identify", 33257},
    {"Assembly", "Fiducials > Report...", 33258},
    {"Assembly", "Analysis > Device Spacing...", 33279},
    {"Assembly", "Analysis > Centroid Comparison...", 33280},
    {"Assembly", "Analysis > BOM Comparison...", 33281},
    {"Assembly", "Parts > Associate Parts", 33294},
    {"Assembly", "Stencils > Generate...", 33300},
    {"Assembly", "Stencils > Setup & Assign Shapes...", 33304},
    {"Assembly", "Stencils > Merge Footprint Library...", 33348},
    {"Assembly", "Stencils > Find Non-part Pads", 33305},
    {"Assembly", "Stencils > Generate Part Steps...", 33306},
    {"Assembly", "Stencils > Export Stepped Stencil...", 33332},
    {"Assembly", "Stencils > Report...", 33312},
    {"View", "Overlay", 32772},
    {"Options", "Arcs 360", 32773},
    {"View", "Grid", 32774},
    {"View", "Composites", 32776},
    {"Options", "Ortho Line Snap", 32777},
    {"Options", "Units/Precision...", 32778},
    {"View", "Sketch", 32783},
    {"Options", "Grid Snap", 32784},
    {"View", "All (Fit)", 32825},
    {"View", "Film Box", 32826},
    {"View", "Redraw", 32827},
    {"View", "Save > 1", 32832},
    {"View", "Save > 2", 32833},
    {"View", "Save > 3", 32834},
    {"View", "Save > 4", 32835},
    {"View", "Save > 5", 32836},
    {"View", "Save > 6", 32837},
    {"View", "Save > 7", 32838},
    {"View", "Save > 8", 32839},
    {"View", "Recall > 1", 32840},
    {"View", "Recall > 2", 32841},
    {"View", "Recall > 3", 32842},
    {"View", "Recall > 4", 32843},
    {"View", "Recall > 5", 32844},
    {"View", "Recall > 6", 32845},
    {"View", "Recall > 7", 32846},
    {"View", "Recall > 8", 32847},
    {"View", "Restore Toolbars", 32958},
    {"View", "Navigator", 33136},
    {"View", "Parts Top", 33254},
    {"View", "Parts Bottom", 33335},
    {"View", "View Tabs > Load Defaults", 33337},
};

}  // namespace

// Returns the joined list by reference; it is built on the first call and lives until the program
// ends, so callers may keep pointers into it. An identifier is not a unique key here: 33200 stands
// under both Query and Tools, 33197 under Documentation and Tools, and 33258 under Documentation
// and Assembly. Code that maps an identifier back to one row finds only one of the two places.
const std::vector<tagMENUITEM>& MainMenuItems()
{
    // The lambda runs once, when control first reaches this line. It copies the tables above,
    // which are vectors built during start-up, so the first call must not come from another file's
    // static initializer: the tables might still be unbuilt at that point.
    static const std::vector<tagMENUITEM> items = [] {
        std::vector<tagMENUITEM> all = kLeadingItems;
        // The order of the joins sets the order of the rows within a menu. File, for example, gets
        // New to Save As and a separator from the leading table, then Merge to Page Setup from
        // here, then Properties to Exit from the trailing table.
        all.insert(all.end(), kItems.begin(), kItems.end());
        all.insert(all.end(), kTrailingItems.begin(), kTrailingItems.end());
        return all;
    }();
    return items;
}

// The order of the menus is kept here because the item list cannot give it: its rows for one menu
// are scattered, with File appearing at both the start and the end. The names must match the menu
// field of the item rows letter for letter.
const std::vector<std::string>& MainMenuTitles()
{
    // "User" has no rows in the item tables. Its entries use the separate identifier range that
    // starts at kFirstUserMenuItem, so a walk over MainMenuItems alone leaves that menu empty.
    static const std::vector<std::string> titles = {"File",          "Edit",     "View",  "Add",     "Setup",
                                                    "Documentation", "Analysis", "Query", "Options", "Macro",
                                                    "Tools",         "Assembly", "User",  "Help"};
    return titles;
}

// Finds the dispatcher's number by trying fixed cases first, then the pair table, the two View
// ranges, the User range and last the general routing. The first hit wins, so an identifier named
// in an earlier step never reaches RouteCommand. The result -1 means only that there is no number
// to dispatch; the item may still be available, because MenuCommandAvailable accepts some
// identifiers without a number.
int MenuCommandNumber(int id)
{
    // The numbers do not follow the order of the menu: Save As gives 1930 and Save gives 1940.
    // Each pair has to be written out, as no offset from the identifier would produce it.
    switch (id) {
    case kMenuFileNew:
        return 1870;
    case kMenuFileOpen:
        return 1880;
    case kMenuFileSave:
        return 1940;
    case kMenuFileSaveAs:
        return 1930;
    case kMenuFilePrint:
        return 1910;
    case kMenuFilePrintPreview:
        return 1920;
    default:
        break;
    }
    // The switches and view commands the window handles itself go to the same numbers as their
    // tool-bar buttons.
    static const std::pair<int, int> kWindowNumbers[] = {
        {32772, 2750}, {32773, 2060}, {32774, 2730}, {32776, 2700}, {32777, 2100}, {32783, 2980},
        {32784, 2080}, {32825, 2680}, {32826, 2720}, {32827, 2870}, {33254, 2745}, {33335, 2746},
    };
    // A plain scan is enough for twelve pairs, and their order does not matter because no
    // identifier occurs twice. For example, 32825, View > All (Fit), gives 2680. An identifier
    // without a pair simply falls through to the ranges below.
    for (const auto& [menu, number] : kWindowNumbers)
        if (menu == id)
            return number;
    // Both ends belong to the range, and consecutive slots lie ten numbers apart. Save > 4 is
    // 32835, so it gives 2880 + 10 * 3 = 2910, and Save > 8 gives 2950.
    if (id >= 32832 && id <= 32839)
        return 2880 + 10 * (id - 32832);  // View > Save > 1-8
    // This range begins right after the Save range, at 32840, so the two bounds must not overlap.
    // Recall > 1 gives 2780 and Recall > 8, which is 32847, gives 2850. The Recall numbers thus
    // lie below the Save numbers although their identifiers lie above.
    if (id >= 32840 && id <= 32847)
        return 2780 + 10 * (id - 32840);  // View > Recall > 1-8
    // A User menu entry is its own command number, so it is returned unchanged. The upper bound is
    // excluded: the last valid identifier is kFirstUserMenuItem + kUserMenuItems - 1.
    if (id >= kFirstUserMenuItem && id < kFirstUserMenuItem + kUserMenuItems)
        return id;
    // The route's number counts only when its kind is Dispatch. Any other kind gives -1, so that a
    // number belonging to another sort of route is never handed to the dispatcher.
    const tagROUTE route = RouteCommand(id);
    return route.kind == RouteKind::Dispatch ? route.number : -1;
}

// Answers in three steps: a fixed list that is always available, the User range, and then the
// dispatcher's word on the command number. An identifier that is in neither the list nor the User
// range, and has no number the dispatcher can take, comes out as not available. A new item handled
// outside the dispatcher therefore needs a case here.
bool MenuCommandAvailable(int id)
{
    // These identifiers are accepted without looking up a number. The answer does not depend on
    // the state of the program, so it says that the item has a handler, not that it makes sense at
    // this moment.
    switch (id) {
    case kMenuFileClose:
    case kMenuFileExit:
    case kMenuHelpAbout:
    case kMenuEditPaste:
    case kMenuEditCopy:
    case kMenuHelpTip:
    case kMenuFileSaveLog:
    case kMenuFileProperties:
    case kMenuOptionsUnits:
    case kMenuOptionsOrthoSnap:
    case kMenuOptionsGridSnap:
    case kMenuViewRestoreToolbars:
    case kMenuViewNavigator:
    case kMenuViewLoadDefaultTabs:
    case kToggleDrillBar:
    case kStatusButton:
    case kHelpTopics:
    case kHelpKey:
    case kHelpGettingStarted:
    case kHelpFaq:
    case kHelpMakerPage:
    case kHelpProductPage:
    case kHelpSupportPage:
    case kHelpCommunityPage:
    case kHelpCheckUpdates:
        return true;
    default:
        break;
    }
    // User entries return before the dispatcher is asked. Every identifier in the range counts as
    // available, even though MenuCommandNumber would give a number that could be tested.
    if (id >= kFirstUserMenuItem && id < kFirstUserMenuItem + kUserMenuItems)
        return true;
    const int number = MenuCommandNumber(id);
    // The sign test has to come first: it keeps the -1 of an item without a number from being
    // passed to CanDispatchCommand.
    return number >= 0 && CanDispatchCommand(number);
}

namespace {

// One row ties a menu identifier to a key and its modifiers.
struct tagSTANDARDKEY {
    int id;
    // The key is held as a character code, written as the capital letter; Shift is not implied by
    // that and would have to appear in the modifiers.
    int key;
    // Holds kHotKey flags. They are narrowed to eight bits before they reach the hot-key
    // functions, so a flag must fit in the low byte.
    unsigned modifiers;
};
// MenuStandardKey stops at the first row with the wanted identifier, so a second row for the same
// item would never be used.
constexpr tagSTANDARDKEY kStandardKeys[] = {
    {kMenuFileNew, 'N', kHotKeyCtrl},
    {kMenuFileOpen, 'O', kHotKeyCtrl},
    {kMenuFileSave, 'S', kHotKeyCtrl},
    {kMenuFilePrint, 'P', kHotKeyCtrl},
};

}  // namespace

// Gives the item's standard key, unless the current hot-key scheme already binds that key. The two
// outputs are written only when the result is true; on false they keep whatever the caller put
// there. Because the scheme is read on each call, the same item can have a key under one scheme
// and none under another.
bool MenuStandardKey(int id, int& key, unsigned& modifiers)
{
    const CHotKeys& keys = ProgramHotKeys();
    // A key taken by the scheme ends the search with false instead of moving on to other rows. For
    // Print, the row gives 'P' with Ctrl; if the scheme binds Ctrl+P, the result is false and
    // MenuShortcutText returns an empty text.
    for (const tagSTANDARDKEY& k : kStandardKeys) {
        if (k.id != id)
            continue;
        // The drawing window's own binding wins: Ctrl+P is Auto Pan there.
        if (FindHotKeyByKey(keys, keys.Scheme(), k.key, static_cast<std::uint8_t>(k.modifiers)))
            return false;
        key = k.key;
        modifiers = k.modifiers;
        return true;
    }
    return false;
}

// Returns the text of the item's key, or an empty string when it has none. A hot key bound to the
// command itself goes before the standard key, so the standard key serves only as a fallback.
std::string MenuShortcutText(int id)
{
    // Separators carry identifier 0, so they leave here before any hot-key entry is compared with
    // them.
    if (id <= 0)
        return {};
    const CHotKeys& keys = ProgramHotKeys();
    // The first matching entry in list order gives the text when a command has several keys. The
    // IsFixedCommandId test depends on the item and not on the entry: if it fails, no entry can
    // match and only the standard key is left.
    for (const CHotKeyMap& e : keys.Entries())
        if (e.commandId == id && IsFixedCommandId(id))
            return GetHotKeyText(e);
    // Both values are read only after MenuStandardKey has returned true; the zeros merely keep
    // them defined when it leaves them untouched.
    int key = 0;
    unsigned modifiers = 0;
    if (MenuStandardKey(id, key, modifiers))
        return GetHotKeyText(key, static_cast<std::uint8_t>(modifiers));
    return {};
}
