// Assembly > Parts > Identify Using > Package Definitions... (command 3115, also under the Stencils
// menu): the package definition file, the part identification window in its package mode, the
// search on both sides and the run's summary.
#pragma once

class CLayerTable;

inline constexpr int kCmdIdentifyUsingPackageDefinitions = 3115;

// The window through the installed window side (its OK as it stands without one; not shown while
// a macro runs), the run, then the summary box; after any part was made the design is modified,
// the navigator reloaded and the view redrawn. When the user answered Interactive to a two-pin
// question the candidate pick starts and true comes back: the run's summary follows the pick.
bool IdentifyUsingPackageDefinitionsCommand(CLayerTable& design);
void RegisterPackageIdentificationCommand();
