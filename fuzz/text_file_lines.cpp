// The text file of the text commands read by lines: every line is at most 1,023 characters and
// holds no line end, and the lines written back (each followed by a line feed) read the same.
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "commands/edit/TextFile.h"

namespace {

void WriteTextInput(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string path = pxfuzz::WorkFolder() + "/text.txt";
    WriteTextInput(path, pxfuzz::AsText(data, size));
    const auto lines = ReadTextFileLines(path);
    if (!lines) {
        pxfuzz::Require(size >= kTextFileMax, "only a file too big is refused");
        return 0;
    }
    std::string again;
    for (const std::string& line : *lines) {
        pxfuzz::Require(line.size() <= kTextLineMax, "a line is at most 1,023 characters", line);
        pxfuzz::Require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line end", line);
        again += line + "\n";
    }
    // Split lines gain a line end each: a text that grew past the limit is refused again.
    if (again.size() >= kTextFileMax)
        return 0;
    WriteTextInput(path, again);
    const auto back = ReadTextFileLines(path);
    pxfuzz::Require(back && *back == *lines, "the lines written back read the same", again);
    return 0;
}
