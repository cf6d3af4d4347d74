#include "io/import/batch/PendingImport.h"

#include <algorithm>
#include <exception>
#include <set>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "io/import/batch/BatchImport.h"
#include "io/import/batch/LayerReaders.h"
#include "io/nc/NcFormats.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

tagPENDINGIMPORT& PendingImport()
{
    static CSessionValue<tagPENDINGIMPORT> record(SessionTier::Domain, "import.pending");
    return *record;
}

void ResetPendingImport()
{
    tagPENDINGIMPORT& p = PendingImport();
    p.path.clear();
    p.file.reset();
    p.ncOptions = {};
}

bool OpenPendingImport(const std::string& path)
{
    tagPENDINGIMPORT& p = PendingImport();
    p.file.reset();
    p.path = path;
    std::shared_ptr<CFileByteSource> file(CFileByteSource::Open(path));
    if (!file) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Can't open " + path);
        p.path.clear();
        return false;
    }
    p.file = std::move(file);
    return true;
}

namespace {

// What a read may change beyond the layer's items, kept to put back when it fails.
struct tagBEFORE {
    explicit tagBEFORE(CLayerTable& design, CLayer& layer)
        : slots(layer.HasStorage() ? layer.GetSlotCount() : 0), unused(layer.IsUnused()), type(layer.Type),
          name(layer.LyrName), file(layer.File), extents(layer.extents), tools(layer.GetNCToolTable())
    {
        for (const auto& t : design.ToolTables())
            tables.insert(t.get());
    }
    int64_t slots;
    bool unused;
    int type;
    std::string name, file;
    TRct<int> extents;
    CNCToolTable* tools;
    std::set<const INcToolTable*> tables;
};

// A failed read leaves nothing: the items it added go (none of them recorded), an unused layer
// is unused again, and tool tables it made are deleted.
void Restore(CLayerTable& design, CLayer& layer, const tagBEFORE& before)
{
    if (before.unused) {
        layer.Clear(false);
        layer.Type = before.type;
        layer.LyrName = before.name;
        layer.File = before.file;
    } else if (layer.HasStorage()) {
        for (int64_t i = layer.GetSlotCount() - 1; i >= before.slots; --i)
            if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
                layer.DeleteItem(s->item, false, false, true);
        layer.PurgeDeletedItems();
    }
    if (layer.GetNCToolTable() != before.tools)
        layer.SetNCToolTable(before.tools);
    std::vector<const INcToolTable*> made;
    for (const auto& t : design.ToolTables())
        if (!before.tables.count(t.get()))
            made.push_back(t.get());
    for (const INcToolTable* t : made)
        design.DeleteNCToolTable(t);
    layer.extents = before.extents;
}

// After a good read, the items it added are recorded in the open frame, so that undo takes them
// away again.
void RecordAdded(CLayer& layer, int64_t from)
{
    IUndoRecorder& undo = UndoRecorder();
    if (!layer.HasStorage() || !undo.RecordsAddedItems())
        return;
    for (int64_t i = from; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* s = layer.GetSlot(i); s && s->HasLiveItem())
            undo.AddUndoRecord(UNDO_ITEM_ADDED, &layer, s, nullptr);
}

// The file onto the layer with the reader, through the registry's guard; the options say how the
// read went.
void ReadLayerFile(std::string_view reader, const std::string& path, CLayerTable& design, CLayer& layer,
                   const CFormatOptions& options)
{
    FileProbe request;
    request.path = path;
    request.layer = IndexOfLayer(design, layer);
    request.options = &options;
    FileFormats().Import(reader, request, design, OpenRefusal::Reader);
}

void ShowAbort(const CCommandAbortException& e)
{
    if (e.GetReason()[0]) {
        ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        AddLogLine(e.GetReason(), e.GetLogType());
    }
}

}  // namespace

bool LoadPendingImport(CLayerTable& design, CLayer& layer, bool undo, int /*option: no NC import reads one yet*/)
{
    tagPENDINGIMPORT& p = PendingImport();
    const std::string path = p.path;
    const std::string prompt = "Loading " + path;
    SetPromptText(prompt.c_str());
    if (undo)
        UndoRecorder().BeginUndoFrame();
    const char* caption = "";
    bool read = false;
    if (p.kind == kPendingHpgl)
        caption = "Import HPGL";
    if (!path.empty() && (p.kind == kPendingNc || p.kind == kPendingGerberMerge || p.kind == kPendingHpgl)) {
        tagBEFORE before(design, layer);
        // The read itself records nothing: what it added is recorded once it succeeded.
        const bool recording = UndoRecorder().SetUndoRecording(false);
        try {
            if (p.kind == kPendingNc) {
                caption = "Import NC";
                p.file.reset();
                tagNCIMPORTOPTIONS options = p.ncOptions;
                // Without a chosen table the program gets one of its own, named after the file.
                CNCToolTable* tools = options.toolTable;
                if (!tools) {
                    std::string name = path.substr(path.find_last_of('/') + 1);
                    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
                        name.erase(dot);
                    tools = design.NewNCToolTable(design.MakeUniqueToolTableName(name.c_str()).c_str(), 0);
                }
                CNcLayerReadOptions nc;
                nc.format = &EnvFormats().Input(kFormatKindDrill);
                nc.toolTable = tools;
                nc.options = options;
                nc.callerCleansUp = true;
                ReadLayerFile(kNcLayerReader, path, design, layer, nc);
                if (nc.thrown)
                    std::rethrow_exception(nc.thrown);
                read = nc.read;
            } else if (p.kind == kPendingHpgl) {
                p.file.reset();
                // A plot that stops part-way leaves the layer and the pens' apertures as they were.
                CApertureList* apertures = design.GetApertureList();
                std::unique_ptr<CApertureList> kept = apertures ? std::make_unique<CApertureList>(*apertures) : nullptr;
                const TFormatOptions<tagHPGLIN> options(GetDesignEnv().HpglIn);
                FileProbe request;
                request.path = path;
                request.layer = layer.GetNumber();
                request.options = &options;
                read = FileFormats().Import("HPGL", request, design);
                if (!read && kept)
                    apertures->CopyFrom(*kept);
            } else {
                caption = "Merge Gerber";
                const ProgressHandle bar = BeginProgress(prompt.c_str());
                CApertureList* apertures = design.GetApertureList();
                std::unique_ptr<CApertureList> kept = apertures ? std::make_unique<CApertureList>(*apertures) : nullptr;
                if (p.file) {
                    p.file.reset();
                    CGerberLayerReadOptions gerber;
                    gerber.progress = [bar](int pos) { SetProgressPos(bar, pos); };
                    gerber.callerCleansUp = true;
                    ReadLayerFile(kGerberLayerReader, path, design, layer, gerber);
                    if (gerber.thrown)
                        std::rethrow_exception(gerber.thrown);
                    // A cut or empty file (the reader said so) is not taken in part.
                    read = gerber.result == 1 && gerber.sawEndCode;
                }
                if (!read && kept)
                    apertures->CopyFrom(*kept);
                EndProgress(bar);
            }
        } catch (const CCommandAbortException& e) {
            ShowAbort(e);
            read = false;
        }
        UndoRecorder().SetUndoRecording(recording);
        // An NC file without a single hole or path (an empty file, or one of comments) imports
        // nothing; an empty Gerber file is cut, which its reader said.
        // A program without holes was read and held nothing: no failure of the import itself.
        bool empty = false;
        if (read && p.kind == kPendingNc && !(layer.HasStorage() && layer.GetSlotCount() > before.slots)) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "No items were read from " + path + ".");
            read = false;
            empty = true;
        }
        if (read) {
            RecordAdded(layer, before.slots);
            if (p.kind == kPendingNc) {
                layer.Type = LT_NC;
                layer.SetVisible(1, true);
                design.RefreshAllLayers(true);
            }
        } else {
            Restore(design, layer, before);
            AddLogLine("Import Failed.\n", LOG_ERROR);
            if (!empty)
                NoteImportFailed();
        }
    }
    if (undo)
        UndoRecorder().EndUndoFrame(caption);
    SetPrompt(nullptr, nullptr);
    if (read)
        layer.modified = 1;
    ResetPendingImport();
    return read;
}
