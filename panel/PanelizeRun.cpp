/*
 * Repeats the design's data over the film box, either as real copies or as a virtual panel.
 * PanelizeWindow picks the way by the current panel: the standard run clones the items found in
 * the window into their layers, while the virtual run only moves the panel's layers and switches
 * its record on. Both measure the data, work out the image rectangles and make their refusals
 * before opening the undo frame, so a refused run leaves no undo step. PreviewPanelImages goes
 * through the same measuring and layout on a copy of the record and adds no items.
 */
#include "panel/PanelizeRun.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerSet.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "panel/PanelGrid.h"
#include "panel/VirtualPanels.h"
#include "platform/Clock.h"
#include "platform/Heap.h"
#include "platform/UiPort.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"

namespace {

constexpr std::uint32_t kPilotHoleFlag = 0x100000;
constexpr std::uint32_t kPerforationHoleFlag = 0x200000;
// An added item's undo record and its entries in the layer's index, besides its slot.
constexpr std::int64_t kPanelizeCopyOverhead = 48;

// Instances and the pilot and perforation holes stay in the first image only.
bool PanelizeCopies(const CDbItem& item)
{
    // Items refused here still count towards the measured data, so they influence the layout
    // although they are not repeated.
    return item.GetType() != ITEM_INSTANCE && !(item.GetFlags() & (kPilotHoleFlag | kPerforationHoleFlag));
}

// A clone that the run may use: out of memory is the run's failure, never a null item.
std::unique_ptr<CDbItem> PanelizeClone(const CDbItem& item)
{
    std::unique_ptr<CDbItem> copy(item.Clone());
    if (!copy)
        throw CMallocException();
    return copy;
}

std::string PanelizeBytesText(std::int64_t bytes)
{
    char text[32];
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    // Switches to GB at 1024 MB: 536870912 bytes read "512.0 MB", 1610612736 bytes read "1.5 GB".
    if (mb >= 1024.0)
        std::snprintf(text, sizeof text, "%.1f GB", mb / 1024.0);
    else
        std::snprintf(text, sizeof text, "%.1f MB", mb);
    return text;
}

// Ends the run's progress, abort check and busy state however the copies end.
class CPanelizeBusy {
public:
    explicit CPanelizeBusy(const char* text)
    {
        UiPort().SetPromptText(text);
        SetBusy(true, false);
        BeginAbortCheck(true);
        m_progress = BeginProgress(text);
    }
    ~CPanelizeBusy()
    {
        // Ended in the reverse order of the constructor, with the busy state last.
        EndProgress(m_progress);
        EndAbortCheck();
        SetBusy(false, false);
    }
    CPanelizeBusy(const CPanelizeBusy&) = delete;
    CPanelizeBusy& operator=(const CPanelizeBusy&) = delete;
    ProgressHandle Progress() const { return m_progress; }

private:
    ProgressHandle m_progress{};
};

// A copy of each item found: adding to a layer may move the items it holds.
struct tagPANELIZEITEM {
    // The layer is not owned and must outlive the run; the clone belongs to this entry.
    CLayer* layer;
    std::unique_ptr<CDbItem> item;
};

void PanelizeRunWarning(const char* text)
{
    // The log gets the text in every case, the message box is left out in a macro so that it does
    // not stop for an answer.
    LogMessage(LOG_WARNING, text);
    if (!GetDesignEnv().MacroRunning)
        ReportError(text, -3);
}

// Closes the run's undo frame however the run ends.
class CPanelizeFrame {
public:
    // The label is kept as a pointer and read only when the frame closes, so it must outlive the
    // frame; the callers pass literals.
    explicit CPanelizeFrame(const char* label) : m_label(label) { UndoRecorder().BeginUndoFrame(); }
    ~CPanelizeFrame() { UndoRecorder().EndUndoFrame(m_label); }
    CPanelizeFrame(const CPanelizeFrame&) = delete;
    CPanelizeFrame& operator=(const CPanelizeFrame&) = delete;

private:
    const char* m_label;
};

// Callers calculate in 64 bits and clamp here: negating an origin of -2147483648 gives 2147483647
// instead of overflowing.
int PanelizeClamp(long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

TRct<int> PanelizeUnion(const TRct<int>& a, const TRct<int>& b)
{
    // An empty rectangle must not enter the minimum and maximum, or its own coordinates would
    // stretch the result. Otherwise (0, 0, 10, 10) with (5, -5, 20, 8) gives (0, -5, 20, 10).
    if (b.IsEmptyValue())
        return a;
    if (a.IsEmptyValue())
        return b;
    return TRct<int>(std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2));
}

// The old origin back on undo, the new one on redo.
class CPanelOriginUndo final : public IUndoAction {
public:
    CPanelOriginUndo(TPt<int> before, TPt<int> after) : m_before(before), m_after(after) {}
    void Undo() override { Put(m_before); }
    void Redo() override { Put(m_after); }

private:
    static void Put(TPt<int> origin)
    {
        // Works on plain values and the current environment, so the action holds no pointer that
        // could go stale.
        GetDesignEnv().FilmBox.OriginX = origin.x;
        GetDesignEnv().FilmBox.OriginY = origin.y;
    }
    TPt<int> m_before, m_after;
};

// A virtual panelize: undo switches the panel off and the view's repeats back to what they were;
// redo switches them on again, the panel only while its record and its layer set are the ones
// this run panelized.
class CVirtualPanelUndo final : public IUndoAction {
public:
    CVirtualPanelUndo(int panel, int previousShow, std::uint32_t setId, std::uint32_t stamp)
        : m_panel(panel), m_previousShow(previousShow), m_setId(setId), m_stamp(stamp)
    {
    }
    void Undo() override
    {
        tagDESIGNENV& env = GetDesignEnv();
        // Touches only the flags; the run moves the layers in the same undo frame but outside this
        // action.
        env.Panels[static_cast<std::size_t>(m_panel)].InUse = 0;
        env.ViewVirtualPanels = m_previousShow;
    }
    void Redo() override
    {
        tagDESIGNENV& env = GetDesignEnv();
        env.ViewVirtualPanels = 1;
        tagPANEL& p = env.Panels[static_cast<std::size_t>(m_panel)];
        const CLayerTable* design = GetLayerTable();
        const CLayerSetList* sets = design ? design->GetLayerSets() : nullptr;
        bool setThere = false;
        // The set is looked up by id and not by index, because removing another set shifts the
        // indexes.
        for (int i = 0; sets && i < sets->GetCount() && !setThere; ++i)
            setThere = sets->GetAt(i) && sets->GetAt(i)->id == m_setId;
        // Deleting a panel shifts the records, so the same number may now hold another panel. The
        // stamp written by the run tells them apart; without a match the panel stays off.
        if (p.UndoStamp == m_stamp && setThere)
            p.InUse = 1;
    }

private:
    int m_panel;
    int m_previousShow;
    std::uint32_t m_setId;
    std::uint32_t m_stamp;
};

// The union of one image of every layer of the virtual panel; hidden ones are shown.
TRct<int> VirtualPanelData(CLayerTable& design, int panel)
{
    TRct<int> data = TRct<int>::Empty();
    bool shown = false;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        // A layer belongs to the panel whose number its Virtual field holds.
        if (!layer || layer->Virtual != panel)
            continue;
        data = PanelizeUnion(data, layer->GetExtents(true));
        if (layer->Visibility == 0) {
            layer->Visibility = 1;
            shown = true;
        }
    }
    // Called once after the loop, and only when some layer really changed, rather than for each
    // layer.
    if (shown)
        ColorBarChanged(false);
    return data;
}

bool PanelizeVirtualWindow(CLayerTable& design, int panel, const TRct<int>& window,
                           const std::function<void(const TRct<int>&)>& recordRun)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[static_cast<std::size_t>(panel)];
    // With fixed copies, zero rows or columns means that there is no grid. With automatic copies
    // the stored counts do not matter yet, as FitToFilmBox gets the record first.
    if (!(p.Options & 0x1) && (p.Rows == 0 || p.Columns == 0))
        return false;
    const TPt<int> oldOrigin(env.FilmBox.OriginX, env.FilmBox.OriginY);
    // Measures the panel's layers as a whole; the window limits nothing here and is only handed on
    // to recordRun.
    const TRct<int> data = VirtualPanelData(design, panel);
    // Offsets and origins from an empty rectangle would place the panel nowhere in particular.
    if (data.IsEmptyValue() || data.IsEmpty()) {
        PanelizeRunWarning("No data found in window/filmbox. Nothing to Panelize.");
        return false;
    }
    if (p.Options & 0x1)
        FitToFilmBox(p, data, env.FilmBox.Width, env.FilmBox.Height);
    std::vector<TRct<int>> images;
    TPt<int> origin = oldOrigin;
    if (!BuildImageRects(p, data, env.FilmBox.Width, env.FilmBox.Height, images, origin))
        return false;
    // Opened after the last refusal and closed by its destructor on every way out, exceptions
    // included.
    CPanelizeFrame frame("Panelize Virtual Origin Change");
    if (recordRun)
        recordRun(window);
    if (p.Options & 0x1)
        for (int n = 0; n < design.GetCount(); ++n)
            if (CLayer* layer = design.GetLayer(n); layer && !layer->IsEmpty(true))
                layer->modified = 1;
    if (p.Options & 0x2)
        VentPanel(design, p, images, true, origin, env.FilmBox.Width, env.FilmBox.Height);
    // The origin that the layout leaves becomes the distance by which the panel's layers are moved
    // below. The film box origin is not written here, in contrast to the standard run.
    p.SavedOffsetX = origin.x;
    p.SavedOffsetY = origin.y;
    const bool moves = origin.x != 0 || origin.y != 0;
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Virtual != panel)
            continue;
        layer->modified = 1;
        if (moves)
            layer->OffsetItems(origin);
    }
    if (moves) {
        std::uint32_t setId = 0;
        if (CLayerSetList* sets = design.GetLayerSets())
            if (CLayerSet* set = sets->GetAt(p.LayerSet)) {
                // 0 and -1 both stand for no id yet. The set needs one now, because redo finds it
                // again by id.
                if (set->id == 0 || set->id == static_cast<std::uint32_t>(-1))
                    set->id = GetEnvironment().NextUniqueId(false);
                setId = set->id;
            }
        const std::uint32_t stamp = static_cast<std::uint32_t>(TickCount());
        // The same stamp goes into the record and the undo action, which lets redo recognise this
        // run's panel.
        p.UndoStamp = stamp;
        // Must come before ViewVirtualPanels is set to 1 below, since the action saves the earlier
        // value for undo.
        UndoRecorder().AddActionUndoRecord(UNDO_ACTION_VIRTUAL_PANEL,
                                           std::make_unique<CVirtualPanelUndo>(panel, env.ViewVirtualPanels, setId, stamp));
    }
    env.ViewVirtualPanels = 1;
    p.InUse = 1;
    return true;
}

}  // namespace

TRct<int> PanelFilmBoxWindow()
{
    // The film box in data coordinates, so the origin is subtracted: a width of 1000 with OriginX
    // 100 covers x from -100 to 900.
    const tagFILMBOX& f = GetDesignEnv().FilmBox;
    return TRct<int>(PanelizeClamp(-1LL * f.OriginX), PanelizeClamp(-1LL * f.OriginY),
                     PanelizeClamp(1LL * f.Width - f.OriginX), PanelizeClamp(1LL * f.Height - f.OriginY));
}

bool PanelizeWindow(CLayerTable& design, TRct<int> window, const std::function<void(const TRct<int>&)>& recordRun)
{
    const int panel = GetDesignEnv().CurrentPanel;
    // Panel numbers beyond the clamped count are refused without a message, before they can index
    // the table.
    if (panel < 0 || panel > std::clamp(GetDesignEnv().PanelCount, 0, kMaxVirtualPanelNumber))
        return false;
    try {
        // The frame and busy objects inside the runs are destroyed on the way to the handlers, so
        // undo and progress are already closed when the failure is reported. Copies placed before
        // it stay in the layers.
        return panel == 0 ? PanelizeStandardWindow(design, window, recordRun)
                          : PanelizeVirtualWindow(design, panel, window, recordRun);
    } catch (const std::bad_alloc&) {
    } catch (const CMallocException&) {
    }
    LogMessage(LOG_ERROR, "Memory allocation failure.");
    ReportError("Memory allocation failure.", -2);
    return false;
}

bool PanelizeFilmBox(CLayerTable& design, int n, const std::function<void(const TRct<int>&)>& recordRun)
{
    tagDESIGNENV& env = GetDesignEnv();
    if (n < 0 || n > std::clamp(env.PanelCount, 0, kMaxVirtualPanelNumber))
        return false;
    const int previous = env.CurrentPanel;
    // PanelizeWindow takes its panel from CurrentPanel, so the wanted number is set for the call
    // and the user's own choice put back afterwards.
    env.CurrentPanel = n;
    const bool done = PanelizeWindow(design, PanelFilmBoxWindow(), recordRun);
    env.CurrentPanel = previous;
    return done;
}

bool PreviewPanelImages(CLayerTable& design, bool virtualPanel, int panel, const tagPANEL& record,
                        const TRct<int>* window, tagPANELPREVIEW& out)
{
    // Cleared first, so a refused preview leaves no rectangles from an earlier one.
    out = {};
    // A copy, because the fit below works on the record and a preview must not alter the design's.
    tagPANEL p = record;
    if (!(p.Options & 0x1) && (p.Rows == 0 || p.Columns == 0))
        return false;
    tagDESIGNENV& env = GetDesignEnv();
    TRct<int> data = TRct<int>::Empty();
    if (virtualPanel) {
        data = VirtualPanelData(design, panel);
    } else {
        TRct<int> w = window ? *window : PanelFilmBoxWindow();
        w.Normalize();
        for (int n = 0; n < design.GetCount(); ++n) {
            CLayer* layer = design.GetLayer(n);
            // The same layer filter as in PanelizeStandardWindow; the two must stay alike, or the
            // preview would show a layout that the run does not make.
            if (!layer || layer->Visibility == 0 || layer->IsEmpty(true) || layer->Type == LT_PASSIVE_ADD ||
                layer->Type == LT_EXTERNAL_NET)
                continue;
            for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
                if (CItemSlot* slot = layer->GetSlot(k); slot && slot->HasLiveItem() && slot->item->HitTestRect(w, false))
                    data = PanelizeUnion(data, slot->item->GetExtents());
        }
    }
    if (data.IsEmptyValue() || data.IsEmpty()) {
        PanelizeRunWarning("No data found in filmbox.\nNothing to Preview.");
        return false;
    }
    if (p.Options & 0x1)
        FitToFilmBox(p, data, env.FilmBox.Width, env.FilmBox.Height);
    TPt<int> origin(env.FilmBox.OriginX, env.FilmBox.OriginY);
    std::vector<TRct<int>> images;
    if (!BuildImageRects(p, data, env.FilmBox.Width, env.FilmBox.Height, images, origin))
        return false;
    if (p.Options & 0x2) {
        out.vented = images;
        // With venting on, the layout is worked out twice: once with the vent bit for the vented
        // rectangles and once without it for the plain images. The bit is cleared in a further
        // copy, so p keeps its options.
        tagPANEL plain = p;
        plain.Options &= ~0x2u;
        // The second layout writes an origin too, which nobody reads, so it gets a variable of its
        // own.
        TPt<int> unused = origin;
        BuildImageRects(plain, data, env.FilmBox.Width, env.FilmBox.Height, out.images, unused);
    } else {
        out.images = std::move(images);
    }
    return true;
}

bool PanelizeStandardWindow(CLayerTable& design, TRct<int> window,
                            const std::function<void(const TRct<int>&)>& recordRun)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[0];
    if (!(p.Options & 0x1) && (p.Rows == 0 || p.Columns == 0))
        return false;
    const TPt<int> oldOrigin(env.FilmBox.OriginX, env.FilmBox.OriginY);
    // The window may have its corners in any order, and the hit tests need them sorted.
    window.Normalize();
    std::vector<tagPANELIZEITEM> found;
    TRct<int> data = TRct<int>::Empty();
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Visibility == 0 || layer->IsEmpty(true) || layer->Type == LT_PASSIVE_ADD ||
            layer->Type == LT_EXTERNAL_NET)
            continue;
        // The items are gathered by pointer first and cloned afterwards; nothing is added to the
        // layer while these pointers are in use.
        std::vector<CDbItem*> items;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
            if (CItemSlot* slot = layer->GetSlot(k); slot && slot->HasLiveItem() && slot->item->HitTestRect(window, false))
                items.push_back(slot->item);
        for (CDbItem* item : items) {
            // Cloning now also fixes the set of items to repeat: copies placed in earlier images
            // never become sources for later ones.
            found.push_back({layer, PanelizeClone(*item)});
            const TRct<int> r = item->GetExtents();
            if (data.IsEmptyValue())
                data = r;
            else
                data = TRct<int>(std::min(data.x1, r.x1), std::min(data.y1, r.y1), std::max(data.x2, r.x2),
                                 std::max(data.y2, r.y2));
        }
    }
    if (found.empty()) {
        PanelizeRunWarning("No data found in window/filmbox. Nothing to Panelize.");
        return false;
    }
    if (p.Options & 0x1)
        FitToFilmBox(p, data, env.FilmBox.Width, env.FilmBox.Height);
    std::vector<TRct<int>> images;
    TPt<int> origin = oldOrigin;
    if (!BuildImageRects(p, data, env.FilmBox.Width, env.FilmBox.Height, images, origin))
        return false;
    // The copies are counted before any is made: a panel that cannot fit is refused whole.
    std::int64_t imageBytes = 0, copied = 0;
    // The size of one image, counting only items that will be repeated; PanelizeMemoryFits
    // multiplies it by the number of further images.
    for (const tagPANELIZEITEM& f : found)
        if (PanelizeCopies(*f.item)) {
            imageBytes += PanelizeCopyBytes(*f.item);
            ++copied;
        }
    if (std::string why;
        !PanelizeMemoryFits(imageBytes, copied, static_cast<std::int64_t>(images.size()), AvailableMemoryBytes(), why)) {
        PanelizeRunWarning(why.c_str());
        return false;
    }
    // Asked only when an origin is already set and would change: from (0, 0) there is nothing to
    // override. A macro is not asked and goes on.
    if ((oldOrigin.x != 0 || oldOrigin.y != 0) && origin != oldOrigin && !env.MacroRunning &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                    "Origin change for this panel will override previous origin changes.\nThis will effect all "
                    "layers.\n\nContinue?") != IdYes)
        return false;
    CPanelizeFrame frame("Panelize Standard");
    if (recordRun)
        recordRun(window);
    // Recorded inside the frame, so one undo takes back the origin together with the copies.
    if (origin != oldOrigin)
        UndoRecorder().AddActionUndoRecord(UNDO_ACTION_ORIGIN, std::make_unique<CPanelOriginUndo>(oldOrigin, origin));
    env.FilmBox.OriginX = origin.x;
    env.FilmBox.OriginY = origin.y;
    if (p.Options & 0x1)
        for (int n = 0; n < design.GetCount(); ++n)
            if (CLayer* layer = design.GetLayer(n); layer && !layer->IsEmpty(true))
                layer->modified = 1;
    if (p.Options & 0x2)
        VentPanel(design, p, images, false, origin, env.FilmBox.Width, env.FilmBox.Height);
    const CPanelizeBusy busy("working...");
    const ProgressHandle progress = busy.Progress();
    // At least 1, because the progress calculation divides by it.
    const long long total = std::max<long long>(1, 1LL * p.Rows * p.Columns * static_cast<long long>(found.size()));
    long long placed = 0;
    bool done = true;
    for (int i = 0; i < p.Rows && done; ++i)
        for (int j = 0; j < p.Columns && done; ++j) {
            // Image (0, 0) is the original data, which already lies in its place.
            if (i == 0 && j == 0)
                continue;
            // Columns step in x and rows in y: with offsets 5000 and 3000, row 1 and column 2 give
            // (10000, 3000). The product is clamped, as a large count times a large offset can
            // leave the 32-bit range.
            const TPt<int> offset(static_cast<int>(std::clamp<long long>(1LL * j * p.ImageOffsetX, INT32_MIN, INT32_MAX)),
                                  static_cast<int>(std::clamp<long long>(1LL * i * p.ImageOffsetY, INT32_MIN, INT32_MAX)));
            for (const tagPANELIZEITEM& f : found) {
                const CDbItem& item = *f.item;
                if (!PanelizeCopies(item))
                    continue;
                std::unique_ptr<CDbItem> copy = PanelizeClone(item);
                copy->Offset(offset);
                // A Gerber copy drops the net number that it was cloned with.
                if (copy->IsGerber())
                    copy->SetNet(0);
                // Mill paths and mill circles keep their group; other NC copies get a fixed one in
                // place of the original's.
                if (copy->IsNC() && copy->GetType() != ITEM_MILL_PATH && copy->GetType() != ITEM_MILL_CIRCLE)
                    if (auto* nc = dynamic_cast<CDbNC*>(copy.get()))
                        nc->SetNCGroup(999);
                // AddItem gets a bare pointer and the unique_ptr is not released, so the clone is
                // still destroyed at the end of this step.
                if (!f.layer->AddItem(copy.get(), SLOT_INDEXED, true, true)) {
                    // The break leaves only the item loop; the row and column loops stop because
                    // they test done.
                    done = false;
                    break;
                }
                SetProgressPos(progress, static_cast<int>(++placed * 100 / total));
                // Escape confirmed: the images made so far stay.
                if (CheckAbort(false)) {
                    done = false;
                    break;
                }
            }
        }
    // False does not mean that nothing changed: after an abort or a failed add, the copies placed
    // so far stay and belong to the closed undo frame, which can take them back.
    return done;
}

std::int64_t PanelizeCopyBytes(const CDbItem& item)
{
    // An estimate of what one copy adds: the item itself, its slot and the fixed overhead.
    std::int64_t bytes = static_cast<std::int64_t>(item.SizeOf()) + static_cast<std::int64_t>(sizeof(CItemSlot)) +
        kPanelizeCopyOverhead;
    // A polygon holds its corners apart from the item, so they are added per contour. An outline
    // of 100 corners with two voids of 10 adds three CPolygon and 120 CPolyCrn sizes.
    if (const auto* poly = dynamic_cast<const CBasePoly*>(&item)) {
        const auto contour = [&bytes](const CPolygon* c) {
            if (c)
                bytes += static_cast<std::int64_t>(sizeof(CPolygon)) +
                    static_cast<std::int64_t>(c->GetCount()) * static_cast<std::int64_t>(sizeof(CPolyCrn));
        };
        contour(poly->GetOutline());
        if (const CBasePoly::VoidList* voids = poly->GetVoids())
            for (const auto& v : *voids)
                contour(v.get());
    }
    return bytes;
}

bool PanelizeMemoryFits(std::int64_t imageBytes, std::int64_t items, std::int64_t images, std::int64_t available,
                        std::string& message)
{
    message.clear();
    // Without a known amount of memory, with a single image or with nothing to copy, the run may
    // go ahead and the message stays empty.
    if (available <= 0 || images <= 1 || imageBytes <= 0)
        return true;
    // The rest is left to what the run itself holds and to the other programs.
    const std::int64_t copies = images - 1;
    // Divided before multiplying, so that a huge amount cannot overflow.
    const std::int64_t limit = available / 4 * 3;
    // Compared by division, since imageBytes * copies could overflow. With 1000 MB available the
    // limit is 750 MB; 4 images mean 3 copies, so one image may take up to 250 MB.
    if (imageBytes <= limit / copies)
        return true;
    // Used for the message only, and held at the largest value when the product would overflow. At
    // 300 MB per image and 3 copies it reads 900 MB, refused although 1000 MB are available.
    const std::int64_t need = imageBytes > std::numeric_limits<std::int64_t>::max() / copies ? std::numeric_limits<std::int64_t>::max() : imageBytes * copies;
    message = "Panelize would need about " + PanelizeBytesText(need) + " of memory for " + std::to_string(items) +
        (items == 1 ? " item" : " items") + " in " + std::to_string(images) + " images, " +
        PanelizeBytesText(available) + " is available. Nothing was panelized.";
    return false;
}
