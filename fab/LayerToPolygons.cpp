/*
 * Turns a layer or a whole composite into one flattened polygon list, makes items of it and adds
 * them to a destination layer. LayerToPolygons does the conversion and lets exceptions pass;
 * ReportedLayerToPolygons wraps it in the abort check, busy state and prompt, and turns failures
 * into log lines and boxes. CCompo2LyrDlg handles the texts: Open fills them and Accept turns them
 * into 0-based layer numbers of the kind the conversion takes. Two scope objects close the undo
 * frame and the run state, so both also end when an exception unwinds.
 */
#include "fab/LayerToPolygons.h"

#include <climits>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "fab/LayerPolys.h"
#include "fab/PolyListItems.h"
#include "fab/PolyListLayers.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/ItemStore.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

constexpr int kToPolysDepth = 6;

// Closed as "Layer To Polygons" however the conversion ends: one undo frame per command.
class CToPolysUndoFrame {
public:
    // The flag is kept so that the destructor ends a frame only when this object began one; for a
    // temporary destination neither call is made.
    explicit CToPolysUndoFrame(bool open) : m_open(open)
    {
        if (m_open)
            UndoRecorder().BeginUndoFrame();
    }
    ~CToPolysUndoFrame()
    {
        if (m_open)
            UndoRecorder().EndUndoFrame("Layer To Polygons");
    }
    CToPolysUndoFrame(const CToPolysUndoFrame&) = delete;
    CToPolysUndoFrame& operator=(const CToPolysUndoFrame&) = delete;

private:
    bool m_open;
};

std::unique_ptr<CZandroPolyList> LayerToPolysList(CLayer& layer)
{
    // The default mode lets every item through, and with batch off the band grid is not used. The
    // result may be null or empty, so callers test for both.
    std::unique_ptr<CZandroPolyList> list = MakePolyList(layer, PolyListMode{}, false, 0);
    if (list && !list->IsEmpty())
        list->FlattenBXData();
    return list;
}

// The composite's members in table order: dark ones merged in, clear ones cut out; clear ones
// before the first dark contribution are skipped.
std::unique_ptr<CZandroPolyList> CompositeToPolysList(CLayerTable& table, int group)
{
    std::unique_ptr<CZandroPolyList> result;
    for (int n = 0; n < table.GetCount(); ++n) {
        CLayer* l = table.GetLayer(n);
        if (!l || l->Type != LT_COMPOSITE || l->Key != group)
            continue;
        std::unique_ptr<CZandroPolyList> part = LayerToPolysList(*l);
        if (!part || part->IsEmpty())
            continue;
        const bool dark = l->Polarity != 0;
        // A result that a subtraction has emptied counts as not begun: the next dark member
        // becomes the new start, and clear ones are skipped until then.
        if (!result || result->IsEmpty()) {
            if (dark)
                result = std::move(part);
            continue;
        }
        // Each step yields a new list that replaces the old one, so table order matters: dark A,
        // clear B, dark C gives A less B, plus C, while B ahead of A would leave A uncut.
        std::unique_ptr<CZandroPolyList> next(dark ? result->Merge(part.get(), kToPolysDepth)
                                                   : result->Subtract(part.get(), kToPolysDepth));
        // A null from the operation becomes an empty list, so the test below can call it without a
        // null check.
        result = next ? std::move(next) : std::make_unique<CZandroPolyList>();
        if (!result->IsEmpty())
            result->FlattenBXData();
    }
    return result;
}

}  // namespace

tagLAYERTOPOLYGONS LayerToPolygons(CLayerTable& table, int source, int destination)
{
    // The early returns hand back these defaults: not converted, destination -1 and no warning
    // text, so the reporting caller shows no box for them.
    tagLAYERTOPOLYGONS out;
    if (!table.IsValidLayer(source, false))
        return out;
    CLayer* from = table.GetLayer(source);
    CLayer* to = table.IsValidLayer(destination, false) ? table.GetLayer(destination) : table.GetFreeLayer(true);
    if (!from || !to)
        return out;
    // Set before the conversion, so a failed run still tells which layer was chosen.
    out.destination = to->GetNumber();
    const bool composite = from->Type == LT_COMPOSITE;
    // Undo recording and log lines are for ordinary destinations only; a temporary one is filled
    // without either.
    const bool ordinary = !to->IsTemporary();
    std::unique_ptr<CZandroPolyList> list = composite ? CompositeToPolysList(table, from->Key) : LayerToPolysList(*from);
    std::vector<std::unique_ptr<CDbItem>> items;
    if (list && !list->IsEmpty())
        PolyListToItemsIfAny(items, list.get());
    if (items.empty()) {
        out.warning = composite ? "Layer To Polygons: conversion failed" : "Layer To Polygons: conversion failed.";
        if (ordinary)
            AddLogLine(out.warning, LOG_WARNING);
        return out;
    }
    {
        // The inner block ends the undo frame before the success line is logged, and an exception
        // out of the loop closes it too.
        CToPolysUndoFrame frame(ordinary);
        for (std::unique_ptr<CDbItem>& item : items) {
            if (auto* gerber = dynamic_cast<CDbGerber*>(item.get()))
                gerber->SetDCode(0);
            // The count covers only the items that AddItem accepts, so it can be lower than the
            // number of polygons made.
            if (to->AddItem(item.get(), SLOT_INDEXED, ordinary, false))
                ++out.added;
        }
    }
    out.converted = true;
    if (ordinary) {
        char text[160];
        // Stored numbers are 0-based and shown 1-based: Key 0 is logged as composite 1, source 4
        // as layer 5.
        if (composite)
            std::snprintf(text, sizeof text, "Layer To Polygons: converted composite %d to polygons on layer %d.",
                          from->Key + 1, out.destination + 1);
        else
            std::snprintf(text, sizeof text, "Layer To Polygons: converted layer %d to polygons on layer %d.",
                          source + 1, out.destination + 1);
        AddLogLine(text, LOG_INFORMATION);
    }
    return out;
}

namespace {

// Ends what a run began, however it ends.
class CToPolysRunFrame {
public:
    CToPolysRunFrame()
    {
        BeginAbortCheck(true);
        SetBusy(true, false);
        SetPrompt("Layer To Polygons", "converting to polygons...");
    }
    // Undoes the constructor's calls in reverse order, with the abort check ended last.
    ~CToPolysRunFrame()
    {
        SetPrompt(nullptr, nullptr);
        SetBusy(false, false);
        EndAbortCheck();
    }
    CToPolysRunFrame(const CToPolysRunFrame&) = delete;
    CToPolysRunFrame& operator=(const CToPolysRunFrame&) = delete;
};

void ToPolysMemoryFailure()
{
    ReportError("Memory allocation failure.", -2);
    AddLogLine("Memory allocation failure.", LOG_ERROR);
}

}  // namespace

bool ReportedLayerToPolygons(CLayerTable& table, int source, int destination)
{
    bool converted = false;
    {
        // Declared outside the try, so the run state lasts through the handlers and ends just
        // after them.
        CToPolysRunFrame frame;
        try {
            const tagLAYERTOPOLYGONS r = LayerToPolygons(table, source, destination);
            converted = r.converted;
            if (!r.warning.empty())
                ShowMessage(MsgOk | MsgIconWarning, "Warning", r.warning);
        } catch (const CMallocException&) {
            ToPolysMemoryFailure();
        } catch (const std::bad_alloc&) {
            // Must stand before the std::exception handler, which would otherwise take bad_alloc
            // as an unknown failure.
            ToPolysMemoryFailure();
        } catch (const CZandroException& e) {
            ReportZandroException(e);
        } catch (const CCommandAbortException& e) {
            // A null reason must become an empty text first, as a std::string cannot be built from
            // a null pointer. An empty reason is neither logged nor shown; a user abort is logged
            // but gets no box.
            const std::string reason = e.GetReason() ? e.GetReason() : "";
            if (!reason.empty())
                AddLogLine(reason, e.GetLogType());
            if (!reason.empty() && !e.IsUserAbort())
                ShowMessage(MsgOk | MsgIconWarning, e.GetTitle() ? e.GetTitle() : "", reason);
        } catch (const std::exception&) {
            const char* text = "Unknown exception failure during composite to layer conversion.";
            AddLogLine(text, LOG_ERROR);
            ShowMessage(MsgOk | MsgIconError, "Error", text);
        }
    }
    if (converted)
        GetDesignEnv().Modified = 1;
    return converted;
}

namespace {

// The last source chosen in the dialog, for the rest of the session.
int& LastToPolysSource()
{
    // Holds a 0-based layer number, with -1 until a dialog has been accepted. The reference lets
    // Accept assign through it.
    static CSessionValue<int> last(SessionTier::Shell, "fab.layerToPolygons.lastSource", -1);
    return *last;
}

int ToPolysLayerOfText(const CLayerTable& table, const std::string& text)
{
    long long n = 0;
    // The range is tested before the cast, so a huge number cannot wrap into a valid layer. "3"
    // gives 2; "0" and unparsable text give -1.
    if (!ParseInteger(text, n) || n < 1 || n > INT_MAX || !table.IsValidLayer(static_cast<int>(n - 1), false))
        return -1;
    return static_cast<int>(n - 1);
}

}  // namespace

CCompo2LyrDlg::CCompo2LyrDlg(CLayerTable& table) : m_table(table) {}

void CCompo2LyrDlg::Open()
{
    source = std::to_string(LastToPolysSource() >= 0 ? LastToPolysSource() + 1 : 1);
    CLayer* free = m_table.GetFreeLayer(true);
    destination = free ? std::to_string(free->GetNumber() + 1) : "<None>";
}

// Both layer fields are written before the checks are complete, so use them only after a true
// result. Unlike LayerToPolygons, an invalid destination is refused here instead of replaced by a
// free layer.
bool CCompo2LyrDlg::Accept()
{
    sourceLayer = ToPolysLayerOfText(m_table, source);
    if (sourceLayer < 0) {
        ReportError("Composite not specified!", -3);
        return false;
    }
    destinationLayer = ToPolysLayerOfText(m_table, destination);
    if (destinationLayer < 0) {
        ReportError("Destination layer not specified or invalid!", -3);
        return false;
    }
    if (!m_table.GetLayer(destinationLayer)->IsEmpty(true) &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                    "Destination layer is not empty, convert to this layer anyway?") != IdYes)
        return false;
    // Remembered only once every check and the question have passed; a refused or declined dialog
    // leaves the previous choice.
    LastToPolysSource() = sourceLayer;
    return true;
}
