#pragma once
// The process's heap settings, set once at start-up by the program's main.

#include <cstdint>

#include "core/TrelisApi.h"

// Heaps that keep what they have grown: the polygon library's steps run on many threads at
// once and grow and free working memory all the time, and each grow or trim of a heap waits on
// the kernel's one lock of the process's memory map. The heaps grow 32 MB past what is asked
// and give memory back only once 256 MB lie free at the top.
TRELIS_API void KeepHeapsGrown();

// Bytes of memory the system can still give (MemAvailable of /proc/meminfo), 0 when unknown.
TRELIS_API std::int64_t AvailableMemoryBytes();
