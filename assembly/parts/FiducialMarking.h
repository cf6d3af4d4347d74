#pragma once
// Marking flashes of the top and bottom copper layers as board fiducials (by name) or part
// fiducials (by reference designator), and the board fiducial names the marking proposes.
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"

class CDbFlash;
class CPartBlock;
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

// The parts of one side sorted by reference designator in natural order, an equal one after
// those before it.
std::vector<CPartBlock*> SidePartsByRefDes(const CLayerTable& design, bool top);

// The "Fiducial Identification" dialog without its window: the type (settings "Part", 1 Part),
// the side's parts with the one nearest the flash chosen, the proposed board name.
class CFiducialIdModel {
public:
    CFiducialIdModel(CLayerTable& design, const CLayer& layer, CDbFlash& flash);

    bool part = true;  // the type: a part fiducial, else a board one
    bool typeEnabled = true;  // false with no part on the flash's side: Board only
    std::vector<std::string> refDes;  // the side's parts in list order
    int chosen = -1;  // index into refDes
    std::string name;  // the board fiducial name

    // "Reference Designator:" for a part, "Fiducial Name:" for a board fiducial.
    const char* Label() const { return part ? "Reference Designator:" : "Fiducial Name:"; }
    // Marks the flash; false (the dialog stays) when a name is missing or the flash is refused.
    // The type is kept in the settings.
    bool Ok();

private:
    const CLayer& m_layer;
    CDbFlash& m_flash;
};
