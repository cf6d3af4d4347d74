#pragma once
// The composition root: the one place that installs the ports lower libraries declare, once,
// at start-up. The program calls it before it opens a design; tests that need the program's
// real wiring call it too. Installed ports are wiring: a session reset leaves them alone.

// Installs every port that has a provider. Calling it again changes nothing.
void InstallProgramPorts();

class IViewHost;
class ILogListControl;
// The ports the program's window provides, installed when the window exists: the drawing windows'
// host and the log view. Null uninstalls (the window is going).
void InstallWindowPorts(IViewHost* viewHost, ILogListControl* logView);
