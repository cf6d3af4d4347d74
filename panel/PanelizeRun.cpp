#include "panel/PanelizeRun.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "core/Log.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/DbItem.h"
#include "model/ItemStore.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"
#include "panel/PanelGrid.h"
#include "platform/UiPort.h"

namespace {

constexpr std::uint32_t kPilotHoleFlag = 0x100000;
constexpr std::uint32_t kPerforationHoleFlag = 0x200000;

// A copy of each item found: adding to a layer may move the items it holds.
struct tagPANELIZEITEM {
    CLayer* layer;
    std::unique_ptr<CDbItem> item;
};

void PanelizeRunWarning(const char* text)
{
    LogMessage(LOG_WARNING, text);
    if (!GetDesignEnv().MacroRunning)
        ReportError(text, -3);
}

}  // namespace

bool PanelizeStandardWindow(CLayerTable& design, TRct<int> window)
{
    tagDESIGNENV& env = GetDesignEnv();
    tagPANEL& p = env.Panels[0];
    if (!(p.Options & 0x1) && (p.Rows == 0 || p.Columns == 0))
        return false;
    const TPt<int> oldOrigin(env.FilmBox.OriginX, env.FilmBox.OriginY);
    window.Normalize();
    std::vector<tagPANELIZEITEM> found;
    TRct<int> data = TRct<int>::Empty();
    for (int n = 0; n < design.GetCount(); ++n) {
        CLayer* layer = design.GetLayer(n);
        if (!layer || layer->Visibility == 0 || layer->IsEmpty(true) || layer->Type == LT_PASSIVE_ADD ||
            layer->Type == LT_EXTERNAL_NET)
            continue;
        std::vector<CDbItem*> items;
        for (int64_t k = 0; k < layer->GetSlotCount(); ++k)
            if (CItemSlot* slot = layer->GetSlot(k); slot && slot->HasLiveItem() && slot->item->HitTestRect(window, false))
                items.push_back(slot->item);
        for (CDbItem* item : items) {
            found.push_back({layer, std::unique_ptr<CDbItem>(item->Clone())});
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
    if ((oldOrigin.x != 0 || oldOrigin.y != 0) && origin != oldOrigin && !env.MacroRunning &&
        ShowMessage(MsgYesNo | MsgIconQuestion, "Confirm",
                    "Origin change for this panel will override previous origin changes.\nThis will effect all "
                    "layers.\n\nContinue?") != IdYes)
        return false;
    UndoRecorder().BeginUndoFrame();
    env.FilmBox.OriginX = origin.x;
    env.FilmBox.OriginY = origin.y;
    if (p.Options & 0x1)
        for (int n = 0; n < design.GetCount(); ++n)
            if (CLayer* layer = design.GetLayer(n); layer && !layer->IsEmpty(true))
                layer->modified = 1;
    if (p.Options & 0x2)
        VentPanel(design, p, images, false, origin, env.FilmBox.Width, env.FilmBox.Height);
    bool done = true;
    for (int i = 0; i < p.Rows && done; ++i)
        for (int j = 0; j < p.Columns && done; ++j) {
            if (i == 0 && j == 0)
                continue;
            const TPt<int> offset(static_cast<int>(std::clamp<long long>(1LL * j * p.ImageOffsetX, INT32_MIN, INT32_MAX)),
                                  static_cast<int>(std::clamp<long long>(1LL * i * p.ImageOffsetY, INT32_MIN, INT32_MAX)));
            for (const tagPANELIZEITEM& f : found) {
                const CDbItem& item = *f.item;
                if (item.GetType() == ITEM_INSTANCE || (item.GetFlags() & (kPilotHoleFlag | kPerforationHoleFlag)))
                    continue;
                std::unique_ptr<CDbItem> copy(item.Clone());
                copy->Offset(offset);
                if (copy->IsGerber())
                    copy->SetNet(0);
                if (copy->IsNC() && copy->GetType() != ITEM_MILL_PATH && copy->GetType() != ITEM_MILL_CIRCLE)
                    if (auto* nc = dynamic_cast<CDbNC*>(copy.get()))
                        nc->SetNCGroup(999);
                if (!f.layer->AddItem(copy.get(), SLOT_INDEXED, true, true)) {
                    done = false;
                    break;
                }
            }
        }
    UndoRecorder().EndUndoFrame("Panelize Standard");
    return done;
}
