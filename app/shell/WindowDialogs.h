// The dialogs of commands whose models the engine holds and whose windows the program's window
// shows. Without a window (or before it exists) every such dialog counts as cancelled.
#pragma once

class CExportNCDlg;

class IWindowDialogs {
public:
    virtual ~IWindowDialogs();
    // File > Export > NC: the dialog over the model; true for OK (the model then holds the choices).
    virtual bool ShowExportNC(CExportNCDlg& dialog) = 0;
};

// Null uninstalls.
void SetWindowDialogs(IWindowDialogs* dialogs);
// The installed dialogs; null when there are none.
IWindowDialogs* WindowDialogs();

// The commands that open these dialogs, registered once by the composition root.
void RegisterWindowDialogCommands();
