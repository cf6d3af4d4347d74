// Opening a file that must be a regular file for reading: the open never blocks on a FIFO or a
// device at the path, and anything but a regular file is refused.
#pragma once

#include <cstdio>
#include <string>

#include "core/TrelisApi.h"

// A descriptor for blocking reads, or -1: errno tells why open failed, or notRegular (when given)
// is set for a path that names no regular file.
TRELIS_API int OpenRegularFileDescriptor(const std::string& path, bool* notRegular = nullptr);
// The same as a stdio stream in binary mode; null when it cannot be opened.
TRELIS_API std::FILE* OpenRegularFile(const std::string& path, bool* notRegular = nullptr);
