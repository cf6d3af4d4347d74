// The typed adds of the drill kinds, each its own undo step when asked.
#include "layers/Layer.h"
#include "model/DrillItems.h"
#include "model/ItemStore.h"
#include "model/UndoRecorder.h"

namespace {

// Flags, net and user data of a new item, its plating from the tool or the request, then the
// add in an undo frame of its own.
bool AddNcItem(CLayer& layer, CDbNC& item, int plating, uint32_t itemFlags, uint64_t net, STRID userData, bool undo,
               bool frame, const char* caption)
{
    item.SetFlags(itemFlags);
    item.SetNet(net);
    if (userData)
        item.SetUserData(userData);
    layer.SetPlating(&item, item.GetTool(), plating);
    if (frame)
        UndoRecorder().BeginUndoFrame();
    const bool ok = layer.AddItem(&item, SLOT_INDEXED, undo, false);
    if (frame)
        UndoRecorder().EndUndoFrame(caption);
    return ok;
}

}  // namespace

bool CLayer::AddDrill(const TPt<int>& loc, int tool, int plating, uint32_t itemFlags, uint64_t net, STRID userData,
                      bool undo)
{
    CDbDrill drill(loc, tool, 999);
    return AddNcItem(*this, drill, plating, itemFlags, net, userData, undo, OpenFrame(undo, false), "Add Drill");
}

bool CLayer::AddSlot(const TPt<int>& start, const TPt<int>& end, int tool, int plating, uint32_t itemFlags,
                     uint64_t net, STRID userData, bool undo)
{
    CDbSlot slot(start, end, tool, 999);
    return AddNcItem(*this, slot, plating, itemFlags, net, userData, undo, OpenFrame(undo, false), "Add Slot");
}

bool CLayer::AddDrilledCircle(const TPt<int>& centre, int radius, int tool, int plating, uint32_t itemFlags,
                              uint64_t net, STRID userData, bool undo)
{
    if (radius <= 0)
        return false;
    CDbDrilledCircle circle(centre, radius, tool, 999);
    return AddNcItem(*this, circle, plating, itemFlags, net, userData, undo, OpenFrame(undo, false),
                     "Add Drilled Circle");
}

bool CLayer::AddDrilledText(const TPt<int>& loc, const char* text, bool vertical, int tool, int plating,
                            uint32_t itemFlags, uint64_t net, STRID userData, bool undo)
{
    CDbDrilledText drilled(loc, text, vertical, tool, 999);
    return AddNcItem(*this, drilled, plating, itemFlags, net, userData, undo, OpenFrame(undo, false),
                     "Add Drilled Text");
}
