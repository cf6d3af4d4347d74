/*
 * Turns the deletion or creation of parts into one undo action that can be replayed in both
 * directions. Each part is captured as a DeletedPart, with its block text, instance count and, for
 * deletions, the slots of its fiducials. The two undo classes hold these records and mirror each
 * other: one side deletes by id, the other rebuilds through PutPartBack. Snapshots and fiducials
 * must be taken while the parts still exist. The replays fetch the design afresh through
 * GetLayerTable and run with recording paused.
 */
#include "assembly/parts/PartDeletion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "assembly/parts/PartRecord.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "model/Block.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PartBlock.h"
#include "model/UndoRecorder.h"

namespace {

// Holds values and ids only, no pointers into the design, so a record stays usable after its part
// is gone. Parts just added are kept in the same form.
struct DeletedPart {
    int32_t id = 0;
    std::string text;  // the part's block section as the design file holds it
    size_t instances = 0;
    // The fiducial flashes named after the part, by layer id and slot: undo replays onto the
    // slots as they were right after the deletion.
    std::vector<std::pair<uint32_t, int64_t>> fiducials;
    std::string refDes;
};

// The fiducial flashes of each side's copper named after the parts, one walk per side.
void CollectFiducials(CLayerTable& design, std::vector<DeletedPart>& parts, const std::vector<bool>& top)
{
    // The vector top runs parallel to parts, index for index, so a part is matched only against
    // the copper of its own side.
    for (const bool side : {true, false}) {
        CLayer* layer = side ? design.GetTopLayer() : design.GetBottomLayer();
        if (!layer || !layer->HasStorage())
            continue;
        // Several parts may share a designator, so a name leads to a list of indices, and a
        // matching flash is recorded for each of them. The map spares a walk through all slots for
        // every part.
        std::map<std::string, std::vector<size_t>> byName;
        for (size_t i = 0; i < parts.size(); ++i)
            if (top[i] == side)
                byName[parts[i].refDes].push_back(i);
        if (byName.empty())
            continue;
        for (int64_t i = 0, n = layer->GetSlotCount(); i < n; ++i) {
            const CItemSlot* slot = layer->GetSlot(i);
            if (!slot || !slot->HasLiveItem() || slot->item->GetType() != ITEM_FLASH)
                continue;
            const auto* flash = static_cast<const CDbFlash*>(slot->item);
            // Only flashes marked as part fiducials are asked for a name; those without one fall
            // through to end() and are passed over.
            const char* name = flash->GetPartId() == CDbFlash::kPartFiducial ? flash->GetFiducialName() : nullptr;
            const auto it = name ? byName.find(name) : byName.end();
            if (it != byName.end())
                for (size_t k : it->second)
                    parts[k].fiducials.emplace_back(layer->ID, i);
        }
    }
}

// Undo replays with recording on: what the replay itself adds must not become records.
class CRecordingPause {
public:
    // SetUndoRecording hands back the earlier state, which the destructor restores on every way
    // out of the scope. Pauses can therefore nest. Copying is barred because a copy would restore
    // the state a second time.
    CRecordingPause() : m_was(UndoRecorder().SetUndoRecording(false)) {}
    ~CRecordingPause() { UndoRecorder().SetUndoRecording(m_was); }
    CRecordingPause(const CRecordingPause&) = delete;
    CRecordingPause& operator=(const CRecordingPause&) = delete;

private:
    bool m_was;
};

// Rebuilds one part from its snapshot; false when a part with the id already exists or the text
// cannot be read. In both cases nothing has been added to the design, so replaying onto a part
// that is present makes no duplicate.
bool PutPartBack(CLayerTable& design, const DeletedPart& gone)
{
    if (design.FindPartBlock(gone.id))
        return false;
    std::string_view rest = gone.text;
    bool first = true;
    // Feeds the stored text to Read line by line, without line ends, and drops the first line. For
    // "$PartBlock\nA\nB\n" the calls give A, then B, then false. Blank lines in between are handed
    // on, and a last line without a line end still counts. The view points into gone.text, so the
    // record must outlive the reading.
    BlockLineReader next = [&](std::string& line) {
        // The section's own "$PartBlock" line is the reader's caller's.
        for (;;) {
            if (rest.empty())
                return false;
            const size_t end = rest.find('\n');
            line.assign(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (!first)
                return true;
            first = false;
        }
    };
    auto part = std::make_unique<CPartBlock>(&design);
    if (!part->Read(next))
        return false;
    // Ownership is given up only after a successful read; until then the unique_ptr frees the
    // half-read part on return.
    CPartBlock* kept = part.release();
    design.RegisterBlock(kept);
    // A part recorded with no instances still comes back with one.
    for (size_t i = 0; i < std::max<size_t>(1, gone.instances); ++i) {
        CDbInstance instance(kept);
        design.AddInstanceItem(kept, instance);
    }
    for (tagPARTPIN& pin : kept->MutablePins())
        ReleasePinMarks(pin, &design, static_cast<uint32_t>(kept->DrlLyr), kept->Id);
    // The slots may have changed since the recording, so each is checked again. A layer or item
    // that is missing, an item that is not a flash, or a flash already carrying a part id of 0 or
    // more is left alone, and the part still counts as put back.
    for (const auto& [layerId, index] : gone.fiducials) {
        CLayer* layer = design.FindLayerById(layerId);
        const CItemSlot* slot = layer ? layer->GetSlot(index) : nullptr;
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_FLASH &&
            static_cast<CDbFlash*>(slot->item)->GetPartId() < 0)
            static_cast<CDbFlash*>(slot->item)->SetPartFiducial(gone.refDes.c_str());
    }
    kept->DropCaches();
    return true;
}

// The part as the design file holds it, for putting it back.
DeletedPart SnapshotPart(const CPartBlock& part)
{
    DeletedPart record;
    record.id = part.Id;
    record.instances = part.GetInstances().size();
    record.refDes = part.RefDes;
    part.Write(record.text);
    return record;
}

class CPartsAddedUndo final : public IUndoAction {
public:
    explicit CPartsAddedUndo(std::vector<DeletedPart> parts) : m_parts(std::move(parts)) {}
    void Undo() override
    {
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        const CRecordingPause pause;
        // The records are only read, so the same action can be undone and redone repeatedly.
        for (const DeletedPart& made : m_parts)
            design->DeletePartBlockById(made.id);
    }
    void Redo() override
    {
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        const CRecordingPause pause;
        for (const DeletedPart& made : m_parts)
            PutPartBack(*design, made);
    }

private:
    std::vector<DeletedPart> m_parts;
};

class CPartsDeletedUndo final : public IUndoAction {
public:
    explicit CPartsDeletedUndo(std::vector<DeletedPart> parts) : m_parts(std::move(parts)) {}
    void Undo() override
    {
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        const CRecordingPause pause;
        for (const DeletedPart& gone : m_parts)
            PutPartBack(*design, gone);
    }
    void Redo() override
    {
        CLayerTable* design = GetLayerTable();
        if (!design)
            return;
        const CRecordingPause pause;
        for (const DeletedPart& gone : m_parts)
            design->DeletePartBlockById(gone.id);
    }

private:
    std::vector<DeletedPart> m_parts;
};

}  // namespace

int DeletePartsUndoable(CLayerTable& design, const std::vector<int32_t>& ids)
{
    std::vector<DeletedPart> records;
    std::vector<bool> top;
    for (int32_t id : ids) {
        const CPartBlock* part = design.FindPartBlock(id);
        if (!part)
            continue;
        records.push_back(SnapshotPart(*part));
        top.push_back(part->Top);
    }
    // Must come before the deletions, while the flashes still carry the parts' names.
    CollectFiducials(design, records, top);
    std::vector<DeletedPart> gone;
    // Only parts whose deletion succeeded are kept for undo and counted, so undo does not try to
    // rebuild a part that never left.
    for (DeletedPart& record : records)
        if (design.DeletePartBlockById(record.id))
            gone.push_back(std::move(record));
    // Counted before the vector is moved into the undo action, since the count is still needed for
    // the frame's title and the result.
    const int deleted = static_cast<int>(gone.size());
    if (!gone.empty()) {
        UndoRecorder().BeginUndoFrame();
        UndoRecorder().AddActionUndoRecord(UNDO_ACTION_PART_DELETED, std::make_unique<CPartsDeletedUndo>(std::move(gone)));
        UndoRecorder().EndUndoFrame(deleted == 1 ? "Delete Part" : "Delete Parts");
    }
    return deleted;
}

int DeleteAllPartsUndoable(CLayerTable& design)
{
    std::vector<DeletedPart> records;
    std::vector<bool> top;
    // Everything needed is copied out of the parts here, as the pointers must not be used once
    // DeleteAllPartBlocks has run.
    for (const CPartBlock* part : design.GetPartBlocks()) {
        records.push_back(SnapshotPart(*part));
        top.push_back(part->Top);
    }
    if (records.empty())
        return 0;
    CollectFiducials(design, records, top);
    design.DeleteAllPartBlocks();
    const int deleted = static_cast<int>(records.size());
    UndoRecorder().BeginUndoFrame();
    UndoRecorder().AddActionUndoRecord(UNDO_ACTION_PART_DELETED, std::make_unique<CPartsDeletedUndo>(std::move(records)));
    UndoRecorder().EndUndoFrame(deleted == 1 ? "Delete Part" : "Delete Parts");
    return deleted;
}

// Call this once the parts are complete: redo rebuilds them from the text written at this moment,
// not from their state when undo is run. When no id is found, no frame is opened and the answer is
// 0.
int RecordPartsAddedUndo(CLayerTable& design, const std::vector<int32_t>& ids)
{
    std::vector<DeletedPart> records;
    for (int32_t id : ids)
        if (const CPartBlock* part = design.FindPartBlock(id))
            records.push_back(SnapshotPart(*part));
    const int recorded = static_cast<int>(records.size());
    if (!records.empty()) {
        UndoRecorder().BeginUndoFrame();
        UndoRecorder().AddActionUndoRecord(UNDO_ACTION_PART_ADDED, std::make_unique<CPartsAddedUndo>(std::move(records)));
        UndoRecorder().EndUndoFrame(recorded == 1 ? "Add Part" : "Add Parts");
    }
    return recorded;
}
