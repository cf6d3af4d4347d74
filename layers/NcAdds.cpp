// The typed adds of the NC item kinds.
#include "layers/Layer.h"
#include "model/ItemStore.h"
#include "model/MillItems.h"
#include "model/UndoRecorder.h"

bool CLayer::AddMilledCircle(const TPt<int>& centre, int radius, bool cw, bool inside, int tool, int plating,
                             uint32_t itemFlags, uint64_t net, STRID userData, bool undo)
{
    if (radius <= 0)
        return false;
    CDbMillCirc circle(centre, radius, cw, inside, tool);
    circle.SetFlags(itemFlags);
    circle.SetNet(net);
    if (userData)
        circle.SetUserData(userData);
    SetPlating(&circle, circle.GetTool(), plating);
    const bool frame = OpenFrame(undo, false);
    if (frame)
        UndoRecorder().BeginUndoFrame();
    const bool ok = AddItem(&circle, SLOT_INDEXED, true, false);
    if (frame)
        UndoRecorder().EndUndoFrame("Add Milled Circle");
    return ok;
}
