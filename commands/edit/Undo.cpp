// The undo stack: frames in stack-like storage blocks, the kind registry, replay and the undo
// commands.
#include "commands/edit/Undo.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <new>

#include "analysis/AnalysisError.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/Options.h"
#include "commands/edit/UndoItems.h"
#include "core/Log.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "platform/UiPort.h"

// Take() steps through a block by this size, so 0x8000 / 32 gives exactly 1,024 records with no
// bytes left over at the end.
static_assert(sizeof(tagUNDOREC) == 32, "1,024 records must fill one 32 KB block");

namespace {

constexpr const char* kOutOfStorage = "out of UNDO storage...";
constexpr const char* kDisabled = "UNDO is currently disabled.\nUse the Options/Configure command to enable.";
constexpr int kRecordBytes = static_cast<int>(sizeof(tagUNDOREC));

std::array<tagUNDOKIND, kUndoKindCount>& Kinds()
{
    // Wiring, not a session value: kinds are registered once and stay.
    static std::array<tagUNDOKIND, kUndoKindCount> kinds = [] {
        std::array<tagUNDOKIND, kUndoKindCount> k{};
        k[UNDO_FRAME_HEAD].name = "frame";
        k[UNDO_NOTHING].name = "nothing";
        // The table is passed as a pointer because its initialisation is still running: code
        // called from here must not reach Kinds() or RegisterUndoKind(), since re-entering a
        // static's initialiser is undefined behaviour.
        AddItemUndoKinds(k.data());
        return k;
    }();
    return kinds;
}

int& BlockLimit()
{
    static CSessionValue<int> limit(SessionTier::Commands, "commands.undoBlockLimit", 0);
    return *limit;
}

// Null stands for the main stack, so the slot holds a pointer only while a stack other than the
// main one is selected.
CUndoStack*& CurrentSlot()
{
    static CUndoStack* current = nullptr;
    return current;
}

bool UndoSwitchedOn() { return GetDesignEnv().Undo == 1; }
void SwitchUndo(bool on) { GetDesignEnv().Undo = on ? 1 : 0; }

// The conditions apart from bracket depth. End() needs this form because the depth is already back
// to 0 when it decides whether to keep the frame.
bool MayRecord(bool flag)
{
    return flag && UndoSwitchedOn() && GetDesignEnv().DesignLoaded != 0 && !GetEnvironment().RedlineMode;
}

// The busy state and the prompt of a replay, given back on every way out.
class CReplayState {
public:
    explicit CReplayState(const std::string& text)
    {
        PushPrompt(text.c_str());
        UiPort().SetBusy(true, false);
    }
    ~CReplayState()
    {
        UiPort().SetBusy(false, false);
        PopPrompt();
        // Set after the replay whichever direction it ran, since both undo and redo change the
        // design.
        GetDesignEnv().Modified = 1;
    }
    CReplayState(const CReplayState&) = delete;
    CReplayState& operator=(const CReplayState&) = delete;
};

void RefreshDesignGrids()
{
    CLayerTable* table = GetLayerTable();
    if (!table)
        return;
    // What the undone steps grew or shrank is measured anew: undone, a layer is as big as before.
    for (int i = 0; i < table->GetCount(); ++i)
        if (CLayer* l = table->GetLayer(i); l && l->extentsDirty)
            l->RecalcExtents();
    RefreshAllGrids(table);
}

}  // namespace

// The stack's storage and frame operations.
class CUndoAccess {
public:
    static int CountChain(const CUndoStack& s)
    {
        int n = 0;
        for (const tagUNDOBLOCK* b = s.m_chain; b; b = b->next)
            ++n;
        return n;
    }

    // Header and record bytes come from one malloc, so a single std::free gives both back. Null
    // means that the block limit is reached or memory ran out; with a limit of 2, a stack that
    // holds two blocks gets no third.
    static tagUNDOBLOCK* NewBlock(CUndoStack& s)
    {
        const int limit = BlockLimit();
        if (limit > 0 && CountChain(s) >= limit)
            return nullptr;
        void* mem = std::malloc(sizeof(tagUNDOBLOCK) + CUndoStack::kBlockBytes);
        if (!mem)
            return nullptr;
        auto* b = static_cast<tagUNDOBLOCK*>(mem);
        b->capacity = CUndoStack::kBlockBytes;
        b->used = 0;
        b->next = nullptr;
        return b;
    }

    // The last record fits when used is 32,736, because 32,736 + 32 equals the capacity of 32,768.
    // At 32,768 the block is full.
    static bool Full(const tagUNDOBLOCK* b) { return b->used + kRecordBytes > b->capacity; }

    // The caller checks Full() first; there is no bounds check here. Records start right behind
    // the header, and the links are cleared because malloc leaves the bytes undefined.
    static tagUNDOREC* Take(tagUNDOBLOCK* b)
    {
        auto* r = reinterpret_cast<tagUNDOREC*>(reinterpret_cast<char*>(b + 1) + b->used);
        b->used += kRecordBytes;
        r->kind = 0;
        r->data.ptr = nullptr;
        r->previous = nullptr;
        r->next = nullptr;
        return r;
    }

    // Links a new block after `after` (the chain's first when there is none).
    static tagUNDOBLOCK* Append(CUndoStack& s, tagUNDOBLOCK* after)
    {
        tagUNDOBLOCK* b = NewBlock(s);
        if (!b)
            return nullptr;
        if (after) {
            b->next = after->next;  // nothing follows the current block; keep the chain whole anyway
            after->next = b;
        } else {
            b->next = s.m_chain;
            s.m_chain = b;
        }
        return b;
    }

    // Records inside the freed blocks vanish with them, so FreeRecords() has to run first for data
    // they own.
    static void FreeBlocksAfter(tagUNDOBLOCK* b)
    {
        tagUNDOBLOCK* n = b->next;
        b->next = nullptr;
        while (n) {
            tagUNDOBLOCK* next = n->next;
            std::free(n);
            n = next;
        }
    }

    // Walks back from the tail and stops before the head, which carries no data. A frame with null
    // head and tail is left alone. Pointers are cleared after the free so that a second pass finds
    // no stale address.
    static void FreeRecords(tagUNDOFRAME& f)
    {
        for (tagUNDOREC* r = f.tail; r && r != f.head; r = r->previous) {
            const tagUNDOKIND* k = FindUndoKind(r->kind);
            if (k && k->free)
                k->free(r->data);
            r->data.ptr = nullptr;
        }
    }

    // Reports once per exhaustion. Switching undo off makes IsUndoRecording() false, so later
    // records of the same command are freed or skipped until the outermost End() clears up.
    static void Exhausted(CUndoStack& s)
    {
        if (!s.m_exhausted)
            ReportError(kOutOfStorage, -3);
        s.m_exhausted = true;
        SwitchUndo(false);
    }

    // Frees the newest frame n: its owned data, every block after its first, and rewinds that
    // block to the frame's mark.
    static void FreeNewest(CUndoStack& s, int n)
    {
        // Works only for the newest frame: the rewind discards whatever lies above the mark. If
        // the frame began at mark 320 and grew into two more blocks, those two are freed and the
        // first block is used up to 320 again.
        tagUNDOFRAME& f = s.Frame(n);
        FreeRecords(f);
        if (f.first) {
            FreeBlocksAfter(f.first);
            f.first->used = f.mark;
            s.m_block = f.first;
        }
        f = tagUNDOFRAME();
    }

    // Drops frame 0 when the frame slots are full: its owned data and the blocks that hold
    // nothing of the later frames.
    static void DropOldest(CUndoStack& s)
    {
        // With a single frame nothing later shares its blocks, so the ordinary rewind does and the
        // block is kept for reuse.
        if (s.m_count == 1) {
            FreeNewest(s, 0);
        } else {
            tagUNDOFRAME& f = s.Frame(0);
            FreeRecords(f);
            // Frame 1 may begin in the middle of a block that also holds the end of frame 0. That
            // block stays, and frame 0's records in it remain as dead space until the block itself
            // is freed.
            tagUNDOBLOCK* keep = s.Frame(1).first;
            while (s.m_chain && s.m_chain != keep) {
                tagUNDOBLOCK* next = s.m_chain->next;
                std::free(s.m_chain);
                s.m_chain = next;
            }
            f = tagUNDOFRAME();
            // The ring turns instead of moving frames. With capacity 2,048 and base 0, the base
            // becomes 1, and the new frame 2,047 lands in slot (1 + 2,047) % 2,048 = 0, the one
            // just emptied.
            s.m_base = (s.m_base + 1) % s.m_capacity;
        }
        // Both indexes shift with the renumbering, so the current frame is still the same one.
        // Begin() has dropped the redo frames by now.
        --s.m_count;
        --s.m_current;
        AddLogLine("The oldest undo step was dropped: the undo history is full.", LOG_INFORMATION);
    }

    // Leaves the recording flag and m_exhausted as they are, and leaves the stack without a block;
    // the next Begin() appends one.
    static void Clear(CUndoStack& s)
    {
        // Newest first: a frame still open sits at index count.
        if (s.m_frameOpen && s.m_current == s.m_count)
            FreeNewest(s, s.m_count);
        for (int n = s.m_count - 1; n >= 0; --n)
            FreeNewest(s, n);
        while (s.m_chain) {
            tagUNDOBLOCK* next = s.m_chain->next;
            std::free(s.m_chain);
            s.m_chain = next;
        }
        s.m_block = nullptr;
        s.m_count = 0;
        s.m_current = -1;
        // A bracket still open is forgotten too: its later End() finds depth 0 and returns.
        s.m_depth = 0;
        s.m_base = 0;
        s.m_records = 0;
        s.m_frameOpen = false;
    }

    static bool Reset(CUndoStack& s)
    {
        Clear(s);
        s.m_exhausted = false;
        s.m_chain = s.m_block = NewBlock(s);
        if (!s.m_block) {
            ReportError(kOutOfStorage, -3);
            SwitchUndo(false);
            return false;
        }
        return true;
    }

    // Nested brackets only raise the depth; the outermost one opens the frame. The depth must be
    // raised before the test, because IsUndoRecording() demands a depth above 0.
    static void Begin(CUndoStack& s)
    {
        ++s.m_depth;
        // While a macro runs the depth is counted but no frame opens, so Add() refuses records.
        if (s.m_depth != 1 || !IsUndoRecording() || GetDesignEnv().MacroRunning)
            return;
        // A new step makes the undone ones unreachable. With 5 frames and current 2, frames 4 and
        // 3 are freed in that order, since each rewind would destroy the records of a newer frame.
        // This happens even if the new frame later ends empty.
        if (s.m_count != s.m_current + 1) {
            for (int n = s.m_count - 1; n > s.m_current; --n)
                FreeNewest(s, n);
            s.m_count = s.m_current + 1;
        }
        if (s.m_count >= s.m_capacity)
            DropOldest(s);
        const int n = s.m_count;
        tagUNDOFRAME& f = s.Frame(n);
        f = tagUNDOFRAME();
        if (!s.m_block)
            s.m_block = Append(s, nullptr);
        if (!s.m_block) {
            Exhausted(s);
            return;
        }
        // Start block and mark are noted before a full block is replaced. A frame that starts at a
        // full block therefore has that block as first, and freeing the frame also frees the block
        // appended for it.
        f.first = s.m_block;
        f.mark = s.m_block->used;
        if (Full(s.m_block)) {
            tagUNDOBLOCK* block = Append(s, s.m_block);
            if (!block) {
                f = tagUNDOFRAME();
                Exhausted(s);
                return;
            }
            s.m_block = block;
        }
        f.current = s.m_block;
        // The opening record guarantees a non-null tail, so Add() can link without a special case
        // for the first record.
        f.head = f.tail = Take(s.m_block);
        // While the frame is open, current equals count: the frame exists but is not yet counted,
        // and Clear() relies on this to find it.
        s.m_current = n;
        s.m_records = 0;
        s.m_frameOpen = true;
    }

    // On false nothing was linked, and ownership of the data is still with the caller;
    // AddUndoRecord() frees it then.
    static bool Add(CUndoStack& s, int kind, UndoData data)
    {
        if (!s.m_frameOpen || s.m_current < 0 || s.m_exhausted)
            return false;
        tagUNDOFRAME& f = s.Frame(s.m_current);
        tagUNDOBLOCK* block = f.current;
        if (Full(block)) {
            block = Append(s, block);
            if (!block) {
                Exhausted(s);
                return false;
            }
            f.current = block;
            s.m_block = block;
        }
        tagUNDOREC* r = Take(block);
        r->kind = kind;
        r->data = data;
        r->previous = f.tail;
        f.tail->next = r;
        f.tail = r;
        ++s.m_records;
        return true;
    }

    // Closes one bracket level, and at the outermost one keeps, drops or clears. An unmatched call
    // at depth 0 does nothing.
    static void End(CUndoStack& s, const std::string& caption)
    {
        if (s.m_depth == 0)
            return;
        if (--s.m_depth > 0)
            return;
        // Checked before m_frameOpen, because storage can run out in Begin() before a frame was
        // opened.
        const bool exhausted = s.m_exhausted;
        if (exhausted) {
            // Undoing half a command (or the steps before one that was not recorded) would lead to
            // a design no command made: the history goes.
            s.m_exhausted = false;
            // Undo goes back on before Reset(), which switches it off again if it can't get a
            // block.
            SwitchUndo(true);
            AddLogLine("The undo history was cleared: UNDO storage ran out during \"" + caption + "\".", LOG_WARNING);
            Reset(s);
            return;
        }
        if (!s.m_frameOpen)
            return;
        s.m_frameOpen = false;
        const int n = s.m_current;
        // A frame without records, or one whose recording was switched off before the end, leaves
        // no step behind.
        if (s.m_records > 0 && MayRecord(s.m_recording)) {
            s.Frame(n).caption = caption;
            s.m_count = n + 1;
        } else {
            FreeNewest(s, n);
            // Back to the last finished frame, or to -1 when there is none.
            s.m_current = s.m_count - 1;
        }
        s.m_records = 0;
    }

    // Replays a finished frame without touching m_current; the callers move it. An index outside 0
    // to count - 1, which includes a frame still open, is ignored.
    static void Apply(CUndoStack& s, int n, bool redo)
    {
        if (n < 0 || n >= s.m_count)
            return;
        tagUNDOFRAME& f = s.Frame(n);
        // Declared before the replay state, so the text outlives the prompt that was pushed with
        // it.
        const std::string text = std::string(redo ? "Redoing " : "Undoing ") + f.caption;
        CReplayState state(text);
        // Stacks other than the main one, such as those of analysis fixes, replay without a log
        // line.
        if (&s == &MainUndoStack())
            AddLogLine(text, LOG_INFORMATION);
        // Undo runs from the last record to the first, redo from first to last. If a command added
        // an item and then changed it, undo must revert the change before it removes the item.
        for (tagUNDOREC* r = redo ? f.head : f.tail; r; r = redo ? r->next : r->previous) {
            const tagUNDOKIND* k = FindUndoKind(r->kind);
            UndoReplayFn fn = k ? (redo ? k->redo : k->undo) : nullptr;
            // The data goes by reference, so a replay function may exchange what the record holds
            // for the opposite direction. Kinds without a function for this direction are skipped.
            if (fn)
                fn(r->data);
        }
    }

    static bool& Recording(CUndoStack& s) { return s.m_recording; }
    static bool Disabled()
    {
        if (UndoSwitchedOn())
            return false;
        ReportError(kDisabled, -3);
        return true;
    }
    static void Undo(CUndoStack& s, bool refresh)
    {
        if (Disabled())
            return;
        if (s.m_count == 0 || s.m_current == -1) {
            ReportError("Nothing to undo...", -3);
            return;
        }
        // Steps back first, then replays the frame that was current. With 3 frames and current 2,
        // frame 2 is undone and current becomes 1, which leaves 2 steps to undo and 1 to redo.
        const int n = s.m_current--;
        Apply(s, n, false);
        if (refresh)
            RefreshDesignGrids();
    }
    static void Redo(CUndoStack& s, bool refresh)
    {
        if (Disabled())
            return;
        if (s.m_count == 0 || s.m_current == s.m_count - 1) {
            ReportError("Nothing to redo...", -3);
            return;
        }
        // Moves forward first: the frame to redo is the one after current, so from -1 the first
        // redo replays frame 0.
        const int n = ++s.m_current;
        Apply(s, n, true);
        if (refresh)
            RefreshDesignGrids();
    }
    static void All(CUndoStack& s)
    {
        if (Disabled())
            return;
        if (s.m_count == 0) {
            ReportError("Nothing to undo...", -3);
            return;
        }
        // Frames exist but all are undone already; that is no error, and the grids needn't be
        // refreshed.
        if (s.m_current < 0)
            return;
        {
            // Holds the busy state across the whole run, around the one that each Apply() sets and
            // gives back. The grids are refreshed once at the end.
            UiPort().SetBusy(true, false);
            struct Done {
                ~Done() { UiPort().SetBusy(false, false); }
            } done;
            while (s.m_current >= 0) {
                const int n = s.m_current--;
                Apply(s, n, false);
            }
        }
        RefreshDesignGrids();
    }
    static std::string Caption(const CUndoStack& s, int n)
    {
        if (n < 0 || n >= s.m_count)
            return {};
        return s.Frame(n).caption;
    }
    static void Construct(CUndoStack& s, int capacity)
    {
        // At least one slot, since Frame() takes its index modulo the capacity.
        s.m_capacity = capacity > 0 ? capacity : 1;
        s.m_frames = new tagUNDOFRAME[static_cast<size_t>(s.m_capacity)];
        if (s.m_capacity == 1) {
            s.m_chain = s.m_block = NewBlock(s);
            if (!s.m_block)
                LogAssume("Undo.cpp", __LINE__);
        }
    }
};

// ---------------------------------------------------------------------------------------
// kinds

bool RegisterUndoKind(int kind, const tagUNDOKIND& functions)
{
    // Registering a kind again replaces its functions. The name pointer is copied, not the text,
    // so it must stay valid.
    if (kind < 0 || kind >= kUndoKindCount)
        return false;
    Kinds()[static_cast<size_t>(kind)] = functions;
    return true;
}

const tagUNDOKIND* FindUndoKind(int kind)
{
    if (kind < 0 || kind >= kUndoKindCount)
        return nullptr;
    const tagUNDOKIND& k = Kinds()[static_cast<size_t>(kind)];
    // The name marks a slot as registered; a kind registered with a null name counts as unknown.
    return k.name ? &k : nullptr;
}

// ---------------------------------------------------------------------------------------
// the stack

CUndoStack::CUndoStack(int capacity) { CUndoAccess::Construct(*this, capacity); }

CUndoStack::~CUndoStack()
{
    // Clear() must run before the frame array is deleted, because it reaches the blocks and owned
    // data through the frames.
    CUndoStack* previous = CurrentSlot();
    CUndoAccess::Clear(*this);
    // A local stack that goes away stops being current.
    if (previous == this)
        CurrentSlot() = nullptr;
    delete[] m_frames;
}

int CUndoStack::GetBlockCount() const { return CUndoAccess::CountChain(*this); }

int CUndoStack::GetFrameRecordCount(int n) const
{
    if (n < 0 || n >= m_count)
        return -1;
    int records = 0;
    // Counts links rather than records, which leaves out the opening record: head plus three
    // records gives 3.
    for (const tagUNDOREC* r = Frame(n).head; r && r->next; r = r->next)
        ++records;
    return records;
}

int CUndoStack::GetFrameBlockCount(int n) const
{
    if (n < 0 || n >= m_count)
        return 0;
    int blocks = 1;
    for (const tagUNDOBLOCK* b = Frame(n).first; b && b != Frame(n).current; b = b->next)
        ++blocks;
    return blocks;
}

CUndoStack& MainUndoStack()
{
    static CUndoStack main(CUndoStack::kMainCapacity);
    static const int reset = RegisterSessionReset(SessionTier::Commands, "commands.undo", [] {
        CurrentSlot() = nullptr;
        CUndoAccess::Clear(main);
        // Clear() leaves this flag alone, so a new session would otherwise inherit recording that
        // was switched off.
        CUndoAccess::Recording(main) = true;
    });
    (void)reset;
    return main;
}

CUndoStack* SetUndoStack(CUndoStack* stack)
{
    MainUndoStack();
    CurrentSlot() = stack == &MainUndoStack() ? nullptr : stack;
    return &CurrentUndoStack();
}

CUndoStack& CurrentUndoStack()
{
    CUndoStack* s = CurrentSlot();
    return s ? *s : MainUndoStack();
}

// Affects the current stack only. Callers keep the answer and pass it back to restore the flag,
// which lets such switches nest.
bool SetUndoRecording(bool on)
{
    bool& flag = CUndoAccess::Recording(CurrentUndoStack());
    const bool previous = flag;
    flag = on;
    return previous;
}

bool IsUndoRecording()
{
    CUndoStack& s = CurrentUndoStack();
    return MayRecord(CUndoAccess::Recording(s)) && s.GetDepth() > 0;
}

// Begin and End each act on the stack current at that moment, so a bracket must close with the
// same stack selected as when it opened.
void BeginUndoFrame() { CUndoAccess::Begin(CurrentUndoStack()); }

void EndUndoFrame(const std::string& caption) { CUndoAccess::End(CurrentUndoStack(), caption); }

bool AddUndoRecord(int kind, void* data)
{
    const tagUNDOKIND* k = FindUndoKind(kind);
    if (!k) {
        LogAssume("Undo.cpp", __LINE__);
        return false;
    }
    UndoData d;
    d.ptr = data;
    // Read before Add(), because running out of storage switches undo off; read afterwards, that
    // failure would look like "nothing is being recorded" and answer true.
    const bool recording = IsUndoRecording();
    const bool made = recording && CUndoAccess::Add(CurrentUndoStack(), kind, d);
    if (!made && k->free && data)
        k->free(d);
    return made || !recording;
}

bool AddUndoSlotRecord(int kind, uint32_t layerId, int32_t slotIndex)
{
    if (!FindUndoKind(kind)) {
        LogAssume("Undo.cpp", __LINE__);
        return false;
    }
    if (!IsUndoRecording())
        return true;
    UndoData d;
    d.slot = tagUNDOSLOT{layerId, slotIndex};
    // The slot is held by value, so there is nothing to free when this fails.
    return CUndoAccess::Add(CurrentUndoStack(), kind, d);
}

bool ResetUndo() { return CUndoAccess::Reset(CurrentUndoStack()); }

void ClearUndo() { CUndoAccess::Clear(CurrentUndoStack()); }

int GetUndoCount() { return CurrentUndoStack().GetCurrent() + 1; }

int GetRedoCount()
{
    const CUndoStack& s = CurrentUndoStack();
    // With 5 frames and current 2 the answer is 5 - 2 - 1 = 2, for frames 3 and 4.
    return s.GetCount() - s.GetCurrent() - 1;
}

std::string GetUndoCaption(int n) { return CUndoAccess::Caption(CurrentUndoStack(), n); }

void ApplyUndoFrame(int n, bool redo) { CUndoAccess::Apply(CurrentUndoStack(), n, redo); }

void UndoLast(bool refresh) { CUndoAccess::Undo(CurrentUndoStack(), refresh); }

void RedoNext(bool refresh) { CUndoAccess::Redo(CurrentUndoStack(), refresh); }

void UndoAll() { CUndoAccess::All(CurrentUndoStack()); }

bool SetUndoEnabled(bool on)
{
    // The setting concerns the main stack, so it is made current for GetUndoCount() and the
    // earlier choice is put back below.
    CUndoStack* previous = CurrentSlot();
    CurrentSlot() = nullptr;
    bool result = UndoSwitchedOn();
    if (on) {
        if (!UndoSwitchedOn()) {
            SwitchUndo(true);
            result = CUndoAccess::Reset(MainUndoStack());
        }
    } else if (UndoSwitchedOn()) {
        const bool ask = !GetDesignEnv().MacroRunning && GetUndoCount() > 0;
        if (!ask || ShowMessage(MsgYesNo | MsgIconWarning, "Warning", "Destroy current UNDO information?") == IdYes) {
            CUndoAccess::Clear(MainUndoStack());
            SwitchUndo(false);
            result = false;
        }
    }
    CurrentSlot() = previous;
    // Stores the state actually reached: still 1 when the user declines, 0 when no block could be
    // had.
    Options().general.SetInt("Undo", result ? 1 : 0);
    return result;
}

void SetUndoBlockLimit(int blocks) { BlockLimit() = blocks > 0 ? blocks : 0; }

// ---------------------------------------------------------------------------------------
// the scoped frame

CUndoFrameScope::CUndoFrameScope(std::string caption) : m_caption(std::move(caption)) { BeginUndoFrame(); }

CUndoFrameScope::~CUndoFrameScope() { EndUndoFrame(m_caption); }

// ---------------------------------------------------------------------------------------
// undo frames of analysis fixes

namespace {

class CFixFrame final : public IAnalysisFixFrame {
public:
    // With capacity 1, a second recording drops the first frame, so a fix can take back just its
    // latest recording.
    CFixFrame() : m_stack(1) {}
    ~CFixFrame() override
    {
        SetUndoStack(&m_stack);
        ClearUndo();
        SetUndoStack(nullptr);
    }
    void BeginRecording() override
    {
        // The stack in use is remembered so that EndRecording() can select it again; the two calls
        // must come as a pair.
        m_previous = &CurrentUndoStack();
        SetUndoStack(&m_stack);
        BeginUndoFrame();
    }
    void EndRecording(const std::string& caption) override
    {
        EndUndoFrame(caption);
        SetUndoStack(m_previous);
    }
    void Undo() override
    {
        CUndoStack* previous = &CurrentUndoStack();
        SetUndoStack(&m_stack);
        UndoLast(true);
        SetUndoStack(previous);
    }

private:
    CUndoStack m_stack;
    CUndoStack* m_previous = nullptr;
};

class CFixUndo final : public IAnalysisFixUndo {
public:
    std::unique_ptr<IAnalysisFixFrame> NewFrame() override { return std::make_unique<CFixFrame>(); }
};

}  // namespace

IAnalysisFixUndo& AnalysisFixUndo()
{
    static CFixUndo undo;
    return undo;
}
