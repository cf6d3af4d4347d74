// The two passes over the file, the dispatch of data lines to the section readers and the hand-over
// of everything read to the domain.
#include <string>
#include <unordered_set>

#include "core/Log.h"
#include "libs/pads/PadsFields.h"
#include "libs/pads/PadsParser.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Nets.h"
#include "pxdb/Parts.h"

namespace durnet {

// Frees only what HandOver() did not pass on; after it the domain owns the objects and deleting
// them here would free them twice.
CPadsParser::~CPadsParser()
{
    if (m_handedOver)
        return;
    // Nothing reached the domain: what the lists hold is freed here (each object once).
    std::unordered_set<pxdb::CDbBase*> freed;
    // One object may stand in several lists. The set insert succeeds for the first sighting alone,
    // so a later one is skipped without touching the freed object.
    auto drop = [&](pxdb::CDbBase* obj) {
        if (obj && freed.insert(obj).second)
            delete obj;
    };
    for (auto* o : m_contexts)
        drop(o);
    for (auto* o : m_primitives)
        drop(o);
    for (auto* o : m_padStacks)
        drop(o);
    for (auto* o : m_footprints.items)
        drop(o);
    for (auto* o : m_devices)
        drop(o);
    for (auto* o : m_comps.items)
        drop(o);
    for (auto* o : m_nets.items)
        drop(o);
    for (auto* o : m_loose)
        drop(o);
    for (auto* o : m_subObjects)
        drop(o);
    // Pour polygons may or may not have been registered with KeepPolygon(). The set is asked
    // before the polygon is touched, because FreePolygon() reads its corners and a polygon already
    // freed above has none to read.
    for (PadsPourEntry& e : m_pours) {
        for (pxdb::CPolygon* p : e.polygons)
            if (p && !freed.count(p)) {
                freed.insert(p);
                FreePolygon(p);
            }
        drop(e.shape);
    }
}

void CPadsParser::KeepObject(pxdb::CDbBase* obj)
{
    if (obj)
        m_subObjects.push_back(obj);
}

// The polygon and its corners are separate database objects, so each gets an entry of its own.
// Corners appended after this call are not registered: call it when the outline is complete.
void CPadsParser::KeepPolygon(pxdb::CPolygon* poly)
{
    if (!poly)
        return;
    KeepObject(poly);
    for (auto it = poly->GetFirstCrn(); it; ++it)
        KeepObject(*it);
}

// For polygons that were not given to KeepPolygon(): the destructor would delete the same objects
// again from m_subObjects.
void CPadsParser::FreePolygon(pxdb::CPolygon* poly)
{
    if (!poly)
        return;
    for (auto it = poly->GetFirstCrn(); it; ++it)
        delete *it;
    delete poly;
}

// First pass: checks the banner and reads the design parameters and the miscellaneous data, which
// hold the layers that the second pass refers to. Data of other sections is passed over.
bool CPadsParser::ReadHeaderSections()
{
    // Cleared so that ReadMisc() starts a list for this file instead of adding to the previous
    // one.
    CurrentMiscData() = nullptr;
    int code = ReadLine(true);
    // The range test needs the three banner codes to be neighbours, from PL_POWERPCB to
    // PL_PERFORM.
    if (code < PL_POWERPCB || code > PL_PERFORM)
        return ReportError("Expecting a header statement (!PADS ...).");
    if (!CheckHeader())
        return false;
    m_section = code;
    for (;;) {
        code = ReadLine(true);
        if (code == PL_END)
            return true;
        if (code == PL_DATA) {
            if (m_section == PL_PCB && !ReadPcbLine())
                return false;
            continue;
        }
        // ReadMisc() reads on until a line that is not its own and returns that line's code, which
        // then becomes the current section. 0 means it failed.
        if (code == PL_MISC) {
            code = ReadMisc();
            if (code == 0)
                return false;
            if (code == PL_END)
                return true;
        }
        m_section = code;
    }
}

// Second pass over the same buffer. SetUpLayers() must come first, since layer fields are
// translated with the top, bottom and layer set numbers it settles.
bool CPadsParser::ParseBody()
{
    SetUpLayers();
    Rewind();
    m_section = 0;
    pxdb::CNet* net = nullptr;
    bool ok = true;
    for (;;) {
        const int code = ReadLine(true);
        if (code == PL_END)
            break;
        // The signal line carries data itself, so its header is read from the same line. The net
        // then holds for the data lines up to the next section line.
        if (code == PL_SIGNAL) {
            m_section = PL_SIGNAL;
            net = ReadSignalHeader();
            if (!net) {
                ok = false;
                break;
            }
            continue;
        }
        if (code != PL_DATA) {
            m_section = code;
            net = nullptr;
            m_decalRefused = false;
            continue;
        }
        // Errors of single records do not stop the pass, as the readers' results are not looked
        // at. Parameter and miscellaneous lines, already read in the first pass, fall to the
        // default case.
        switch (m_section) {
        case PL_NONE:
        case PL_PERFORM:
        case PL_ROUTE:
            ReportError("Unexpected data encountered. Don't know how to proceed.");
            ok = false;
            break;
        case PL_TEXT:
            ReadTextItem();
            break;
        case PL_LINES:
            ReadLinesItem();
            break;
        case PL_VIA:
            ReadVia();
            break;
        case PL_PARTDECAL:
            ReadDecal();
            break;
        case PL_PARTTYPE:
            ReadPartType();
            break;
        case PL_PART:
            ReadPart();
            break;
        case PL_SIGNAL: {
            bool stopped = false;
            ReadRoute(net, stopped);
            break;
        }
        case PL_POUR:
            ReadPour();
            break;
        default:
            break;
        }
        // A break inside the switch leaves only the switch; this one leaves the loop.
        if (!ok)
            break;
    }
    // Whatever was read reaches the design, also when the pass stopped early.
    HandOver();
    // The name table is emptied together with the part types, so FindPartType() cannot give out
    // entries that are gone.
    m_partTypes.clear();
    m_partTypeByName.clear();
    return ok;
}

// Moves ownership of the collected objects to the domain, once. It may run after a pass that
// stopped early, so the lists can be incomplete.
void CPadsParser::HandOver()
{
    if (m_handedOver)
        return;
    // Comes before the lists are walked, so that anything it adds to them is handed over too.
    EmitPours();
    // An object in two lists is the domain's after the first: the domain's own table tells (a
    // set of its own here was a tenth of a large board's read).
    auto add = [&](pxdb::CDbBase* obj) {
        if (obj && !m_domain->AddObject(obj) && !m_domain->GetObjTable().Contains(obj))
            TRELIS_LOG_ASSUME();
    };
    for (auto* o : m_contexts)
        add(o);
    for (auto* o : m_primitives)
        add(o);
    for (auto* o : m_padStacks)
        add(o);
    for (auto* o : m_footprints.items)
        add(o);
    for (auto* o : m_devices)
        add(o);
    for (auto* o : m_comps.items)
        add(o);
    for (auto* o : m_nets.items)
        add(o);
    for (auto* o : m_loose)
        add(o);
    for (auto* o : m_subObjects)
        add(o);
    // From here on the destructor frees nothing. The board below is in no list, which is why it is
    // deleted on the spot when the domain refuses it.
    m_handedOver = true;
    auto* board = new pxdb::CBoard(m_path);
    if (!m_domain->AddObject(board))
        delete board;
}

// Gives one net per name, whichever section mentions it first. A new net is only in m_nets until
// HandOver().
pxdb::CNet* CPadsParser::FindOrAddNet(STRID name)
{
    if (pxdb::CNet* net = m_nets.Find(name))
        return net;
    auto* net = new pxdb::CNet(name);
    m_nets.Add(net, name);
    return net;
}

PadsPartType* CPadsParser::FindPartType(STRID name)
{
    auto it = m_partTypeByName.find(name);
    return it == m_partTypeByName.end() ? nullptr : it->second;
}

// Shares one line context per width. The prefix counts only when the context is made; later
// callers with the same width get the first one's name. The key is the width as given, so -1 and 0
// make two contexts, both stored with width 0.
pxdb::CLineContext* CPadsParser::FindLineContext(int width, const char* prefix)
{
    if (auto it = m_lineContexts.find(width); it != m_lineContexts.end())
        return it->second;
    auto* line = new pxdb::CLineContext;
    m_contexts.push_back(line);
    line->SetName(m_domain->GenerateName(prefix));
    SetIntField(*line, pxdb::PropId::Width, width < 0 ? 0 : width);
    m_lineContexts.emplace(width, line);
    return line;
}

// Style and width together make the key: the same width in two styles gives two contexts.
pxdb::CFillContext* CPadsParser::FindFillContext(int style, int width)
{
    const std::pair<int, int> key(style, width);
    if (auto it = m_fillContexts.find(key); it != m_fillContexts.end())
        return it->second;
    auto* fill = new pxdb::CFillContext;
    m_contexts.push_back(fill);
    fill->SetName(m_domain->GenerateName("Fill"));
    SetIntField(*fill, pxdb::PropId::Width, width < 0 ? 0 : width);
    SetIntField(*fill, pxdb::PropId::Style, style);
    m_fillContexts.emplace(key, fill);
    return fill;
}

// Keyed by the addresses of the parts. This finds repeats because FindLineContext() and
// FindFillContext() return the same object for the same values; a null part is a key like any
// other.
pxdb::CContext* CPadsParser::FindOrAddContext(pxdb::CLineContext* line, pxdb::CFillContext* fill)
{
    const std::pair<const void*, const void*> key(line, fill);
    if (auto it = m_joinContexts.find(key); it != m_joinContexts.end())
        return it->second;
    auto* ctx = new pxdb::CContext(0x40000000u, line, fill, nullptr);
    m_contexts.push_back(ctx);
    m_joinContexts.emplace(key, ctx);
    return ctx;
}

}  // namespace durnet
