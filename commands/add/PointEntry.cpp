#include "commands/add/PointEntry.h"

#include "appsvc/Env.h"

namespace {
// The drawing window as the record names it: only whether one is named matters to the senders.
int drawingWindowMark;
}  // namespace

void EnablePointEntry() { GetDesignEnv().AbsCoords.Window = &drawingWindowMark; }

void DisablePointEntry() { GetDesignEnv().AbsCoords.Window = nullptr; }

bool IsPointEntryEnabled() { return GetDesignEnv().AbsCoords.Window != nullptr; }

void SetLastEnteredPoint(int x, int y)
{
    GetDesignEnv().AbsCoords.x = x;
    GetDesignEnv().AbsCoords.y = y;
}
