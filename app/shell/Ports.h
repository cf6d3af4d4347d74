#pragma once
// The composition root: the one place that installs the ports lower libraries declare, once,
// at start-up. The program calls it before it opens a design; tests that need the program's
// real wiring call it too. Installed ports are wiring: a session reset leaves them alone.

// Installs every port that has a provider. Calling it again changes nothing.
void InstallProgramPorts();

class IViewHost;
class ILogListControl;
class IStatusBar;
class IWindowSide;
// The ports the program's window provides, installed when the window exists: the drawing windows'
// host, the log view, the status bar and the window side. Null members uninstall (the window is
// going).
struct CWindowPorts {
    IViewHost* viewHost = nullptr;
    ILogListControl* logView = nullptr;
    IStatusBar* statusBar = nullptr;
    IWindowSide* windowSide = nullptr;
};
void InstallWindowPorts(const CWindowPorts& ports);
