// The NC program writers of each dialect.
#pragma once

#include <memory>

#include "io/nc/NcExport.h"

// Excellon and Excellon 2 (1, 2), Sieb & Meyer 1000 and 3000/5000 (3, 4), Takeuchi (5); null for
// any other dialect.
std::unique_ptr<CExportNC> MakeNcWriter(int dialect, const tagNCEXPORTOPTIONS& options);
