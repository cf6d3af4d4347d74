/*
 * Changes the merge-data flag on a batch of items as one undo step and holds the session's mode
 * for it, which can be read from text.
 */
#include "panel/MergeData.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <memory>

#include "appsvc/ServicePorts.h"
#include "appsvc/StatusServices.h"
#include "core/Session.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "model/UndoRecorder.h"

int& MergeDataMode()
{
    static CSessionValue<int> mode(SessionTier::Domain, "panel.mergeDataMode", 1);
    return *mode;
}

int ParseMergeDataMode(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    long long value = 0;
    const char* end = text + std::strlen(text);
    // from_chars takes a minus but no plus, so a plus is stepped over first. Text after the digits
    // is ignored: "+3x" gives 3.
    const auto result = std::from_chars(*text == '+' ? text + 1 : text, end, value);
    if (result.ec != std::errc())
        return 0;
    // A number too large for int becomes -1, a mode that changes no flag.
    return value < INT_MIN || value > INT_MAX ? -1 : static_cast<int>(value);
}

void ApplyMergeData(const std::vector<CDbItem*>& items, int mode, const char* label)
{
    SetBusy(true, false);
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items) {
        CLayer* layer = item ? item->GetLayer() : nullptr;
        if (!layer)
            continue;
        // The flags change on a clone, so the item still has its old state when UpdateItem gets
        // both.
        std::unique_ptr<CDbItem> copy(item->Clone());
        const std::uint32_t flags = copy->GetFlags();
        switch (mode) {
        case 1:
            copy->SetFlags(flags | kMergeDataItemFlag);
            break;
        case 0:
        case 2:
            copy->SetFlags(flags & ~kMergeDataItemFlag);
            break;
        case 3:
            // Inverting touches this one bit: 0x101 becomes 0x001.
            copy->SetFlags(flags ^ kMergeDataItemFlag);
            break;
        default:
            break;
        }
        layer->UpdateItem(item, copy.get(), false, true, true);
    }
    UndoRecorder().EndUndoFrame(label);
    MacroLibrary().SetStatus(1);
    SetBusy(false, false);
}
