// The items of the current design as the aperture list walks them, through the item host
// that the layer table provides, unless another source was installed.
#include <string>

#include "apertures/ApServices.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemHost.h"
#include "model/ItemStore.h"

namespace {

// Both passes run through Walk and differ only in what they do with a layer and an item, so the
// rules for which items count stay in one place. The class holds no data.
class CHostItemSource : public apsvc::CApertureItemSource {
 public:
  void VisitApertureItems(const std::function<void(const std::string&)>& onLayer,
                          const std::function<bool(apsvc::ApItem&)>& fn) override {
    Walk([&](CLayer* layer) { onLayer(LayerName(layer)); },
         [&](CDbItem* item) {
           auto* g = dynamic_cast<CDbGerber*>(item);
           if (!g) return;
           apsvc::ApItem a{g->GetDCode(), item->IsRasterPoly()};
           // The callback works on a copy, so a changed D-code reaches the item only when the
           // callback returns true.
           if (fn(a)) g->SetDCode(a.dcode);
         });
  }

  void OffsetApertureItems(const std::function<bool(int, int&, int&)>& offsetOf) override {
    Walk([](CLayer*) {},
         [&](CDbItem* item) {
           if (item->IsRasterPoly()) return;
           int d = item->GetDCodeValue();
           int dx = 0, dy = 0;
           // An item stays where it is when its D-code is negative or offsetOf returns false.
           if (d >= 0 && offsetOf(d, dx, dy)) item->Offset(TPt<int>(dx, dy));
         });
  }

 private:
  static std::string LayerName(CLayer* layer) {
    return "L" + std::to_string(ItemHost().GetLayerNumber(layer) + 1);
  }

  template <class OnLayer, class OnItem>
  static void Walk(OnLayer onLayer, OnItem onItem) {
    CItemHost& host = ItemHost();
    CLayerTable* design = host.CurrentDesign();
    for (CLayer* layer : host.GetLayers(design)) {
      CLayer* pair[2] = {layer, host.GetShadowLayer(layer)};
      for (CLayer* l : pair) {
        if (!l || host.IsLayerEmpty(l)) continue;
        CItemStore* store = host.GetStore(l);
        if (!store) continue;
        // Called before the slots are examined, so a layer whose items are all filtered out below
        // is still announced.
        onLayer(l);
        // The count is taken once: slots that a callback appends to this store are not visited in
        // this pass.
        const int64_t n = store->GetCount();
        for (int64_t i = 0; i < n; ++i) {
          CItemSlot* slot = store->SlotAt(i);
          if (!slot || !slot->item || !slot->IsLive()) continue;
          int t = slot->item->GetType();
          if (t < ITEM_FLASH || t > ITEM_TEXT) continue;
          onItem(slot->item);
        }
      }
    }
  }
};

}  // namespace

namespace apsvc {

CApertureItemSource* HostItemSource() {
  static CHostItemSource source;
  return &source;
}

}  // namespace apsvc
