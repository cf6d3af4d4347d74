// The program with its main window: the Qt application (which takes its own options such as
// "-platform offscreen" off the command line), the start-up, the main frame, the job of the
// command line, then the event loop until the window closes. SIGTERM closes the window as the
// user would.
#pragma once

// The exit code of the run.
int RunWindowProgram(int argc, char** argv);

// True when Qt can show a window here: a platform was named (option or QT_QPA_PLATFORM) or a
// display is there (DISPLAY, WAYLAND_DISPLAY).
bool WindowPlatformAvailable(int argc, char** argv);

class CMainFrame;
// The commands that reach the window while it runs the program (printing, the tool-bar and view-tab
// windows, the macro developer): on once the window is up, off before it goes.
void RegisterWindowCommands(CMainFrame& frame, bool on);
