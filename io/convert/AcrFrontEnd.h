#pragma once
// The aperture-list conversion front end: one conversion of a foreign list (aperture, tool,
// centroid or BOM list) through a converter description (.acr) into the program's own list
// format, with a plain-text conversion log. One conversion runs at a time, on the main thread:
//   AcrLoadConverter (keep log open 1), AcrConvertFile, read the output, AcrShutdown.
// Results: > 0 statements compiled / records converted, 0 none, -1 log not opened,
// -2 description or input not opened, -3 output not created (or not written).

#include <cstdint>
#include <string>
#include <string_view>

// List kinds of the two main operations.
enum AcrListKind : int { kAcrApertureList = 0, kAcrToolList = 1, kAcrCentroidList = 2, kAcrBomList = 3 };

int AcrLoadConverter(const std::string& description, const std::string& logPath, int keepLogOpen, int kind);
int AcrLoadApertureConverter(const std::string& description, const std::string& logPath, int keepLogOpen);
// outputName empty: the input's name with the first extension of extensionList.
int AcrConvertFile(const std::string& inputPath, const std::string& outputName, const std::string& extensionList,
                   const std::string& logPath, int noOutput, int keepLogOpen, int kind);
int AcrConvertApertureFile(const std::string& inputPath, const std::string& outputName,
                           const std::string& extensionList, const std::string& logPath, int noOutput, int keepLogOpen);
// Unloads the converter extension and closes the log.
void AcrShutdown();

// The header of a converted list, written before its first line.
bool AcrWriteHeader();
// Writes bytes to the converted list that the handle names; the number written or -1.
int AcrWriteOutput(std::uint16_t handle, const char* bytes, int length);
// Bytes written so far to that output; -1 when the handle names none.
int AcrOutputWritten(std::uint16_t handle);
// "ERROR -> <text>" and a line feed in the log; nothing without a log.
void AcrLogError(std::string_view text);
// Any text into the log (nothing without one).
void AcrLog(std::string_view text);
bool AcrLogOpen();

// The derived output path of AcrConvertFile (exposed for the callers that delete it).
std::string AcrDeriveOutputPath(const std::string& inputPath, const std::string& extensionList);
