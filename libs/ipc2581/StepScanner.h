#pragma once
// The step names of an IPC-2581 file, found in its bytes without an XML parser.
#include <string>
#include <string_view>
#include <vector>

namespace Mivvet {

// The mark a step that repeats other steps (a panel) gets after its name.
inline constexpr std::string_view kPanelMark = " [panel]";
// A listed name keeps at most this many bytes (its mark included).
inline constexpr std::size_t kStepNameBytes = 259;

// The names of the Step elements whose first attribute is `name`, in file order, up to the end
// of CadData; none when the file cannot be read. `stopAtFF`: a byte 0xFF ends the scan.
std::vector<std::string> ScanStepNames(const std::string& path, bool stopAtFF = false);
// The same over bytes in memory.
std::vector<std::string> ScanStepNamesIn(std::string_view bytes, bool stopAtFF = false);

// Every " [panel]" taken out of a listed name.
std::string WithoutPanelMark(std::string name);

}  // namespace Mivvet
