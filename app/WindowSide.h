// What the engine asks of the program's window (IWindowSide): the drawing window's existence,
// the busy light around message boxes, the desktop's width, the clipboard's text and the log alert.
#pragma once

#include <optional>
#include <string>

#include "appsvc/ServicePorts.h"

class CFrameStatusBar;

class CWindowSide final : public IWindowSide {
public:
    explicit CWindowSide(CFrameStatusBar& status);

    void CloseSplash() override;
    bool DrawingWindowExists() const override { return true; }
    // The drawing window draws no cross-hair or rubber band of its own yet: nothing to erase.
    void EraseCrossHair() override {}
    void EraseRubberBands() override {}
    void StopBusyLight() override;
    void RestoreBusy() override;
    int DesktopWidth() const override;
    std::string ClipboardText() override;
    void SetClipboardText(std::string text) override;
    void ShowLogAlert(LOGENTRYTYPE type) override;

private:
    CFrameStatusBar& m_status;
    // The clipboard's text, read again only after the clipboard changed: the window asks on every
    // idle pass, and another program's clipboard may be slow to answer.
    std::optional<std::string> m_clipboard;
};
