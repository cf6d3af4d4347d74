// Assembly > Stencils > Generate... (3156), the non-part pad search (3159) and Analysis > Pad to
// Pad... (1001): their dialogs through the window port, the runs, the reports.
#pragma once

constexpr int kCmdPadToPad = 1001;
constexpr int kCmdGenerateStencils = 3156;
constexpr int kCmdFindNonPartPads = 3159;

// True when the generation ran.
bool GenerateStencilsCommand();
void FindNonPartPadsCommand();
// True when the dialog was confirmed and the analysis ran.
bool Pad2PadCommand();
void RegisterStencilGenerationCommands();
