// The root of every analysis finding (an error, or a data result of the information checks) and
// the named error list that owns them. Errors name design items and layers only through the ids
// of AnalysisItemRef.h. An error whose class body belongs to a subsystem that is not built yet
// keeps the data text it was read with and writes it back unchanged; its fix and highlight
// change nothing.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/StringTable.h"
#include "core/TRct.h"

class CDbItem;
class CLayer;
class CPropertyList;

// The groups by which passes and the navigator sort errors (a range of error types each).
enum AnalysisGroupType : int {
    AGT_DATAINFO = 0,
    AGT_DRC = 1,
    AGT_DFF = 2,
    AGT_DFT = 3,
    AGT_NLC = 4,
    AGT_EP = 5,
    AGT_PARTS = 6,
    AGT_MISC = 7,
};

// The error type of a name: the first type 2-185 with that name ("Missing Drill" is 50), then 170
// for the older names of generic errors; 0 for anything else (empty and null included).
int ErrorTypeFromName(const char* name);
// True when the type lies in the group's range; an unknown group gives false.
bool TypeInGroup(int type, int group);

// The error ids: every id given is the counter after one increment, so ids start at 1. The
// counter is a session value; creating the design's results sets it to 0.
int NewErrorId();
void ResetErrorIds();
// The value a design file stores as "NextErrorId" (the next id that will be given), and reading
// it back: the next id given is then the stored value (values below 1 count as 1).
int GetStoredNextErrorId();
void SetStoredNextErrorId(int next);

// Serial numbers of lists and runs: counted up for the whole process, never reused.
int64_t NewAnalysisSerial();

class CNamed {
public:
    STRID name = 0;
    const char* GetName() const;
};

// The undo record of one error's fix. Destroying it releases what it recorded; Undo reverts it.
class IAnalysisFixFrame {
public:
    virtual ~IAnalysisFixFrame();
    virtual void Undo() = 0;
    // The edits made between the two calls are recorded in the frame under the caption.
    virtual void BeginRecording() {}
    virtual void EndRecording(const std::string& caption) { (void)caption; }
};

// Makes the undo frames of fixes (the undo subsystem answers; installed by the composition root).
class IAnalysisFixUndo {
public:
    virtual ~IAnalysisFixUndo();
    // A new frame; null when none can be had.
    virtual std::unique_ptr<IAnalysisFixFrame> NewFrame() = 0;
};
// Null uninstalls: a fix then records nothing and cannot be undone.
void SetAnalysisFixUndo(IAnalysisFixUndo* undo);

class CAnalysisError {
public:
    CAnalysisError();
    explicit CAnalysisError(int type);
    CAnalysisError(const CAnalysisError&) = delete;
    CAnalysisError& operator=(const CAnalysisError&) = delete;
    virtual ~CAnalysisError();

    virtual CAnalysisError* Clone() const = 0;
    // The class's own data as it stands in an error line; until the class's owner reads it, the
    // text is kept as given and FormatData writes it back unchanged.
    virtual void ReadData(const char* text);
    virtual std::string FormatData(bool fileForm) const;
    // " \n" and the item's description line for each item that still exists.
    virtual std::string GetItemsText();
    virtual bool HasShape() const { return false; }
    virtual int GetItemCount() const { return 0; }
    virtual int GetItemPosition(int) { return -1; }
    virtual CDbItem* GetItem(int) { return nullptr; }
    virtual int GetLayerCount() const { return 0; }
    virtual int GetLayerIndex(int) { return -1; }
    virtual CLayer* GetLayer(int) { return nullptr; }
    // Whether the error goes when that layer is deleted.
    virtual bool DropLayer(const CLayer* layer);
    virtual bool IsTrueError() const { return true; }
    // The rule text of the check that found the error: the check of its run's pass whose error
    // types include the error's type (the top and bottom twins of the mask-sliver and
    // solder-bridge checks by the error's mask layer); "No Rules" without one.
    virtual std::string GetRuleText() const;
    virtual std::string GetDescription(int option);
    // Appends the error's line of the design file: the indent, then "Error", the type's name in
    // quotes, a tab, the id, the fix state and the class's data in file form.
    virtual void WriteLine(std::string& out, const std::string& indent) const;
    // Shows the error; returns the rectangle to show. Changes nothing until the class's owner
    // supplies the drawing.
    virtual TRct<int> Highlight();
    virtual void Unhighlight();
    // Prints the error as a print job of its own.
    virtual void Print();
    virtual int CreateHighlight() { return -1; }
    int GetType() const { return m_type; }
    virtual TRct<int> GetExtents();
    virtual void SetFixState(int state) { m_fixState = state; }
    virtual int Fix() { return 0; }
    // Reverts a recorded fix through the frame (state 1); without a frame nothing changes and the
    // state is returned as it is.
    virtual int Unfix();
    virtual bool CanFix() { return m_fixState == 1 && IsValid(); }
    bool HasFixUndo() const { return m_fixFrame != nullptr; }
    bool IsFixed() const { return m_fixState == 2; }
    virtual bool IsValid() { return true; }
    virtual bool CanHighlight() { return IsValid(); }
    virtual void ReleaseItems();
    // Reports the same problem as the other error (ignored-error matching); false in the root.
    virtual bool Matches(CAnalysisError& other);

    // The records an error lists below itself in the navigator (the opens or shorts of a netlist
    // compare); none in the root.
    virtual int GetSubRecordCount() const { return 0; }
    virtual std::string GetSubRecordLabel(int) { return {}; }
    virtual bool IsSubRecordHighlighted(int) const { return false; }
    // Shows or hides one record; the rectangle shown (empty in the root).
    virtual TRct<int> SetSubRecordHighlight(int, bool) { return TRct<int>::Empty(); }
    // A netlist-compare error's net identifier, from its list's "NetID"; nothing in the root.
    virtual void SetNetId(int) {}

    // Same type, centres within 2540 units, sizes within 5080.
    bool IsSameSpot(CAnalysisError& other);
    // Repaints the view over the extents grown by 0.1 inch on each side.
    void Redraw();
    // Makes the extents grown by 0.1 inch on each side the view window.
    void ZoomTo();
    bool IsInGroup(int group) const { return TypeInGroup(m_type, group); }
    // Gives the error the undo record of its fix (the previous one is released).
    void SetFixUndoFrame(std::unique_ptr<IAnalysisFixFrame> frame);
    // Gives the error a new frame of its own for the fix about to be made; null when none.
    IAnalysisFixFrame* NewUndoFrame();

    int GetFixState() const { return m_fixState; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    void AssignNewId() { m_id = NewErrorId(); }
    const TRct<int>& StoredExtents() const { return m_extents; }
    void SetExtents(const TRct<int>& r) { m_extents = r; }
    bool IsHighlighted() const { return m_highlighted != 0; }
    void SetHighlighted(bool on) { m_highlighted = on ? 1 : 0; }
    bool IsIgnored() const { return m_ignored != 0; }
    void SetIgnored(bool on) { m_ignored = on ? 1 : 0; }
    int GetMatchCount() const { return m_matchCount; }
    void SetMatchCount(int n) { m_matchCount = n; }
    int GetHighlightSlot() const { return m_highlightSlot; }
    void SetHighlightSlot(int slot) { m_highlightSlot = slot; }
    const std::string& GetDataText() const { return m_dataText; }

protected:
    // How a copy takes the root of its source.
    enum class RootCopy {
        Whole,  // type, fix state, id, extents, flags, match count, highlight slot
        ExtentsAndFix,
        ExtentsOnly,  // fix state 0
        FixOnly,  // extents left empty
        TypeOnly,
    };
    // The fix undo frame is never copied: it belongs to the source's fix alone.
    CAnalysisError(const CAnalysisError& source, RootCopy how);

    // The fix that deletes the item from its layer, in the error's own undo frame: state 2, or 0
    // when the item stays.
    int DeleteInFixFrame(CDbItem& item, CLayer& layer, const char* caption, bool quietParts);

    int m_type = 0;
    int m_fixState = 0;
    int m_id = 0;
    TRct<int> m_extents = TRct<int>::Empty();
    uint8_t m_reserved = 0;
    uint8_t m_highlighted = 0;
    uint8_t m_ignored = 0;
    int m_matchCount = 0;
    int m_highlightSlot = -1;
    std::unique_ptr<IAnalysisFixFrame> m_fixFrame;
    std::string m_dataText;  // the data part, kept until the class's owner parses it
};

// The report printer of the analysis: prints errors one after the other as one print job
// (installed by the composition root).
class IAnalysisPrinter {
public:
    virtual ~IAnalysisPrinter();
    // False when the job could not be printed.
    virtual bool PrintErrors(const std::vector<CAnalysisError*>& errors) = 0;
};
// Null uninstalls.
void SetAnalysisPrinter(IAnalysisPrinter* printer);
// Prints the errors in list order as one job; without a printer that is reported in the log and
// the answer is false.
bool PrintAnalysisErrors(const std::vector<CAnalysisError*>& errors);

// A named list of errors; it owns them.
class CAnalysisErrorList : public CNamed {
public:
    CAnalysisErrorList();
    // Name, kind, times and ignored count copied; each error cloned in order and given a new id;
    // no user properties.
    CAnalysisErrorList(const CAnalysisErrorList& other);
    // Each error cloned in order and given a new id; name and times are the caller's.
    explicit CAnalysisErrorList(const std::vector<CAnalysisError*>& errors);
    CAnalysisErrorList& operator=(const CAnalysisErrorList&) = delete;
    virtual ~CAnalysisErrorList();

    int GetCount() const { return static_cast<int>(m_errors.size()); }
    bool IsEmpty() const { return m_errors.empty(); }
    // A number no other list, pass or run of the process ever had: the navigator keeps it, never
    // the list's address, so a list freed meanwhile is simply not found.
    int64_t Serial() const { return m_serial; }
    CAnalysisError* GetAt(int i) const;
    const std::vector<CAnalysisError*>& Errors() const { return m_errors; }
    // Takes the error (null is refused).
    void Append(CAnalysisError* e);
    void InsertAt(int position, CAnalysisError* e);
    // Takes the error out without deleting it (the caller owns it then); countIgnored adds one to
    // the ignored count. False when the list does not hold it.
    bool RemoveError(CAnalysisError* e, bool countIgnored);
    // Deletes every error and empties the list.
    void DeleteErrors();
    int IndexOf(const CAnalysisError* e) const;

    // The user property of that name; with create the list and the property are made.
    STRID GetProperty(STRID propName) const;
    bool HasProperty(STRID propName) const;
    void SetProperty(STRID propName, STRID value);

    int listKind = 0;
    std::time_t startTime = 0;
    std::time_t stopTime = 0;
    int ignoredErrorCount = 0;

private:
    std::vector<CAnalysisError*> m_errors;  // owned
    std::unique_ptr<CPropertyList> m_props;
    int64_t m_serial = NewAnalysisSerial();
};

// Sets "the results changed" for the navigator and the design's modified state; the results store
// installs the action, errors and lists only call it.
void MarkAnalysisResultsChanged();
bool AnalysisResultsChanged();
void SetAnalysisResultsChanged(bool on);
