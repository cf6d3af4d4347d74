/*
 * Keeps the tool bars and their first layout as constant tables and answers lookups on them.
 * MainToolBars is the one source: finding a button, listing a bar's keys and filling the customize
 * groups all walk it. What ties them together is the button key, a single number taken from the
 * menu id or, failing that, the command. Lists that keep separators write them as 0, which is why
 * a lookup refuses keys of 0 and below. The tables are built on first use and never change, so
 * references and pointers into them stay valid while the program runs.
 */
#include "app/ToolBars.h"

#include <map>
#include <string>

namespace {

// Shared by the bars below, which copy it into their button lists. Its kind is what marks it: it
// has no name and no menu id, and ToolButtonKey would give its command, -1, so code that makes key
// lists has to test the kind first.
const tagTOOLBUTTON kSeparator{nullptr, 0, -1, ToolButtonKind::Separator};

}  // namespace

// Returns the same table on each call. Callers may keep a pointer to a bar or a button, as
// FindToolButton does, because the vector is constant after it is built. The order of bars matters
// to lookups that stop at the first match.
const std::vector<tagTOOLBAR>& MainToolBars()
{
    // Each bar has a name, an id and its buttons; each button has a name, a menu id and, where
    // needed, a command, a kind and a width. Names are not unique: "Copy" is 57634 on the main bar
    // and 32800 on the edit bar, so buttons are told apart by key. A key can also be on two bars,
    // as 33163 is on the tool and stencil bars. "Negative" and "Backside viewing" have menu id 0
    // and are known by their commands, 2696 and 2695.
    static const std::vector<tagTOOLBAR> bars = {
        {"Mainframe Buttons",
         59392,
         {{"New", 57600},
          {"Open", 57601},
          {"Save", 57603},
          {"Print", 57607},
          {"Design Properties", 33284},
          kSeparator,
          {"Copy", 57634},
          {"Paste", 57637},
          kSeparator,
          {"About", 57664},
          kSeparator,
          {"Setup Layers", 32859},
          {"Setup composites", 33084},
          {"Setup Apertures", 32860},
          {"Aperture Report", 32905},
          kSeparator,
          {"Setup drill layer sets", 33122},
          kSeparator,
          {"Setup MCM/LTCC", 33168},
          {"Setup layer sets", 33112},
          kSeparator,
          {"Setup Stackup", 33334},
          {"Setup Coupons", 33344}}},
        {"Analysis Buttons",
         59409,
         {{"Setup DRC/MRC", 32864},
          {"Netlist Compare", 33154},
          {"Layer Compare", 33089},
          {"Design Compare", 33291},
          {"Find duplicate data", 33090},
          {"Copper Area", 32908}}},
        {"Tool Buttons",
         59396,
         {{"Advanced Panelize", 33158},
          {"Simple Panelize", 32869},
          {"Davazi", 32870},
          {"Teardrops", 32960},
          {"Fix SilkScreen", 32868},
          {"Remove isolated pads", 32879},
          {"Remove stacked pads", 32880},
          {"Layer Spread", 32888},
          {"Generate Netlist", 32871},
          {"Clear Netlist", 33201},
          {"Generate Solder Mask Layer", 33165},
          {"Generate Paste Mask Layer", 33163},
          {"Create Border", 33321}}},
        {"Conversion Buttons",
         59415,
         {{"Convert Arcs", 32876},
          {"Convert Segmented Arcs", 33031},
          kSeparator,
          {"Convert Drawn Pads", 32875},
          {"Automatic Convert Drawn Pads", 33240},
          kSeparator,
          {"Convert Polarity to Polygons", 33156},
          {"Convert to Custom", 33019}}},
        {"Drill Buttons",
         59406,
         {{"Add Drill", 32993},
          {"Add Drilled Circle", 33182},
          {"Add Drilled Text", 33183},
          {"Add Slot", 33091},
          {"Add Rout", 33008},
          {"Add Mill Path", 33189},
          {"Add Milled Circle CCW Inside", 33184},
          {"Add Milled Circle CCW Outside", 33185},
          {"Add Milled Circle CW Inside", 33186},
          {"Add Milled Circle CW Outside", 33187},
          {"Add Operator Message", 33171},
          {"Add Optional Stop", 33172},
          {"Show drill path", 33096},
          {"Path Properties", 33181},
          {"Drill Properties", 33191},
          {"Reverse Path Direction", 33180},
          {"Change Mill Compensation", 33207},
          {"Mill Path Apply Compensation", 33218},
          {"Change Mill Plunge Point", 33204},
          {"Explode Path", 33205},
          {"Combine Paths", 33206},
          {"Double Mill Path", 33199},
          {"Add Break Tab", 33176},
          {"Change Break Tab", 33177},
          {"Move Break Tab", 33178},
          {"Delete Break Tab", 33179},
          {"Create Mill Paths from Tabs", 33327},
          {"Change Tools", 33188},
          {"Setup NC Tools", 33167},
          {"Optimize NC", 33094},
          {"Gerber to NC", 33004},
          kSeparator,
          {"Export NC", 33007}}},
        {"Drawing Buttons",
         59408,
         {{"Add Dimension", 33043},
          {"Delete Dimension", 33045},
          {"Modify Dimension", 33044},
          kSeparator,
          {"Add Construction Line", 33049},
          {"Delete Construction Line", 33050},
          {"Modify Construction Line", 33051},
          kSeparator,
          {"Add Hole Chart", 33070},
          {"Delete Hole Chart", 33071},
          {"Modify Hole Chart", 33072},
          {"Update Hole Charts", 33077},
          kSeparator,
          {"Add Note Balloon", 33067},
          {"Delete Note Balloon", 33068},
          {"Modify Note Balloon", 33069}}},
        {"Add Buttons",
         59407,
         {{"Add Flash", 32812},
          {"Add Draw", 32813},
          {"Add Polyline", 33318},
          {"Add Rectangle", 32814},
          {"Add Circle", 32816},
          {"Add Arc", 32817},
          {"Add Arc 3 Pt", 32818},
          kSeparator,
          {"Array", 32999},
          {"Add Polygon", 32819},
          {"Add Polygon Void", 33322},
          {"Add Text", 32820},
          kSeparator,
          {"Add Vertex", 32815},
          {"Add Barcode", 33326}}},
        {"Edit Buttons",
         59399,
         {{"Undo", 57643},
          {"Redo", 57644},
          kSeparator,
          {"Copy", 32800},
          {"Move", 32801},
          {"Delete", 32803},
          kSeparator,
          {"Delete Vertex", 33132},
          {"Move Vertex", 33133},
          {"Delete Segment", 33259},
          {"Edit Vertices", 33319},
          {"Add Slot", 33320},
          kSeparator,
          {"Edit Text", 33134},
          {"Polygon Over/Under Size", 33285},
          {"Rotate", 32805},
          {"Mirror", 32806},
          {"Align layers", 32811},
          {"Clip", 32804},
          {"Join Lines", 32866},
          {"Change origin", 32809},
          {"Scale", 32807},
          {"Transcode", 32854},
          {"Change Polarity", 32857},
          {"Scale D-Codes", 32856},
          {"Explode Custom D-Codes", 32855},
          {"Edit Item", 32808}}},
        {"Select Group Buttons",
         59416,
         {{"New Group", 32849},
          {"Add to Group", 32850},
          {"Remove from Group", 32851},
          {"Clear Group", 32853},
          {"Invert Group", 32852}}},
        {"Stencil Buttons",
         59417,
         {{"Setup Stencil Shapes", 33215},
          {"Setup & Assign Stencil Shapes", 33304},
          {"Manual Stencil Conversion", 33211},
          {"Automatic Stencil Conversion", 33213},
          {"Quick Stencil Conversion", 33293},
          {"Undersize and Round Corners", 33316},
          {"Generate Paste Mask Layer", 33163},
          {"Optimize Paste Mask Layer", 33164},
          {"Generate Stencil", 33300},
          {"Find Non-part Pads", 33305},
          {"Merge Footprint Library", 33348},
          kSeparator,
          {"Pad to Pad Spacing", 33314},
          {"Paste to Paste Spacing", 33343},
          {"Paste to Mask", 33338},
          {"Paste On Drill", 33339},
          kSeparator,
          {"Setup Step Table", 33328},
          {"Draw Area", 33329},
          {"Select Data", 33330},
          {"View Stepped Areas", 33333},
          {"Create Step Outlines", 33347},
          {"Export Stepped Stencil", 33332}}},
        {"Redline Buttons",
         59405,
         {{"Toggle view redlining", 32981},
          kSeparator,
          {"Add Redline Text", 32972},
          {"Add Redline Balloon", 32973},
          {"Add Redline Arrow", 32974},
          {"Add Redline Line", 33082},
          {"Redline Sketch", 32975},
          {"Redline Delete", 32976},
          kSeparator,
          {"Redline Properties", 33009}}},
        {"Layer Bar",
         59410,
         {{"Current Layer", kCurrentLayerButton, -1, ToolButtonKind::Combo, 200},
          {"Current D-Code", kCurrentDcodeButton, -1, ToolButtonKind::Combo, 220}}},
        {"XY Bar",
         59411,
         {{"Cursor Position", kCursorReadout, -1, ToolButtonKind::Text, 160},
          {"Absolute Coordinates", 33126},
          {"Relative Coordinates", 33127}}},
        {"Settings Buttons",
         59400,
         {{"Sketch", 32783},
          {"Overlay", 32772},
          {"Negative", 0, 2696},
          {"Backside viewing", 0, 2695},
          kSeparator,
          {"Virtual panel", 32828},
          {"Top parts", 33254},
          {"Bottom parts", 33335},
          {"Composites", 32776},
          {"Highlights", 32829},
          {"Selections", 32830},
          {"Floating selection filter", 33033},
          kSeparator,
          {"Grid display", 32774},
          {"Grid snap", 32784},
          kSeparator,
          {"Cross probing", 33299},
          {"Arcs 360", 32773},
          {"Orthogonal snap", 32777},
          {"Units/Precision", 32778}}},
        {"View Buttons",
         59397,
         {{"View Window", 32821},
          {"Zoom In", 32822},
          {"Zoom Out", 32823},
          {"Pan window", 32824},
          {"View All", 32825},
          {"View Film Box", 32826},
          {"Redraw", 32827}}},
        {"Query Buttons",
         59398,
         {{"Query Item", 32861},
          {"Query Net", 32862},
          {"Query UserData", 32863},
          {"Query Embedded Passives", 33200},
          {"Highlight Database Items", 32913},
          kSeparator,
          {"Measure between points", 32883},
          {"Edge to Edge", 32907},
          {"Center to Center", 32992},
          kSeparator,
          {"Database Extents", 32909}}},
        {"Parts Buttons",
         59418,
         {{"Footprint Library", 33241},
          kSeparator,
          {"Identify Parts Using Footprint Library", 33248},
          {"Identify Parts Using Package Definitions", 33249},
          {"Identify Parts Using IPC-D-356 Data", 33250},
          {"Identify Parts Using SilkScreen Layer", 33251},
          {"Identify Parts Using Centroid File", 33252},
          {"Identify Parts Using Select Footprint", 33253},
          kSeparator,
          {"Identify Fiducials", 33257},
          {"Fiducial Report", 33258},
          kSeparator,
          {"Part Delete", 33243},
          {"Part Query", 33244},
          kSeparator,
          {"Export FATF", 33245},
          {"Import BOM", 33246},
          kSeparator,
          {"BOM Report", 33247},
          kSeparator,
          {"Convert Drawn Text", 33263}}},
    };
    return bars;
}

// Lists 22 entries. The first 17 are the bars of MainToolBars, all visible and in area 4, so a bar
// added there needs an entry here too. The other five, 59412, 59413, 59402, 59403 and 59414, have
// no buttons in that table, and of these only 59402 starts visible.
const std::vector<tagBARSTATE>& DefaultBarLayout()
{
    // A bar of the standard buttons, as the program first shows it. Of the panes the Colors pane
    // shows: its check boxes are how layers are switched on and off.
    const auto Bar = [](int id, bool visible, int area, bool lineBreak) {
        // Only the four fields named here are set; any other keeps what the type gives it by
        // default.
        tagBARSTATE bar;
        bar.id = id;
        bar.visible = visible;
        bar.area = area;
        bar.lineBreak = lineBreak;
        return bar;
    };
    // Built on the first call only. The order of the entries is part of the layout: lineBreak is
    // set on 59400, 59407, 59396 and 59408, which splits the area 4 bars into runs of 4, 4, 4, 2
    // and 3. Moving an entry past one of these changes which run it belongs to.
    static const std::vector<tagBARSTATE> layout = {
        Bar(59392, true, 4, false),  Bar(59399, true, 4, false),  Bar(59397, true, 4, false),
        Bar(59398, true, 4, false),  Bar(59400, true, 4, true),   Bar(59410, true, 4, false),
        Bar(59411, true, 4, false),  Bar(59416, true, 4, false),  Bar(59407, true, 4, true),
        Bar(59405, true, 4, false),  Bar(59409, true, 4, false),  Bar(59415, true, 4, false),
        Bar(59396, true, 4, true),   Bar(59406, true, 4, false),  Bar(59408, true, 4, true),
        Bar(59417, true, 4, false),  Bar(59418, true, 4, false),  Bar(59412, false, 1, false),
        Bar(59413, false, 1, false), Bar(59402, true, 2, false),  Bar(59403, false, 2, false),
        Bar(59414, false, 2, false),
    };
    return layout;
}

// The menu id wins when there is one: "Undo" gives 57643, while "Negative", with menu id 0, gives
// its command 2696. Both kinds of number share one key space, so a command used as a key must not
// equal another button's menu id.
int ToolButtonKey(const tagTOOLBUTTON& button) { return button.menuId != 0 ? button.menuId : button.command; }

// Finds a plain button by its key, or returns null. Combos, text readouts and separators are
// passed over even when their key matches, so a caller can rely on getting a real button. The
// pointer leads into the constant table and must not be deleted.
const tagTOOLBUTTON* FindToolButton(int key)
{
    // 0 stands for a separator in key lists, so it must not match anything here.
    if (key <= 0)
        return nullptr;
    // The first match in table order wins: 33163 gives the entry on the tool bar, not the one on
    // the stencil bar, which comes later.
    for (const tagTOOLBAR& bar : MainToolBars())
        for (const tagTOOLBUTTON& b : bar.buttons)
            if (b.kind == ToolButtonKind::Button && ToolButtonKey(b) == key)
                return &b;
    return nullptr;
}

// Gives one key for each entry of the bar, in order and with separators kept as 0, so positions in
// the result match positions in bar.buttons. The edit bar starts 57643, 57644, 0, 32800. Combos
// and readouts are listed with their own keys, though FindToolButton doesn't return them.
std::vector<int> DefaultButtonKeys(const tagTOOLBAR& bar)
{
    std::vector<int> keys;
    // The kind is tested first because a separator's own key would come out as -1, not 0.
    for (const tagTOOLBUTTON& b : bar.buttons)
        keys.push_back(b.kind == ToolButtonKind::Separator ? 0 : ToolButtonKey(b));
    return keys;
}

// Decides by id alone and not by what the bar holds: the XY bar is excluded although it has two
// plain buttons next to its readout. An id that belongs to no bar gives true, so callers must pass
// a known one.
bool IsButtonBar(int barId) { return barId != kLayerBarId && barId != kXyBarId; }

// Makes one group for each name of CustomizeGroupNames, in that order, and fills it with the keys
// of the matching bar's plain buttons. Separators are left out, unlike in DefaultButtonKeys: the
// query bar has 9 buttons and 2 separators, so its group has 9 keys where the other list has 11.
// The result is a fresh copy on each call.
std::vector<tagBUTTONGROUP> CustomizeButtonGroups()
{
    // Links group names to bar ids, since the names differ from the bars' own: "Drilling" is the
    // bar "Drill Buttons". The match is exact, including case, so a renamed group must be renamed
    // here as well. The layer and XY bars have no group.
    static const std::map<std::string, int> subjects = {
        {"Add", 59407},      {"Analysis", 59409}, {"Conversion", 59415}, {"Drawing", 59408}, {"Drilling", 59406},
        {"Edit", 59399},     {"Main", 59392},     {"Query", 59398},      {"Redline", 59405}, {"Select Group", 59416},
        {"Settings", 59400}, {"Stencil", 59417},  {"Tools", 59396},      {"View", 59397},    {"Parts", 59418},
    };
    std::vector<tagBUTTONGROUP> groups;
    for (const std::string& name : CustomizeGroupNames()) {
        tagBUTTONGROUP group{name, {}};
        // A name that is not in the map still gets a group, only with no buttons, so the result
        // has as many groups as there are names. The end test must stay ahead of the use of
        // subject->second in the loop below.
        const auto subject = subjects.find(name);
        // Keys are not compared across groups, so 33163 turns up under both "Tools" and "Stencil".
        for (const tagTOOLBAR& bar : MainToolBars())
            if (subject != subjects.end() && bar.id == subject->second)
                for (const tagTOOLBUTTON& b : bar.buttons)
                    if (b.kind == ToolButtonKind::Button)
                        group.buttons.push_back(ToolButtonKey(b));
        // The group is moved, not copied; it is a local of this pass and isn't used again.
        groups.push_back(std::move(group));
    }
    return groups;
}
