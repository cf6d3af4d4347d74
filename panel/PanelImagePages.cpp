#include "panel/PanelImagePages.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "appsvc/Messages.h"
#include "appsvc/Units.h"
#include "model/PanelBlock.h"
#include "panel/ImageLayerMap.h"
#include "panel/ImageNcToolMaps.h"
#include "panel/PanelBlockLoad.h"
#include "panel/PanelData.h"
#include "panel/PanelSetupWindows.h"
#include "platform/UiPort.h"

namespace {

// The shared image list filled by the set-up; a line chosen opens its file, the page follows.
void FillImages(CPanelSetupDlg* owner, CPageList& list)
{
    list = {};
    if (owner)
        owner->FillImageList(list);
}

// A line of the list chosen or typed: its file opened; the page follows.
void ChooseListImage(CTabDialog& page, CPageList& list, int row, const std::string& path, bool reentered)
{
    CPanelSetupDlg* owner = page.Owner();
    if (!owner)
        return;
    if (row >= 0) {
        if (row >= static_cast<int>(list.lines.size()))
            list.lines.resize(static_cast<std::size_t>(row) + 1);
        list.lines[static_cast<std::size_t>(row)] = path;
        list.selected = row;
        owner->OpenImageFile(list, reentered);
    }
    page.UpdatePage();
}

// The selected image taken off the list; the page follows.
void DeleteListImage(CTabDialog& page, CPageList& list)
{
    CPanelSetupDlg* owner = page.Owner();
    if (!owner)
        return;
    owner->RemoveSelectedImage(list);
    page.UpdatePage();
}

CPanelImage* SelectedImage(CPanelSetupDlg* owner) { return owner ? owner->GetSelectedImage() : nullptr; }

std::string Decimal(int n)
{
    char b[16];
    std::snprintf(b, sizeof b, "%d", n);
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Image page

void CPanelImagePage::Enable(const CPanelImage* image)
{
    MappingEnabled = AnchorBoxEnabled = image != nullptr;
    AnchorRadiosEnabled = image && AnchorChecked;
    BorderChoiceEnabled = image && image->BorderAvailable;
    EdgeChoiceEnabled = BorderChoiceEnabled && FromBorder;
}

void CPanelImagePage::UpdatePage()
{
    FillImages(Owner(), Images);
    const CPanelImage* image = SelectedImage(Owner());
    if (image) {
        AnchorRadio = image->Anchor >= ANCHOR_CENTER ? image->Anchor - 1 : -1;
        AnchorChecked = image->Anchor >= ANCHOR_CENTER;
        FromBorder = image->UseBorder;
        EdgeChecked = image->BorderEdge;
    } else {
        FromBorder = EdgeChecked = false;
    }
    Enable(image);
    UpdateControls();
}

void CPanelImagePage::OnShowPage(bool shown)
{
    CTabDialog::OnShowPage(shown);
    if (shown)
        Redraw();
}

void CPanelImagePage::ClickAnchorBox(bool checked)
{
    CPanelImage* image = SelectedImage(Owner());
    if (!image)
        return;
    AnchorChecked = checked;
    int anchor = AnchorRadio + 1;
    if (!checked) {
        anchor = ANCHOR_ORIGIN;
        AnchorRadio = -1;
    } else if (AnchorRadio < 0) {
        anchor = ANCHOR_LOWER_LEFT;
        AnchorRadio = ANCHOR_LOWER_LEFT - 1;
    }
    Enable(image);
    image->SetAnchor(anchor);
    Redraw();
}

void CPanelImagePage::ClickAnchorRadio(int radio)
{
    CPanelImage* image = SelectedImage(Owner());
    if (!image || radio < 0 || radio > 4 || !AnchorChecked)
        return;
    AnchorRadio = radio;
    image->SetAnchor(radio + 1);
    Redraw();
}

void CPanelImagePage::OutlineSteps(CPanelImage& image)
{
    image.Area = -1.0;
    image.UpdateOutline();
    image.SetAnchor(image.Anchor);
    Owner()->UpdateSelectedImageText();
    Redraw();
}

void CPanelImagePage::ClickBorderEdge(bool edge)
{
    CPanelImage* image = SelectedImage(Owner());
    if (!image || !EdgeChoiceEnabled)
        return;
    EdgeChecked = edge;
    image->BorderEdge = edge;
    OutlineSteps(*image);
}

void CPanelImagePage::ClickDataExtents()
{
    CPanelImage* image = SelectedImage(Owner());
    FromBorder = false;
    EdgeChoiceEnabled = false;
    if (!image || !BorderChoiceEnabled)
        return;
    image->UseBorder = false;
    OutlineSteps(*image);
}

void CPanelImagePage::ClickFromBorder()
{
    CPanelImage* image = SelectedImage(Owner());
    if (!image || !BorderChoiceEnabled)
        return;
    FromBorder = true;
    EdgeChoiceEnabled = true;
    EdgeChecked = image->BorderEdge;
    image->UseBorder = true;
    OutlineSteps(*image);
}

void CPanelImagePage::ClickLayerMapping()
{
    CPanelImage* image = SelectedImage(Owner());
    if (!image || !AskImageLayerMapping(*image))
        return;
    ApplyImageLayerTypes(image->LayerMap, PanelLyrTypeTable());
    UpdateNCToolMaps(*image);
    image->ApplyFlipToLocations();
    image->UpdateOutline();
    image->SetAnchor(image->Anchor);
    Owner()->UpdateSelectedImageText();
    Redraw();
}

void CPanelImagePage::ChooseImage(int row, const std::string& path, bool reentered)
{
    ChooseListImage(*this, Images, row, path, reentered);
}

void CPanelImagePage::DeleteImage() { DeleteListImage(*this, Images); }

// ---------------------------------------------------------------------------------------
// Layout page

namespace {

using LP = CPanelLayoutPage;

const LP::tagTreeItem kLayoutItems[LP::kItemCount] = {
    {"Image Layout", -1, -1},
    {"Minimum Spacing", LP::kImageLayout, 0},
    {"X", LP::kMinSpacing, -1},
    {"Y", LP::kMinSpacing, -1},
    {"Exact Spacing", LP::kImageLayout, 1},
    {"X", LP::kExact, -1},
    {"Y", LP::kExact, -1},
    {"Number of copies", LP::kImageLayout, 2},
    {"X (Col)", LP::kNumCopies, -1},
    {"Y (Row)", LP::kNumCopies, -1},
    {"Manual placement", LP::kImageLayout, 3},
    {"Number of copies", LP::kManual, -1},
    {"Image Justification", -1, -1},
    {"Horizontal", LP::kJustification, -1},
    {"Vertical", LP::kJustification, -1},
    {"Image Rotation", -1, -1},
    {"Panel edge to image spacing", -1, -1},
    {"Symmetrical", LP::kEdgeSpacing, 4},
    {"Minimum Spacing", LP::kSymmetrical, -1},
    {"Margin", LP::kEdgeSpacing, 5},
    {"Top", LP::kMarginEdge, -1},
    {"Bottom", LP::kMarginEdge, -1},
    {"Left", LP::kMarginEdge, -1},
    {"Right", LP::kMarginEdge, -1},
};

// The layout types the four layout radios choose, by their data 0-3.
constexpr int kRadioType[] = {LAYOUT_MINIMUM_SPACE, LAYOUT_OFFSET, LAYOUT_NUM_COPIES, LAYOUT_MANUAL};
constexpr int kTypeRadio[] = {0, 2, 1, 3};  // by layout type
constexpr int kRadioItem[] = {LP::kMinSpacing, LP::kExact, LP::kNumCopies, LP::kManual, LP::kSymmetrical,
                              LP::kMarginEdge};

const char* const kHorizontalWords[] = {"Center", "Left", "Right"};
const char* const kVerticalWords[] = {"Center", "Top", "Bottom"};
const char* const kRotationWords[] = {"0", "90", "180", "270"};

// The length fields of the tree.
int32_t* LengthField(CImageLayout& l, int item)
{
    switch (item) {
    case LP::kMinX: return &l.MinSpaceX;
    case LP::kMinY: return &l.MinSpaceY;
    case LP::kOffX: return &l.OffsetX;
    case LP::kOffY: return &l.OffsetY;
    case LP::kMarginMin: return &l.MarginMinSpace;
    case LP::kTop: return &l.TopMargin;
    case LP::kBottom: return &l.BottomMargin;
    case LP::kLeft: return &l.LeftMargin;
    case LP::kRight: return &l.RightMargin;
    default: return nullptr;
    }
}

const char* Word(const char* const* words, int index) { return words[index >= 0 && index < 3 ? index : 0]; }

}  // namespace

const LP::tagTreeItem& CPanelLayoutPage::TreeItem(int item) { return kLayoutItems[item >= 0 && item < kItemCount ? item : 0]; }

CPanelLayoutPage::CPanelLayoutPage()
{
    m_expanded[kImageLayout] = m_expanded[kJustification] = m_expanded[kEdgeSpacing] = true;
}

CImageLayout* CPanelLayoutPage::Layout() const
{
    return Owner() ? Owner()->GetSelectedLayout() : nullptr;
}

void CPanelLayoutPage::ShowRadio(int d)
{
    const int first = d < 4 ? 0 : 4, last = d < 4 ? 3 : 5;
    for (int r = first; r <= last; ++r) {
        m_chosen[static_cast<std::size_t>(kRadioItem[r])] = r == d;
        m_expanded[static_cast<std::size_t>(kRadioItem[r])] = r == d;
    }
}

void CPanelLayoutPage::WriteJustification(const CImageLayout& l)
{
    m_cells[kHorizontal] = l.IsHorizontalJustified() ? Word(kHorizontalWords, l.HorzJustify) : "N/A";
    m_cells[kVertical] = l.IsVerticalJustified() ? Word(kVerticalWords, l.VertJustify) : "N/A";
}

void CPanelLayoutPage::UpdatePage()
{
    FillImages(Owner(), Images);
    CImageLayout* l = Layout();
    if (!l) {
        m_expanded[kImageLayout] = m_expanded[kEdgeSpacing] = false;
        m_cells[kRotation].clear();
        m_collapsed = true;
        UpdateControls();
        return;
    }
    for (int item = 0; item < kItemCount; ++item)
        if (int32_t* field = LengthField(*l, item))
            m_cells[static_cast<std::size_t>(item)] = FormatCoord(*field);
    m_cells[kCopiesX] = Decimal(l->CopiesX);
    m_cells[kCopiesY] = Decimal(l->CopiesY);
    m_cells[kManualCount] = Decimal(l->ManualCopies);
    WriteJustification(*l);
    m_cells[kRotation] = kRotationWords[l->Rotation >= 0 && l->Rotation < 4 ? l->Rotation : 0];
    ShowRadio(kTypeRadio[l->Type >= 0 && l->Type < 4 ? l->Type : LAYOUT_MANUAL]);
    ShowRadio(l->MarginEdge ? 5 : 4);
    if (m_collapsed) {
        m_expanded[kImageLayout] = m_expanded[kEdgeSpacing] = true;
        m_collapsed = false;
    }
    UpdateControls();
}

void CPanelLayoutPage::OnShowPage(bool shown)
{
    CTabDialog::OnShowPage(shown);
    if (shown)
        Redraw();
}

void CPanelLayoutPage::ClickRadio(int d)
{
    CImageLayout* l = Layout();
    if (!l || d < 0 || d > 5)
        return;
    ShowRadio(d);
    if (d >= 4) {
        if (l->SetMarginEdge(d == 5))
            Redraw();
        return;
    }
    if (l->Type == kRadioType[d])
        return;
    Owner()->SetSelectedLayoutKind(kRadioType[d]);
    if (l->Type == LAYOUT_MANUAL)
        m_cells[kManualCount] = Decimal(l->ManualCopies);
    WriteJustification(*l);
    Redraw();
}

CPanelLayoutPage::tagEditStart CPanelLayoutPage::BeginEdit(int item) const
{
    tagEditStart start;
    const CImageLayout* l = Layout();
    if (!l)
        return start;
    CImageLayout probe;
    if (LengthField(probe, item) || item == kCopiesX || item == kCopiesY || item == kManualCount) {
        start.kind = EditKind::Text;
    } else if (item == kHorizontal && l->IsHorizontalJustified()) {
        start.kind = EditKind::Choice;
        start.choices.assign(std::begin(kHorizontalWords), std::end(kHorizontalWords));
    } else if (item == kVertical && l->IsVerticalJustified()) {
        start.kind = EditKind::Choice;
        start.choices.assign(std::begin(kVerticalWords), std::end(kVerticalWords));
    } else if (item == kRotation) {
        start.kind = EditKind::Choice;
        start.choices.assign(std::begin(kRotationWords), std::end(kRotationWords));
    }
    return start;
}

bool CPanelLayoutPage::CommitText(int item, const std::string& text)
{
    CImageLayout* l = Layout();
    if (!l || BeginEdit(item).kind != EditKind::Text)
        return false;
    if (int32_t* field = LengthField(*l, item)) {
        const int value = ReadLength(text);
        if (value < 0) {
            Warn("Negative values not allowed.");
            return false;
        }
        m_cells[static_cast<std::size_t>(item)] = FormatCoord(value);
        if (*field != value) {
            *field = value;
            Redraw();
        }
        return true;
    }
    const int value = ReadInteger(text);
    if (value < 1) {
        Warn("Number must be greater than 0.");
        return false;
    }
    m_cells[static_cast<std::size_t>(item)] = text;
    bool changed = false;
    if (item == kManualCount) {
        changed = l->SetManualCount(value);
    } else {
        int32_t& copies = item == kCopiesX ? l->CopiesX : l->CopiesY;
        changed = copies != value;
        copies = value;
        WriteJustification(*l);
    }
    if (changed)
        Redraw();
    return true;
}

void CPanelLayoutPage::CommitChoice(int item, int index)
{
    CImageLayout* l = Layout();
    const tagEditStart start = BeginEdit(item);
    if (!l || start.kind != EditKind::Choice || index < 0 || index >= static_cast<int>(start.choices.size()))
        return;
    m_cells[static_cast<std::size_t>(item)] = start.choices[static_cast<std::size_t>(index)];
    if (item == kRotation) {
        int common = 0;
        if (!l->GetCommonRotation(common) &&
            ShowMessage(MsgYesNo | MsgIconWarning, "Warning",
                        "Changing the global rotation setting will override\nany individual image rotations!\n\n"
                        "Change global rotation setting?") != IdYes) {
            m_cells[kRotation] = "0";
            return;
        }
        if (l->SetRotation(index))
            Redraw();
        return;
    }
    if (l->SetJustification(index, item == kHorizontal))
        Redraw();
}

void CPanelLayoutPage::SaveAsDefaults() const
{
    if (const CImageLayout* l = Layout())
        l->SaveDefaults();
}

void CPanelLayoutPage::ResetToDefaults()
{
    CImageLayout* l = Layout();
    if (!l)
        return;
    l->LoadDefaults(false);
    UpdatePage();
    Redraw();
}

void CPanelLayoutPage::ChooseImage(int row, const std::string& path, bool reentered)
{
    ChooseListImage(*this, Images, row, path, reentered);
}

void CPanelLayoutPage::DeleteImage() { DeleteListImage(*this, Images); }

// ---------------------------------------------------------------------------------------
// the preview's small windows

CPanelImageLocDlg::CPanelImageLocDlg(tagImageLoc* location) : m_location(location)
{
    if (location) {
        XText = FormatCoord(location->x);
        YText = FormatCoord(location->y);
    }
}

void CPanelImageLocDlg::OnOK()
{
    if (!m_location)
        return;
    m_location->x = ReadLength(XText);
    m_location->y = ReadLength(YText);
}

CPanelImageRotDlg::CPanelImageRotDlg(tagImageLoc* location, double degrees) : m_location(location)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", degrees);
    Text = b;
}

void CPanelImageRotDlg::OnOK()
{
    if (!m_location)
        return;
    // Thousandths of a degree, toward zero; a value beyond the range stops at its end.
    const double value = std::trunc(ReadNumber(Text) * 1000.0);
    m_location->angle = value >= 2147483647.0 ? INT32_MAX : value <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(value);
}
