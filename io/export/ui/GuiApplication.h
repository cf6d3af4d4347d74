// The Qt back ends (bands of the bitmap export, text outlines) need a QGuiApplication. The
// window program has one; a run without a window gets one from the hook on first need.
#pragma once

class IGuiApplicationHook {
public:
    virtual ~IGuiApplicationHook();
    // Makes the process's QGuiApplication (offscreen); false when it could not be made.
    virtual bool MakeGuiApplication() = 0;
};

// Wiring: installed once by the program's composition root (null uninstalls).
void SetGuiApplicationHook(IGuiApplicationHook* hook);
// True when a QGuiApplication exists, made through the hook when there was none; otherwise the
// reason is logged.
bool EnsureGuiApplication();
