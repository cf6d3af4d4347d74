// "*NC_PATHS": drill paths, mill paths, mill slots and circles, drilled circles, slots and texts
// on the NC layers, with the tools the tool tables of the file define.
#include <cstdio>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/millpath/MillPath.h"
#include "nc/millpath/MillRouts.h"

namespace cam350 {

namespace {

// ReadDrilledItem sets this bit on circles, slots and texts whose srValue is 0. The other readers
// here get their flags from ItemFlags.
constexpr uint32_t kNcNotRepeated = 0x100;

// The location kinds of an "NC_LOC" record, by its kind word; 8 for any other word.
int NcLocationKind(const std::string& word)
{
    if (word == "HIT" || word == "SYMBDRL_DEF")
        return 0;
    if (word == "PLUNGE")
        return 1;
    if (word == "POINT")
        return 2;
    if (word == "EXTRACT")
        return 3;
    if (word == "ARC")
        return 4;
    if (word == "TAB")
        return 6;
    return 8;
}

}  // namespace

// Reads one record of a location list into loc. On kDone the caller must look at loc.kind before
// using the point: 7 is the word that opens a list, 0 to 6 are real locations, and a loc left in
// its reset state means the list has ended.
int CCam350Reader::ReadNCLocation(CNcLocation& loc)
{
    loc = CNcLocation{};
    std::string word;
    // The word is only peeked at, so that a record of the enclosing block can stay in the input
    // for ReadNcPaths to dispatch.
    int r = PeekWord(word);
    if (r == kTooLong) {
        ReportFailure("Read buffer overflow, unable to load file.");
        return kTooLong;
    }
    if (r != kDone)
        return r;
    const KeywordEntry* e = FindKeyword(word);
    if (!e) {
        ReadWord(word, 1024);
        LogUnknownRecord(47, word);
        return kFormatError;
    }
    if (e->id == Kw::kNC_LOCS) {
        ReadWord(word, 1024);
        loc.kind = 7;
        return kDone;
    }
    if (e->id != Kw::kNC_LOC) {
        // The list ends. Its end word is taken; any other record stays for the block to read.
        if (e->id == Kw::kEND_NC_LOCS)
            ReadWord(word, 1024);
        return kDone;
    }
    ReadWord(word, 1024);
    std::string kindWord;
    r = ReadWord(kindWord, 1024);
    // Input that runs out between NC_LOC and its kind word means a truncated record, so it is
    // reported here. The peek above returns the same code without a message.
    if (r == kEndOfInput) {
        ReportFailure("Unexpected end of file, unable to load file.");
        return kEndOfInput;
    }
    if (r == kTooLong) {
        ReportFailure("Read buffer overflow, unable to load file.");
        return kTooLong;
    }
    const int kind = NcLocationKind(kindWord);
    // Here 8 means an unknown kind word and stops the load. It never reaches loc, where the
    // callers take 8 as the end of the list.
    if (kind == 8) {
        AddLogLine("Unknown CAM350 NC location kind \"" + kindWord + "\"; unable to load file.", LOG_ERROR);
        return kFormatError;
    }
    // The fields are gathered in locals and copied to loc once the record is complete, so a failed
    // read leaves loc reset. An ARC adds a centre, a size and a flag to the point, and a TAB adds
    // one integer.
    TPt<int> p, c;
    int size = 0, value = -1;
    bool flag = false;
    if ((r = ReadPoint(p)) != kDone)
        return r;
    if (kind == 4 && ((r = ReadPoint(c)) != kDone || (r = ReadSize(size)) != kDone || (r = ReadFlag(flag)) != kDone))
        return r;
    if (kind == 6 && (r = ReadInteger(value)) != kDone)
        return r;
    loc.kind = kind;
    loc.point = p;
    loc.centre = c;
    loc.size = size;
    loc.flag = flag;
    loc.value = value;
    return kDone;
}

CLayer* CCam350Reader::NcTargetLayer(int layerNumber, bool inPanel)
{
    if (inPanel && !m_insidePanel) {
        // A record with the panel flag belongs to the panel design wherever it stands.
        m_insidePanel = true;
        // GetNcLayer reads m_insidePanel to choose between the tool tables of the design and those
        // of the panel, so the flag is raised for this one call. Left raised, it would make later
        // records count as panel records too.
        CLayer* layer = GetNcLayer(layerNumber);
        m_insidePanel = false;
        return layer;
    }
    return GetNcLayer(layerNumber);
}

int CCam350Reader::ReadDrillLocations(int layerNumber, int toolId, int srValue, bool inPanel)
{
    for (;;) {
        CNcLocation loc;
        if (const int r = ReadNCLocation(loc); r != kDone)
            return r;
        switch (loc.kind) {
        case 0: {
            CLayer* layer = NcTargetLayer(layerNumber, inPanel);
            // This break leaves the switch, not the loop: the hit is dropped and the rest of the
            // list is still consumed. In other cases a missing layer is a format error, as is a
            // drill that AddDrill refuses.
            if (!layer && inPanel && !m_panelCtx)
                break;  // no panel design could be made (said once)
            if (!layer || !layer->AddDrill(loc.point, toolId, -1, ItemFlags(srValue), 0, 0, false))
                return kFormatError;
            break;
        }
        case 7: break;
        case 8: return kDone;
        default: {
            char text[160];
            std::snprintf(text, sizeof text,
                          "A CAM350 drill path at (%d, %d) holds a location that is not a hit; unable to load file.",
                          loc.point.x, loc.point.y);
            AddLogLine(text, LOG_ERROR);
            return kFormatError;
        }
        }
    }
}

// Turns a CAM350 tool number into the program's own number, through the tool table named in the
// layer's record. Layer records and tool tables must therefore be read before the NC records. An
// unknown layer, table or tool gives -1.
int CCam350Reader::ResolveNcTool(int layerNumber, int toolNumber) const
{
    const auto it = m_layers.find(layerNumber);
    if (it == m_layers.end())
        return -1;
    return FindToolId(it->second.toolTable, toolNumber);
}

// Reads the fields that begin each path, slot, circle and text record. Version 0 stops after the
// second tool, version 1 adds the panel flag, and version 2 adds the flag and an integer that is
// dropped. The second tool number is read even when its flag is clear, or the fields after it
// would shift.
int CCam350Reader::ReadNcHead(CNcHead& head, int version)
{
    int r;
    if ((r = ReadInteger(head.layer)) != kDone || (r = ReadInteger(head.tool)) != kDone ||
        (r = ReadSize(head.width)) != kDone || (r = ReadInteger(head.compensation)) != kDone ||
        (r = ReadInteger(head.setting)) != kDone || (r = ReadInteger(head.srValue)) != kDone ||
        (r = ReadFlag(head.hasSecond)) != kDone || (r = ReadInteger(head.secondTool)) != kDone)
        return r;
    if (version >= 1 && (r = ReadFlag(head.inPanel)) != kDone)
        return r;
    int spare = 0;
    if (version == 2 && (r = ReadInteger(spare)) != kDone)
        return r;
    head.toolId = ResolveNcTool(head.layer, head.tool);
    head.secondId = head.hasSecond ? ResolveNcTool(head.layer, head.secondTool) : -1;
    return kDone;
}

int CCam350Reader::ReadDrillPath(int version)
{
    CNcHead head;
    if (const int r = ReadNcHead(head, version); r != kDone)
        return r;
    if (!m_layers.count(head.layer)) {
        char text[128];
        std::snprintf(text, sizeof text, "A CAM350 drill path is on layer %d, which has no layer record; unable to load "
                                         "file.", head.layer);
        AddLogLine(text, LOG_ERROR);
        return kFormatError;
    }
    return ReadDrillLocations(head.layer, head.toolId, head.srValue, head.inPanel);
}

// Builds the path in a local item and gives it to the layer only after its list has ended, so a
// record that fails halfway adds nothing to the design.
int CCam350Reader::ReadMillPath(int version)
{
    CNcHead head;
    if (const int r = ReadNcHead(head, version); r != kDone)
        return r;
    CDbMillPath path(head.toolId, head.compensation, 0);
    path.SetCompensationIndex(head.setting);
    path.SetFlags(ItemFlags(head.srValue));
    CMillPath* vertices = MillPathOf(&path);
    for (;;) {
        CNcLocation loc;
        if (const int r = ReadNCLocation(loc); r != kDone)
            return r;
        if (loc.kind == 7)
            continue;
        if (loc.kind == 8)
            break;
        CMPVtx* v = nullptr;
        switch (loc.kind) {
        case 1: v = new CMPSegPlg(loc.point); break;
        case 2: v = new CMPSeg(loc.point); break;
        case 3: v = new CMPExt(loc.point); break;
        case 4: v = new CMPArc(loc.point, loc.centre, loc.flag); break;
        case 6: {
            // Tabs are matched by the numbers that ReadMillTabs stored, so the tab block has to
            // come first in the file. With a repeated number the first entry wins, and an unknown
            // number leaves the name at 0.
            STRID name = 0;
            for (const auto& [number, id] : m_millTabNumbers)
                if (number == loc.value) {
                    name = id;
                    break;
                }
            v = new CMPTab(loc.point, name);
            break;
        }
        default: {
            char text[160];
            std::snprintf(text, sizeof text,
                          "A CAM350 mill path at (%d, %d) holds a drill hit; unable to load file.", loc.point.x,
                          loc.point.y);
            AddLogLine(text, LOG_ERROR);
            return kFormatError;
        }
        }
        // The vertex was made with new, so it is deleted here when there is no list to take it.
        if (vertices)
            vertices->AddTail(v);
        else
            delete v;
    }
    // The extents are worked out once, after the last vertex and before the path goes to a layer.
    if (vertices)
        vertices->RecalcExtents();
    if (CLayer* layer = NcTargetLayer(head.layer, head.inPanel))
        layer->AddItem(&path, SLOT_INDEXED, false, true);
    return kDone;
}

// A slot becomes a mill path with a single line from a to b and reaches its layer the same way as
// the paths of ReadMillPath.
int CCam350Reader::ReadMillSlot(int version)
{
    CNcHead head;
    int r;
    if ((r = ReadNcHead(head, version)) != kDone)
        return r;
    TPt<int> a, b;
    if ((r = ReadPoint(a)) != kDone || (r = ReadPoint(b)) != kDone)
        return r;
    CDbMillPath path(head.toolId, head.compensation, 0);
    path.SetFlags(ItemFlags(head.srValue));
    path.AddLine(a, b, false);
    if (CLayer* layer = NcTargetLayer(head.layer, head.inPanel))
        layer->AddItem(&path, SLOT_INDEXED, false, true);
    return kDone;
}

int CCam350Reader::ReadMillCircle(int version)
{
    CNcHead head;
    int r;
    if ((r = ReadNcHead(head, version)) != kDone)
        return r;
    TPt<int> centre;
    int radius = 0;
    bool a = false, b = false;
    if ((r = ReadPoint(centre)) != kDone || (r = ReadSize(radius)) != kDone || (r = ReadFlag(a)) != kDone ||
        (r = ReadFlag(b)) != kDone)
        return r;
    // Flag A clear starts the rout above the centre instead of left of it.
    CDbMillCirc circle(centre, radius, b, !a, head.toolId);
    circle.SetFlags(ItemFlags(head.srValue));
    if (CLayer* layer = NcTargetLayer(head.layer, head.inPanel))
        layer->AddItem(&circle, SLOT_INDEXED, false, true);
    return kDone;
}

// The id picks the fields that follow the head, while version only tells ReadNcHead whether to
// expect the panel flag. Any id that is neither a circle nor a slot is read as a text, so callers
// must pass only the six drilled item ids.
int CCam350Reader::ReadDrilledItem(Kw id, int version)
{
    CNcHead head;
    int r;
    if ((r = ReadNcHead(head, version)) != kDone)
        return r;
    TPt<int> p1, p2;
    int size = 0;
    bool upward = false;
    std::string text;
    const bool circle = id == Kw::kDRILL_CIRCLE || id == Kw::kDRILL_CIRCLE1;
    const bool slot = id == Kw::kDRILL_SLOT || id == Kw::kDRILL_SLOT1;
    if (circle) {
        if ((r = ReadPoint(p1)) != kDone || (r = ReadSize(size)) != kDone || (r = SkipLine()) != kDone)
            return r;
    } else if (slot) {
        if ((r = ReadPoint(p1)) != kDone || (r = ReadPoint(p2)) != kDone)
            return r;
    } else {
        // The text is the rest of the line, so it may contain blanks; those at its end are cut off
        // below.
        if ((r = ReadPoint(p1)) != kDone || (r = ReadFlag(upward)) != kDone || (r = ReadRestOfLine(text)) != kDone)
            return r;
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.pop_back();
    }
    // This test comes after all fields are read. A record on an unknown layer is thus passed over
    // whole, and the next read starts at the next record.
    if (!m_layers.count(head.layer))
        return kDone;
    CLayer* layer = NcTargetLayer(head.layer, head.inPanel);
    if (!layer)
        return kDone;
    // Drilled items are marked by their own value, whether or not the file repeats its image.
    const uint32_t flags = head.srValue == 0 ? kNcNotRepeated : 0u;
    if (circle) {
        layer->AddDrilledCircle(p1, size, head.toolId, -1, flags, 0, 0, false);
    } else if (slot) {
        layer->AddSlot(p2, p1, head.toolId, -1, flags, 0, 0, false);
    } else {
        layer->AddDrilledText(p1, text.c_str(), upward, head.toolId, -1, flags, 0, 0, false);
        // The check runs after the text is added: unsupported characters are reported, but the
        // text stays on the layer and the record counts as read.
        if (!IsValidDrilledText(text.c_str(), GetEnvironment().IsSiebMeyerDialect()))
            ReportFailure("Based on the current NC Dialect setting, unsupported characters were found in drilled text.");
    }
    return kDone;
}

int CCam350Reader::ReadNcPaths()
{
    return ReadBlockRecords(19, [&](Kw id, const std::string& word) -> RecordStep {
        int r = kDone;
        m_cutRecord = word;
        switch (id) {
        case Kw::ks_END_NC_PATHS: return EndBlockLine();
        // Plated and unplated paths share one reader, which is not told which word it came from.
        case Kw::kPLATED_DRILL_PATH:
        case Kw::kUNPLATED_DRILL_PATH: r = ReadDrillPath(0); break;
        case Kw::kPLATED_DRILL_PATH1:
        case Kw::kUNPLATED_DRILL_PATH1: r = ReadDrillPath(1); break;
        case Kw::kMILL_PATH: r = ReadMillPath(0); break;
        case Kw::kMILL_PATH1: r = ReadMillPath(1); break;
        case Kw::kMILL_PATH2: r = ReadMillPath(2); break;
        case Kw::kMILL_SLOT: r = ReadMillSlot(0); break;
        case Kw::kMILL_SLOT1: r = ReadMillSlot(1); break;
        case Kw::kMILL_CIRCLE: r = ReadMillCircle(0); break;
        case Kw::kMILL_CIRCLE1: r = ReadMillCircle(1); break;
        case Kw::kDRILL_TEXT:
        case Kw::kDRILL_SLOT:
        case Kw::kDRILL_CIRCLE: r = ReadDrilledItem(id, 0); break;
        case Kw::kDRILL_TEXT1:
        case Kw::kDRILL_SLOT1:
        case Kw::kDRILL_CIRCLE1: r = ReadDrilledItem(id, 1); break;
        // Stops and operator messages make no item; their line is skipped.
        case Kw::kOPTIONAL_STOP:
        case Kw::kOPERATOR_MSG:
        case Kw::kOPTIONAL_STOP1:
        case Kw::kOPERATOR_MSG1: r = SkipLine(); break;
        default: return RecordStep::Other();
        }
        return r;
    });
}

}  // namespace cam350
