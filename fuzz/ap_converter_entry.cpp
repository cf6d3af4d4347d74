// Aperture-converter descriptions and "Ap Converter" entries. Any text gives a bounded display
// text ("NAME VERSION", at most 80 characters each); an entry that parses writes back to a text
// that parses to the same entry, and a formatted entry holds no line end.
#include <string>

#include "FuzzSupport.h"
#include "appsvc/ConverterEntries.h"
#include "appsvc/Options.h"
#include "io/convert/ApListImport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    const std::string shown = ApConverterDescription(text);
    pxfuzz::Require(shown.find(' ') != std::string::npos, "a display text without its blank", text, shown);
    pxfuzz::Require(shown.size() <= 80 + 1 + 80, "a display text longer than its two fields", text, shown);
    ApConverterEntry entry;
    if (!ParseApConverterEntry(text, entry))
        return 0;
    const std::string written = FormatApConverterEntry(entry);
    pxfuzz::Require(written.find_first_of("\r\n") == std::string::npos, "a line end inside an entry", text, written);
    ApConverterEntry back;
    pxfuzz::Require(ParseApConverterEntry(written, back), "a written entry that does not read", text, written);
    pxfuzz::Require(back.name == entry.name && back.file == entry.file && back.number == entry.number,
                    "an entry that reads back otherwise", text, written);
    return 0;
}
