// The main window's status bar: the ten panes (object name: the pane id), the progress layout
// that takes over during long operations, the busy light (a timer blinks it, no thread), the push
// button of an interactive command and the log-alert icon. It answers the status-bar services
// (IStatusBar).
#pragma once

#include <QObject>
#include <array>
#include <string>

#include "appsvc/StatusServices.h"

class CLed;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

class CFrameStatusBar final : public QObject, public IStatusBar {
public:
    explicit CFrameStatusBar(QStatusBar& bar);

    // The ten panes in the order of kStatusPaneIds.
    QLabel& Pane(size_t index) { return *m_panes[index]; }
    std::array<std::string, 10> PaneTexts() const;
    // The pane texts of the frame rules, unless a progress bar holds the status bar.
    void SetPaneTexts(const std::array<std::string, 10>& texts);
    std::string CoordinateLabel() const { return m_coordinates; }
    bool ProgressShown() const;
    bool LightOn() const { return m_lightOn; }
    CLed& Light() { return *m_light; }
    bool Busy() const { return m_busy; }

    std::intptr_t ShowProgressBar(std::string_view label) override;
    void DestroyProgressBar(std::intptr_t bar) override;
    void SetProgressPosition(std::intptr_t bar, int position) override;
    void ShowNormalPanes() override;
    std::string MessageText() override;
    void SetMessageText(std::string_view text) override;
    void ShowBusy(bool busy, bool blink) override;
    void ShowButton(std::string_view text) override;
    void SetCoordinateLabel(std::string_view text) override;
    void ShowAlertIcon(int icon) override;

    // The light's look: red when lit, green when idle.
    void SetLight(bool on);

private:
    QStatusBar& m_bar;
    std::array<QLabel*, 10> m_panes{};
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_button = nullptr;
    QTimer* m_blink = nullptr;
    CLed* m_light = nullptr;
    std::intptr_t m_nextBar = 2;
    std::intptr_t m_currentBar = 0;
    bool m_busy = false;
    bool m_lightOn = false;
    std::string m_coordinates;
};
