/*
 * Reads the tools file of a drill layer into tool objects and keeps them so that they can be found
 * by number, D-code or drill size. ReadTools gives the layer a fresh CDrillTools, then goes
 * through the file line by line and leaves each TOOLS block to ReadToolRecord, which builds one
 * tool and adds it. Numbers in the file are shifted by the layer's toolOffset, taken from the job
 * manager's nextDrillTool, and the records raise nextDrillTool as they go. A drill layer read
 * later therefore starts after the numbers already used.
 */
#include "libs/odb/OdbTools.h"
#include "libs/odb/OdbText.h"

#include <cmath>

#include "core/Log.h"
#include "core/LogRange.h"
#include "libs/odb/OdbFeatures.h"
#include "libs/odb/OdbManager.h"
#include "pxdb/Geometry.h"

namespace quenby {

namespace {

void SetToolInt(pxdb::CDrillTool& t, pxdb::PropId id, long long v)
{
    pxdb::VARIABLE var = pxdb::VARIABLE::Int(v);
    t.Do(pxdb::DoAction::Set, id, var);
}
}  // namespace

// Slot 0 exists from the start and stays null, so a tool number indexes the vector directly.
CDrillTools::CDrillTools() : m_slots(1, nullptr) {}
// Defined here because the list's unique_ptr needs the full CDrillTool type to delete its tools,
// and the header only declares it.
CDrillTools::~CDrillTools() = default;

void CDrillTools::AddTool(pxdb::CDrillTool* tool)
{
    if (!tool) {
        ::LogAssume("Tools", __LINE__);
        return;
    }
    // The list owns the tool and the slot only points to it. The number is read from the tool at
    // this moment, so it must be set before the call.
    m_tools.emplace_back(tool);
    const int n = tool->GetToolNumber();
    if (n < 1 || n > MAX_TOOL)
        return;
    if ((int)m_slots.size() <= n)
        m_slots.resize((std::size_t)n + 1, nullptr);
    m_slots[(std::size_t)n] = tool;
}

pxdb::CDrillTool* CDrillTools::GetTool(int number) const
{
    if (number < 1 || number >= (int)m_slots.size()) {
        ::LogRange("Tools", __LINE__);
        return nullptr;
    }
    return m_slots[(std::size_t)number];
}

// Reports nothing for a number outside the slots, unlike GetTool, so ReadToolRecord can ask about
// 0 or a negative number.
bool CDrillTools::HasTool(int number) const
{
    return number >= 1 && number < (int)m_slots.size() && m_slots[(std::size_t)number];
}

pxdb::CDrillTool* CDrillTools::FindToolByDCode(int dcode) const
{
    for (const auto& t : m_tools)
        if (t->GetDCode() == dcode)
            return t.get();
    return nullptr;
}

int CDrillTools::FindOrAddToolBySize(int size, int& nextTool)
{
    // Slots are tried in rising order, so the lowest number with exactly this drill size wins;
    // plating and tolerances are not compared. Gaps in the numbering are null slots.
    for (std::size_t i = 1; i < m_slots.size(); ++i)
        if (m_slots[i] && m_slots[i]->GetDrillSize() == size)
            return (int)i;
    auto* t = new pxdb::CDrillTool;
    const int n = nextTool;
    if (nextTool < MAX_TOOL)
        ++nextTool;
    SetToolInt(*t, pxdb::PropId::ToolNumber, n);
    SetToolInt(*t, pxdb::PropId::DrillSize, std::max(0, size));
    AddTool(t);
    return n;
}

COdbToolsParser::COdbToolsParser(COdbManager* manager, CLayerFeaturesFile* layer)
    : COdbFileParser(manager), m_layer(layer)
{
    if (!layer)
        ::LogAssume("Tools", __LINE__);
}

bool COdbToolsParser::ReadTools()
{
    COdbManager* m = GetManager();
    m_layer->SetDrillTools(new CDrillTools);
    // With nextDrillTool at 8 the offset is 7, and tool 3 of this file becomes tool 10 of the job.
    m_layer->toolOffset = m->nextDrillTool - 1;
    while (ReadLine() != LS_EOF) {
        if (m->errorCount > 99) {
            ShowError("Massive errors. Translation aborted.", false);
            return false;
        }
        STRID key = 0;
        if (!GetFieldName(key))
            continue;
        STRID w = 0;
        // The empty branch keeps this known key from being reported as unrecognized.
        if (Is(key, "SLOTS")) {
        } else if (Is(key, "THICKNESS")) {
            double v = 0;
            if (TokenAvail() && GetFloat(v)) {
                int t = 0;
                if (!RoundToInt(v * 2540.0, t) || t < 0)
                    ParseError("Thickness out of range.");
                else
                    m_layer->GetDrillTools()->thickness = t;
            }
        } else if (Is(key, "USER_PARAMS")) {
            if (TokenAvail() && GetWord(w))
                m_layer->GetDrillTools()->userParams = w;
        } else if (Is(key, "UNITS")) {
            // Takes effect for the records that follow, so its place in the file matters. A word
            // other than MM means inch.
            if (TokenAvail() && GetWord(w))
                SetUnits(Is(w, "MM") ? FU_MM : FU_INCH);
        } else if (Is(key, "TOOLS")) {
            // The result is not looked at: a bad record does not stop the reading of those after
            // it.
            ReadToolRecord();
        } else {
            ParseError("Unrecognized data in tools.", true);
        }
    }
    return true;
}

bool COdbToolsParser::ReadToolRecord()
{
    COdbManager* m = GetManager();
    if (!ExpectLCURLY())
        return false;
    int num = 0;
    // A record without TYPE gives a plated tool, and an unknown TYPE word is reported but leaves
    // this value and the result as they were.
    bool plated = true;
    int minTol = 0, maxTol = 0, finish = 0, drill = 0;
    bool result = true;
    auto size = [&](int& out, double factor) {
        double v = 0;
        if (!GetFloat(v))
            return;
        if (!RoundToInt(v * factor, out) || out < 0) {
            ParseError("Tool size out of range.");
            out = 0;
            result = false;
        }
    };
    for (;;) {
        const LineStatus ls = ReadLine();
        if (ls == LS_EOF) {
            // The tool is built only after the closing brace, so a record cut off by the end of
            // the file adds none.
            ParseError("Expected end-of-record '}' not found.");
            return false;
        }
        if (ls == LS_CLOSE)
            break;
        STRID key = 0;
        if (!GetFieldName(key))
            continue;
        STRID w = 0;
        if (Is(key, "NUM")) {
            if (GetInteger(num) && (num <= 0 || num > CDrillTools::MAX_TOOL)) {
                ParseError(num <= 0 ? "Tool number must be greater than 0." : "Tool number out of range.");
                result = false;
            }
        } else if (Is(key, "TYPE")) {
            if (GetWord(w)) {
                if (Is(w, "PLATED") || Is(w, "VIA"))
                    plated = true;
                else if (Is(w, "NON_PLATED"))
                    plated = false;
                else
                    ParseError("TYPE must be PLATED, NON_PLATED, or VIA.");
            }
        } else if (Is(key, "MIN_TOL")) {
            double v = 0;
            if (GetFloat(v) && !RoundToInt(v * 2540.0, minTol))
                ParseError("Tool size out of range.");
        } else if (Is(key, "MAX_TOL")) {
            double v = 0;
            if (GetFloat(v) && !RoundToInt(v * 2540.0, maxTol))
                ParseError("Tool size out of range.");
        } else if (Is(key, "FINISH_SIZE")) {
            // Writers give -1 for a finished size they do not know: no size, not a fault.
            double v = 0;
            if (GetFloat(v) && v < 0) {
                if (v != -1.0)
                    ParseError("FINISH_SIZE below 0, taken as not given.", true);
                finish = 0;
            } else if (!RoundToInt(v * (IsUnitsMM() ? 100.0 : 2540.0), finish)) {
                ParseError("Tool size out of range.");
                finish = 0;
                result = false;
            }
        } else if (Is(key, "DRILL_SIZE")) {
            // The factors differ by 25.4, the microns in a mil: 254 microns times 100 and 10 mils
            // times 2540 both give 25400.
            size(drill, IsUnitsMM() ? 100.0 : 2540.0);
        } else if (Is(key, "BIT")) {
            GetWord(w, true);
        }
    }
    if (num == 0) {
        ParseError("Tool number is missing or invalid.");
        result = false;
    }
    // A number out of range is reported and kept outside the slots, never wrapped.
    const long long nn = (long long)num + m_layer->toolOffset;
    // For example 99999 with an offset of 7 makes 100006, which becomes 0. AddTool then keeps the
    // tool in the list without a slot.
    const int n = (nn > CDrillTools::MAX_TOOL || nn < -CDrillTools::MAX_TOOL) ? 0 : (int)nn;
    CDrillTools* tools = m_layer->GetDrillTools();
    if (tools->HasTool(n)) {
        ParseError("Redundant tool number.");
        result = false;
    }
    // Job tool 12 with nextDrillTool at 11 moves it to 13. A number below nextDrillTool leaves it
    // alone, so it never goes down here.
    if (n >= m->nextDrillTool && n < CDrillTools::MAX_TOOL)
        m->nextDrillTool = n + 1;
    auto* t = new pxdb::CDrillTool;
    SetToolInt(*t, pxdb::PropId::ToolNumber, n);
    pxdb::VARIABLE np = pxdb::VARIABLE::Bool(!plated);
    t->Do(pxdb::DoAction::Set, pxdb::PropId::NonPlated, np);
    SetToolInt(*t, pxdb::PropId::MinTol, minTol);
    SetToolInt(*t, pxdb::PropId::MaxTol, maxTol);
    SetToolInt(*t, pxdb::PropId::FinishedSize, finish);
    SetToolInt(*t, pxdb::PropId::DrillSize, drill);
    tools->AddTool(t);
    return result;
}

}  // namespace quenby
