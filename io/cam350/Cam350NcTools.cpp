// NC tool tables, drill and mill tool lists, mill tabs and pad drill holes. The CAM350 numbers of
// the tables, tools and tabs made here stay with the reader: the NC records find their tools and
// tabs by them while the file is read, and nothing else needs them afterwards.
#include <algorithm>
#include <cstdio>
#include <limits>

#include "appsvc/Color.h"
#include "appsvc/LogList.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "nc/tools/MillTab.h"
#include "nc/tools/NCToolTable.h"

namespace cam350 {

namespace {

// The colour index of a CAM350 colour number.
int NcColourOfCam350(int n)
{
    // A colour name the program does not know gives index 0.
    const std::optional<int> i = ProgramColors().FindName(Cam350ColourName(n));
    return i ? *i : 0;
}

// Table and tool kinds: 2 mill, 3 drill, any other both.
int NcKindOfCam350(int value)
{
    if (value == 2)
        return NC_TOOL_MILL;
    if (value == 3)
        return NC_TOOL_DRILL;
    return NC_TOOL_BOTH;
}

// Values 2, 3 and 4 pick the stitched and crown forms; any other value, such as 1, gives the plain
// break.
int MillTabKindOfCam350(int value)
{
    switch (value) {
    case 2: return TAB_STITCHED_BREAK;
    case 3: return TAB_CROWN_BREAK;
    case 4: return TAB_STITCHED_CROWN_BREAK;
    default: return TAB_BREAK;
    }
}

// A word of an NC block that no record of it reads: a block-skip word skips its block, any other
// passes as in every block.
CCam350Reader::RecordStep NcOtherRecord(CCam350Reader& reader, const std::string& word)
{
    const KeywordEntry* e = FindKeyword(word);
    if (e && e->kind == KeywordKind::SkipBlock)
        return reader.SkipBlock(e->id);
    return CCam350Reader::RecordStep::Other();
}

}  // namespace

// Gives the number a table had in the file, or -1 for a table that was never registered, such as
// those made by ReadMillTools and ReadDrillTools. The map is keyed by address, so a table must
// stay where it is while the file is read.
int CCam350Reader::Cam350TableNumber(const INcToolTable* table) const
{
    const auto it = m_toolTableNumbers.find(table);
    return it == m_toolTableNumbers.end() ? -1 : it->second;
}

int CCam350Reader::Cam350ToolNumber(const CNCTool* tool) const
{
    const auto it = m_toolNumbers.find(tool);
    return it == m_toolNumbers.end() ? -1 : it->second;
}

// Looks for the table by its CAM350 number, then for the tool by its CAM350 number within it, and
// returns the program's tool number. For example, a tool record that starts with 7 and 3 is found
// by 7 and gives 3. Only the first table with a matching number is searched; if the tool is not
// there, the result is -1.
int CCam350Reader::FindToolId(int tableNumber, int toolNumber) const
{
    for (const auto& entry : m_design.ToolTables()) {
        if (Cam350TableNumber(entry.get()) != tableNumber)
            continue;
        const CNCToolTable* table = entry->Self();
        for (int i = 0; table && i < table->GetToolCount(); ++i)
            if (Cam350ToolNumber(table->GetToolAt(i)) == toolNumber)
                return table->GetToolAt(i)->number;
        return -1;
    }
    return -1;
}

// --- "*NC_TOOL_TBLS" to "*NC_TOOL_TBLS4"

int CCam350Reader::ReadToolTables(Kw endId)
{
    // Cleared so that tools standing before the first header of this block cannot land in the last
    // table of an earlier block.
    m_currentToolTable = nullptr;
    return ReadBlockRecords(15, [&](Kw id, const std::string& word) -> RecordStep {
        int r = kDone;
        // The end word differs between the block versions, so it is compared with endId before the
        // switch. Ending the block also makes NcTableOfRecord look tables up by number;
        // ReadMillTools and ReadDrillTools turn that off again, so the block that ends last
        // decides.
        if (id == endId) {
            m_toolTablesByNumber = true;
            m_currentToolTable = nullptr;
            return EndBlockLine();
        }
        switch (id) {
        case Kw::kNC_TOOL_TBL: r = ReadToolTable(1); break;
        case Kw::kNC_TOOL_TBL2: r = ReadToolTable(2); break;
        case Kw::kNC_TOOL_TBL3: r = ReadToolTable(3); break;
        case Kw::kNC_TOOL_TBL4: r = ReadToolTable(4); break;
        case Kw::kNC_TOOL: r = ReadToolRecord(0); break;
        case Kw::kNC_TOOL2: r = ReadToolRecord(2); break;
        case Kw::kNC_TOOL3: r = ReadToolRecord(3); break;
        case Kw::kNC_TOOL4: r = ReadToolRecord(4); break;
        case Kw::kEND_NC_TOOL_TBL:
        case Kw::kEND_NC_TOOL_TBL2:
        case Kw::kEND_NC_TOOL_TBL3:
        case Kw::kEND_NC_TOOL_TBL4: r = ReadToolTableEnd(); break;
        case Kw::kNC_COMP_VALS:
            if (m_currentToolTable && m_currentToolTable->Self()) {
                r = ReadCompensationValues(*m_currentToolTable->Self());
            } else {
                AddLogLine("CAM350 compensation values outside a tool table were dropped.", LOG_WARNING);
                r = SkipLine();
            }
            break;
        default: return NcOtherRecord(*this, word);
        }
        return r;
    });
}

// All four header versions have the same fields, so the version is not used. The new table becomes
// the current one, and the tool and compensation records that follow go into it. The name is the
// rest of the line, without trailing blanks and cut to 255 characters.
int CCam350Reader::ReadToolTable(int)
{
    int number = 0, kind = 0, dropped = 0, r;
    std::string name;
    if ((r = ReadInteger(number)) != kDone || (r = ReadInteger(kind)) != kDone || (r = ReadInteger(dropped)) != kDone ||
        (r = ReadRestOfLine(name)) != kDone)
        return r;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    if (name.size() > 255)
        name.resize(255);
    INcToolTable* table = m_design.NewToolTableEntry(name.c_str(), NcKindOfCam350(kind));
    m_currentToolTable = table;
    if (!table) {
        ReportFailure("Unable to create NC tool table \"" + name + "\".");
        return kFormatError;
    }
    m_toolTableNumbers[table] = number;
    return kDone;
}

// Reads one tool and adds it to the current table. The record holds two numbers: number becomes
// the program's tool number, while camNumber is kept in m_toolNumbers, where FindToolId and
// ReadToolTableEnd look it up.
int CCam350Reader::ReadToolRecord(int version)
{
    int camNumber = 0, number = 0, type = 0, size = 0, dropped = 0, r;
    if ((r = ReadInteger(camNumber)) != kDone || (r = ReadInteger(number)) != kDone ||
        (r = ReadInteger(type)) != kDone || (r = ReadSize(size)) != kDone)
        return r;
    // The layouts differ in how many integers stand here: none for version 0, one for version 2,
    // and four for versions 3 and 4. They are dropped, but a wrong count would shift the fields
    // after them.
    for (int i = 0; i < (version >= 3 ? 4 : version == 2 ? 1 : 0); ++i)
        if ((r = ReadInteger(dropped)) != kDone)
            return r;
    int reals[3] = {0, 0, 0};
    for (int& v : reals)
        if ((r = ReadSize(v)) != kDone)
            return r;
    int first = 0, second = 0, reference = 0, colour = 0;
    if ((r = ReadInteger(first)) != kDone || (r = ReadInteger(second)) != kDone ||
        (r = ReadInteger(reference)) != kDone || (r = ReadInteger(dropped)) != kDone ||
        (r = ReadInteger(colour)) != kDone)
        return r;
    if ((r = SkipLine()) != kDone)
        return r;
    // Tested only after the whole line is consumed, so a dropped tool does not disturb the next
    // record. The warning is given once, however many tools are dropped.
    CNCToolTable* table = m_currentToolTable ? m_currentToolTable->Self() : nullptr;
    if (!table) {
        if (!m_toolOutsideTableMet) {
            m_toolOutsideTableMet = true;
            AddLogLine("CAM350 NC tools before the first tool table header were dropped.", LOG_WARNING);
        }
        return kDone;
    }
    // The reference is still a CAM350 number at this point; ReadToolTableEnd replaces it once the
    // table is complete.
    CNCTool* tool = table->AddToolWithRates(number, 0, NcKindOfCam350(type), size, reals[0], reals[1], reals[2], first,
                                            second, reference, NcColourOfCam350(colour));
    tool->usage = NC_USAGE_BOTH;
    m_toolNumbers[tool] = camNumber;
    return kDone;
}

// Turns tool references from CAM350 numbers into program numbers. This waits for the end of the
// table because a tool may refer to one listed after it. If CAM350 tool 11 refers to 12, and 12
// was added as number 2, the link changes from 12 to 2.
int CCam350Reader::ReadToolTableEnd()
{
    const int r = SkipLine();
    CNCToolTable* table = m_currentToolTable ? m_currentToolTable->Self() : nullptr;
    if (!table)
        return r;
    // References name CAM350 tool numbers of the same table until here.
    for (int i = 0; i < table->GetToolCount(); ++i) {
        CNCTool* tool = table->GetToolAt(i);
        // A link of 0 means no reference and is left alone; a reference to a tool that is not in
        // the table becomes -1.
        if (tool->linkTool == 0)
            continue;
        int found = -1;
        // The match goes by the stored CAM350 numbers, not by links, so links already rewritten in
        // this loop cannot affect later ones.
        for (int j = 0; j < table->GetToolCount(); ++j)
            if (Cam350ToolNumber(table->GetToolAt(j)) == tool->linkTool) {
                found = table->GetToolAt(j)->number;
                break;
            }
        tool->linkTool = found;
    }
    return r;
}

// Reads exactly 100 values, where the position is the compensation index. Index 0 and zero values
// are read but not stored: a list that begins 9 5 0 7 sets index 1 to 5 and index 3 to 7.
int CCam350Reader::ReadCompensationValues(CNCToolTable& table)
{
    for (int i = 0; i < 100; ++i) {
        int value = 0;
        if (const int r = ReadSize(value); r != kDone)
            return r;
        if (i > 0 && value != 0)
            table.SetCompensation(i, value);
    }
    return kDone;
}

// --- "*MILLTOOLS1"

int CCam350Reader::ReadMillTools()
{
    // The table is made before the first record is read, so even an empty block leaves a
    // "MillTools" table. NcTableOfRecord finds it by exactly this name, so the two strings must
    // stay the same.
    INcToolTable* entry = m_design.NewToolTableEntry("MillTools", NC_TOOL_MILL);
    CNCToolTable* table = entry ? entry->Self() : nullptr;
    if (!table) {
        ReportFailure("Unable to create NC tool table \"MillTools\".");
        return kFormatError;
    }
    return ReadBlockRecords(18, [&](Kw id, const std::string& word) -> RecordStep {
        if (id == Kw::ks_END_MILLTOOLS) {
            m_toolTablesByNumber = false;
            return EndBlockLine();
        }
        // The record is accepted by its keyword id or by the bare word MILLTOOL1.
        if (id != Kw::ks_MILLTOOL1 && word != "MILLTOOL1")
            return NcOtherRecord(*this, word);
        int number = 0, aperture = 0, size = 0, r;
        if ((r = ReadInteger(number)) != kDone || (r = ReadInteger(aperture)) != kDone ||
            (r = ReadSize(size)) != kDone || (r = SkipLine()) != kDone)
            return r;
        CNCTool* tool = table->AddSimpleTool(number, NC_TOOL_MILL, size, NC_USAGE_BOTH, 0);
        // Colours repeat every 32 tool numbers, so tools 3 and 35 look alike. A negative palette
        // result becomes 0.
        tool->color = std::max(0, GetPaletteColor(number % 32, false));
        return kDone;
    });
}

// --- "*DRILLTOOLS1"

int CCam350Reader::ReadDrillTools(bool test)
{
    // NcTableOfRecord looks for these two names and chooses between them by the layer's test flag,
    // so a change here must be made there too.
    const char* name = test ? "TestTools" : "DrillTools";
    // One new table per block, even when the design has one of that name.
    INcToolTable* entry = m_design.NewToolTableEntry(name, NC_TOOL_BOTH);
    CNCToolTable* table = entry ? entry->Self() : nullptr;
    if (!table) {
        ReportFailure(std::string("Unable to create NC tool table \"") + name + "\".");
        return kFormatError;
    }
    // The type code is the tools' plating: both with drill and test layers, non-plated for test
    // layers alone, plated otherwise.
    const int usage = m_drillNcLayer && m_testNcLayer ? NC_USAGE_BOTH
                      : m_testNcLayer                 ? NC_USAGE_NONPLATED
                                                      : NC_USAGE_PLATED;
    return ReadBlockRecords(17, [&](Kw id, const std::string& word) -> RecordStep {
        if (id == Kw::ks_END_DRILLTOOLS) {
            m_toolTablesByNumber = false;
            return EndBlockLine();
        }
        if (id != Kw::ks_DRILLTOOL1)
            return NcOtherRecord(*this, word);
        int number = 0, size = 0, dcode = 0, dropped = 0, r;
        if ((r = ReadInteger(number)) != kDone || (r = ReadSize(size)) != kDone ||
            (r = ReadApertureRef(dcode)) != kDone || (r = ReadInteger(dropped)) != kDone)
            return r;
        // An aperture reference that is zero or negative is stored as 0.
        table->AddSimpleTool(number, NC_TOOL_DRILL, size, usage, dcode > 0 ? dcode : 0);
        return kDone;
    });
}

// --- "*MILL_TABS"

int CCam350Reader::ReadMillTabs()
{
    // Each record becomes one CMillTab in the design, and its number and name go into
    // m_millTabNumbers, from which ReadMillPath names the tabs on its paths.
    return ReadBlockRecords(16, [&](Kw id, const std::string& word) -> RecordStep {
        if (id == Kw::ks_END_MILL_TABS)
            return EndBlockLine();
        if (id != Kw::kMILL_TAB)
            return NcOtherRecord(*this, word);
        int r = kDone;
        int number = 0, kind = 0, width = 0, dropped = 0, count = 0, s1 = 0, s2 = 0, s3 = 0, degrees = 0, last = 0;
        bool flag = false;
        std::string name;
        if ((r = ReadInteger(number)) != kDone || (r = ReadInteger(kind)) != kDone || (r = ReadFlag(flag)) != kDone ||
            (r = ReadSize(width)) != kDone || (r = ReadSize(dropped)) != kDone || (r = ReadInteger(count)) != kDone ||
            (r = ReadSize(s1)) != kDone || (r = ReadSize(s2)) != kDone || (r = ReadSize(s3)) != kDone ||
            (r = ReadInteger(degrees)) != kDone || (r = ReadSize(last)) != kDone)
            return r;
        r = ReadWord(name, 128);
        if (r == kTooLong) {
            ReportFailure("Read buffer overflow, unable to load file.");
            return kTooLong;
        }
        if (r != kDone)
            return r;
        // The angle is multiplied by 1000 below, so values that would overflow an int are refused
        // first. With a 32-bit int, 2147483 still passes and 2147484 does not.
        if (degrees > std::numeric_limits<int>::max() / 1000 || degrees < std::numeric_limits<int>::min() / 1000)
            return kFormatError;
        auto tab = std::make_unique<CMillTab>(MillTabKindOfCam350(kind));
        tab->Side = flag ? 1 : 0;
        tab->Size = width;
        tab->SetPerfSize(s1);
        tab->SetPerfCount(count);
        tab->SetPerfSpace(s2);
        tab->SetBorderOffset(s3);
        // The angle is held in thousandths of a degree: 45 in the file becomes 45000.
        tab->LegAngle = degrees * 1000;
        tab->LegLength = last;
        tab->Name = StringId(name.c_str());
        // The name is taken before the move below, which leaves tab empty.
        m_millTabNumbers.emplace_back(number, tab->Name);
        m_design.AddMillTab(std::move(tab));
        return kDone;
    });
}

// --- "*PADDRILLHOLES"

int CCam350Reader::ReadPadDrillHoles()
{
    // The block is led by its count and has no end word to look for here; a count of zero or less
    // reads no holes.
    int count = 0;
    if (const int r = ReadInteger(count); r != kDone)
        return r;
    for (int i = 0; i < count; ++i) {
        TPt<int> at;
        int number = 0, tool = 0, value = 0, r;
        if ((r = ReadPoint(at)) != kDone || (r = ReadInteger(number)) != kDone || (r = ReadInteger(tool)) != kDone ||
            (r = ReadInteger(value)) != kDone)
            return r;
        CLayer* layer = GetNcLayer(number);
        // The tool number goes to AddDrill as read, without the lookup in FindToolId that drill
        // paths use. A missing layer or a refused drill stops the read, though holes already added
        // stay.
        if (!layer || !layer->AddDrill(at, tool, -1, ItemFlags(value), 0, 0, false))
            return kFormatError;
    }
    return kDone;
}

// Finds the tool table that belongs to a layer record. After a numbered table block the record's
// own table number decides; otherwise the layer kind and test flag pick one of the fixed names.
// Null means the record has no table, and the callers then leave the layer as it is.
INcToolTable* CCam350Reader::NcTableOfRecord(const CLyrInfo& info) const
{
    if (m_toolTablesByNumber) {
        for (const auto& entry : m_design.ToolTables())
            if (Cam350TableNumber(entry.get()) == info.toolTable)
                return entry.get();
        return nullptr;
    }
    if (info.kind == 9 || info.kind == 15)
        return m_design.FindToolTableEntry(info.test ? "TestTools" : "DrillTools");
    if (info.kind == 10)
        return m_design.FindToolTableEntry("MillTools");
    return nullptr;
}

// Returns the layer for a file number and, while that layer is still empty, gives it its tool
// table. Readers that add NC items should come through here, not GetMappedLayer, or the first item
// would arrive before the table. The result may be null.
CLayer* CCam350Reader::GetNcLayer(int number)
{
    CLayer* layer = GetMappedLayer(number);
    // An NC layer takes its table before its first item: once it holds items, changing the
    // table would map their tools (and ask the user).
    if (layer && layer->Type == LT_NC && layer->IsEmpty(true)) {
        const auto it = m_layers.find(number);
        if (it != m_layers.end())
            if (INcToolTable* table = NcTableOfRecord(it->second)) {
                // A panel layer takes the panel design's table of that name, copied when missing.
                if (CLayerTable* panel = m_insidePanel ? PanelTable() : nullptr) {
                    // The panel has its own tables, matched by name. The first layer that needs
                    // one causes the copy, and later panel layers find that copy instead of making
                    // another.
                    CNCToolTable* tools = table->Self();
                    CNCToolTable* mine = tools ? panel->FindNCToolTable(tools->GetName().c_str()) : nullptr;
                    if (tools && !mine)
                        mine = panel->CopyNCToolTable(*tools, tools->GetName().c_str());
                    if (mine)
                        layer->SetNCToolTable(mine);
                } else {
                    layer->SetNCToolTable(table);
                }
            }
    }
    return layer;
}

// Gives the main design's NC layers the tables their records name; panel layers are not visited.
// Despite the name, the lookup goes by table name when NcTableOfRecord is in that mode.
void CCam350Reader::AssignNcToolTablesByNumber()
{
    for (const auto& [number, info] : m_layers) {
        // A record may have no layer in the design, so its target is checked against the layer
        // count before it is used as an index.
        if (info.target < 0 || info.target >= m_design.GetCount())
            continue;
        CLayer* layer = m_design.GetLayer(info.target);
        if (layer->Type != LT_NC)
            continue;
        INcToolTable* table = NcTableOfRecord(info);
        // A layer that already has the right table is skipped, since setting a table on a layer
        // with items would map their tools.
        if (table && table != layer->GetToolTableEntry())
            layer->SetNCToolTable(table);
    }
}

}  // namespace cam350
