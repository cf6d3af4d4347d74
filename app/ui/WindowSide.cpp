/*
 * Passes small requests on to the status, splash, screen and clipboard services; where no primary
 * screen or clipboard exists, the answer is 0 or an empty string.
 */
#include "app/ui/WindowSide.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "app/StatusServices.h"
#include "app/ui/FrameStatusBar.h"
#include "app/ui/Splash.h"

void CWindowSide::StopBusyLight() { m_status.ShowBusy(false, false); }

void CWindowSide::RestoreBusy() { ResumeBusyIndicator(); }

int CWindowSide::DesktopWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

std::string CWindowSide::ClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdString() : std::string();
}

void CWindowSide::ShowLogAlert(LOGENTRYTYPE type) { SetLogAlert(static_cast<int>(type)); }

// The leading :: selects the free function; without it the method would call itself endlessly.
void CWindowSide::CloseSplash() { ::CloseSplash(); }
