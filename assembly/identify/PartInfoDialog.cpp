/*
 * Carries one candidate part through its question and hands the outcome back to the identification
 * run. PartInfoQuestion makes the callback: for a placement it builds a dialog, RunPartInfoDialog
 * shows it in the installed window or answers Yes by itself, and the final designator, device and
 * rotation go back through the reference parameters. The dialog owns the candidate, which dies
 * with it, so the caller makes the real part from the returned values. The window and the preview
 * are plain pointers shared through function statics and not owned here. ReleaseHighlight has to
 * run before the dialog's members go, since the preview and the highlight table hold pointers to
 * them.
 */
#include "assembly/identify/PartInfoDialog.h"

#include <utility>

#include "analysis/AnalysisError.h"
#include "appsvc/Env.h"
#include "appsvc/Messages.h"
#include "assembly/devices/DeviceCreation.h"
#include "assembly/devices/DeviceDialogs.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/identify/SideLayers.h"
#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/Highlights.h"
#include "model/PartBlock.h"
#include "platform/UiPort.h"

namespace {

constexpr int kQuarterTurn = 90000;
constexpr int kInfoFullTurn = 360000;

// Returns the slot itself by reference, so the setter and the readers share one pointer. Null
// means no window is installed, which RunPartInfoDialog treats as a run nobody is watching.
IPartInfoWindow*& Window()
{
    static IPartInfoWindow* window = nullptr;
    return window;
}

IPartInfoPreview*& Preview()
{
    static IPartInfoPreview* preview = nullptr;
    return preview;
}

// An empty prefix matches every name, so choosing a device without a prefix leaves the candidate's
// designator alone in SelectDevice.
bool NameStartsWith(const std::string& name, const std::string& prefix)
{
    return name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CPartInfoDlg::CPartInfoDlg(CLayerTable& design, CFootPrint& footprint, CDevice* device, std::vector<CDbFlash*> pads,
                           int rotation, const std::string& refDes, bool offerDeviceChoice, bool offerSkip,
                           int tolerance)
    : m_design(design), m_footprint(footprint), m_pads(std::move(pads)), m_offerDevice(offerDeviceChoice),
      m_offerSkip(offerSkip)
{
    // A temporary list: the candidate's errors go with it.
    CAnalysisErrorList errors;
    std::vector<CDbItem*> items(m_pads.begin(), m_pads.end());
    m_candidate = BuildPartFromPads(&design, &footprint, device, items, rotation, refDes, &errors);
    // The edit starts as the candidate's own name, so CommitRefDes sees no change until the text
    // really differs. Without a candidate the requested name is kept for FinalRefDes.
    refDesText = m_candidate ? m_candidate->RefDes : refDes;
    if (m_offerDevice) {
        m_deviceNames.push_back("<New>");
        m_deviceNumbers.push_back(-1);
        for (const auto& d : footprint.devices)
            if (d) {
                // Taken before the name is pushed, so it is the index this device is about to get:
                // the first device after "<New>" gets 1. A null device, or one of another
                // footprint, leaves the selection at 0, "<New>".
                if (device && d.get() == device)
                    m_selectedDevice = static_cast<int>(m_deviceNames.size());
                m_deviceNames.push_back(d->name);
                m_deviceNumbers.push_back(d->number);
            }
    } else {
        m_deviceNames.push_back(device ? device->name : std::string());
        m_deviceNumbers.push_back(device ? device->number : -1);
    }
    // The footprint's symmetry under the dialog's tolerance.
    footprint.tolerance = tolerance;
    // The cached symmetry belongs to the old tolerance, so it is dropped before it is asked for
    // again. The footprint keeps the new tolerance after the dialog has gone.
    footprint.symmetryAngle = -1;
    const int symmetry = footprint.GetSymmetryAngle();
    if (symmetry == kQuarterTurn)
        m_rotations = {"0", "90", "180", "270"};
    else if (symmetry == 2 * kQuarterTurn)
        m_rotations = {"0", "180"};
    else
        m_rotations = {"0"};
    SetQuestion();
}

CPartInfoDlg::~CPartInfoDlg() { ReleaseHighlight(); }

// Takes the candidate off the preview and the highlight off the pads. Flag and slot are reset, so
// a second call does nothing; OnYes, OnClose and the destructor can each call it in any order.
void CPartInfoDlg::ReleaseHighlight()
{
    if (m_candidateShown && Preview())
        Preview()->ShowCandidate(nullptr);
    m_candidateShown = false;
    if (m_highlightSlot < 0)
        return;
    IHighlights& table = Highlights();
    // The slot is redrawn and removed only while the table still ties it to this dialog's list.
    // The pads are drawn in their item colours first, because after the removal the slot can no
    // longer be called.
    if (table.IsHighlightProcData(m_highlightSlot, &m_highlighted)) {
        table.CallHighlightProc(m_highlightSlot, kHighlightItemColours, 1, kHighlightCopyRop);
        table.RemoveHighlightProc(m_highlightSlot);
    }
    m_highlightSlot = -1;
}

// Entries are matched by device number, not by position, since null devices are left out of the
// list. Null stands for "<New>", for an index out of range and for a number the footprint no
// longer has.
CDevice* CPartInfoDlg::DeviceOfEntry(int entry) const
{
    if (entry < 0 || entry >= static_cast<int>(m_deviceNumbers.size()) || m_deviceNumbers[static_cast<size_t>(entry)] < 0)
        return nullptr;
    for (const auto& d : m_footprint.devices)
        if (d && d->number == m_deviceNumbers[static_cast<size_t>(entry)])
            return d.get();
    return nullptr;
}

void CPartInfoDlg::SetQuestion()
{
    const CDevice* device = DeviceOfEntry(m_selectedDevice);
    if (m_offerDevice && !device)
        m_question = "Add selected pins as instance of a new device?";
    else
        m_question = "Add selected pins as instance of \"" + (device ? device->name : std::string()) + "\"?";
}

void CPartInfoDlg::UseSilkscreenWay(const TRct<int>& viewRect)
{
    m_refDesEditable = false;
    m_viewRect = viewRect;
    m_question = "Add selected pins as \"" + (m_candidate ? m_candidate->RefDes : refDesText) + "\"?";
}

void CPartInfoDlg::SelectDevice(int entry)
{
    if (!m_offerDevice || entry < 0 || entry >= static_cast<int>(m_deviceNames.size()))
        return;
    m_selectedDevice = entry;
    SetQuestion();
    const CDevice* device = DeviceOfEntry(entry);
    // A designator is proposed only while the user has not set one and the present name does not
    // start with the new device's prefix. With candidate "R5", a device with prefix "C" brings the
    // next free C name, while prefix "R" keeps "R5".
    if (!device || !m_refDesEditable || m_refDesChanged || !m_candidate ||
        NameStartsWith(m_candidate->RefDes, device->refDesPrefix))
        return;
    refDesText = NextFreeRefDes(&m_design, device->refDesPrefix);
    // Proposed, not typed: the user has still not changed it.
    const bool typed = m_refDesChanged;
    CommitRefDes();
    m_refDesChanged = typed;
}

bool CPartInfoDlg::ChooseRotation(int angle)
{
    if (!m_candidate)
        return false;
    const std::string text = std::to_string(angle / 1000);
    bool offered = false;
    // The list holds whole degrees as text, so the remainder is tested too: 90500 would otherwise
    // be cut to "90" and accepted.
    for (const std::string& r : m_rotations)
        offered = offered || (r == text && angle % 1000 == 0);
    if (!offered)
        return false;
    if (angle == m_extraRotation)
        return true;
    // The angle is counted from the candidate's first position, so it turns only by the
    // difference. Going from 270000 to 90000 gives -180000, which becomes a turn of 180000.
    int by = angle - m_extraRotation;
    if (by < 0)
        by += kInfoFullTurn;
    RotatePartQuarter(*m_candidate, by);
    m_extraRotation = angle;
    return true;
}

bool CPartInfoDlg::CommitRefDes()
{
    // With the edit locked the candidate's name overwrites the text, so the next test finds them
    // equal and the call succeeds.
    if (m_candidate && !m_refDesEditable)
        refDesText = m_candidate->RefDes;
    if (!m_candidate || refDesText == m_candidate->RefDes)
        return true;
    if (m_design.FindPartBlockByName(refDesText)) {
        ShowMessage(MsgOk | MsgIconWarning, "Part Information",
                    "The reference designator \"" + refDesText + "\" is already used!");
        refDesText = m_candidate->RefDes;
        return false;
    }
    m_candidate->RefDes = refDesText;
    GetDesignEnv().Modified = 1;
    m_refDesChanged = true;
    return true;
}

void CPartInfoDlg::ShowPreview(bool centre)
{
    if (!Preview())
        return;
    TRct<int> box = TRct<int>::Empty();
    for (const CDbFlash* pad : m_pads)
        if (pad)
            box.Union(pad->GetExtents());
    if (m_viewRect.x1 != 0 || m_viewRect.y1 != 0 || m_viewRect.x2 != 0 || m_viewRect.y2 != 0)
        box = m_viewRect;
    if (centre && !box.IsEmpty())
        Preview()->CentreOn(box);
    // The pads stay highlighted over every redraw while the question is open.
    IHighlights& table = Highlights();
    // Registered once; later calls only draw the slot again. The table receives the addresses of
    // the list and the colour, so both must stay in place until ReleaseHighlight.
    if (m_highlightSlot < 0) {
        m_highlighted.assign(m_pads.begin(), m_pads.end());
        m_highlightSlot =
            table.AddHighlightProc(table.StandardProc(HighlightKind::ItemPtrList), &m_highlighted, &m_highlightColour);
    }
    if (m_highlightSlot >= 0)
        table.CallHighlightProc(m_highlightSlot, kHighlightOwnColour, 1, kHighlightCopyRop);
    // The candidate over its pads, as the part it would become.
    if (m_candidate) {
        Preview()->ShowCandidate(m_candidate.get());
        m_candidateShown = true;
    }
}

void CPartInfoDlg::MoveView(PartInfoView step)
{
    if (!Preview())
        return;
    // Shown again without centring, which would otherwise jump back to the pads and undo the step.
    Preview()->Move(step);
    ShowPreview(false);
}

bool CPartInfoDlg::Backside() const { return GetEnvironment().BacksideView; }

void CPartInfoDlg::ToggleBackside()
{
    CEnvironment& env = GetEnvironment();
    // With the squeegee view on the result is false whatever it was before.
    env.BacksideView = !env.BacksideView && !env.SqueegeeView;
    if (Preview())
        Preview()->Redraw();
    ShowPreview(false);
}

std::array<std::array<int, 2>, 3> CPartInfoDlg::ThreeButtonPlaces(int w)
{
    // For w = 320 each button is 80 wide and the gap 20, giving left edges 20, 120 and 220 and a
    // right margin of 20.
    const int width = w / 4, gap = w / 16;
    return {{{gap, width}, {width + 2 * gap, width}, {3 * gap + 2 * width, width}}};
}

bool CPartInfoDlg::OnYes()
{
    if (!m_candidate) {
        m_answer = PartInfoAnswer::Cancel;
        return true;
    }
    // The final name is tested whether or not the edit was left.
    if (refDesText != m_candidate->RefDes && !CommitRefDes())
        return false;
    if (m_offerDevice) {
        CDevice* device = DeviceOfEntry(m_selectedDevice);
        if (!device) {
            const CDevice* current = PartDevice(*m_candidate);
            CDeviceInfoDlg info = DeviceInfoWithPrefix(m_footprint.library, current ? current->refDesPrefix : "");
            if (!RunDeviceInfoDialog(info)) {
                OnClose(PartInfoAnswer::Cancel);
                return true;
            }
            device = NewDeviceFromInfoDialog(m_footprint, info);
        }
        if (device) {
            m_candidate->DeviceId = static_cast<uint32_t>(device->number);
            GetDesignEnv().Modified = 1;
        }
    }
    // Yes leaves the pads' part marks as they are; they are cleared only through OnClose.
    ReleaseHighlight();
    m_answer = PartInfoAnswer::Yes;
    return true;
}

void CPartInfoDlg::ClearPadMarks()
{
    for (CDbFlash* pad : m_pads)
        if (pad)
            SetItemPartMark(*pad, -1);
}

void CPartInfoDlg::OnClose(PartInfoAnswer answer)
{
    ReleaseHighlight();
    ClearPadMarks();
    m_answer = answer;
}

std::string CPartInfoDlg::FinalRefDes() const { return m_candidate ? m_candidate->RefDes : refDesText; }

// Looked up by the candidate's device number, so a device just made in OnYes is found as well.
CDevice* CPartInfoDlg::FinalDevice() const
{
    if (!m_candidate)
        return nullptr;
    for (const auto& d : m_footprint.devices)
        if (d && static_cast<uint32_t>(d->number) == m_candidate->DeviceId)
            return d.get();
    return nullptr;
}

void SetPartInfoWindow(IPartInfoWindow* window) { Window() = window; }

void SetPartInfoPreview(IPartInfoPreview* preview) { Preview() = preview; }

PartInfoAnswer RunPartInfoDialog(CPartInfoDlg& dialog)
{
    if (Window()) {
        // The call blocks until the window closes. The answer starts as Cancel, so a window that
        // returns without setting one counts as cancelled.
        Window()->ShowPartInfo(dialog);
        return dialog.Answer();
    }
    // Nobody is there to type another designator: a refused Yes ends as Cancel.
    if (dialog.OnYes())
        return dialog.Answer();
    dialog.OnClose(PartInfoAnswer::Cancel);
    return PartInfoAnswer::Cancel;
}

PartQuestion PartInfoQuestion(CLayerTable& design, bool offerDeviceChoice, bool offerSkip, int tolerance)
{
    // The design is captured by reference and must outlive the returned function.
    return [&design, offerDeviceChoice, offerSkip, tolerance](const std::vector<CDbFlash*>& flashes, int& rotation,
                                                              CDevice*& device, std::string& refDes) {
        if (!device || !device->footprint)
            return PartAnswer::Ok;
        refDes = NextFreeRefDes(&design, device->refDesPrefix);
        // Someone looks: the view turns to the side of the first pad's layer.
        if (Window() && !flashes.empty() && flashes.front())
            if (const CLayer* layer = flashes.front()->GetLayer())
                ShowSideLayers(design, layer->Type);
        CPartInfoDlg dialog(design, *device->footprint, device, flashes, rotation, refDes, offerDeviceChoice,
                            offerSkip, tolerance);
        const PartInfoAnswer answer = RunPartInfoDialog(dialog);
        if (answer == PartInfoAnswer::Cancel)
            return PartAnswer::Cancel;
        // No and Skip mean the same to the run: this placement is passed over and the search goes
        // on.
        if (answer != PartInfoAnswer::Yes)
            return PartAnswer::Skip;
        refDes = dialog.FinalRefDes();
        device = dialog.FinalDevice();
        rotation += dialog.ExtraRotation();
        return PartAnswer::Ok;
    };
}
