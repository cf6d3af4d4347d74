#pragma once
// Step names of the CAD exports (IPC-2581, ODB++), made from a design or block file name.
#include <string>
#include <string_view>

// The file-name part of the path (no folder, no extension), every blank as "_", lower-cased
// when asked.
std::string MakeStepName(std::string_view path, bool lowered);
