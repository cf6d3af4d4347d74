// The undo stack: every change a user can take back is recorded as one frame, a captioned chain
// of small records that each name one elementary change. Commands bracket their changes with
// BeginUndoFrame ... EndUndoFrame (or a CUndoFrameScope); the item operations of the layers
// append their records through the model's recorder port while a frame is open.
//
// Records live in 32 KB blocks used like a stack (1,024 records a block, no allocation per
// record). A record of an item slot names it by layer identifier and slot index, never by
// address, and replay skips a record whose layer or slot is gone. Other subsystems add their
// own record kinds to the kind registry (undo, redo and free functions).
#pragma once

#include <cstdint>
#include <string>

class CUndoStack;

// Kinds of the undo subsystem itself (the item kinds are in model/UndoRecorder.h): 0 opens every
// frame, 7 does nothing. Panels (4, 8, 10, 21), parts (22, 23, 25, 26), bills of materials (24) and
// dimensions (9) register theirs.
enum : int {
    UNDO_FRAME_HEAD = 0,
    UNDO_DESIGN_ORIGIN = 4,
    UNDO_NOTHING = 7,
    UNDO_VIRTUAL_PANEL = 8,
    UNDO_DIMENSIONS_SHIFTED = 9,
    UNDO_IMAGE_LAYER = 10,
    UNDO_EXTERNAL_NETS_MOVED = 20,
    UNDO_LAYER_TYPE = 21,
    UNDO_PART_PLACEMENT = 22,
    UNDO_PART_BOM = 23,
    UNDO_MERGED_BOM = 24,
    UNDO_PART_DELETED = 25,
    UNDO_PART_ADDED = 26,
    kUndoKindCount = 64,
};

// An item slot named by its layer's identifier and its index in the layer's store.
struct tagUNDOSLOT {
    uint32_t layerId;
    int32_t index;
};

// What a record holds: data of its kind that the record owns, or the slot it names.
union UndoData {
    void* ptr;
    tagUNDOSLOT slot;
};

// The functions of one record kind. Undo and redo replay a record; free gives back what the
// record owns (null: it owns nothing).
using UndoReplayFn = void (*)(UndoData& data);
using UndoFreeFn = void (*)(UndoData& data);
struct tagUNDOKIND {
    const char* name = nullptr;
    UndoReplayFn undo = nullptr;
    UndoReplayFn redo = nullptr;
    UndoFreeFn free = nullptr;
};

// Registers a kind (0 to kUndoKindCount - 1); false for a kind out of range. Registering is
// wiring: done once at start-up, never reset. Kinds 0-3, 5-7, 11-14, 16 and 17 are built in.
bool RegisterUndoKind(int kind, const tagUNDOKIND& functions);
// The registered functions of a kind (null when none).
const tagUNDOKIND* FindUndoKind(int kind);

// One record of a frame, taken from the frame's storage block.
struct tagUNDOREC {
    int32_t kind;
    UndoData data;
    tagUNDOREC* previous;
    tagUNDOREC* next;
};

// A storage block: its header, then capacity bytes of records.
struct tagUNDOBLOCK {
    uint32_t capacity;
    uint32_t used;
    tagUNDOBLOCK* next;
};

struct tagUNDOFRAME {
    uint32_t mark = 0;  // used bytes of its first block when it began
    tagUNDOBLOCK* first = nullptr;
    tagUNDOBLOCK* current = nullptr;
    tagUNDOREC* head = nullptr;
    tagUNDOREC* tail = nullptr;
    std::string caption;  // owned
};

class CUndoStack {
public:
    static constexpr uint32_t kBlockBytes = 0x8000;
    static constexpr int kMainCapacity = 2048;

    // A stack of capacity 1 takes its first block at once.
    explicit CUndoStack(int capacity);
    ~CUndoStack();
    CUndoStack(const CUndoStack&) = delete;
    CUndoStack& operator=(const CUndoStack&) = delete;

    int GetCapacity() const { return m_capacity; }
    int GetDepth() const { return m_depth; }
    int GetCurrent() const { return m_current; }
    int GetCount() const { return m_count; }
    // Records of the open frame; blocks the stack holds now.
    int GetOpenRecordCount() const { return m_records; }
    int GetBlockCount() const;
    // Records of frame n (the opening record not counted); -1 for a frame that does not exist.
    int GetFrameRecordCount(int n) const;
    // The blocks frame n's records take.
    int GetFrameBlockCount(int n) const;

private:
    friend class CUndoAccess;

    tagUNDOFRAME& Frame(int n) { return m_frames[static_cast<size_t>((m_base + n) % m_capacity)]; }
    const tagUNDOFRAME& Frame(int n) const { return m_frames[static_cast<size_t>((m_base + n) % m_capacity)]; }

    bool m_recording = true;
    int m_depth = 0;
    int m_current = -1;
    int m_count = 0;
    bool m_exhausted = false;
    bool m_frameOpen = false;  // the outermost Begin started a frame
    int m_records = 0;
    int m_capacity = 0;
    int m_base = 0;  // slot of frame 0 in the ring of frames
    tagUNDOBLOCK* m_chain = nullptr;  // the oldest block
    tagUNDOBLOCK* m_block = nullptr;  // the block the next frame starts in
    tagUNDOFRAME* m_frames = nullptr;
};

// --- the current stack (the main stack unless SetUndoStack chose another)
// Makes the stack current (null: the main stack) and answers the stack now current.
CUndoStack* SetUndoStack(CUndoStack* stack);
CUndoStack& CurrentUndoStack();
// The program's main stack (capacity 2,048), a session value.
CUndoStack& MainUndoStack();

// Switches the current stack's recording flag; answers the previous value.
bool SetUndoRecording(bool on);
// Recording on, undo switched on, a design open, a frame bracket open, the redline overlay not
// being edited.
bool IsUndoRecording();

void BeginUndoFrame();
// The outermost End names the step; the caption is copied.
void EndUndoFrame(const std::string& caption);
// Appends a record of a kind whose data the record owns. The data always passes to the stack:
// when no record is made it is freed with the kind's free function at once. True when recorded
// or when nothing is being recorded; false when it could not record (no frame, storage ran out,
// or an unknown kind, whose data then stays the caller's).
bool AddUndoRecord(int kind, void* data);
// Appends a record that names an item slot (kinds 1, 3, 5, 6).
bool AddUndoSlotRecord(int kind, uint32_t layerId, int32_t slotIndex);

// Drops every frame and takes one fresh block; false (with "out of UNDO storage...", undo
// switched off) when no block can be had.
bool ResetUndo();
// Frees every frame and block of the current stack.
void ClearUndo();

int GetUndoCount();
int GetRedoCount();
// Frame n's caption (empty when it has none or n is out of range).
std::string GetUndoCaption(int n);

// Replays frame n without moving the current index.
void ApplyUndoFrame(int n, bool redo);
void UndoLast(bool refresh);
void RedoNext(bool refresh);
void UndoAll();

// The undo setting of the environment and of "General"/"Undo": switching it on resets the
// stack (and off again when that fails); switching it off asks first unless a macro runs or
// nothing can be undone, and only Yes clears the main stack. Answers whether undo is now on.
bool SetUndoEnabled(bool on);

// Storage limit for tests (blocks a stack may hold; 0: no limit), a session value.
void SetUndoBlockLimit(int blocks);

// A frame bracket that ends on every way out of its scope, exceptions included.
class CUndoFrameScope {
public:
    explicit CUndoFrameScope(std::string caption);
    ~CUndoFrameScope();
    CUndoFrameScope(const CUndoFrameScope&) = delete;
    CUndoFrameScope& operator=(const CUndoFrameScope&) = delete;
    // Sets the caption the frame ends with.
    void SetCaption(std::string caption) { m_caption = std::move(caption); }

private:
    std::string m_caption;
};

// The undo frames of analysis fixes: each fix records on a stack of its own, so that it can be
// taken back alone; the stack is emptied when the error goes.
class IAnalysisFixUndo;
IAnalysisFixUndo& AnalysisFixUndo();
