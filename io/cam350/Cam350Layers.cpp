// The layer records of a CAM350 database, its import file names, layer sets and current layer;
// and the free-layer search for the layers the reader adds itself.
#include <cstdio>
#include <limits>

#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "io/cam350/Cam350Read.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"

namespace cam350 {

// The kind comes from a layer record. Kinds without a case, such as 4 or 13, and the -1 that
// ReadLayerRecords puts for a kind out of range, give LT_UNDEFINED. Kinds 9, 10, 15 and 21 share
// LT_NC; AssignNcToolTables tells them apart by the kind.
int LayerTypeOfKind(int kind)
{
    switch (kind) {
    case 0: return LT_TOP;
    case 1: return LT_INNER;
    case 2: return LT_PLANE_NEG;
    case 3: return LT_BOTTOM;
    case 6: return LT_BORDER;
    case 7: return LT_SILK_TOP;
    case 8: return LT_SILK_BOT;
    case 9:
    case 10:
    case 15:
    case 21: return LT_NC;
    case 11: return LT_MASK_TOP;
    case 12: return LT_MASK_BOT;
    case 14: return LT_PLANE_POS;
    case 18: return LT_INSULATOR;
    case 19: return LT_PASTE_TOP;
    case 20: return LT_PASTE_BOT;
    default: return LT_UNDEFINED;
    }
}

const char* Cam350ColourName(int n)
{
    static const char* const names[] = {"red",  "vga16red",     "green",   "vga16green",    "blue",
                                        "NavyBlue", "yellow",   "vga16yellow", "cyan",      "vga16cyan",
                                        "magenta",  "vga16magenta", "DarkSlateGray", "vga16gray", "DarkTurquoise"};
    // The 15 is the number of names in the table and has to change with it. Numbers outside 0 to
    // 14, negative ones included, take MediumTurquoise.
    return n >= 0 && n < 15 ? names[n] : "MediumTurquoise";
}

namespace {

uint32_t ColourIndexOfName(const char* name)
{
    const std::optional<int> i = ProgramColors().FindName(name);
    return i ? static_cast<uint32_t>(*i) : 0u;
}

}  // namespace

// A number without a record is returned unchanged and may be negative or beyond the table, so
// callers check the range.
int CCam350Reader::MapLayer(int number) const
{
    const auto it = m_layers.find(number);
    return it == m_layers.end() ? number : it->second.target;
}

CLayer* CCam350Reader::GetMappedLayer(int number)
{
    const int index = MapLayer(number);
    // Inside the panel the same map addresses the panel design's layers.
    CLayerTable* table = m_insidePanel ? PanelTable() : &m_design;
    if (!table)
        return nullptr;  // said once by PanelTable
    if (index >= 0 && index < table->GetCount())
        return table->GetLayer(index);
    // The set is common to design and panel: a number that fits neither is logged once.
    if (m_badLayerNumbers.insert(number).second) {
        char text[160];
        std::snprintf(text, sizeof text, "CAM350 layer %d is not a layer of the design: its records are dropped.",
                      number);
        AddLogLine(text, LOG_WARNING);
    }
    return nullptr;
}

// Looks at the recorded layers alone, unlike IsLayerInUse, which also counts numbers that have no
// record.
bool CCam350Reader::IsLayerMapped(int index) const
{
    for (const auto& [number, info] : m_layers)
        if (info.target == index)
            return true;
    return false;
}

bool CCam350Reader::IsLayerInUse(int index) const
{
    const CLayer* layer = m_design.GetLayer(index);
    if (layer && !layer->IsEmpty(true))
        return true;
    // A number up to m_highestLayer with no record maps to itself, so its index counts as used.
    // With records for 1 and 3 kept at their own numbers, an empty layer 2 is thus in use.
    for (int n = 0; n <= m_highestLayer; ++n)
        if (MapLayer(n) == index)
            return true;
    return false;
}

// Prefers the free run at the end of the table and returns its lowest index: with 0 to 2 used out
// of six, that is 3. If the last layer is used it takes the nearest free one below: with 0, 1 and
// 3 used out of four, 2. No free layer gives -1, as does an empty table; a table with no layer in
// use gives 0.
int CCam350Reader::FindFreeLayer() const
{
    const int count = m_design.GetCount();
    int freeAbove = -1;
    for (int i = count - 1; i >= 0; --i) {
        if (!IsLayerInUse(i)) {
            freeAbove = i;
            continue;
        }
        if (freeAbove >= 0)
            return freeAbove;
        // The last layer is used: the first free one below it.
        for (int j = i - 1; j >= 0; --j)
            if (!IsLayerInUse(j))
                return j;
        return -1;
    }
    return count > 0 ? 0 : -1;
}

// form says how many fields a record has, and each step adds to the one before: 2 a test flag, 3 a
// tool table, 4 one more flag, 5 two integers and a real. A wrong form would leave fields behind
// to be taken for the next record's number.
int CCam350Reader::ReadLayerRecords(int form)
{
    std::string word;
    for (;;) {
        int r = ReadWord(word, 1024);
        if (r != kDone)
            return r == kEndOfInput ? kEndOfInput : r;
        if (word == "*END_LAYERS")
            return CreateLayers();
        if (word[0] == '*') {
            const KeywordEntry* e = FindKeyword(word);
            if (!e || e->kind != KeywordKind::SkipBlock)
                return kFormatError;
            if ((r = SeekEndKeyword(e->end)) != kDone)
                return r;
            continue;
        }
        CLyrInfo info;
        int number = 0;
        if (!ParseLongText(word, number))
            return kFormatError;
        info.number = number;
        int hidden = 0;
        if ((r = ReadWord(info.name, 128)) != kDone || (r = ReadInteger(info.kind)) != kDone ||
            (r = ReadInteger(info.flashColor)) != kDone || (r = ReadInteger(info.drawColor)) != kDone ||
            (r = ReadInteger(hidden)) != kDone)
            return r;
        info.visible = hidden == 0;
        if (info.kind < 0 || info.kind > 21)
            info.kind = -1;
        if (form >= 2 && (r = ReadFlag(info.test)) != kDone)
            return r;
        if (form >= 3 && (r = ReadInteger(info.toolTable)) != kDone)
            return r;
        bool unused = false;
        if (form >= 4 && (r = ReadFlag(unused)) != kDone)
            return r;
        if (form == 5) {
            int i1 = 0, i2 = 0;
            double real = 0;
            if ((r = ReadInteger(i1)) != kDone || (r = ReadInteger(i2)) != kDone || (r = ReadReal(real)) != kDone)
                return r;
        }
        // Provisional: the record's place in the file. CreateLayers replaces it by the layer
        // number if the numbers fit the design. A repeated number advances the counter too, so
        // m_layerRecords counts records and not distinct layers.
        info.target = m_layerRecords++;
        if (m_layers.count(number)) {
            char text[96];
            std::snprintf(text, sizeof text, "CAM350 layer %d has a second layer record; the later one is used.",
                          number);
            AddLogLine(text, LOG_ERROR);
        }
        m_layers[number] = info;
        if (number > m_highestLayer)
            m_highestLayer = number;
    }
}

int CCam350Reader::CreateLayers()
{
    try {
        // The count is tested again after Grow, which covers a Grow that adds fewer layers than
        // asked. A refusal or a failed allocation is reported and gives kFormatError.
        while (m_design.GetCount() < m_layerRecords) {
            if (!m_design.Grow(m_layerRecords)) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "Cam350 design contains %d layers, which exceeds maximum layer count, increase maximum "
                              "layers.",
                              m_layerRecords);
                ReportFailure(text);
                return kFormatError;
            }
        }
    } catch (const CMallocException&) {
        ReportFailure("Memory allocation failure.");
        return kFormatError;
    }
    // If the highest number fits, layers keep their own numbers: records 1, 2 and 5 in a design of
    // eight go to 1, 2 and 5. In a design of four they keep their record order and go to 0, 1 and
    // 2.
    if (m_highestLayer >= 0 && m_highestLayer < m_design.GetCount())
        for (auto& [number, info] : m_layers)
            info.target = number;
    for (auto& [number, info] : m_layers) {
        if (number < 0 || info.target < 0 || info.target >= m_design.GetCount())
            continue;
        CLayer* layer = m_design.GetLayer(info.target);
        const int type = LayerTypeOfKind(info.kind);
        if (info.kind == 9)
            m_drillNcLayer = true;
        if (info.kind == 15)
            m_testNcLayer = true;
        layer->SetType(type, false);
        layer->FlashColor = ColourIndexOfName(Cam350ColourName(info.flashColor));
        layer->DrawColor = ColourIndexOfName(Cam350ColourName(info.drawColor));
        layer->SetVisible(info.visible ? 1 : 0, false);
        layer->LyrName = info.name;
    }
    return kDone;
}

// Has to run after CreateLayers, which sets the targets and types tested here, and after the tool
// tables exist, as they are looked up by name. Kind 21 is an NC layer too but gets no name below
// and keeps its table.
void CCam350Reader::AssignNcToolTables()
{
    for (const auto& [number, info] : m_layers) {
        if (info.target < 0 || info.target >= m_design.GetCount())
            continue;
        CLayer* layer = m_design.GetLayer(info.target);
        if (layer->Type != LT_NC)
            continue;
        const char* name = nullptr;
        if (info.kind == 9 || info.kind == 15)
            name = info.test ? "TestTools" : "DrillTools";
        else if (info.kind == 10)
            name = "MillTools";
        if (!name)
            continue;
        // A name the design has no table of leaves the layer's own table.
        INcToolTable* table = m_design.FindToolTableEntry(name);
        if (table && table != layer->GetToolTableEntry())
            layer->SetNCToolTable(table);
    }
}

int CCam350Reader::ReadImportFileNames()
{
    std::string word;
    for (;;) {
        int r = ReadWord(word, 128);
        if (r == kTooLong) {
            ReportFailure("Unable to read layer import file names, paths are too long.");
            return kTooLong;
        }
        if (r != kDone)
            return r;
        if (word == "*END_FILES")
            return kDone;
        int number = 0;
        if (!ParseLongText(word, number))
            return kFormatError;
        std::string file;
        r = ReadWord(file, 261);
        if (r == kTooLong) {
            ReportFailure("Unable to read layer import file names, paths are too long.");
            return kTooLong;
        }
        if (r != kDone)
            return r;
        // File entries are one higher than the layer numbers, so entry 1 names the file of layer
        // 0. The test against the smallest int keeps the subtraction from overflowing.
        if (CLayer* layer = number > std::numeric_limits<int>::min() ? GetMappedLayer(number - 1) : nullptr)
            layer->File = file;
        if ((r = SkipLine()) != kDone)
            return r;
    }
}

int CCam350Reader::ReadLayerSets()
{
    return ReadBlockRecords(12, [&](Kw id) -> RecordStep {
        if (id == Kw::kUnknown)
            return kFormatError;
        if (id == Kw::ks_END_LAYER_SETS)
            return EndBlockLine();
        if (int modal = kDone; ReadModalRecord(id, modal))
            return modal;
        if (id == Kw::kLAYER_SET_THRU_HOLE) {
            int index = -1;
            if (const int r = ReadLayerRef(index); r != kDone)
                return r;
            GetDesignEnv().Netlists[0].DrillLayer = index;
            return kDone;
        }
        if (id == Kw::kLAYER_SET)
            return ReadLayerSet();
        return RecordStep::Other();
    });
}

int CCam350Reader::ReadLayerSet()
{
    int number = 0, type = 0, drill = -1;
    std::string name;
    int r;
    if ((r = ReadInteger(number)) != kDone || (r = ReadInteger(type)) != kDone || (r = ReadInteger(drill)) != kDone ||
        (r = ReadWord(name, 64)) != kDone)
        return r;
    // The map orders the layers by position, whatever their order in the file; a position given
    // twice keeps the later layer.
    std::map<int, int> positions;
    r = ReadBlockRecords(11, [&](Kw id) -> RecordStep {
        if (id == Kw::kUnknown)
            return kFormatError;
        if (id == Kw::kEND_LAYER_SET)
            return EndBlockLine();
        if (int modal = kDone; ReadModalRecord(id, modal))
            return modal;
        if (id != Kw::kLAYER_OF_LSET)
            return RecordStep::Other();
        int position = 0, layer = 0, res = kDone;
        if ((res = ReadInteger(position)) != kDone || (res = ReadInteger(layer)) != kDone)
            return res;
        positions[position] = layer;
        return kDone;
    });
    if (r != kDone)
        return r;
    // Tested after the block has been read, so a skipped set leaves the input at the next record
    // and the sets after it can still be read.
    if (type < 0 || type > 3) {
        char text[200];
        std::snprintf(text, sizeof text, "CAM350 layer set \"%s\" of unknown type %d skipped.", name.c_str(), type);
        AddLogLine(text, LOG_WARNING);
        return kDone;
    }
    CLayerSetList* sets = m_design.GetLayerSets();
    if (!sets)
        return kDone;
    CLayerSet* set = nullptr;
    if (type == 1) {
        auto* drillSet = new CDrillLayerSet(&m_design);
        drillSet->name = StringId(name.c_str());
        if (drill != -1) {
            const int index = MapLayer(drill);
            drillSet->drillLayer = index >= 0 && index < m_design.GetCount() ? index : -1;
        }
        set = drillSet;
    } else {
        set = new CLayerSet(&m_design, LSK_NORMAL);
        // The prefixed string is a temporary that lives until StringId returns, so the pointer is
        // valid there. A type 0 set named A becomes MCM_A.
        set->name = StringId(type == 0 ? ("MCM_" + name).c_str() : name.c_str());
    }
    // Positions 3 and 1 holding layers 7 and 4 add 4 first, then 7. Positions below 1 are passed
    // over.
    for (const auto& [position, layer] : positions) {
        if (position < 1)
            continue;
        const int index = MapLayer(layer);
        if (index >= 0 && index < m_design.GetCount())
            set->AddLayer(index);
        else
            GetMappedLayer(layer);  // reports the number once
    }
    sets->Add(set);
    return kDone;
}

int CCam350Reader::ReadCurrentLayer()
{
    int index = -1;
    const int r = ReadLayerRef(index);
    // An invalid layer leaves the active one as it was, and the record still counts as read.
    if (r == kDone && m_design.IsValidLayer(index, false))
        GetEnvironment().SetActiveLayer(index, true);
    return r;
}

}  // namespace cam350
