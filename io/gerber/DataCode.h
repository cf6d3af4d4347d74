// Translation of file text between ASCII and the EBCDIC or EIA (RS-244 punched tape) codes of
// older photoplotters and drill machines. Readers translate each chunk into ASCII before parsing;
// writers translate their finished ASCII text into the file's code.
#pragma once

#include <cstddef>

// Translates `length` bytes in place. From code 1 (EBCDIC) or 2 (EIA): into ASCII. Otherwise to
// code 1 or 2: from ASCII. Any other pair leaves the buffer as it is. Bytes the tables do not
// define read as NUL (which readers drop) and write as no code. Never fails.
void TranslateDataCode(char* buffer, std::ptrdiff_t length, int fromCode, int toCode);
