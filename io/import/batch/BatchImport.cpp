#include "io/import/batch/BatchImport.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <cstdio>
#include <map>
#include <new>

#include "apertures/ApListFile.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/AsciiText.h"
#include "core/Exceptions.h"
#include "io/FormatRegistry.h"
#include "io/ReadLosses.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberReaderState.h"
#include "io/convert/ToolConverter.h"
#include "io/import/batch/LayerReaders.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcImport.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/NcToolMaps.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/UiPort.h"

int ImportFileMap::Add(ImportFileRecord record)
{
    if (records.size() >= kMaxRecords)
        return -1;
    records.push_back(std::move(record));
    return static_cast<int>(records.size()) - 1;
}

void ResetApertureBookkeeping(CApertureList& list, bool reloadMacros)
{
    if (reloadMacros)
        list.LoadIntrinsics();
    list.ClearRenumbering();
}

int CountDxfTargetLayers(const tagDXFLAYERMAP& map)
{
    if (map.Count() == 0)
        return 0;
    int lowest = 0, highest = 0;
    for (const std::vector<int>& targets : map.layers)
        for (int t : targets) {
            lowest = lowest == 0 ? t : std::min(lowest, t);
            highest = std::max(highest, t);
        }
    return lowest == 0 ? 0 : highest - lowest + 1;
}

int FindEmptyLayerRun(const CLayerTable& table, int n)
{
    if (n < 1)
        return -1;
    int run = 0;
    for (int i = 0; i < table.GetCount(); ++i) {
        const CLayer* layer = table.GetLayer(i);
        run = layer && layer->IsEmpty(true) ? run + 1 : 0;
        if (run == n)
            return i - n + 1;
    }
    return -1;
}

namespace {

// Where a layer of the run stands: reserved for a file, then read. Kept by the layer's own
// descriptor, which moves with the layer when a reader inserts layers before it.
struct tagPENDING {
    const ImportFileRecord* record = nullptr;
    int recordIndex = -1;
    bool imported = false;
    bool extra = false;  // a DXF file's further target or a chained layer: read with its first layer
};

std::string Extension(const std::string& name)
{
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return name.substr(dot + 1);
}

std::string WithoutFolderAndExtension(const std::string& name)
{
    std::string bare = SafeBareName(name);
    const std::size_t dot = bare.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        bare.erase(dot);
    return bare;
}

void ReportImportStep(const char* kind, const std::string& path)
{
    const std::string text = std::string("Importing ") + kind + " file: " + path;
    SetPromptText(text.c_str());
    AddLogLine(text, LOG_INFORMATION);
}

class CBatchImport {
public:
    CBatchImport(CLayerTable& table, ImportFileMap& map) : m_table(table), m_map(map) {}

    bool Run()
    {
        bool strip = ProfileGetInt("Import Wizard", "Keep Extensions", 0) == 0;
        const std::string gerberExtension = FirstListItem(GetEnvironment().ExtensionSettings.Lists[kExtGerber]);
        std::string otherExtension;
        int files = 0;
        int layers = 0;
        for (const ImportFileRecord& r : m_map.records) {
            if (!r.selected || r.loadOrder < 0)
                continue;
            if (r.format.kind == kImportGerber) {
                ++files;
                ++layers;
                const std::string ext = Extension(r.name);
                if (strip && !SameNoCase(ext, gerberExtension)) {
                    if (otherExtension.empty())
                        otherExtension = ext;
                    else if (!SameNoCase(ext, otherExtension))
                        strip = false;
                }
            } else if (r.format.kind == kImportDxf && Readable(kImportDxf)) {
                ++files;
                layers += std::max(1, CountDxfTargetLayers(r.format.dxfImport.LayerMap));
                strip = false;
            } else if (r.format.kind == kImportNc || (IsHpgl(r.format.kind) && Readable(kImportHpgl)) ||
                       (r.format.kind == kImportDpf && Readable(kImportDpf))) {
                ++files;
                ++layers;
            } else if (r.format.kind >= kImportHpgl && r.format.kind <= kImportDxf) {
                AddLogLine("Import of this file type is not available: \"" + r.name + "\"", LOG_WARNING);
            }
        }
        if (files == 0)
            return false;

        int first = -1;
        const int active = GetEnvironment().Design().ActiveLayer;
        if (files == 1 && layers == 1 && active >= 0 && active < m_table.GetCount() &&
            m_table.GetLayer(active)->IsEmpty(true))
            first = active;
        else
            first = FindEmptyLayerRun(m_table, layers);
        if (first < 0) {
            int blank = 0;
            for (int i = m_table.GetCount() - 1; i >= 0; --i) {
                const CLayer* layer = m_table.GetLayer(i);
                if (!layer || layer->Type != LT_UNDEFINED || layer->LyrName != "<empty>")
                    break;
                ++blank;
            }
            const int wanted = layers + m_table.GetCount() - blank;
            if (wanted > kMaxLayerCount || !m_table.Grow(wanted)) {
                ShowMessage(48, "Warning", "Layer Table is full.");
                return false;
            }
            first = FindEmptyLayerRun(m_table, layers);
            if (first < 0) {
                ShowMessage(48, "Warning", "Not enough room in Layer Table.");
                return false;
            }
        }

        // Each selected record in load order takes the next layer of the run.
        int next = first;
        for (int order = 0; order < files; ++order)
            for (std::size_t i = 0; i < m_map.records.size(); ++i) {
                const ImportFileRecord& r = m_map.records[i];
                if (!r.selected || r.loadOrder != order ||
                    (r.format.kind != kImportGerber && r.format.kind != kImportNc &&
                     (r.format.kind != kImportDxf || !Readable(kImportDxf)) &&
                     (!IsHpgl(r.format.kind) || !Readable(kImportHpgl)) &&
                     (r.format.kind != kImportDpf || !Readable(kImportDpf))))
                    continue;
                if (next >= m_table.GetCount())
                    break;
                Assign(*m_table.GetLayer(next++), r, static_cast<int>(i), strip);
                // A DXF file's further target layers wait with its first one.
                if (r.format.kind == kImportDxf)
                    for (int extra = CountDxfTargetLayers(r.format.dxfImport.LayerMap); extra > 1 &&
                                                                                     next < m_table.GetCount();
                         --extra) {
                        CLayer& more = *m_table.GetLayer(next++);
                        if (!more.HasStorage())
                            more.Init(false);
                        more.importFormat = CloneReaderFormat(r.format);
                        m_pending[more.importFormat.get()] = tagPENDING{&r, static_cast<int>(i), false, true};
                    }
            }

        AddTimedLogLine("Begin Import File(s)", LOG_INFORMATION);
        if (GetDesignEnv().ImportWarnings != 0)
            AddLogLine("Import message prompts suppressed.\n", LOG_WARNING);
        UndoRecorder().BeginUndoFrame();
        // The readers record nothing themselves: the items of each layer read are recorded once
        // the walk is done, so that undo takes the whole import away and a failed file leaves
        // nothing in the frame.
        const bool recording = UndoRecorder().SetUndoRecording(false);
        bool stopped = false;
        for (int n = first; n < m_table.GetCount() && !stopped; ++n) {
            const tagPENDING* pending = PendingOf(*m_table.GetLayer(n));
            if (!pending || pending->imported || pending->extra)
                continue;
            const int kind = pending->record->format.kind;
            const bool ok = kind == kImportGerber ? ImportGerberWithLists(n)
                            : kind == kImportDxf  ? ImportDxfLayer(n)
                            : IsHpgl(kind)        ? ImportHpglLayer(n)
                            : kind == kImportDpf  ? ImportDpfLayer(n)
                                                  : ImportNcWithToolList(n);
            stopped = !ok;
        }
        if (!stopped && !m_failed)
            AddLogLine("Import Completed Successfully.\n", LOG_INFORMATION);
        else
            NoteImportFailed();
        AddTimedLogLine("End Import File(s)", LOG_INFORMATION);
        UndoRecorder().SetUndoRecording(recording);
        RecordImportedItems();
        UndoRecorder().EndUndoFrame("Import Files");

        CleanUp();
        SetPrompt(nullptr, nullptr);
        return true;
    }

private:
    static bool IsHpgl(int kind) { return kind == kImportHpgl || kind == kImportHpgl2; }
    // The program's reader of a plot or drawing file type; the type is left out without one.
    static const char* ReaderName(int kind)
    {
        return kind == kImportDxf ? "DXF" : IsHpgl(kind) ? "HPGL" : kind == kImportDpf ? "BARCO DPF" : "";
    }
    static bool Readable(int kind) { return FileFormats().FindReader(ReaderName(kind)) != nullptr; }
    // Layer n's file through the named reader, as a read onto that layer.
    bool ReadOnto(int kind, int n, const std::string& path, const CFormatOptions* options, bool shown = false)
    {
        FileProbe request;
        request.path = path;
        request.layer = n;
        request.options = options;
        request.interactive = shown;
        return FileFormats().Import(ReaderName(kind), request, m_table);
    }

    // A plot file onto layer n through its importer: the file must open, a failed read is logged.
    template <class Import>
    bool ImportPlotLayer(int n, const char* kind, Import import)
    {
        CLayer& layer = *m_table.GetLayer(n);
        const ImportFileRecord& r = *PendingOf(layer)->record;
        const std::string path = PathOf(r.name);
        FileRefusal why = FileRefusal::None;
        if (std::FILE* f = OpenRegularFileAtMost(path, kMaxImportFileBytes, &why)) {
            std::fclose(f);
        } else {
            const std::string text = FileRefusalMessage(layer.File, why) + "\n";
            ShowMessage(48, "Warning", text);
            AddLogLine(text, LOG_WARNING);
            m_failed = true;
            return m_map.openingDocument;
        }
        ReportImportStep(kind, layer.File);
        const bool ok = import(layer, path, r);
        MarkImported(layer, LT_UNDEFINED);
        SetPrompt(nullptr, nullptr);
        if (!ok) {
            m_failed = true;
            AddLogLine("Import Failed.\n", LOG_ERROR);
            return m_map.openingDocument;
        }
        return true;
    }

    bool ImportHpglLayer(int n)
    {
        return ImportPlotLayer(n, "HPGL", [this, n](CLayer&, const std::string& path, const ImportFileRecord& r) {
            const TFormatOptions<tagHPGLIN> options(r.format.hpglIn);
            return ReadOnto(kImportHpgl, n, path, &options);
        });
    }

    bool ImportDpfLayer(int n)
    {
        return ImportPlotLayer(n, "BARCO DPF", [this, n](CLayer&, const std::string& path, const ImportFileRecord&) {
            // In the run's undo frame; a file it cannot open is shown, as the run shows its own refusals.
            return ReadOnto(kImportDpf, n, path, nullptr, true);
        });
    }

    bool ImportDxfLayer(int n)
    {
        CLayer& layer = *m_table.GetLayer(n);
        const ImportFileRecord& r = *PendingOf(layer)->record;
        ReportImportStep("DXF", layer.File);
        // The map's lowest target becomes this layer; the others keep their distances.
        tagDXFIMPORT settings = r.format.dxfImport;
        const int span = CountDxfTargetLayers(settings.LayerMap);
        if (span > 0)
            settings.LayerMap.Renumber(n);
        const TFormatOptions<tagDXFIMPORT> options(settings);
        const bool ok = ReadOnto(kImportDxf, n, PathOf(r.name), &options);
        MarkImported(layer, layer.Type);
        layer.modified = 1;
        for (int k = n + 1; k < n + span && k < m_table.GetCount(); ++k) {
            CLayer& target = *m_table.GetLayer(k);
            if (tagPENDING* p = PendingOf(target))
                p->imported = true;
            target.Type = LT_UNDEFINED;
            target.modified = 1;
            target.RecalcExtents();
        }
        if (!ok) {
            m_failed = true;
            AddLogLine("Import Failed.\n", LOG_ERROR);
            return m_map.openingDocument;
        }
        return true;
    }

    void Assign(CLayer& layer, const ImportFileRecord& r, int index, bool strip)
    {
        if (!layer.HasStorage())
            layer.Init(false);
        std::string name = r.name;
        if (r.format.kind != kImportNc && r.format.kind != kImportDxf && strip) {
            const std::size_t dot = name.find_last_of('.');
            if (dot != std::string::npos && dot > 0)
                name.erase(dot);
        }
        layer.File = r.name;
        layer.LyrName = name;
        // The layer keeps the descriptor it is read with.
        layer.importFormat = CloneReaderFormat(r.format);
        m_pending[layer.importFormat.get()] = tagPENDING{&r, index, false};
    }

    tagPENDING* PendingOf(const CLayer& layer)
    {
        if (!layer.importFormat)
            return nullptr;
        auto it = m_pending.find(layer.importFormat.get());
        return it == m_pending.end() ? nullptr : &it->second;
    }

    // The path of a record's file: its bare name in the map's folder (a name from a file never
    // leads elsewhere), found without regard to case when the exact name is missing.
    std::string PathOf(const std::string& name) const
    {
        const std::string bare = SafeBareName(name);
        if (m_map.folder.empty())
            return bare;
        if (std::optional<std::string> found = FindFileNoCase(m_map.folder, bare))
            return *found;
        return m_map.folder + "/" + bare;
    }

    void MarkImported(CLayer& layer, int type)
    {
        if (tagPENDING* p = PendingOf(layer))
            p->imported = true;
        layer.Type = type;
        layer.modified = 1;
    }

    // The reader's result, or kNothingRead for a file left out (logged, the layer emptied).
    static constexpr int kNothingRead = -1;
    int ImportGerberFileIntoLayer(CLayer& layer)
    {
        const std::string path = PathOf(layer.File);
        std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
        if (!source) {
            const std::string text = "Can't open " + layer.File + "\n";
            ShowMessage(48, "Warning", text);
            AddLogLine(text, LOG_WARNING);
            return 0;
        }
        if (layer.IsEmpty(true))
            layer.extents = TRct<int>::Empty();
        const std::string prompt = "Importing " + layer.File;
        SetPromptText(prompt.c_str());
        const ProgressHandle bar = BeginProgress(prompt.c_str());
        int result = 0;
        // A file that fails leaves the design's apertures as they were.
        CApertureList* apertures = m_table.GetApertureList();
        std::unique_ptr<CApertureList> before =
            apertures && !m_map.openingDocument ? std::make_unique<CApertureList>(*apertures) : nullptr;
        {
            // Each file's read starts from a state of its own.
            GerberReaderState state;
            BuildGerberReaderState(state);
            source.reset();
            CGerberLayerReadOptions gerber;
            gerber.progress = [bar](int p) { SetProgressPos(bar, p); };
            gerber.state = &state;
            gerber.callerCleansUp = true;
            FileProbe request;
            request.path = path;
            request.layer = IndexOfLayer(m_table, layer);
            request.options = &gerber;
            FileFormats().Import(kGerberLayerReader, request, m_table, OpenRefusal::Reader);
            DestroyGerberReaderState(state);
            if (gerber.thrown)
                std::rethrow_exception(gerber.thrown);
            result = gerber.result;
            // A cut file (the reader said so) is not taken in part; one that ends before any item
            // (an aperture macro library read as Gerber) is no layer.
            if (result == 1 && !gerber.sawEndCode && !m_map.openingDocument)
                result = layer.IsEmpty(true) ? kNothingRead : 0;
        }
        if (result != 1 && before)
            apertures->CopyFrom(*before);
        if (result == kNothingRead) {
            AddLogLine("No items were read from " + layer.File + ".", LOG_WARNING);
            layer.Clear(false);
        }
        EndProgress(bar);
        SetPrompt(nullptr, nullptr);
        layer.modified = 1;
        if (layer.extents.IsEmptyValue())
            layer.extents = TRct<int>(0, 0, 0, 0);
        else if (result == 1 && layer.Type == LT_NC)
            layer.Type = LT_UNDEFINED;
        return result;
    }

    bool ImportGerberWithLists(int n)
    {
        CLayer& layer = *m_table.GetLayer(n);
        const tagPENDING first = *PendingOf(layer);
        const ImportFileRecord& r = *first.record;
        if (r.format.dialect == kDialectRS274D) {
            const int list = r.assignedList;
            if (list >= 0 && list < static_cast<int>(m_map.records.size())) {
                const ImportFileRecord& apList = m_map.records[static_cast<std::size_t>(list)];
                ReportImportStep("Aperture", apList.name);
                int count = 0;
                CApertureList* apertures = m_table.GetApertureList();
                if (!apertures ||
                    ReadApertureListInto(*apertures, PathOf(apList.name), apList.format.dialect, kApListPathAsGiven,
                                         &count) != 1) {
                    AddLogLine("Import Failed.\n", LOG_ERROR);
                    return false;
                }
                AddLogLine(std::to_string(count) + " apertures imported.\n", LOG_INFORMATION);
            }
            for (int k = n; k < m_table.GetCount(); ++k) {
                CLayer& other = *m_table.GetLayer(k);
                const tagPENDING* p = PendingOf(other);
                if (!p || p->imported || p->extra || p->record->format.kind != kImportGerber ||
                    p->record->format.dialect != kDialectRS274D || p->record->assignedList != r.assignedList)
                    continue;
                ReportImportStep("basic Gerber", other.File);
                const int read = ImportGerberFileIntoLayer(other);
                if (read == kNothingRead)
                    continue;
                if (read != 1 && !m_map.openingDocument) {
                    AddLogLine("Import Failed.\n", LOG_ERROR);
                    return false;
                }
                MarkImported(other, other.Type);
            }
            // Left out itself, the layer goes back to unused at the clean-up.
            if (!layer.IsEmpty(true) || PendingOf(layer)->imported)
                MarkImported(layer, layer.Type);
            return true;
        }
        if (CApertureList* apertures = m_table.GetApertureList())
            ResetApertureBookkeeping(*apertures, true);
        ReportImportStep("extended Gerber", layer.File);
        const int read = ImportGerberFileIntoLayer(layer);
        if (read == kNothingRead)
            return true;
        if (read != 1) {
            if (!m_map.openingDocument) {
                AddLogLine("Import Failed.\n", LOG_ERROR);
                return false;
            }
            MarkImported(layer, layer.Type);
            return true;
        }
        if (!ImportChainedGerber(n, first))
            return false;
        MarkImported(layer, layer.Type);
        return true;
    }

    // The files that a read named to follow it (a FIRE9000 header's NEXT): each waits on a layer
    // of the first one's composite group and is read there in turn, and may name a further one.
    bool ImportChainedGerber(int n, const tagPENDING& first)
    {
        CLayer& layer = *m_table.GetLayer(n);
        std::vector<std::string> chain{SafeBareName(layer.File)};
        for (int k = n + 1; k < m_table.GetCount(); ++k) {
            CLayer& next = *m_table.GetLayer(k);
            if (next.Type != LT_COMPOSITE || next.Key != layer.Key)
                break;
            // The file's own polarity levels come between.
            if (!(next.importFlags & kLayerChained))
                continue;
            next.importFlags &= ~kLayerChained;
            if (!next.importFormat || PendingOf(next))
                next.importFormat = CloneReaderFormat(next.importFormat ? *next.importFormat : first.record->format);
            // Read here and not by the walk; not read, it goes at the clean-up.
            m_pending[next.importFormat.get()] = tagPENDING{first.record, first.recordIndex, false, true};
            const std::string name = SafeBareName(next.File);
            if (std::any_of(chain.begin(), chain.end(), [&](const std::string& c) { return SameNoCase(c, name); })) {
                // A chain that comes back to one of its files would never end.
                AddLogLine("Chained file " + name + " was read before in this chain; the chain ends there.\n",
                           LOG_WARNING);
                break;
            }
            chain.push_back(name);
            ReportImportStep("chained Gerber", next.File);
            const int read = ImportGerberFileIntoLayer(next);
            if (read == kNothingRead)
                continue;
            if (read != 1 && !m_map.openingDocument) {
                AddLogLine("Import Failed.\n", LOG_ERROR);
                return false;
            }
            MarkImported(next, next.Type);
        }
        return true;
    }

    // The tool list of a record read into a table named after its file; null (logged) when the
    // list gave no tool.
    CNCToolTable* ImportToolListFile(int index)
    {
        if (auto it = m_toolTables.find(index); it != m_toolTables.end())
            return it->second;
        const ImportFileRecord& list = m_map.records[static_cast<std::size_t>(index)];
        ReportImportStep("Tool List", list.name);
        const std::vector<tagTOOLCONVERTER>& converters = ToolListConverters();
        if (list.format.dialect < 0 || list.format.dialect >= static_cast<int>(converters.size())) {
            AddLogLine("Tool List Import Failed.\n", LOG_ERROR);
            return nullptr;
        }
        // Into a new table named after the list; the reader logs a list that gave no tool.
        CNcToolListReadOptions options;
        options.converter = (std::filesystem::path(ToolConverterFolder()) /
                             converters[static_cast<std::size_t>(list.format.dialect)].file)
                                .string();
        options.newTableName = WithoutFolderAndExtension(list.name);
        options.mergeWithoutAsking = true;
        options.quiet = GetDesignEnv().ImportWarnings != 0;
        FileProbe request;
        request.path = PathOf(list.name);
        request.options = &options;
        CNCToolTable* tools = FileFormats().Import("NC Tool List", request, m_table, OpenRefusal::Reader)
            ? m_table.FindNCToolTable(options.table.c_str())
            : nullptr;
        if (!tools)
            return nullptr;
        AddLogLine(std::to_string(options.count) + " tools imported into table " + options.table + ".\n",
                   LOG_INFORMATION);
        m_toolTables[index] = tools;
        return tools;
    }

    bool ImportNcWithToolList(int n)
    {
        CLayer& layer = *m_table.GetLayer(n);
        const ImportFileRecord& r = *PendingOf(layer)->record;
        const int list = r.assignedList;
        if (list >= 0 && list < static_cast<int>(m_map.records.size()) &&
            m_map.records[static_cast<std::size_t>(list)].format.kind == kImportToolList) {
            CNCToolTable* tools = ImportToolListFile(list);
            if (!tools) {
                m_failed = true;
                return false;
            }
            for (int k = n; k < m_table.GetCount(); ++k) {
                CLayer& other = *m_table.GetLayer(k);
                const tagPENDING* p = PendingOf(other);
                if (!p || p->imported || p->extra || p->record->format.kind != kImportNc ||
                    p->record->assignedList != list)
                    continue;
                if (!ImportNcFileIntoLayer(k, tools, false))
                    return false;
            }
            return true;
        }
        std::string name = WithoutFolderAndExtension(layer.File);
        name = m_table.MakeUniqueToolTableName(name.c_str());
        return ImportNcFileIntoLayer(n, m_table.NewNCToolTable(name.c_str(), 0), true);
    }

    // The NC file of layer n read with the tool table; a table made for this file alone goes
    // again when the read fails.
    bool ImportNcFileIntoLayer(int n, CNCToolTable* tools, bool ownTable)
    {
        CLayer& layer = *m_table.GetLayer(n);
        ReportImportStep("Drill", layer.File);
        CNcLayerReadOptions nc;
        nc.format = layer.importFormat.get();
        nc.toolTable = tools;
        nc.batch = true;
        nc.callerCleansUp = true;
        FileProbe request;
        request.path = PathOf(layer.File);
        request.layer = n;
        request.options = &nc;
        FileFormats().Import(kNcLayerReader, request, m_table, OpenRefusal::Reader);
        if (nc.thrown)
            std::rethrow_exception(nc.thrown);
        const bool read = nc.read;
        SetPrompt(nullptr, nullptr);
        // A program without a single hole or path (a CAD's empty NPTH file) is left out with a
        // warning, and the walk goes on to the job's other files.
        if (read && layer.IsEmpty(true)) {
            AddLogLine("No items were read from " + layer.File + ".", LOG_WARNING);
            layer.Clear(false);
            if (tools && ownTable)
                m_table.DeleteNCToolTable(tools);
            return true;
        }
        if (!read) {
            // A read that stopped part way leaves nothing of its file: the layer goes back to
            // unused with the rest that were not read, and its new tool table goes too.
            AddLogLine("Import Failed.\n", LOG_ERROR);
            layer.Clear(false);
            if (tools && ownTable)
                m_table.DeleteNCToolTable(tools);
            m_failed = true;
            return m_map.openingDocument;
        }
        MarkImported(layer, LT_NC);
        return true;
    }

    void RecordImportedItems()
    {
        IUndoRecorder& undo = UndoRecorder();
        for (int n = 0; n < m_table.GetCount(); ++n) {
            CLayer* l = m_table.GetLayer(n);
            const tagPENDING* state = l ? PendingOf(*l) : nullptr;
            if (!state || !state->imported || !l->HasStorage() || !undo.RecordsAddedItems())
                continue;
            for (int64_t i = 0; i < l->GetSlotCount(); ++i)
                if (CItemSlot* s = l->GetSlot(i); s && s->HasLiveItem())
                    undo.AddUndoRecord(UNDO_ITEM_ADDED, l, s, nullptr);
        }
    }

    // Layers reserved but never read go back to unused; a composite layer left without a
    // neighbour of its group becomes undefined.
    void CleanUp()
    {
        for (int n = 0; n < m_table.GetCount(); ++n) {
            CLayer* l = m_table.GetLayer(n);
            const tagPENDING* state = l ? PendingOf(*l) : nullptr;
            // A chained layer whose turn never came waits no longer either.
            const bool chained = l && (l->importFlags & kLayerChained);
            if (chained)
                l->importFlags &= ~kLayerChained;
            if ((state && !state->imported) || chained) {
                l->Clear(false);
                l->File.clear();
                l->LyrName.clear();
                l->importFormat.reset();
                // A composite that a read began (a chain's first layer) is none once emptied.
                if (l->Type == LT_COMPOSITE) {
                    l->Type = LT_UNDEFINED;
                    l->Key = -1;
                }
            }
        }
        const int count = m_table.GetCount();
        for (int i = 0; i < count; ++i) {
            CLayer* layer = m_table.GetLayer(i);
            if (!layer || layer->Type != LT_COMPOSITE)
                continue;
            auto sameGroup = [&](int k) {
                const CLayer* other = k >= 0 && k < count ? m_table.GetLayer(k) : nullptr;
                return other && other->Type == LT_COMPOSITE && other->Key == layer->Key;
            };
            const bool paired = sameGroup(i + 1) || sameGroup(i - 1);
            if (!paired) {
                layer->Type = LT_UNDEFINED;
                layer->Key = -1;
            }
        }
        if (CApertureList* list = m_table.GetApertureList()) {
            list->UpdateLastDCode();
            list->CountCustomAps(true);
        }
        m_table.ConvertCustomsToIntrinsics();
        m_table.CorrectCustomApertureOrigins(false);
        m_table.RenumberLayers();
        m_table.RefreshAllLayers(true);
    }

    CLayerTable& m_table;
    ImportFileMap& m_map;
    std::map<const tagFILEFORMAT*, tagPENDING> m_pending;
    std::map<int, CNCToolTable*> m_toolTables;  // by tool-list record
    bool m_failed = false;  // a file was passed over
};

}  // namespace

bool RunBatchImport(CLayerTable& table, ImportFileMap& map)
{
    CBatchImport run(table, map);
    return run.Run();
}
