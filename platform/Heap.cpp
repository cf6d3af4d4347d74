/*
 * Tunes the allocator for the whole process and reads the kernel's estimate of available memory.
 */
#include "platform/Heap.h"

#include <malloc.h>

#include <fstream>
#include <sstream>
#include <string>

void KeepHeapsGrown()
{
    mallopt(M_TOP_PAD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

std::int64_t AvailableMemoryBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("MemAvailable:", 0) == 0) {
            // The label takes 13 characters; >> skips the blanks after it, and 2048 kB returns
            // 2097152.
            std::istringstream fields(line.substr(13));
            std::int64_t kb = 0;
            fields >> kb;
            return kb > 0 ? kb * 1024 : 0;
        }
    return 0;
}
