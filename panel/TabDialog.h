// The base of the "Advanced Panelization" pages: a page keeps no settings of its own, it shows
// the set-up's working copy and writes an accepted entry straight back into it, then asks the
// set-up to redraw its preview. A page without an owner does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CLayerTable;
class CPanelData;
class CPanelSetupDlg;

// What GetPageKind answers; the set-up tests kinds, never tab indexes.
enum PanelPageKind : int {
    kPageKindPanel = 0,
    kPageKindImage = 1,
    kPageKindLayout = 2,
    kPageKindOptimize = 3,
    kPageKindVentThiev = 4,
    kPageKindRobberBars = 5,
};

class CTabDialog {
public:
    virtual ~CTabDialog();

    // The set-up sets itself as owner when it takes the page.
    void SetOwner(CPanelSetupDlg* owner) { m_owner = owner; }
    CPanelSetupDlg* Owner() const { return m_owner; }
    // The owner's working copy and design; null without an owner.
    CPanelData* Working() const;
    CLayerTable* Design() const;

    // The page's opening, once, after the owner is set: by default a refresh.
    virtual void OnInitDialog() { UpdatePage(); }
    // Fills the page from the working copy.
    virtual void UpdatePage() = 0;
    // The set-up shows or hides the page: shown, it is refreshed.
    virtual void OnShowPage(bool shown)
    {
        if (shown)
            UpdatePage();
    }
    // Run for the current page whenever the set-up goes idle; nothing by default.
    virtual void FitPage() {}
    virtual int GetPageKind() const = 0;

    // The owner's preview and information rebuilt (CPanelSetupDlg::UpdatePreview).
    void Redraw();
    // The page's window shows its data again; the window installs the hook, headless there is none.
    void SetControlsView(std::function<void()> refresh) { m_view = std::move(refresh); }
    void UpdateControls() const
    {
        if (m_view)
            m_view();
    }
    // The warning box (OK, exclamation, caption "Warning"); questions go through ShowMessage.
    static void Warn(std::string_view text);

private:
    CPanelSetupDlg* m_owner = nullptr;
    std::function<void()> m_view;
};

// Length fields of the pages, in the design's current units. A text that is no number reads
// as 0; a length beyond the 32-bit range reads as 0 too.
int ReadLength(std::string_view text);
double ReadNumber(std::string_view text);
// A length of 0 or more: the text becomes it formatted again (true). A negative one: the text
// becomes the formatted current value (false); the page tells the user in its own words.
bool CheckLength(std::string& text, int current);
// The same rule, answering the length read (not the one formatted again); nullopt when refused.
std::optional<int> TakeLength(std::string& text, int current);
