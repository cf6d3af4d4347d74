// Reading IPC-D-356 netlists: variant detection, the two readers and the import command's run.
#include "netlist/ipc356/IpcImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/UndoRecorder.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"

namespace {

// Codes that settle the variant on sight. A code in neither list, such as 327 or 378, is handled
// by both readers and leaves the question open.
constexpr int kDecisiveB[] = {10, 13, 20, 33, 50, 51, 60, 71, 81, 333, 350, 360, 371, 381, 413, 420, 427, 433};
constexpr int kDecisiveA[] = {17, 88, 307, 309, 317};
// A token of a legal-short comment is read up to this many characters.
constexpr std::size_t kMaxCommentToken = 79;
// Layer numbers are two digits: a span never runs past them.
constexpr int kMaxIpcLayer = 99;

template <std::size_t N>
bool IpcCodeIn(const int (&list)[N], int code)
{
    return std::find(std::begin(list), std::end(list), code) != std::end(list);
}

// Calls f for each line (CR LF, LF or CR ends one), empty ones included.
template <class F>
void IpcForEachLine(std::string_view text, F&& f)
{
    // f returns false to stop the walk. Empty lines are passed on so that callers can count lines
    // as the file has them: "A", an empty line and "B" give three calls. A line break at the very
    // end gives no further call.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\n' && text[j] != '\r')
            ++j;
        if (!f(text.substr(i, j - i)))
            return;
        // Steps onto the LF of a CR LF pair, so that the pair counts as one line end and not as
        // two.
        if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
}

// Reads the columns `from` and `from + 1`: "07" gives 7. A negative value becomes 0 and the result
// never exceeds 99, so callers can use it as a layer number without further checks on its range.
int IpcTwoDigits(std::string_view line, int from)
{
    const double v = IpcFieldNumber(IpcColumns(line, from, from + 1));
    return v < 0 ? 0 : static_cast<int>(std::min(v, 99.0));
}

// Replaces the first "%s" by plain text substitution, so a percent sign inside a path or net name
// has no special effect.
std::string IpcFormat(const char* pattern, const std::string& a)
{
    std::string out = pattern;
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, a);
    return out;
}

}  // namespace

bool IsIpcNotConnected(std::string_view net)
{
    return net.size() == 3 && (net[0] == 'N' || net[0] == 'n') && net[1] == '/' && (net[2] == 'C' || net[2] == 'c');
}

// The first decisive line wins and ends the scan; a text without one is taken as variant A. A
// version line at the head therefore outranks the records after it.
Ipc356Variant DetectIpc356Variant(std::string_view text)
{
    Ipc356Variant v = Ipc356Variant::A;
    IpcForEachLine(text, [&](std::string_view line) {
        const int code = IpcRecordCode(line);
        if (code >= 0 && IpcCodeIn(kDecisiveB, code)) {
            v = Ipc356Variant::B;
            return false;
        }
        if (code >= 0 && IpcCodeIn(kDecisiveA, code)) {
            v = Ipc356Variant::A;
            return false;
        }
        if (line.substr(0, 6) == "P  VER") {
            // In "P  VER IPC-D-356B" the letter B stands in column 17; whatever else stands there
            // means A.
            v = IpcColumn(line, 17) == 'B' ? Ipc356Variant::B : Ipc356Variant::A;
            return false;
        }
        return true;
    });
    return v;
}

// ---- the base reader

CIPC356Import::CIPC356Import(CLayerTable& table, std::string path) : m_table(table), m_path(std::move(path)) {}

// Closes the error file when an exception ended ReadText before its own close.
CIPC356Import::~CIPC356Import()
{
    if (m_errorFd >= 0)
        ::close(m_errorFd);
}

// Works in a fixed order: reset, layer scan with its question, the lines one by one, the records
// still open at the end, the aliases. The nets are built in m_nets and moved out at the end, so an
// exception on the way leaves the installed nets of the design alone.
Ipc356ReadResult CIPC356Import::ReadText(std::string_view text)
{
    m_lineNumber = 0;
    m_errors = 0;
    m_unusedPins = 0;
    m_notConnected = 0;
    m_endSeen = false;
    m_units = Ipc356Units();
    m_nets = std::make_unique<CExternalNets>(&m_table);
    // Built aside: until it is installed it must not clear the design's layer when it goes.
    m_nets->ownsLayer = false;

    // A pass of its own before the records, because MakePoint looks up design layers through the
    // mapping set up here.
    ScanAccessLayers(text);
    // Layer 1 of the file is the Top side even where the Gerber files came in another order.
    if (m_highestAccess > 0)
        m_nets->SetTopImportLayer();
    if (m_highestAccess > 1)
        m_nets->SetBottomImportLayer(m_highestAccess);
    // With one or two layers, top and bottom settle the mapping. From three on, the inner numbers
    // only fit when the copper counts agree: a file naming layer 6 in a design with four copper
    // layers raises the question.
    if (m_highestAccess > 2) {
        int copper = 0;
        for (int i = 0; i < m_table.GetCount(); ++i)
            if (const CLayer* l = m_table.GetLayer(i); l && l->IsCopperLayer())
                ++copper;
        if (copper != m_highestAccess) {
            const std::string q = "The IPC file \"" + m_path + "\" defines " + std::to_string(m_highestAccess) +
                " electrical layers, there are " + std::to_string(copper) +
                " electrical layers in this design, this may result in inner layer external net points to be "
                "associated with the wrong electrical layer.\n\nContinue with import?";
            AddLogLine(q, LOG_WARNING);
            if (ShowMessage(MsgYesNo | MsgIconWarning, "Confirm", q) != IdYes)
                throw CCommandAbortException("User Abort - Electrical layer mapping does not match.", "Warning",
                                             MSGICON_EXCLAMATION, LOG_WARNING);
        }
    }

    int sinceAbortCheck = 0;
    IpcForEachLine(text, [&](std::string_view line) {
        ++m_lineNumber;
        // The abort check is made once in 4096 lines rather than on each.
        if (++sinceAbortCheck >= 4096) {
            sinceAbortCheck = 0;
            CheckAbort(true);
        }
        if (line.empty())
            return true;
        // WriteError quotes this line together with m_lineNumber, so both must be set before a
        // record is handled.
        m_line = line;
        if (line[0] == 'C')
            ReadComment(line);
        else if (line[0] == 'P')
            ReadParameter(line);
        else {
            const int code = IpcRecordCode(line);
            // The end record is only noted; lines after it are still read. A file that never shows
            // it is reported as ended early.
            m_endSeen = m_endSeen || code == 999;
            ReadRecord(line, code);
        }
        return true;
    });
    // No line is current any more. A conductor completed by EndOfFile sets its own line to quote.
    m_line = {};
    EndOfFile();
    // Before the layer is written, so that its items carry the full names.
    ApplyAliases();

    Ipc356ReadResult r;
    r.nets = std::move(m_nets);
    r.errors = m_errors;
    r.unusedPins = m_unusedPins;
    r.notConnected = m_notConnected;
    r.errorFile = m_errorPath;
    r.endedEarly = !m_endSeen;
    r.lines = m_lineNumber;
    if (m_errorFd >= 0) {
        ::close(m_errorFd);
        // Keeps the destructor from closing the same descriptor number a second time, when it may
        // already belong to another file.
        m_errorFd = -1;
    }
    return r;
}

// Finds the highest layer that an access field names: "A04" in columns 39 to 41 counts as 4. The
// result stays 0 when no such field is found, and ReadText then leaves the layer mapping alone.
void CIPC356Import::ScanAccessLayers(std::string_view text)
{
    m_highestAccess = 0;
    IpcForEachLine(text, [&](std::string_view line) {
        const int code = IpcRecordCode(line);
        if ((code == 17 || code == 27 || code == 317 || code == 327) && IpcColumn(line, 39) == 'A')
            m_highestAccess = std::max(m_highestAccess, IpcTwoDigits(line, 40));
        return true;
    });
}

void CIPC356Import::ReadComment(std::string_view line)
{
    // "C  PIN    X+001000Y+002000   A:B": a legal short of the named nets at the location.
    std::vector<std::string> tokens;
    std::size_t i = 0;
    // Four tokens decide the matter, so the reading stops after the fifth and a long comment costs
    // nothing.
    while (i < line.size() && tokens.size() < 5) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            tokens.emplace_back(line.substr(start, std::min(i - start, kMaxCommentToken)));
    }
    if (tokens.size() < 4 || tokens[0] != "C" || tokens[1] != "PIN" || tokens[3].find(':') == std::string::npos)
        return;
    auto s = std::make_unique<CLegalNetShort>();
    const std::string& loc = tokens[2];
    // The slices are fixed: of "X+001000Y+002000" they take "+001000" and "+002000". The units are
    // those in force at this line, so a units parameter further down does not change it.
    s->location = TPt<int>(IpcLengthToDb(IpcFieldNumber(IpcColumns(loc, 2, 8)), m_units),
                           IpcLengthToDb(IpcFieldNumber(IpcColumns(loc, 10, 16)), m_units));
    std::string_view names = tokens[3];
    // "A:B:C" gives three nets. An empty piece ends the list: "A:" gives A alone, and so does
    // "A::B".
    while (true) {
        const std::size_t colon = names.find(':');
        const std::string_view piece = names.substr(0, colon);
        if (piece.empty())
            break;
        s->nets.push_back(StringId(piece));
        if (colon == std::string_view::npos)
            break;
        names.remove_prefix(colon + 1);
    }
    m_nets->LegalShorts().push_back(std::move(s));
}

void CIPC356Import::ReadParameter(std::string_view line)
{
    const std::string_view keyword = IpcColumns(line, 4, 7);
    if (!keyword.empty() && keyword[0] == 'U')
        ReadUnits(line);
    else if (keyword.substr(0, 2) == "NN") {
        std::string alias = IpcTrimmed(IpcColumns(line, 4, 13));
        std::string name = IpcTrimmed(IpcColumns(line, 15, 72));
        // Some writers end a short alias with one blank instead of padding it to column 14.
        if (const std::size_t blank = alias.find(' '); blank != std::string::npos) {
            // In "P  NNAME1 LONGNAME" the columns 4 to 13 hold "NNAME1 LON" with the blank at
            // index 6, so the name starts in column 4 + 6 + 1 = 11. An alias padded to its full
            // width has no blank left after trimming and keeps the name from column 15.
            name = IpcTrimmed(IpcColumns(line, 4 + static_cast<int>(blank) + 1, 72));
            alias.resize(blank);
        }
        // Only collected here and applied after the last line, when the nets of all records exist;
        // the alias may thus stand before or after the records that use it.
        m_aliases.push_back({alias, name});
    }
}

// Gives the nets their full names. An alias that no net carries is skipped.
void CIPC356Import::ApplyAliases()
{
    for (const CIPCName& a : m_aliases) {
        if (a.alias.empty() || a.name.empty())
            continue;
        CExternalNet* net = m_nets->FindNet(StringId(a.alias));
        // Some writers name the net without the prefix in the test records.
        if (!net && a.alias.rfind("NNAME", 0) == 0 && a.alias.size() > 5)
            net = m_nets->FindNet(StringId(a.alias.substr(5)));
        if (!net)
            continue;
        // A file that also names the net in full gets one net of that name.
        if (CExternalNet* full = m_nets->FindNet(StringId(a.name)); full && full != net)
            m_nets->MergeNetInto(*net, *full);
        else
            m_nets->RenameNet(*net, StringId(a.name));
    }
    m_aliases.clear();
}

// Opens the error file on the first error, so an import without errors creates none. When it can't
// be created, the warning is shown once and later errors return at the top, neither written nor
// counted; IpcClosingMessages allows for that.
void CIPC356Import::WriteError(const std::string& text)
{
    if (m_errorFileFailed)
        return;
    if (m_errorFd < 0) {
        const std::string folder = SessionFolder();
        m_errorPath = folder.empty() ? std::string() : JoinPath(folder, kIpcImportErrorFile);
        // A report left by an earlier import in this session folder is removed before the new one
        // is created.
        if (!m_errorPath.empty()) {
            ::unlink(m_errorPath.c_str());
            m_errorFd = CreateExclusive(m_errorPath);
        }
        if (m_errorFd < 0) {
            m_errorFileFailed = true;
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        IpcFormat("Could not create error file '%s'.",
                                  m_errorPath.empty() ? kIpcImportErrorFile : m_errorPath));
            m_errorPath.clear();
            return;
        }
    }
    const std::string entry =
        "\n" + text + "\n\tLine " + std::to_string(m_lineNumber) + ": " + std::string(m_line) + "\n";
    std::size_t done = 0;
    // A write may take only part of the text or be interrupted by a signal, so the loop goes on
    // from what was taken. Another failure gives up on the rest, but the error still counts.
    while (done < entry.size()) {
        const ssize_t n = ::write(m_errorFd, entry.data() + done, entry.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ++m_errors;
}

std::string CIPC356Import::NetName(std::string_view line, int code, bool convertBlank)
{
    std::string net = IpcTrimmed(IpcColumns(line, 4, 17));
    if (net.empty() && convertBlank) {
        net = "$BLANK@LINE" + std::to_string(m_lineNumber) + "$";
        WriteError(IpcFormat("Blank net name converted to %s.", net));
    }
    (void)code;
    return net;
}

// Turns a quarter turn into swapped sides: 60 by 20 at 90000 becomes 20 by 60 at 0. Other angles,
// such as 45000, stay as they are; a half turn is dropped unless the caller keeps it.
void CIPC356Import::ApplyRotationRule(CIPCFeatureData& f, bool keep180) const
{
    if (f.rotation == 90000 || f.rotation == 270000) {
        std::swap(f.width, f.height);
        f.rotation = 0;
    } else if (f.rotation == 180000 && !keep180) {
        f.rotation = 0;
    }
}

// Reads the columns both variants share; the size field differs and is left to the variant's
// ReadPadSize.
CIPCFeatureData CIPC356Import::ReadFeature(std::string_view line, int code, bool convertBlank)
{
    CIPCFeatureData f;
    f.net = NetName(line, code, convertBlank);
    f.reference = IpcTrimmed(IpcColumns(line, 21, 26));
    f.pin = IpcTrimmed(IpcColumns(line, 28, 31));
    // A blank column 39 means that no layer is named, which is passed on as 0, the through case.
    f.accessLayer = IpcColumn(line, 39) != ' ' ? IpcTwoDigits(line, 40) : 0;
    // Both letters must be in place. Otherwise `located` stays false, and KeepNotConnectedPad then
    // keeps no pad of the record.
    if (IpcColumn(line, 42) == 'X' && IpcColumn(line, 50) == 'Y') {
        f.location = TPt<int>(IpcLengthField(line, 43, 49, m_units), IpcLengthField(line, 51, 57, m_units));
        f.located = true;
    }
    ReadPadSize(line, f);
    return f;
}

// Notes where an unconnected pad lies without making a net for it. Layer 0, or a number with no
// design layer, leaves the layer and side of the pad at their defaults.
void CIPC356Import::KeepNotConnectedPad(const CIPCFeatureData& f, int layerNumber)
{
    // A record without a location names no pad.
    if (!f.located)
        return;
    tagEXNETFREEPAD pad;
    pad.location = f.location;
    if (const CLayer* l = m_nets->GetImportLayer(layerNumber); l && layerNumber > 0) {
        pad.layerId = l->ID;
        pad.side = LayerSideCode(*l);
    }
    m_nets->notConnectedPads.push_back(pad);
}

// Returns true when the record was used up here and the caller must make no point. Otherwise it
// changes nothing.
bool CIPC356Import::DropNotConnected(const CIPCFeatureData& f, int layerNumber)
{
    if (!IsIpcNotConnected(f.net))
        return false;
    // Every unconnected pad of a board carries this name: as a net it would tie them all together.
    m_current = nullptr;
    // Layer 0 still keeps a pad. A negative number is passed by callers that want none kept, or,
    // as ReadVia does, keep the pads themselves.
    if (layerNumber >= 0)
        KeepNotConnectedPad(f, layerNumber);
    // The two kinds are counted apart, because the closing messages subtract both from the total
    // to find the remaining errors.
    if (!f.reference.empty() && !f.pin.empty()) {
        WriteError("Invalid record ignored - unused component pin " + f.reference + ":" + f.pin);
        ++m_unusedPins;
    } else {
        WriteError("Not-connected record ignored - it belongs to no net");
        ++m_notConnected;
    }
    return true;
}

// Adds a point to the net named in the record and makes it m_current, which the records 017 and
// 099 then refer to. Layer 0 or an unmapped layer gives a through point. m_nets owns the point;
// the result is only a pointer to it.
CExternalNetPt* CIPC356Import::MakePoint(const CIPCFeatureData& f, int layerNumber)
{
    auto pt = std::make_unique<CExternalNetPt>();
    pt->location = f.location;
    pt->layerIndex = layerNumber;
    if (const CLayer* l = m_nets->GetImportLayer(layerNumber); l && layerNumber > 0) {
        pt->layerId = l->ID;
        pt->side = LayerSideCode(*l);
    } else {
        pt->layerId = 0;
        pt->side = ExNetThrough;
    }
    // A record without a size still gets a pad of the default width. With height 0 the rotation is
    // dropped too.
    pt->padWidth = f.width > 0 ? f.width : kExNetDefaultPadWidth;
    pt->padHeight = f.height < 0 ? 0 : f.height;
    pt->padRotation = f.height > 0 ? f.rotation : 0;
    pt->reference = f.reference.empty() ? 0 : StringId(f.reference);
    pt->pin = f.pin.empty() ? 0 : StringId(f.pin);
    if (f.exposure > 0)
        pt->numberA = f.exposure;
    m_current = m_nets->AddPt(std::move(pt), StringId(f.net));
    return m_current;
}

void CIPC356Import::MarkMidPoint(std::string_view line, CExternalNetPt* pt)
{
    if (pt && IpcColumn(line, 32) == 'M')
        pt->accessFlag2 = true;
}

// Adds the probe place to the last point made. After a dropped not-connected record there is no
// such point, and the access record is ignored instead of changing a point of another net.
void CIPC356Import::ReadAccess(std::string_view line, bool variantB)
{
    // 356B marks its test points with "E" in column 22 (T01 top, T02 bottom), as the writer does.
    const char mark = IpcColumn(line, 22);
    if ((mark != 'P' && !(variantB && mark == 'E')) || !m_current)
        return;
    m_current->SetAccess(IpcTwoDigits(line, 40),
                         TPt<int>(IpcLengthField(line, 43, 49, m_units), IpcLengthField(line, 51, 57, m_units)));
}

// Turns the collected 378 record and its 078 continuations into segments. Both readers call it
// before each record other than 078 and at the end of the file; with nothing collected it does
// nothing.
void CIPC356Import::CompleteConductor()
{
    if (m_conductor.empty())
        return;
    const std::string rec = std::move(m_conductor);
    // A moved-from string may hold anything, and the emptiness test above must find it empty next
    // time.
    m_conductor.clear();
    const std::string_view line = rec;
    // Errors of the record quote the record and its first line, not the line that ended it.
    const std::string_view ending = m_line;
    const int endingNumber = m_lineNumber;
    m_line = line;
    m_lineNumber = m_conductorLine;
    // Puts the reader's line and number back on each way out, the early return included. It is
    // declared after `rec`, so it runs while that string still lives and m_line is never left
    // pointing into a destroyed one.
    struct Restore {
        CIPC356Import& reader;
        std::string_view line;
        int number;
        ~Restore()
        {
            reader.m_line = line;
            reader.m_lineNumber = number;
        }
    } restore{*this, ending, endingNumber};
    // Reads the name after the line number was changed, so a blank name is numbered by the
    // conductor's first line.
    const std::string name = NetName(line, 378, true);
    if (IsIpcNotConnected(name)) {
        WriteError("Not-connected record ignored - it belongs to no net");
        ++m_notConnected;
        return;
    }
    // "L03" from column 19 gives 3; without the L the layer is 0.
    const int layer = IpcColumn(line, 19) == 'L' ? IpcTwoDigits(line, 20) : 0;
    const std::size_t pathAt = PathStart(line);
    std::string sizeText;
    if (pathAt == 29)  // 356B: the digits after "CD"
        sizeText = IpcTrimmed(IpcColumns(line, 25, 28));
    else if (pathAt > 23 && pathAt <= line.size())
        sizeText = IpcTrimmed(line.substr(23, pathAt - 23));
    int width = 0, height = 0;
    bool round = true;
    // "0100Y0050" gives a width from 0100 and a height from 0050 and is not round. "0100" alone is
    // round, with both sides equal.
    if (const std::size_t y = sizeText.find('Y'); y == std::string::npos) {
        width = height = IpcLengthToDb(IpcFieldNumber(sizeText), m_units);
    } else {
        width = IpcLengthToDb(IpcFieldNumber(std::string_view(sizeText).substr(0, y)), m_units);
        height = IpcLengthToDb(IpcFieldNumber(std::string_view(sizeText).substr(y + 1)), m_units);
        round = false;
    }
    const STRID id = StringId(name);
    CExternalNet* net = m_nets->FindNet(id);
    // The net is made even when the path below yields no segment.
    if (!net)
        net = m_nets->AppendNet(id);
    const uint32_t layerId = m_nets->GetImportLayerId(layer);

    // The path is copied once and not changed in the loop, because the tokens below are views into
    // it.
    std::string path = pathAt < line.size() ? std::string(line.substr(pathAt)) : std::string();
    std::size_t at = 0;
    int lastX = 0, lastY = 0;
    bool first = true;
    TPt<int> prev;
    // Each round takes one point and draws from the point before it, unless a "*" starts a new
    // piece. "X0Y0 X100 Y50*X200Y0 X300" gives (0,0) to (100,0), (100,0) to (100,50) and, after
    // the move, (200,0) to (300,0).
    while (true) {
        while (at < path.size() && (path[at] == ' ' || path[at] == '\t'))
            ++at;
        // With no coordinate letter left the path is done, so trailing blanks or a last "*" add
        // nothing.
        if (path.find_first_of("XY", at) == std::string::npos)
            break;
        bool move = false;
        if (at < path.size() && path[at] == '*') {
            move = true;
            ++at;
        }
        std::size_t end = path.find_first_of(" *\t", at);
        if (end == std::string::npos)
            end = path.size();
        std::string_view token = std::string_view(path).substr(at, end - at);
        at = end;
        std::string_view xText, yText;
        bool hasX = false, hasY = false;
        const std::size_t yPos = token.find('Y');
        std::string_view beforeY = yPos == std::string_view::npos ? token : token.substr(0, yPos);
        if (const std::size_t xPos = beforeY.find('X'); xPos != std::string_view::npos) {
            xText = beforeY.substr(xPos + 1);
            hasX = true;
        }
        if (yPos != std::string_view::npos) {
            yText = token.substr(yPos + 1);
            hasY = true;
            // Points written together: the next one goes back in front of the path.
            if (const std::size_t more = yText.find_first_of("XY"); more != std::string_view::npos) {
                // The view lies inside `path`, so the pointer difference is its offset there.
                // "X100Y200X300Y400" is first cut to X100Y200, and the next round starts at X300.
                const std::size_t restAt = static_cast<std::size_t>(yText.data() - path.data()) + more;
                yText = yText.substr(0, more);
                at = restAt;
            }
        } else if (hasX) {
            if (const std::size_t more = xText.find('X'); more != std::string_view::npos) {
                const std::size_t restAt = static_cast<std::size_t>(xText.data() - path.data()) + more;
                xText = xText.substr(0, more);
                at = restAt;
            }
        }
        // A coordinate that is not written keeps its last value; in the example above "X100" stays
        // on Y 0.
        if (hasX)
            lastX = IpcLengthToDb(IpcFieldNumber(xText), m_units);
        if (hasY)
            lastY = IpcLengthToDb(IpcFieldNumber(yText), m_units);
        const TPt<int> q(lastX, lastY);
        if (!first && !move) {
            auto seg = std::make_unique<CExternalNetSeg>();
            seg->start = prev;
            seg->end = q;
            seg->flag1 = seg->flag2 = true;
            seg->layerDCode = -1;
            seg->layerIndex = layer;
            seg->layerId = layerId;
            seg->width = width;
            seg->height = height;
            seg->round = round;
            net->AddSeg(std::move(seg));
        }
        first = false;
        // Set after a move too, so that the next segment starts where the move ended.
        prev = q;
    }
}

// ---- IPC-D-356 and -356A

std::size_t CIPC356AImport::PathStart(std::string_view line) const
{
    // The search starts at column 25, so an X that opens the size field before it is not taken for
    // the path. Without a path the line's length is returned, and CompleteConductor then finds no
    // points and no size.
    const std::size_t x = line.size() > 24 ? line.find('X', 24) : std::string_view::npos;
    return x == std::string_view::npos ? line.size() : x;
}

void CIPC356AImport::ReadPadSize(std::string_view line, CIPCFeatureData& f)
{
    // The three fields are read only when their letter is in place, so they must start from 0.
    f.width = f.height = f.rotation = 0;
    if (IpcColumn(line, 58) == 'X')
        f.width = IpcLengthField(line, 59, 62, m_units);
    if (IpcColumn(line, 63) == 'Y')
        f.height = IpcLengthField(line, 64, 67, m_units);
    if (IpcColumn(line, 68) == 'R')
        f.rotation = IpcAngleField(line, 69, 71, m_units);
    // Must come before the rotation rule: a round pad marked with a quarter turn would have its
    // width swapped with the height of 0 and lose its size.
    if (f.height == 0)
        f.rotation = 0;
    f.shape = f.height != 0 ? 1 : 0;
    ApplyRotationRule(f, false);
    // The mask code follows the size in every record that has one.
    f.exposure = IpcMaskExposure(line);
}

// Before a record is handled, the one still open is finished: a conductor by all codes but 078, a
// via waiting for its pads by all codes but 027. Only then is m_current or the next via touched.
void CIPC356AImport::ReadRecord(std::string_view line, int code)
{
    if (code != 78)
        CompleteConductor();
    if (m_viaPending && code != 27)
        ResolveVia();
    switch (code) {
    case 17: {
        // Makes no point of its own: its pad size goes to the point of the record before it.
        CIPCFeatureData f = ReadFeature(line, code, true);
        if (m_current)
            m_current->MergePadSize(f.width, f.height, f.rotation);
        break;
    }
    case 27:
        // Kept until ResolveVia, since the number of pad records decides which layer gets which.
        // Without a waiting via the record is ignored.
        if (m_viaPending && !m_viaPoints.empty())
            m_viaPads.push_back(ReadFeature(line, code, false));
        break;
    case 78:
        // Column 4 is taken along; a blank there separates the first point of this line from the
        // last one of the line before.
        if (line.size() > 3)
            m_conductor += line.substr(3);
        break;
    case 99:
        ReadAccess(line, false);
        break;
    case 307:
        ReadVia(line);
        break;
    case 317: {
        // Layer 0 makes a through point, whatever access layer the record names; 327 uses its
        // access layer.
        CIPCFeatureData f = ReadFeature(line, code, true);
        if (DropNotConnected(f, 0))
            break;
        MarkMidPoint(line, MakePoint(f, 0));
        break;
    }
    case 327: {
        CIPCFeatureData f = ReadFeature(line, code, true);
        if (DropNotConnected(f, f.accessLayer))
            break;
        MarkMidPoint(line, MakePoint(f, f.accessLayer));
        break;
    }
    case 378:
        // Only stored here, because continuation lines may follow.
        m_conductor = std::string(line);
        m_conductorLine = m_lineNumber;
        break;
    default:
        break;
    }
}

// Makes one point on each layer of the range: "L01L04" from column 75 gives the layers 1 to 4. A
// range whose first layer is above its last makes none.
void CIPC356AImport::ReadVia(std::string_view line)
{
    // The lists of the previous via are emptied before the early returns, so a rejected record
    // leaves no via waiting.
    m_viaPoints.clear();
    m_viaPads.clear();
    m_viaPending = false;
    CIPCFeatureData f = ReadFeature(line, 307, true);
    // A via of no net keeps a pad on each layer of its range.
    if (DropNotConnected(f, -1)) {
        if (IpcColumn(line, 75) == 'L' && IpcColumn(line, 78) == 'L') {
            const int last = std::min(IpcTwoDigits(line, 79), kMaxIpcLayer);
            for (int layer = IpcTwoDigits(line, 76); layer <= last; ++layer)
                KeepNotConnectedPad(f, layer);
        }
        return;
    }
    if (IpcColumn(line, 75) != 'L' || IpcColumn(line, 78) != 'L') {
        WriteError("Blind/Buried via invalid layer range:");
        return;
    }
    const int firstLayer = IpcTwoDigits(line, 76), lastLayer = IpcTwoDigits(line, 79);
    // A width of 0 means that the sizes follow in 027 records, so the points are remembered for
    // ResolveVia; otherwise they are complete already.
    m_viaPending = f.width == 0;
    for (int layer = firstLayer; layer <= lastLayer && layer <= kMaxIpcLayer; ++layer) {
        CExternalNetPt* pt = MakePoint(f, layer);
        MarkMidPoint(line, pt);
        if (m_viaPending)
            m_viaPoints.push_back(pt);
    }
}

// Spreads the collected pad sizes over the points of the via, which stand in layer order.
void CIPC356AImport::ResolveVia()
{
    m_viaPending = false;
    // The lists are moved out and cleared first, so nothing of this via is left for the next.
    std::vector<CIPCFeatureData> pads = std::move(m_viaPads);
    m_viaPads.clear();
    std::vector<CExternalNetPt*> points = std::move(m_viaPoints);
    m_viaPoints.clear();
    auto merge = [](CExternalNetPt* p, const CIPCFeatureData& f) { p->MergePadSize(f.width, f.height, f.rotation); };
    // Without pad records the points keep the default width that MakePoint gave them.
    if (pads.empty() || points.empty())
        return;
    if (pads.size() == 1) {
        for (CExternalNetPt* p : points)
            merge(p, pads[0]);
    } else if (pads.size() == 2) {
        // Of two pads the second belongs to the last layer and the first to all the others: in a
        // via from 1 to 4, layers 1 to 3 take the first and layer 4 the second.
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
            merge(points[i], pads[0]);
        merge(points.back(), pads[1]);
    } else {
        // From three pads on, all but the last go by their access layer, and the last fills what
        // is left. With pads for layers 1, 4 and 2 on a via from 1 to 4, the third pad serves
        // layers 2 and 3.
        for (std::size_t r = 0; r + 1 < pads.size(); ++r) {
            std::vector<CExternalNetPt*> left;
            for (CExternalNetPt* p : points) {
                if (p->layerIndex == pads[r].accessLayer)
                    merge(p, pads[r]);
                else
                    left.push_back(p);
            }
            points = std::move(left);
        }
        for (CExternalNetPt* p : points)
            merge(p, pads.back());
    }
}

void CIPC356AImport::EndOfFile()
{
    // A conductor or via that is the file's last record is taken like any other.
    CompleteConductor();
    if (m_viaPending)
        ResolveVia();
}

// ---- IPC-D-356B

void CIPC356BImport::ReadPadSize(std::string_view line, CIPCFeatureData& f)
{
    // Records with another letter in column 58, or none, keep these zeros, and MakePoint then uses
    // the default width.
    f.width = f.height = f.rotation = f.corner = 0;
    switch (IpcColumn(line, 58)) {
    case 'C':
        f.shape = 0;
        f.width = IpcLengthField(line, 60, 63, m_units);
        break;
    case 'R':
    case 'B':
        f.shape = IpcColumn(line, 58) == 'R' ? 1 : 3;
        f.width = IpcLengthField(line, 60, 63, m_units);
        f.height = IpcLengthField(line, 65, 68, m_units);
        f.rotation = IpcAngleField(line, 70, 72, m_units);
        break;
    case 'D':
        f.shape = 4;
        f.width = IpcLengthField(line, 60, 63, m_units);
        f.height = IpcLengthField(line, 65, 68, m_units);
        break;
    case 'O':
        f.shape = 2;
        f.width = IpcLengthField(line, 60, 63, m_units);
        f.height = IpcLengthField(line, 65, 68, m_units);
        // The corner takes the columns 70 to 72 here, which moves the rotation on to 74 to 76.
        f.corner = IpcLengthField(line, 70, 72, m_units);
        f.rotation = IpcAngleField(line, 74, 76, m_units);
        break;
    default:
        break;
    }
    ApplyRotationRule(f, true);
}

// Makes points between two layers. The end layer is left out by both codes, and the start layer by
// 13 as well: from 1 to 4, code 13 gives layers 2 and 3, and code 413 gives 1, 2 and 3.
void CIPC356BImport::SpanPoints(std::string_view line, int code)
{
    CIPCFeatureData f = ReadFeature(line, code, true);
    // Its points lie on inner layers only, where no flash is searched for.
    if (DropNotConnected(f, -1))
        return;
    const int from = IpcTwoDigits(line, 34), to = IpcTwoDigits(line, 37);
    const int first = code == 13 ? from + 1 : from;
    for (int layer = first; layer < to && layer <= kMaxIpcLayer; ++layer)
        MakePoint(f, layer)->accessFlag1 = false;
}

// A polygon stays open across records: 410 starts it, 010 adds corners, 020 starts a void, and the
// next 410 or the end of the file closes it. After a 410 of no net, its 010 and 020 records are
// skipped without an error.
void CIPC356BImport::ReadRecord(std::string_view line, int code)
{
    if (code != 78)
        CompleteConductor();
    switch (code) {
    case 10:
        if (!m_polyDropped)
            PolygonPoints(line.size() > 4 ? line.substr(4) : std::string_view());
        break;
    case 13:
    case 413:
        SpanPoints(line, code);
        break;
    case 20:
        if (m_polyDropped)
            break;
        if (!m_poly) {
            WriteError("Polygon void found with no containing polygon.");
            break;
        }
        // An arc the outline left unfinished must not run on into the void.
        m_arcPending = false;
        m_poly->voids.emplace_back();
        // From here on 010 records add to this void, no longer to the outline.
        m_void = static_cast<int>(m_poly->voids.size()) - 1;
        PolygonPoints(line.size() > 4 ? line.substr(4) : std::string_view());
        break;
    case 27:
    case 327:
    case 427: {
        // The layer is read from columns 40 and 41 whatever column 39 holds, unlike the
        // accessLayer that ReadFeature fills.
        CIPCFeatureData f = ReadFeature(line, code, true);
        if (DropNotConnected(f, IpcTwoDigits(line, 40)))
            break;
        f.exposure = 1;  // the exposed-pad codes
        CExternalNetPt* pt = MakePoint(f, IpcTwoDigits(line, 40));
        pt->accessFlag1 = true;
        MarkMidPoint(line, pt);
        break;
    }
    case 33:
    case 333:
    case 433: {
        CIPCFeatureData f = ReadFeature(line, code, true);
        if (DropNotConnected(f, IpcTwoDigits(line, 40)))
            break;
        f.exposure = 4;  // covered by the mask of its side
        MakePoint(f, IpcTwoDigits(line, 40))->accessFlag1 = false;
        break;
    }
    case 78:
        if (line.size() > 3)
            m_conductor += line.substr(3);
        break;
    case 99:
        ReadAccess(line, true);
        break;
    case 378:
        m_conductor = std::string(line);
        m_conductorLine = m_lineNumber;
        break;
    case 410: {
        // Must come first: it finishes the polygon before this one and lifts the skipping that a
        // dropped polygon had set.
        ClosePolygon();
        const std::string name = NetName(line, code, true);
        if (IsIpcNotConnected(name)) {
            WriteError("Not-connected record ignored - it belongs to no net");
            ++m_notConnected;
            m_polyDropped = true;
            break;
        }
        const int layer = IpcTwoDigits(line, 20);
        auto poly = std::make_unique<CExternalNetPoly>();
        poly->layerIndex = layer;
        poly->layerId = m_nets->GetImportLayerId(layer);
        m_poly = m_nets->AddPoly(std::move(poly), StringId(name));
        // -1 stands for the outline itself; voids count from 0.
        m_void = -1;
        PolygonPoints(line.size() > 21 ? line.substr(21) : std::string_view());
        break;
    }
    default:
        break;
    }
}

// Adds the corners of one line to the outline or the current void. Without an open polygon the
// text is ignored.
void CIPC356BImport::PolygonPoints(std::string_view text)
{
    if (!m_poly)
        return;
    // Starts from the last corner, so a coordinate left out at the start of a continuation line is
    // taken from the line before. "X0Y0 X100 Y50" gives the corners (0,0), (100,0) and (100,50).
    TPt<int> ref = m_poly->GetLastCorner(m_void);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        const std::string_view token = text.substr(start, i - start);
        if (token.empty())
            continue;
        const std::size_t x = token.find('X'), y = token.find('Y');
        if (x == std::string_view::npos && y == std::string_view::npos)
            continue;
        TPt<int> p = ref;
        if (y != std::string_view::npos)
            p.y = IpcLengthToDb(IpcFieldNumber(token.substr(y + 1)), m_units);
        if (x != std::string_view::npos) {
            // The digits of X end at a Y that follows: "X100Y50" gives 100.
            const std::size_t stop = y != std::string_view::npos && y > x ? y : token.size();
            p.x = IpcLengthToDb(IpcFieldNumber(token.substr(x + 1, stop - x - 1)), m_units);
        }
        const bool arc = token.find('A') != std::string_view::npos;
        // A token with an A adds no corner yet: its point waits for the next token without one,
        // which ends the arc. The waiting point is a member, so that token may stand on a
        // continuation line.
        if (arc) {
            m_arcPending = true;
            m_arcPoint = p;
        } else if (m_arcPending) {
            m_poly->AddArcTo(m_arcPoint, p, m_void);
            m_arcPending = false;
        } else {
            m_poly->AddLineTo(p, m_void);
        }
        // This holds for an arc point too, so an end point lacking a coordinate takes it from the
        // arc point.
        ref = p;
    }
}

// May be called with no polygon open. The polygon belongs to m_nets; only the pointer is dropped
// here.
void CIPC356BImport::ClosePolygon()
{
    if (m_poly)
        m_poly->Finish();
    m_poly = nullptr;
    m_polyDropped = false;
    m_void = -1;
    m_arcPending = false;
}

void CIPC356BImport::EndOfFile()
{
    // The last conductor and polygon have no later record to complete them.
    CompleteConductor();
    ClosePolygon();
}

// ---- the import run

namespace {

// Reports a finished import by its gravest result: with other errors the log and the viewer are
// all, and the completion note is left out.
void IpcClosingMessages(const Ipc356ReadResult& r, const CLayer* layer, bool interactive)
{
    // 5 errors with 2 unused pins and 1 not-connected record leave 2 others. When the error file
    // could not be created, the errors are not counted but the other two are, and the difference
    // is held at 0.
    const int others = std::max(0, r.errors - r.unusedPins - r.notConnected);
    // The file lives in the session folder, not beside the design: say where.
    if (r.errors > 0 && !r.errorFile.empty())
        AddLogLine("The import errors are listed in " + r.errorFile + ".", LOG_INFORMATION);
    // A macro's import shows no box, but what it left out goes to the log all the same.
    std::string offer;
    if (r.unusedPins > 0) {
        offer = "Invalid record - " + std::to_string(r.unusedPins) + " unused component pin records were ignored";
        AddLogLine(offer, LOG_WARNING);
    }
    if (r.notConnected > 0) {
        const std::string m = std::to_string(r.notConnected) + " not-connected records were ignored";
        AddLogLine(m, LOG_WARNING);
        if (offer.empty())
            offer = m;
    }
    if (others > 0) {
        const std::string m = std::to_string(others) + " IPC-D-356 import errors";
        AddLogLine(m, LOG_WARNING);
        if (interactive && !r.errorFile.empty())
            ViewTextFile(m.c_str(), r.errorFile, true);
        return;
    }
    if (!interactive)
        return;
    // One viewer opens at most; when both kinds occurred, its title is the line about unused pins.
    if (!offer.empty() && !r.errorFile.empty())
        ViewTextFile(offer.c_str(), r.errorFile, true);
    if (layer) {
        // Layers are numbered from 0 inside and from 1 for the user.
        const std::string m =
            "IPC import complete, External Net layer " + std::to_string(layer->GetNumber() + 1) + " created";
        AddLogLine(m, LOG_INFORMATION);
        ShowMessage(MsgOk | MsgIconInformation, "Note", m + ".\nRun Analysis | Netcompare to compare net data.");
    } else {
        AddLogLine("Import Error: No IPC Layer created", LOG_WARNING);
        ShowMessage(MsgOk | MsgIconInformation, "Warning", "Import Error: No IPC Layer created");
    }
}

}  // namespace

// Reads a file, installs its nets in place of the design's and draws them on the external-net
// layer. The variant returned is that of the text and comes back even after an abort or failure,
// so callers must look at outcome->replaced to learn whether the nets changed. None means that the
// file could not be read.
Ipc356Variant ImportIPC356(CLayerTable& table, const std::string& path, bool interactive,
                           Ipc356ImportOutcome* outcome)
{
    // Cleared at the start, so an early return does not leave the caller an outcome from before.
    Ipc356ImportOutcome done;
    if (outcome)
        *outcome = done;
    std::string text;
    FileRefusal why = FileRefusal::None;
    if (!ReadRegularFile(path, kMaxImportFileBytes, text, &why)) {
        if (interactive)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", FileRefusalMessage(path, why));
        else  // no box for a macro, but a run without a window must still say why nothing came
            AddLogLine(FileRefusalMessage(path, why), LOG_ERROR);
        return Ipc356Variant::None;
    }
    const Ipc356Variant variant = DetectIpc356Variant(text);
    std::unique_ptr<CIPC356Import> reader;
    if (variant == Ipc356Variant::B)
        reader = std::make_unique<CIPC356BImport>(table, path);
    else
        reader = std::make_unique<CIPC356AImport>(table, path);

    SetPrompt("Import IPC-D-356", ("reading " + path + "...").c_str());
    SetBusy(true, false);
    // The former state is kept and put back after the run, since recording may already have been
    // off.
    const bool undo = UndoRecorder().SetUndoRecording(false);
    BeginAbortCheck(true);
    Ipc356ReadResult result;
    CLayer* layer = nullptr;
    const bool ok = RunWithStandardCatch("IPC-D-356 import", [&] {
        try {
            result = reader->ReadText(text);
        } catch (const CCommandAbortException& e) {
            // A user abort shows no box, but its reason goes to the log.
            if (e.IsUserAbort() && *e.GetReason() != '\0')
                AddLogLine(e.GetReason(), e.GetLogType());
            throw;
        }
        // The nets are about to change, so an earlier comparison no longer stands.
        GetEnvironment().NetCompareOk = false;
        // Only a read that ended replaces the design's nets; No or a failure keeps the old ones.
        result.nets->ownsLayer = true;
        InstallExternalNets(std::move(result.nets));
        // Set right after the installation: if building the layer fails afterwards, the caller
        // still learns that the nets were replaced.
        done.replaced = true;
        if (const CExternalNets* nets = GetExternalNets())
            done.nets = static_cast<int>(nets->Nets().size());
        // A layer from an earlier import is used again; a free one is taken only when there is
        // none. Without either, the nets stay installed and only the drawing is left out.
        layer = table.FindLayerByType(LT_EXTERNAL_NET);
        if (!layer) {
            layer = table.GetFreeLayer(true);
            if (layer) {
                layer->SetType(LT_EXTERNAL_NET, false);
                layer->SetLyrName("External Nets");
            }
        }
        if (!layer)
            AddLogLine("Not enough layers available.\n", LOG_ERROR);
        else if (CExternalNets* nets = GetExternalNets())
            BuildExternalNetLayer(*nets, *layer);
    });
    EndAbortCheck();
    UndoRecorder().SetUndoRecording(undo);
    SetPrompt(nullptr, nullptr);
    SetBusy(false, false);
    // What was read replaced the nets; the log says the rest is missing.
    if (ok && result.endedEarly) {
        const std::string cut = "\"" + path + "\" ends at line " + std::to_string(result.lines) +
            " without its end record (999): the rest of the netlist is missing.";
        AddLogLine(cut, LOG_WARNING);
        if (interactive)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", cut);
        done.cutShort = true;
    }
    if (ok)
        IpcClosingMessages(result, layer, interactive);
    // Goes by the installation and not by `ok`, so a failure before it does not claim that the
    // file holds no net. For a macro the line is logged as an error.
    if (done.replaced && done.nets == 0)
        AddLogLine(IpcFormat("The IPC-D-356 file \"%s\" holds no net.", path), interactive ? LOG_WARNING : LOG_ERROR);
    if (outcome)
        *outcome = done;
    return variant;
}

namespace {

// Fits ImportIPC356 to the reader interface and keeps no state of its own between files.
class CIpc356FormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "IPC-D-356"; }
    std::vector<std::string> Extensions() const override
    {
        return {FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtIpc356A]), "356"};
    }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    // Found by name only: any text file may be a netlist.
    SniffResult Sniff(const FileProbe& file) const override
    {
        return file.isFolder || file.head.empty() ? SniffResult::No : SniffResult::Maybe;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override
    {
        Ipc356ImportOutcome outcome;
        const Ipc356Variant variant = ImportIPC356(design, file.path, file.interactive, &outcome);
        // A caller that passed its own options gets the variant and the whole outcome through
        // them; others see only the result below.
        if (const auto* own = FormatOptionsAs<CIpc356ImportOptions>(file.options)) {
            own->variant = variant;
            own->outcome = outcome;
        }
        // True when the nets were replaced, even if the file was cut short or held no net; the
        // outcome tells these cases apart.
        return outcome.replaced;
    }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeIpc356FormatReader() { return std::make_unique<CIpc356FormatReader>(); }
