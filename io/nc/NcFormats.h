// The NC drill and rout formats in the format registry: the reader of Excellon, Excellon 2,
// Takeuchi and Sieb & Meyer programs.
#pragma once

#include <exception>
#include <memory>
#include <string_view>

#include "io/FormatReader.h"
#include "io/nc/NcImport.h"

// Sure for a program whose first line is M48 or a Sieb & Meyer header (%1000, %1002, %3000,
// %5000); Maybe for lines that select tools and give coordinates and nothing of a Gerber file.
SniffResult SniffNcProgram(std::string_view head, bool isFolder);

// Registered in the program's format registry by the composition root.
std::unique_ptr<IFormatReader> MakeNcFormatReader();

class CNCToolTable;
struct tagFILEFORMAT;

// The options of the reader "NC Layer" (kind Layers): one drill or rout program onto the
// request's layer, as Import NC, its macro keywords and the batch import read it. Without options
// it reads in the environment's NC import format with a tool table of the program's own.
class CNcLayerReadOptions final : public CFormatOptions {
public:
    tagFILEFORMAT* format = nullptr;  // the format to read with; null: the environment's
    CNCToolTable* toolTable = nullptr;  // the table the tools go into; null: one named after the file
    bool batch = false;  // the batch import reads it (its own messages)
    tagNCIMPORTOPTIONS options;  // what the NC import window chose besides the format
    // The caller puts back what a read that failed left, as it always has, and rethrows what the
    // read threw: the registry is told the file was read, and `read` and `thrown` say how it went.
    bool callerCleansUp = false;
    mutable bool read = false;
    mutable std::exception_ptr thrown;
};

// Registered in the program's format registry by the composition root: the reader "NC Layer".
std::unique_ptr<IFormatReader> MakeNcLayerFormatReader();
