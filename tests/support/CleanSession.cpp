/*
 * Sets the settings path first, then empties the UI port, and resets the session values last.
 */
#include "support/CleanSession.h"

#include "core/Session.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace pxtest {

void StartCleanSession(const TempFolder& folder)
{
    SetSettingsPath(folder / "settings.ini");
    SetUiPort(nullptr);
    HeadlessUiPort().Clear();
    ResetSession();
}

}  // namespace pxtest
