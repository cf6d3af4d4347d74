/*
 * Walks a queue of silkscreen designators one at a time: the dialog and the run's start fill the
 * queue, the text in hand is highlighted and zoomed to, pad picks gather in a selection, and End
 * turns that selection into a part block. One session value holds the queue, the selection, the
 * highlight and the error list, because every pick or key press arrives as a separate call.
 * Completing a part first looks for a library footprint that fits, makes a new one if none does,
 * then takes the device by the designator's prefix. The end routine erases the highlight, files
 * the errors and empties the state.
 */
#include "shell/PartsFromSilkscreenCommand.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisItemRef.h"
#include "analysis/AnalysisResults.h"
#include "analysis/AnalysisView.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/PartInfoDialog.h"
#include "assembly/identify/SelectFootprint.h"
#include "assembly/identify/SideLayers.h"
#include "assembly/identify/SilkscreenIdentify.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "commands/add/PointEntry.h"
#include "commands/edit/SelectFilter.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/TextItem.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/CommandKeys.h"
#include "shell/Dispatcher.h"
#include "shell/PadPick.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "shell/WindowDialogs.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr const char* kSilkTitle = "SilkScreen Part Identification";

// The highlight is registered with the address of shown and recognised by it later, so shown must
// stay in place while a slot is held. A highlight of -1 means that no slot is held.
struct SilkRunState {
    std::vector<CSSRefDes> pending;
    std::shared_ptr<CSSRefDes> current;
    std::vector<PickedPad> selection;
    std::shared_ptr<CAnalysisErrorList> errors;
    SilkscreenIdSettings settings;
    // The current designator's text drawn highlighted: its one-item list and slot.
    std::vector<CDbItem*> shown;
    int highlight = -1;
};

SilkRunState& SilkState()
{
    static CSessionValue<SilkRunState> state(SessionTier::Commands, "shell.silkscreenIdentify");
    return *state;
}

// The summary of the further-instances search shows unless the user asked for it only with Shift.
bool& ShowSilkInstanceSummary()
{
    static CSessionValue<bool> shown(SessionTier::Commands, "shell.silkscreenIdentify.showSummary", true);
    return *shown;
}

// "Part Information" the silkscreen way: the designator fixed, the view on its text; 0 Yes (the
// device and extra rotation chosen come back), 1 No, 2 Skip, 3 Cancel.
int ConfirmSilkPart(const CSSRefDes& refDes, const std::vector<CDbFlash*>& pads, CDevice*& device, int& rotation)
{
    CLayerTable* design = GetLayerTable();
    // Nothing can be asked without a design, a device with a footprint and at least one pad, so
    // the find counts as answered No.
    if (!design || !device || !device->footprint || pads.empty())
        return 1;
    // The first pad alone decides which side's layers are turned on.
    if (const CLayer* layer = pads.front()->GetLayer()) {
        ShowSideLayers(*design, layer->Type);
        AutoRedraw();
    }
    CPartInfoDlg dialog(*design, *device->footprint, device, pads, rotation, refDes.text, true, true,
                        SilkState().settings.tolerance);
    if (!dialog.HasCandidate())
        return 1;
    dialog.UseSilkscreenWay(refDes.item ? refDes.item->GetExtents() : TRct<int>(0, 0, 0, 0));
    const PartInfoAnswer answer = RunPartInfoDialog(dialog);
    // device and rotation belong to the caller and are written only on Yes; after No, Skip or
    // Cancel they keep the values passed in.
    if (answer == PartInfoAnswer::Yes) {
        device = dialog.FinalDevice();
        rotation = dialog.ExtraRotation();
    }
    return static_cast<int>(answer);
}

// After a part of the prefix was made: the designators of the same prefix still waiting are
// searched around their texts, each find confirmed.
void FindAdditionalInstances(CLayerTable& design, CDevice& device)
{
    SilkRunState& s = SilkState();
    // Relies on current still being the part just made, as the prefix is read from it; the call
    // therefore has to come before the pass moves to the next designator.
    if (!s.settings.findAdditional || !s.current)
        return;
    const std::string prefix = s.current->prefix;
    SetPrompt(kSilkTitle, ("searching for additional instances of \"" + prefix + "xxx\"...").c_str());
    SilkInstanceSearch search{design, s.settings.tolerance, s.errors.get(), ConfirmSilkPart};
    const SilkInstanceCount count = FindAdditionalSilkInstances(search, device, prefix, s.pending);
    if (count.found > 0)
        UpdateNavigatorPartsAndNets();
    // With no designator tried there is neither a log line nor a summary box.
    if (count.tried == 0)
        return;
    const std::string text = SilkInstancesText(count, prefix);
    AddLogLine(std::string(kSilkTitle) + ": " + text, LOG_INFORMATION);
    // The log line above is written in either case. With the summary switched off, the box appears
    // only if Shift is held at this moment.
    if (!ShowSilkInstanceSummary() && (GetModifierKeys() & 1) == 0)
        return;
    MessageRequest request;
    request.caption = kSilkTitle;
    request.text = text;
    request.buttons = MsgButtons::Ok;
    request.showCheckBox = true;
    // The check box is the stored flag inverted: a summary that is switched off opens the box
    // ticked, and unticking it switches the summary on again.
    request.checkState = !ShowSilkInstanceSummary();
    ShowSilkInstanceSummary() = !ShowMessage(request).checkState;
}

// The wording follows the number of pads held, so deselecting steps it back: from two pads to one,
// the prompt asks for the furthest pin again.
void SilkPinPrompt()
{
    const std::size_t n = SilkState().selection.size();
    SetPrompt(kSilkTitle, n == 0   ? "select pin 1..."
                          : n == 1 ? "select furthest pin from pin 1..."
                                   : "select/deselect pins...[End] when all pins are selected");
}

// The copper layer of the designator's side: the bottom for a text on the bottom silkscreen.
CLayer* SilkCopperOf(CLayerTable& design, const CSSRefDes& r)
{
    // A designator without a text item or layer falls through to the top copper.
    const CLayer* textLayer = r.item ? r.item->GetLayer() : nullptr;
    return textLayer && textLayer->Type == LT_SILK_BOT ? design.GetBottomLayer() : design.GetTopLayer();
}

// Files the designator as skipped, with the run's tolerance as the value and the text's extents as
// the place. Without an error list or a text item nothing is filed.
void AddUndefinedError(const CSSRefDes& r)
{
    SilkRunState& s = SilkState();
    if (!s.errors || !r.item)
        return;
    auto* e = new CPISSUndefined();
    e->value = s.settings.tolerance;
    SetAnalysisItemRefFromItem(e->text, r.item);
    e->SetExtents(r.item->GetExtents());
    s.errors->Append(e);
}

// True when the pass may go on to the next designator.
bool CompleteSilkPart()
{
    CLayerTable* design = GetLayerTable();
    SilkRunState& s = SilkState();
    // With no designator in hand there is nothing to complete, and true lets the pass go on.
    if (!design || !s.current)
        return true;
    // The selection holds references, not flashes. One that no longer resolves is dropped here, so
    // pads can be shorter than the selection, and it is the resolved count that the footprints are
    // compared with.
    std::vector<CDbFlash*> pads;
    for (const PickedPad& ref : s.selection)
        if (CDbFlash* f = ResolvePickedPad(ref))
            pads.push_back(f);
    if (pads.empty()) {
        MessageRequest request;
        request.caption = kSilkTitle;
        request.text = "No pins are selected - skip current part definition?";
        request.buttons = MsgButtons::Custom;
        request.icon = MsgIcon::Question;
        request.customButtons = {"Skip", "Select Pins"};
        // The first custom button answers 6 and the second 7, so the default is Select Pins. Any
        // answer but Skip returns false and keeps the designator in hand.
        request.defaultAnswer = 7;
        if (ShowMessage(request).answer != 6)
            return false;
        AddUndefinedError(*s.current);
        return true;
    }
    const int tolerance = s.settings.tolerance;
    CFootPrintLibrary& library = GetFootPrintLibrary(*design);
    CFootPrint* fp = nullptr;
    // The first footprint in library order that fits wins. The pin count is compared first, so
    // with 8 pads a 14-pin footprint is passed over without a geometric fit.
    for (const auto& candidate : library.footprints) {
        if (!candidate || candidate->deleted || candidate->GetPinCount() != static_cast<int>(pads.size()))
            continue;
        // The fit is tried on a copy because it can change the order of the pads. A failed
        // candidate then leaves the picked order intact for the next one, and a successful one
        // hands its order on to the rotation and the part block.
        std::vector<CDbFlash*> ordered = pads;
        if (FitsFlashes(*candidate, ordered, tolerance)) {
            fp = candidate.get();
            pads = std::move(ordered);
            break;
        }
    }
    CDevice* made = nullptr;
    if (!fp) {
        // The new footprint's name is asked ("Footprint Information", unless kept for Shift only);
        // its device follows from the designator below. The pins were not picked in pin order.
        PinsPickedInOrder() = false;
        fp = NewFootprintFromPins(library, pads, made, s.settings.drillLayer, tolerance, false, false, std::string(),
                                  true);
        // The new footprint goes through the same fit, this time on pads itself, so that the steps
        // below work with the order the fit leaves.
        if (!fp || !FitsFlashes(*fp, pads, tolerance))
            return false;
    }
    // The footprint's device of the designator's prefix, else a new "Device_<prefix>_<n>" confirmed
    // in the device information dialog (unless the user asked for it only with Shift).
    CDevice* device = DeviceFromSilkEntry(*fp, s.current->prefix, false, (GetModifierKeys() & 1) != 0);
    if (!device)
        return false;
    // The default device a new footprint came with gives way to the designator's own.
    if (made && made != device && made->refDesPrefix != s.current->prefix)
        fp->RemoveDevice(made);
    bool found = false;
    // When no rotation is found, the part block is made with 0 instead of whatever the call
    // returned.
    const int rotation = GetInstanceRotation(*fp, pads, tolerance, found);
    const std::vector<CDbItem*> items(pads.begin(), pads.end());
    if (!design->CreatePartBlock(fp, device, items, found ? rotation : 0, s.current->text, s.errors.get()))
        return false;
    // Reached only once the block exists, so a failed creation never starts a search for more
    // parts of the device.
    FindAdditionalInstances(*design, *device);
    return true;
}

// The highlight of the designator in hand erased and its slot freed.
void EraseSilkHighlight()
{
    SilkRunState& s = SilkState();
    IHighlights& table = Highlights();
    // The slot number alone is not proof of ownership, so the slot is touched only if its data is
    // still this list. The item is redrawn in its own colours before the slot is removed, since
    // the drawing goes through the slot.
    if (s.highlight >= 0 && table.IsHighlightProcData(s.highlight, &s.shown)) {
        table.CallHighlightProc(s.highlight, kHighlightItemColours, 1, kHighlightCopyRop);
        table.RemoveHighlightProc(s.highlight);
    }
    // Reset even if the slot turned out not to be ours. The list is emptied after the removal
    // because the slot's data points at it.
    s.highlight = -1;
    s.shown.clear();
}

// The next designator's text shown (its side's layers on, the view on it); false when none is left.
bool NextSilkRefDes()
{
    SilkRunState& s = SilkState();
    // The old highlight goes first, while its item list is still the one that was registered.
    EraseSilkHighlight();
    s.current.reset();
    if (s.pending.empty())
        return false;
    s.current = std::make_shared<CSSRefDes>(std::move(s.pending.front()));
    s.pending.erase(s.pending.begin());
    CDbText* text = s.current->item;
    // A designator without a text stays in hand and can be completed; there is just nothing to
    // highlight or zoom to.
    if (!text)
        return true;
    CLayerTable* design = GetLayerTable();
    const CLayer* layer = text->GetLayer();
    const bool changed = design && layer && ShowSideLayers(*design, layer->Type);
    TRct<int> box = text->GetExtents();
    // Inverted extents mean an empty box, so the text's location stands in for it as a single
    // point.
    if (box.x1 > box.x2 || box.y1 > box.y2)
        box = TRct<int>(text->GetLocation().x, text->GetLocation().y, text->GetLocation().x, text->GetLocation().y);
    // The margin also gives such a point an area to zoom to: (2000000, 3000000) becomes
    // 730000..3270000 by 1730000..4270000.
    box.Inflate(1270000);
    IHighlights& table = Highlights();
    // Filled before the registration below, which passes the list's address.
    s.shown = {text};
    s.highlight = table.AddHighlightProc(table.StandardProc(HighlightKind::ItemPtrList), &s.shown, &QueryHighlightColor());
    // The least drawing that brings the highlight up: a zoom if the box does not fill enough of
    // the view, a full redraw if only the layers changed, otherwise the highlight's own procedure
    // alone.
    if (!RectFillsView(box, 40))
        ZoomToRect(box);
    else if (changed)
        AutoRedraw();
    else if (s.highlight >= 0)
        table.CallHighlightProc(s.highlight, kHighlightOwnColour, 1, kHighlightCopyRop);
    return true;
}

// Pads are looked for only on the copper of the designator's own side. A point that toggles
// nothing leaves both the selection and the prompt as they were.
void SilkPickAt(const TPt<int>& at)
{
    CLayerTable* design = GetLayerTable();
    SilkRunState& s = SilkState();
    if (!design || !s.current)
        return;
    CLayer* layer = SilkCopperOf(*design, *s.current);
    if (!layer)
        return;
    if (!TogglePickedPad(*layer, at, s.selection))
        return;
    SilkPinPrompt();
}

void SilkCompletePart()
{
    // True after a Skip as well as after a new part, so it means that the pass may move on, not
    // that a part exists.
    const bool made = CompleteSilkPart();
    AdvancePadPick(made, SilkState().selection, NextSilkRefDes, SilkPinPrompt);
}

}  // namespace

std::string CurrentSilkRefDes()
{
    const SilkRunState& s = SilkState();
    return s.current ? s.current->text : std::string();
}

std::size_t QueuedSilkRefDes() { return SilkState().pending.size(); }

void SilkscreenPartIdCommand()
{
    CLayerTable* design = GetLayerTable();
    if (!design || !IsDesignOpen())
        return;
    CPartIdUseSilkScreenDlg dialog(*design);
    dialog.Open();
    IWindowDialogs* windows = WindowDialogs();
    // Without a window side the dialog is confirmed directly; a value returned by Ok counts as a
    // refusal.
    const bool ok = windows ? windows->ShowSilkscreenPartId(dialog) : !dialog.Ok().has_value();
    if (!ok)
        return;
    const SilkscreenIdSettings settings = dialog.Settings();
    bool skipExisting = false;
    if (design->ContainsPartBlocks()) {
        MessageRequest request;
        request.caption = kSilkTitle;
        request.text = "Parts already exist, skip silk screen reference designators of existing parts or delete "
                       "existing parts?";
        request.buttons = MsgButtons::Custom;
        request.icon = MsgIcon::Question;
        request.customButtons = {"Skip", "Delete", "Cancel"};
        // The buttons answer 6, 7 and 2 in their order. Any answer other than Skip or Delete
        // leaves the command with the existing parts untouched.
        request.defaultAnswer = 2;
        const int answer = ShowMessage(request).answer;
        if (answer == 6)
            skipExisting = true;
        else if (answer == 7)
            design->DeleteAllPartBlocks();
        else
            return;
    }
    SetPrompt(kSilkTitle, "initializing...");
    auto errors = std::make_shared<CAnalysisErrorList>();
    errors->name = StringId("SilkScreen Part Id Errors");
    errors->startTime = CurrentTime();
    SilkscreenRunStart run = StartSilkscreenRun(*design, settings, skipExisting, *errors);
    // A warning stops the command before the session state is filled or a current command is set,
    // so only the prompt has to be cleared.
    if (!run.warning.empty()) {
        SetPrompt(nullptr, nullptr);
        ShowMessage(MSGICON_EXCLAMATION, "Warning", run.warning);
        return;
    }
    ReleaseStalePartPads(*design);
    SilkRunState& s = SilkState();
    // Starts from a blank state so that no selection, designator or queue of an earlier run
    // carries over.
    s = SilkRunState{};
    s.pending = std::move(run.designators);
    s.errors = std::move(errors);
    s.settings = settings;
    SetCurrentCommand(kCmdIdentifyFromSilkscreen);
    // Flashes of the copper layers are what the pass picks; End completes a part from the pop-up too.
    CSelectFilter& filter = CurrentSelectFilter();
    filter.SetKinds({ITEM_FLASH});
    ShowSelectFilter(filter, kSilkTitle, kSelectItem, CSelectFilter::MakeKindArray({ITEM_FLASH}), LFM_TOP | LFM_BOTTOM,
                     false, false);
    AddCommandKey("SilkScreen Part Identification Complete\tEnd", kMsgKeyUp, kKeyEndSilkPart, 0);
    // The pick mode is entered before the first designator is fetched, so that with an empty queue
    // EndActiveCommand has a command to end, and errors filed during the start still reach the
    // results.
    RestartSilkscreenPinSelection(0);
    if (!NextSilkRefDes())
        EndActiveCommand();
}

// Also handed over as the mode's own restart routine. It leaves the selection alone, so the prompt
// resumes at the step that matches the pads already picked.
int RestartSilkscreenPinSelection(std::intptr_t)
{
    StartPadPickMode(EndSilkscreenPinSelection, RestartSilkscreenPinSelection, SilkscreenPinSelectionInput);
    SilkPinPrompt();
    return 1;
}

void EndSilkscreenPinSelection(std::intptr_t)
{
    SilkRunState& s = SilkState();
    // Has to precede the clearing below, since the slot and its item list are part of the state
    // being emptied.
    EraseSilkHighlight();
    s.selection.clear();
    s.current.reset();
    s.pending.clear();
    if (s.errors) {
        // A list without errors is dropped silently, with no entry in the results and no warning.
        if (s.errors->GetCount() > 0) {
            s.errors->stopTime = CurrentTime();
            // The results own a copy: the command's list goes with the command.
            AddCopyOfErrorList(AnalysisResults(), *s.errors);
            ShowMessage(MSGICON_EXCLAMATION, "Warning", "When constructing parts errors were found, check analysis errors.");
        }
        s.errors.reset();
    }
    RemoveCommandKeys();
    EndPadPickMode();
}

// The handler table is built afresh for each event and points straight at the session's selection,
// so toggles and completion work on the same pads.
int SilkscreenPinSelectionInput(const tagVIEWEVENT& event)
{
    const PadPickHandlers handlers{&SilkState().selection, kKeyEndSilkPart, SilkPickAt, SilkCompletePart, SilkPinPrompt};
    return PadPickInput(event, handlers);
}

void RegisterSilkscreenPartIdCommand()
{
    RegisterCommandOperation(kCmdIdentifyFromSilkscreen, [](int) { SilkscreenPartIdCommand(); });
}
