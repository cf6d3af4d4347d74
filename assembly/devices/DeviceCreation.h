// A footprint's devices made from what identification and imports know of a part: a centroid or
// silkscreen entry, the device information dialog, a prefix, a line of a bill of materials, and
// the part numbers an imported job gives its parts. Also the default names of devices.
#pragma once

#include <string>

class CDevice;
class CFootPrint;
class CFootPrintLibrary;
class CLayerTable;

// What a centroid file says of a part.
struct CentroidDeviceEntry {
    std::string refDes;
    std::string deviceName;
    std::string partNumber;
};

// One line of a bill of materials, in its column order.
struct BomDeviceEntry {
    std::string refDes;
    std::string deviceName;
    std::string partNumber;
    std::string description;
    std::string value;
    std::string tolerance;
};

// The run of letters the reference designator starts with; empty without one.
std::string RefDesPrefixOf(const std::string& refDes);

// The device's default name: its prefix (or "Device") and "_", then its footprint's name made a
// unique device name of the footprint's library, or without a footprint its number.
std::string DefaultDeviceName(const CDevice& device);

// The choices remembered for the run (not saved): the dialog's shift-only box in each of its uses,
// the same-prefix question's box and its last answer.
enum class DeviceDialogUse { Centroid = 0, Silk = 1, Plain = 2 };
bool& DeviceDialogShiftOnly(DeviceDialogUse use);
bool& SamePrefixShiftOnly();
bool& SamePrefixAnswer();

// Each returns the device, added to the footprint, or null when the user cancelled. shiftHeld
// stands for the Shift key where a shift-only choice may skip a question.
CDevice* DeviceFromCentroidEntry(CFootPrint& footprint, const CentroidDeviceEntry& entry, bool silent, bool shiftHeld);
CDevice* DeviceFromSilkEntry(CFootPrint& footprint, const std::string& text, bool silent, bool shiftHeld);
CDevice* DeviceFromDialog(CFootPrint& footprint, bool silent, bool shiftHeld);
CDevice* DeviceFromPrefix(CFootPrint& footprint);

// The name is the text, "_" and one or more decimal digits.
bool HasNumberedName(const CDevice& device, const std::string& text);
// Every non-empty text of the entry agrees with the device (the name as a numbered name).
bool MatchesBomEntry(const CDevice& device, const BomDeviceEntry& entry);
// A new device of the footprint from the entry, named "<name>_<first free number>".
CDevice* NewDeviceFromBomEntry(CFootPrint& footprint, const BomDeviceEntry& entry);
// The footprint's first device that matches the entry, else a new one from it.
CDevice* FindOrAddDevice(CFootPrint& footprint, const BomDeviceEntry& entry);

// After an imported job: the parts' part numbers become their devices. True when a part's device
// changed (the design is then modified).
bool DevicesFromPartNumbers(CFootPrint& footprint, CLayerTable& design);
bool DevicesFromPartNumbers(CFootPrintLibrary& library, CLayerTable& design);
