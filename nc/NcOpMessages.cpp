/*
 * Flags and message texts of NC items are changed by copy: ReplaceNcItem clones the item, lets the
 * caller's lambda edit the clone and passes it to the item's layer as the new contents. InOpFrame
 * gives one such replacement its own undo frame, while ClearFlagsOfItems puts many of them into a
 * single frame.
 */
#include "nc/NcOpMessages.h"

#include <memory>

#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/NcItem.h"
#include "model/UndoRecorder.h"

namespace {

const CDbNC* AsNc(const CDbItem& item) { return item.IsNC() ? static_cast<const CDbNC*>(&item) : nullptr; }

// The item's contents replaced by a copy that change edited.
template <class F>
bool ReplaceNcItem(CDbItem& item, F change)
{
    CLayer* layer = item.GetLayer();
    if (!layer || !AsNc(item))
        return false;
    std::unique_ptr<CDbItem> copy(item.Clone());
    // The lambda gets a reference to the clone, which is destroyed on return, so it must not keep
    // it.
    change(static_cast<CDbNC&>(*copy));
    return layer->UpdateItem(&item, copy.get(), true, false, false);
}

template <class F>
bool InOpFrame(CDbItem& item, const char* caption, F change)
{
    // The kind is tested before the frame opens, so an item of another kind causes no undo
    // activity.
    if (!AsNc(item))
        return false;
    UndoRecorder().BeginUndoFrame();
    const bool done = ReplaceNcItem(item, change);
    UndoRecorder().EndUndoFrame(caption);
    return done;
}

}  // namespace

std::string OperatorMessageText(const CDbItem& item, bool before) { return GetOperatorMessage(item, before); }

bool HasOperatorMessage(const CDbItem& item, bool before)
{
    const CDbNC* nc = AsNc(item);
    return nc && (before ? nc->messageBefore : nc->messageAfter) != 0;
}

bool HasOptionalStop(const CDbItem& item, bool before)
{
    const CDbNC* nc = AsNc(item);
    return nc && (before ? nc->stopBefore : nc->stopAfter) != 0;
}

bool SetItemOperatorMessage(CDbItem& item, bool before, const std::string& text, bool change)
{
    const std::string cut = text.substr(0, kOperatorMessageMax);
    return InOpFrame(item, change ? "Change NC Operator Message" : "Add NC Operator Message",
                     [&](CDbNC& nc) { SetOperatorMessage(nc, before, cut.c_str()); });
}

bool AddItemOptionalStop(CDbItem& item, bool before)
{
    return InOpFrame(item, "Add NC Optional Stop", [&](CDbNC& nc) { (before ? nc.stopBefore : nc.stopAfter) = 1; });
}

bool ClearItemFlags(CDbItem& item, bool messages, bool before, bool after, const char* caption)
{
    // Without a side there is nothing to clear, so no copy is made and no frame opened.
    if (!before && !after)
        return false;
    return InOpFrame(item, caption, [&](CDbNC& nc) {
        if (before)
            (messages ? nc.messageBefore : nc.stopBefore) = 0;
        if (after)
            (messages ? nc.messageAfter : nc.stopAfter) = 0;
    });
}

int ClearFlagsOfItems(const std::vector<CDbItem*>& items, bool messages, const char* caption)
{
    bool anyNc = false;
    // A first pass looks for an NC item, so a list without one, or of nulls only, opens no frame.
    for (const CDbItem* item : items)
        anyNc = anyNc || (item && AsNc(*item));
    if (!anyNc)
        return 0;
    int count = 0;
    UndoRecorder().BeginUndoFrame();
    for (CDbItem* item : items) {
        if (!item)
            continue;
        const bool set = messages ? HasOperatorMessage(*item, true) || HasOperatorMessage(*item, false)
                                  : HasOptionalStop(*item, true) || HasOptionalStop(*item, false);
        // Items without the flag are not replaced, and one with flags on both sides counts once.
        if (set && ReplaceNcItem(*item, [&](CDbNC& nc) {
                if (messages)
                    nc.messageBefore = nc.messageAfter = 0;
                else
                    nc.stopBefore = nc.stopAfter = 0;
            }))
            ++count;
    }
    UndoRecorder().EndUndoFrame(caption);
    return count;
}
