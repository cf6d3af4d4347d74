#pragma once
// The composition root's part that fills the program's format registry (io/FormatRegistry.h).

// Registers every reader and writer once, the open chain's readers in the order it tries them.
void RegisterFileFormats();
