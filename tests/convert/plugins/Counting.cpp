// A converter extension for the engine's tests: it turns FORMAT_ANY lines into round apertures,
// suppresses every record of D-code 11, and writes one line of its own at the end.
#include <cstring>
#include <string>

#include "io/convert/AcrRecords.h"

extern "C" {
__attribute__((visibility("default"))) tagACRXTENSIONABI PradelixXtensionAbi = {kAcrXtensionMagic,
                                                                                kAcrXtensionVersion,
                                                                                sizeof(tagACRSETTINGS),
                                                                                sizeof(tagACRRECORD),
                                                                                kAcrFieldCount,
                                                                                kAcrFieldSize,
                                                                                0,
                                                                                nullptr,
                                                                                nullptr};

__attribute__((visibility("default"))) std::int32_t XtensionInit(tagACRSETTINGS*) { return 1; }

__attribute__((visibility("default"))) std::int32_t XtensionLine(std::uint16_t* shape, tagACRFIELDS fields,
                                                                 tagACRSETTINGS*, const char*)
{
    if (*shape == 12)
        *shape = 1;
    // Fields without their NUL: the engine terminates them again.
    std::memset(fields[29], 'x', kAcrFieldSize);
    return 1;
}

__attribute__((visibility("default"))) std::int32_t XtensionRecord(tagACRRECORD* record, tagACRSETTINGS*)
{
    if (record->dcode == 11)
        record->skip = 1;
    return 1;
}

__attribute__((visibility("default"))) std::int32_t XtensionFinish(tagACRSETTINGS* settings)
{
    const std::string line = "# written by the extension\r\n";
    if (PradelixXtensionAbi.write)
        PradelixXtensionAbi.write(settings->outputHandle, line.data(), static_cast<std::int32_t>(line.size()));
    return 42;
}
}
