#pragma once
// The aperture-converter list of the program's options (up to 180 entries {description, file
// name, use count}, section "Ap Converter"), the converter folder, and the search for a converter
// that accepts a file.

#include <string>
#include <vector>

#include "appsvc/Options.h"

// The options' list. While it has no entry it takes the descriptions the program ships (ApConv
// of the application folder), in name order.
std::vector<ApConverterEntry>& ApConverterList();
// Writes the list back: "File %d" per entry, the entries above it (up to 179) deleted.
bool SaveApConverterFiles();

// The folder of aperture converters: the options' "Aperture Converters" of section "Paths",
// default the application data folder's "ApConv".
std::string ApConverterFolder();
// The shipped descriptions: ApConv in the application folder.
std::string ShippedApConverterFolder();
// The description file of an entry: in the converter folder, else among the shipped ones; ""
// when the file name is not a safe bare name.
std::string ApConverterPath(const ApConverterEntry& entry);

// Tries the list's converters on a file in list order, without output, until one converts
// lines: its index; -1 when none does, -2 when Escape was pressed (interactive only).
// The log of the tries goes to logPath.
int FindAcrConverter(const std::string& sourcePath, const std::string& logPath, bool interactive);
