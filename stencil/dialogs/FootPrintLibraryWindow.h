// The "Footprint Library" window's model: a working copy of the design's footprint library that
// the pages edit, the property rows of the Footprint and Set Pins pages, the preview it hosts, its
// switches and tools, and OK, which writes the copy back and brings the part instances into line.
// The Qt window (stencil/dialogs/ui) only shows this model and forwards the user's actions.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assembly/footprints/FootPrintLibrary.h"
#include "stencil/StencilShapeSet.h"
#include "stencil/dialogs/FootPrintPreview.h"
#include "stencil/dialogs/PastePage.h"
#include "stencil/dialogs/StepPage.h"

class CFootPrintMergeSession;
class CLayerTable;

// "Footprint Library Merge" over a session, true on OK; installed by the composition root (the
// merge command's window). None: the Paste page's merge entry does nothing.
using FootPrintWindowMergeRunner = bool (*)(CFootPrintMergeSession& session);
void SetFootPrintWindowMergeRunner(FootPrintWindowMergeRunner runner);

// Page indexes; 3 is never used.
enum : int { kFootPrintPage = 0, kPastePage = 1, kStepPage = 2, kSetPinsPage = 4 };

// What OK needs of the program above: the navigator's Parts and Nets branches rebuilt, the
// drawing redrawn. Installed by the composition root; without it nothing happens.
class IFootPrintWindowDesign {
public:
    virtual ~IFootPrintWindowDesign() = default;
    virtual void RebuildPartsAndNets() = 0;
    virtual void RedrawDesign() = 0;
    // The window's library was written to the path (the macro recorder listens).
    virtual void LibrarySaved(const std::string& path) { (void)path; }
    // OK kept a shape-set file the Paste page loaded, taken in as said (the macro recorder
    // listens); called in the order of the loads.
    virtual void ShapeSetLoaded(const std::string& path, const tagSHAPESETIMPORT& how)
    {
        (void)path;
        (void)how;
    }
};
void SetFootPrintWindowDesign(IFootPrintWindowDesign* design);
IFootPrintWindowDesign* FootPrintWindowDesign();

// The row kinds of the property trees.
enum FootPrintRowKind : int {
    kRowFootPrintName = 0,
    kRowPinCount = 1,
    kRowMountType = 2,
    kRowTolerance = 3,
    kRowCentroid = 4,
    kRowInsertionPoint = 5,
    kRowDeviceName = 6,
    kRowRefDesLocation = 7,
    kRowOutlineOffset = 8,
    kRowPartNumber = 10,
    kRowValue = 11,
    kRowDeviceTolerance = 12,
    kRowDescription = 13,
    kRowRefDesPrefix = 14,
    kRowDisplayColour = 15,
};

struct FootPrintRow {
    int kind = 0;
    int depth = 0;  // 0 footprint, 1 its property or device, 2 a device's property
    CFootPrint* footprint = nullptr;
    CDevice* device = nullptr;
    std::string label;  // column 0
    std::string value;  // column 1
};

// What an edit of a row's value did.
enum class EditResult { Applied, Unchanged, Beep, Warned };

// The radios of the Set Pins page and the pin-order code they stand for.
struct SetPinsRadios {
    int pattern = 0;  // 0 circular, 1 row major, 2 column major, 3 grid
    int circular = 0;  // 0 clockwise, 1 counter-clockwise
    int rowVertical = 0;  // 0 top, 1 bottom
    int rowHorizontal = 0;  // 0 left to right, 1 right to left, 2 serpentine
    int rowSerpentine = 0;  // 0 left, 1 right
    int columnVertical = 0;  // 0 top to bottom, 1 bottom to top, 2 serpentine
    int columnHorizontal = 0;  // 0 left, 1 right
    int columnSerpentine = 0;  // 0 top, 1 bottom
    int gridLettering = 0;  // 0 row, 1 column
    int gridCorner = 0;  // 0 upper left, 1 lower left, 2 lower right, 3 upper right
    bool operator==(const SetPinsRadios&) const = default;
};
// 1 for a combination outside the table.
int PinOrderCode(const SetPinsRadios& radios);
// The radios of the code set on top of those given; false (nothing changed) for an unknown code.
// 6 reads as 2, 11 as 7.
bool SetRadiosFromCode(int code, SetPinsRadios& radios);

// The texts the window reads from the user and the settings. A point is two numbers in the
// design's units joined by a comma with text on both sides ("1.5,2"); none otherwise. A window
// position is "left top width height" in integers, width and height positive; none otherwise.
std::optional<TPt<int>> ParseFootPrintPoint(const std::string& text);
std::optional<CRect> ParseWindowPosition(const std::string& text);

// The pin-order codes of the table in order, and the radios' words for one ("Row Major - From:
// Bottom, Serpentine - Start: Right"); empty for an unknown code.
std::vector<int> PinOrderCodes();
std::string PinOrderText(int code);

// The Select All button.
struct SelectAllButton {
    bool shown = false;
    bool enabled = false;
    std::string text = "Select All";
};

// Colour dialog rows: one per legend entry with a name.
struct PreviewColourRow {
    int layer = 0;
    std::string name;
    int colour = 0;
};
std::vector<PreviewColourRow> PreviewColourRows(const FootPrintPreviewLegend& legend);

class CFootPrintLibraryWindow : public IFootPrintPreviewOwner {
public:
    // The working copy of the design's library (made when the design has none yet), the mode by
    // the initial page (0 or 4: footprint mode; 1 or 2: stencil mode) and the stored switches.
    CFootPrintLibraryWindow(CLayerTable& design, int initialPage);
    ~CFootPrintLibraryWindow() override;
    CFootPrintLibraryWindow(const CFootPrintLibraryWindow&) = delete;
    CFootPrintLibraryWindow& operator=(const CFootPrintLibraryWindow&) = delete;

    // Before Open: the footprint or device (by number) to show first.
    void SetInitialFootPrint(int number) { m_initialFootPrint = number; }
    void SetInitialDevice(int number) { m_initialDevice = number; }
    // The window's initialisation: marks, pages, the initial selection; the full preview rebuild
    // waits for the first idle moment.
    void Open();
    // Idle work (the window runs it from a zero-time timer): a pending preview rebuild.
    void OnIdle();
    bool RebuildPending() const { return m_rebuildPending; }

    bool IsStencilMode() const { return m_stencilMode; }
    std::string Caption() const;
    // The page indexes of the mode in tab order, and their titles.
    const std::vector<int>& Pages() const { return m_pages; }
    static std::string PageTitle(int page);
    int CurrentPage() const { return m_page; }
    void SelectPage(int page);

    CFootPrintLibrary& Working() { return *m_working; }
    // The Paste page in stencil mode after Open; null in footprint mode. While it is the current
    // page its list's current footprint and device are the window's.
    CPastePage* PastePage() { return m_pastePage.get(); }
    // The Step page in stencil mode after Open; null in footprint mode. While it is the current
    // page its current footprint and device are the window's; its Apply reads the preview's pads
    // and paste items.
    CStepPage* StepPage() { return m_stepPage.get(); }
    // The Paste page's "Report...": the part report over the working library and the design.
    void OpenPartReport()
    {
        if (m_pastePage)
            m_pastePage->OpenReport(&m_design);
    }
    CFootPrintLibrary& Live() { return *m_live; }
    CFootPrintPreview& Preview() { return *m_preview; }

    // The rows of the current page's tree, rebuilt by Refresh.
    const std::vector<FootPrintRow>& Rows() const { return m_rows; }
    void Refresh();
    int SelectedRow() const { return m_selectedRow; }
    void SelectRow(int row);
    bool SelectFootPrintById(int number);
    bool SelectDeviceById(int number);
    // Applies the typed text to the row's value (the page rules); the tree shows the result.
    EditResult ApplyEdit(int row, const std::string& text);
    // The colour pop-up of a "Display Color" row, preselecting the device's colour; true when a
    // colour was picked.
    bool PickDeviceColour(int row);
    // The mount-type menu of a kind-2 row: Yes (surface) or No. True when a pin changed.
    bool ChooseMountType(int row, bool surface);

    // The information box: the tool's text, else the page's lines.
    std::string InfoText();
    std::string InfoLine1();
    std::string InfoLine2();
    // The Paste page's lines about the paste of the selected pins (empty on other pages).
    std::string InfoLine3();
    std::string InfoLine4();

    // Switches of the button row (stored on OK).
    bool Overlay() const { return m_overlay; }
    bool Annotate() const { return m_annotate; }
    bool Dimension() const { return m_dimension; }
    void ToggleOverlay() { m_overlay = !m_overlay; }
    void ToggleAnnotate() { m_annotate = !m_annotate; }
    void ToggleDimension() { m_dimension = !m_dimension; }
    int ToolMode() const { return m_toolMode; }
    // A tool button: the mode off when it is the current one, else on.
    void ToggleTool(int mode);
    void SetToolMode(int mode);

    SelectAllButton SelectAllState();
    void ClickSelectAll();

    // Footprint page buttons. Add Device: false with the warning when no footprint is selected.
    bool AddDevice();
    // The selected footprint or device marked deleted after the questions; false when nothing was.
    bool DeleteSelected(bool shiftHeld = false);
    void DeleteUnusedFootPrints();
    bool UsedFootPrintsDeleted() const { return m_usedDeleted; }
    // After a load into the working copy: every page refreshed; a used footprint marked deleted
    // makes OK ask first.
    void OnTreeChanged();
    // Load...: a footprint library file (asked for) merged into the working copy, or replacing it
    // (its footprints marked deleted) after the conflict answers; the marks cleared, the pins
    // ordered as they lie, OnTreeChanged. False and the page as it was when cancelled or refused
    // (the reason shown).
    bool LoadLibrary();
    // Load > "&Merge Footprint Library...": the merge window on the working copy; on OK the
    // merged library replaces it and the pages start again as after a load. False when cancelled.
    bool MergeLibrary();
    // Save...: the working copy written to a file asked for, whole or not at all. False when
    // cancelled or failed (the reason shown).
    bool SaveLibrary();

    // A command of the preview's pop-up menu (40002-40036) on the current footprint.
    bool OnContextCommand(int command, const CPin* contextPin);
    // The angle a two-pin rotation would turn by (thousandths of a degree), none with the warning
    // when the pins are not given.
    std::optional<int> TwoPinRotation(bool horizontal, const CPin* contextPin);

    // Set Pins page.
    SetPinsRadios& Radios() { return m_radios; }
    const std::string& GridLetters() const { return m_bgaLetters; }
    void SetGridLetters(const std::string& letters) { m_bgaLetters = letters; }
    // The footprint's pins form a grid (or there is no footprint); a grid choice without a grid
    // falls back to circular.
    bool GridAllowed();
    // Apply: the radios' code from the first pin; false without a footprint of more than two pins
    // or when the numbering changed nothing. The origin-moved mark follows the live footprint.
    bool ApplyPinOrder();
    // The radios' code with that pin as pin 1 (the pop-up's "Make Pin 1").
    bool MakePinOne(int pin);
    bool OrderPinsByName();
    bool ReversePins();
    // The spin and the name edit: the pin shown (1-based) and its name; a number outside the pins
    // warns and changes nothing.
    int SpinPin() const { return m_spinPin; }
    void SetSpinPin(int n);
    std::string PinNameLabel() const;
    bool SetPinName(int n, const std::string& name);
    bool ApplyEnabled();
    bool SpinEnabled();
    bool NameEditEnabled();

    // OK: false when the window stays open (an answered No, an edit committed).
    bool Ok();
    // Cancel, the close box and Escape: false when the window stays open (a tool ended, Escape
    // alone).
    bool Cancel(bool escapeKey);
    // After OK or Cancel: the D-codes made while the window was open that no record of the design
    // uses are deleted. The D-codes deleted.
    std::vector<int> Close();

    // The stored window position ("FootPrintLibraryDialogPos"): none when empty or not four
    // integers.
    static std::optional<CRect> StoredPosition();
    void SetWindowRect(const CRect& r) { m_windowRect = r; }

    // IFootPrintPreviewOwner
    CFootPrint* GetCurrentFootPrint(int preview) override;
    CDevice* GetCurrentDevice(int preview) override;
    // The Paste and Step pages show the page's working shape set.
    STRID GetCurrentShapeSetName(int) override;
    std::vector<CDbItem*>* GetPastePreviewItems(int) override
    {
        return m_page == kPastePage ? &m_pasteFlashes : nullptr;
    }
    bool UsesStencilData(int) override { return m_page == kPastePage || m_page == kStepPage; }
    bool IsRebuildPending(int) override { return false; }
    bool DrawsPasteShapes(int) override { return true; }
    bool IsPastePageCurrent(int) override { return m_page == kPastePage; }
    bool IsStepPageCurrent(int) override { return m_page == kStepPage; }
    // The Step page is busy while several of its rows are selected.
    bool IsPageBusy(int) override { return m_page == kStepPage && m_stepPage && m_stepPage->IsBusy(); }
    bool IsCurrentPageStencil(int) override { return m_page == kPastePage || m_page == kStepPage; }
    bool IsOverlayOn(int) override { return m_overlay; }
    bool IsAnnotateOn(int) override { return m_annotate; }
    bool IsDimensionOn(int) override { return m_dimension; }
    int GetToolMode(int) override { return m_toolMode; }
    // On the Step page pins are picked only for one step per selected pin.
    bool IsSelectAllAvailable(int) override
    {
        if (m_page == kStepPage)
            return m_stepPage && m_stepPage->IsSelectAllAvailable();
        return m_page != kSetPinsPage;
    }
    void UpdateInfoText(int) override {}
    void EndToolMode(int) override;
    // A queried flash's properties in the item query bar.
    void ShowItemQuery(int preview, const CDbItem& item) override;
    void OnPinSelectionChanged(int) override;

private:
    void BuildRows();
    // The Step page on the Paste list's current footprint or device, when it is the current page.
    void ShowStepPageCurrent();
    void AddFootPrintRows(CFootPrint& fp, bool withDeviceProperties);
    void PrepareWorking();
    bool IsUsed(const CFootPrint& fp) const;
    bool IsDeviceUsed(const CDevice& device) const;
    void WriteBack();

    CLayerTable& m_design;
    CFootPrintLibrary* m_live = nullptr;
    std::unique_ptr<CFootPrintLibrary> m_working;
    std::unique_ptr<CFootPrintPreview> m_preview;
    std::unique_ptr<CPastePage> m_pastePage;
    std::unique_ptr<CStepPage> m_stepPage;
    bool m_stepOpened = false;  // the Step page's set-up ran
    bool m_stencilMode = false;
    std::vector<int> m_pages;
    int m_page = 0;
    std::vector<FootPrintRow> m_rows;
    int m_selectedRow = -1;
    int m_initialFootPrint = -1;
    int m_initialDevice = -1;
    bool m_overlay = false;
    bool m_annotate = false;
    bool m_dimension = false;
    bool m_viewNotes = false;
    int m_toolMode = 0;
    bool m_usedDeleted = false;
    // The shape-set files the Paste page loaded, for OK to report.
    std::vector<std::pair<std::string, tagSHAPESETIMPORT>> m_loadedShapeSets;
    std::string m_selectAllText = "Select All";
    SetPinsRadios m_radios;
    std::string m_bgaLetters;
    CRect m_windowRect;
    std::vector<bool> m_definedAtOpen;
    bool m_closed = false;
    int m_spinPin = 1;
    bool m_rebuildPending = false;
    void MarkOriginMoved(CFootPrint& fp);
    std::uint32_t m_uniqueIdAtOpen = 0;
    bool m_resultsAdded = false;
    std::string m_libraryFolder;
    std::vector<CDbItem*> m_pasteFlashes;  // the selected pins' paste flashes in the preview  // where Load... and Save... start, the last one chosen
};

// The entry of commands 3100 and the part pop-up's pages: the window on the design's library at
// the page, with the footprint or device (numbers, -1 for none) shown first; the Qt window when
// one is installed, else nothing but the model's life. True when it ended with OK.
class IFootPrintLibraryWindowView {
public:
    virtual ~IFootPrintLibraryWindowView() = default;
    // Runs the window modally; true for OK.
    virtual bool Run(CFootPrintLibraryWindow& window) = 0;
};
void SetFootPrintLibraryWindowView(IFootPrintLibraryWindowView* view);
bool OpenFootPrintLibraryWindow(CLayerTable& design, int page, int footprint = -1, int device = -1);
