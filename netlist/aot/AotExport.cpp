/*
 * Exports layers as AOT netlist files, one per layer, each listing pads and holes with their net
 * numbers. For each layer the copper and the drill hits that go through it are copied onto a
 * scratch layer, numbered by GenerateLayerNetlist, thinned of repeated points and written with the
 * tool table. CAotRun holds the drill layers and tools for a whole run, and Prepare has to fill
 * them before ExportLayer. The choices travel from CAotExportModel through the session state of
 * AotState, or from a request's own options, into ExportAOTLayers, which turns exceptions into
 * messages and a count.
 */
#include "netlist/aot/AotExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/DrillItems.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "netlist/aot/AotFile.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// A failure of one layer's export; the text carries the "AOT Export: " prefix.
struct CAOTExportException {
    std::string text;
};

// Ends the whole run, not just one layer, since the layer loop of ExportAOTLayers lies inside the
// try that catches it.
[[noreturn]] void AotFail(const std::string& reason) { throw CAOTExportException{"AOT Export: " + reason}; }

// One NC tool of one drill layer; tool numbers may repeat between layers, so FindTool needs both.
// The record lasts for the run, while aot is worked out anew for each layer.
struct tagAOTTOOL {
    // Number in the file's tool table, counted from 1; -1 when the layer being written does not
    // use the tool.
    int aot = -1;
    int ncTool = 0;
    int ncLayer = 0;
    // The hidden aperture that stands for the tool on the scratch layers; -1 until its first hit
    // is copied.
    int dcode = -1;
    int size = 0;
    bool selected = false;
};

struct tagAOTDRILLINFO {
    int layer = 0;
    bool selected = false;
    std::vector<int> drilled;  // empty: through all layers
    bool Drills(int n) const
    {
        return drilled.empty() || std::find(drilled.begin(), drilled.end(), n) != drilled.end();
    }
};

// One export run: the drill layers, their tools and the hidden apertures made for them.
class CAotRun {
public:
    explicit CAotRun(CLayerTable& table) : m_table(table) {}
    // The run is a local inside the try of ExportAOTLayers, so the apertures leave the design's
    // list after a failure or an abort too, before the handler runs.
    ~CAotRun()
    {
        if (CApertureList* list = m_table.GetApertureList())
            for (const tagAOTTOOL& t : m_tools)
                if (t.dcode >= 0)
                    list->DeleteHidden(t.dcode);
    }
    void Prepare(const tagAOTSTATE& state);
    bool ExportLayer(int n, const tagAOTSTATE& state, const std::string& folder,
                     const std::optional<TRct<int>>& window);

private:
    tagAOTTOOL* FindTool(int ncLayer, int ncTool)
    {
        for (tagAOTTOOL& t : m_tools)
            if (t.ncLayer == ncLayer && t.ncTool == ncTool)
                return &t;
        return nullptr;
    }
    // Tells a hole from a copper pad on the scratch layer: a flash is a hole when its D-code is
    // one of the run's hidden apertures. Tools without an aperture are passed over, as their -1
    // names none.
    const tagAOTTOOL* ToolOfDCode(int dcode) const
    {
        for (const tagAOTTOOL& t : m_tools)
            if (t.dcode >= 0 && t.dcode == dcode)
                return &t;
        return nullptr;
    }
    void CopyDrills(CLayer& scratch, int n, const TRct<int>& window);
    std::vector<std::vector<CDbFlash*>> BuildNets(CLayer& scratch, int count, bool inner);
    void CheckSum(const tagAOTSETTINGS& settings);

    CLayerTable& m_table;
    std::vector<tagAOTDRILLINFO> m_infos;
    std::vector<tagAOTTOOL> m_tools;
};

// Appends to the records, so a second call would double them. Drill layers come first, then the
// layers they drill, then their tools, because the later steps walk the records made by the first.
void CAotRun::Prepare(const tagAOTSTATE& state)
{
    for (int n = 0; n < m_table.GetCount(); ++n) {
        const CLayer* layer = m_table.GetLayer(n);
        if (layer && layer->IsNCLayer() && !layer->IsEmpty(true))
            m_infos.push_back({n, false, {}});
    }
    if (const CLayerSetList* sets = m_table.GetLayerSets())
        for (int i = 0; i < sets->GetCount(); ++i) {
            const auto* d = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
            if (!d || !d->IsValid())
                continue;
            // A drill layer named by several sets collects the members of all of them; one named
            // by no valid set keeps an empty list and so drills every layer.
            for (tagAOTDRILLINFO& info : m_infos)
                if (info.layer == d->drillLayer)
                    for (const int member : d->Members())
                        info.drilled.push_back(member);
        }
    for (tagAOTDRILLINFO& info : m_infos) {
        info.selected =
            std::find(state.drillLayers.begin(), state.drillLayers.end(), info.layer) != state.drillLayers.end();
        CLayer* layer = m_table.GetLayer(info.layer);
        CNCToolTable* tools = layer ? layer->GetNCToolTable() : nullptr;
        if (!tools)
            AotFail("Unable to initialize tool records from drill layers.");
        for (int i = 0; i < tools->GetToolCount(); ++i)
            if (const CNCTool* t = tools->GetToolAt(i))
                m_tools.push_back({-1, t->number, info.layer, -1, t->size, info.selected});
    }
}

// Turns the items of the selected drill layers that go through layer n into round flashes on the
// scratch layer, so that holes take part in the net numbering like pads.
void CAotRun::CopyDrills(CLayer& scratch, int n, const TRct<int>& window)
{
    CApertureList* apertures = m_table.GetApertureList();
    for (const tagAOTDRILLINFO& info : m_infos) {
        if (!info.selected || !info.Drills(n))
            continue;
        CLayer* nc = m_table.GetLayer(info.layer);
        const std::string number = std::to_string(info.layer + 1);
        for (int64_t i = 0; nc && i < nc->GetSlotCount(); ++i) {
            const CItemSlot* slot = nc->GetSlot(i);
            // The window is tested per item, not per hit: a slot that passes brings in all its
            // hits, also those beyond the window.
            if (!slot || !slot->HasLiveItem() || !slot->item->HitTestRect(window, true))
                continue;
            CheckAbort();
            const CDbItem* item = slot->item;
            if (!item->IsNC())
                AotFail("Non-NC data encountered when processing NC Layer " + number);
            tagAOTTOOL* tool = FindTool(info.layer, item->GetTool());
            if (!tool)
                AotFail("No AOT Tool Record found for tool " + std::to_string(item->GetTool()) + " on NC Layer " +
                        number);
            std::vector<TPt<int>> hits;
            switch (item->GetType()) {
            case ITEM_DRILL:
                if (!((item->GetFlags() & 0x100000)))
                    hits.push_back(item->GetLocation());
                break;
            case ITEM_SLOT:
                hits = static_cast<const CDbSlot*>(item)->GetHits();
                if (hits.empty())
                    AotFail("Unable to render slot on NC Layer " + number);
                break;
            case ITEM_DRILLED_CIRCLE:
                hits = static_cast<const CDbDrilledCircle*>(item)->GetHits();
                if (hits.empty())
                    AotFail("Unable to render drilled circle on NC Layer " + number);
                break;
            case ITEM_DRILLED_TEXT:
                hits = static_cast<const CDbDrilledText*>(item)->GetHits();
                if (hits.empty())
                    AotFail("Unable to render drilled text on NC Layer " + number);
                break;
            case ITEM_MILL_PATH:
                // Half the tool size, rounded up: size 301 gives 151.
                if (!static_cast<const CDbMillPath*>(item)->GetRoutHits(hits, (tool->size + 1) / 2))
                    AotFail("Unable to render mill path on NC Layer " + number);
                break;
            case ITEM_MILL_CIRCLE:
                if (!static_cast<const CDbMillCirc*>(item)->GetRoutHits(hits, (tool->size + 1) / 2))
                    AotFail("Unable to render mill circle on NC Layer " + number);
                break;
            default:
                AotFail("Unexpected data type encountered when processing NC Layer " + number);
            }
            if (hits.empty())
                continue;
            // Made on the first hit and kept for the layers that follow, so a tool has at most one
            // hidden aperture, and the destructor removes it.
            if (tool->dcode < 0 && apertures)
                tool->dcode = apertures->AddHiddenShape(ApShapeRound, tool->size, tool->size, ApTypeThruHole, 0, false);
            for (const TPt<int>& p : hits)
                scratch.AddFlash(p, tool->dcode, 0, 0, 0, false);
        }
    }
}

int FlashSize(const CDbFlash& f)
{
    const CAperture* ap = f.IsDCodeDefined() ? f.GetItemAperture() : nullptr;
    return ap ? ap->GetWidth() : 0;
}

// Whether a hole and a copper pad of one net are one termination.
bool HoleMeetsPad(const CDbFlash& hole, const CDbFlash& pad)
{
    const TRct<int> h = hole.GetExtents(), c = pad.GetExtents();
    if (!h.Intersect(c))
        return false;
    if (h.Contains(c))
        return true;
    const std::unique_ptr<CZandroPolyList> a = MakeItemPolyList(&hole), b = MakeItemPolyList(&pad);
    if (!a || !b)
        return false;
    // Merging the hole into the pad must leave the pad's polygon count unchanged. A pad of one
    // polygon and a hole that stands apart give two, so they remain separate points even though
    // their boxes overlap.
    const std::unique_ptr<CZandroPolyList> merged(b->Merge(a.get(), 0));
    return merged && merged->NumPolys() == b->NumPolys();
}

// Groups the scratch layer's flashes by net and drops points that repeat a termination. Draws,
// arcs, polygons and text have done their work once the nets are numbered and are not listed. The
// pointers belong to the scratch layer, so the result must not outlive it.
std::vector<std::vector<CDbFlash*>> CAotRun::BuildNets(CLayer& scratch, int count, bool inner)
{
    // One more than count, so that the index is the net number; entry 0 stays empty.
    std::vector<std::vector<CDbFlash*>> nets(static_cast<size_t>(count) + 1);
    for (int64_t i = 0; i < scratch.GetSlotCount(); ++i) {
        const CItemSlot* slot = scratch.GetSlot(i);
        if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
            continue;
        const uint64_t net = slot->item->GetNet();
        if (net >= 1 && net <= uint64_t(count))
            nets[net].push_back(static_cast<CDbFlash*>(slot->item));
    }
    auto isHole = [&](const CDbFlash* f) { return ToolOfDCode(f->GetDCode()) != nullptr; };
    for (auto& pads : nets) {
        if (pads.size() < 2)
            continue;
        CheckAbort();
        std::vector<CDbFlash*> waiting(pads.begin(), pads.end()), kept;
        // Each point is compared with those still waiting. On a match only one of the two stays in
        // the list, where it may match again; a point without a match is kept. The list shrinks by
        // one each round, so the loop ends.
        while (!waiting.empty()) {
            CDbFlash* p = waiting.front();
            waiting.erase(waiting.begin());
            bool matched = false;
            for (CDbFlash*& q : waiting) {
                const bool ph = isHole(p), qh = isHole(q);
                bool match = false;
                if (ph && qh) {
                    // The smaller hole must lie inside the larger: sizes 1000 and 600 have radii
                    // 500 and 300, so a distance of 199 matches and 200 does not.
                    const double d = std::floor(std::hypot(double(p->GetLocation().x) - q->GetLocation().x,
                                                           double(p->GetLocation().y) - q->GetLocation().y));
                    match = d < std::abs(FlashSize(*p) / 2 - FlashSize(*q) / 2);
                } else if (ph != qh) {
                    match = ph ? HoleMeetsPad(*p, *q) : HoleMeetsPad(*q, *p);
                } else {
                    // Two pads are one point when their centres differ by at most 10 units on each
                    // axis; the later one survives.
                    match = std::abs(p->GetLocation().x - q->GetLocation().x) <= 10 &&
                        std::abs(p->GetLocation().y - q->GetLocation().y) <= 10;
                }
                if (!match)
                    continue;
                matched = true;
                // Of two holes the larger survives; q is a reference, so assigning to it puts p
                // into the waiting list.
                if (ph && qh) {
                    if (FlashSize(*p) > FlashSize(*q))
                        q = p;
                } else if (!inner ? (ph && !qh) : (!ph && qh)) {
                    // On outer layers the hole replaces the pad, on inner layers the pad replaces
                    // the hole. In the opposite order the right one is already q and stays.
                    q = p;
                }
                break;
            }
            if (!matched)
                kept.push_back(p);
        }
        pads = std::move(kept);
    }
    return nets;
}

// Compares the summed sizes of the tools numbered for this layer with the machine's limit, so it
// has to follow the numbering in ExportLayer. Each tool counts once, however many holes it has.
void CAotRun::CheckSum(const tagAOTSETTINGS& s)
{
    // With the default series 5 and camera resolution 1000 the limit is 1000 times 8000, or
    // 8000000; series 4 shares that factor.
    const int64_t factor = s.series == 3 ? 4000 : s.series == 6 ? 80000 : 8000;
    const int64_t limit = int64_t(s.camera) * factor;
    int64_t sum = 0;
    for (const tagAOTTOOL& t : m_tools)
        if (t.aot > 0)
            sum += t.size;
    if (sum <= limit)
        return;
    const bool metric = GetDesignEnv().ViewMetric != 0;
    auto len = [&](int64_t v) {
        return FormatLength(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)), 2, metric);
    };
    const std::string text = "Sum of hole sizes, " + len(sum) + ", exceeds " + std::to_string(s.series * 1000) +
        " series machines limit at camera resolution " + len(s.camera) + ", limit is " + len(limit) + ".";
    // A macro is not asked: exceeding the limit then fails the export, as the answer No does.
    if (!GetDesignEnv().MacroRunning &&
        ShowMessage(MsgYesNo | MsgIconWarning, "AOT Export", text + "\nProceed with export?") == IdYes)
        return;
    AotFail(text);
}

std::string CreatedByText()
{
    const std::tm tm = Clock().LocalTime();
    char date[64] = "";
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", &tm);
    return std::string("Pradelix(TM) 16.9 ") + date;
}

bool CAotRun::ExportLayer(int n, const tagAOTSTATE& state, const std::string& folder,
                          const std::optional<TRct<int>>& window)
{
    if (!m_table.IsValidLayer(n, false))
        AotFail("Invalid layer number: " + std::to_string(n + 1) + ".");
    CLayer& layer = *m_table.GetLayer(n);
    std::string path = folder == "." ? std::string() : folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += AotSafeFileName(layer);
    CAtomicFile file;
    // Opened before the long work, so a path that cannot be opened fails early; Commit comes last,
    // after the complete text is written.
    if (!file.Open(path))
        AotFail("Unable to open export file: \"" + path + "\".");

    SetPromptText("Creating layer netlist");
    CLayer scratch(LF_TEMPORARY, &m_table, 0);
    scratch.Type = layer.Type;
    if (!scratch.Init(false))
        throw std::bad_alloc();
    TRct<int> scan;
    if (window) {
        scan = *window;
    } else {
        // Without a window the selected drill layers widen the area, or holes beyond the copper
        // would be missed by CopyDrills.
        scan = layer.GetExtents(true);
        for (const tagAOTDRILLINFO& info : m_infos)
            if (info.selected && info.Drills(n))
                scan.Union(m_table.GetLayer(info.layer)->GetExtents(true));
    }
    SetPromptText("Creating layer nets - copying layer data");
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        const CItemSlot* slot = layer.GetSlot(i);
        if (!slot || !slot->HasLiveItem())
            continue;
        const int type = slot->item->GetType();
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY && type != ITEM_TEXT)
            continue;
        if (!slot->item->HitTestRect(scan, true))
            continue;
        CheckAbort();
        scratch.AddItem(slot->item, 0, false, false);  // the layer stores its own copy
    }
    SetPromptText("Creating layer nets - copying drill data");
    CopyDrills(scratch, n, scan);
    SetPromptText("Creating layer nets - generating net lists");
    const int count = GenerateLayerNetlist(scratch, 2000, false, true);
    // count also serves as the highest net number, on which BuildNets and the export loop rely.
    if (count < 1)
        AotFail("No nets generated for layer " + std::to_string(n + 1));
    SetPromptText("Creating layer nets - removing duplicate net points");
    const bool inner = layer.Type != LT_TOP && layer.Type != LT_BOTTOM;
    const auto nets = BuildNets(scratch, count, inner);
    SetPromptText("Creating layer nets - setting AOT Tool numbers");
    int next = 0;
    // Only tools with a hole left after BuildNets get a number, in record order: if the second of
    // three is unused, they get 1, -1 and 2. On an inner layer a hole replaced by its pad no
    // longer counts.
    for (tagAOTTOOL& t : m_tools) {
        t.aot = -1;
        if (t.dcode < 0)
            continue;
        const bool used = std::any_of(nets.begin(), nets.end(), [&](const auto& pads) {
            return std::any_of(pads.begin(), pads.end(), [&](const CDbFlash* f) { return f->GetDCode() == t.dcode; });
        });
        if (used)
            t.aot = ++next;
    }
    const int margin = AppSettings().GetInt("Lloyd Doyle AOT", "Minimum Clearance", 100000);
    const TRct<int> ext = scratch.GetExtents(true);
    // The origin moves below zero only when the margin requires it. With a margin of 100000, a
    // left edge at 40000 gives x0 = -60000 and that edge lands at 100000; a left edge at 300000
    // gives x0 = 0.
    const int64_t x0 = int64_t(ext.x1) - margin < 0 ? int64_t(ext.x1) - margin : 0;
    const int64_t y0 = int64_t(ext.y1) - margin < 0 ? int64_t(ext.y1) - margin : 0;

    SetPromptText("Running check sum test");
    if (state.settings.checkSum)
        CheckSum(state.settings);

    SetPromptText("Exporting header");
    tagAOTHEADER h;
    h.basic = state.settings.basic != 0;
    h.createdBy = CreatedByText();
    h.database = GetDesignEnv().DesignName;
    const std::string label =
        layer.GetName() && *layer.GetName() ? NetLayerLabel(layer) : "Layer " + std::to_string(n + 1);
    h.panelName = AotPanelName(label);
    h.layerNumber = n + 1;
    h.scanWidth = margin + int64_t(ext.x2) - x0;
    h.scanHeight = margin + int64_t(ext.y2) - y0;
    h.toolHoleX = state.settings.toolHoleX;
    h.toolHoleY = state.settings.toolHoleY;
    // Pushed in the order the numbers were given, so the tool with number k has the k-th size.
    for (const tagAOTTOOL& t : m_tools)
        if (t.aot > 0)
            h.toolSizes.push_back(t.size);
    h.trackWidth = state.settings.trackWidth;
    h.trackSpacing = state.settings.trackSpacing;
    SetPromptText("Exporting net points");
    std::vector<tagAOTTERMINATION> terms;
    for (int net = 1; net <= count; ++net)
        for (const CDbFlash* f : nets[static_cast<size_t>(net)]) {
            // Pads, which have no tool record, are written with tool 0.
            const tagAOTTOOL* t = ToolOfDCode(f->GetDCode());
            terms.push_back({f->GetLocation().x - x0, f->GetLocation().y - y0, net, t ? std::max(t->aot, 0) : 0});
        }
    if (!file.Write(FormatAotFile(h, terms)) || !file.Commit())
        AotFail("Unable to write export file: \"" + path + "\" (" + file.Error() + ").");
    return true;
}

}  // namespace

tagAOTSTATE& AotState()
{
    static CSessionValue<tagAOTSTATE> state(SessionTier::Domain, "netlist.aotExport");
    // The dialog and the macro keywords start from what the user chose last time.
    if (!state->settingsLoaded) {
        // Set on the first call, so later calls do not overwrite what the dialog stored.
        state->settingsLoaded = true;
        LoadAotSettings(state->settings);
    }
    return *state;
}

void LoadAotSettings(tagAOTSETTINGS& s)
{
    const char* section = "Lloyd Doyle AOT";
    s.basic = AppSettings().GetInt(section, "Basic", 0);
    s.toolHoleX = AppSettings().GetInt(section, "Tool Hole X", 0);
    s.toolHoleY = AppSettings().GetInt(section, "Tool Hole Y", 0);
    s.checkSum = AppSettings().GetInt(section, "Check Sum", 0);
    s.series = std::clamp(AppSettings().GetInt(section, "Machine Series", 5), 3, 6);
    s.camera = AppSettings().GetInt(section, "Camera Resolution", 1000);
    // A zero or negative resolution would make the check sum limit zero or negative; SetCameraText
    // refuses it too.
    if (s.camera <= 0)
        s.camera = 1000;
    s.trackWidth = AppSettings().GetInt(section, "Minimum Track Width", 500000);
    s.trackSpacing = AppSettings().GetInt(section, "Minimum Track Spacing", 1000000);
    s.byWindow = AppSettings().GetInt(section, "Window Mode", 0);
}

// The keys must match those of LoadAotSettings. The minimum clearance is not among them;
// ExportLayer reads it directly.
void SaveAotSettings(const tagAOTSETTINGS& s)
{
    const char* section = "Lloyd Doyle AOT";
    AppSettings().PutInt(section, "Basic", s.basic);
    AppSettings().PutInt(section, "Tool Hole X", s.toolHoleX);
    AppSettings().PutInt(section, "Tool Hole Y", s.toolHoleY);
    AppSettings().PutInt(section, "Check Sum", s.checkSum);
    AppSettings().PutInt(section, "Machine Series", s.series);
    AppSettings().PutInt(section, "Camera Resolution", s.camera);
    AppSettings().PutInt(section, "Minimum Track Width", s.trackWidth);
    AppSettings().PutInt(section, "Minimum Track Spacing", s.trackSpacing);
    AppSettings().PutInt(section, "Window Mode", s.byWindow);
}

void AOTMessage(const std::string& text, LOGENTRYTYPE type)
{
    AddLogLine("AOT Export: " + text, type);
    if (GetDesignEnv().MacroRunning)
        return;
    const unsigned icon = type == LOG_WARNING ? MsgIconWarning : type == LOG_ERROR ? MsgIconError : MsgIconInformation;
    ShowMessage(MsgOk | icon, "AOT Export", text);
}

// Names that are empty or stand for a folder give way to the layer's number counted from 1: layer
// 0 becomes Layer1.aot.
std::string AotSafeFileName(CLayer& layer)
{
    std::string name = SafeBareName(layer.GetAOTFileName());
    if (name.empty() || name == "." || name == "..")
        name = "Layer" + std::to_string(layer.GetNumber() + 1) + ".aot";
    return name;
}

int ExportAOTLayers(CLayerTable& table, const std::optional<TRct<int>>& window)
{
    const tagAOTSTATE& state = AotState();
    return ExportAOTLayers(table, state, state.folder, window);
}

// The dot stands for no folder; ExportLayer drops it again and uses the bare file name.
std::string AotRequestFolder(const tagAOTSTATE& state) { return state.folder.empty() ? "." : state.folder; }

// Returns how many layers were written. The first failure stops the run, and the layers done
// before it stay counted. Exceptions of the run end in the handlers here, so the code after them
// resets the busy state, prompt and abort check on those paths too.
int ExportAOTLayers(const CLayerTable& table, const tagAOTSTATE& state, const std::string& folder,
                    const std::optional<TRct<int>>& window)
{
    int written = 0;
    BeginAbortCheck(true);
    SetBusy(true, false);
    try {
        // The run lays the drill hits on a scratch layer of the table, with hidden apertures it
        // adds to the design's list for them and removes again when it ends.
        CAotRun run(const_cast<CLayerTable&>(table));
        run.Prepare(state);
        for (const int n : state.exportLayers) {
            SetPrompt(("Export Lloyd Doyle AOT - Layer " + std::to_string(n + 1)).c_str(), "");
            written += run.ExportLayer(n, state, folder, window);
        }
    } catch (const CAOTExportException& e) {
        ReportError(e.text, -2);
        AddLogLine(e.text, LOG_ERROR);
    } catch (const std::bad_alloc&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CMallocException&) {
        ReportError("Memory allocation failure.", -2);
        AddLogLine("Memory allocation failure.", LOG_ERROR);
    } catch (const CCommandAbortException& e) {
        // An abort by the user gets no box; its reason, if any, is only logged.
        if (!e.IsUserAbort() && e.GetReason()[0])
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle(), e.GetReason());
        if (e.GetReason()[0])
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (...) {
        AddLogLine("Unknown exception failure during AOT export.", LOG_ERROR);
        ShowMessage(MsgOk | MsgIconError, "AOT Export", "Unknown exception failure during AOT export.");
    }
    SetBusy(false, false);
    ClearPrompt();
    EndAbortCheck();
    return written;
}

// Works on copies of the settings and folder, so a cancelled dialog leaves the session state
// alone; Ok writes them back. Empty layers get no row.
CAotExportModel::CAotExportModel(CLayerTable& table) : m_table(table)
{
    const tagAOTSTATE& state = AotState();
    settings = state.settings;
    folder = state.folder;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || layer->IsEmpty(true))
            continue;
        if (!layer->IsNCLayer() && layer->IsCopperLayer() && layer->Type != LT_COMPOSITE)
            layers.push_back({n, layer->GetAOTFileName(), layer->GetName(), true});
        // "All" is more than display text: Ok compares it to recognise a through drill, and it
        // stays unless a valid drill set names members.
        if (layer->IsNCLayer())
            drills.push_back({n, layer->GetName(), "All", true});
    }
    if (const CLayerSetList* sets = table.GetLayerSets())
        for (DrillRow& row : drills) {
            std::string text;
            for (int i = 0; i < sets->GetCount(); ++i) {
                const auto* d = dynamic_cast<const CDrillLayerSet*>(sets->GetAt(i));
                if (!d || !d->IsValid() || d->drillLayer != row.layer)
                    continue;
                for (const int m : d->Members())
                    text += (text.empty() ? "" : ", ") + std::to_string(m + 1);
            }
            if (!text.empty())
                row.drilled = text;
        }
    char text[32];
    // The setting is in hundredths of the shown unit: 1000 shows as 10.00.
    std::snprintf(text, sizeof text, "%0.2f", settings.camera / 100.0);
    cameraText = text;
}

// Text after a leading number is ignored, so 12.5 with a unit behind it gives 1250. A value such
// as 0.004 rounds to 0 and is refused. Either way the field is rewritten from the setting in
// force.
bool CAotExportModel::SetCameraText(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const long long value = std::llround(v * 100.0);
    char shown[32];
    if (end == text.c_str() || value <= 0 || value > INT32_MAX) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Camera resolution must be greater than 0.");
        std::snprintf(shown, sizeof shown, "%0.2f", settings.camera / 100.0);
        cameraText = shown;
        return false;
    }
    settings.camera = static_cast<int>(value);
    std::snprintf(shown, sizeof shown, "%0.2f", settings.camera / 100.0);
    cameraText = shown;
    return true;
}

// Checks everything before it stores anything, so a refusal leaves the session state and layer
// file names as they were. It needs the table's layers unchanged since the constructor, as the
// rows hold layer numbers.
bool CAotExportModel::Ok()
{
    bool outer = false, any = false;
    for (const LayerRow& row : layers)
        if (row.checked) {
            any = true;
            const int type = m_table.GetLayer(row.layer)->Type;
            if (type == LT_TOP || type == LT_BOTTOM) {
                outer = true;
                break;
            }
        }
    if (!any) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "No layers are selected for export.");
        return false;
    }
    const bool through =
        std::any_of(drills.begin(), drills.end(), [](const DrillRow& d) { return d.checked && d.drilled == "All"; });
    // Without a checked drill row that goes through all layers, an outer layer is refused; inner
    // layers alone may go on if the user agrees.
    if (!through) {
        if (outer) {
            ShowMessage(MsgOk | MsgIconWarning, "Warning",
                        "Thru hole drill layer must be specified to export outer layer Lloyd Doyle AOT netlist.");
            return false;
        }
        if (ShowMessage(MsgYesNo | MsgIconWarning, "Warning",
                        "Thru hole drill layer not specified, Lloyd Doyle AOT netlist will be compromised.\nProceed "
                        "with export?") != IdYes)
            return false;
    }
    tagAOTSTATE& state = AotState();
    state.settings = settings;
    state.folder = folder;
    state.exportLayers.clear();
    state.drillLayers.clear();
    for (const LayerRow& row : layers) {
        // File names are kept for unchecked rows as well.
        m_table.GetLayer(row.layer)->SetAOTFileName(row.fileName.c_str());
        if (row.checked)
            state.exportLayers.push_back(row.layer);
    }
    for (const DrillRow& row : drills)
        if (row.checked)
            state.drillLayers.push_back(row.layer);
    SaveAotSettings(settings);
    return true;
}

namespace {

class CAotFormatWriter final : public IFormatWriter {
public:
    std::string_view Name() const override { return "Lloyd Doyle AOT"; }
    std::vector<std::string> Extensions() const override { return {"aot"}; }
    // The request's path is used as the folder, since the file names come from the layers. Without
    // options of its own the request uses the session state and no window.
    bool Write(const CLayerTable& design, const WriteRequest& request) override
    {
        const auto* own = FormatOptionsAs<CAotExportOptions>(request.options);
        const tagAOTSTATE& state = own ? own->state : AotState();
        const int written =
            ExportAOTLayers(design, state, request.path, own ? own->window : std::optional<TRct<int>>());
        if (own)
            own->written = written;
        // One layer short counts as failure, and so does an empty layer list.
        return written > 0 && written == static_cast<int>(state.exportLayers.size());
    }
};

}  // namespace

std::unique_ptr<IFormatWriter> MakeAotFormatWriter() { return std::make_unique<CAotFormatWriter>(); }
