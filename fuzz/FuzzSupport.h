// What every fuzz target shares: a clean session for each input and the check that fails the run.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace pxfuzz
