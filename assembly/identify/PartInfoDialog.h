// The "Part Information" question of an identification run without a window: the candidate part
// built from the pads (never added to the design), the question, the devices and rotations
// offered, the reference designator checked against the design's parts, and the answers. A window
// port shows it when the program has one; every stay-open case ends on a headless Cancel.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "assembly/identify/PartIdentification.h"
#include "core/TRct.h"

class CDbFlash;
class CDbItem;
class CDevice;
class CFootPrint;
class CLayerTable;
class CPartBlock;

enum class PartInfoAnswer { Yes = 0, No = 1, Skip = 2, Cancel = 3 };

// The "View Control" buttons: zoom by 2 about the view's centre, pan by a quarter of the view.
enum class PartInfoView { ZoomIn, ZoomOut, PanUp, PanDown, PanLeft, PanRight };

// The main view as the question moves it (installed by the composition root; without it the
// view stays as it is).
class IPartInfoPreview {
public:
    virtual ~IPartInfoPreview() = default;
    virtual void CentreOn(const TRct<int>& box) = 0;
    virtual void Move(PartInfoView step) = 0;
    virtual void Redraw() = 0;
    // The candidate part drawn over the view (and over every redraw) until it is called with
    // null; the candidate outlives the call.
    virtual void ShowCandidate(const CPartBlock* /*candidate*/) {}
};
void SetPartInfoPreview(IPartInfoPreview* preview);

class CPartInfoDlg {
public:
    // The candidate is built from the footprint, the device, the pads, the rotation and the
    // designator; the footprint takes the tolerance (its symmetry is computed again).
    CPartInfoDlg(CLayerTable& design, CFootPrint& footprint, CDevice* device, std::vector<CDbFlash*> pads,
                 int rotation, const std::string& refDes, bool offerDeviceChoice, bool offerSkip, int tolerance);
    ~CPartInfoDlg();
    CPartInfoDlg(const CPartInfoDlg&) = delete;
    CPartInfoDlg& operator=(const CPartInfoDlg&) = delete;

    // False when no candidate could be built from the pads.
    bool HasCandidate() const { return m_candidate != nullptr; }
    const CPartBlock* Candidate() const { return m_candidate.get(); }

    // "Add selected pins as instance of "%s"?" (or "... of a new device?" for "<New>").
    const std::string& Question() const { return m_question; }
    // "<New>" then the footprint's devices with a choice offered, else only the device.
    const std::vector<std::string>& DeviceEntries() const { return m_deviceNames; }
    bool DeviceListEnabled() const { return m_offerDevice; }
    int SelectedDevice() const { return m_selectedDevice; }
    // A new entry: the question follows; an untouched designator takes the device's prefix.
    void SelectDevice(int entry);

    // "0", "90", "180", "270" for a footprint the same at 90 degrees, "0" and "180" at 180, else "0".
    const std::vector<std::string>& RotationChoices() const { return m_rotations; }
    bool RotationListEnabled() const { return m_rotations.size() > 1; }
    int ExtraRotation() const { return m_extraRotation; }
    // A choice of the list by its angle (thousandths of a degree): the candidate turns by the
    // difference. False for an angle the list does not offer.
    bool ChooseRotation(int angle);

    // The edit: the candidate's name; what the user typed once it is left (or confirmed).
    std::string refDesText;
    bool RefDesEditable() const { return m_refDesEditable; }
    // The way silkscreen identification asks: the designator is the text's and stays ("Add
    // selected pins as "%s"?"), and the preview centres on the text's extents.
    void UseSilkscreenWay(const TRct<int>& viewRect);
    bool RefDesChangedByUser() const { return m_refDesChanged; }
    // The edit left: a new name no part of the design has is taken; a name in use gives the
    // warning "The reference designator "%s" is already used!" and the edit shows the
    // candidate's name again. False for a refused name.
    bool CommitRefDes();

    // The view centred on the pads (with centre) and the view buttons; "View Backside" turns the
    // view over unless the squeegee view keeps the back side off.
    void ShowPreview(bool centre);
    void MoveView(PartInfoView step);
    bool Backside() const;
    void ToggleBackside();

    bool SkipShown() const { return m_offerSkip; }
    // Without Skip the three buttons spread over the client width: each w/4 wide at w/16,
    // w/4 + 2(w/16) and 3(w/16) + 2(w/4).
    static std::array<std::array<int, 2>, 3> ThreeButtonPlaces(int clientWidth);

    // Yes: the designator is checked again (a name in use keeps the dialog: false); "<New>" asks
    // for the new device (cancelled: the answer becomes Cancel). True when the dialog closes.
    bool OnYes();
    // No, Skip and Cancel: the pads' part marks the candidate set are cleared.
    void OnClose(PartInfoAnswer answer);
    PartInfoAnswer Answer() const { return m_answer; }
    // After Yes: what the caller makes the real part from.
    std::string FinalRefDes() const;
    CDevice* FinalDevice() const;

private:
    void SetQuestion();
    CDevice* DeviceOfEntry(int entry) const;
    void ClearPadMarks();
    void ReleaseHighlight();
    bool m_candidateShown = false;

    CLayerTable& m_design;
    CFootPrint& m_footprint;
    std::vector<CDbFlash*> m_pads;
    std::unique_ptr<CPartBlock> m_candidate;
    bool m_offerDevice;
    bool m_offerSkip;
    bool m_refDesChanged = false;
    bool m_refDesEditable = true;
    TRct<int> m_viewRect{0, 0, 0, 0};  // all zero: the pads' extents
    int m_extraRotation = 0;
    std::vector<std::string> m_deviceNames;
    std::vector<int32_t> m_deviceNumbers;  // -1 for "<New>"
    int m_selectedDevice = 0;
    std::vector<std::string> m_rotations;
    std::string m_question = "???";
    PartInfoAnswer m_answer = PartInfoAnswer::Cancel;
    // The pads drawn highlighted while the question is shown: their list, colour and slot.
    std::vector<CDbItem*> m_highlighted;
    int m_highlightColour = 13;
    int m_highlightSlot = -1;
};

// The window that shows the dialog; it returns when the dialog closed (its answer in the model).
class IPartInfoWindow {
public:
    virtual ~IPartInfoWindow() = default;
    virtual void ShowPartInfo(CPartInfoDlg& dialog) = 0;
};
// Installed by the composition root; none: the question is answered Yes as it stands, and a Yes
// that is refused ends as Cancel.
void SetPartInfoWindow(IPartInfoWindow* window);
PartInfoAnswer RunPartInfoDialog(CPartInfoDlg& dialog);

// The question of ConfirmPartFromPins through the dialog for a device of a footprint (a run
// without a device to ask about answers Ok as before); designators start at the device prefix's
// next free one.
PartQuestion PartInfoQuestion(CLayerTable& design, bool offerDeviceChoice, bool offerSkip, int tolerance);
