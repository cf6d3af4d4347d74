// What design services ask of the macro recorder: a command that ran is written to the macro
// being recorded. Without a recorder nothing is written.
#pragma once

// Command numbers the services record.
enum : int {
    MACRO_COMMAND_PURGE = 10512,
};

class IMacroCommands {
public:
    virtual ~IMacroCommands();
    virtual void RecordMacroCommand(int command) = 0;
};

class CNullMacroCommands : public IMacroCommands {
public:
    void RecordMacroCommand(int) override {}
};

// The installed recorder (never null).
IMacroCommands& MacroCommands();
// Installs it; null uninstalls. The caller keeps ownership.
void SetMacroCommands(IMacroCommands* commands);
