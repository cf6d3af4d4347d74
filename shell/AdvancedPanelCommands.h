// Tools > Panelize > Advanced... (2595): the one-up question, the set-up on a working copy of the
// panel record, its OK regenerating the panel into the design; Tools > Panelize > Promote Image
// Data... (2593): the chosen image layers become panel items in one undo frame.
#pragma once

class CLayerTable;

constexpr int kCmdPromoteImageData = 2593;
constexpr int kCmdAdvancedPanelization = 2595;

inline constexpr const char* kOneUpQuestion = "The current design appears to be a one-up design. If so and you\n"
                                              "wish to panelize it, save the design and start with an empty design.";

// False when the one-up question was not answered "Continue" (nothing changed); else true,
// whether the set-up was confirmed or not.
bool AdvancedPanelization(CLayerTable& design);
// False when the design has no advanced panel or the dialog was cancelled.
bool PromoteImageData(CLayerTable& design);

// Registers 2593 and 2595.
void RegisterAdvancedPanelCommands();
