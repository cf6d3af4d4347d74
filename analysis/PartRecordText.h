// The component records the part identification errors keep: an IPC-D-356 component with its
// pins and a centroid-list part with its pins, and their text forms. The assembly records of the
// same name write and read through these, so a stored error reads back what identification wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "core/TRct.h"

struct tagIPCPIN {
    std::string name;  // empty: shown by its number
    int number = 0;
    int x = 0, y = 0;
    bool top = true;
    bool through = false;
};

// A default component names no part ("???"), is a top surface-mount one and has no pins.
struct tagIPCCOMPONENT {
    std::string name = "???";
    bool top = true;
    bool surfaceMount = true;
    int state = 0;
    std::vector<tagIPCPIN> pins;
};

// "name, top, smt, state" then ",(pin, number, top, through, x, y)" per pin, x and y in hex; the
// file form breaks the line of pins (",\" then a line break and three tabs) before it passes 1020
// characters.
std::string IpcComponentText(const tagIPCCOMPONENT& component, bool fileForm);
// Reads what IpcComponentText writes (either form); numbers missing read as 0, a pin without its
// closing bracket ends the pins.
void ReadIpcComponentText(std::string_view text, tagIPCCOMPONENT& component);
// One pin: its point grown by 254000 on every side; no pins: all zeros; else the pins' box.
TRct<int> IpcComponentExtents(const std::vector<tagIPCPIN>& pins);
// The smallest non-zero pin spacing (the larger of |dx| and |dy|) of all pin pairs, or -1.
int IpcMinPinSpacing(const std::vector<tagIPCPIN>& pins);
// Half-size of the markers: 254000 without a spacing, 25400 below 76203, else a third of it.
int IpcMarkerSize(const std::vector<tagIPCPIN>& pins);

struct tagCENTROIDPIN {
    std::string name;
    TPt<int> location{0, 0};
};

// Side: 0 undefined, 1 top, 2 bottom.
struct tagCENTROIDPART {
    std::string refDes, deviceName, partNumber;
    TPt<int> location{0, 0};
    int rotation = 0;
    int side = 0;
    std::vector<tagCENTROIDPIN> pins;
};

// "(name, x, y)": the quoted name, x and y in hex.
std::string CentroidPinText(const tagCENTROIDPIN& pin);
// False when the text holds no "(" with a quoted name and a closing bracket (the pin is unchanged).
bool ReadCentroidPinText(std::string_view text, tagCENTROIDPIN& pin);
// "refdes, device, number, x, y, rotation, side" (texts quoted, x and y in hex) then ",(pin)" per
// pin; with wrap the line is broken as the IPC file form is.
std::string CentroidPartText(const tagCENTROIDPART& part, bool wrap);
// Fields that cannot be read leave x, y and the rotation as they were and make the side 0; a pin
// without its closing bracket is passed over.
void ReadCentroidPartText(std::string_view text, tagCENTROIDPART& part);
// With pins: the box of the location and the pins (a location of (0, 0) gives way to the first
// pin), grown by 25400; without: the location grown by 254000.
TRct<int> CentroidPartExtents(const tagCENTROIDPART& part);
