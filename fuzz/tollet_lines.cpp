// The Tollet extension on P-CAD aperture reports: the lines of the input one by one, then the
// finish that writes the list. Its texts stay within their fields and its writes within the host's
// buffer.
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "io/convert/AcrRecords.h"

extern "C" {
extern tagACRXTENSIONABI PradelixXtensionAbi;
std::int32_t XtensionInit(tagACRSETTINGS* settings);
std::int32_t XtensionLine(std::uint16_t* shape, tagACRFIELDS fields, tagACRSETTINGS* settings, const char* line);
std::int32_t XtensionFinish(tagACRSETTINGS* settings);
}

namespace {

// Write and Written carry no context argument, so they and the entry point share this one buffer.
std::string& Output()
{
    static std::string out;
    return out;
}

std::int32_t Write(std::uint16_t handle, const char* bytes, std::int32_t length)
{
    // Handle 1 is the number put in settings.outputHandle below; a negative length would turn into
    // a huge size_t in the append.
    if (handle != 1 || !bytes || length < 0)
        return -1;
    Output().append(bytes, static_cast<size_t>(length));
    return length;
}

std::int32_t Written(std::uint16_t handle) { return handle == 1 ? static_cast<std::int32_t>(Output().size()) : -1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    PradelixXtensionAbi.write = Write;
    PradelixXtensionAbi.written = Written;
    // The buffer outlives a run; without this the header check would see the list of the input
    // before.
    Output().clear();
    tagACRSETTINGS settings;
    std::memset(&settings, 0, sizeof settings);
    settings.outputHandle = 1;
    settings.special = mode;
    // The top two bits give 0 to 3: mode 0x81 gives 2.
    settings.units = mode >> 6;
    XtensionInit(&settings);
    const std::string_view text = pxfuzz::AsText(data, size);
    tagACRFIELDS fields;
    std::memset(fields, 0, sizeof fields);
    // Set up once and passed with each line, so what one line leaves in shape and fields reaches
    // the next.
    std::uint16_t shape = 0;
    size_t at = 0;
    std::string line;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        // A line is cut to 999 characters and its rest dropped, since at moves past the line feed;
        // a zero byte ends the C string earlier.
        line.assign(text.substr(at, std::min<size_t>(end - at, 999)));
        XtensionLine(&shape, fields, &settings, line.c_str());
        at = end + 1;
    }
    const std::int32_t result = XtensionFinish(&settings);
    pxfuzz::Require(result >= 0, "a negative result");
    if (!Output().empty())
        pxfuzz::Require(Output()[0] == '#' || Output()[0] == '%', "a list without its header", Output());
    return 0;
}
