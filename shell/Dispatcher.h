// The command dispatcher: every command of the program, whatever its source (menus, tool bars,
// hot keys, context menus, the user menu, macros), is a number that DispatchCommand turns into
// the operation that carries it out. Around each ordinary command it ends the interactive
// command in progress, keeps the current and the last command number, and brings the
// document's modified mark up to date. It catches nothing. Main thread only.
#pragma once

// Runs one command: 1 when the number's operation ran (or the dispatcher refused it with its
// own message), 0 for -1, an unknown number or one whose operation is not available yet. A
// user-menu number (55000-55063) returns RunUserMenuItem's result.
int DispatchCommand(int number);
// Whether DispatchCommand would carry the number out: a known number whose operation exists, or
// one the dispatcher answers itself (the select-group commands, and those that select first and
// then run their operation).
bool CanDispatchCommand(int number);
// The user-menu item number - 55000: a loaded macro of that name runs, else the named command;
// otherwise the warning "Command \"%s\" not found.". 1 when something ran.
int RunUserMenuItem(int number);

// The command in progress (-1 none); operations that serve several numbers read it.
int CurrentCommand();
void SetCurrentCommand(int number);
// The last number dispatched outside the view commands (-1 at start).
int LastCommandIssued();

// Set while the macro developer runs a command only to record it: commands gather their
// settings and act on nothing.
bool IsRecordingOnly();
void SetRecordingOnly(bool on);

// The document's modified mark, brought up to date after every command.
bool IsDocumentModified();
void SetDocumentModified(bool modified);

// The operations the shell carries out itself (view switches, backside and negative view, the
// Run Macro dialog), registered once by the composition root.
void RegisterShellCommandOperations();
