/*
 * Passes the engine's requests on to the status bar, the splash and Qt's clipboard. The clipboard
 * text is kept after the first read or a write, and the clipboard's change signal throws it away.
 */
#include "app/WindowSide.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "appsvc/StatusServices.h"
#include "app/FrameStatusBar.h"
#include "app/Splash.h"

void CWindowSide::StopBusyLight() { m_status.ShowBusy(false, false); }

void CWindowSide::RestoreBusy() { ResumeBusyIndicator(); }

int CWindowSide::DesktopWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

CWindowSide::CWindowSide(CFrameStatusBar& status) : m_status(status)
{
    if (const QClipboard* clipboard = QGuiApplication::clipboard())
        QObject::connect(clipboard, &QClipboard::dataChanged, &m_status, [this] { m_clipboard.reset(); });
}

void CWindowSide::SetClipboardText(std::string text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
    // Stored after setText(), which can raise the change signal during the call and clear the kept
    // text.
    m_clipboard = std::move(text);
}

std::string CWindowSide::ClipboardText()
{
    // An empty clipboard is kept as an empty string, which differs from "not read yet".
    if (!m_clipboard) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        m_clipboard = clipboard ? clipboard->text().toStdString() : std::string();
    }
    return *m_clipboard;
}

void CWindowSide::ShowLogAlert(LOGENTRYTYPE type) { SetLogAlert(static_cast<int>(type)); }

// The leading :: picks the global function; without it the method would call itself without end.
void CWindowSide::CloseSplash() { ::CloseSplash(); }
