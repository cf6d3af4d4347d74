/*
 * Each eligible layer gets a temporary netlist of its own, and a flash that is the sole item on
 * its net becomes a candidate, tested against the drill data when there is any. IsolatedPadRemoval
 * first collects the candidates of all the chosen layers and deletes only afterwards, so a failing
 * netlist ends the run with nothing deleted. The D-code filter and the window apply in the
 * deletion step, inside one undo frame. The dialog turns the settings into texts and back, and
 * shares with the run the rule that picks the drill layer.
 */
#include "stencil/pads/IsolatedPads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "nc/DrillData.h"
#include "nc/DrillLookup.h"
#include "netlist/extract/NetlistGeneration.h"
#include "platform/UiPort.h"
#include "stencil/pads/PadToolFrame.h"
#include "stencil/pads/StackedPads.h"

namespace {

// The resolution the layer's own netlist is computed with.
constexpr int kIsolatedNetResolution = 2000;

bool IsolatedEligibleType(int type)
{
    return type == LT_TOP || type == LT_INNER || type == LT_PLANE_POS || type == LT_BOTTOM;
}

// The coordinates become doubles before the subtraction, so points far apart cannot overflow int.
double IsolatedDistance(const TPt<int>& a, const TPt<int>& b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// The drill hit under the flash and whether its entry spans the layer.
const tagDRILLREC* IsolatedDrillUnder(CDrillData& drills, CDbItem& flash, int layer, bool& spans)
{
    // The first entry with a hit at the flash's location decides, and later entries are not looked
    // at. Without a hit the result is null and spans keeps the caller's value.
    for (int i = 0; i < drills.GetCount(); ++i) {
        tagDRILLDATAENTRY* entry = drills.GetEntry(i);
        CDrillLayerData lookup(drills.GetTable(), *entry);
        if (const tagDRILLREC* rec = lookup.FindRecord(flash.GetLocation())) {
            spans = lookup.SpansLayer(layer);
            return rec;
        }
    }
    return nullptr;
}

// The test of one lone flash.
bool IsolatedPadGoes(CDbItem& flash, CDrillData* drills, int layer, bool outer)
{
    // Without drill data being alone is enough on an inner layer, while on an outer layer the
    // flash stays.
    if (!drills)
        return !outer;
    bool spans = true;
    const tagDRILLREC* drill = IsolatedDrillUnder(*drills, flash, layer, spans);
    if (!drill)
        return false;
    // On an inner layer the drill passes by, the pad goes whatever its size; the size tests below
    // are for outer layers and for layers the drill reaches.
    if (!outer && !spans)
        return true;
    CAperture* ap = flash.GetAperture(flash.GetDCodeValue());
    // The hole must be at least as wide and as high as the aperture, equal sizes included; a flash
    // without an aperture cannot be measured and stays.
    if (!ap || drill->size < ap->GetWidth() || drill->size < ap->GetHeight())
        return false;
    const double reach = drill->size / 2.0;
    // A round pad lies in the hole when the centre offset plus the pad radius is at most the hole
    // radius. With a drill of 1000 and a pad of 600, 500 - 300 leaves 200, so a pad up to 200 off
    // centre goes.
    if (ap->GetShapeType() == ApShapeRound)
        return reach - ap->GetWidth() / 2.0 >= IsolatedDistance(drill->pt, flash.GetLocation());
    // Any other shape: inside the hole when every corner of its extents is.
    const TRct<int> box = flash.GetExtents();
    // A box of 600 by 800 centred on a drill of 1000 has its corners 500 away, just within the
    // reach of 500, and goes; one unit of offset would keep it.
    for (const TPt<int>& p :
         {TPt<int>(box.x1, box.y1), TPt<int>(box.x2, box.y1), TPt<int>(box.x1, box.y2), TPt<int>(box.x2, box.y2)})
        if (IsolatedDistance(p, drill->pt) > reach)
            return false;
    return true;
}

// Holds the busy state for its lifetime and clears the prompt at the end, so an early return or an
// exception cannot leave either behind. It cannot be copied, so the state is reset once.
class CIsolatedBusy {
public:
    CIsolatedBusy() { SetBusy(true, false); }
    ~CIsolatedBusy()
    {
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    CIsolatedBusy(const CIsolatedBusy&) = delete;
    CIsolatedBusy& operator=(const CIsolatedBusy&) = delete;
};

}  // namespace

int& PadRemovalThruHoleLayer()
{
    // The reference lets the dialog write its choice straight into the session value.
    static CSessionValue<int> v(SessionTier::Domain, "paste.thruHoleDrillLayer", -1);
    return *v;
}

bool MarkIsolatedPads(CLayer& layer, CDrillData* drills, std::vector<CDbItem*>& marked)
{
    const bool outer = layer.Type == LT_TOP || layer.Type == LT_BOTTOM;
    // The netlist run overwrites the nets of the items, so each live item is kept here with its
    // net before that call.
    std::vector<std::pair<CDbItem*, uint64_t>> saved;
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i)
        if (CItemSlot* slot = layer.GetSlot(i); slot && slot->HasLiveItem())
            saved.emplace_back(slot->item, slot->item->GetNet());
    const int labels = GenerateLayerNetlist(layer, kIsolatedNetResolution, false, false);
    if (labels > 0) {
        // All live items are counted, not only flashes: a flash joined to one track counts 2 and
        // stays, a flash with a net to itself counts 1 and is tested.
        std::map<uint64_t, int> perNet;
        for (const auto& s : saved)
            ++perNet[s.first->GetNet()];
        // Candidates are appended, so one vector can gather those of several layers.
        for (const auto& s : saved)
            if (s.first->GetType() == ITEM_FLASH && perNet[s.first->GetNet()] == 1 &&
                IsolatedPadGoes(*s.first, drills, layer.GetNumber(), outer))
                marked.push_back(s.first);
    }
    // The nets go back only after the counting, which needs the temporary ones, and also when the
    // netlist failed or found nothing.
    for (const auto& s : saved)
        s.first->SetNet(s.second);
    // Zero labels is a success without candidates; only a negative result is a failure.
    return labels >= 0;
}

int IsolatedDrillLayer(const CLayerTable& table, int thruHoleLayer)
{
    // The validity check comes first because GetLayer's result is used without a null test.
    if (table.IsValidLayer(thruHoleLayer, false) && table.GetLayer(thruHoleLayer)->IsNCLayer())
        return thruHoleLayer;
    for (int n = 0; n < table.GetCount(); ++n)
        if (table.GetLayer(n)->IsNCLayer())
            return n;
    return -1;
}

tagISOLATEDRUN IsolatedPadRemoval(CLayerTable& table, const tagPADREMV& settings, int thruHoleLayer,
                                  const TRct<int>* window)
{
    tagISOLATEDRUN run;
    const bool macro = GetDesignEnv().MacroRunning != 0;
    const int drillLayer = IsolatedDrillLayer(table, thruHoleLayer);
    AddLogLine("Begin Isolated Pad Removal.", LOG_INFORMATION);
    AddLogLine("Layers: " + PadLayersText(settings.Filter.Layers, table.GetCount()), LOG_INFORMATION);
    AddLogLine("DCodes: " + settings.Filter.DcodesText(), LOG_INFORMATION);
    AddLogLine(std::string("Window Mode: ") + (window ? "Yes" : "No"), LOG_INFORMATION);
    AddLogLine(std::string("Drilled Pads Only: ") + (settings.DrilledOnly ? "Yes" : "No"), LOG_INFORMATION);
    AddLogLine("Thru-Hole Drill Layer: " +
                   (drillLayer >= 0 ? table.GetLayer(drillLayer)->GetLabel() : std::string("None")),
               LOG_INFORMATION);
    SetPrompt("Isolated Pad Removal", "working...");
    CIsolatedBusy busy;
    // Stays null unless only drilled pads are wanted, and the null pointer is what selects the
    // plain inner-layer rule in IsolatedPadGoes.
    std::unique_ptr<CDrillData> drills;
    if (settings.DrilledOnly) {
        drills = std::make_unique<CDrillData>(&table);
        // Without a read option the build reads no NC layer's hits; the thru-hole layer is the
        // through entry, the drill layer sets add the others.
        drills->keepExtra = true;
        // A copy, so setting the drill layer here does not alter the netlist settings of the
        // environment.
        tagNETLIST_SETTINGS through = GetDesignEnv().Netlists[0];
        through.DrillLayer = drillLayer;
        drills->Build(&through);
    }
    const std::vector<int>& only = settings.Filter.Layers;
    std::vector<CDbItem*> marked;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* layer = table.GetLayer(n);
        if (!layer || !IsolatedEligibleType(layer->Type) || layer->IsEmpty(true))
            continue;
        // An empty list means all layers.
        if (!only.empty() && std::find(only.begin(), only.end(), n) == only.end())
            continue;
        char text[64];
        std::snprintf(text, sizeof text, "Processing layer %d", n + 1);
        SetPromptText(text);
        if (!MarkIsolatedPads(*layer, drills.get(), marked)) {
            // The -1 replaces the count reached so far, which steers the code below past the
            // deletion even if earlier layers gave candidates.
            run.layers = -1;
            break;
        }
        ++run.layers;
    }
    if (run.layers > 0) {
        SetPromptText("Removing...");
        {
            // The inner block closes the undo frame before the note is shown.
            CPadToolFrame frame("Isolated Pad Removal");
            for (CDbItem* item : marked) {
                const int dcode = item->GetDCodeValue();
                // A D-code outside the selection vector counts as not selected, so an empty vector
                // selects nothing, unlike an empty layer list.
                const bool selected = dcode >= 0 && dcode < static_cast<int>(settings.Filter.Dcodes.size()) &&
                    settings.Filter.Dcodes[static_cast<size_t>(dcode)];
                // The window has to contain the whole extents of the pad; one that only touches it
                // stays.
                if (!selected || (window && !window->Contains(item->GetExtents())))
                    continue;
                if (CLayer* layer = item->GetLayer(); layer && layer->DeleteItem(item, true, false, false))
                    ++run.removed;
            }
        }
        char text[120];
        std::snprintf(text, sizeof text, "%d pad(s) removed from %d layer(s).", run.removed, run.layers);
        AddLogLine(text, LOG_INFORMATION);
        // A macro run must not wait for an answer, so it gets the log line alone.
        if (!macro)
            ShowMessage(MsgOk | MsgIconInformation, "Note", text);
    } else if (run.layers < 0) {
        AddLogLine("Abnormal Termination", LOG_ERROR);
    } else {
        AddLogLine("No layers eligible for Isolated Pad Removal.", LOG_WARNING);
        if (!macro)
            ShowMessage(MsgOk | MsgIconWarning, "Warning", "No layers eligible for Isolated Pad Removal.");
    }
    AddLogLine("End Isolated Pad Removal.", LOG_INFORMATION);
    return run;
}

// The dialog keeps references, so the settings, the table and the layer number must outlive it.
CIsolatedPadDialog::CIsolatedPadDialog(tagPADREMV& settings, CLayerTable& table, int& thruHoleLayer)
    : m_settings(settings), m_table(table), m_thruHoleLayer(thruHoleLayer)
{}

void CIsolatedPadDialog::Open()
{
    layers = PadLayersText(m_settings.Filter.Layers, m_table.GetCount());
    dcodes = m_settings.Filter.DcodesText();
    // The field shows the layer a run would take, which may be the first NC layer instead of the
    // stored one; index 4 appears as "5".
    const int drill = IsolatedDrillLayer(m_table, m_thruHoleLayer);
    drillLayer = drill >= 0 ? std::to_string(drill + 1) : "None";
    window = (m_settings.Window & 0x1) != 0;
    drilledOnly = m_settings.DrilledOnly;
}

bool CIsolatedPadDialog::Accept()
{
    // The checks work on a copy, so a refused text leaves the settings as they were.
    tagPADREMV work = m_settings;
    if (!work.Filter.SetLayersFromText(layers, m_table.GetCount())) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Layer list not valid.");
        return false;
    }
    if (!work.Filter.SetDcodesFromText(dcodes)) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "D-Code list not valid.");
        return false;
    }
    // Only the lowest bit belongs to the window box; the others are carried over.
    work.Window = window ? (work.Window | 0x1) : (work.Window & ~0x1);
    work.DrilledOnly = drilledOnly;
    // "5" gives index 4, while "None" reads as 0 and gives -1. A number that is no NC layer is not
    // refused but stored as -1, and the run then looks for the first NC layer itself.
    const int drill = std::atoi(drillLayer.c_str()) - 1;
    m_thruHoleLayer = m_table.IsValidLayer(drill, false) && m_table.GetLayer(drill)->IsNCLayer() ? drill : -1;
    m_settings = work;
    return true;
}
