// The benchmark process's own peak resident size. VmHWM belongs to this program's memory map;
// ru_maxrss keeps the peak of the process that started it (a script that read a large file)
// across the exec, so it is the fallback only.
#pragma once

#include <sys/resource.h>

#include <cstdio>

inline long BenchPeakRssKb()
{
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(f);
        if (kb >= 0)
            return kb;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
