// Opening a file that must be a regular file for reading: the open never blocks on a FIFO or a
// device at the path, and anything but a regular file is refused. The bounded forms are what the
// imports read their files through: one test, one limit and one message for all of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>

#include "core/TrelisApi.h"

// A descriptor for blocking reads, or -1: errno tells why open failed, or notRegular (when given)
// is set for a path that names no regular file.
TRELIS_API int OpenRegularFileDescriptor(const std::string& path, bool* notRegular = nullptr);
// The same as a stdio stream in binary mode; null when it cannot be opened.
TRELIS_API std::FILE* OpenRegularFile(const std::string& path, bool* notRegular = nullptr);

// Why a bounded open or read gave nothing.
enum class FileRefusal { None, CannotOpen, NotRegular, TooLarge, ReadFailed };

// The largest file an import reads (1 GiB): the readers hold the file, or what it describes, in
// memory.
inline constexpr std::uint64_t kMaxImportFileBytes = std::uint64_t(1) << 30;

// OpenRegularFile that also refuses a file of more than maxBytes bytes, as its size stands at the
// open; why (when given) says what failed.
TRELIS_API std::FILE* OpenRegularFileAtMost(const std::string& path, std::uint64_t maxBytes,
                                            FileRefusal* why = nullptr);
// The same as an input stream in binary mode; null when refused.
TRELIS_API std::unique_ptr<std::istream> OpenRegularFileStream(const std::string& path, std::uint64_t maxBytes,
                                                               FileRefusal* why = nullptr);
// The whole file into out; false when refused, also when it grows past maxBytes while read.
TRELIS_API bool ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::string& out,
                                FileRefusal* why = nullptr);
// What an import says of a refused file: "File too large: <path>", else "Can't open <path>".
TRELIS_API std::string FileRefusalMessage(const std::string& path, FileRefusal why);
