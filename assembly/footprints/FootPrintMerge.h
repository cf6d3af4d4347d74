// Loading a footprint library file into the design's library: the file is read into a library of
// its own, which is then merged into the design's under the chosen answers to name and content
// conflicts. Saving writes the design's library whole or not at all.
#pragma once

#include <string>

class CDevice;
class CFootPrintLibrary;

// How a device of the incoming library that clashes with an existing one is handled.
enum DeviceConflictMode : int {
    DEVICE_OVERWRITE_EXISTING = 0,
    DEVICE_IGNORE_INCOMING = 1,
    DEVICE_RENAME_EXISTING = 2,
    DEVICE_RENAME_INCOMING = 3,
};
inline constexpr int kDeviceConflictModeMax = DEVICE_RENAME_INCOMING;

// The library file's version; files without a "Version" line are current.
struct FootPrintFileVersion {
    int major = 16;
    int minor = 9;
    // Written before window-paned shapes rounded every corner.
    bool IsBeforeRoundedPanes() const { return major < 16 || (major == 16 && minor < 9); }
};

// Reads a library file into the (empty) library. False with the message to show: "Can't open
// <path>", "Not a recognized Footprint Library file!" or "Unable to load footprint library."
// (the reason then follows on a line of its own).
bool LoadFootPrintLibraryFile(CFootPrintLibrary& into, const std::string& path, FootPrintFileVersion& version,
                              std::string& message);

// Whether any footprint of the incoming library matches one of the target (pins only).
bool LibrariesConflict(CFootPrintLibrary& target, const CFootPrintLibrary& incoming);

// Merges the incoming library into the target and empties it. With overwrite set a matched
// footprint takes the incoming data, else it keeps its own. False with the reason when no unique
// name could be found for a clash; what was merged until then stays merged.
bool MergeFootPrintLibrary(CFootPrintLibrary& target, CFootPrintLibrary& incoming, bool overwrite, int deviceMode,
                           std::string& error);

// Takes what the existing device lacks from the incoming one: empty texts, an empty paste-shape
// table, zero category and class, missing step data. False and nothing changed when they
// contradict each other.
bool AbsorbDevice(CDevice& existing, const CDevice& incoming);

// The file's footprints merged into (merge) or replacing (not merge) the library, no questions
// asked; false with the reason, the library unchanged, when the file cannot be read. With the
// report flag an older file gets its altered paste shape report (the interactive open; macros not).
bool LoadFootPrintLibraryInto(CFootPrintLibrary& library, const std::string& path, bool merge, bool overwrite,
                              int deviceMode, std::string& error, bool withReport = false);

// For a library read from a file written before window-paned shapes rounded every corner: the
// footprints whose pins use such a shape with a corner radius, listed in "AlteredPasteShapes.rpt"
// in the folder of the given path. True when a report was written; no use leaves no file, and a
// failed write leaves none either (the reason in the log).
bool WriteAlteredPasteShapeReport(const CFootPrintLibrary& library, const std::string& readPath);
