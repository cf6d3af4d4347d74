// The writer's entry: one call state per call, the sections in their order, written atomically.
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/Log.h"
#include "libs/writer/EmitState.h"
#include "libs/writer/Kelvane.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "pxdb/Bom.h"
#include "pxdb/Domain.h"
#include "pxdb/Geometry.h"
#include "pxdb/Layers.h"
#include "pxdb/Props.h"

namespace kelvane {
namespace {

// The created time in ctime form, without its line end, whatever the locale.
std::string CreatedText() { return FormatTime(Clock().LocalTime(), "%a %b %e %H:%M:%S %Y"); }

// Passes what was built to the file in blocks so a large design does not sit in memory twice.
constexpr std::size_t kBlock = 1 << 20;

// Below kBlock, 1048576 bytes, the text stays in the buffer and the call reports success, so a
// caller can invoke it after any section. The last call must pass `all` as true, or the tail of
// the design would be left in memory.
bool Drain(CEmitState& st, CAtomicFile& file, bool all)
{
    std::string& text = st.out.Text();
    if (!all && text.size() < kBlock)
        return true;
    const bool ok = file.Write(text);
    text.clear();
    return ok;
}

// The bill's section as the callback writes it, taken from a scratch file beside the target so that
// it goes into the design file before that is renamed into place (a reader never sees a design
// without its bill). False when the callback or the scratch file failed.
bool BomSectionText(const char* target, WriteBomDataCallback write, pxdb::CBom* bom, std::string& section)
{
    std::string scratch = TemporaryPathPattern(std::string(target) + "-bom");
    // mkstemp writes the name it chose into this string, so `scratch` names the real file
    // afterwards. Only the name is needed: the descriptor is closed and the callback opens the
    // file by path.
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) {
        LogMessage(LOG_ERROR, "Can't create a scratch file beside \"" + std::string(target) + "\".");
        return false;
    }
    ::close(fd);
    bool ok = write(scratch.c_str(), bom, true);
    if (ok) {
        std::ifstream in(scratch, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // An empty scratch file sets the fail bit on `text`, not on `in`, so a callback that wrote
        // nothing gives an empty section and still counts as a success.
        ok = in.good() || in.eof();
        section = text.str();
    }
    ::unlink(scratch.c_str());
    return ok;
}

}  // namespace

// The symbol comes from the tool number: 1 gives "A", 27 "AA", 53 "A1", 79 "A2" and 99 "U2".
// Numbers outside 1 to 99 keep "?".
std::string ToolRecord(int number, bool mill, bool plated, int size, int finished, int maxTol, int minTol)
{
    static const char* const colours[] = {"blue",      "green",      "red",        "yellow",   "cyan",
                                          "magenta",   "gray",       "chartreuse", "vga16red", "navy",
                                          "vga16cyan", "vga16green", "vga16yellow"};
    std::string symbol = "?";
    const char letter = (char)('A' + (number - 1) % 26);
    if (number >= 1 && number <= 26)
        symbol = std::string(1, letter);
    else if (number >= 27 && number <= 52)
        symbol = std::string(2, letter);
    else if (number >= 53 && number <= 78)
        symbol = std::string(1, letter) + "1";
    else if (number >= 79 && number <= 99)
        symbol = std::string(1, letter) + "2";
    // The second modulo keeps the index within 0 to 12 for negative numbers too, where % alone
    // gives a negative result: 13 gives 0 (blue), -1 gives 12 (vga16yellow).
    const int r = ((number % 13) + 13) % 13;
    std::string s = "\t\tT" + DecText(number) + (mill ? " Both " : " Drill ") + (plated ? " Plated " : " NonPlated ");
    s += HexText32(size) + " 0.000000 0.000000 0.000000 0 0 0 0 0 " + HexText32(size) + " 0 -1 -1 0 -1 ";
    s += "\"" + std::string(colours[r]) + "\" \"" + symbol + "\"";
    s += HexText32(finished) + " " + HexText32(maxTol) + " " + HexText32(minTol) + "\n";
    return s;
}

// The drill records are kept as text because both tables list them. The mill widths must have been
// collected before this runs, since they are read from the state.
void WriteToolTables(CEmitState& st)
{
    COut& o = st.out;
    std::vector<std::string> drills;
    pxdb::CLinearFilter f(st.domain, pxdb::DBC_DRILLTOOL);
    for (f.Rewind(); ++f;) {
        auto* t = static_cast<pxdb::CDrillTool*>(f.Get());
        drills.push_back(ToolRecord(t->GetToolNumber(), false, !t->IsNonPlated(), t->GetDrillSize(),
                                    t->GetFinishedSize(), t->GetMaxTol(), t->GetMinTol()));
    }
    o << "$NCToolTables\n\t$NCToolTable\n\t\t\"DrillTools\" Drill 0.000000 0.000000 0.000000 0 0 0 N\n";
    for (const std::string& r : drills)
        o << r;
    o << "\t$End\n\t$NCToolTable\n\t\t\"MillTools\" Both 0.000000 0.000000 0.000000 0 0 0 N\n";
    for (const std::string& r : drills)
        o << r;
    // Mill tools count on from the number of drill records: with 5 drill tools and 2 mill widths,
    // the widths become T6 and T7.
    for (std::size_t i = 0; i < st.millSizes.size(); ++i)
        o << ToolRecord((int)(drills.size() + i + 1), true, true, st.millSizes[i], 0, 0, 0);
    o << "\t$End\n$End\n";
}

}  // namespace kelvane

// Gives true only after the file has been committed. The sections share one state, so their order
// matters: collected features come before the tables, and linked bill items before the footprint
// library that lists them.
bool EmitBXD(pxdb::CPcbDomain* domain, const char* path, TList<pxdb::CPcbDomain*>* domains)
{
    using namespace kelvane;
    CEmitState st;
    st.designId = (std::uint32_t)Clock().Ticks();
    if (!domain || !path || !*path) {
        EMIT_ASSUME();
        return false;
    }
    st.domain = domain;
    if (pxdb::CHostInfo* host = domain->GetHostInfo()) {
        pxdb::VARIABLE v;
        if (host->Do(pxdb::DoAction::Get, pxdb::PropId::HostFormat, v))
            st.format = (int)v.i;
    }
    if (FindUserProp(domain, "^NoEmitParts"))
        st.parts = false;
    // Both names start as the placeholder and are looked up for PADS only; a property the host
    // does not have leaves its placeholder in place.
    st.hostName = st.hostVersion = StringId("(Unknown)");
    if (st.format == SF_PADS) {
        if (pxdb::CHostInfo* host = domain->GetHostInfo()) {
            pxdb::VARIABLE v;
            if (host->Do(pxdb::DoAction::Get, pxdb::PropId::HostSoftware, v))
                st.hostName = (STRID)v.i;
            if (host->Do(pxdb::DoAction::Get, pxdb::PropId::HostSoftwareVersion, v))
                st.hostVersion = (STRID)v.i;
        }
    }
    // Layer numbers index this list directly and index 0 stays unused, hence the extra element: 8
    // layers need 9 entries.
    st.layers.resize((std::size_t)domain->GetLayerCount() + 1);
    // An exception during collection can leave placements on the stack. The depth noted here lets
    // PopTo drop them, so that the section writers start from the same base as after a full run.
    const int depth = st.stack.GetDepth();
    try {
        CollectLayerContents(st);
    } catch (const std::exception& e) {
        // What was collected so far is written; the domain's log tells why the rest is not.
        domain->AddLogEntry(StringId(e.what()));
    } catch (const std::string& text) {
        domain->AddLogEntry(StringId(text));
    } catch (const char* text) {
        domain->AddLogEntry(StringId(text ? text : ""));
    }
    st.stack.PopTo(depth);

    CAtomicFile file;
    if (!file.Open(path)) {
        LogMessage(LOG_ERROR, "Failed to open output file.");
        return false;
    }
    st.created = CreatedText();
    bool ok = true;
    st.apertures.Number();
    WriteHeader(st);
    WriteToolTables(st);
    ok = ok && Drain(st, file, false);
    WriteCustomApertureData(st);
    WriteApertureData(st);
    WriteStringTable(st);
    if (st.format == SF_ODB && domains && domains->GetCount() > 1)
        if (pxdb::COdbStepHdr* hdr = PanelStepHeader(*domain)) {
            // The panel's datum becomes the origin of everything written from here on.
            st.offsetX = -hdr->xDatum;
            st.offsetY = -hdr->yDatum;
        }
    WritePanelData(st);
    // Must run before the footprint library, whose IPC-2581 devices are read from the bill items
    // this puts on each footprint.
    LinkBom(st);
    if (st.parts)
        WriteFootprintLibrary(st);
    ok = ok && Drain(st, file, false);
    st.out << "$Blocks\n";
    if (st.parts)
        WritePartBlocks(st);
    WritePanelBlocks(st);
    st.out << "$End\n";
    // The library and the part blocks are done with the copies by now. They are owned by `st` and
    // end with it, so the links must go on the failure path as well, and this point comes before
    // either return below.
    UnlinkBomCopies(st);
    WriteLayerData(st);
    st.out << "$Dimensions\n0\n$End\n$Redlining\n$End\n$ConstructionLines\n0\n$End\n$NoteBalloons\n0\n$End\n";
    if (st.format == SF_IPC2581)
        WritePhyNetData(st);
    ok = ok && Drain(st, file, true);
    bool bomWritten = true;
    // The bill goes straight to the file instead of through st.out, so the buffer has to be
    // drained completely first. A design without a bill, or a program without a callback, goes on
    // to the commit with nothing added.
    if (ok)
        if (auto bom = domain->GetFirstBom(); bom && *bom)
            if (WriteBomDataCallback write = BomCallback()) {
                std::string section;
                bomWritten = BomSectionText(path, write, *bom, section);
                ok = bomWritten && file.Write(section);
            }
    ok = ok && file.Commit();
    if (!ok) {
        if (!bomWritten)
            LogMessage(LOG_ERROR, "Failed to write the bill of materials into the output file.");
        LogMessage(LOG_ERROR, "Failed to write output file: " + file.Error());
        file.Discard();
        // The marks say that a step-repeat is in the file. No file was produced, so they are taken
        // back and a later call can write these again.
        for (pxdb::COdbStepRepeat* r : st.markedRepeats)
            r->written = false;
        return false;
    }
    // Written once: a failed write keeps them for another try.
    if (st.format == SF_IPC2581)
        DestroyPhyNetData(domain);
    return true;
}
