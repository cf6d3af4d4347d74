/*
 * Replaces closed, positive polygon items by strokes and fills that a CPolygonFill generates from
 * their area. RunRasterToVector or ConvertCurrentLayerToVector picks the layers,
 * ConvertLayerToVector walks one layer's items, and R2VVectorise produces the vector form of one
 * item. An item is deleted only after its vector form was made, so one that cannot be converted
 * stays in the design. The filler works on the shared session settings by reference, so a
 * destination layer set here reaches it at once.
 */
#include "fab/RasterToVector.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisError.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "fab/ItemPolys.h"
#include "fab/PolygonFill.h"
#include "geom/Polygon.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "libs/polygon/ZandroPoly.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

tagAP_POUR R2VStartingValues()
{
    tagAP_POUR s;
    // Not -1, so ResetRasterToVectorSettings leaves a record with these values alone.
    s.BorderSource = 0;
    s.FillMethod = 1;
    s.FillType = 0;
    s.VectorPattern = 1;
    s.DestLayer = -1;
    s.FlashClearance = s.DrawClearance = 50800;
    s.MinimumSize = 10160;
    s.Smooth = true;
    s.Outset = false;
    s.BorderDcode = s.FillDcode = 10;
    s.FillStyle = 0;
    s.Hatch = {tagHATCHLINE{10, 50800, 0.0, false}, tagHATCHLINE{10, 50800, 45.0, false},
               tagHATCHLINE{10, 50800, 90.0, false}};
    s.DotDcode = 10;
    s.RowSpacing = s.ColumnSpacing = 101600;
    s.OffsetRow1 = 0;
    s.OffsetRow2 = 50800;
    s.CentreToCentre = s.RowStagger = true;
    s.CheckDifferences = false;
    s.DifferenceTolerance = 0;
    return s;
}

struct R2VUndoFrame {
    R2VUndoFrame() { UndoRecorder().BeginUndoFrame(); }
    ~R2VUndoFrame() { UndoRecorder().EndUndoFrame("Raster to Vector"); }
    R2VUndoFrame(const R2VUndoFrame&) = delete;
    R2VUndoFrame& operator=(const R2VUndoFrame&) = delete;
};

// The item's vector form from its area taken dark; true when it was made.
bool R2VVectorise(CPolygonFill& filler, CDbItem& item)
{
    const bool wasClear = item.IsClear();
    filler.clear = wasClear;
    if (wasClear)
        item.SetPolarityFrom(0);
    std::unique_ptr<CZandroPolyList> list;
    // An exception passes on only after the item has its clear polarity back; otherwise an abort
    // would leave it dark in the design.
    try {
        list = MakeItemPolyList(&item);
    } catch (...) {
        if (wasClear)
            item.SetPolarityFrom(IF_CLEAR);
        throw;
    }
    if (wasClear)
        item.SetPolarityFrom(IF_CLEAR);
    const bool made = list && !list->IsEmpty() && filler.GenerateVector(list.get(), !filler.Settings().Outset, false);
    filler.clear = false;
    return made;
}

bool R2VShown(const CLayer* layer) { return layer && layer->HasStorage() && !layer->IsEmpty(true) && layer->Visibility != 0; }

}  // namespace

tagAP_POUR& GetRasterToVectorSettings()
{
    static CSessionValue<tagAP_POUR> settings(SessionTier::Domain, "fab.rasterToVector", R2VStartingValues());
    return *settings;
}

void ResetRasterToVectorSettings(tagAP_POUR& s)
{
    // Works once per request: BorderSource becomes 1 below, so later calls keep what the user has
    // set since. FillMethod, FillStyle, OffsetRow1 and the two difference settings are not
    // touched.
    if (s.BorderSource != -1)
        return;
    s.BorderSource = 1;
    s.FillType = 1;
    s.VectorPattern = 1;
    s.DestLayer = -1;
    s.FlashClearance = s.DrawClearance = 0;
    s.MinimumSize = 0;
    s.Smooth = false;
    s.Outset = false;
    s.BorderDcode = s.FillDcode = 10;
    s.Hatch = {tagHATCHLINE{10, 50800, 0.0, false}, tagHATCHLINE{10, 50800, 90.0, false},
               tagHATCHLINE{10, 50800, 45.0, false}};
    s.DotDcode = 10;
    s.RowSpacing = s.ColumnSpacing = 101600;
    s.OffsetRow2 = 50800;
    s.CentreToCentre = s.RowStagger = true;
}

bool IsRasterPolygonItem(const CDbItem& item)
{
    // The type test must come first, as the cast to CDbPoly is unchecked.
    if (item.GetType() != ITEM_POLY)
        return false;
    const CPolygon* outline = static_cast<const CDbPoly&>(item).GetOutline();
    return outline && outline->IsClosed() && outline->IsPositive();
}

int ConvertLayerToVector(CPolygonFill& filler, int layerNumber)
{
    CLayerTable* table = GetLayerTable();
    CLayer* layer = table && table->IsValidLayer(layerNumber, true) ? table->GetLayer(layerNumber) : nullptr;
    if (!layer || !layer->HasStorage())
        return 0;
    tagAP_POUR& s = filler.Settings();
    ResetRasterToVectorSettings(s);
    // The filler adds to the settings' layer, so this has to be set before the first item is
    // converted. The value stays in the record after the run.
    s.DestLayer = layerNumber;
    int converted = 0;
    bool tooSmall = false;
    BeginAbortCheck(true);
    try {
        // The frame is inside the try block, so it is closed before the handler reports the
        // exception, and what was converted up to then can be undone as one step.
        R2VUndoFrame frame;
        // Taken before anything is added, so the loops below do not run on into the strokes they
        // append themselves.
        const int64_t count = layer->GetSlotCount();
        if (layer->HasClearItems()) {
            // Everything is appended again in its order, so what clears what stays the same.
            for (int64_t i = 0; i < count; ++i) {
                CItemSlot* slot = layer->GetSlot(i);
                if (!slot || !slot->HasLiveItem())
                    continue;
                CDbItem* item = slot->item;
                if (IsRasterPolygonItem(*item)) {
                    SetPromptText("working...");
                    if (R2VVectorise(filler, *item)) {
                        layer->DeleteItem(item, true, false, false);
                        ++converted;
                        continue;
                    }
                    // No continue here: an item too small for the border D-code is copied below
                    // like the others, so it keeps its place in the drawing order.
                    tooSmall = true;
                }
                std::unique_ptr<CDbItem> copy(item->Clone());
                layer->AddItem(copy.get(), SLOT_INDEXED, true, true);
                // The item is read from slot i again, so the deletion does not rely on pointers
                // fetched before the layer was added to.
                layer->DeleteItem(layer->GetSlot(i)->item, true, true, false);
                CheckAbort();
            }
        } else {
            // Without clear items the drawing order does not change the image, so only the
            // polygons are touched. They are collected first because the second loop changes the
            // layer.
            std::vector<CDbItem*> polygons;
            for (int64_t i = 0; i < count; ++i) {
                CItemSlot* slot = layer->GetSlot(i);
                if (slot && slot->HasLiveItem() && IsRasterPolygonItem(*slot->item))
                    polygons.push_back(slot->item);
            }
            for (CDbItem* item : polygons) {
                SetPromptText("working...");
                if (R2VVectorise(filler, *item)) {
                    layer->DeleteItem(item, true, false, false);
                    ++converted;
                } else {
                    tooSmall = true;
                }
                CheckAbort();
            }
        }
    } catch (...) {
        EndAbortCheck();
        ReportOperationException("polygon border generation");
        // Conversions finished before the exception stay in the layer and are counted.
        return converted;
    }
    EndAbortCheck();
    if (tooSmall) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Raster polygon(s) too small to convert with border DCode %d were left unchanged.",
                      s.BorderDcode);
        // The log gets the text in every case; the error box is left out under a macro, which
        // would otherwise wait for an answer.
        AddLogLine(text, LOG_WARNING);
        if (!GetDesignEnv().MacroRunning)
            ReportError(text, -3);
    }
    return converted;
}

int ConvertCurrentLayerToVector()
{
    CPolygonFill filler(&GetRasterToVectorSettings());
    return ConvertLayerToVector(filler, GetDesignEnv().ActiveLayer);
}

RasterToVectorCounts RunRasterToVector(int layerField)
{
    RasterToVectorCounts counts;
    SetPrompt("Convert Raster To Vector", "working...");
    SetBusy(true, false);
    {
        CPolygonFill filler(&GetRasterToVectorSettings());
        CLayerTable* table = GetLayerTable();
        // The field is 1-based: 3 gives layer index 2, while 0 gives -1 and with it all shown
        // layers.
        const int n = layerField - 1;
        if (table && n < 0) {
            // Each layer is converted in an undo frame of its own, so a run over several layers
            // takes several undo steps to take back.
            for (int i = 0; i < table->GetCount(); ++i)
                if (R2VShown(table->GetLayer(i)))
                    counts.converted += ConvertLayerToVector(filler, i);
        } else if (table && table->IsValidLayer(n, true) && R2VShown(table->GetLayer(n))) {
            counts.converted += ConvertLayerToVector(filler, n);
        }
        // The count has to be read inside this block, as the filler and its differences list are
        // destroyed at its end.
        counts.differences = filler.Differences() ? filler.Differences()->GetCount() : 0;
        SetBusy(false, false);
        SetPrompt(nullptr, nullptr);
        if (counts.converted > 0 && !GetDesignEnv().MacroRunning) {
            char text[160];
            if (counts.differences > 0)
                std::snprintf(text, sizeof text, "Completed %d raster to vector conversion(s) - %d differences found.",
                              counts.converted, counts.differences);
            else
                std::snprintf(text, sizeof text, "Completed %d raster to vector conversion(s).", counts.converted);
            ShowMessage(MsgOk | MsgIconInformation, "Note", text);
        }
    }
    return counts;
}
