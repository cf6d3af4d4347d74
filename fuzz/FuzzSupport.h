// What every fuzz target shares: a clean session for each input and the check that fails the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace pxfuzz {

// Called first for every input: the process's own folder (settings, temporary files) on the first
// call, then the headless UI port with nothing recorded; every session value goes back to its
// default on the first input and every 256th after it. Targets keep what they read in objects of
// their own, never in the design's.
void BeginInput();

// The process's own temporary folder (removed when the process ends); no trailing slash.
const std::string& WorkFolder();

// Aborts the run (libFuzzer keeps the input; the replay test fails) when cond is false.
void Require(bool cond, std::string_view what, std::string_view first = {}, std::string_view second = {});

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Splits an input at its first byte: the byte (a mode the target picks from) and the rest.
inline bool TakeMode(const uint8_t*& data, size_t& size, uint8_t& mode)
{
    if (size == 0)
        return false;
    mode = data[0];
    ++data;
    --size;
    return true;
}

// Lines of a text without their ends (LF, CR LF); a final line without an end counts.
class Lines {
public:
    explicit Lines(std::string_view text) : m_text(text) {}
    bool Next(std::string& line);
    // The reader form the line-based readers take.
    std::function<bool(std::string&)> Reader()
    {
        return [this](std::string& line) { return Next(line); };
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// What a writer puts on a stream (a memory stream); the run fails when the writer does.
std::string Written(const std::function<bool(std::FILE*)>& write, std::string_view what);

// Writes the bytes to a file of the work folder and returns its path; the run fails when it cannot.
std::string InputFile(const std::string& name, std::string_view bytes);

// A field of the converter's record lines: the text's bytes as upper-case hex pairs, an empty
// text as the hex of "$NOT_SET$".
std::string HexRecordField(const std::string& text);

}  // namespace pxfuzz
