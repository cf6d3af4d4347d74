// The query commands' dialogs as models: Query Net and Query User Data (modeless, beside the view
// while their command runs) and the extents list of Query Extents (modal). Their windows show a
// model and hand the buttons back to it; one open instance of each modeless dialog at a time, held
// here. Positions and column widths are read bounded from the settings.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appsvc/ModelessDialog.h"
#include "layers/StackupEditorData.h"

// A stored "%d %d" position: exactly two numbers (blanks or commas between), each within +-100000.
std::optional<std::pair<int, int>> ParseQueryDialogPosition(std::string_view text);
// Column widths "w w w " (each followed by a blank), read back by ParseColumnWidths.
std::string FormatQueryColumnWidths(const std::vector<int>& widths);

// What the window and the model share: a revision that moves with every change the window shows,
// a listener the window sets, and the position the window was last at.
class CQueryDialogModel : public CModelessDialogModel {
public:
    // The position stored in the settings entry, when it reads.
    std::optional<std::pair<int, int>> StoredPosition() const;
    void SavePosition(int x, int y) const;
    const char* PositionEntry() const { return m_entry; }

protected:
    explicit CQueryDialogModel(const char* entry) : m_entry(entry) {}

private:
    const char* m_entry;
};

// ---- Query Net ----------------------------------------------------------------------------------

enum class NetSearchMode { NetName = 0, UserData = 1 };

class CQueryNetDialog : public CQueryDialogModel {
public:
    static constexpr std::size_t kSearchLimit = 255;
    static constexpr std::size_t kStatusLimit = 128;
    CQueryNetDialog();

    const std::string& Search() const { return m_search; }
    void SetSearch(std::string_view text);
    NetSearchMode Mode() const { return m_mode; }
    void SetMode(NetSearchMode mode);
    // "&Add User Data..." only searches by net name.
    bool AddUserDataEnabled() const { return m_mode == NetSearchMode::NetName; }
    const std::string& Status() const { return m_status; }
    void SetStatus(std::string_view text);
    // "Zoom to Net": the environment's auto-zoom flag, stored at once.
    bool Zoom() const;
    void SetZoom(bool on);
    // The net colour (the ring's current colour).
    int Colour() const;
    void SetColour(int colour);

    // "&Find": false with the box "Warning" "You must enter a search string." for an empty text.
    bool Find();
    // "&Add User Data..." for the net named in the search field.
    void AddUserData();
    // "Cl&ear Highlights".
    void ClearHighlights();

private:
    std::string m_search, m_status;
    NetSearchMode m_mode = NetSearchMode::NetName;
};

// The open Query Net dialog; null while none is open.
CQueryNetDialog* QueryNetDialog();
CQueryNetDialog& OpenQueryNetDialog();
void CloseQueryNetDialog();
// Another part of the program sets the search text (switching to Net Name) and the status line;
// either may be null. Nothing while the dialog is closed.
void SetNetDialogTexts(const char* text, const char* status);
// The name of the net id (or, for none, the status text) into the dialog.
void SetNetDialogNet(uint64_t net, const char* status);

// ---- Query User Data ----------------------------------------------------------------------------

class CQueryUserDataDialog : public CQueryDialogModel {
public:
    static constexpr std::size_t kSearchLimit = 255;
    static constexpr std::size_t kStatusLimit = 128;
    CQueryUserDataDialog();

    const std::string& Search() const { return m_search; }
    void SetSearch(std::string_view text);
    const std::string& Status() const { return m_status; }
    void SetStatus(std::string_view text);
    int Colour() const;
    void SetColour(int colour);
    // "&Find": FindUserData with the text; the status line tells what was found.
    void Find();
    // "C&lear Highlights": only when something is highlighted.
    void ClearHighlights();

private:
    std::string m_search, m_status;
};

CQueryUserDataDialog* QueryUserDataDialog();
CQueryUserDataDialog& OpenQueryUserDataDialog();
void CloseQueryUserDataDialog();

// ---- Query Extents ------------------------------------------------------------------------------

struct tagEXTENTSROW {
    std::string label;  // "L%d:%s", or "Overall:"
    int layerType = -1;  // -1 for the overall row
    int icon = kRasterPointIcon;  // the layer type's icon (LayerTypeIconIndex)
    std::string bounds[4];  // min x, min y, max x, max y: nine characters each
};

class CQueryExtentsDialog {
public:
    static constexpr int kColumns = 5;
    CQueryExtentsDialog();

    bool TrueSize() const { return m_trueSize; }
    bool VirtualPanels() const { return m_virtual; }
    // "Include &Virtual Panelization" only for a design that has virtual panels.
    bool VirtualPanelsEnabled() const;
    // Toggling either box stores it and fills the list again.
    void SetTrueSize(bool on);
    void SetVirtualPanels(bool on);
    // Every layer's extents recomputed with the two switches, which are then put back; one row per
    // layer that is not empty, then "Overall:".
    void Fill();
    const std::vector<tagEXTENTSROW>& Rows() const { return m_rows; }
    // "Layer\tMin X\tMin Y\tMax X\tMax Y\r\n", then each row's texts the same way.
    std::string ClipboardText() const;

    // The stored placement and column widths; nothing when they do not read.
    static std::optional<std::array<int, 4>> StoredRect();
    static std::optional<std::vector<int>> StoredColumnWidths();
    // "&Close": placement and widths saved.
    static void Save(const std::array<int, 4>& rect, const std::vector<int>& widths);

private:
    bool m_trueSize = true;
    bool m_virtual = false;
    std::vector<tagEXTENTSROW> m_rows;
};

// The nine-character bound text of Query Extents in the design's display decimals.
std::string ExtentsBoundText(int value);
