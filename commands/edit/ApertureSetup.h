// Setup > Apertures: the design's aperture list edited in place while the list keeps a backup
// taken at open. The D-codes are chosen one at a time or as a group of equal ones; the selection
// is edited on the page of its shape. OK keeps every change, Cancel restores the backup.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "apertures/ApShapePages.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/ApShapeTree.h"
#include "platform/UiPort.h"

class CAperture;
class CApertureList;

class CApertureSetupModel final : public IApShapeTreeOwner, public IApShapePageOwner {
public:
    static constexpr int kPageCount = 15;

    // Takes the backup; dcode is shown first when it is defined.
    CApertureSetupModel(CApertureList& apertures, int dcode);
    CApertureSetupModel(const CApertureSetupModel&) = delete;
    CApertureSetupModel& operator=(const CApertureSetupModel&) = delete;
    // An edit neither ended with OK nor with Cancel is cancelled.
    ~CApertureSetupModel() override;

    // What the window does once it is built: the views filled and the first selection shown.
    void Start();

    CApertureList& Apertures() { return m_apertures; }
    CApShapeTree& Tree() { return m_tree; }
    CShpPropPage& Page(int shape) { return *m_pages[static_cast<size_t>(shape)]; }
    // The shape of the shown page (0-14); -1 none.
    int ShapeTab() const { return m_shapeTab; }
    CShpPropPage* CurrentPage();
    // Whether the Custom tab is offered (the list holds custom definitions).
    bool HasCustomTab() const { return m_customTab; }
    int CurrentDCode() const { return m_current; }
    const CAperture* GroupAperture() const { return m_groupAperture; }
    const std::vector<int>& Group() const { return m_group; }
    // "D%d" of the selection, joined by ", ".
    const std::string& SelectionText() const { return m_selectionText; }
    // The aperture to draw in the preview: the built one, else the current or the group's.
    const CAperture* PreviewAperture() const;
    // The Round page's message in place of its fields; empty when the fields show.
    const std::string& PageMessage() const { return m_pageMessage; }

    struct Controls {
        bool edit = false;  // previous, next, delete, the auto-apply arrow, reset and the shape tabs
        bool find = false;
        bool apply = false;
        bool compact = true;
    };
    const Controls& Enabled() const { return m_controls; }
    bool AutoApply() const override { return m_autoApply; }
    // "&Auto Apply" flipped and kept in the profile.
    void ToggleAutoApply();

    // One D-code made current (an unused undefined one selects nothing).
    void SelectDCode(int dcode) override;
    // A group of D-codes; the first one's aperture stands for them.
    void SelectGroup(const std::vector<int>& dcodes) override;
    // The shape tab switched; byUser applies the change of shape (at once with auto apply on).
    void SwitchShapeTab(int shape, bool byUser);
    // The page written into the list; without force only with auto apply on.
    void ApplyPage(bool force) override;
    void ApplyPage() override { ApplyPage(false); }
    void SetPreview(const CAperture* aperture) override;
    void SetPreview(std::unique_ptr<CAperture> aperture) override;
    void RefreshDCodeList() override { ++m_listRefreshes; }
    void Refresh() override { RefreshViews(true); }
    int AddDCodes() override { return AddDCode(AddSource()); }

    void RefreshViews(bool rebuild);
    void RebuildShapeTree(bool rebuildTable);
    // The D-codes in the order of the tree (entries 10-9999 sorted).
    const std::vector<CApShapeTree::Entry>& SortedTable() const { return m_sorted; }
    // How often the D-code list was asked to refill (the view reads the list itself).
    int ListRefreshes() const { return m_listRefreshes; }

    // "Add D-Code...": asks "New D-Code"; the last D-code handled (selected), -1 when none.
    int AddDCodeCommand();
    int AddDCode(int source);
    // "Delete D-Code...".
    void DeleteDCodeCommand();
    // "Find D-Code...": the answer's D-code selected; false with "Dcode not found.".
    bool FindDCode(int dcode);
    // Unapplied page edits handled as a selection change would (before Find Text and Units...).
    void ApplyPendingEdits();
    // "Units..." after the configuration sheet's OK: the views in the new units, the page
    // reloaded and the selection shown again.
    void UnitsChanged();
    // "Compact": the list compacted in its asking mode; the layers follow at OK.
    void Compact();
    bool RemapRequired() const { return m_remapRequired; }
    void Previous();
    void Next();
    void Reset();

    // The custom-aperture editor on a definition (the custom menu's Edit and New); false when it
    // did not start (the warning was shown).
    bool EditCustomAperture(int definition);
    // The window's idle pass: serves the editor link and takes in a save the editor reported.
    // True when a definition was read back (the views were refreshed).
    bool Idle();
    CDDEInterface& EditorLink() { return m_editorLink; }

    // The "Custom Ap" drop button's menu and its commands.
    enum CustomApCommand : int {
        kCustomEdit = 55555,
        kCustomNew = 55556,
        kCustomDelete = 55557,
        kCustomLoad = 55558,
        kCustomSave = 55559,
        kCustomRename = 55560,
        kCustomCopy = 55561,
        kCustomScale = 55562,
        kCustomFlatten = 55563,
        kCustomConvert = 55564,
    };
    static std::vector<PopupMenuEntry> CustomApMenu();
    // The menu shown (through the user-interface port) and the chosen command run.
    void CustomApButton(CPoint at = {});
    void RunCustomApCommand(int command);
    // How often the selected page was asked to show again (tab update).
    int PageRepaints() const { return m_pageRepaints; }

    // False while the window stays open (No to a question).
    bool Ok();
    bool Cancel();
    bool Ended() const { return m_ended; }

private:
    int AddSource() const;
    CAperture* SelectionAperture() const;
    void EnableEditControls(bool enable);
    void ShowPageMessage(const std::string& text);
    void ApplyTo(int dcode, bool keepTypeAlways);
    void LoadCurrentPage();
    void SelectInViews(int dcode);
    void FetchTable();
    bool CloseEditorLink();
    void MarkWorkDCodes();
    void UpdateCustomTab();
    // The list's pack, the editor's definition index following its definition (-1 when gone).
    void PackCustomAps();
    void ReleasePageAperture();
    void CustomEdit();
    void CustomNew(int source);
    void CustomDelete();
    void CustomRename();
    void CustomScale();
    void CustomFlatten();
    void CustomConvert();
    void CustomLoad();
    bool CustomSave();

    CApertureList& m_apertures;
    CApShapeTree m_tree;
    std::vector<std::unique_ptr<CShpPropPage>> m_pages;
    std::vector<CApShapeTree::Entry> m_sorted;
    std::string m_selectionText;
    std::string m_pageMessage;
    bool m_autoApply = false;
    int m_current = -1;
    const CAperture* m_preview = nullptr;
    std::unique_ptr<CAperture> m_ownedPreview;
    CAperture* m_groupAperture = nullptr;
    std::vector<int> m_group;
    bool m_remapRequired = false;
    bool m_compacted = false;
    bool m_customTab = true;
    bool m_reselectPending = false;
    int m_shapeTab = 0;
    Controls m_controls;
    int m_listRefreshes = 0;
    int m_pageRepaints = 0;
    bool m_ended = false;
    CDDEInterface m_editorLink;
};

// The texts the window shows and warns with.
extern const char* const kApSetupSelectDCode;
extern const char* const kApSetupListEmpty;
extern const char* const kApSetupInUseOrRange;
extern const char* const kApSetupNotFound;
