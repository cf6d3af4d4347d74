// Query Item: the picked item highlighted and its properties listed as name/value rows in the
// properties bar. An item's area can take long, so a worker thread computes it on a copy of the
// item while the row reads "<calculating...>"; the idle pass shows the newest result and drops
// the results of earlier queries. The query holds its target by layer and store index, never by
// a pointer kept past an edit.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/TPt.h"

class CDbItem;
class CLayer;
class CApertureList;

// ---- the properties bar's rows ---------------------------------------------------------------

struct tagPROPERTYROW {
    std::string name, value;
    bool operator==(const tagPROPERTYROW&) const = default;
};

// What the properties bar shows: a title and rows; its window shows the model when told.
class CPropertiesBarModel {
public:
    // With the placeholder the one row "Type" = "No item selected." stays.
    void Clear(bool placeholder);
    void AddRow(std::string_view name, std::string_view value);
    // "Item Properties", or with a text "Item Properties(text)".
    void SetTitle(std::string_view text);
    // The window text as it stands ("Design Properties").
    void SetCaption(std::string_view caption);
    // The bar is shown (and its window refreshed).
    void Show();
    const std::vector<tagPROPERTYROW>& Rows() const { return m_rows; }
    const std::string& Title() const { return m_title; }
    // Every row as name, " = ", value and CR LF ("Copy to Clipboard"); empty without rows.
    std::string ClipboardText() const;
    // The value of the first row of that name; nothing when there is none.
    std::optional<std::string> Value(std::string_view name) const;
    bool Shown() const { return m_shown; }
    void SetShown(bool on) { m_shown = on; }
    int Revision() const { return m_revision; }

private:
    std::string m_title = "Item Properties";
    std::vector<tagPROPERTYROW> m_rows;
    bool m_shown = false;
    int m_revision = 0;
};
CPropertiesBarModel& PropertiesBar();
// File > Properties: the bar titled "Design Properties" with one row per text, each a name, a line
// break and a value (split at the first line break; a text without one is a name alone), shown.
void ShowDesignProperties(const std::vector<std::string>& texts);

// ---- the property texts ----------------------------------------------------------------------

// "%G sq.in." of the area over 6.4516e12, or "%G sq.cm." over 1e12 for metric designs.
std::string AreaText(double area, bool metric);
// "D%-4d" with " (System)" for 10000-29999, " (Invalid)" for a D-code the list does not define.
std::string DcodeText(int dcode, const CApertureList* apertures);
// A V-cut's "^VCUT" text: angle (thousandths of a degree), its two tolerances, then six lengths
// in hexadecimal. Bounded; nothing when the text does not read.
struct tagVCUT {
    int angle = 0;
    double plus = 0, minus = 0;
    unsigned lengths[6] = {};
};
std::optional<tagVCUT> ParseVcutText(std::string_view text);
// The text ParseVcutText reads back to the same record.
std::string FormatVcutText(const tagVCUT& v);
// "%g +%.2lf -%.2lf".
std::string VcutAngleText(const tagVCUT& v);

// The rows of an item on its layer; area -1 (or areaKnown false) shows "<calculating...>".
std::vector<tagPROPERTYROW> ItemPropertyRows(const CDbItem& item, CLayer* layer, bool areaKnown, double area,
                                             const std::optional<TPt<int>>& queryPoint);

// ---- the area worker -------------------------------------------------------------------------

// One worker at a time does the work: a new query asks the running one to stop. Each result
// carries the generation of the query it was started for; results of an older generation are
// dropped by the taker. Failures come back as text, for the main thread's box.
class CItemAreaWorker {
public:
    struct tagRESULT {
        uint64_t generation = 0;
        std::optional<double> area;
        std::string failure;
    };
    ~CItemAreaWorker();
    // Computes the copy's area on a thread of its own.
    void Start(std::unique_ptr<CDbItem> copy, uint64_t generation);
    // Results delivered since the last call (main thread).
    std::vector<tagRESULT> Take();
    // Waits for every worker (tests, the end of the program).
    void JoinAll();
    bool Busy() const;

private:
    struct tagTHREAD {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void Reap();

    mutable std::mutex m_mutex;
    std::vector<tagRESULT> m_results;
    std::vector<tagTHREAD> m_threads;
};
CItemAreaWorker& ItemAreaWorker();

// ---- the query -------------------------------------------------------------------------------

enum class QueryPick { Next = 1, Previous = 2, GoTo = 3, AtPoint = 4, Given = 10 };

// Shows the item at (layer, index): rows at once, and with computeArea a worker for the area
// (none for part instances and items of the external-net layer). A deleted slot shows nothing.
void ShowItemInfo(int layer, int64_t index, const std::optional<TPt<int>>& point, bool computeArea);
// The idle pass: the newest query's area into its rows; older results are dropped; a failure
// shows its reason in a box titled "Warning".
void UpdateItemArea();
// The properties bar for one item of a net, titled "Net Node": the net's name, the item's layer
// and location, the part it belongs to and, off the External Net layer, its IPC-2581 attributes.
void ShowNetNodeProperties(uint64_t net, const CDbItem& item, CLayer* layer);
// Finds, highlights and shows an item. False (with a beep) when nothing was found; then, while
// Query Item runs, a go to or a pick shows the single row "Type" = "No item found.".
bool PickQueryItem(QueryPick mode, const TPt<int>& point, int64_t index, int layer, const CDbItem* given);
// What a found item is handed to instead of the properties bar (the item editor's fill while Edit
// Item runs); null gives the bar back.
using QueryItemCallback = std::function<void(int layer, int64_t index, const std::optional<TPt<int>>& point)>;
void SetQueryItemCallback(QueryItemCallback callback);
// Un-highlights the target and, when the bar is shown, clears it to "No item selected.".
void ClearItemQuery();
// No target (a cleared design).
void ResetQueryTarget();
// The target (layer -1: none).
int QueryTargetLayer();
int64_t QueryTargetIndex();
int QueryHighlightSlot();
// Whether Query Item runs (its "No item found." rows).
void SetQueryItemRunning(bool on);
// The highlight procedure: draws the copy of the target made when it was highlighted.
void QueryItemHighlight(void* data, int colour, int pass, int rop);
