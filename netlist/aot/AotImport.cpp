/*
 * Brings AOT netlists into the design as flashes on a free layer. A path is read whole into
 * memory, the text is parsed, and only then are a layer and apertures asked for, so a file that
 * fails to parse changes nothing in the table. The menu loop adds abort checks, prompts and
 * exception handling around the single-file import; the format reader calls that import directly,
 * so exceptions there pass on to its caller.
 */
#include "netlist/aot/AotImport.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotFile.h"
#include "platform/UiPort.h"

namespace {

// Files larger than this are no netlist of this kind.
constexpr std::streamoff kAotMaxFileBytes = std::streamoff(1) << 30;

// A hole size of 0 passes the parser but makes no round aperture, so a moire stands in for it. It
// differs in its third argument from the one used for copper pads. Other sizes fit an int because
// the parser bounds them.
int ToolDCode(CApertureList& list, int64_t size)
{
    if (size == 0)
        return list.FindOrAddAperture(CApMoire(1, 5000, 5000, 5000, 100000, ApTypeThruHole), true);
    return list.FindOrAddAperture(CApRound(static_cast<int>(size)), true);
}

}  // namespace

bool ImportAotText(CLayerTable& table, std::string_view text, const std::string& name)
{
    tagAOTCONTENT content;
    int failedTool = 0;
    switch (ParseAotFile(text, content, &failedTool)) {
    case AotReadError::Header:
        AOTMessage("Unrecognized file header format, unable to import.", LOG_WARNING);
        return false;
    case AotReadError::Tool:
        AOTMessage("Failure when trying to read tool " + std::to_string(failedTool) + " definition.", LOG_WARNING);
        return false;
    case AotReadError::None:
        break;
    }
    CApertureList* apertures = table.GetApertureList();
    CLayer* layer = table.GetFreeLayer(true);
    if (!layer || !apertures) {
        AOTMessage("No free layer available for import.", LOG_WARNING);
        return false;
    }
    if (content.skippedLines > 0)
        AddLogLine("AOT Import: " + std::to_string(content.skippedLines) +
                       " termination lines name a tool the file does not define; they were skipped.",
                   LOG_WARNING);
    // Indexed by the termination's tool number: entry 0 is the copper pad and entry i + 1 the hole
    // size i. A file with two sizes gives three entries.
    std::vector<int> dcodes(content.toolSizes.size() + 1, -1);
    dcodes[0] = apertures->FindOrAddAperture(CApMoire(1, 5000, 25000, 5000, 100000, ApTypeThruHole), true);
    for (size_t i = 0; i < content.toolSizes.size(); ++i)
        dcodes[i + 1] = ToolDCode(*apertures, content.toolSizes[i]);
    layer->SetLyrName(name.c_str());
    // One undo frame spans the loop, so the flashes are recorded together and not one by one.
    UndoRecorder().BeginUndoFrame();
    for (const tagAOTTERMINATION& t : content.terminations) {
        const int dcode = dcodes[static_cast<size_t>(t.tool)];
        // The net number travels as text in the user data: net 7 becomes "AOT Net: 7".
        const STRID ud = StringId(("AOT Net: " + std::to_string(t.net)).c_str());
        layer->AddFlash(TPt<int>(static_cast<int>(t.x), static_cast<int>(t.y)), dcode, 0, 0, ud, true);
    }
    UndoRecorder().EndUndoFrame("AOT Import");
    if (!layer->Visibility)
        layer->SetVisible(1, true);
    return true;
}

bool ImportAOTFile(CLayerTable& table, const std::string& path)
{
    // Binary mode keeps CR LF untranslated, so the size found by seeking equals the number of
    // bytes read.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        // The size is checked before the buffer is allocated; the limit is 1073741824 bytes.
        if (size >= 0 && size <= kAotMaxFileBytes) {
            text.resize(static_cast<size_t>(size));
            in.read(text.data(), size);
        }
        // An unknown or excessive size sets the fail bit, so it ends in the same message as a file
        // that cannot be opened.
        if (!in || size < 0 || size > kAotMaxFileBytes)
            in.setstate(std::ios::failbit);
    }
    if (!in) {
        AOTMessage("Unable able to open file : \"" + path + "\".", LOG_WARNING);
        return false;
    }
    std::string name;
    if (!SplitFilePath(path, nullptr, &name, nullptr))
        name.clear();
    return ImportAotText(table, text, name);
}

int ImportAOTFiles(CLayerTable& table, const std::vector<std::string>& paths,
                   const std::function<bool(const std::string& path)>& readOne)
{
    int read = 0;
    BeginAbortCheck(true);
    SetBusy(true, false);
    SetPrompt("Import AOT", "");
    try {
        for (const std::string& path : paths) {
            CheckAbort();
            SetPromptText(path.c_str());
            // A file that returns false adds 0 and the loop goes on. An exception ends the loop,
            // with the files already read still counted.
            read += readOne ? readOne(path) : ImportAOTFile(table, path);
        }
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // A user's own abort brings up no box, but its reason is logged when there is one.
        if (!e.IsUserAbort() && e.GetReason()[0])
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (...) {
        AOTMessage("Unknown exception failure during AOT import.", LOG_ERROR);
    }
    // Reached after success and after the handlers alike, so the busy state, prompt and abort
    // check begun above are closed again.
    SetBusy(false, false);
    ClearPrompt();
    EndAbortCheck();
    return read;
}

namespace {

class CAotFormatReader final : public IFormatReader {
public:
    std::string_view Name() const override { return "Lloyd Doyle AOT"; }
    std::vector<std::string> Extensions() const override { return {"aot"}; }
    ReadKind Kind() const override { return ReadKind::Netlist; }
    // Found by name only.
    SniffResult Sniff(const FileProbe& file) const override
    {
        // Any non-empty file gets Maybe without a look at its bytes; whether it really is a
        // netlist shows only when it is parsed.
        return file.isFolder || file.head.empty() ? SniffResult::No : SniffResult::Maybe;
    }
    bool Read(const FileProbe& file, CLayerTable& design) override { return ImportAOTFile(design, file.path); }
};

}  // namespace

std::unique_ptr<IFormatReader> MakeAotFormatReader() { return std::make_unique<CAotFormatReader>(); }
