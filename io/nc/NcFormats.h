// The NC drill and rout formats in the format registry: the reader of Excellon, Excellon 2,
// Takeuchi and Sieb & Meyer programs.
#pragma once

#include <memory>
#include <string_view>

#include "io/FormatReader.h"

// Sure for a program whose first line is M48 or a Sieb & Meyer header (%1000, %1002, %3000,
// %5000); Maybe for lines that select tools and give coordinates and nothing of a Gerber file.
SniffResult SniffNcProgram(std::string_view head, bool isFolder);

// Registered in the program's format registry by the composition root.
std::unique_ptr<IFormatReader> MakeNcFormatReader();
