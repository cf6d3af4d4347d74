/*
 * Connects the design to the CAD side through one lazily made link that owns the exchange, the
 * poll and the lists last received. Outgoing probes gather layer states, a window and an object
 * name and go out through the exchange. Incoming changes arrive on timer ticks: the poll calls the
 * forwarding target, which passes them to the installed view or to the design's layers. The
 * Enabled switch in the design environment says whether probing is on, and it is held off while a
 * probe moves the view, so that changes do not echo back.
 */
#include "assembly/parts/CrossProbeLink.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <thread>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/PartUnassociation.h"
#include "core/Port.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

constinit TPort<ICrossProbeView, ICrossProbeView> g_view;
constinit TPort<ICrossProbeWindow, ICrossProbeWindow> g_window;

// The poll asks the view installed at the time of each tick.
struct CForwardingTarget final : ICrossProbeTarget {
    void SetViewWindow(const TRct<int>& w) override { CrossProbeView().SetViewWindow(w); }
    int HighlightPart(const std::string& refDes) override { return CrossProbeView().HighlightPart(refDes); }
    int HighlightNet(const std::string& net) override { return CrossProbeView().HighlightNet(net); }
    void ReleaseHighlight(int slot) override { CrossProbeView().ReleaseHighlight(slot); }
    void ApplyLayerStates(const std::vector<tagCROSSPROBELAYERSTATE>& states) override
    {
        // Without a design the states are dropped. The pointer is not owned; it is set before
        // polling starts and again on each tick, and an environment reset clears it.
        if (design)
            CrossProbeApplyLayerStates(*design, DesignCrossProbeMap(), states);
    }
    CLayerTable* design = nullptr;
};

struct tagLINK {
    CCrossProbeExchange exchange{CrossProbeFolder()};
    CForwardingTarget target;
    // The poll is constructed from the two members above it. Members are initialised in
    // declaration order, so exchange and target must stay declared first.
    CCrossProbePoll poll{exchange, target};
    std::vector<std::string> cadLayers;
    std::vector<tagCROSSPROBEFILM> films;
};

std::unique_ptr<tagLINK>& LinkHolder()
{
    // The reset destroys the link, so references to its exchange, poll or lists must not be kept
    // across a session reset.
    static std::unique_ptr<tagLINK> link;
    // Made again on first use after a reset, in the session folder of that time.
    static const int handle =
        RegisterSessionReset(SessionTier::Domain, "assembly.crossProbeLink", [] { link.reset(); });
    (void)handle;
    return link;
}

tagLINK& Link()
{
    std::unique_ptr<tagLINK>& link = LinkHolder();
    if (!link)
        link = std::make_unique<tagLINK>();
    return *link;
}

// Returns a reference into the design environment, so setting a field here changes the environment
// itself.
tagCROSSPROBE& Switches() { return GetDesignEnv().CrossProbe; }

void Wait(int ms) { CrossProbeView().Wait(ms); }

// Clears the switch for its life and puts it back, so that what a probe changes in the view sends
// nothing back.
class CSwitchOff {
public:
    // Uses may nest: CrossProbeSendPart switches off and CrossProbeSend may do so again. The inner
    // object then saves and restores false, and the outer one brings back the first value. A copy
    // would restore a second time, hence the deleted copy operations.
    CSwitchOff() : m_was(Switches().Enabled) { Switches().Enabled = false; }
    ~CSwitchOff() { Switches().Enabled = m_was; }
    CSwitchOff(const CSwitchOff&) = delete;
    CSwitchOff& operator=(const CSwitchOff&) = delete;

private:
    bool m_was;
};

bool WriteProbe(const CLayerTable& design, const TRct<int>& window, const std::string& kind, const std::string& name)
{
    // The states are taken afresh from the layers' current visibility for each probe, so every
    // request carries the layer picture along with its object.
    return CrossProbeExchange().WriteRequest(
        CrossProbeProbeText(CrossProbeMappedStates(design, DesignCrossProbeMap()), window, kind, name));
}

bool NetItemType(int type)
{
    return type == ITEM_FLASH || type == ITEM_DRAW || type == ITEM_ARC || type == ITEM_POLY || type == ITEM_DRILL ||
        type == ITEM_SLOT;
}

// An item's box grown by a fifth of its size each way, kept in the coordinate range; an item
// without extents keeps its empty box.
TRct<int> Widened(const TRct<int>& r)
{
    if (r.IsEmpty())
        return r;
    // The differences are taken in 64 bits because the width of a large box can overflow int. A
    // box from 0 to 100 grows by 20 on each side, to -20 and 120; the division truncates, so a
    // width under 5 adds nothing.
    const int64_t dx = (static_cast<int64_t>(r.x2) - r.x1) / 5;
    const int64_t dy = (static_cast<int64_t>(r.y2) - r.y1) / 5;
    auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -INT_MAX, INT_MAX)); };
    return TRct<int>(clamp(r.x1 - dx), clamp(r.y1 - dy), clamp(r.x2 + dx), clamp(r.y2 + dy));
}

void StartPoll()
{
    Link().poll.Start();
    CrossProbeWindow().StartPollTimer();
}

void StopPoll()
{
    // The reverse order of StartPoll: the timer runs only between the poll's start and its stop.
    CrossProbeWindow().StopPollTimer();
    Link().poll.Stop();
}

}  // namespace

// The default blocks the calling thread for the whole time.
void ICrossProbeView::Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void SetCrossProbeView(ICrossProbeView* view) { g_view.Install(view); }
ICrossProbeView& CrossProbeView() { return g_view.Get(); }

ICrossProbeWindow::~ICrossProbeWindow() = default;
void SetCrossProbeWindow(ICrossProbeWindow* window) { g_window.Install(window); }
ICrossProbeWindow& CrossProbeWindow() { return g_window.Get(); }

CCrossProbeExchange& CrossProbeExchange() { return Link().exchange; }
CCrossProbePoll& CrossProbeLinkPoll() { return Link().poll; }
std::vector<std::string>& CrossProbeCadLayers() { return Link().cadLayers; }
std::vector<tagCROSSPROBEFILM>& CrossProbeFilmRecords() { return Link().films; }

// Reads false while a CSwitchOff is alive, even if the user has probing on.
bool CrossProbeActive() { return Switches().Enabled; }

bool CrossProbeSendOptions()
{
    return CrossProbeExchange().WriteRequest(CrossProbeOptionsText(Switches().SendOnZoom, Switches().CadLayerControl));
}

bool CrossProbeSendCommand(const std::string& key, const std::string& value)
{
    return CrossProbeExchange().WriteRequest(CrossProbeCommandText(key, value));
}

bool CrossProbeGetLayers(bool showErrors)
{
    // Cleared before asking, so a failed query leaves an empty list rather than an old one.
    CrossProbeCadLayers().clear();
    const std::string before = GetPrompt();
    ShowPrompt("Waiting for response from Allegro system...");
    const std::optional<std::string> reply = CrossProbeExchange().Query("GetLayers", showErrors, Wait);
    // The prompt is put back before the reply is checked, so it returns after a failure as well.
    SetPromptText(before.c_str());
    if (!reply)
        return false;
    CrossProbeCadLayers() = ParseCrossProbeLayers(*reply);
    return true;
}

bool CrossProbeGetFilmRecords(const CLayerTable& design, bool showErrors)
{
    CrossProbeFilmRecords().clear();
    const std::string before = GetPrompt();
    ShowPrompt("Waiting for response from Allegro system...");
    const std::optional<std::string> reply = CrossProbeExchange().Query("GetFilmRecords", showErrors, Wait);
    SetPromptText(before.c_str());
    if (!reply)
        return false;
    // The parser gets a test that tells whether the design has a layer of exactly that name.
    CrossProbeFilmRecords() = ParseCrossProbeFilms(*reply, [&](const std::string& name) {
        for (int n = 0; n < design.GetCount(); ++n)
            if (const CLayer* l = design.GetLayer(n); l && l->LyrName == name)
                return true;
        return false;
    });
    return true;
}

void CrossProbeDeleteReply() { CrossProbeExchange().DeleteReply(); }

void CrossProbeAutoMapDesign(CLayerTable& design)
{
    // Records already received are used again. If the query fails they stay empty, and the map is
    // still replaced, with one nameless entry per layer in use.
    if (CrossProbeFilmRecords().empty())
        CrossProbeGetFilmRecords(design, true);
    DesignCrossProbeMap() = CrossProbeAutoMap(design, CrossProbeFilmRecords());
}

void CrossProbeToggle(CLayerTable& design)
{
    tagCROSSPROBE& s = Switches();
    s.Enabled = !s.Enabled;
    // This tests for a map without entries, which is not the same as CrossProbeLayerMapIsEmpty: a
    // map whose entries have no names skips the automatic mapping and only leads to the warning
    // below.
    if (s.Enabled && DesignCrossProbeMap().empty()) {
        CrossProbeAutoMapDesign(design);
        if (CrossProbeLayerMapIsEmpty(DesignCrossProbeMap(), design)) {
            if (ShowMessage(MsgOkCancel, "Note", "Please map layers before cross-probing.") != IdOk ||
                !CrossProbeWindow().RunLayerMapDialog(design)) {
                // Returning here undoes the switch before the poll is started, options are sent or
                // a state is logged.
                s.Enabled = false;
                return;
            }
        } else {
            AddLogLine("Cross-probe - layers auto mapped to Allegro artwork/film records.", LOG_INFORMATION);
        }
    }
    if (s.Enabled && CrossProbeLayerMapIsEmpty(DesignCrossProbeMap(), design))
        AddLogLine("Cross-probe layer map is empty. Layer visibility will not be synchronized.", LOG_WARNING);
    AddLogLine(std::string("Cross-Probing: ") + (s.Enabled ? "On" : "Off"), LOG_INFORMATION);
    CrossProbeDeleteReply();
    // Must be set before the poll starts, or the target would ignore incoming layer states.
    Link().target.design = &design;
    if (s.Enabled) {
        CrossProbeSendOptions();
        StartPoll();
    } else {
        StopPoll();
    }
}

void CrossProbeStartOnOpen(CLayerTable& design)
{
    tagCROSSPROBE& s = Switches();
    if (!s.EnableOnStartup)
        return;
    // Opening a design does not build a map or show a dialog, unlike the toggle. With no entries
    // the switch is left as it was.
    if (DesignCrossProbeMap().empty()) {
        AddLogLine("Cross-probe auto start disabled. Map layers before cross-probing using Options|Configure|Cross "
                   "Probe.",
                   LOG_INFORMATION);
        return;
    }
    s.Enabled = true;
    Link().target.design = &design;
    CrossProbeSendOptions();
    StartPoll();
}

void CrossProbeEnvironmentReset()
{
    Switches().Enabled = false;
    StopPoll();
    // Cleared so that the target cannot reach a design that is no longer current.
    Link().target.design = nullptr;
    CrossProbeCadLayers().clear();
}

std::vector<tagCROSSPROBELAYERSTATE> CrossProbeMappedStates(const CLayerTable& design, const CrossProbeLayerMap& map)
{
    std::vector<tagCROSSPROBELAYERSTATE> out;
    for (const tagCROSSPROBEMAPENTRY& e : map) {
        const CLayer* layer = e.layerId != 0 ? design.FindLayerById(e.layerId) : nullptr;
        if (!layer)
            continue;
        // Each name gives its own state: a visible layer mapped to "ETCH/TOP" and "PIN/TOP" yields
        // two, both visible. A name mapped to two layers appears twice.
        for (const std::string& name : e.cadLayers)
            out.push_back({name, layer->Visibility != 0});
    }
    return out;
}

void CrossProbeApplyLayerStates(CLayerTable& design, CrossProbeLayerMap& map,
                                const std::vector<tagCROSSPROBELAYERSTATE>& states)
{
    // The flags are left from the previous call, so they start at false here; an entry that no
    // state matches then ends up hidden. Where several states match one entry, the last in the
    // list decides.
    for (tagCROSSPROBEMAPENTRY& e : map)
        e.visible = false;
    for (const tagCROSSPROBELAYERSTATE& state : states)
        for (tagCROSSPROBEMAPENTRY& e : map)
            if (std::find(e.cadLayers.begin(), e.cadLayers.end(), state.name) != e.cadLayers.end() && e.layerId != 0 &&
                design.FindLayerById(e.layerId))
                e.visible = state.visible;
    // A mapped layer the line does not name is hidden.
    for (const tagCROSSPROBEMAPENTRY& e : map) {
        // Layers without a mapped CAD name keep their visibility, as the CAD side says nothing
        // about them.
        if (e.cadLayers.empty() || e.layerId == 0)
            continue;
        if (CLayer* layer = design.FindLayerById(e.layerId))
            layer->SetVisible(e.visible ? 1 : 0, true);
    }
}

bool CrossProbeSendWindow(const CLayerTable& design, const TRct<int>& window)
{
    return WriteProbe(design, window, "GRAPHIC", "<NONE>");
}

bool CrossProbeSendNet(const CLayerTable& design, const std::string& net, const TRct<int>& window)
{
    return WriteProbe(design, window, "NET", net);
}

bool CrossProbeSend(CLayerTable& design, CDbItem& item, bool net, const TRct<int>* window)
{
    std::string kind = "GRAPHIC", name = "<NONE>";
    // A window passed in is used as it is; only the item's own extents are widened.
    TRct<int> box = window ? *window : Widened(item.GetExtents());
    if (net) {
        kind = "NET";
        // The null check comes before the assignment because a std::string must not be assigned a
        // null pointer.
        const char* text = item.GetNet() != 0 ? StringPtr(item.GetNet()) : nullptr;
        name = text ? text : "";
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* layer = design.GetLayer(n);
            // Only visible, non-empty copper layers and LT_NC layers count, so net items on hidden
            // layers do not enlarge the box.
            if (!layer || layer->IsEmpty(true) || !layer->Visibility ||
                !(layer->IsCopperLayer() || layer->Type == LT_NC))
                continue;
            for (int64_t i = 0, count = layer->GetSlotCount(); i < count; ++i) {
                CItemSlot* slot = layer->GetSlot(i);
                if (!slot || !slot->HasLiveItem() || !NetItemType(slot->item->GetType()) ||
                    slot->item->GetNet() != item.GetNet())
                    continue;
                const TRct<int> e = slot->item->GetExtents();
                // The box grows to the union with each item on the net: 0 to 10 joined with 5 to
                // 30 gives 0 to 30.
                box = TRct<int>(std::min(box.x1, e.x1), std::min(box.y1, e.y1), std::max(box.x2, e.x2),
                                std::max(box.y2, e.y2));
            }
        }
    } else if (item.GetType() == ITEM_INSTANCE && static_cast<CDbInstance&>(item).IsPartInstance()) {
        kind = "COMPONENT";
        // The casts rest on the condition above, which checks the item type first and then that
        // the instance is a part.
        name = static_cast<CPartBlock*>(static_cast<CDbInstance&>(item).GetInstanceBlock())->GetRefDes();
    } else if (CPartBlock* part = PartOfFlash(design, item)) {
        // A part "U1" with pin "3" is sent as "U1.3". With no pin name the probe stays a plain
        // GRAPHIC one.
        if (const char* pin = PartPinNameOfItem(*part, item)) {
            kind = "PIN";
            name = part->GetRefDes() + "." + pin;
        }
    }
    // If the request cannot be written, the local view is left where it is.
    if (!WriteProbe(design, box, kind, name))
        return false;
    if (Switches().ZoomOnProbe) {
        CSwitchOff off;
        CrossProbeView().SetViewWindow(box);
    }
    return true;
}

bool CrossProbeSendPart(CLayerTable& design, const CPartBlock& part)
{
    if (!CrossProbeActive() || part.GetInstances().empty() || !part.GetInstances().front())
        return false;
    // CrossProbeSend does not look at the switch, so the probe still goes out while it is off. The
    // active check has to come before this line, since it would read false afterwards.
    CSwitchOff off;
    return CrossProbeSend(design, *part.GetInstances().front(), false, nullptr);
}

bool CrossProbeTimerTick(CLayerTable& design)
{
    Link().target.design = &design;
    // Covers the whole tick, so a window or highlight change the poll makes in the view is not
    // sent back as a new probe.
    CSwitchOff off;
    return Link().poll.Tick();
}
