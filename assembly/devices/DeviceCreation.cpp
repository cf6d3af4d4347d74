/*
 * Finds or makes the device a part should use, from a centroid entry, a silkscreen text, a bill of
 * materials line, a typed prefix or the part numbers of an imported design. The lookups run first,
 * and a new device is added to the footprint only when they find none. The interactive paths share
 * remembered shift-only choices: once a box is ticked, its question appears only while Shift is
 * held. The import pass works in place, renaming devices and repointing parts by device number,
 * then drops the library's part lookups.
 */
#include "assembly/devices/DeviceCreation.h"

#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appsvc/MessageBoxEx.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "assembly/devices/DeviceInfoDlg.h"
#include "assembly/footprints/FootPrintLibrary.h"
#include "assembly/parts/PartRecord.h"
#include "core/Session.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

// The cast is needed because isalpha is undefined for a negative char, which a non-ASCII letter
// can be.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A device of the footprint made with the texts and the next colour; an empty prefix stays empty.
CDevice* MakeDevice(CFootPrint& footprint, const std::string& name, const std::string& partNumber,
                    const std::string& prefix)
{
    const int colour = NextDevicePaletteColour();
    CDevice* device = footprint.NewDevice(name, partNumber, prefix, colour);
    // NewDevice already receives the prefix; writing it again makes the caller's text final, even
    // when it is empty.
    if (device)
        device->refDesPrefix = prefix;
    return device;
}

// The dialog in one of its uses: OK makes the device and remembers the check box, Cancel gives null.
CDevice* DeviceThroughDialog(CFootPrint& footprint, CDeviceInfoDlg& dialog, DeviceDialogUse use)
{
    dialog.shiftOnly = DeviceDialogShiftOnly(use);
    if (!RunDeviceInfoDialog(dialog))
        return nullptr;
    // Stored only after OK, so a cancelled dialog leaves the remembered choice as it was.
    DeviceDialogShiftOnly(use) = dialog.shiftOnly;
    return NewDeviceFromInfoDialog(footprint, dialog);
}

bool DialogSkipped(DeviceDialogUse use, bool shiftHeld) { return DeviceDialogShiftOnly(use) && !shiftHeld; }

// The same-prefix question, or its remembered answer.
bool UseSamePrefixDevice(const CDevice& candidate, bool shiftHeld)
{
    // The remembered answer is used only when the box is ticked and Shift is up. After No with the
    // box ticked, later candidates are declined without a question until Shift is held.
    if (!SamePrefixShiftOnly() || shiftHeld) {
        const std::string shown = candidate.name.empty() ? candidate.partNumber : candidate.name;
        CMessageBoxEx box("Footprint Identification", "Found device " + shown + " with same prefix, use it?",
                          {"Yes", "No"}, true, SamePrefixShiftOnly());
        // Any result other than the first button counts as No.
        SamePrefixAnswer() = box.DoModal() == kBoxSlotIds[0];
        SamePrefixShiftOnly() = box.GetCheck();
    }
    return SamePrefixAnswer();
}

// Parts refer to a device by number, not by pointer or position, so reordering the list does not
// break the link. Null when no device of this footprint has the number.
CDevice* DeviceOfNumber(const CFootPrint& footprint, std::uint32_t number)
{
    for (const auto& d : footprint.devices)
        if (d && static_cast<std::uint32_t>(d->number) == number)
            return d.get();
    return nullptr;
}

// A copy of the footprint's first device under the part number, with a new device number.
CDevice* CopyFirstDeviceAs(CFootPrint& footprint, const std::string& partNumber)
{
    // With no first device to copy, a plain one is made whose name and part number are both the
    // given number.
    if (footprint.devices.empty() || !footprint.devices.front())
        return footprint.NewDevice(partNumber, partNumber);
    const CDevice& first = *footprint.devices.front();
    auto copy = std::make_unique<CDevice>(&footprint, first);
    copy->number = NextDeviceNumber();
    copy->name = partNumber;
    copy->partNumber = partNumber;
    copy->category = first.category;
    copy->deviceClass = first.deviceClass;
    return footprint.AddDevice(std::move(copy));
}

// A device with the prefix and every other field at its default, named by its default name.
CDevice* NewDefaultDevice(CFootPrint& footprint, const std::string& prefix)
{
    // The probe is never added to the footprint; it only carries the footprint and prefix that
    // DefaultDeviceName reads.
    CDevice probe(&footprint);
    probe.refDesPrefix = prefix;
    CDevice* device = footprint.NewDevice(DefaultDeviceName(probe), {}, prefix);
    if (device)
        device->refDesPrefix = prefix;
    return device;
}

// Renamed devices go back to their places in name order.
void KeepDevicesInNameOrder(CFootPrint& footprint)
{
    // The list is emptied first so that AddDevice places each device anew under its current name.
    // Ownership passes through the temporary vector.
    std::vector<std::unique_ptr<CDevice>> taken;
    taken.swap(footprint.devices);
    for (auto& d : taken)
        footprint.AddDevice(std::move(d));
}

}  // namespace

bool& DeviceDialogShiftOnly(DeviceDialogUse use)
{
    // The enumerator's value is the index, so these entries must stay in the order of
    // DeviceDialogUse, and a new use needs an entry here. The caller gets a reference and writes
    // the choice straight through it.
    static std::array<CSessionValue<bool>, 3> v{
        CSessionValue<bool>(SessionTier::Domain, "assembly.deviceDialogShiftOnlyCentroid", false),
        CSessionValue<bool>(SessionTier::Domain, "assembly.deviceDialogShiftOnlySilk", false),
        CSessionValue<bool>(SessionTier::Domain, "assembly.deviceDialogShiftOnlyPlain", false)};
    return *v[static_cast<size_t>(use)];
}

bool& SamePrefixShiftOnly()
{
    static CSessionValue<bool> v(SessionTier::Domain, "assembly.samePrefixShiftOnly", false);
    return *v;
}

bool& SamePrefixAnswer()
{
    static CSessionValue<bool> v(SessionTier::Domain, "assembly.samePrefixAnswer", false);
    return *v;
}

std::string RefDesPrefixOf(const std::string& refDes)
{
    // "IC7A" gives "IC", and "12R" gives an empty prefix because it starts with a digit.
    size_t n = 0;
    while (n < refDes.size() && IsLetter(refDes[n]))
        ++n;
    return refDes.substr(0, n);
}

std::string DefaultDeviceName(const CDevice& device)
{
    // Prefix "R" on a footprint named "0603" gives the base "R_0603"; without a prefix it is
    // "Device_0603".
    std::string base = (device.refDesPrefix.empty() ? std::string("Device") : device.refDesPrefix) + "_";
    if (!device.footprint)
        return base + std::to_string(device.number);
    base += device.footprint->name;
    if (device.footprint->library) {
        const std::string unique = device.footprint->library->UniqueDeviceName(base.c_str(), false);
        // An empty result from the library falls back to the plain base name.
        if (!unique.empty())
            return unique;
    }
    return base;
}

CDevice* DeviceFromCentroidEntry(CFootPrint& footprint, const CentroidDeviceEntry& entry, bool silent, bool shiftHeld)
{
    // Device name, part number and prefix are tried in that order, and the first hit wins. Only a
    // prefix hit has to be confirmed, since many different parts can share a prefix; a declined
    // candidate leads on to a new device.
    const std::string prefix = RefDesPrefixOf(entry.refDes);
    CDevice* found = nullptr;
    if (!entry.deviceName.empty())
        found = footprint.FindDeviceByName(entry.deviceName);
    if (!found && !entry.partNumber.empty())
        found = footprint.FindDeviceByPartNumber(entry.partNumber);
    if (!found && !prefix.empty()) {
        CDevice* candidate = footprint.FindDeviceByPrefix(prefix);
        if (candidate && UseSamePrefixDevice(*candidate, shiftHeld))
            found = candidate;
    }
    if (found)
        return found;

    std::string name = entry.deviceName;
    // The dialog is offered only when the entry gives neither name nor part number. Otherwise the
    // device is made directly, named by the device name or, failing that, the part number.
    if (name.empty() && entry.partNumber.empty()) {
        name = "Device_" + std::to_string(NextDeviceNumber());
        if (!silent && !DialogSkipped(DeviceDialogUse::Centroid, shiftHeld)) {
            CDeviceInfoDlg dialog(footprint.library, name, {}, prefix);
            return DeviceThroughDialog(footprint, dialog, DeviceDialogUse::Centroid);
        }
    } else if (name.empty()) {
        name = entry.partNumber;
    }
    return MakeDevice(footprint, name, entry.partNumber, prefix);
}

CDevice* DeviceFromSilkEntry(CFootPrint& footprint, const std::string& text, bool silent, bool shiftHeld)
{
    // The whole text is taken as the prefix, without cutting it at the first non-letter, and a
    // match is used without asking.
    if (CDevice* found = footprint.FindDeviceByPrefix(text))
        return found;
    const std::string name = "Device_" + text + "_" + std::to_string(NextDeviceNumber());
    if (!silent && !DialogSkipped(DeviceDialogUse::Silk, shiftHeld)) {
        CDeviceInfoDlg dialog(footprint.library, name, {}, text);
        return DeviceThroughDialog(footprint, dialog, DeviceDialogUse::Silk);
    }
    return MakeDevice(footprint, name, {}, text);
}

CDevice* DeviceFromDialog(CFootPrint& footprint, bool silent, bool shiftHeld)
{
    // A silent run or a skipped dialog still yields a device, with the prefix "RD".
    if (silent || DialogSkipped(DeviceDialogUse::Plain, shiftHeld))
        return NewDefaultDevice(footprint, "RD");
    CDeviceInfoDlg dialog(footprint.library);
    return DeviceThroughDialog(footprint, dialog, DeviceDialogUse::Plain);
}

CDevice* DeviceFromPrefix(CFootPrint& footprint)
{
    const std::optional<std::string> prefix =
        PromptForString("Device Reference Designator Prefix", "Device Reference Designator Prefix", "RD", 63);
    // Only a missing answer cancels. An empty text is accepted and gives a name starting with
    // "Device_".
    if (!prefix)
        return nullptr;
    return NewDefaultDevice(footprint, *prefix);
}

bool HasNumberedName(const CDevice& device, const std::string& text)
{
    const std::string& name = device.name;
    // The length test comes first: it keeps the index of the underscore in range and guarantees at
    // least one character after it. For "CAP", "CAP_12" passes while "CAP", "CAP_" and "CAP_1A"
    // fail.
    if (name.size() < text.size() + 2 || name.compare(0, text.size(), text) != 0 || name[text.size()] != '_')
        return false;
    for (size_t i = text.size() + 1; i < name.size(); ++i)
        if (!IsDigit(name[i]))
            return false;
    return true;
}

bool MatchesBomEntry(const CDevice& device, const BomDeviceEntry& entry)
{
    // An empty field in the entry matches anything, so an entry with no texts matches every
    // device. The comparison is exact, so "10k" and "10K" differ, and the reference designator
    // plays no part.
    if (!entry.deviceName.empty() && !HasNumberedName(device, entry.deviceName))
        return false;
    const auto passes = [](const std::string& wanted, const std::string& have) {
        return wanted.empty() || wanted == have;
    };
    return passes(entry.partNumber, device.partNumber) && passes(entry.description, device.description) &&
           passes(entry.value, device.value) && passes(entry.tolerance, device.tolerance);
}

CDevice* NewDeviceFromBomEntry(CFootPrint& footprint, const BomDeviceEntry& entry)
{
    const std::string base = entry.deviceName.empty() ? std::string("Device") : entry.deviceName;
    const std::string name = footprint.library ? footprint.library->UniqueDeviceName(base.c_str(), true) : base + "_1";
    // Null here means that no name was free, not that a user cancelled, so callers must expect it
    // without any dialog.
    if (name.empty()) {
        AddLogLine("No unique device name found for \"" + base + "\".", LOG_ERROR);
        return nullptr;
    }
    const std::string prefix = RefDesPrefixOf(entry.refDes);
    CDevice* device =
        footprint.NewDevice(name, entry.partNumber, prefix, -1, entry.description, entry.value, entry.tolerance);
    if (device)
        device->refDesPrefix = prefix;
    return device;
}

CDevice* FindOrAddDevice(CFootPrint& footprint, const BomDeviceEntry& entry)
{
    // The first match in list order wins, so an entry with few texts may take a device that has
    // more details.
    for (const auto& d : footprint.devices)
        if (d && MatchesBomEntry(*d, entry))
            return d.get();
    return NewDeviceFromBomEntry(footprint, entry);
}

bool DevicesFromPartNumbers(CFootPrint& footprint, CLayerTable& design)
{
    // Kept apart because a rename changes a device while its parts keep their device number; only
    // a repointed part makes the result true.
    bool changed = false;
    bool renamed = false;
    for (CPartBlock* part : design.GetPartBlocks()) {
        if (!part || PartFootprint(*part) != &footprint)
            continue;
        // The part's own number: its device's would hide the numbers of the parts after it.
        const std::string number = part->GetIPC2581PartName();
        CDevice* device = DeviceOfNumber(footprint, part->DeviceId);
        // Both placeholder texts count as having no part number.
        if (!number.empty() && number != "<Unknown>" && number != "<no BOM entry>") {
            // The first numbered part claims a device that has no part number yet. If U1 "A", U2
            // "A" and U3 "B" share such a device, U1 names it "A", U2 already agrees, and U3 moves
            // to a device "B", found or copied from the footprint's first.
            if (device && device->partNumber.empty()) {
                device->name = number;
                device->partNumber = number;
                renamed = true;
                continue;
            }
            if (device && device->partNumber == number)
                continue;
            CDevice* chosen = footprint.FindDeviceByPartNumber(number);
            if (!chosen)
                chosen = CopyFirstDeviceAs(footprint, number);
            if (chosen) {
                part->DeviceId = static_cast<std::uint32_t>(chosen->number);
                changed = true;
            }
        } else if (device) {
            device->name = footprint.name + "_Device";
            device->partNumber.clear();
            renamed = true;
        }
    }
    // Sorting waits until the walk is over, so it is done once however many devices were renamed.
    if (renamed)
        KeepDevicesInNameOrder(footprint);
    return changed;
}

bool DevicesFromPartNumbers(CFootPrintLibrary& library, CLayerTable& design)
{
    bool changed = false;
    // The list may not change under the walk: only devices are added, to their own footprints.
    for (size_t i = 0; i < library.footprints.size(); ++i)
        if (CFootPrint* fp = library.footprints[i].get(); fp && !fp->deleted)
            changed = DevicesFromPartNumbers(*fp, design) || changed;
    // Done even when the result is false, because devices may have been renamed without any part
    // being repointed.
    ForgetPartLookups(library);
    return changed;
}
