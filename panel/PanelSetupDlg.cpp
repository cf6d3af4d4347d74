/*
 * Runs the panel set-up on a working copy: it owns the pages and the preview, and rebuilds both
 * the preview and the information rows from the copy. Pages change the copy and then call
 * UpdatePreview, which drops the call while the set-up is opening, while another update runs, or
 * after closing. Opening therefore builds no preview; the first OnIdle does. The constructor
 * records layer types and the aperture list before anything can alter them, and OnCancel puts them
 * back into the design, while OnOK regenerates the panel into it.
 */
#include "panel/PanelSetupDlg.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>

#include "apertures/ApertureList.h"
#include "appsvc/Env.h"
#include "appsvc/Options.h"
#include "appsvc/PromptLine.h"
#include "appsvc/ServicePorts.h"
#include "appsvc/ShellUtils.h"
#include "appsvc/Units.h"
#include "appsvc/WindowPlacement.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/PanelBlock.h"
#include "panel/PanelBlockLoad.h"
#include "panel/PanelData.h"
#include "panel/PanelGenerate.h"
#include "panel/PanelLayerSet.h"
#include "panel/PanelPreview.h"

namespace {

// Nested preview updates (a page refresh that an update itself causes) are dropped, across
// every set-up that lives.
bool g_updatingPreview = false;

// A fresh list of borrowed pointers in the order of the image list, empty when there is none. Null
// entries are passed on, and the view must not outlive a change to the image list.
std::vector<CPanelImage*> ImageView(const CPanelData& panel)
{
    std::vector<CPanelImage*> view;
    if (const CPanelImageList* list = panel.Images())
        for (const auto& image : *list)
            view.push_back(image.get());
    return view;
}

std::string Printf(const char* format, double value)
{
    // snprintf cuts longer text to 63 characters and still terminates it. Formats double the
    // percent sign to print one, so "%.1f%%" with 72.46 gives "72.5%".
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string ResolveImagePath(const std::string& base, const std::string& name)
{
    // An absolute name, or any name without a base, passes through unchanged. Otherwise base
    // "/jobs" and name "a.gbr" give "/jobs/a.gbr", with no second slash when the base already ends
    // in one.
    if (base.empty() || name.empty() || IsAbsolutePath(name))
        return name;
    return base.back() == '/' ? base + name : base + "/" + name;
}

void AppendVisibleRows(const CPanelInfoRow& row, std::string& out)
{
    // A parent is written before its children, which gives the display order. A row without a name
    // writes no line of its own, but its children still appear if it is expanded.
    if (!row.name.empty()) {
        out += row.name;
        out += row.value.empty() ? ":" : " = " + row.value;
        out += "\r\n";
    }
    if (row.expanded)
        for (const CPanelInfoRow& child : row.children)
            AppendVisibleRows(child, out);
}

}  // namespace

std::string PanelSetupBaseFolder()
{
    std::string folder;
    const std::string path = GetDesignPath();
    if (path.empty() || !SplitFilePath(path, &folder, nullptr, nullptr))
        return {};
    return folder;
}

CPanelSetupDlg::CPanelSetupDlg(CPanelData& working, CLayerTable& design, std::string baseFolder)
    : m_working(working), m_design(design), m_baseFolder(std::move(baseFolder))
{
    m_snapshot.reserve(static_cast<std::size_t>(design.GetCount()));
    for (int i = 0; i < design.GetCount(); ++i) {
        const CLayer* layer = design.GetLayer(i);
        // A missing layer is stored as -1 so that positions in the snapshot stay equal to layer
        // indexes; OnCancel skips the negative entries.
        m_snapshot.push_back(layer ? layer->Type : -1);
    }
    if (const CApertureList* apertures = design.GetApertureList())
        m_apertureBackup = std::make_unique<CApertureList>(*apertures);
    // Built last, since the preview receives this object and should find the references and the
    // snapshot in place.
    m_preview = std::make_unique<CPanelPreview>(*this);
}

CPanelSetupDlg::~CPanelSetupDlg()
{
    // The preview's layers and marks go before the pages that may still point at the copy.
    m_preview.reset();
    m_pages.clear();
}

// ---- pages

void CPanelSetupDlg::OnInitDialog() { OnInitDialog(MakePanelSetupPages()); }

void CPanelSetupDlg::OnInitDialog(std::vector<std::unique_ptr<CTabDialog>> pages)
{
    // The two flags do different jobs. m_initialising blocks UpdatePreview until the end of this
    // method, while m_deferredBuild outlives it and makes the first OnIdle build the preview.
    m_deferredBuild = true;
    m_initialising = true;
    m_patternMode = false;
    m_pages.clear();
    for (auto& page : pages)
        if (page) {
            page->SetOwner(this);
            m_pages.push_back(std::move(page));
        }
    // A separate loop, so that the owner already holds the whole page list when the first page
    // opens and FindPage can reach pages further on.
    for (auto& page : m_pages)
        page->OnInitDialog();
    // The pages work on the selected image: the first shown one when none is.
    if (!GetSelectedImage())
        if (CPanelImageList* list = m_working.Images())
            for (auto& image : *list)
                if (image && !image->Hidden) {
                    SelectPanelImage(ImageView(m_working), image.get());
                    break;
                }
    m_currentTab = m_pages.empty() ? -1 : 0;
    if (CTabDialog* first = GetCurrentPage())
        first->OnShowPage(true);
    UpdateSelectedImageText();
    // The preview half of this call is dropped because m_initialising is still set; only the
    // controls follow the data here.
    UpdateDialog();
    if (CPanelImageList* list = m_working.Images())
        ApplyImageAnchors(*list);
    ShowPatternPreviewCheck(false);
    m_initialising = false;
}

CTabDialog* CPanelSetupDlg::GetPage(int tab) const
{
    return tab >= 0 && tab < GetPageCount() ? m_pages[static_cast<std::size_t>(tab)].get() : nullptr;
}

CTabDialog* CPanelSetupDlg::FindPage(int kind) const
{
    for (const auto& page : m_pages)
        if (page->GetPageKind() == kind)
            return page.get();
    return nullptr;
}

bool CPanelSetupDlg::SelectTab(int tab)
{
    // An unknown tab is refused before the old page is told that it is hidden, so a failed call
    // changes nothing.
    if (tab == m_currentTab || !GetPage(tab))
        return false;
    if (CTabDialog* old = GetCurrentPage())
        old->OnShowPage(false);
    // Set between the two notifications: the old page is still the current one while it hides, and
    // the new page is already current while it shows.
    m_currentTab = tab;
    CTabDialog* page = GetCurrentPage();
    page->OnShowPage(true);
    if (page->GetPageKind() != kPageKindVentThiev) {
        // Unticking the box does not end the pattern mode by itself, so both calls are needed. The
        // second rebuilds the normal preview, but only if the mode was on.
        ShowPatternPreviewCheck(false);
        LeavePatternPreview();
    }
    return true;
}

const char* CPanelSetupDlg::TabText(int tab)
{
    static const char* const texts[] = {"Panel", "Image", "Layout", "Optimize", "Robber Bars", "Venting && Thieving"};
    return tab >= 0 && tab < 6 ? texts[tab] : "";
}

const char* CPanelSetupDlg::PageKindText(int kind)
{
    // Kinds and tabs differ in the last two places: kind 4 is tab 5, "Venting && Thieving", and
    // kind 5 is tab 4, "Robber Bars". Reordering the tabs means changing this table along with the
    // texts.
    static const int tabOfKind[] = {0, 1, 2, 3, 5, 4};
    return kind >= 0 && kind < 6 ? TabText(tabOfKind[kind]) : "";
}

void CPanelSetupDlg::OnIdle()
{
    if (CTabDialog* page = GetCurrentPage())
        page->FitPage();
    if (m_deferredBuild) {
        // Cleared before the call, because UpdatePreview passes the inverse to Rebuild: this first
        // idle build gets true, whereas an update between opening and the first idle gets false.
        m_deferredBuild = false;
        UpdatePreview();
    }
}

// ---- services

void CPanelSetupDlg::UpdatePreview()
{
    // A dropped call is not queued. Whoever changes data during an update has to rely on the
    // running one or ask again later.
    if (m_initialising || g_updatingPreview || m_closed)
        return;
    SetPrompt("Advanced Panelization Preview", "Redrawing...");
    g_updatingPreview = true;
    if (m_patternMode)
        m_preview->RebuildPattern();
    else
        m_preview->Rebuild(!m_deferredBuild);
    SetPrompt("Advanced Panelization Dialog", "Updating information...");
    // Runs inside the guard and after the preview, so the rows are computed from the working copy
    // as the rebuild left it.
    RebuildInfo();
    g_updatingPreview = false;
    SetPrompt("Advanced Panelization Dialog", "...");
    UpdateControls();
}

void CPanelSetupDlg::UpdateDialog()
{
    UpdateControls();
    UpdatePreview();
}

// ListIndex ties an image to its line, and hidden images take no line: with A shown, B hidden and
// C shown, A gets 0 and C gets 1. OpenImageFile finds images through these numbers, so the list
// must be refilled whenever an image is hidden. If several images are marked selected, the first
// shown one wins.
void CPanelSetupDlg::FillImageList(CPageList& list)
{
    list.lines.clear();
    list.selected = -1;
    CPanelImageList* images = m_working.Images();
    if (!images)
        return;
    CPanelImage* selected = nullptr;
    CPanelImage* firstShown = nullptr;
    for (auto& image : *images) {
        if (!image || image->Hidden)
            continue;
        image->ListIndex = static_cast<int>(list.lines.size());
        list.lines.push_back(image->FileName);
        if (!firstShown)
            firstShown = image.get();
        if (image->Selected && !selected)
            selected = image.get();
    }
    // A selected image that is hidden does not count here, so the selection moves to the first
    // shown one. With no shown image the list stays at -1.
    if (!selected && firstShown) {
        SelectPanelImage(ImageView(m_working), firstShown);
        selected = firstShown;
    }
    if (selected)
        list.selected = selected->ListIndex;
}

void CPanelSetupDlg::OpenImageFile(CPageList& list, bool reentered)
{
    if (list.lines.empty()) {
        SetCurrentImage(nullptr);
        UpdatePreview();
        return;
    }
    const int last = static_cast<int>(list.lines.size()) - 1;
    // A selection outside the list falls back to the last line. An empty last line names no file,
    // so it ends the call without creating an image.
    const int line = list.selected >= 0 && list.selected <= last ? list.selected : last;
    const std::string& text = list.lines[static_cast<std::size_t>(line)];
    if (line == last && text.empty())
        return;
    if (!m_working.images)
        m_working.images = std::make_unique<CPanelImageList>();
    CPanelImageList& images = *m_working.images;
    const std::string path = ResolveImagePath(m_baseFolder, text);
    bool changed = false;
    auto* found = const_cast<CPanelImage*>(FindPanelImageByIndex(ImageView(m_working), line));
    if (found) {
        // The stored name may be relative or already resolved, so both forms are compared,
        // ignoring case. Only a name that matches neither replaces the file.
        if (!SameTextNoCase(found->FileName, text) && !SameTextNoCase(found->FileName, path)) {
            if (CPanelImage* fresh = ReplacePanelImageFile(images, *found, path, &m_design)) {
                // The line number moves from the old image to the new one; if both kept it, a
                // search by line could return the wrong image.
                fresh->ListIndex = line;
                found->ListIndex = -1;
                SetCurrentImage(fresh);
                changed = true;
            }
        } else if (reentered) {
            changed = ReloadPanelImageFile(*found);
        } else {
            changed = SetCurrentImage(found);
        }
    } else {
        CPanelImage* fresh = AddPanelImage(images, path, &m_design);
        if (!fresh)
            return;
        fresh->ListIndex = line;
        // An image whose file cannot be opened stays in the list and becomes the selected one; the
        // user only gets the warning.
        if (!std::ifstream(path).is_open())
            CTabDialog::Warn("Unable to open image file!");
        SetCurrentImage(fresh);
        changed = true;
    }
    if (changed)
        UpdatePreview();
}

// The image is hidden rather than erased, so pointers to it stay valid. Clearing Selected before
// the refill lets FillImageList choose the first shown image in its place.
void CPanelSetupDlg::RemoveSelectedImage(CPageList& list)
{
    if (list.selected < 0 || list.selected >= static_cast<int>(list.lines.size()))
        return;
    if (list.selected == static_cast<int>(list.lines.size()) - 1 && list.lines.back().empty())
        return;
    if (CPanelImage* image = GetSelectedImage()) {
        image->Hidden = true;
        image->Selected = false;
        image->ListIndex = -1;
    }
    FillImageList(list);
    UpdatePreview();
}

bool CPanelSetupDlg::SetCurrentImage(CPanelImage* image)
{
    // False for the image already selected, which lets OpenImageFile skip a needless preview
    // rebuild.
    if (!image || image->Selected || !m_working.Images())
        return false;
    SelectPanelImage(ImageView(m_working), image);
    UpdateSelectedImageText();
    return true;
}

void CPanelSetupDlg::UpdateSelectedImageText()
{
    if (const CPanelImage* image = GetSelectedImage())
        m_selectedText = GetPathFileName(image->FileName) + " (" + FormatCoord(image->Extents.Width()) + " x " +
                         FormatCoord(image->Extents.Height()) + ")";
    else
        m_selectedText = "None";
    UpdateControls();
}

CPanelImage* CPanelSetupDlg::GetSelectedImage() const { return GetSelectedPanelImage(ImageView(m_working)); }

CImageLayout* CPanelSetupDlg::GetSelectedLayout() const
{
    CPanelImage* image = GetSelectedImage();
    return image ? &image->Layout : nullptr;
}

bool CPanelSetupDlg::SetSelectedLayoutKind(int kind)
{
    CImageLayout* layout = GetSelectedLayout();
    if (!layout)
        return false;
    layout->SetType(kind);
    return true;
}

const tagImageLoc* CPanelSetupDlg::FindManualLocationAt(const TPt<int>& p) const
{
    const CPanelImage* image = GetSelectedImage();
    if (!image || image->Layout.Type != LAYOUT_MANUAL)
        return nullptr;
    return image->HitManualLocation(p);
}

const tagImageLoc* CPanelSetupDlg::FindLocationAt(const TPt<int>& p) const
{
    const CPanelImage* image = GetSelectedImage();
    return image ? image->HitLocation(p) : nullptr;
}

// The result tells whether the current set had to be chosen here, not whether the list was filled:
// false means a set was already current and its line is selected. A missing set still takes an
// empty line, so line numbers stay equal to set indexes.
bool CPanelSetupDlg::FillLayerSetCombo(CPageList& combo)
{
    combo.lines.clear();
    combo.selected = -1;
    CPanelLyrSetList* sets = m_working.layerSets.get();
    if (!sets || sets->IsEmpty())
        return true;
    CPanelLyrSet* current = sets->GetCurrent();
    for (int i = 0; i < sets->GetCount(); ++i) {
        CPanelLyrSet* set = sets->GetAt(i);
        if (set == current)
            combo.selected = static_cast<int>(combo.lines.size());
        combo.lines.push_back(set ? set->GetName() : std::string());
    }
    if (current)
        return false;
    sets->SetCurrent(sets->GetAt(0));
    combo.selected = 0;
    return true;
}

bool CPanelSetupDlg::SelectLayerSet(const CPageList& combo)
{
    CPanelLyrSetList* sets = m_working.layerSets.get();
    if (!sets)
        return false;
    // No valid line clears the current set, yet the result is false, so a caller cannot learn of
    // that change from the return value.
    if (combo.selected < 0 || combo.selected >= static_cast<int>(combo.lines.size())) {
        sets->ClearCurrent();
        return false;
    }
    CPanelLyrSet* before = sets->GetCurrent();
    // The set is found by the name on the line. An unknown name leaves the current set alone and
    // gives false.
    if (CPanelLyrSet* set = sets->FindByName(combo.lines[static_cast<std::size_t>(combo.selected)]))
        sets->SetCurrent(set);
    return sets->GetCurrent() != before;
}

void CPanelSetupDlg::ShowPatternPreviewCheck(bool show)
{
    // Showing the box only offers it and keeps its tick; hiding also clears the tick. Neither
    // touches m_patternMode, which the enter and leave methods own.
    m_patternCheckShown = show;
    if (!show) {
        m_patternChecked = false;
        UpdateControls();
    }
}

void CPanelSetupDlg::ClickPatternPreview(bool checked)
{
    m_patternChecked = checked;
    if (checked)
        EnterPatternPreview();
    else
        LeavePatternPreview();
}

void CPanelSetupDlg::EnterPatternPreview()
{
    // Entering twice must not rebuild twice; the same test in LeavePatternPreview lets SelectTab
    // call it without checking the mode.
    if (m_patternMode)
        return;
    m_patternMode = true;
    UpdatePreview();
}

void CPanelSetupDlg::LeavePatternPreview()
{
    if (!m_patternMode)
        return;
    m_patternMode = false;
    UpdatePreview();
}

// ---- information list

void CPanelSetupDlg::RebuildInfo()
{
    // The rows are built anew on each update, so expansion set on an inner row is lost. Only the
    // state of "Images" survives, because it is kept in m_imagesExpanded.
    m_info.clear();
    CPanelInfoRow panel{"Panel Information", "", true, {}};
    panel.children.push_back({"Size", FormatCoord(m_working.sizeX) + " X " + FormatCoord(m_working.sizeY), true, {}});
    panel.children.push_back(
        {"Total Utilization", Printf("%.1f%%", m_working.GetUtilization(m_working.GetImagesArea())), true, {}});
    m_info.push_back(std::move(panel));

    CPanelInfoRow images{"Images", "", m_imagesExpanded, {}};
    const TRct<int> rect = m_working.GetPanelRect();
    if (CPanelImageList* list = m_working.Images())
        for (auto& image : *list) {
            if (!image || image->Hidden)
                continue;
            const int count = static_cast<int>(image->Layout.Locations.size());
            const double area = image->GetArea();
            CPanelInfoRow node{GetPathFileName(image->FileName), "", true, {}};
            node.children.push_back(
                {"Size", FormatCoord(image->Extents.Width()) + " x " + FormatCoord(image->Extents.Height()), true, {}});
            node.children.push_back({"Count", std::to_string(count), true, {}});
            node.children.push_back({"Utilization", Printf("%.2f%%", m_working.GetUtilization(area)), true, {}});
            // One image's area times its placements: an image covering 10% of the panel and placed
            // six times shows 10.00% above and 60.0% here.
            node.children.push_back(
                {"Total Utilization", Printf("%.1f%%", m_working.GetUtilization(area * count)), true, {}});
            node.children.push_back({"Minimum Spacing", FormatCoord(m_working.GetMinImageSpacing(*image)), true, {}});
            const TRct<int> bounds = image->GetPlacedExtents();
            CPanelInfoRow edges{"Panel Edge Spacing", "", false, {}};
            // Distances run inwards from the panel edge, so a placement reaching past that edge
            // gives a negative number. Top uses y2 because y grows upwards.
            edges.children.push_back({"Left", FormatCoord(bounds.x1 - rect.x1), true, {}});
            edges.children.push_back({"Right", FormatCoord(rect.x2 - bounds.x2), true, {}});
            edges.children.push_back({"Top", FormatCoord(rect.y2 - bounds.y2), true, {}});
            edges.children.push_back({"Bottom", FormatCoord(bounds.y1 - rect.y1), true, {}});
            node.children.push_back(std::move(edges));
            for (int i = 0; i < count; ++i) {
                const tagImageLoc& loc = image->Layout.Locations[static_cast<std::size_t>(i)];
                CPanelInfoRow row{"Image " + std::to_string(i + 1) + " Location",
                                  FormatCoord(loc.x) + "," + FormatCoord(loc.y), false, {}};
                // Angles are held in thousandths of a degree, so 90000 shows as 90.00.
                row.children.push_back({"Angle", Printf("%0.2f", loc.angle / 1000.0), true, {}});
                row.children.push_back({"Mirrored", loc.mirror ? "Yes" : "No", true, {}});
                row.children.push_back({"Flipped", loc.flipped ? "Yes" : "No", true, {}});
                node.children.push_back(std::move(row));
            }
            images.children.push_back(std::move(node));
        }
    // Without a shown image the "Images" root is left out, so the list then has one root only.
    if (!images.children.empty())
        m_info.push_back(std::move(images));
}

std::string CPanelSetupDlg::InfoClipboardText() const
{
    std::string out;
    for (const CPanelInfoRow& root : m_info)
        AppendVisibleRows(root, out);
    return out;
}

void CPanelSetupDlg::SetImagesExpanded(bool expanded)
{
    // The flag is kept for the next rebuild and the loop updates the rows that exist now; both are
    // needed for the two to agree.
    m_imagesExpanded = expanded;
    for (CPanelInfoRow& root : m_info)
        if (root.name == "Images")
            root.expanded = expanded;
}

void CPanelSetupDlg::SetInfoRowExpanded(const std::vector<int>& path, bool expanded)
{
    std::vector<CPanelInfoRow>* rows = &m_info;
    CPanelInfoRow* row = nullptr;
    // Each index picks a child of the row found before it. For example {1, 0, 5} is "Images", its
    // first image, then "Panel Edge Spacing". An index out of range ends the call with nothing
    // changed, and so does an empty path.
    for (int i : path) {
        if (i < 0 || i >= static_cast<int>(rows->size()))
            return;
        row = &(*rows)[static_cast<std::size_t>(i)];
        rows = &row->children;
    }
    if (!row)
        return;
    row->expanded = expanded;
    if (path.size() == 1 && row->name == "Images")
        m_imagesExpanded = expanded;
}

bool CPanelSetupDlg::CopyInfoToClipboard() const
{
    const std::string text = InfoClipboardText();
    return !text.empty() && WindowSide().SetClipboardText(text);
}

// ---- closing

bool CPanelSetupDlg::OnOK()
{
    // Set before the regeneration, so any UpdatePreview call it causes is dropped.
    m_closed = true;
    return RegeneratePanel(m_working, m_design);
}

void CPanelSetupDlg::OnCancel()
{
    m_closed = true;
    // Layers may have been added or removed since the opening. Only indexes present both then and
    // now are restored.
    const int count = std::min(static_cast<int>(m_snapshot.size()), m_design.GetCount());
    for (int i = 1; i < count; ++i)
        if (CLayer* layer = m_design.GetLayer(i); layer && m_snapshot[static_cast<std::size_t>(i)] >= 0)
            layer->SetType(m_snapshot[static_cast<std::size_t>(i)], false);
    // Layer 0 comes last because its call passes true, the refresh, which should see the other
    // layers' types already restored.
    if (count > 0)
        if (CLayer* layer = m_design.GetLayer(0); layer && m_snapshot[0] >= 0)
            layer->SetType(m_snapshot[0], true);
    if (CApertureList* apertures = m_design.GetApertureList(); apertures && m_apertureBackup)
        apertures->CopyFrom(*m_apertureBackup);
    // The preview and the image page may have moved the blocks' outlines and anchors.
    for (CBlock* b : m_design.GetBlocks())
        if (b && b->GetKind() == BLOCK_PANEL) {
            auto* block = static_cast<CPanelBlock*>(b);
            block->RebuildOutline();
            block->SetAnchorOffset(block->GetImage().Anchor);
        }
}

std::optional<std::array<int, 4>> CPanelSetupDlg::StoredRect()
{
    return ParseDialogRect(ProfileGetString("Settings", "AdvPanelDialogPos"));
}

void CPanelSetupDlg::StoreRect(const std::array<int, 4>& rect)
{
    ProfilePutString("Settings", "AdvPanelDialogPos", FormatDialogRect(rect).c_str());
}

std::optional<std::array<int, 2>> ParseInfoColumns(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    // Clamping after each digit keeps the value at 1048576 or less, so even a very long run of
    // digits cannot overflow the multiplication or the final cast.
    constexpr long long kBound = 1 << 20;
    std::array<int, 2> widths{0, 0};
    std::size_t at = 0;
    for (int& width : widths) {
        while (at < text.size() && (text[at] == ' ' || text[at] == ','))
            ++at;
        long long value = 0;
        bool negative = false;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = std::min<long long>(value * 10 + (text[at] - '0'), kBound);
            ++at;
        }
        // Whatever follows the digits is skipped up to the next separator: "12px, 40" gives 12 and
        // 40, "-5" gives -5 and 0, and "abc" gives 0 and 0.
        while (at < text.size() && text[at] != ' ' && text[at] != ',')
            ++at;
        width = static_cast<int>(negative ? -value : value);
    }
    return widths;
}

std::string FormatInfoColumns(const std::array<int, 2>& widths)
{
    return std::to_string(widths[0]) + " " + std::to_string(widths[1]) + " ";
}

std::optional<std::array<int, 2>> CPanelSetupDlg::StoredInfoColumns()
{
    return ParseInfoColumns(ProfileGetString("Settings", "AdvPanelInfo Columns"));
}

void CPanelSetupDlg::StoreInfoColumns(const std::array<int, 2>& widths)
{
    ProfilePutString("Settings", "AdvPanelInfo Columns", FormatInfoColumns(widths).c_str());
}
