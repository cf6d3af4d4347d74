/*
 * Applies the hand edits of embedded passives to the item store. Marking and etch compensation do
 * not change the flash in place: they clone it, alter the clone and pass both to the layer's
 * UpdateItem, while Build goes through LinkResistor. MarkAsResistor and EtchCompensate open no
 * undo frame of their own, so their callers wrap them in one and a whole list becomes a single
 * undo step. The shift-only options, the last etch amount and the running total are session values
 * handed out by reference, so a write through the reference is remembered for the next command.
 */
#include "analysis/passives/PassiveEdits.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "analysis/passives/PassiveGeometry.h"
#include "apertures/ApShapes.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/MessageBoxEx.h"
#include "appsvc/Messages.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/Units.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "layers/PassiveLinks.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"
#include "platform/UiPort.h"

namespace {

// Asking again after a refused amount ends here at the latest (a scripted run that keeps
// answering 0 must not loop for ever).
constexpr int kMaxAmountPrompts = 100;

bool IsFlash(const CDbItem* item) { return item && item->GetType() == ITEM_FLASH; }

bool ShiftHeld() { return HasUserInput() && (UserInput().ModifierKeys() & 1) != 0; }

// A null item, a missing property and an empty text all give an empty string; HasRefDes is the one
// that tells a missing property from an empty one.
std::string RefDesOf(const CDbItem* item)
{
    const CPropertyList* props = item ? item->GetPropertyList() : nullptr;
    const CUserProp* p = props ? props->Find(StringId("EPRefDes")) : nullptr;
    return p ? StringPtr(p->GetString()) : std::string();
}

bool HasRefDes(const CDbItem* item)
{
    const CPropertyList* props = item ? item->GetPropertyList() : nullptr;
    return props && props->Find(StringId("EPRefDes"));
}

bool& RefDesShiftOnly()
{
    static CSessionValue<bool> v(SessionTier::Domain, "passives.refDesShiftOnly", false);
    return *v;
}

int LayerIndex(const CLayer* layer)
{
    // The result is zero-based, and -1 for a null layer or one without a table, which
    // RefreshPassiveNavigator takes as nothing to do.
    const CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    return design ? design->LayerNumberFromId(layer->ID) : -1;
}

template <class F>
void ForEachFlash(CLayer& layer, F visit)
{
    // visit runs in the middle of the slot walk and the count is read again on each turn, so a
    // visitor that edits the layer has to collect first, as MakeAllPassivesInvalid does.
    for (int64_t i = 0; i < layer.GetSlotCount(); ++i) {
        CItemSlot* slot = layer.GetSlot(i);
        CDbItem* item = slot && slot->HasLiveItem() ? slot->item : nullptr;
        if (IsFlash(item))
            visit(item);
    }
}

}  // namespace

// ---- layers -------------------------------------------------------------------------------------

CLayer* PassiveConductiveLayer(CLayer* passive)
{
    if (!passive || !IsPassiveType(passive->Type) || !passive->HasPassiveInfo() || !passive->GetOwner())
        return nullptr;
    // An id of 0 means that the record names no conductive layer.
    const uint32_t id = passive->GetPassiveInfo()->EPCondLyr;
    return id ? passive->GetOwner()->FindLayerById(id) : nullptr;
}

bool HasValidPassives(CLayer& layer)
{
    bool found = false;
    // After the first valid passive the test short-circuits, so the rest of the walk resolves no
    // more links.
    ForEachFlash(layer, [&](CDbItem* item) { found = found || (IsPassiveFlagged(item) && PassiveLinksExist(item)); });
    return found;
}

void MakeAllPassivesInvalid(CLayer& layer)
{
    // Collecting first ends the slot walk before UnlinkPassive starts to edit the items.
    std::vector<CDbItem*> flagged;
    ForEachFlash(layer, [&](CDbItem* item) {
        if (IsPassiveFlagged(item))
            flagged.push_back(item);
    });
    for (CDbItem* item : flagged)
        UnlinkPassive(item);
}

bool PassiveLayerExists(const CLayerTable& design)
{
    for (int n = 0; n < design.GetCount(); ++n)
        if (const CLayer* layer = design.GetLayer(n); layer && IsPassiveType(layer->Type))
            return true;
    return false;
}

// ---- navigator refresh --------------------------------------------------------------------------

void RefreshPassiveNavigator(CLayer* layer)
{
    const int index = LayerIndex(layer);
    if (index >= 0)
        NavigatorUpdates().UpdateEmbeddedPassiveLayer(index);
}

void RefreshPassiveLayers(const std::vector<CDbItem*>& items)
{
    // Works in three passes with the passive record's value as a mark: cleared on every passive
    // layer of the designs involved, set on the layers of the items, then read to refresh. Ten
    // items on two passive layers thus cost two refreshes, not ten. The set holds each design
    // once, and null items are skipped.
    std::set<CLayerTable*> designs;
    for (CDbItem* item : items)
        if (CLayer* layer = item ? item->GetLayer() : nullptr; layer && layer->GetOwner())
            designs.insert(layer->GetOwner());
    for (CLayerTable* design : designs)
        for (int n = 0; n < design->GetCount(); ++n)
            if (CLayer* layer = design->GetLayer(n); layer && IsPassiveType(layer->Type))
                layer->SetPassiveValue(0);
    for (CDbItem* item : items)
        if (CLayer* layer = item ? item->GetLayer() : nullptr; layer && IsPassiveType(layer->Type))
            layer->SetPassiveValue(1);
    for (CLayerTable* design : designs)
        for (int n = 0; n < design->GetCount(); ++n)
            if (CLayer* layer = design->GetLayer(n);
                layer && IsPassiveType(layer->Type) && layer->HasPassiveInfo() && layer->GetPassiveInfo()->value)
                RefreshPassiveNavigator(layer);
}

// ---- mark ---------------------------------------------------------------------------------------

int& PassiveRunningTotal()
{
    // Nothing here sets the total back to zero; the list functions only add to it.
    static CSessionValue<int> total(SessionTier::Domain, "passives.runningTotal", 0);
    return *total;
}

bool MarkAsResistor(CDbItem* flash)
{
    CLayer* layer = flash ? flash->GetLayer() : nullptr;
    if (!layer || !IsFlash(flash) || IsPassiveFlagged(flash))
        return false;
    std::unique_ptr<CDbItem> copy(flash->Clone());
    copy->SetFlag(IF_EMBEDDED_PASSIVE);
    // A designator already present is kept, even an empty one, and NewRefDes is called only when
    // its result is used.
    if (!HasRefDes(flash))
        copy->EnsurePropertyList()->SetString(StringId("EPRefDes"), StringId(NewRefDes().c_str()));
    return layer->UpdateItem(flash, copy.get(), true, false, true);
}

int MarkResistorList(const std::vector<CDbItem*>& items, bool group)
{
    int count = 0;
    // One frame spans the list. Of five items with one draw and one flash already flagged, three
    // are marked and counted.
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items)
        if (IsFlash(item) && MarkAsResistor(item))
            ++count;
    UndoRecorder().EndUndoFrame(group ? "Mark Resistors Group" : "Mark Resistors Window");
    PassiveRunningTotal() += count;
    return count;
}

bool MarkPickedResistor(CDbItem* flash)
{
    UndoRecorder().BeginUndoFrame();
    const bool changed = MarkAsResistor(flash);
    UndoRecorder().EndUndoFrame("Mark Resistor");
    // changed is true only for a flash that is not null and has a layer, so the dereference needs
    // no test of its own.
    if (changed)
        RefreshPassiveNavigator(flash->GetLayer());
    return changed;
}

// ---- build --------------------------------------------------------------------------------------

bool CheckBarLayer(CDbItem* resistor, CDbItem* bar)
{
    CLayer* passive = resistor ? resistor->GetLayer() : nullptr;
    CLayer* copper = PassiveConductiveLayer(passive);
    // A null resistor, or a passive layer without an existing conductive layer, accepts whatever
    // bar is offered: BuildPassive then makes the bars' layer the conductive one.
    if (!copper)
        return true;
    if (bar && bar->GetLayer() == copper)
        return true;
    char text[160];
    // The layer index counts from 0 but users count from 1, so index 2 is shown as 3.
    std::snprintf(text, sizeof text,
                  "Termination bar flashes must be selected from the associated conductive layer (%d) of the "
                  "passive layer!",
                  LayerIndex(copper) + 1);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
    return false;
}

void SetConductiveLayerIfNone(CLayer* passive, CLayer* copper)
{
    if (!passive || !copper || !IsPassiveType(passive->Type))
        return;
    CLayer* named = PassiveConductiveLayer(passive);
    // A record whose named layer no longer exists is overwritten as well; the setter is not called
    // when the same layer is already named.
    if (!named || named->ID != copper->ID)
        passive->SetPassiveCondLayer(copper->ID);
}

std::string AskPassiveRefDes(const std::string& offered)
{
    bool& shiftOnly = RefDesShiftOnly();
    if (shiftOnly && !ShiftHeld())
        return {};
    std::optional<std::string> answer = PromptForString("Build Embedded Passive",
                                                        "Enter Embedded Passive Reference Designator:", offered,
                                                        80, true, shiftOnly);
    if (!answer)
        return {};
    // Stored only after an answer: a cancelled prompt leaves the option as it was.
    shiftOnly = GetShowOnlyWithShift();
    return *answer;
}

std::string ChoosePassiveRefDes(CDbItem* resistor)
{
    const std::string own = RefDesOf(resistor);
    std::string chosen = AskPassiveRefDes(own.empty() ? PeekNextRefDes() : own);
    // PeekNextRefDes only looks at the next number. If that is R7 and the user accepts R7, the
    // result is empty, the same as for a cancelled or skipped prompt, so callers cannot tell these
    // cases apart.
    if (chosen == PeekNextRefDes())
        chosen.clear();
    return chosen;
}

bool BuildPassive(CDbItem* resistor, CDbItem* bar1, CDbItem* bar2, const std::string& designator)
{
    if (!resistor || !bar1 || !bar2)
        return false;
    // The bars are compared with each other only, not with the layer the record names; that test
    // is CheckBarLayer's.
    if (bar1->GetLayer() != bar2->GetLayer()) {
        ShowMessage(MsgOk | MsgIconWarning, "Warning",
                    "Both termination bar flashes must selected from the same conductive layer!");
        return false;
    }
    CLayer* passive = resistor->GetLayer();
    // Runs before LinkResistor, so that the record already names the bars' layer when the link is
    // made.
    SetConductiveLayerIfNone(passive, bar1->GetLayer());
    UndoRecorder().BeginUndoFrame();
    const bool linked = LinkResistor(resistor, bar1, bar2, designator);
    UndoRecorder().EndUndoFrame("Build Embedded Passive");
    if (linked)
        RefreshPassiveNavigator(passive);
    return linked;
}

// ---- etch compensation --------------------------------------------------------------------------

tagETCHCOMPENSATION& EtchCompensationSettings()
{
    static CSessionValue<tagETCHCOMPENSATION> v(SessionTier::Domain, "passives.etchCompensation");
    return *v;
}

bool AskEtchCompensation(int& amount)
{
    tagETCHCOMPENSATION& s = EtchCompensationSettings();
    for (int turn = 0; turn < kMaxAmountPrompts; ++turn) {
        // Each turn starts again from the last accepted amount, so a refused entry is not offered
        // back.
        amount = s.amount;
        // With the prompt switched off and Shift up, the last accepted amount is used without
        // asking, and that counts as success.
        if (s.promptShiftOnly && !ShiftHeld())
            return true;
        std::optional<std::string> text = PromptForString("Embedded Passive Etch Compensation",
                                                          "Enter Etch Compensation amount:", FormatCoord(amount), 40,
                                                          true, s.promptShiftOnly);
        if (!text)
            return false;
        s.promptShiftOnly = GetShowOnlyWithShift();
        double value = 0;
        int db = 0;
        // The text is read in the units the view shows. The stored amount changes only when
        // parsing, conversion and the sign test all succeed, so s.amount keeps its old value after
        // a bad entry.
        if (ParseNumber(*text, value) &&
            ToDbUnitsChecked(value, GetDesignEnv().ViewMetric != 0, GetDesignEnv().Units, db) && db > 0) {
            s.amount = amount = db;
            return true;
        }
        ShowMessage(MsgOk | MsgIconWarning, "Warning", "Etch Compensation amount must be a positive value!");
        // Without this, a user who had just ticked the shift-only option and released Shift would
        // leave the next turn through the early return, with the old amount taken as accepted.
        s.promptShiftOnly = false;
    }
    // Running out of turns ends like Cancel.
    return false;
}

bool CanEtchCompensate(CDbItem* flash)
{
    const CAperture* ap = PassiveFlashAperture(flash);
    if (!ap || (ap->GetShapeType() != ApShapeSquare && ap->GetShapeType() != ApShapeRectangle))
        return false;
    return GetBarAxis(flash, ap) != kBarAxisNone;
}

bool EtchCompensate(CDbItem* flash, int amount)
{
    CLayer* layer = flash ? flash->GetLayer() : nullptr;
    CLayerTable* design = layer ? layer->GetOwner() : nullptr;
    const CAperture* ap = PassiveFlashAperture(flash);
    if (!design || !ap || layer->Type != LT_PASSIVE_SUB || !IsPassiveFlagged(flash) || amount <= 0)
        return false;
    const int axis = GetBarAxis(flash, ap);
    if (axis == kBarAxisNone)
        return false;
    const ApShapeType shape = ap->GetShapeType();
    if (shape != ApShapeSquare && shape != ApShapeRectangle)
        return false;
    // Each side moves out by amount, so the size grows by twice that: with 5080 and bars along Y,
    // a width of 100000 becomes 110160 and the height stays. The long long arithmetic lets the
    // range test below see a result too large for int.
    const long long grow = 2LL * amount;
    const long long w = ap->GetWidth() + (axis == kBarAxisY ? grow : 0);
    // A square's height is taken from its width.
    const long long h = (shape == ApShapeSquare ? ap->GetWidth() : ap->GetHeight()) + (axis == kBarAxisX ? grow : 0);
    if (w > INT32_MAX || h > INT32_MAX)
        return false;
    std::unique_ptr<CAperture> grown;
    // A square has one size for both sides and cannot grow in one direction, so it turns into a
    // plain rectangle with the same type, rotation and mirroring. A rectangle is cloned to keep
    // its remaining attributes.
    if (shape == ApShapeSquare) {
        grown = std::make_unique<CApRectangle>(static_cast<int>(w), static_cast<int>(h), AP_CORNER_PLAIN, 0u, 0,
                                               ap->GetType(), ap->GetRotation(), ap->IsMirrored());
    } else {
        grown.reset(ap->Clone());
        grown->SetSize(static_cast<int>(w), static_cast<int>(h));
    }
    // The flash moves to a matching or new D-code instead of having its aperture resized, because
    // other flashes may share that aperture.
    CApertureList* list = design->GetApertureList();
    const int dcode = list ? list->FindOrAddAperture(*grown, true) : -1;
    if (dcode < 0)
        return false;
    std::unique_ptr<CDbItem> copy(flash->Clone());
    // The cast needs a flash; both callers here test IsFlash first.
    static_cast<CDbGerber*>(copy.get())->SetDCode(dcode);
    if (!layer->UpdateItem(flash, copy.get(), true, false, true))
        return false;
    UpdateNavigatorApertures();
    return true;
}

bool EtchCompensateFlash(CDbItem* flash)
{
    CLayer* layer = flash ? flash->GetLayer() : nullptr;
    if (!IsFlash(flash) || !layer || layer->Type != LT_PASSIVE_SUB)
        return false;
    int amount = 0;
    if (!AskEtchCompensation(amount))
        return false;
    // Tested after the prompt but before a frame is opened, so a refused flash gets the message
    // box and no undo frame.
    if (CanEtchCompensate(flash)) {
        UndoRecorder().BeginUndoFrame();
        const bool done = EtchCompensate(flash, amount);
        UndoRecorder().EndUndoFrame("Etch Compensation");
        return done;
    }
    tagETCHCOMPENSATION& s = EtchCompensationSettings();
    if (!s.refusalShiftOnly || ShiftHeld()) {
        CMessageBoxEx box("Embedded Passive Etch Compensation", "Unable to compensate this embedded passive flash!",
                          {"OK"}, true, s.refusalShiftOnly);
        box.DoModal();
        s.refusalShiftOnly = box.GetCheck();
    }
    return false;
}

int EtchCompensateList(const std::vector<CDbItem*>& items, bool group)
{
    // The amount is asked once for the whole list and before the frame opens, so Cancel leaves no
    // frame behind. Flashes that cannot be compensated are passed over without the refusal box and
    // are not counted.
    int amount = 0;
    if (!AskEtchCompensation(amount))
        return 0;
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items)
        if (IsFlash(item) && EtchCompensate(item, amount))
            ++count;
    UndoRecorder().EndUndoFrame(group ? "Etch Compensation Group" : "Etch Compensation Window");
    PassiveRunningTotal() += count;
    return count;
}
