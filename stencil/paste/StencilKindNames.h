// The stencil shape kinds' display names for the stencil conversion records of the analysis.
#pragma once

class IStencilKindNames;

IStencilKindNames& ProgramStencilKindNames();
