/*
 * Parses the CADnet netlist of an ODB++ step into plain structs and turns them into the design's
 * external nets. The ODB parser supplies lines and tokens, and the record rules here throw a
 * failure that ReadWith turns into false, a message and an empty result. ImportODBCadnetNetlist
 * runs the whole path: get a layer, resolve the job to a folder, find the netlist, read it,
 * convert the nets, install them and build their layer. The read goes into a local netlist and
 * must succeed before anything is installed. A folder unpacked from an archive has to last until
 * the netlist in it has been read.
 */
#include "io/odb/read/CadnetNetlist.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>

#include "apertures/Aperture.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "core/StringTable.h"
#include "io/odb/read/OdbJobArchive.h"
#include "io/import/cad/StepChooser.h"
#include "layers/LayerTable.h"
#include "libs/odb/OdbFileParser.h"
#include "libs/odb/Quenby.h"
#include "model/UndoRecorder.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// The parser's messages are not shown: the reader says what failed in its own words.
void SilentCadnetCallback(STRID, int, const char*, const pxdb::VARIABLE*, bool) {}

// Thrown by the reader and caught in ReadWith. It only points at string literals, so nothing has
// to be freed or copied.
struct CadnetFailure {
    const char* message;
};

// The mask word of a point record, in the exposure codes of the external nets.
int CadnetExposure(const std::string& word)
{
    if (word == "e")
        return 1;
    if (word == "p")
        return 2;
    if (word == "s")
        return 3;
    // Every other word, "c" among them, gives 4, the same value a point has when its record
    // carries no mask word.
    return 4;
}

// Good for one Read: the nets and the "$NONE$" serial gathered in the members are not reset, and
// the nets are moved out at the end. The parser belongs to the caller and must outlive the reader.
class CCadnetReader {
public:
    explicit CCadnetReader(quenby::COdbFileParser& p) : m_p(p) {}

    void Read(std::size_t lineCount, CadnetNetlist& out)
    {
        // The end of the file is tested first, so an empty text fails with this message too.
        if (m_p.ReadLine() == quenby::LS_EOF || !Word(m_word) || m_word != "H")
            throw CadnetFailure{"Expecting file to begin with an \"H\" statement."};
        // Header: units and "$<serial> <name>" lines, up to the first point record.
        for (;;) {
            // The header loop is left only by a point record, so a file that names nets but has no
            // point line fails here.
            if (m_p.ReadLine() == quenby::LS_EOF)
                throw CadnetFailure{"Premature end of file."};
            // Kept before the word is taken, so that the first point line can be handed back whole
            // to the loop below.
            const char* line = m_p.GetCursor();
            if (!Word(m_word))
                throw CadnetFailure{"Expecting net serial number."};
            // "UNITS=" is six characters long, so "UNITS=MM" leaves "MM". Any other unit text
            // counts as inches.
            if (m_word.rfind("UNITS=", 0) == 0) {
                m_p.SetUnits(m_word.substr(6) == "MM" ? quenby::FU_MM : quenby::FU_INCH);
                continue;
            }
            if (m_word[0] != '$') {
                m_p.SetCursor(line);
                break;
            }
            // A serial beyond the file's lines cannot be a net of it; a sign is no serial.
            const std::string digits = m_word.substr(1);
            // Nine digits at most keep the value at 999999999 or less, which fits both the long
            // and the int it is stored in. "$12" leaves "12" and passes; "$" and "$-1" fail.
            if (digits.empty() || digits.size() > 9 ||
                !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
                throw CadnetFailure{"Net number out of range."};
            const long serial = std::stol(digits);
            if ((std::size_t)serial > lineCount)
                throw CadnetFailure{"Net number out of range."};
            STRID name = 0;
            if (!m_p.GetLineToEnd(name))
                throw CadnetFailure{"Missing net name."};
            std::string text = StringPtr(name);
            // Without this trim, "$NONE$" followed by a blank would be taken for a real net.
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.pop_back();
            // Points of this serial belong to no net. A net declared earlier under the same serial
            // is dropped, so the serial stands for one thing only.
            if (text == "$NONE$") {
                m_none = (int)serial;
                m_haveNone = true;
                m_nets.erase((int)serial);
                continue;
            }
            // A serial named twice keeps its last name. No points are lost by the reset, as none
            // are read before the header ends.
            CadnetNet& net = m_nets[(int)serial];
            net = CadnetNet();
            net.serial = (int)serial;
            net.name = text;
        }
        // Points: this line and every one after it.
        do {
            // The header loop has already loaded this line and set the cursor back to its start,
            // so the body runs before the next ReadLine.
            int serial = 0;
            // A line that doesn't begin with an integer is passed over. In a do-while loop,
            // continue goes to the condition, so the next line is still read.
            if (!Integer(serial))
                continue;
            const bool none = m_haveNone && serial == m_none;
            // This check also keeps m_nets[serial] below from creating a net without a name.
            if (!none && m_nets.find(serial) == m_nets.end())
                throw CadnetFailure{"Net number out of range."};
            int radius = 0;
            if (!m_p.GetSize(radius))
                throw CadnetFailure{"Expecting feature radius."};
            TPt<int> at;
            if (!m_p.GetCoord(at))
                throw CadnetFailure{"Expecting feature coordinate."};
            if (!Word(m_word))
                throw CadnetFailure{"Expecting access side."};
            CadnetPoint pt;
            pt.x = at.x;
            pt.y = at.y;
            pt.side = m_word == "T" ? 1 : m_word == "B" ? 0 : 2;
            pt.size = radius;
            pt.shape = ApShapeRound;
            // Radius 0 means that a width and a height follow the access side. A width of 50 and a
            // height of 30 give a rectangle with size 50 and height 30; 50 by 50 gives a square
            // with size 50 and height 0.
            if (radius == 0) {
                TPt<int> size;
                if (!m_p.GetCoord(size))
                    throw CadnetFailure{"Expecting feature size."};
                pt.size = size.x;
                pt.shape = size.x == size.y ? ApShapeSquare : ApShapeRectangle;
                pt.height = size.x == size.y ? 0 : size.y;
            }
            // End or mid point, then the mask word; older records stop before them.
            if (Word(m_word) && Word(m_word))
                pt.exposure = CadnetExposure(m_word);
            // Dropped only after the whole record was parsed, so a malformed "$NONE$" record still
            // fails the file.
            if (none)
                continue;
            m_nets[serial].points.push_back(pt);
        } while (m_p.ReadLine() != quenby::LS_EOF);
        out.metric = m_p.IsUnitsMM();
        // The map runs by rising serial, which gives the result its order whatever the order in
        // the header.
        for (auto& [serial, net] : m_nets)
            if (!net.points.empty())
                out.nets.push_back(std::move(net));
    }

private:
    // False at the end of the line or for an empty word. When no token is left, out keeps its
    // former text, so callers must test the result before using it.
    bool Word(std::string& out)
    {
        STRID w = 0;
        if (!m_p.TokenAvail() || !m_p.GetWord(w, true, pxdb::VarType::Str))
            return false;
        out = StringPtr(w) ? StringPtr(w) : "";
        return !out.empty();
    }
    bool Integer(int& out)
    {
        const char* at = m_p.GetCursor();
        if (!m_p.TokenAvail() || !m_p.GetInteger(out)) {
            // A failed try leaves the cursor where it was.
            m_p.SetCursor(at);
            return false;
        }
        return true;
    }

    quenby::COdbFileParser& m_p;
    // Shared by all steps and overwritten by each new word, so a value must be used before the
    // next call to Word.
    std::string m_word;
    std::map<int, CadnetNet> m_nets;
    // The serial of "$NONE$"; none until the header names it.
    int m_none = -1;
    // Needed beside m_none: a record with serial -1 would otherwise match its starting value and
    // be skipped instead of refused.
    bool m_haveNone = false;
};

// Only the reader's own failure is caught here; any other exception passes on to the caller with
// out untouched.
bool ReadWith(quenby::COdbFileParser& p, std::size_t lineCount, CadnetNetlist& out, std::string& error)
{
    CadnetNetlist built;
    try {
        CCadnetReader(p).Read(lineCount, built);
    } catch (const CadnetFailure& f) {
        error = f.message;
        out = CadnetNetlist();
        return false;
    }
    error.clear();
    out = std::move(built);
    return true;
}

// The one added counts a last line without a newline: "a\nb" gives 2. After a final newline the
// count is one too high, which only loosens the bound on serials.
std::size_t CountLines(std::string_view text) { return (std::size_t)std::count(text.begin(), text.end(), '\n') + 1; }

}  // namespace

std::size_t CadnetNetlist::PointCount() const
{
    std::size_t n = 0;
    for (const CadnetNet& net : nets)
        n += net.points.size();
    return n;
}

bool ReadCadnetNetlistText(std::string_view text, CadnetNetlist& out, std::string& error)
{
    quenby::COdbFileParser p(SilentCadnetCallback);
    p.LoadBuffer("netlist", text);
    return ReadWith(p, CountLines(text), out, error);
}

bool ReadCadnetNetlist(const std::string& path, CadnetNetlist& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        // Checked before the buffer grows, so no memory is taken for a file above the parser's
        // limit.
        if (size >= 0 && (std::uint64_t)size <= quenby::COdbFileParser::MAX_FILE) {
            text.resize((std::size_t)size);
            in.read(text.data(), size);
        }
    }
    // Tested after the read, so a failed open, a failed seek and a short read all end here.
    if (!in) {
        error = "File open failed.";
        out = CadnetNetlist();
        return false;
    }
    quenby::COdbFileParser p(SilentCadnetCallback);
    p.LoadBuffer(path.c_str(), text);
    return ReadWith(p, CountLines(text), out, error);
}

std::string CadnetNetlistPath(const std::string& jobFolder, const std::string& step)
{
    if (step.empty())
        return {};
    const std::string relative = "steps/" + step + "/netlists/cadnet/netlist";
    // The matrix names steps in capitals, the job's folders are mostly lower case.
    if (auto found = FindPathNoCase(jobFolder, relative))
        return *found;
    // With no match the composed path is returned all the same, and opening it then reports the
    // failure.
    return jobFolder + "/" + relative;
}

std::unique_ptr<CExternalNets> MakeCadnetExternalNets(const CadnetNetlist& netlist, CLayerTable& table)
{
    auto nets = std::make_unique<CExternalNets>(&table);
    nets->SetBottomImportLayer(2);
    for (const CadnetNet& net : netlist.nets) {
        const STRID name = StringId(net.name);
        for (const CadnetPoint& p : net.points) {
            auto pt = std::make_unique<CExternalNetPt>();
            pt->location = TPt<int>(p.x, p.y);
            pt->side = p.side == 1 ? ExNetTop : p.side == 0 ? ExNetBottom : ExNetThrough;
            pt->padWidth = p.size;
            pt->padHeight = p.height;
            pt->padShape = p.shape;
            pt->numberA = p.exposure;
            // Must come before the point is moved into the nets, since pt is null afterwards.
            nets->GrowExtents(pt->location);
            nets->AddPt(std::move(pt), name);
        }
    }
    return nets;
}

std::string GetCadnetNetlistPath(const std::string& jobFolder, const std::string& step)
{
    if (!step.empty())
        return CadnetNetlistPath(jobFolder, step);
    TList<STRID> steps;
    GetODBStepList(jobFolder.c_str(), steps);
    STRID chosen = 0;
    if (steps.GetCount() == 1) {
        chosen = *steps.GetFirst();
    } else if (steps.GetCount() > 1) {
        // The chooser is set for this one question and cleared straight after it.
        SetOdbStepChooser([](const std::vector<std::string>& entries) { return CChooseStep::Run(entries); });
        chosen = ChooseStep(steps);
        SetOdbStepChooser(nullptr);
    }
    // A job without steps leaves chosen at 0 and ends here.
    if (!chosen || !StringPtr(chosen) || !*StringPtr(chosen))
        return {};
    return CadnetNetlistPath(jobFolder, StepNameOfEntry(StringPtr(chosen)));
}

namespace {

std::string CadnetInitialFolder()
{
    const std::string& folder = Options().paths.Text("Import ODB");
    return folder.empty() ? std::string(".") : folder;
}

void CadnetFailed(const std::string& message)
{
    ShowMessage(MsgOk | MsgIconWarning, "Warning", message);
    AddLogLine(message, LOG_WARNING);
}

// The layer the external nets go to: the design's External Net layer, else a free one (the table
// grown when it has none); null, said in the log, when there is none.
CLayer* ExternalNetLayerFor(CLayerTable& table)
{
    CLayer* layer = table.FindLayerByType(LT_EXTERNAL_NET);
    // The free layer is only picked here. ImportODBCadnetNetlist gives it its type and name once
    // the netlist has been read.
    if (!layer)
        layer = table.GetFreeLayer(true);
    if (!layer)
        AddLogLine("Not enough layers available for external nets.\n", LOG_ERROR);
    return layer;
}

std::optional<std::string> AskCadnetJob()
{
    return RunFileDialog("Select ODB++ Job File or Folder", CadnetInitialFolder(),
                         "ODB++ Job Files (*.tar;*.tgz;*.gz;*.bz2;*.Z;*.zip;*.rar)|*.tar;*.tgz;*.gz;"
                         "*.bz2;*.Z;*.zip;*.rar",
                         "", "tgz", kFileDialogAcceptFolder);
}

}  // namespace

std::optional<std::string> ChooseOdbCadnetJob(CLayerTable& table)
{
    if (!ExternalNetLayerFor(table))
        return std::nullopt;
    return AskCadnetJob();
}

bool ImportODBCadnetNetlist(CLayerTable& table, const std::string& jobIn, const std::string& step)
{
    // Remembered so that only a newly taken layer gets the type and name below; an existing one
    // keeps its own.
    const bool haveLayer = table.FindLayerByType(LT_EXTERNAL_NET) != nullptr;
    CLayer* layer = ExternalNetLayerFor(table);
    if (!layer)
        return false;
    std::string job = jobIn;
    if (job.empty()) {
        const auto chosen = AskCadnetJob();
        if (!chosen)
            return false;
        job = *chosen;
    }
    std::string unpacked;
    // unpacked names the folder to delete afterwards. It stays apart from folder, so a job the
    // user keeps as a folder isn't deleted.
    const std::string folder = ResolveODBJobFolder(job, &unpacked);
    if (folder.empty())
        return false;
    const std::string path = GetCadnetNetlistPath(folder, step);
    if (path.empty()) {
        if (!unpacked.empty())
            DeleteDirectory(unpacked.c_str(), true);
        return false;
    }
    // Set after the dialogs and the step question. No return follows until the end, where the busy
    // state and the prompt are cleared.
    SetBusy(true, true);
    SetPrompt("Import ODB++ Netlist", nullptr);
    AddTimedLogLine("Begin Import ODB++ Netlist", LOG_INFORMATION);
    // Read aside: the design's nets are replaced only by a netlist read to its end.
    CadnetNetlist netlist;
    std::string error;
    bool ok = ReadCadnetNetlist(path, netlist, error);
    if (!ok) {
        CadnetFailed(error);
    } else {
        std::unique_ptr<CExternalNets> nets = MakeCadnetExternalNets(netlist, table);
        nets->ownsLayer = true;
        // The state returned here is put back afterwards, so recording that was already off stays
        // off.
        const bool undo = UndoRecorder().SetUndoRecording(false);
        if (!haveLayer) {
            layer->SetType(LT_EXTERNAL_NET, false);
            layer->SetLyrName("External Nets");
        }
        InstallExternalNets(std::move(nets));
        // Fetched again because nets was moved into the install and is now null.
        if (CExternalNets* installed = GetExternalNets())
            ok = BuildExternalNetLayer(*installed, *layer);
        UndoRecorder().SetUndoRecording(undo);
        if (!ok)
            AddLogLine("Import Failed.", LOG_WARNING);
    }
    if (!unpacked.empty())
        DeleteDirectory(unpacked.c_str(), true);
    AddTimedLogLine("End Import ODB++ Netlist", LOG_INFORMATION);
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    return ok;
}
