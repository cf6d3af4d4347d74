/*
 * Walks the user through a list of part centroids and makes a part for each from the pads picked.
 * IdentifyPartsFromCentroids builds the queue and the session state, opens the data window and
 * starts pad pick mode; NextCentroidPart then takes one part at a time and brings it into view.
 * Picks gather in the selection until the end key completes the part, which finds or makes a
 * footprint and places it. Skipped parts go to an error list. Whatever ends the command passes
 * through EndCentroidPinSelection, which publishes the errors and clears the state.
 */
#include "shell/PartsFromCentroidsCommand.h"

#include <algorithm>
#include <memory>
#include <string>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "analysis/PartRecordText.h"
#include "appsvc/Env.h"
#include "appsvc/HotKeys.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/CentroidDataDialog.h"
#include "assembly/identify/CentroidIdentify.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/SelectFootprint.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/PartRecord.h"
#include "assembly/parts/FlashIndex.h"
#include "commands/add/PointEntry.h"
#include "core/Exceptions.h"
#include "core/Port.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/bom/CentroidImport.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "layers/NavigatorUpdates.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"
#include "shell/BomImportCommand.h"
#include "shell/Dispatcher.h"
#include "shell/PadPick.h"
#include "shell/ShellOperations.h"
#include "shell/ViewCommands.h"
#include "view/ViewWindow.h"
#include "view/ZoomPan.h"

namespace {

constexpr const char* kCentroidTitle = "Centroid Part Identification";

// Does nothing, so the calls through the port need no null test while no real window is installed.
class CNoCentroidDataWindow final : public ICentroidDataWindow {
public:
    void Open(CPartCentroidDataModel&) override {}
    void Refresh() override {}
    void Close() override {}
};

constinit TPort<ICentroidDataWindow, CNoCentroidDataWindow> centroidWindowPort;

// A picked pad by its layer and place in the layer's store: the user may edit between picks.
struct CentroidRunState {
    // Parts still to come; the one being defined has already been moved out to current.
    std::vector<CCentroidPart> queue;
    std::shared_ptr<CCentroidPart> current;
    // Queue length at the start. It stays fixed, so total minus the remaining queue gives the
    // position of the current part.
    std::size_t total = 0;
    // In pick order: the prompts ask for pin 1 first and the pin furthest from it second.
    std::vector<PickedPad> selection;
    // Null outside a run; AddSkipError then records nothing.
    std::shared_ptr<CAnalysisErrorList> errors;
    // The "Part Centroid Information" window's model: tolerance and switches are read from it.
    std::shared_ptr<CPartCentroidDataModel> window;
    // Makes NextCentroidPart refuse to go on even while parts are queued.
    bool stop = false;
    // Set while NextCentroidPart works, so that a nested call does not take a second part from the
    // queue.
    bool inNext = false;
};

CentroidRunState& CentroidState()
{
    static CSessionValue<CentroidRunState> state(SessionTier::Commands, "shell.centroidIdentify");
    return *state;
}

bool& ShowAdditionalResults()
{
    static CSessionValue<bool> shown(SessionTier::Commands, "shell.centroidIdentify.showResults", true);
    return *shown;
}

int CentroidTolerance()
{
    const CentroidRunState& s = CentroidState();
    return s.window ? s.window->tolerance : kCentroidDefaultTolerance;
}

// Pads that no longer resolve, for instance after an edit between picks, are left out, so the
// result can be shorter than the selection the prompt counts.
std::vector<CDbFlash*> CentroidSelectedPads()
{
    std::vector<CDbFlash*> pads;
    for (const PickedPad& ref : CentroidState().selection)
        if (CDbFlash* f = ResolvePickedPad(ref))
            pads.push_back(f);
    return pads;
}

void CentroidPinPrompt()
{
    const std::size_t n = CentroidState().selection.size();
    SetPrompt(kCentroidTitle, n == 0   ? "select pin 1..."
                              : n == 1 ? "select furthest pin from pin 1..."
                                       : "select/deselect pins...[End] when all pins are selected");
}

// The copper layer of a listed part's side: the bottom for side 2, else the top.
CLayer* CentroidSideCopper(CLayerTable& design, const CCentroidPart& part)
{
    return part.side == CENTROID_SIDE_BOTTOM ? design.GetBottomLayer() : design.GetTopLayer();
}

void AddSkipError(const CCentroidPart& part)
{
    CentroidRunState& s = CentroidState();
    if (!s.errors)
        return;
    auto* e = new CPICentroid();
    e->value = CentroidTolerance();
    e->part = CentroidPartRecord(part);
    // The extents are computed from the record, so the record has to be filled in first.
    e->SetExtents(CentroidPartExtents(e->part));
    s.errors->Append(e);
}

// The footprint's device named by the listed device name (else its part number), made when the
// footprint has none of that name.
CDevice* CentroidDeviceFor(CFootPrint& fp, const CCentroidPart& part)
{
    // A part listed with no device name but part number "R10K" looks for a device called "R10K"
    // and makes one of that name if there is none. With neither name listed the footprint's first
    // device serves, and a footprint "SO8" without devices gets "SO8_Device".
    const std::string& name = !part.deviceName.empty() ? part.deviceName : part.partNumber;
    for (const auto& d : fp.devices)
        if (d && !d->deleted && !name.empty() && d->name == name)
            return d.get();
    if (name.empty() && !fp.devices.empty())
        return fp.devices.front().get();
    return fp.NewDevice(name.empty() ? fp.name + "_Device" : name, part.partNumber, GetRefDesPrefix(part.refDes));
}

// The part made on the pads (in the footprint's pin order) at the rotation the list allows.
bool PlaceListedPart(CLayerTable& design, CFootPrint& fp, CDevice& device, CCentroidPart& part,
               std::vector<CDbFlash*> pads)
{
    CentroidRunState& s = CentroidState();
    int rotation = 0;
    // Without a rotation that agrees with the list no part is made, even though the pads fit.
    if (!ChooseCentroidRotationOn(fp, pads, CentroidTolerance(), false, part, rotation))
        return false;
    std::string refDes = part.refDes;
    // A list entry without a designator gets the next free one for the device's prefix.
    if (refDes.empty())
        refDes = NextFreeRefDes(&design, device.refDesPrefix);
    const std::vector<CDbItem*> items(pads.begin(), pads.end());
    return design.CreatePartBlock(&fp, &device, items, rotation, refDes, s.errors.get()) != nullptr;
}

bool PlaceListedPartAtLocation(CLayerTable& design, CFootPrint& fp, CDevice& device, CCentroidPart& part)
{
    CLayer* layer = CentroidSideCopper(design, part);
    if (!layer)
        return false;
    const CFlashIndex index(layer, false);
    // The footprint is tried only at the listed place and rotation; FitAtLocation fills pads with
    // the flashes it matched.
    PartLocation where{part.location, part.rotation};
    std::vector<CDbFlash*> pads;
    if (!FitAtLocation(fp, index, where, pads, CentroidTolerance()))
        return false;
    // A part id of 0 or more means the pad already belongs to a part. One such pad rejects the
    // place, so a further instance cannot take pads from a part made earlier.
    if (std::any_of(pads.begin(), pads.end(), [](const CDbFlash* f) { return f->GetPartId() >= 0; }))
        return false;
    return PlaceListedPart(design, fp, device, part, pads);
}

void FindAdditionalCentroidParts(CLayerTable& design, CFootPrint& fp, CDevice& device)
{
    CentroidRunState& s = CentroidState();
    if (!s.window || !s.window->detectAdditional || !s.current)
        return;
    // The key is what the current part shares with queued ones of the same kind. Without one there
    // is nothing to match by.
    const CentroidKey key = GetCentroidKey(*s.current);
    if (key.kind == CentroidKeyKind::None)
        return;
    SetPrompt(kCentroidTitle, ("searching for additional instances of \"" + key.text + "\"...").c_str());
    const CentroidInstanceCount count = PlaceAdditionalCentroidInstances(
        s.queue, key, [&](const CCentroidPart& candidate) {
            // Placing takes a part it may change, while the queue's entry is const here, so the
            // work is done on a copy.
            CCentroidPart copy = candidate;
            return PlaceListedPartAtLocation(design, fp, device, copy);
        });
    if (count.candidates == 0)
        return;
    const std::string text = AdditionalInstancesText(count, key.text);
    AddLogLine(std::string(kCentroidTitle) + ": " + text, LOG_INFORMATION);
    // The log has the result already. Once the user has turned the box off, it appears only while
    // the modifier key of bit 1 is held.
    if (!ShowAdditionalResults() && (GetModifierKeys() & 1) == 0)
        return;
    MessageRequest request;
    request.caption = kCentroidTitle;
    request.text = text;
    request.buttons = MsgButtons::Ok;
    request.showCheckBox = true;
    // The check box means "do not show again", the opposite of the stored flag, so it is inverted
    // both here and when read back.
    request.checkState = !ShowAdditionalResults();
    ShowAdditionalResults() = !ShowMessage(request).checkState;
}

// True when the command may go on to the next part.
bool DefineCentroidPartFromPins()
{
    CLayerTable* design = GetLayerTable();
    CentroidRunState& s = CentroidState();
    if (!design || !s.current)
        return true;
    std::vector<CDbFlash*> pads = CentroidSelectedPads();
    if (pads.empty()) {
        MessageRequest request;
        request.caption = kCentroidTitle;
        request.text = "No pins are selected - skip current part definition?";
        request.buttons = MsgButtons::Custom;
        request.icon = MsgIcon::Question;
        request.customButtons = {"Skip", "Select Pins"};
        request.defaultAnswer = 7;
        // 6 is the first custom button, "Skip". Any other answer returns to picking with the same
        // part.
        if (ShowMessage(request).answer != 6)
            return false;
        AddSkipError(*s.current);
        return true;
    }
    CFootPrintLibrary& library = GetFootPrintLibrary(*design);
    CFootPrint* fp = nullptr;
    for (const auto& candidate : library.footprints) {
        // The pin count is a cheap test before the fit: eight picked pads are tried only on
        // footprints with eight pins. The first footprint that fits wins.
        if (!candidate || candidate->deleted || candidate->GetPinCount() != static_cast<int>(pads.size()))
            continue;
        // The fit puts the pads into the footprint's pin order, so each candidate gets a fresh
        // copy and a failed trial cannot disturb the picked order.
        std::vector<CDbFlash*> ordered = pads;
        if (FitsFlashes(*candidate, ordered, CentroidTolerance())) {
            fp = candidate.get();
            pads = std::move(ordered);
            break;
        }
    }
    CDevice* device = nullptr;
    if (!fp) {
        // No library footprint fits, so one is made from the pads; the call can also set device.
        fp = NewFootprintFromPins(library, pads, device, -1, CentroidTolerance(), true, false, std::string());
        if (!fp)
            return false;
        // Fitting the new footprint to its own pads brings them into its pin order, which
        // PlaceListedPart relies on.
        if (!FitsFlashes(*fp, pads, CentroidTolerance()))
            return false;
        // The device made with the footprint takes the listed names.
        if (device && !s.current->deviceName.empty()) {
            device->name = s.current->deviceName;
            device->partNumber = s.current->partNumber;
        }
    }
    // Still null when the footprint came from the library, or when none was made with the new one.
    if (!device)
        device = CentroidDeviceFor(*fp, *s.current);
    if (!device)
        return false;
    if (!PlaceListedPart(*design, *fp, *device, *s.current, pads))
        return false;
    // Runs after the picked part is placed, so its pads are already taken, and while current still
    // holds the part that supplies the key.
    FindAdditionalCentroidParts(*design, *fp, *device);
    return true;
}

// With "Turn layers on and off based on part's side": the copper and silkscreen of the side shown,
// every other layer hidden, the side's copper (or silkscreen, kept on top) made active and the
// back-side view following the side. True when something changed.
bool ShowLayersForPartSide(bool top)
{
    CentroidRunState& s = CentroidState();
    CLayerTable* design = GetLayerTable();
    if (!design || !s.window || !s.window->switchLayers)
        return false;
    CEnvironment& env = GetEnvironment();
    bool changed = false;
    for (int i = 0; i < design->GetCount(); ++i) {
        CLayer* l = design->GetLayer(i);
        if (!l)
            continue;
        const bool copper = l->Type == LT_TOP || l->Type == LT_BOTTOM;
        const bool silk = l->Type == LT_SILK_TOP || l->Type == LT_SILK_BOT;
        // For the bottom side (top false) a top silkscreen gives true == false and is hidden,
        // while a bottom silkscreen gives false == false and is shown. Layers of other types are
        // ruled out by the copper and silk test below.
        const bool ownSide = (l->Type == LT_TOP || l->Type == LT_SILK_TOP) == top;
        const bool shown = (copper || silk) && ownSide;
        // Only a real difference counts as a change, so callers do not refresh when the layers
        // already suit the side.
        if ((l->Visibility != 0) != shown) {
            l->SetVisible(shown ? 1 : 0, false);
            changed = true;
        }
        // Of the two layers shown, silkOnTop picks the silkscreen when set and the copper when
        // not.
        if (shown && silk == s.window->silkOnTop && GetDesignEnv().ActiveLayer != i) {
            env.SetActiveLayer(i, false);
            changed = true;
        }
    }
    if (changed)
        env.BacksideView = !top;
    return changed;
}

// The next queued part shown; false when none is left or a stop was asked for.
bool NextCentroidPart()
{
    CentroidRunState& s = CentroidState();
    // True tells the nested caller that the command goes on; the outer call finishes showing the
    // part.
    if (s.inNext)
        return true;
    s.inNext = true;
    s.current.reset();
    bool more = !s.stop && !s.queue.empty();
    if (more) {
        s.current = std::make_shared<CCentroidPart>(std::move(s.queue.front()));
        s.queue.erase(s.queue.begin());
        if (s.window) {
            // The part has left the queue by now: with 5 in total and 4 remaining this shows
            // position 1.
            s.window->ShowCentroid(s.current.get(), s.total - s.queue.size());
            centroidWindowPort.Get().Refresh();
        }
        if (ShowLayersForPartSide(s.current->side != CENTROID_SIDE_BOTTOM))
            ColorBarChanged(false);
        CLayerTable* design = GetLayerTable();
        if (design)
            s.current->Show(design);
        TRct<int> around = TRct<int>::Empty();
        for (const CCentroidPartPin& pin : s.current->pins)
            around.Union(pin.location);
        // The view centres on the middle of the listed pins, or on the part's own location when
        // the list gives no pins.
        const TPt<int> centre = around.IsEmpty() ? s.current->location : around.GetCenter();
        CenterViewAt(centre.x, centre.y);
    }
    s.inNext = false;
    return more;
}

void CentroidPickAt(const TPt<int>& at)
{
    CLayerTable* design = GetLayerTable();
    CentroidRunState& s = CentroidState();
    if (!design || !s.current)
        return;
    // Picks look only at the copper of the part's side, whatever layer is active.
    CLayer* layer = CentroidSideCopper(*design, *s.current);
    if (!layer)
        return;
    // A click that changes nothing in the selection leaves the prompt as it is.
    if (!TogglePickedPad(*layer, at, s.selection))
        return;
    CentroidPinPrompt();
}

void CentroidCompletePart()
{
    const bool made = DefineCentroidPartFromPins();
    // The result decides whether NextCentroidPart is called or the user goes on picking for the
    // same part.
    AdvancePadPick(made, CentroidState().selection, NextCentroidPart, CentroidPinPrompt);
}

}  // namespace

ICentroidDataWindow::~ICentroidDataWindow() = default;
void SetCentroidDataWindow(ICentroidDataWindow* window) { centroidWindowPort.Install(window); }

const CCentroidPart* CurrentCentroidPart() { return CentroidState().current.get(); }
CPartCentroidDataModel* CentroidDataWindow() { return CentroidState().window.get(); }

void SkipCentroidPart()
{
    CentroidRunState& s = CentroidState();
    // The window can ask for a skip at any time, but the state belongs to the run only while this
    // command is the current one.
    if (!s.current || CurrentCommand() != kCmdIdentifyFromCentroids)
        return;
    AddSkipError(*s.current);
    // Has to come before NextCentroidPart, which drops the current part and with it the means to
    // remove its highlight.
    s.current->Unhighlight(false);
    s.selection.clear();
    if (!NextCentroidPart()) {
        EndActiveCommand();
        return;
    }
    CentroidPinPrompt();
}

void StopCentroidIdentification()
{
    if (CurrentCommand() != kCmdIdentifyFromCentroids)
        return;
    // Set before the command ends, so no further part is brought up on the way out.
    CentroidState().stop = true;
    EndActiveCommand();
}
std::size_t QueuedCentroidParts() { return CentroidState().queue.size(); }

void IdentifyPartsFromCentroids(const std::vector<CCentroidPart>& list)
{
    CLayerTable* design = GetLayerTable();
    if (!design)
        return;
    if (list.empty()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", "No centroid information imported!");
        return;
    }
    bool keep = true;
    if (design->ContainsPartBlocks()) {
        MessageRequest request;
        request.caption = kCentroidTitle;
        request.text = "Parts already exist, keep or delete existing parts?";
        request.buttons = MsgButtons::Custom;
        request.icon = MsgIcon::Question;
        request.customButtons = {"Keep", "Delete", "Cancel"};
        request.defaultAnswer = 2;
        const int answer = ShowMessage(request).answer;
        // The buttons answer 6 for Keep, 7 for Delete and 2 for Cancel. Anything but the first two
        // leaves the design untouched.
        if (answer != 6 && answer != 7)
            return;
        keep = answer == 6;
    }
    ReleaseStalePartPads(*design);
    // Every side is checked before a part is deleted: a refused list leaves the design as it was.
    CentroidQueue queue = BuildCentroidQueue(list, CentroidQueueInputFor(*design, keep));
    if (!queue.warning.empty()) {
        ShowMessage(MSGICON_EXCLAMATION, "Warning", queue.warning);
        return;
    }
    if (!keep)
        design->DeleteAllPartBlocks();
    CentroidRunState& s = CentroidState();
    // Starts from an empty state, so no stop flag, selection or error of an earlier run carries
    // over.
    s = CentroidRunState{};
    s.queue = std::move(queue.parts);
    // Taken before the first part leaves the queue, since positions are counted from it.
    s.total = s.queue.size();
    s.errors = std::make_shared<CAnalysisErrorList>();
    s.errors->name = StringId("Centroid Part Id Errors");
    s.errors->startTime = CurrentTime();
    s.window = std::make_shared<CPartCentroidDataModel>(*design, s.total);
    // Called when the window changes its layer switches; the view is redrawn only if a layer
    // really changed.
    s.window->sideLayersChanged = [](bool top) {
        if (ShowLayersForPartSide(top)) {
            ColorBarChanged(false);
            AutoRedraw();
        }
    };
    centroidWindowPort.Get().Open(*s.window);
    // Comes before the first part is shown, because skip and stop act only while this is the
    // current command.
    SetCurrentCommand(kCmdIdentifyFromCentroids);
    RestartCentroidPinSelection(0);
    // An empty queue ends the command at once.
    if (!NextCentroidPart())
        EndActiveCommand();
}

int RestartCentroidPinSelection(std::intptr_t)
{
    // Also registered as its own restart handler. It touches neither the queue nor the selection,
    // so a pick that is resumed goes on with the same part and pads.
    StartPadPickMode(EndCentroidPinSelection, RestartCentroidPinSelection, CentroidPinSelectionInput);
    CentroidPinPrompt();
    return 1;
}

void EndCentroidPinSelection(std::intptr_t)
{
    CentroidRunState& s = CentroidState();
    s.selection.clear();
    if (s.current)
        s.current->Unhighlight(false);
    s.current.reset();
    s.queue.clear();
    if (s.errors) {
        // A run without errors adds no entry to the results.
        if (s.errors->GetCount() > 0) {
            s.errors->stopTime = CurrentTime();
            // The results own a copy: the command's list goes with the command.
            AddCopyOfErrorList(AnalysisResults(), *s.errors);
        }
        s.errors.reset();
    }
    if (s.window) {
        // The window was opened on a reference to this model, so it is closed before the model is
        // saved and released.
        centroidWindowPort.Get().Close();
        s.window->Save();
        s.window.reset();
    }
    EndPadPickMode();
}

int CentroidPinSelectionInput(const tagVIEWEVENT& event)
{
    // The selection is passed by address, so the shared pick input edits the session's own list.
    const PadPickHandlers handlers{&CentroidState().selection, kKeyEndCentroidPart, CentroidPickAt, CentroidCompletePart, CentroidPinPrompt};
    return PadPickInput(event, handlers);
}

void RegisterCentroidIdentifyCommand()
{
    RegisterCommandOperation(kCmdIdentifyFromCentroids, [](int) {
        CLayerTable* design = GetLayerTable();
        if (!design || !IsDesignOpen())
            return;
        std::vector<CCentroidPart> parts;
        // A false return ends quietly; a file that gave an empty list goes on and gets the warning
        // in IdentifyPartsFromCentroids.
        if (!UseCentroidFileOf(*design, parts))
            return;
        IdentifyPartsFromCentroids(parts);
    });
}
