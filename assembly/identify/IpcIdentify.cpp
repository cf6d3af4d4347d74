/*
 * Turns the points of the external nets into parts on the board. The points are grouped into
 * components by reference designator, each component is validated and settled on a side, and those
 * still marked as fitting are built with a footprint, a device and a rotation. Validation must
 * come before building, because it sets the state that building checks and leaves the pads cached
 * in the pins. The builder shares one flash index per side and one error list across these steps,
 * and publishes the list when it is destroyed. The entry function asks its questions first, then
 * runs everything inside one undo frame.
 */
#include "assembly/identify/IpcIdentify.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/AnalysisError.h"
#include "analysis/AnalysisResults.h"
#include "analysis/ErrorClasses.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StatusServices.h"
#include "assembly/footprints/FootPrintGeometry.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/FootprintFit.h"
#include "assembly/identify/TwoPinIdentification.h"
#include "assembly/parts/FlashIndex.h"
#include "assembly/parts/PartDeletion.h"
#include "core/Exceptions.h"
#include "core/StringTable.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/NavigatorUpdates.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"
#include "netlist/external/ExternalNets.h"
#include "platform/Clock.h"
#include "platform/UiPort.h"

namespace {

constexpr const char* kIpcTitle = "IPC Part Identification";
// The same tolerance goes into the library match, the fit at any angle, the rotation and the
// building of a new footprint, so these steps judge pads alike.
constexpr int kIpcMatchTolerance = 2540;

// A progress bar only for long runs, taken back on every way out.
class IpcCPhaseBar {
public:
    IpcCPhaseBar(const char* caption, bool shown) : m_bar(shown ? BeginProgress(caption) : kNoProgressBar), m_shown(shown)
    {}
    ~IpcCPhaseBar()
    {
        if (m_shown)
            EndProgress(m_bar);
    }
    IpcCPhaseBar(const IpcCPhaseBar&) = delete;
    IpcCPhaseBar& operator=(const IpcCPhaseBar&) = delete;
    void Set(std::size_t done, std::size_t total)
    {
        // A total of zero is skipped to avoid dividing by it. 250 of 1000 gives 25.
        if (m_shown && total > 0)
            SetProgressPos(m_bar, static_cast<int>(100 * done / total));
    }

private:
    ProgressHandle m_bar;
    bool m_shown;
};

template <class Error>
void IpcAddComponentError(CAnalysisErrorList& list, const CIPCComponent& component)
{
    auto* e = new Error();
    // The record copies the state as it is now, so callers set the component's state before
    // calling. The extents are taken from the record and therefore follow it.
    e->component = component.Record();
    e->TakeComponentExtents();
    list.Append(e);
}

CDbFlash* IpcAsFlash(CDbItem* item)
{
    return item && item->GetType() == ITEM_FLASH ? static_cast<CDbFlash*>(item) : nullptr;
}

// The first footprint of the library with the pads' count that fits them in any turn; the pads
// are then in its pin order.
CFootPrint* IpcFittingFootprint(CFootPrintLibrary& library, std::vector<CDbFlash*>& pads)
{
    for (const auto& fp : library.footprints) {
        if (!fp || fp->deleted || fp->GetPinCount() != static_cast<int>(pads.size()))
            continue;
        // The fit works on a copy, so an order tried for a footprint that does not fit never
        // reaches the caller's pads.
        std::vector<CDbFlash*> ordered = pads;
        if (FitsFlashes(*fp, ordered, kIpcMatchTolerance)) {
            pads = std::move(ordered);
            return fp.get();
        }
    }
    return nullptr;
}

// The placement angle of the pads in the footprint's order; a bottom part's fit is made on the
// mirror image, whose angle is turned back for the part.
int IpcPadsRotation(CFootPrint& fp, const std::vector<CDbFlash*>& pads)
{
    bool found = false;
    // Needs at least one pad and no null among them, because the first pad's layer is read below;
    // BuildPart checks this before calling. When no rotation is found the part is placed at 0.
    int rotation = GetInstanceRotation(fp, pads, kIpcMatchTolerance, found);
    if (found && IsBottomSideLayer(pads.front()->GetLayer()) && !GetEnvironment().SqueegeeView && fp.GetPinCount() > 1)
        rotation = NormalizeAngle(MirrorAngle(NormalizeAngle(rotation - 180000)));
    return found ? rotation : 0;
}

bool IpcMacroRunning() { return GetDesignEnv().MacroRunning != 0; }

// Every pin has a pad among the indexed flashes.
bool IpcAllPinsOn(const CIPCComponent& component, const CFlashIndex* index)
{
    // A missing index counts as no pads at all. A component without pins would pass, but
    // AddNetPoint creates a component only together with its first pin.
    return index && std::all_of(component.pins.begin(), component.pins.end(),
                                [index](const CIPCPin& pin) { return pin.FindPad(*index) != nullptr; });
}

// The pins keep the pads they stand on, so that the library match and the part look none up again.
void IpcTakePads(CIPCComponent& component, const CFlashIndex& index)
{
    for (CIPCPin& pin : component.pins)
        pin.SetPad(pin.FindPad(index));
}

}  // namespace

// "U12" and "U12A" give "U", while "ABC" and "12" both give an empty prefix: the first has nothing
// after its letters, the second has no letters in front.
std::string IpcRefDesPrefix(std::string_view name)
{
    std::size_t n = 0;
    // The cast is needed because isalpha is undefined for negative char values.
    while (n < name.size() && std::isalpha(static_cast<unsigned char>(name[n])))
        ++n;
    return n < name.size() ? std::string(name.substr(0, n)) : std::string();
}

CIPCPartBuilder::CIPCPartBuilder(CLayerTable& design) : m_design(design) {}

CIPCPartBuilder::~CIPCPartBuilder()
{
    // An error list can exist and still be empty, since BuildPart asks for one for every part it
    // creates; an empty list is dropped here instead of being published.
    if (m_errors && m_errors->GetCount() > 0) {
        m_errors->stopTime = CurrentTime();
        AddAnalysisErrorList(AnalysisResults(), m_errors.release());
    }
}

const CFlashIndex* CIPCPartBuilder::Index(bool top)
{
    // Each side's index is built on first use and then serves all components, so the flashes are
    // not gathered again for every pin. The result is null when the design has no such layer.
    std::unique_ptr<CFlashIndex>& index = top ? m_topIndex : m_bottomIndex;
    if (!index)
        if (CLayer* layer = top ? m_design.GetTopLayer() : m_design.GetBottomLayer())
            index = std::make_unique<CFlashIndex>(layer, false);
    return index.get();
}

CAnalysisErrorList& CIPCPartBuilder::GetErrorList()
{
    if (!m_errors) {
        m_errors = std::make_unique<CAnalysisErrorList>();
        m_errors->name = StringId("IPC Part Id Errors");
        // The start time is that of the first request for the list, not of the run.
        m_errors->startTime = CurrentTime();
    }
    return *m_errors;
}

void CIPCPartBuilder::AddNetPoint(const std::string& refDes, const std::string& pin, const TPt<int>& at, int side)
{
    if (refDes.empty() || pin.empty())
        return;
    // The map gives a designator's position in m_components. If U1 comes first and R5 second, they
    // get 0 and 1, and a later U1 point finds 0 and adds its pin there. Components therefore keep
    // the order in which they first appear.
    auto [it, added] = m_byName.emplace(refDes, m_components.size());
    if (added) {
        m_components.emplace_back();
        m_components.back().name = refDes;
    }
    // A pin name that comes twice is added twice; Validate reports it.
    m_components[it->second].pins.emplace_back(pin, at, side);
}

void CIPCPartBuilder::ExtractParts(const CExternalNets& nets)
{
    const int all = nets.CountPoints();
    IpcCPhaseBar bar("Extracting Part Information", all > 1000);
    std::size_t done = 0;
    for (const auto& net : nets.Nets()) {
        for (const auto& pt : net->points) {
            // A point without a reference or pin yields an empty string, which AddNetPoint skips.
            const std::string ref = pt->reference ? std::string(StringPtr(pt->reference)) : std::string();
            const std::string pin = pt->pin ? std::string(StringPtr(pt->pin)) : std::string();
            AddNetPoint(ref, pin, pt->location, pt->side);
        }
        done += net->points.size();
        bar.Set(done, static_cast<std::size_t>(all));
    }
}

void CIPCPartBuilder::ValidateParts(bool ignoreExisting)
{
    const std::size_t total = m_components.size();
    IpcCPhaseBar bar("Validating Parts", total > 100);
    std::unordered_map<std::string, bool> existing;
    if (ignoreExisting)
        for (const CPartBlock* part : m_design.GetPartBlocks())
            existing.emplace(part->RefDes, true);
    std::vector<CIPCComponent> kept;
    kept.reserve(total);
    for (std::size_t i = 0; i < total; ++i) {
        CIPCComponent& c = m_components[i];
        // A component whose designator is already on the board is dropped before validation, so it
        // raises no error, asks no question about its side and is not counted in the total.
        if (!ignoreExisting || !existing.count(c.name)) {
            Validate(c);
            kept.push_back(std::move(c));
        }
        bar.Set(i + 1, total);
    }
    m_components = std::move(kept);
    // Dropping components shifts the positions, so the map is rebuilt. If U1 is dropped from U1,
    // R5, C3, then R5 moves from 1 to 0.
    m_byName.clear();
    for (std::size_t i = 0; i < m_components.size(); ++i)
        m_byName.emplace(m_components[i].name, i);
}

// All three checks run even after one has failed. Each failure adds its own error, while the state
// keeps only the last one, and any state other than fit keeps BuildParts from building the
// component.
void CIPCPartBuilder::Validate(CIPCComponent& c)
{
    if (c.HasDuplicatePinNames()) {
        c.state = IPC_COMPONENT_DUPLICATE_PINS;
        IpcAddComponentError<CPIIPCDupPinName>(GetErrorList(), c);
    }
    // Through pins count as top, because only access side 3 clears that flag. Pins with sides 1, 1
    // and 3 give t = 2 and b = 1, so the component is on both sides; a through pin together with a
    // bottom pin gives the same result.
    int t = 0, h = 0, b = 0;
    for (const CIPCPin& pin : c.pins) {
        t += pin.top ? 1 : 0;
        h += pin.through ? 1 : 0;
        b += pin.top ? 0 : 1;
    }
    if (t > 0 && b > 0) {
        c.state = IPC_COMPONENT_BOTH_SIDES;
        IpcAddComponentError<CPIIPCPinSide>(GetErrorList(), c);
    }
    // This side is provisional: ResolveSide may replace it with the user's answer or with the side
    // where the pads are.
    c.top = t > 0;
    c.surfaceMount = h == 0;
    if (!ResolveSide(c)) {
        c.state = IPC_COMPONENT_PADS_MISSING;
        IpcAddComponentError<CPIIPCMissingPad>(GetErrorList(), c);
    }
}

bool CIPCPartBuilder::ResolveSide(CIPCComponent& c)
{
    // A part with through pins can sit on either side, so the user is asked until the check box is
    // ticked. After that, and in a macro, the remembered side is used without asking.
    if (!c.surfaceMount) {
        if (!IpcMacroRunning() && !askNoMore) {
            MessageRequest request;
            request.caption = "ThruHole Part";
            request.text = "Which side is part " + c.name + " on?";
            request.buttons = MsgButtons::Custom;
            request.icon = MsgIcon::Question;
            request.customButtons = {"Top", "Bottom"};
            request.showCheckBox = true;
            request.checkState = askNoMore;
            request.defaultAnswer = 6;
            const MessageReply reply = ShowMessage(request);
            askNoMore = reply.checkState;
            // Answer 6 is Top, and any other answer counts as Bottom.
            rememberedTop = reply.answer == 6;
        }
        c.top = rememberedTop;
    }
    const CFlashIndex* own = Index(c.top);
    if (own) {
        if (IpcAllPinsOn(c, own)) {
            // The pins must take the component's side, because GetPad picks the layer by the pin's
            // own flag.
            c.SetPinSides(c.top);
            IpcTakePads(c, *own);
            return true;
        }
        // A surface-mount part is tied to the side the netlist gives when that layer exists. Only
        // a through-hole part, or one whose own layer is missing, goes on to try the other side.
        if (c.surfaceMount)
            return false;
    }
    const CFlashIndex* other = Index(!c.top);
    if (!IpcAllPinsOn(c, other))
        return false;
    // The side is flipped only once every pin has a pad over there, so a failed search leaves it
    // as it was.
    c.top = !c.top;
    c.SetPinSides(c.top);
    IpcTakePads(c, *other);
    return true;
}

// The return value says whether the run may go on, and made says whether a part came out. True
// with made false skips just this component, while false ends BuildParts.
bool CIPCPartBuilder::BuildPart(CIPCComponent& c, bool& made)
{
    made = false;
    CFootPrintLibrary& library = GetFootPrintLibrary(m_design);
    std::vector<CDbFlash*> pads;
    CFootPrint* fp = library.FindForComponent(c, kIpcMatchTolerance);
    if (fp) {
        // The pads are collected in the footprint's pin order, not the netlist's, because the
        // rotation and the part block both take them by position.
        for (int i = 0, n = fp->GetPinCount(); i < n; ++i) {
            CIPCPin* pin = c.FindPin(fp->GetPinName(i));
            if (!pin) {
                // No part, and the component is not counted as one.
                c.state = IPC_COMPONENT_FOOTPRINT_PIN_MISSING;
                IpcAddComponentError<CPIIPCFPPinMissing>(GetErrorList(), c);
                return true;
            }
            // A pin without a flash leaves a null here, which the check after this branch catches.
            pads.push_back(IpcAsFlash(pin->GetPad(&m_design)));
        }
    } else {
        // These pads start in netlist order. A fitting library footprint reorders them, and a
        // newly built one replaces them with its own order.
        for (CIPCPin& pin : c.pins)
            pads.push_back(IpcAsFlash(pin.GetPad(&m_design)));
        if (std::find(pads.begin(), pads.end(), nullptr) != pads.end())
            return false;
        // A footprint of the library that fits the pads at another angle is the same land
        // pattern: a footprint built from pads is kept in its own pin order, not the netlist's.
        fp = IpcFittingFootprint(library, pads);
        if (!fp) {
            const std::vector<CDbItem*> items(pads.begin(), pads.end());
            std::unique_ptr<CFootPrint> built = CFootPrint::FromItems(
                library.MakeFootPrintName("", c.surfaceMount, static_cast<int>(c.pins.size())), items, nullptr,
                kIpcMatchTolerance, &library);
            // The list is refilled from the built pins, so that pad i belongs to pin i of the new
            // footprint.
            pads.clear();
            // The pins take the names the netlist gives them, by the pad each was made from.
            for (CPin& pin : built->pins) {
                pads.push_back(IpcAsFlash(pin.item));
                for (CIPCPin& source : c.pins)
                    if (source.GetPad(&m_design) == pin.item) {
                        pin.name = StringId(source.name);
                        break;
                    }
            }
            // Ownership moves to the library here, and the code goes on with the pointer it
            // returns.
            fp = library.AddFootPrint(std::move(built));
            if (!fp)
                return false;
        }
    }
    if (pads.empty() || std::find(pads.begin(), pads.end(), nullptr) != pads.end())
        return false;
    const std::string prefix = IpcRefDesPrefix(c.name);
    // An empty prefix finds no device: a name of letters only gets a device of its own.
    CDevice* device = fp->FindDeviceByPrefix(prefix);
    if (!device) {
        // With 7 as the highest device number, U12 gets the device "U_8", and ABC, which has no
        // prefix, gets "Device_8" with the prefix "RD".
        const int number = HighestDeviceNumber() + 1;
        const std::string name = prefix.empty() ? "Device_" + std::to_string(number)
                                                : prefix + "_" + std::to_string(number);
        device = fp->NewDevice(name, "", prefix.empty() ? "RD" : prefix);
        if (!device)
            return false;
    }
    const int rotation = IpcPadsRotation(*fp, pads);
    const std::vector<CDbItem*> items(pads.begin(), pads.end());
    if (!m_design.CreatePartBlock(fp, device, items, rotation, c.name, &GetErrorList()))
        return false;
    made = true;
    return true;
}

int CIPCPartBuilder::BuildParts()
{
    const std::size_t total = m_components.size();
    IpcCPhaseBar bar("Building Parts", total > 100);
    int count = 0;
    for (std::size_t i = 0; i < total; ++i) {
        CIPCComponent& c = m_components[i];
        if (c.state == IPC_COMPONENT_FIT) {
            bool made = false;
            // Components after this one stay unbuilt, and the lower count shows up in the final
            // message.
            if (!BuildPart(c, made))
                break;
            count += made ? 1 : 0;
        }
        bar.Set(i + 1, total);
    }
    return count;
}

IpcIdentifyResult IdentifyPartsFromIPC(CLayerTable& design)
{
    // The result keeps ran unset on every return before the work starts, so a caller can tell a
    // cancelled run from one that built nothing.
    IpcIdentifyResult result;
    const CExternalNets* nets = GetExternalNets();
    if (!nets || nets->Nets().empty()) {
        if (!IpcMacroRunning())
            ReportError("No External Net data; cannot construct parts.\n"
                        "Import IPC-D-356(A) data and perform netlist compare first.",
                        -3);
        return result;
    }
    if (!IpcMacroRunning() && !GetEnvironment().NetCompareOk &&
        ShowMessage(MSGICON_EXCLAMATION | 4, "Warning",
                    "Netlist compare has not been run or was not successful.\nConstruct parts anyway?.") != IdYes)
        return result;
    bool ignoreExisting = false, deleteExisting = false;
    if (design.ContainsPartBlocks()) {
        // Asked in macros too: a script answers through the UI port; nobody answering is Cancel.
        MessageRequest request;
        request.caption = kIpcTitle;
        request.text = "Parts already exist, ignore IPC part definitions with the same reference designator or "
                       "delete existing parts?";
        request.buttons = MsgButtons::Custom;
        request.icon = MsgIcon::Question;
        request.customButtons = {"Ignore", "Delete", "Cancel"};
        // The default of 2 matches neither Ignore (6) nor Delete (7), so it falls through to the
        // cancelling return.
        request.defaultAnswer = 2;
        const int answer = ShowMessage(request).answer;
        if (answer == 6)
            ignoreExisting = true;
        else if (answer == 7)
            deleteExisting = true;
        else
            return result;
    }
    result.ran = true;
    // Footprint identification's silkscreen check has no say in parts the netlist names.
    TwoPinRunSwitches().silkCheck = false;
    // The busy state ends on every way out, a failure of the run included.
    struct CBusy {
        CBusy() { SetBusy(true, false); }
        ~CBusy() { SetBusy(false, false); }
        CBusy(const CBusy&) = delete;
        CBusy& operator=(const CBusy&) = delete;
    } busy;
    {
        // The deletion and the parts built are one step of undo; the frame closes on every way out.
        struct CFrame {
            CFrame() { UndoRecorder().BeginUndoFrame(); }
            ~CFrame() { UndoRecorder().EndUndoFrame("IPC Part Identification"); }
            CFrame(const CFrame&) = delete;
            CFrame& operator=(const CFrame&) = delete;
        } frame;
        // Declared after the frame, the builder is destroyed before the frame closes, and its
        // errors are published before the closing message is shown.
        CIPCPartBuilder builder(design);
        builder.ExtractParts(*nets);
        builder.ValidateParts(ignoreExisting);
        // The existing parts go only when something can take their place: a run that builds
        // nothing leaves the design as it was.
        const auto& all = builder.Components();
        if (deleteExisting && std::any_of(all.begin(), all.end(),
                                          [](const CIPCComponent& c) { return c.state == IPC_COMPONENT_FIT; }))
            DeleteAllPartsUndoable(design);
        ReleaseStalePartPads(design);
        // The total leaves out ignored components but includes failed ones. Of 10 components with
        // 3 ignored and 2 failed, 7 are counted and at most 5 built.
        result.total = static_cast<int>(builder.Components().size());
        // The ids present just before building are kept, so that the parts added can be told apart
        // afterwards.
        std::unordered_set<int32_t> before;
        for (const CPartBlock* part : design.GetPartBlocks())
            before.insert(part->Id);
        {
            // The parts are recorded as a whole below: what building them adds item by item is not.
            const bool was = UndoRecorder().SetUndoRecording(false);
            result.built = builder.BuildParts();
            UndoRecorder().SetUndoRecording(was);
        }
        std::vector<int32_t> made;
        for (const CPartBlock* part : design.GetPartBlocks())
            if (!before.count(part->Id))
                made.push_back(part->Id);
        RecordPartsAddedUndo(design, made);
    }
    // Equal counts include zero of zero: when every component was ignored, the user gets the note
    // with 0 parts and no warning.
    if (result.built < result.total) {
        result.message = std::to_string(result.built) + " of " + std::to_string(result.total) +
            " parts were identified using IPC data.";
        ShowMessage(MSGICON_EXCLAMATION, "Warning", result.message);
    } else {
        result.message = std::to_string(result.built) + " parts were identified using IPC data.";
        ShowMessage(0, "Note", result.message);
    }
    AddLogLine(result.message, LOG_INFORMATION);
    if (result.built > 0)
        UpdateNavigatorPartsAndNets();
    ClearPromptMessage();
    return result;
}
