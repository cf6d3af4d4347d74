/*
 * Scales design items and then shifts them, with the settings' scale record linking the dialog to
 * the runs. The dialog turns its texts into that record; ScaleList and ScaleLayers both begin with
 * TakeScaleWork, which corrects the factors and fixes the work for the run. FitsScaled tests an
 * item before a clone of it is changed and handed to the layer, all within one undo frame.
 * ScaleList goes through ScaleItem and its special cases, while ScaleLayers treats every item in
 * the same plain way.
 */
#include "commands/edit/Scale.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/StatusServices.h"
#include "appsvc/Units.h"
#include "commands/edit/EditRun.h"
#include "commands/edit/Undo.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/Dimensions.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "nc/tools/NCTool.h"
#include "nc/tools/NCToolTable.h"
#include "platform/UiPort.h"

namespace {

bool Metric() { return GetDesignEnv().ViewMetric != 0; }

std::string FactorText(double f)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6lf", f > 0.0 ? f : 1.0);
    return text;
}

// Text that is no number reads as 0, which the callers treat as no scaling.
double ReadFactor(const std::string& text)
{
    double v = 0.0;
    return ParseNumber(text, v) ? v : 0.0;
}

int ReadOffset(const std::string& text)
{
    double v = 0.0;
    return ParseNumber(text, v) ? UserToDbUnits(v, Metric()) : 0;
}

}  // namespace

void CScaleDialog::Open()
{
    const tagSCALE& s = GetDesignEnv().Scale;
    factorX = FactorText(s.ScaleX);
    factorY = FactorText(s.ScaleY);
    offsetX = FormatCoord(s.OffsetX);
    offsetY = FormatCoord(s.OffsetY);
    layer = s.Layer;
    CLayerTable* design = GetLayerTable();
    // The value -1 stands for all shown layers and is always accepted. Without a layer table any
    // other number falls back to the active layer.
    const bool valid = layer == -1 || (design && design->IsValidLayer(layer, false));
    if (!valid)
        layer = GetDesignEnv().ActiveLayer;
}

// The text is read and formatted again, so the field shows the value that Accept will read. A
// factor of 0.12345678 becomes 0.123457, and one that cannot be read becomes 1.000000.
void CScaleDialog::FieldLeft(int field)
{
    switch (field) {
    case 0:
        factorX = FactorText(ReadFactor(factorX));
        break;
    case 1:
        factorY = FactorText(ReadFactor(factorY));
        break;
    case 2:
        offsetX = FormatCoord(ReadOffset(offsetX));
        break;
    case 3:
        offsetY = FormatCoord(ReadOffset(offsetY));
        break;
    default:
        break;
    }
}

void CScaleDialog::Accept()
{
    tagSCALE& s = GetDesignEnv().Scale;
    // A 0 may be stored here; TakeScaleWork makes it 1 when a run starts.
    s.ScaleX = ReadFactor(factorX);
    s.ScaleY = ReadFactor(factorY);
    s.OffsetX = ReadOffset(offsetX);
    s.OffsetY = ReadOffset(offsetY);
    s.Layer = layer;
}

void CScaleDialog::ApplyToHpglImport() const
{
    tagHPGLIN& h = GetDesignEnv().HpglIn;
    const double sx = ReadFactor(factorX), sy = ReadFactor(factorY);
    // These factors do not pass through TakeScaleWork, so 0 and negative values are replaced here.
    h.ScaleX = sx > 0.0 ? sx : 1.0;
    h.ScaleY = sy > 0.0 ? sy : 1.0;
    // The reader's offsets are inches.
    h.OffsetX = FromDbUnits(ReadOffset(offsetX), false, 0);
    h.OffsetY = FromDbUnits(ReadOffset(offsetY), false, 0);
}

bool TakeScaleWork(tagSCALEWORK& work)
{
    tagSCALE& s = GetDesignEnv().Scale;
    // A factor of 0 or less, or one that is no number, scales nothing.
    if (!(s.ScaleX > 0.0) || !std::isfinite(s.ScaleX))
        s.ScaleX = 1.0;
    // The comparison is negated so that NaN, which fails every comparison, is caught too; isfinite
    // takes care of infinity.
    if (!(s.ScaleY > 0.0) || !std::isfinite(s.ScaleY))
        s.ScaleY = 1.0;
    work.sx = s.ScaleX;
    work.sy = s.ScaleY;
    work.offset = TPt<int>(s.OffsetX, s.OffsetY);
    work.scale = work.sx != 1.0 || work.sy != 1.0;
    work.move = s.OffsetX != 0 || s.OffsetY != 0;
    if (!work.scale && !work.move) {
        if (!GetDesignEnv().MacroRunning)
            ReportError(kScaleNothingToDo, -3);
        return false;
    }
    return true;
}

namespace {

// The test is made on doubles, before any conversion to int could overflow. Both limits are
// themselves excluded, and NaN fails.
bool InRange(double v) { return v > -static_cast<double>(INT_MAX) && v < static_cast<double>(INT_MAX); }

bool PointFits(const TPt<int>& p, const tagSCALEWORK& w)
{
    const double sx = w.scale ? w.sx : 1.0, sy = w.scale ? w.sy : 1.0;
    const double dx = w.move ? w.offset.x : 0, dy = w.move ? w.offset.y : 0;
    // The order is that of Apply: scale first, then offset. A coordinate of 1000000000 with a
    // factor of 2.5 gives 2500000000, above 2147483647, and does not fit.
    return InRange(std::round(p.x * sx) + dx) && InRange(std::round(p.y * sy) + dy);
}

void Apply(CDbItem& clone, const tagSCALEWORK& w)
{
    if (w.scale)
        clone.Scale(w.sx, w.sy);
    if (w.move)
        clone.Offset(w.offset);
}

void LogRefused(CLayer& layer, const CDbItem& item)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s %d of layer %s scaled past the coordinate range: left unchanged.",
                  item.GetTypeName(), static_cast<int>(item.GetStoreIndex()), layer.GetName());
    AddLogLine(text, LOG_WARNING);
}

}  // namespace

bool FitsScaled(const CDbItem& item, const tagSCALEWORK& work)
{
    // Two opposite corners are enough, because positive factors keep every point between them.
    // Empty extents have no corners to test.
    const TRct<int> r = item.GetExtents();
    if (!r.IsEmpty() && (!PointFits(TPt<int>(r.x1, r.y1), work) || !PointFits(TPt<int>(r.x2, r.y2), work)))
        return false;
    // The centre of a flat arc can lie far outside the arc itself, so it is tested separately.
    if (const CBaseArc* arc = GetBaseArc(&item))
        return PointFits(arc->GetCentre(), work);
    return true;
}

bool ScaleItem(CLayer& layer, CDbItem& item, const tagSCALEWORK& w)
{
    if (!FitsScaled(item, w)) {
        LogRefused(layer, item);
        return false;
    }
    if (w.scale) {
        // A shaped tool carries its own dimensions, so the drill gets a tool scaled by the same
        // factors. A pure move skips this branch and keeps the tool.
        if (item.GetType() == ITEM_DRILL && HasShapedTool(layer, item)) {
            std::unique_ptr<CDbItem> clone(item.Clone());
            Apply(*clone, w);
            static_cast<CDbNC&>(*clone).SetTool(ScaledShapedTool(layer, item.GetTool(), w.sx, w.sy));
            return layer.UpdateItem(&item, clone.get(), true, false, false);
        }
        // Only scaling forces the conversion; drilled text that is merely moved stays text. If the
        // conversion is declined, the item is left unchanged.
        if (item.GetType() == ITEM_DRILLED_TEXT) {
            if (!AskConvertDrilledText("Scale", kScaleDrilledTextQuestion, ScaleDrilledTextAnswer(), w.shiftHeld))
                return false;
            if (!(w.sx > 0.0 && w.sy > 0.0))
                LogAssume("Scale", __LINE__);
            return ConvertDrilledText(layer, item, [&](const TPt<int>& p) {
                TPt<int> q(static_cast<int>(p.x * w.sx), static_cast<int>(p.y * w.sy));
                if (w.move)
                    q += w.offset;
                return q;
            });
        }
    }
    std::unique_ptr<CDbItem> clone(item.Clone());
    Apply(*clone, w);
    // A mill path is replaced by a new item instead of being updated. The order matters: a failed
    // add leaves the original in place, and the dimensions move to the new last item before the
    // original is deleted.
    if (item.GetType() == ITEM_MILL_PATH) {
        if (!layer.AddItem(clone.get(), SLOT_INDEXED, true, false))
            return false;
        if (item.GetFlags() & IF_DIMENSION_ANCHOR)
            Dimensions().MoveItemDimensions(&item, layer.GetLastItem());
        return layer.DeleteItem(&item, true, false, false);
    }
    return layer.UpdateItem(&item, clone.get(), true, false, false);
}

// A result of 0 means that there was work but no item was changed, whereas -1 means that no frame
// was opened at all. Null entries and items without a layer are passed over.
int ScaleList(CLayerTable& design, const std::vector<CDbItem*>& items, const char* caption, bool shiftHeld)
{
    tagSCALEWORK work;
    if (!TakeScaleWork(work))
        return -1;
    work.shiftHeld = shiftHeld;
    int changed = 0;
    SetBusy(true, false);
    {
        CUndoFrameScope frame(caption);
        CEditBreak brk;
        for (CDbItem* item : items) {
            if (CLayer* layer = item ? LayerOfEditItem(design, *item) : nullptr;
                layer && ScaleItem(*layer, *item, work))
                ++changed;
            brk.Step();
        }
    }
    SetBusy(false, false);
    GetDesignEnv().Modified = 1;
    return changed;
}

bool ScaleLayers(CLayerTable& design)
{
    tagSCALEWORK work;
    if (!TakeScaleWork(work))
        return false;
    const int only = GetDesignEnv().Scale.Layer;
    SetPrompt("Scale", "working...");
    {
        // One step for the whole command, not one per item.
        CUndoFrameScope frame("Scale Layers");
        for (int i = 0; i < design.GetCount(); ++i) {
            CLayer* layer = design.GetLayer(i);
            if (!layer || layer->IsEmpty(true))
                continue;
            // A layer chosen by number is scaled even when hidden; visibility counts only when the
            // setting is -1.
            if (only >= 0 ? i != only : layer->Visibility == 0)
                continue;
            for (CDbItem* item : LiveItemsOf(*layer)) {
                // The refusal is handled here because this loop does not call ScaleItem. No
                // question about drilled text is asked on this path, and one refused item does not
                // stop the rest.
                if (!FitsScaled(*item, work)) {
                    LogRefused(*layer, *item);
                    continue;
                }
                std::unique_ptr<CDbItem> clone(item->Clone());
                Apply(*clone, work);
                layer->UpdateItem(item, clone.get(), true, false, false);
            }
            layer->modified |= 1;
        }
    }
    SetPromptText("calculating extents...");
    // The refresh comes after the block, when the undo frame has closed and all items have their
    // new places.
    design.RefreshAllLayers(true);
    SetPrompt(nullptr, nullptr);
    GetDesignEnv().Modified = 1;
    return true;
}
