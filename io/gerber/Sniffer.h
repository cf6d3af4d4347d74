// The input format sniffer: looks at a Gerber or NC drill file before it is read and fills a format
// descriptor with what the file shows (dialect, kind, block ends, digits, zero suppression, mode,
// units, decimal point, a drill file's coordinate extents). What a header states is taken; what it
// does not is guessed from the coordinate words.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"

// Opens the file's bytes from their start; null when they cannot be opened. The drill path reads
// the file more than once.
using SniffOpener = std::function<std::unique_ptr<IByteSource>()>;

// kind 0 asks for a Gerber file, 1 for a drill file (a file whose first line is M48, %%1000,
// %%1002, %%3000, %%5000 or % is a drill file whatever was asked). The base gives the starting
// values (null: the environment's input descriptor of that kind). With verbose, the problems of the
// start and of both paths are shown (through the UI port); a missing line terminator and the drill
// path's analysis problems are shown in any case. Null when the file cannot be opened or read or
// has no line terminators.
std::unique_ptr<tagFILEFORMAT> SniffFileFormat(const std::string& path, int kind, bool verbose,
                                               const tagFILEFORMAT* base);
// The same over any bytes; `name` stands for the file in messages.
std::unique_ptr<tagFILEFORMAT> SniffFormat(const SniffOpener& open, const std::string& name, int kind, bool verbose,
                                           const tagFILEFORMAT* base);

// Most coordinate lines the drill path's analysis takes (the rest of the file is not analysed).
constexpr std::size_t kSniffMaxDrillSamples = 1000000;

// Whether the sniffer takes the file for RS-274-X (a Gerber sniff, quietly).
bool IsRs274xFile(const std::string& path);
