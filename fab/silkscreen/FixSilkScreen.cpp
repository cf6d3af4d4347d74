/*
 * Runs the silkscreen repair as a command and holds the dialog logic that fills in its settings.
 * FixSilkScreen validates the layers, gathers pads into a sorted table, copies the aperture data
 * and passes both to FixSilkscreenClearance. Conditions that stop the run are thrown by FixSsStop
 * and turned into the warning of the returned record at the end of the same function. The dialog
 * is used in the order Open, edits, Accept; only Accept writes to the shared settings.
 */
#include "fab/silkscreen/FixSilkScreen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "fab/silkscreen/SilkClearance.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "netshared/SortedLayerItems.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// This comes to 182,880,000, which still fits a 32-bit int.
constexpr int kFixSsPadStep = 72 * 2540000;  // the pad table's size argument, 72 inches

bool FixSsPadItem(const CDbItem* item) { return item->GetType() == ITEM_FLASH || item->GetType() == ITEM_DRILL; }

bool FixSsSilkItem(const CDbItem* item)
{
    const int t = item->GetType();
    return t == ITEM_DRAW || t == ITEM_ARC || t == ITEM_POLY;
}

// Collects pointers to live items that pass the want test, leaving out dimension slots. With a
// window, only items that hit it are kept. The pointers refer to the layer's own items.
template <class Want>
std::vector<CDbItem*> FixSsItems(CLayer& layer, const TRct<int>* window, Want want)
{
    std::vector<CDbItem*> out;
    for (int64_t i = 0, n = layer.GetSlotCount(); i < n; ++i) {
        CItemSlot* s = layer.GetSlot(i);
        if (!s || !s->HasLiveItem() || (s->state & SLOT_DIMENSION) || !want(s->item))
            continue;
        if (window && !s->item->HitTestRect(*window, true))
            continue;
        out.push_back(s->item);
    }
    return out;
}

// Ties prompt, busy state and abort checking to a scope, so that they are reset on each way out of
// the run. Copying is disabled because a second object would reset them twice.
class CFixSsRunState {
public:
    CFixSsRunState()
    {
        SetPrompt("Fix SS", "working...");
        SetBusy(true, false);
        BeginAbortCheck(true);
    }
    ~CFixSsRunState()
    {
        EndAbortCheck();
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
    }
    CFixSsRunState(const CFixSsRunState&) = delete;
    CFixSsRunState& operator=(const CFixSsRunState&) = delete;
};

[[noreturn]] void FixSsStop(const char* text) { throw CCommandAbortException(text, "Warning", MSGICON_EXCLAMATION, LOG_WARNING); }

// Returns the 0-based number of the first layer with this type, or -1 when the table has none.
int FixSsDefaultLayer(const CLayerTable& table, int type)
{
    for (int n = 0; n < table.GetCount(); ++n)
        if (const CLayer* l = table.GetLayer(n); l && l->Type == type)
            return n;
    return -1;
}

// Turns the 1-based number typed by the user into a 0-based one: with four layers "1" gives 0 and
// "4" gives 3, while "0", "5" or text that does not parse gives -1.
int FixSsLayerOfText(const CLayerTable& table, const std::string& text)
{
    long long n = 0;
    if (!ParseInteger(text, n) || n < 1 || n > table.GetCount() || !table.IsValidLayer(static_cast<int>(n - 1), false))
        return -1;
    return static_cast<int>(n - 1);
}

}  // namespace

tagFIXSSRUN FixSilkScreen(CLayerTable& table, const tagSSFIX& settings, const TRct<int>* window)
{
    tagFIXSSRUN run;
    CFixSsRunState state;
    TRct<int> box;
    // The corners are sorted so that x1 <= x2 and y1 <= y2, whichever way the window was drawn.
    if (window)
        box = TRct<int>(std::min(window->x1, window->x2), std::min(window->y1, window->y2),
                        std::max(window->x1, window->x2), std::max(window->y1, window->y2));
    const TRct<int>* area = window ? &box : nullptr;
    try {
        if (!table.IsValidLayer(settings.PadLayer, false))
            FixSsStop("Pad layer specified not valid.");
        if (!table.IsValidLayer(settings.SilkLayer, false))
            FixSsStop("SilkScreen layer specified not valid.");
        // Both numbers must have passed the validity tests above, since the pointers are
        // dereferenced here without a further check.
        CLayer& pads = *table.GetLayer(settings.PadLayer);
        CLayer& silk = *table.GetLayer(settings.SilkLayer);
        const char* noPads = pads.IsNCLayer() ? "No Drill data found." : "No Pad data found.";
        std::vector<CDbItem*> padItems = FixSsItems(pads, area, FixSsPadItem);
        // Only a windowed run stops here on an empty list; a whole-layer run is judged by padCount
        // once the table is built.
        if (area && padItems.empty())
            FixSsStop(noPads);
        if (FixSsItems(silk, area, FixSsSilkItem).empty())
            FixSsStop("No SilkScreen data found.");
        std::unique_ptr<CSortedLayerItems> padTable =
            area ? std::make_unique<CSortedLayerItems>(&padItems, SLI_NO_DRAWS, kFixSsPadStep)
                 : std::make_unique<CSortedLayerItems>(&pads, SLI_NO_DRAWS, kFixSsPadStep);
        if (padTable->padCount <= 0)
            FixSsStop(noPads);
        tagSILKCLEARANCE how;
        std::vector<tagAPINFO> info;
        // The copy holds kDCodeCount + 1 entries because the codes used as indexes run from 0 to
        // kDCodeCount inclusive. The repair reads this copy while it edits the layer.
        if (const tagAPINFO* t = table.GetApertureList() ? table.GetApertureList()->GetInfoTable() : nullptr)
            info.assign(t, t + kDCodeCount + 1);
        how.apertures = info.empty() ? nullptr : info.data();
        how.excludeVias = AppSettings().GetInt("DRC", "PadChecksExcludeVias", 0) != 0;
        how.window = area;
        char caption[64];
        std::snprintf(caption, sizeof caption, "Processing layer %d", settings.SilkLayer + 1);
        how.progress = BeginProgress(caption);
        // Ends the progress display when the block is left, by an abort exception as well as
        // normally.
        struct ProgressEnd {
            ProgressHandle bar;
            ~ProgressEnd() { EndProgress(bar); }
        } progressEnd{how.progress};
        run.changed = FixSilkscreenClearance(silk, *padTable, how, settings.Spacing);
        run.ran = true;
    } catch (const CCommandAbortException& e) {
        // A user abort, or one without a reason, ends the run without a message and leaves the
        // warning empty.
        const std::string reason = e.GetReason() ? e.GetReason() : "";
        if (!e.IsUserAbort() && !reason.empty()) {
            run.warning = reason;
            ShowMessage(MsgOk | MsgIconWarning, e.GetTitle() ? e.GetTitle() : "Warning", reason);
        }
    } catch (const std::bad_alloc&) {
        run.warning = "Memory allocation failure.";
        ReportError(run.warning, -2);
        AddLogLine(run.warning, LOG_ERROR);
    } catch (const CMallocException&) {
        run.warning = "Memory allocation failure.";
        ReportError(run.warning, -2);
        AddLogLine(run.warning, LOG_ERROR);
    }
    return run;
}

CFixSilkScreenDialog::CFixSilkScreenDialog(tagSSFIX& settings, CLayerTable& table) : m_settings(settings), m_table(table)
{
}

void CFixSilkScreenDialog::Open()
{
    int pad = m_settings.PadLayer, silk = m_settings.SilkLayer;
    // The saved pair is kept if its pad layer exists and holds something. Otherwise the top copper
    // and silkscreen pair is preferred, then the bottom pair; a side counts only when both of its
    // layers exist, so pad and silkscreen are replaced together.
    if (!m_table.IsValidLayer(pad, false) || m_table.GetLayer(pad)->IsEmpty(true)) {
        const int topCopper = FixSsDefaultLayer(m_table, LT_TOP), topSilk = FixSsDefaultLayer(m_table, LT_SILK_TOP);
        const int botCopper = FixSsDefaultLayer(m_table, LT_BOTTOM), botSilk = FixSsDefaultLayer(m_table, LT_SILK_BOT);
        if (topCopper >= 0 && topSilk >= 0) {
            pad = topCopper;
            silk = topSilk;
        } else if (botCopper >= 0 && botSilk >= 0) {
            pad = botCopper;
            silk = botSilk;
        }
    }
    // A number no layer of the design answers to becomes the current layer.
    const int current = GetDesignEnv().ActiveLayer;
    if (!m_table.IsValidLayer(pad, false))
        pad = current;
    if (!m_table.IsValidLayer(silk, false))
        silk = current;
    padLayer = std::to_string(pad + 1);
    silkLayer = std::to_string(silk + 1);
    spacing = FormatCoord(m_settings.Spacing);
    window = (m_settings.Window & 0x1) != 0;
}

// Both layers are checked before anything is stored, so a rejected dialog leaves the settings
// untouched.
bool CFixSilkScreenDialog::Accept()
{
    const int pad = FixSsLayerOfText(m_table, padLayer);
    if (pad < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Pad layer specified not valid.");
        return false;
    }
    const int silk = FixSsLayerOfText(m_table, silkLayer);
    if (silk < 0) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "SilkScreen layer specified not valid.");
        return false;
    }
    m_settings.PadLayer = static_cast<std::int16_t>(pad);
    m_settings.SilkLayer = static_cast<std::int16_t>(silk);
    double value = 0;
    int db = 0;
    // Spacing that does not parse, does not convert or is negative keeps the previous value, and
    // the dialog is still accepted.
    if (ParseNumber(spacing, value) &&
        ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db) && db >= 0)
        m_settings.Spacing = db;
    // Only bit 0 belongs to the window choice; the other bits survive, so 0x6 becomes 0x7 when it
    // is ticked and 0x7 becomes 0x6 when it is not.
    m_settings.Window = window ? (m_settings.Window | 0x1) : (m_settings.Window & ~0x1);
    m_settings.Confirmed = 1;
    return true;
}
