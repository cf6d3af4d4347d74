// The stencil branch of the drawn-pad selection: a template of one or two items on the environment's
// drawn-pad record becomes stencil openings of the shape the user picks (a macro's current shape by
// name), through the stencil conversion.
#pragma once

class CLayerTable;

// The number of groups converted (0 when refused or cancelled). A template of other than one or two
// items gets "One or two items must be selected." (no box while a macro runs).
int RunHomePlateConversion(CLayerTable& design, int templateCount);
