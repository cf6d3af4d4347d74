// Content tests of the open chain: whether a file is IPC-2581 or PADS ASCII. (RS-274-X is asked of
// the format sniffer: IsRs274xFile in io/gerber/Sniffer.h.) A file that cannot be opened is neither.
#pragma once

#include <string>

// One of the first 5 lines contains "<IPC-2581 " (with the blank).
bool IsIpc2581File(const std::string& path);
// The first non-empty line contains "!PADS-POWERPCB", "*PADS2000" or "*PADS-PERFORM".
bool IsPadsAsciiFile(const std::string& path);
