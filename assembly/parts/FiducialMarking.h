#pragma once
// Marking flashes of the top and bottom copper layers as board fiducials (by name) or part
// fiducials (by reference designator), and the board fiducial names the marking proposes.
#include <string>
#include <string_view>
#include <vector>

class CDbFlash;
class CLayer;
class CLayerTable;

// The prefix of proposed board fiducial names, kept for the run ("BRD_" at start).
std::string& BoardFiducialPrefix();

// The largest n of the names that are the prefix followed by decimal digits only; 0 when none or
// when the prefix is empty.
int HighestBoardFiducialNumber(const std::vector<std::string>& names, std::string_view prefix);
int HighestBoardFiducialNumber(const CLayerTable& design, std::string_view prefix);

// The name proposed for the next board fiducial: the prefix and one more than the highest.
std::string ProposedBoardFiducialName(const CLayerTable& design);

// The prefix after a board fiducial was named: the text before its first digit when that digit
// is not the first character, else the current prefix.
std::string PrefixAfterBoardName(std::string_view name, std::string_view current);

enum class FiducialMark { Marked, NotCopper, PartPin, NoName };

// Marks the flash of the layer. Only top and bottom copper take fiducials; a part's pin is
// refused with a warning box. A board fiducial's name moves the prefix.
FiducialMark MarkFiducial(const CLayer& layer, CDbFlash& flash, bool board, std::string_view name);
