// The "Advanced Panelization" set-up on a working copy of the design's panel record: six pages
// that edit the copy, a preview of the panel as it would be generated, an information list, and
// the services the pages share. OK regenerates the panel into the design; Cancel gives the
// design back as it was when the set-up opened (layer types, the aperture list, the blocks'
// outlines and anchors). The working copy belongs to the command.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "panel/TabDialog.h"

class CApertureList;
class CImageLayout;
class CLayerTable;
class CPanelData;
class CPanelImage;
class CPanelPreview;
struct tagImageLoc;

// A list box or combo box of a page as the set-up fills it: its lines and the selected line.
struct CPageList {
    std::vector<std::string> lines;
    int selected = -1;
};

// One row of the information list: its name, its value and its children.
struct CPanelInfoRow {
    std::string name;
    std::string value;
    bool expanded = true;
    std::vector<CPanelInfoRow> children;
};

class CPanelSetupDlg {
public:
    // Relative image file names resolve against baseFolder (see PanelSetupBaseFolder); the
    // process's current folder is never changed (threads share it). Takes the
    // layer-type snapshot and a backup of the design's aperture list.
    CPanelSetupDlg(CPanelData& working, CLayerTable& design, std::string baseFolder = {});
    ~CPanelSetupDlg();
    CPanelSetupDlg(const CPanelSetupDlg&) = delete;
    CPanelSetupDlg& operator=(const CPanelSetupDlg&) = delete;

    CPanelData& Working() { return m_working; }
    CLayerTable& Design() { return m_design; }
    const std::string& BaseFolder() const { return m_baseFolder; }
    const std::vector<int>& LayerTypeSnapshot() const { return m_snapshot; }

    // --- pages, in tab order: Panel, Image, Layout, Optimize, Robber Bars, Venting && Thieving
    // The six pages (MakePanelSetupPages), their opening, tab 0 shown, the anchors' offsets.
    void OnInitDialog();
    // The same with the given pages (tests); a missing page is left out.
    void OnInitDialog(std::vector<std::unique_ptr<CTabDialog>> pages);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Null for a tab outside the list.
    CTabDialog* GetPage(int tab) const;
    CTabDialog* GetCurrentPage() const { return GetPage(m_currentTab); }
    // The first page of the kind; null when there is none.
    CTabDialog* FindPage(int kind) const;
    int GetCurrentTab() const { return m_currentTab; }
    // False when the tab is already selected (or does not exist); else the current page is
    // hidden and the tab's page shown (leaving the pattern preview unless it is kind 4).
    bool SelectTab(int tab);
    // "Panel", "Image", "Layout", "Optimize", "Robber Bars", "Venting && Thieving".
    static const char* TabText(int tab);
    // The same by page kind.
    static const char* PageKindText(int kind);
    // The current page's FitPage; the first preview is built at the first idle.
    void OnIdle();

    // --- services to the pages
    // The active preview rebuilt and the information list with it (one process-wide guard).
    void UpdatePreview();
    // The window's controls from the data, then UpdatePreview.
    void UpdateDialog();
    // The Image page's list: every shown image's name; the selected image's line selected (the
    // first shown image becomes selected when none is).
    void FillImageList(CPageList& list);
    // The list's line after the user picked or typed a name; reentered: the line was chosen
    // again through the browser (the image rereads its file).
    void OpenImageFile(CPageList& list, bool reentered = false);
    void RemoveSelectedImage(CPageList& list);
    // False for null, the selected image or no image list.
    bool SetCurrentImage(CPanelImage* image);
    // "name.ext (w x h)" of the selected image, "None" without one.
    void UpdateSelectedImageText();
    const std::string& SelectedImageText() const { return m_selectedText; }
    CPanelImage* GetSelectedImage() const;
    CImageLayout* GetSelectedLayout() const;
    bool SetSelectedLayoutKind(int kind);
    // The selected image's first location (manual ones only for a Manual layout) whose placed
    // outline holds the point; null when none.
    const tagImageLoc* FindManualLocationAt(const TPt<int>& p) const;
    const tagImageLoc* FindLocationAt(const TPt<int>& p) const;
    // The layer sets' names, the current one selected (false); with none current the first
    // becomes current (true, also for an empty or missing list).
    bool FillLayerSetCombo(CPageList& combo);
    // The selected line's set becomes current: true when the current set changed.
    bool SelectLayerSet(const CPageList& combo);
    // The "Pattern Preview" check box offered or not (hiding unchecks it and leaves the mode).
    void ShowPatternPreviewCheck(bool show);
    bool PatternPreviewOffered() const { return m_patternCheckShown; }
    bool PatternPreviewChecked() const { return m_patternChecked; }
    // The check box clicked: checked enters, unchecked leaves the pattern preview.
    void ClickPatternPreview(bool checked);
    void EnterPatternPreview();
    void LeavePatternPreview();
    bool InPatternPreview() const { return m_patternMode; }

    // --- preview and information list
    CPanelPreview& Preview() { return *m_preview; }
    const std::vector<CPanelInfoRow>& InfoRows() const { return m_info; }
    // The visible rows in display order, "name = value" or "name:", CR LF each; collapsed rows'
    // children skipped. "Images" may be collapsed by the window (SetImagesExpanded).
    std::string InfoClipboardText() const;
    void SetImagesExpanded(bool expanded);
    // A row shown expanded or collapsed by the window: the path of child indexes from the roots.
    void SetInfoRowExpanded(const std::vector<int>& path, bool expanded);
    // Puts InfoClipboardText on the clipboard; false when there is nothing to copy.
    bool CopyInfoToClipboard() const;

    // The window follows the data again (installed by the window; nothing headless).
    void SetControlsView(std::function<void()> refresh) { m_view = std::move(refresh); }
    void UpdateControls() const
    {
        if (m_view)
            m_view();
    }

    // The regeneration on the working copy; true when the design was regenerated. The aperture
    // list keeps what the regeneration added.
    bool OnOK();
    // Layer types, the aperture list and the blocks' outlines and anchors as they were at the
    // opening; layer 0's type last, with a refresh.
    void OnCancel();

    // "AdvPanelDialogPos" of section "Settings" (left, top, width, height); OK stores it.
    static std::optional<std::array<int, 4>> StoredRect();
    static void StoreRect(const std::array<int, 4>& rect);
    // "AdvPanelInfo Columns": the first two numbers, else nothing; stored as "%d %d ".
    static std::optional<std::array<int, 2>> StoredInfoColumns();
    static void StoreInfoColumns(const std::array<int, 2>& widths);

private:
    void RebuildInfo();

    CPanelData& m_working;
    CLayerTable& m_design;
    std::string m_baseFolder;
    std::vector<int> m_snapshot;
    std::unique_ptr<CApertureList> m_apertureBackup;
    std::vector<std::unique_ptr<CTabDialog>> m_pages;
    std::unique_ptr<CPanelPreview> m_preview;
    std::vector<CPanelInfoRow> m_info;
    std::string m_selectedText = "None";
    std::function<void()> m_view;
    int m_currentTab = -1;
    bool m_deferredBuild = true;
    bool m_initialising = false;
    bool m_patternMode = false;
    bool m_patternChecked = false;
    bool m_patternCheckShown = false;
    bool m_imagesExpanded = true;
    bool m_closed = false;
};

// "AdvPanelInfo Columns" as text: its first two numbers (separated by blanks or commas, each its
// leading digits with an optional sign, a missing one 0, each bounded to 2^20); nothing for an
// empty text. And written back: "%d %d ".
std::optional<std::array<int, 2>> ParseInfoColumns(std::string_view text);
std::string FormatInfoColumns(const std::array<int, 2>& widths);

// The six pages in tab order; a page not built yet is left out.
std::vector<std::unique_ptr<CTabDialog>> MakePanelSetupPages();

// The folder relative image names resolve against: the folder of the design's file (an imported
// design is named after its import); empty when the design has no file yet.
std::string PanelSetupBaseFolder();
