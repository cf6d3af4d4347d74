// The NC export driver: the output path, the item walk, tool patterns and their repeats,
// renumbering, operator messages and stops, mill-path segments and the file.
#include "io/nc/NcExport.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <string_view>

#include "apertures/CustomAp.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/gerber/DataCode.h"
#include "io/gerber/FileFormat.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/MillRout.h"
#include "nc/NcOptimize.h"
#include "io/nc/NcPatterns.h"
#include "io/nc/NcWriters.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// Direction from c to p in radians, in the range of atan2. The double cast comes before the
// subtraction, so points far apart can't overflow int.
double Angle(const TPt<int>& c, const TPt<int>& p)
{
    return std::atan2(static_cast<double>(p.y) - c.y, static_cast<double>(p.x) - c.x);
}

// The arc's sweep in degrees (0-360], in its direction.
double SweepDegrees(const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool cw)
{
    // From 0 degrees to 90 this is 90 counter-clockwise; clockwise it turns into -90 and the loop
    // below makes it 270.
    double a = (Angle(c, e) - Angle(c, s)) * 180 / std::numbers::pi;
    if (cw)
        a = -a;
    // Coinciding start and end directions give 0 here, which becomes 360: a closed arc counts as a
    // full turn, not as nothing.
    while (a <= 1e-9)
        a += 360;
    while (a > 360)
        a -= 360;
    return a;
}

// The point halfway along the arc, at the radius of the start point. From (100,0) to (-100,0)
// around (0,0) the sweep is 180 either way: the midpoint is (0,100) counter-clockwise and (0,-100)
// clockwise.
TPt<int> ArcMid(const TPt<int>& s, const TPt<int>& c, const TPt<int>& e, bool cw)
{
    const double r = std::hypot(double(s.x) - c.x, double(s.y) - c.y);
    const double a = Angle(c, s) + (cw ? -1 : 1) * SweepDegrees(s, c, e, cw) / 2 * std::numbers::pi / 180;
    return TPt<int>(static_cast<int>(std::lround(c.x + r * std::cos(a))),
                    static_cast<int>(std::lround(c.y + r * std::sin(a))));
}

// An empty name, "." and ".." would lead to a folder instead of a file in it.
bool BareNameOk(const std::string& n) { return !n.empty() && n != "." && n != ".."; }

}  // namespace

// ---------------------------------------------------------------------------------------
// output path and the entry points

std::string NcOutputPath(const CLayer& layer, const tagNCEXPORTOPTIONS& options)
{
    return NcOutputPath(layer.File, layer.GetNumber(), options);
}

// The last component of the name is kept, with slash, backslash and colon all taken as separators:
// "C:\job\top.drl" with the folder "out" becomes "out/top.drl". A name that ends in a separator
// leaves nothing, and layer 0 is then written as "layer1.drl".
std::string NcOutputPath(const std::string& fileName, int layerNumber, const tagNCEXPORTOPTIONS& options)
{
    std::string name = fileName;
    const std::size_t sep = name.find_last_of("/\\:");
    if (sep != std::string::npos)
        name.erase(0, sep + 1);
    if (!BareNameOk(name))
        name = "layer" + std::to_string(layerNumber + 1) + ".drl";
    // This return also makes sure that folder.back() below is never called on an empty string.
    if (options.folder.empty())
        return name;
    std::string folder = options.folder;
    if (folder.back() != '/')
        folder += '/';
    return folder + name;
}

// False means that the dialect has no writer. Run assigns the text as its last step, so an export
// that throws leaves the caller's string as it was.
bool ExportNCLayerText(const tagFILEFORMAT& format, CLayer& layer, const tagNCEXPORTOPTIONS& options, std::string& text)
{
    std::unique_ptr<CExportNC> writer = MakeNcWriter(format.dialect, options);
    if (!writer)
        return false;
    writer->Run(layer, format, text);
    return true;
}

// The reference can be written through. Run takes the output origin from here, and the macro
// export its options and file name.
tagNCEXPORTSETTINGS& NcExportSettings()
{
    static CSessionValue<tagNCEXPORTSETTINGS> settings(SessionTier::Domain, "nc.exportSettings");
    return *settings;
}

namespace {

// An order entry holds a slot index that may no longer fit the work layer, so range, live item and
// type are tested before the cast. Null means that the entry is to be passed over.
CDbInstance* LiveInstanceAt(CLayer& work, int64_t index)
{
    if (index < 0 || index >= work.GetSlotCount())
        return nullptr;
    CItemSlot* slot = work.GetSlot(index);
    if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_INSTANCE)
        return nullptr;
    return static_cast<CDbInstance*>(slot->item);
}

}  // namespace

// Entries with an order number come first, sorted by it; those without follow in slot order.
// Orders 3, -1 and 1 in slots 0, 1 and 2 give the slots 2, 0, 1. The counting passes, the progress
// total and the writing all walk this list, so they must agree on it.
std::vector<tagNCWALKENTRY> NcExportOrder(CLayer& layer, bool withInstances)
{
    std::vector<tagNCWALKENTRY> ordered, unordered;
    if (layer.HasStorage())
        for (int64_t k = 0, n = layer.GetSlotCount(); k < n; ++k) {
            CItemSlot* slot = layer.GetSlot(k);
            if (!slot || !slot->HasLiveItem() || !slot->item->IsNC())
                continue;
            const int order = layer.GetNCOrder(*slot->item);
            (order >= 0 ? ordered : unordered).push_back({slot->item, order, slot->item->GetTool()});
        }
    // The instances of the work layer: an order entry holds the instance's slot there, its place in
    // the walk (the sequence that the NC items' order numbers count too) and the tool of its run.
    CLayerTable* owner = layer.GetOwner();
    // The exported layer can be the work layer itself; its instances are then left out.
    CLayer* work = owner ? owner->GetWorkLayer() : nullptr;
    if (withInstances && work && work != &layer && work->HasStorage()) {
        // Marks the work layer's slots that an order entry names, so that the second loop doesn't
        // add the same instance again.
        std::vector<bool> listed(static_cast<std::size_t>(work->GetSlotCount()), false);
        for (const tagNCOrder& e : layer.NCOrderList()) {
            CDbInstance* instance = LiveInstanceAt(*work, e.itemIndex);
            if (!instance)
                continue;
            listed[static_cast<std::size_t>(e.itemIndex)] = true;
            // An instance may have several entries, one for each tool run, and all are kept. A
            // negative sequence is raised to 0, since a negative order stands for "not ordered" in
            // the walk; a negative tool becomes -1, which means all tools.
            ordered.push_back({instance, std::max(e.sequence, 0), e.order < 0 ? -1 : e.order});
        }
        for (int64_t k = 0, n = work->GetSlotCount(); k < n; ++k) {
            CDbInstance* instance = LiveInstanceAt(*work, k);
            const CBlock* block = instance ? instance->GetInstanceBlock() : nullptr;
            // An instance without an order entry is added for all tools, provided its block has NC
            // items for this layer.
            if (block && !listed[static_cast<std::size_t>(k)] && block->HasNCItem(layer.GetNumber(), 0, -1, -1))
                unordered.push_back({instance, -1, -1});
        }
    }
    // Items were put before instances, so a stable sort keeps ties in that order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const tagNCWALKENTRY& a, const tagNCWALKENTRY& b) { return a.order < b.order; });
    ordered.insert(ordered.end(), unordered.begin(), unordered.end());
    return ordered;
}

// One entry without an order number is enough to make the order out of date; a layer with no
// entries is up to date.
bool NcOrderOutOfDate(CLayer& layer)
{
    for (const tagNCWALKENTRY& e : NcExportOrder(layer))
        if (e.order < 0)
            return true;
    return false;
}

namespace {

// What a layer run leaves behind whatever way it ends: the abort check, the busy state and the
// prompt.
struct tagEXPORTSCOPE {
    tagEXPORTSCOPE()
    {
        SetPrompt("Export NC", "working...");
        SetBusy(true, true);
        BeginAbortCheck(true);
    }
    // Undone in the reverse order of the constructor, also when an exception leaves the run.
    ~tagEXPORTSCOPE()
    {
        EndAbortCheck();
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    // A copy would end the abort check and the busy state a second time.
    tagEXPORTSCOPE(const tagEXPORTSCOPE&) = delete;
    tagEXPORTSCOPE& operator=(const tagEXPORTSCOPE&) = delete;
};

bool MacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// Message-box style word: Yes/No with the warning icon.
constexpr unsigned kStyleYesNoWarning = 4 | 48;

// A null layer gives false, so the result of GetLayer can be passed straight in.
bool ExportableNCLayer(const CLayer* layer)
{
    return layer && layer->exportMark && layer->IsNCLayer() && !layer->IsEmpty(true);
}

}  // namespace

bool ExportNCLayer(const tagFILEFORMAT& format, CLayer& layer, const tagNCEXPORTOPTIONS& options, bool askOrder)
{
    return ExportNCLayerTo(format, layer, options, askOrder, NcOutputPath(layer, options));
}

// The result tells whether a list export may go on, not whether a file was written: a declined
// question and a dialect without a writer give true, a failed run or a failed write gives false.
bool ExportNCLayerTo(const tagFILEFORMAT& format, CLayer& layer, const tagNCEXPORTOPTIONS& options, bool askOrder,
                     const std::string& path)
{
    MacroLibrary().SetStatus(0);
    // Asked before the scope below is entered, so the busy state isn't on while the message box
    // waits. A running macro is not asked and exports in the order there is.
    if (askOrder && !MacroRunning() && NcOrderOutOfDate(layer)) {
        const std::string text = "Changes have been made which may affect export order.\nNC Optimization should be "
                                 "run to make changes effective.\n\nProceed with Layer " +
            std::to_string(layer.GetNumber() + 1) + " export?";
        if (ShowMessage(kStyleYesNoWarning, "Confirm", text) != IdYes)
            return true;
    }
    std::string text;
    tagEXPORTSCOPE scope;
    try {
        if (!ExportNCLayerText(format, layer, options, text))
            return true;  // a dialect without a writer writes nothing
    } catch (...) {
        // The aborts that the run throws, such as for a panel that is too large or a missing free
        // tool number, end here too. No file has been touched yet, because writing starts after
        // the text is complete.
        ReportNcOperationException("NC export");
        return false;
    }
    // The character code is changed before the file takes its place.
    if (format.characterSet == kCharsetEbcdic || format.characterSet == kCharsetEia) {
        std::string translated;
        translated.reserve(text.size());
        // Carriage returns are dropped while the text is still ASCII, since after the translation
        // this test would no longer find them.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] != '\r')
                translated += text[i];
        // Translated in place, byte for byte, so the length stays the same.
        TranslateDataCode(translated.data(), static_cast<std::ptrdiff_t>(translated.size()), kCharsetAscii,
                          format.characterSet);
        text = std::move(translated);
    }
    std::string error;
    if (!WriteFileAtomically(path, text, &error)) {
        ReportError("Can't open " + path, -3);
        AddLogLine("Can't write " + path + ": " + error, LOG_WARNING);
        return false;
    }
    return true;
}

namespace {

// The layers of the list that are written: NC layers with items, in the order given.
std::vector<int> WrittenNCLayers(const CLayerTable& design, const std::vector<int>& layers)
{
    // The export mark plays no part here, unlike in ExportableNCLayer: a caller's explicit list
    // may name unmarked layers. A number given twice stays in the list twice.
    std::vector<int> written;
    for (int n : layers)
        if (const CLayer* layer = design.GetLayer(n); layer && layer->IsNCLayer() && !layer->IsEmpty(true))
            written.push_back(n);
    return written;
}

// The question before existing files are replaced, for the layers in turn: No takes the layer out
// of the list. False on Cancel.
bool ConfirmNCOverwritesOf(const CLayerTable& design, const tagNCEXPORTOPTIONS& options, std::vector<int>& layers)
{
    // The iterator moves on just when the layer stays; erase already returns the following one.
    for (auto it = layers.begin(); it != layers.end();) {
        const std::string path = NcOutputPath(*design.GetLayer(*it), options);
        if (!FileExists(path)) {
            ++it;
            continue;
        }
        switch (AskYesToAll("Replace existing \"" + path + "\"?")) {
        // The layers not yet asked about stay in the list and are replaced without a question.
        case YesToAllAll:
            return true;
        case YesToAllCancel:
            // Layers declined before the Cancel are already gone from the list at this point.
            return false;
        case YesToAllYes:
            ++it;
            break;
        default:
            it = layers.erase(it);
            break;
        }
    }
    return true;
}

std::vector<int> MarkedNCLayers(const CLayerTable& design)
{
    std::vector<int> marked;
    for (int n = 0; n < design.GetCount(); ++n)
        if (ExportableNCLayer(design.GetLayer(n)))
            marked.push_back(n);
    return marked;
}

}  // namespace

bool ConfirmNCOverwrites(CLayerTable& design, const tagNCEXPORTOPTIONS& options)
{
    std::vector<int> marked = MarkedNCLayers(design);
    // The list as it was before the questions; what is missing from the other one afterwards was
    // answered with No.
    const std::vector<int> asked = marked;
    const bool goOn = ConfirmNCOverwritesOf(design, options, marked);
    // A declined layer loses its export mark, so a later export of the marked layers passes it
    // over. This also happens for the layers declined before a Cancel.
    for (int n : asked)
        if (std::find(marked.begin(), marked.end(), n) == marked.end())
            design.GetLayer(n)->exportMark = 0;
    return goOn;
}

// Writes the layers one after another and stops at the first that fails; files written before it
// stay. An empty fileName lets each layer use its own file name, a given one takes its place.
bool ExportNCLayerList(const CLayerTable& design, const tagFILEFORMAT& format, const tagNCEXPORTOPTIONS& options,
                       const std::vector<int>& layers, bool confirm, const std::string& fileName)
{
    std::vector<int> written = WrittenNCLayers(design, layers);
    if (confirm && !ConfirmNCOverwritesOf(design, options, written))
        return false;
    for (int n : written) {
        CLayer& layer = *design.GetLayer(n);
        const std::string path = NcOutputPath(fileName.empty() ? layer.File : fileName, n, options);
        if (!ExportNCLayerTo(format, layer, options, true, path))
            return false;
    }
    return true;
}

bool ExportNCLayers(CLayerTable& design, const tagFILEFORMAT& format, const tagNCEXPORTOPTIONS& options)
{
    return ExportNCLayerList(design, format, options, MarkedNCLayers(design), true);
}

// Passes the list export, for this one layer, as the writer to the overload below, which does the
// checks and the ordering.
bool ExportNCLayerFromMacro(CLayerTable& design, int layerNumber)
{
    return ExportNCLayerFromMacro(design, layerNumber, [&design](const CNcExportRequest& request, int layer) {
        return ExportNCLayerList(design, *request.format, request.options, {layer}, request.confirm,
                                 request.fileName);
    });
}

// Prepares a request from the session settings and hands it to the callback. The callback isn't
// called for an invalid layer number or a layer that is not an NC layer; the result is false then.
bool ExportNCLayerFromMacro(CLayerTable& design, int layerNumber,
                            const std::function<bool(const CNcExportRequest&, int layer)>& write)
{
    if (!design.IsValidLayer(layerNumber, false))
        return false;
    CLayer* layer = design.GetLayer(layerNumber);
    if (!layer || !layer->IsNCLayer())
        return false;
    const tagNCEXPORTSETTINGS& settings = NcExportSettings();
    // A copy, so switching off the park command and the compensation table for this export leaves
    // the stored settings alone.
    tagNCEXPORTOPTIONS options = settings.macroOptions;
    options.parkCommand = false;
    options.exportCompensationTable = false;
    // The layer is put in order first unless the settings ask for none: the design keeps that
    // order, as the optimizer's own command leaves it.
    const tagNC_INFO& order = GetDesignEnv().NcInfo;
    // Has to run before the callback, because the export walks the layer by the order numbers it
    // finds.
    if (order.SortType != kNcSortNone)
        OptimizeNCLayer(*layer, order);
    CNcExportRequest request;
    request.format = &EnvFormats().Output(kFormatKindDrill);
    request.options = options;
    // A macro export replaces an existing file without asking.
    request.confirm = false;
    request.fileName = settings.macroFileName;
    return write(request, layerNumber);
}

// ---------------------------------------------------------------------------------------
// the run

CExportNC::CExportNC(const tagNCEXPORTOPTIONS& options) : m_options(options) {}

CExportNC::~CExportNC() = default;

// Collects the program in m_out. The order of the steps matters: the hits are counted first
// because MapToolZero passes over tools without hits, and the tool map is built before the header
// and the items are written. The format and the layer are kept as plain pointers and must outlive
// the run.
void CExportNC::Run(CLayer& layer, const tagFILEFORMAT& format, std::string& text)
{
    m_format = &format;
    m_layer = &layer;
    m_table = layer.GetNCToolTable();
    m_digits = format.integerDigits + format.decimalDigits;
    // 0 stands for drill and mill data, 1 for drill data alone and 2 for a run without drill data.
    // The same value goes to the hit count, the block copies and Exports, so what is counted
    // matches what is written.
    m_what = m_options.drillData && m_options.millData ? 0 : !m_options.drillData ? 2 : 1;
    m_out.clear();
    const TPt<int> origin = NcExportSettings().outputOrigin;
    m_outputOffset = TPt<long long>(origin.x, origin.y);
    m_started = false;
    m_patternTools.clear();
    m_last = TPt<long long>(-1, -1);

    // The layer's virtual panel, when it is in use: rows, columns and a step.
    m_stepRepeat = false;
    if (const tagPANEL* panel = GetLayerVirtualPanel(layer)) {
        const tagPANEL& p = *panel;
        // One position, or a panel without any offset, is no panel. The product is taken in 64
        // bits because rows and columns come from the design.
        const bool inUse =
            static_cast<long long>(p.Rows) * p.Columns > 1 && (p.ImageOffsetX != 0 || p.ImageOffsetY != 0);
        if (inUse && p.Rows >= 1 && p.Columns >= 1) {
            m_rows = p.Rows, m_columns = p.Columns, m_stepX = p.ImageOffsetX, m_stepY = p.ImageOffsetY;
            // A single row needs a step in X and a single column a step in Y: one row of three
            // columns with an X step of 0 is not repeated, whatever its Y step.
            m_stepRepeat = (m_rows > 1 || m_stepX != 0) && (m_columns > 1 || m_stepY != 0);
            // Every position is a line of its own: a panel from a file must not make a program
            // of millions of lines.
            if (m_stepRepeat && static_cast<long long>(m_rows) * m_columns > kNcMaxPanelPositions) {
                const std::string text = "Step and repeat of " + std::to_string(m_rows) + " rows and " +
                    std::to_string(m_columns) + " columns has more than " + std::to_string(kNcMaxPanelPositions) +
                    " positions, export stopped.";
                throw CCommandAbortException(text.c_str());
            }
        }
    }

    if (m_table) {
        m_table->CountToolHitsOnLayer(layer, m_what);
        // The blocks' items are hits of the layer's tools too: the tool table lists their tools.
        for (const tagNCWALKENTRY& e : NcExportOrder(layer))
            if (e.item->GetType() == ITEM_INSTANCE && Exports(e)) {
                // The block's items are copied to a temporary layer just to be counted, once for
                // each placement: a block with 10 hits of a tool placed 4 times adds 40. An entry
                // for one tool copies that tool's items alone.
                CLayer temp(LF_TEMPORARY, layer.GetOwner(), 0);
                temp.Init(false);
                static_cast<const CDbInstance*>(e.item)->CopyNCItems(layer.GetNumber(), &temp, m_what, e.tool);
                for (int64_t k = 0, n = temp.GetSlotCount(); k < n; ++k)
                    if (CItemSlot* slot = temp.GetSlot(k); slot && slot->HasLiveItem() && slot->item->IsNC())
                        m_table->AddHit(slot->item->GetTool());
            }
    }
    BuildToolMap();
    // Ends the progress display on return and on an exception alike. It holds a reference to
    // m_progress, which is assigned in the initializer.
    struct tagPROGRESS {
        std::intptr_t& handle;
        ~tagPROGRESS() { EndProgress(handle); }
    } progress{m_progress = BeginProgress("Export NC...")};
    m_written = 0;
    m_shown = 0;
    m_count = 0;
    m_polls = 0;
    m_inBlock = false;
    // This total is the 100 percent of WriteEntry and is counted with the same test that
    // WriteItems uses.
    for (const tagNCWALKENTRY& e : NcExportOrder(layer))
        m_count += Exports(e) ? 1 : 0;
    WriteHeader();
    WriteItems(layer);
    WriteTrailer();
    text = std::move(m_out);
    m_out.clear();
}

// With renumbering, tools with a positive export order get consecutive numbers from the start
// number. Tools 5 and 2 in that order, starting at 1, give 5 -> 1, while tool 2 keeps its number
// and needs no entry.
void CExportNC::BuildToolMap()
{
    m_map.clear();
    if (!m_table)
        return;
    // Without renumbering the map holds nothing but the replacements for numbers out of range.
    if (!m_options.renumberTools) {
        MapToolZero();
        return;
    }
    std::vector<CNCTool*> order;
    for (int i = 0; i < m_table->GetToolCount(); ++i)
        if (m_table->GetToolAt(i)->exportOrder > 0)
            order.push_back(m_table->GetToolAt(i));
    std::stable_sort(order.begin(), order.end(),
                     [](const CNCTool* a, const CNCTool* b) { return a->exportOrder < b->exportOrder; });
    int counter = m_options.startNumber;
    for (const CNCTool* t : order) {
        if (t->number != counter)
            m_map.emplace_back(t->number, counter);
        // Counted on for a tool that keeps its number too, since that number is used up.
        ++counter;
    }
    MapToolZero();
}

// A file's T0 unloads the tool, and a number above the dialect's highest loses its size: such a
// tool with hits is written under the lowest number in range that no other tool is written
// under; when none is free the export stops.
void CExportNC::MapToolZero()
{
    // The range depends on the dialect, so the same layer may need replacements in one format and
    // none in another.
    const int highest = HighestToolNumber();
    const int count = m_table->GetToolCount();
    for (int i = 0; i < count; ++i) {
        const CNCTool* t = m_table->GetToolAt(i);
        const int written = MapTool(t->number);
        // The test is on the number after renumbering. Pattern tools and tools without hits keep
        // whatever number they have.
        if (t->isPatternTool || t->hitCount == 0 || (written >= 1 && written <= highest))
            continue;
        int free = 0;
        // With tools 1 and 2 in use, tool 0 is written as tool 3. MapTool already sees the
        // replacements made earlier in this loop, so two replaced tools can't get the same number.
        for (int n = 1; n <= highest && free == 0; ++n) {
            bool taken = false;
            for (int k = 0; k < count && !taken; ++k) {
                const CNCTool* o = m_table->GetToolAt(k);
                // A tool without hits blocks its number just when unused tools are exported as
                // well.
                taken = (o->hitCount > 0 || m_options.exportUnusedTools) && MapTool(o->number) == n;
            }
            if (!taken)
                free = n;
        }
        if (free == 0) {
            const std::string text = "Layer " + std::to_string(m_layer->GetNumber() + 1) + ": tool " +
                std::to_string(t->number) + " has no free tool number from 1 to " + std::to_string(highest) +
                " in this format; export stopped.";
            throw CCommandAbortException(text.c_str());
        }
        // A tool that renumbering has mapped already is changed in place: MapTool returns the
        // first match, so a second entry for it would have no effect.
        auto at = std::find_if(m_map.begin(), m_map.end(), [&](const auto& e) { return e.first == t->number; });
        if (at != m_map.end())
            at->second = free;
        else
            m_map.emplace_back(t->number, free);
        AddLogLine("Tool " + std::to_string(t->number) + " written as tool " + std::to_string(free) + ".", LOG_WARNING);
    }
}

// The number to write for a tool; one without an entry is written as it is.
int CExportNC::MapTool(int number) const
{
    for (const auto& [from, to] : m_map)
        if (from == number)
            return to;
    return number;
}

// The way back from a written number to the layer's tool. A number that no entry writes is
// returned unchanged.
int CExportNC::UnmapTool(int number) const
{
    for (const auto& [from, to] : m_map)
        if (to == number)
            return from;
    return number;
}

// Null when the layer has no tool table, so callers test the result before using it.
CNCTool* CExportNC::Tool(int number) const { return m_table ? m_table->FindTool(number) : nullptr; }

namespace {

const CDbInstance* AsInstance(const tagNCWALKENTRY& e)
{
    return e.item->GetType() == ITEM_INSTANCE ? static_cast<const CDbInstance*>(e.item) : nullptr;
}

// Where a unit stands: a hit's location, or the origin by which an instance places its block's
// items.
TPt<int> UnitLocation(const tagNCWALKENTRY& e)
{
    const CDbInstance* instance = AsInstance(e);
    return instance ? instance->GetTransform().GetOrigin() : e.item->GetLocation();
}

}  // namespace

// The one test of whether an entry belongs to the run, used for the total, for the walk and for
// the items of a pattern.
bool CExportNC::Exports(const tagNCWALKENTRY& entry) const
{
    if (const CDbInstance* instance = AsInstance(entry)) {
        // A block's items are written from a layer of their own, which holds no instances.
        const CBlock* block = instance->GetInstanceBlock();
        // The entry's tool is part of the question: an instance listed for tool 3 is passed over
        // when its block has no fitting item of that tool.
        return !m_inBlock && block && block->HasNCItem(m_layer->GetNumber(), m_what, -1, entry.tool);
    }
    const CDbItem& item = *entry.item;
    if (!item.IsNC())
        return false;
    return m_what == 0 || (m_what == 1 && item.IsDrill()) || (m_what == 2 && item.IsMill());
}

// Tells whether b can be written as a mere offset of a. WriteItems asks it of neighbours in the
// walk, so a unit in between that doesn't match ends the repeat.
bool CExportNC::IsRepeatOf(const tagNCWALKENTRY& a, const tagNCWALKENTRY& b) const
{
    if (!m_options.stepAndRepeat || a.item == b.item || a.tool != b.tool)
        return false;
    const CDbInstance* ia = AsInstance(a);
    const CDbInstance* ib = AsInstance(b);
    // An instance and a hit never repeat each other: both must be instances once one is.
    if (ia || ib) {
        // Units of one block, placed without turning or mirroring, differ only by an offset.
        return ia && ib && ia->GetInstanceBlock() && ia->GetInstanceBlock() == ib->GetInstanceBlock() &&
            ia->GetTransform().GetAngle() == 0 && ib->GetTransform().GetAngle() == 0 &&
            !ia->GetTransform().IsMirrored() && !ib->GetTransform().IsMirrored();
    }
    if (a.item->GetType() != ITEM_DRILL || b.item->GetType() != ITEM_DRILL)
        return false;
    // The tools were found equal above, so one lookup serves both hits. Hits of an ordinary tool
    // are written one by one, as repeating a single hit would gain nothing.
    const CNCTool* t = Tool(a.item->GetTool());
    return t && t->isPatternTool && t->pattern;
}

void CExportNC::OpenPanelRepeat()
{
    if (m_stepRepeat)
        BeginRepeatBlock();
}

// Writes the entries of a layer in order and decides which are put in a repeat. WriteBlock calls
// it again for a block's own layer, and m_inBlock then keeps instances out of the walk.
void CExportNC::WriteItems(CLayer& layer)
{
    std::vector<tagNCWALKENTRY> entries;
    for (const tagNCWALKENTRY& e : NcExportOrder(layer, !m_inBlock))
        if (Exports(e))
            entries.push_back(e);
    int group = -1;
    bool wrote = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const tagNCWALKENTRY& entry = entries[i];
        const int previous = group;
        group = entry.tool;
        // An item flagged to stand alone is written outside the panel repeat.
        const bool alone = entry.item->HasFlag(kNcOutsideRepeat);
        const bool stepRepeat = m_stepRepeat;
        if (alone) {
            ClosePanelRepeat();
            // Switched off for the time of this entry, not just closed: if the entry is a block,
            // the nested WriteItems calls OpenPanelRepeat for its items and would open the panel
            // again. The saved value comes back at the end of the pass.
            m_stepRepeat = false;
        } else {
            OpenPanelRepeat();
        }
        // With a repeat open the entry is written plainly, so the repeats of single units in the
        // next branch aren't nested in it.
        if (m_repeatOpen) {
            // Each tool's run is a panel repeat of its own.
            if (m_stepRepeat && group != previous && wrote) {
                // Not done before the first entry, where the repeat has just been opened and is
                // still empty; wrote takes care of that.
                ClosePanelRepeat();
                OpenPanelRepeat();
            }
            WriteEntry(entry);
        } else if (i + 1 < entries.size() && IsRepeatOf(entry, entries[i + 1])) {
            // The first unit is written in full and the following ones as steps from the unit
            // before. Hits at X 100, 300 and 600 give the pairs 300 from 100 and 600 from 300.
            BeginRepeatBlock();
            WriteEntry(entry);
            EndRepeatDefinition(UnitLocation(entry));
            while (i + 1 < entries.size() && IsRepeatOf(entries[i], entries[i + 1])) {
                RepeatAt(UnitLocation(entries[i + 1]), UnitLocation(entries[i]));
                // Units covered by the repeat are consumed here, so the outer loop goes on after
                // the last of them.
                ++i;
            }
            EndRepeatBlock();
        } else {
            WriteEntry(entry);
        }
        wrote = true;
        m_stepRepeat = stepRepeat;
    }
}

void CExportNC::WriteEntry(const tagNCWALKENTRY& entry)
{
    if (const CDbInstance* instance = AsInstance(entry))
        WriteBlock(*instance, entry.tool);
    else
        WriteItem(*entry.item);
    // Items inside a block are counted here too, so a long block can also be aborted.
    if (++m_polls % 64 == 0)
        CheckAbort();
    // The progress total counts a block as one entry, so its items must not add to m_written.
    if (m_inBlock)
        return;
    ++m_written;
    if (m_count == 0)
        return;
    const int percent = static_cast<int>(m_written * 100 / m_count);
    // Shown in steps of more than 10 percent: with 50 entries the first update comes at 12, after
    // the sixth.
    if (percent > m_shown + 10 || percent < m_shown) {
        SetProgressPos(m_progress, percent);
        m_shown = percent;
    }
}

// Writes the block's items between a start and an end comment, through a temporary layer that
// CopyNCItems fills for this layer and tool. A tool of -1 takes all tools.
void CExportNC::WriteBlock(const CDbInstance& instance, int tool)
{
    const CBlock* block = instance.GetInstanceBlock();
    if (!block)
        return;
    const std::string text = std::string(m_repeatOpen ? "Step & Repeat Block" : "Data Block") + " for \"" +
        block->GetName() + "\" for " + (tool == -1 ? std::string("all tools") : "tool " + std::to_string(tool)) + ".";
    WriteComment("Start " + text);
    {
        CLayer temp(LF_TEMPORARY, m_layer->GetOwner(), 0);
        temp.Init(false);
        temp.Type = LT_NC;
        // The copies keep their tool numbers, so the temporary layer gets the tool table of the
        // exported layer.
        if (INcToolTable* entry = m_layer->GetToolTableEntry())
            temp.SetNCToolTable(entry);
        instance.CopyNCItems(m_layer->GetNumber(), &temp, m_what, tool);
        // A block with a design of its own brings its mill tabs along while its items are
        // written; both come back however the run ends.
        struct tagSCOPE {
            CExportNC& writer;
            CLayerTable* design;
            CLayerTable* image;
            // Swapping a second time restores both designs' tabs. This scope is declared after the
            // temporary layer and so ends before that layer is destroyed.
            ~tagSCOPE()
            {
                writer.m_inBlock = false;
                if (image)
                    design->SwapMillTabs(*image);
            }
        } scope{*this, m_layer->GetOwner(), block->GetImageDesign()};
        // A null image tells the destructor that nothing was swapped. This is settled before the
        // swap, and a block whose design is the layer's own needs none.
        if (!scope.design || scope.image == scope.design)
            scope.image = nullptr;
        if (scope.image)
            scope.design->SwapMillTabs(*scope.image);
        m_inBlock = true;
        WriteItems(temp);
    }
    WriteComment("End " + text);
}

// The message comes before the stop on both sides of the item. The cast relies on Exports having
// let NC items alone through.
void CExportNC::WriteItem(const CDbItem& item)
{
    const auto& nc = static_cast<const CDbNC&>(item);
    if (nc.messageBefore)
        WriteOperatorMessage(CutMessage(GetOperatorMessage(item, true)));
    if (nc.stopBefore)
        WriteOptionalStop(item, true);
    switch (item.GetType()) {
    case ITEM_DRILL: {
        const CNCTool* t = Tool(item.GetTool());
        // A pattern with a graphic is taken apart into its items; another pattern tool's hit is
        // written as a plain drill hit.
        if (t && t->isPatternTool && t->pattern && t->pattern->graphic)
            WriteToolPattern(item);
        else
            WriteDrill(item);
        break;
    }
    case ITEM_SLOT:
        WriteSlot(item);
        break;
    case ITEM_DRILLED_CIRCLE:
        WriteDrilledCircle(item);
        break;
    case ITEM_DRILLED_TEXT:
        WriteDrilledText(item);
        break;
    case ITEM_MILL_PATH:
        WriteMillPath(static_cast<const CDbMillPath&>(item));
        break;
    case ITEM_MILL_CIRCLE:
        WriteMillCircle(item);
        break;
    default:
        break;
    }
    if (nc.messageAfter)
        WriteOperatorMessage(CutMessage(GetOperatorMessage(item, false)));
    if (nc.stopAfter)
        WriteOptionalStop(item, false);
}

void CExportNC::WriteToolPattern(const CDbItem& hit)
{
    // A pattern that holds a hit of itself, or of a pattern that holds it, has no end.
    const int tool = hit.GetTool();
    // m_patternTools lists the patterns being written at this moment, outermost first. If tool 7's
    // pattern holds a hit of tool 8 and that one a hit of tool 7, the list is 7, 8 when 7 turns up
    // again and the export stops.
    if (std::find(m_patternTools.begin(), m_patternTools.end(), tool) != m_patternTools.end() ||
        m_patternTools.size() >= kNcMaxPatternNesting) {
        const std::string text = "Layer " + std::to_string(m_layer->GetNumber() + 1) + " (" + m_layer->LyrName +
            "): the pattern of tool " + std::to_string(tool) + " holds itself; export stopped.";
        throw CCommandAbortException(text.c_str());
    }
    struct tagNESTED {
        std::vector<int>& tools;
        // Taken off on every way out, so the same pattern may be used again side by side; just
        // nesting in itself is refused.
        ~tagNESTED() { tools.pop_back(); }
    } nested{m_patternTools};
    m_patternTools.push_back(tool);
    // The shape's items are made on a layer of their own at the hit and written one by one.
    CLayer temp(LF_TEMPORARY, m_layer->GetOwner(), 0);
    temp.Init(false);
    temp.Type = LT_NC;
    if (INcToolTable* entry = m_layer->GetToolTableEntry())
        temp.SetNCToolTable(entry);
    if (!m_table || !AddPatternItems(temp, *m_table, hit.GetTool(), hit.GetLocation(), -1))
        return;
    for (int64_t k = 0, n = temp.GetSlotCount(); k < n; ++k) {
        CItemSlot* slot = temp.GetSlot(k);
        // The run's choice holds inside a pattern as well: with drill data alone, its mill paths
        // are left out.
        if (!slot || !slot->item || slot->IsDeleted() || !Exports({slot->item, -1, slot->item->GetTool()}))
            continue;
        const CDbItem& item = *slot->item;
        // The items go straight to their writers and not through WriteItem, so messages and stops
        // are written for the hit alone and not for each item of its pattern.
        if (item.GetType() == ITEM_DRILL) {
            const CNCTool* t = Tool(item.GetTool());
            if (t && t->isPatternTool)
                WriteToolPattern(item);
            else
                WriteDrill(item);
        } else if (item.GetType() == ITEM_SLOT) {
            WriteSlot(item);
        } else if (item.GetType() == ITEM_MILL_PATH) {
            WriteMillPath(static_cast<const CDbMillPath&>(item));
        }
    }
}

std::string CExportNC::CutMessage(const std::string& text) const
{
    if (text.size() <= kNcMaxOperatorMessage)
        return text;
    AddLogLine("Truncated operator message \"" + text + "\" to 20 characters", LOG_WARNING);
    return text.substr(text.size() - kNcMaxOperatorMessage);
}

// The offset is 64 bits wide, so the sum is too and can't overflow near the limits of int.
TPt<long long> CExportNC::ToOutputPoint(const TPt<int>& p) const
{
    return TPt<long long>(p.x + m_outputOffset.x, p.y + m_outputOffset.y);
}

// Compared as they would be written: points that differ by less than the output's resolution are
// the same.
bool CExportNC::SameOutput(const TPt<long long>& a, const TPt<long long>& b) const
{
    return ToOutputInteger(a.x) == ToOutputInteger(b.x) && ToOutputInteger(a.y) == ToOutputInteger(b.y);
}

// Appends the coordinate words for p and makes p the last position. In a modal format an unchanged
// axis is left out unless full is set: absolute output from (100,200) to (100,300) writes the Y
// word alone.
TPt<long long> CExportNC::WriteXY(const TPt<int>& p, bool full)
{
    const TPt<long long> out = ToOutputPoint(p);
    const bool incremental = m_format->mode == kModeIncremental;
    // The first incremental point is its absolute output position.
    const long long ref[2] = {m_started ? m_last.x : 0, m_started ? m_last.y : 0};
    std::string words;
    const long long v[2] = {out.x, out.y};
    for (int axis = 0; axis < 2; ++axis) {
        long long value = v[axis];
        // The positions are rounded first and then subtracted, so rounding errors don't add up. If
        // the output counts in tens, positions 0, 14 and 28 become 0, 1 and 3, with steps 1 and 2;
        // rounding each step of 14 would end at 2.
        if (incremental)
            value = ToOutputInteger(v[axis]) - ToOutputInteger(ref[axis]);
        const bool changed =
            incremental ? value != 0 : ToOutputInteger(v[axis]) != ToOutputInteger(axis ? m_last.y : m_last.x);
        if (!full && m_format->modal && !changed)
            continue;
        words += axis ? 'Y' : 'X';
        words += incremental ? FormatInteger(value) : FormatCoordinate(value);
    }
    m_out += words;
    // The exact position is kept, not the rounded one, and also when no word was written.
    m_last = out;
    m_started = true;
    return out;
}

// A path without moves writes nothing, not even a start.
void CExportNC::WriteMillPath(const CDbMillPath& item)
{
    if (!item.GetPath() || !item.GetPath()->HasMoves())
        return;
    WriteMillVertices(item, item.GetCompensation());
}

// What the machine cuts: the drawn rout with its lead-in, overshoot and tab gaps. The machine
// offsets it by the tool itself (the G41/G42 the writers put before it), so it is not
// compensated here.
std::unique_ptr<IMillRout> CExportNC::OutputRout(const CDbMillPath& item)
{
    const IMillRout* drawn = item.GetPath();
    if (!drawn)
        return nullptr;
    return drawn->MakeOffsetRout(item.GetToolSize(), item.CompensationAmount(), item.GetPlungeLength(),
                                 item.GetPlungeAngle(), item.GetOvershoot(), true, false);
}

void CExportNC::WriteMillVertices(const CDbMillPath& item, int side)
{
    // The built rout is owned here and must live as long as the plain pointer below; without one
    // the drawn path is used.
    const std::unique_ptr<IMillRout> built = OutputRout(item);
    const IMillRout* rout = built ? built.get() : item.GetPath();
    if (!rout)
        return;
    const std::vector<tagMILLMOVE> moves = rout->Moves();
    // Each run of cuts from a plunge is written as one path: its first segment from the plunge,
    // its last one into the vertex that ends it.
    for (std::size_t i = 0; i + 1 < moves.size(); ++i) {
        // A move holds the start of its segment and the next move the end, so the last move is an
        // end point alone.
        const tagMILLMOVE& m = moves[i];
        if (m.kind != tagMILLMOVE::Plunge && m.kind != tagMILLMOVE::Cut)
            continue;
        const bool first = i == 0 || m.kind == tagMILLMOVE::Plunge;
        const tagMILLMOVE& next = moves[i + 1];
        // For plunge, cut, cut and a move of another kind there are three segments: the one from
        // the plunge is first, and the third, which ends at the other move, is last.
        const bool last = next.kind != tagMILLMOVE::Cut;
        // Arcs of 180 degrees or more are split, since a full circle would otherwise end where it
        // starts and show no sweep.
        if (m.arc && (m_options.segmentArcs || SweepDegrees(m.pt, m.centre, next.pt, m.cw) >= 180)) {
            if (m_options.segmentArcs) {
                // Chords of at most 10 degrees.
                const double sweep = SweepDegrees(m.pt, m.centre, next.pt, m.cw);
                // A sweep of 95 degrees gives 10 chords of 9.5 degrees each; a tiny arc still gets
                // one.
                const int steps = std::max(1, static_cast<int>(std::ceil(sweep / 10)));
                const double r = std::hypot(double(m.pt.x) - m.centre.x, double(m.pt.y) - m.centre.y);
                const double a0 = Angle(m.centre, m.pt);
                TPt<int> from = m.pt;
                for (int s = 1; s <= steps; ++s) {
                    // Worked out from the start angle for each chord, so errors don't build up
                    // along the arc.
                    const double a = a0 + (m.cw ? -1 : 1) * sweep * s / steps * std::numbers::pi / 180;
                    // The last chord ends in the vertex itself, not in a computed point, so the
                    // next segment joins without a gap.
                    const TPt<int> to = s == steps
                        ? next.pt
                        : TPt<int>(static_cast<int>(std::lround(m.centre.x + r * std::cos(a))),
                                   static_cast<int>(std::lround(m.centre.y + r * std::sin(a))));
                    // Just the outer chords carry the first and last marks; otherwise the path
                    // would be started and ended at each chord.
                    WriteRoutSegment(item, side, from, to, false, m.centre, m.cw, first && s == 1, last && s == steps);
                    from = to;
                }
            } else {
                const TPt<int> mid = ArcMid(m.pt, m.centre, next.pt, m.cw);
                // The two halves share the rounded midpoint and split the marks: the first half
                // can start the path, the second can end it.
                WriteRoutSegment(item, side, m.pt, mid, true, m.centre, m.cw, first, false);
                WriteRoutSegment(item, side, mid, next.pt, true, m.centre, m.cw, false, last);
            }
            continue;
        }
        WriteRoutSegment(item, side, m.pt, next.pt, m.arc, m.centre, m.cw, first, last);
    }
}
