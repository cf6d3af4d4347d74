// The macro recorder as design services reach it: a command number becomes its macro keyword,
// written while the recorder records.
#pragma once

#include "layers/MacroCommands.h"

class CProgramMacroCommands final : public IMacroCommands {
public:
    void RecordMacroCommand(int command) override;
};

// The keyword a recorded command is written as; null for a number the services do not record.
const char* MacroCommandKeyword(int command);
