/*
 * Finds items that repeat another item of the same layer and either lists them for the user or
 * deletes them. FindDuplicates runs the search and reports: CollectDuplicateItems sorts each
 * layer's items so that equal ones become neighbours and records one error per surplus item. Below
 * the navigator limit the list goes to the analysis results; from the limit on, RemoveDuplicates
 * may delete the items in one undo step. Layers are handled one by one, so equal items on
 * different layers are no duplicates.
 */
#include "fab/Duplicates.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "core/Log.h"
#include "core/TRct.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kDupCaption = "Find Duplicates";

// Extents are taken once per item, so the sort does not ask for them at each comparison.
struct tagDUPSORT {
    TRct<int> extents;
    CDbItem* item;
};

// Type, extents, then the D-code (Gerber) or the tool (NC) and the store index; the store index
// last for every kind, so that a run orders its items the same way every time.
bool DupSortsBefore(const tagDUPSORT& a, const tagDUPSORT& b)
{
    const int ta = a.item->GetType(), tb = b.item->GetType();
    if (ta != tb)
        return ta < tb;
    const TRct<int>& ea = a.extents;
    const TRct<int>& eb = b.extents;
    if (ea.x1 != eb.x1)
        return ea.x1 < eb.x1;
    if (ea.y1 != eb.y1)
        return ea.y1 < eb.y1;
    if (ea.x2 != eb.x2)
        return ea.x2 < eb.x2;
    if (ea.y2 != eb.y2)
        return ea.y2 < eb.y2;
    // The D-code comes before the store index so that items of equal extents but different D-codes
    // do not sit between true duplicates.
    if (a.item->IsGerber() && b.item->IsGerber() && a.item->GetDCodeValue() != b.item->GetDCodeValue())
        return a.item->GetDCodeValue() < b.item->GetDCodeValue();
    if (a.item->IsNC() && b.item->IsNC() && a.item->GetTool() != b.item->GetTool())
        return a.item->GetTool() < b.item->GetTool();
    return a.item->GetStoreIndex() < b.item->GetStoreIndex();
}

// Item flags make no difference while duplicates are compared.
class CDupCompareMask {
public:
    CDupCompareMask() : m_old(GetItemCompareMask()) { SetItemCompareMask(0); }
    ~CDupCompareMask() { SetItemCompareMask(m_old); }
    CDupCompareMask(const CDupCompareMask&) = delete;
    CDupCompareMask& operator=(const CDupCompareMask&) = delete;

private:
    uint32_t m_old;
};

class CDupUndoFrame {
public:
    CDupUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~CDupUndoFrame() { UndoRecorder().EndUndoFrame("Remove Duplicates"); }
    CDupUndoFrame(const CDupUndoFrame&) = delete;
    CDupUndoFrame& operator=(const CDupUndoFrame&) = delete;
};

// Each record is compared with the one before it only, which relies on the sort. Of three equal
// items with store indices 4, 9 and 12, the errors name 9 and 12, and 4 is the one that stays.
void CollectLayerDuplicates(CLayer& layer, CAnalysisErrorList& list)
{
    std::vector<tagDUPSORT> records;
    layer.ResetBrowser(false);
    for (CDbItem* item = layer.BrowseNext(); item; item = layer.BrowseNext())
        records.push_back({item->GetExtents(), item});
    std::sort(records.begin(), records.end(), DupSortsBefore);
    // Set for the comparisons below and restored on leaving, even by an exception.
    CDupCompareMask mask;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const tagDUPSORT& prev = records[i - 1];
        const tagDUPSORT& cur = records[i];
        // Type and extents are at hand and rule out a pair before the full IsEqual.
        if (cur.item->GetType() != prev.item->GetType() || !(cur.extents == prev.extents))
            continue;
        if (prev.item->IsEqual(*cur.item))
            list.Append(new CDupItemError(cur.item));
    }
}

// The format must take exactly one int; text beyond 255 characters is cut off.
std::string DupText(const char* format, int n)
{
    char text[256];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

}  // namespace

std::unique_ptr<CAnalysisErrorList> CollectDuplicateItems(CLayerTable& table, const std::vector<int>& layers)
{
    auto list = std::make_unique<CAnalysisErrorList>();
    list->name = StringId("Duplicate Items");
    list->startTime = CurrentTime();
    for (int n : layers) {
        CLayer* layer = n >= 0 && n < table.GetCount() ? table.GetLayer(n) : nullptr;
        // A bad layer number is logged and skipped, and the other layers are still searched.
        if (!layer) {
            LogAssume("findDup", __LINE__);
            continue;
        }
        CollectLayerDuplicates(*layer, *list);
    }
    return list;
}

void RemoveDuplicates(CAnalysisErrorList& list)
{
    const std::string prompt = DupText("Removing %d duplicate items...", list.GetCount());
    SetPrompt(nullptr, prompt.c_str());
    SetBusy(true, false);
    {
        CDupUndoFrame frame;
        for (CAnalysisError* error : list.Errors()) {
            CDbItem* item = error ? error->GetItem(0) : nullptr;
            CLayer* layer = item ? item->GetLayer() : nullptr;
            if (!layer) {
                LogAssume("findDup", __LINE__);
                continue;
            }
            // The error lets go of the item first, as it would otherwise refer to a deleted one;
            // item and layer were read beforehand for the same reason.
            error->ReleaseItems();
            layer->DeleteItem(item, true, false, false);
        }
    }
    SetBusy(false, false);
    SetPromptText("");
}

int FindDuplicates(CLayerTable& table, const std::vector<int>& layers)
{
    const bool macro = GetDesignEnv().MacroRunning != 0;
    AddLogLine("Begin Find Duplicates.", LOG_INFORMATION);
    SetPrompt(kDupCaption, "working...");
    SetBusy(true, false);
    std::unique_ptr<CAnalysisErrorList> list;
    try {
        list = CollectDuplicateItems(table, layers);
    } catch (...) {
        // Busy state and prompt are reset here too, because the exception skips the lines below.
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
        throw;
    }
    SetBusy(false, false);
    SetPrompt(nullptr, nullptr);
    // Copied now, because the list may be released before the count is used for the message and
    // the return value.
    const int found = list->GetCount();
    if (found == 0) {
        AddLogLine("No duplicate items found.", LOG_INFORMATION);
        if (!macro)
            ShowMessage(MsgOk | MsgIconInformation, kDupCaption, "No duplicate items found.");
    } else {
        AddLogLine(DupText("Total duplicate items found: %d.", found), LOG_WARNING);
        if (found < kDuplicatesNavigatorLimit) {
            list->stopTime = CurrentTime();
            AddAnalysisErrorList(AnalysisResults(), list.release());
            if (!macro)
                ShowMessage(MsgOk | MsgIconInformation, kDupCaption,
                            DupText("%d duplicate items found.\n\nUse Navigator to View/Fix errors.", found));
        } else {
            AddLogLine("Too many errors to put in Navigator.", LOG_INFORMATION);
            // During a macro no question is shown and the duplicates are removed outright;
            // otherwise only Yes removes them.
            bool remove = macro;
            if (!macro)
                remove = ShowMessage(MsgYesNo | MsgIconWarning, kDupCaption,
                                     DupText("%d dupicate items found.\n\nThis many errors will not fit in the "
                                             "Navigator.\nWould you like to remove the duplicates now?\n",
                                             found)) == IdYes;
            if (remove) {
                RemoveDuplicates(*list);
                AddLogLine("Duplicate items removed.", LOG_INFORMATION);
            } else {
                AddLogLine("Duplicate items not removed.", LOG_WARNING);
            }
        }
    }
    AddLogLine("End Find Duplicates.", LOG_INFORMATION);
    // The number found, whether or not they were removed.
    return found;
}
