// Assembly > Stencils > Generate... (3156), the non-part pad search (3159) and Analysis > Pad to
// Pad... (1001): their dialogs through the window port, the runs, the reports; and View Stepped
// Areas (2255).
#pragma once

constexpr int kCmdPadToPad = 1001;
constexpr int kCmdGenerateStencils = 3156;
constexpr int kCmdFindNonPartPads = 3159;
constexpr int kCmdViewSteppedAreas = 2255;
// Tools > Stencils > Setup Shapes: the stencil shapes dialog on the stencil information file.
constexpr int kCmdSetupStencilShapes = 2328;

// True when the generation ran.
bool GenerateStencilsCommand();
void FindNonPartPadsCommand();
// True when the dialog was confirmed and the analysis ran.
bool Pad2PadCommand();
// True when the dialog closed with OK.
bool SetupStencilShapesCommand();
void RegisterStencilGenerationCommands();
