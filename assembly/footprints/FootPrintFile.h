// The footprint library as text: the "$FootPrintLibrary" section of the design file and the
// footprint library file (.fpl), which is the same section after three header lines.
#pragma once

#include <cstddef>
#include <string>

class CApLineSource;
class CFootPrintLibrary;

// Limits of the text the reader takes: a word or a value read as the rest of its line of this
// length or more fails its record, a line longer than kFootPrintLineMax is refused.
inline constexpr std::size_t kFootPrintWordMax = 255;
inline constexpr std::size_t kFootPrintLineMax = 1023;

// The header line of a library file, before its tab.
inline constexpr const char* kFootPrintFileLabel = "Footprint Library:";

struct tagFPREADRESULT {
    bool ok = false;
    int line = 0;  // the line the read stopped at, counted from the line after "$FootPrintLibrary"
    std::string why;  // what failed (empty when ok)
};

// Reads one section body (the "$FootPrintLibrary" line already read) into a library of its own;
// only when the section's "$End" is reached are its footprints and shape sets moved into the
// given library, which otherwise stays as it was. Custom definitions and pad apertures go into
// the aperture list of the library's owner (the design's when it has none).
// Every count read (pins, corners, paste-shape pins, shapes) is bounded by what a section of
// `sectionBytes` can hold, one item to at least two bytes (by kFootPrintCountBound when the size
// is not known), so that a count never takes more memory than the text it came in.
inline constexpr std::size_t kFootPrintCountBound = std::size_t{1} << 20;
std::size_t FootPrintCountBound(std::size_t sectionBytes);
tagFPREADRESULT ReadFootPrintLibrarySection(CFootPrintLibrary& library, CApLineSource& reader,
                                            std::size_t sectionBytes = 0);

// The section, from its "$FootPrintLibrary" line to its "$End", with the three header lines of a
// library file first when asked. Lines end with a line feed.
void WriteFootPrintLibrary(CFootPrintLibrary& library, std::string& out, bool header);

// A section's lines from its first line (already read) through its "$End", as the reader's
// records nest ("$Shape" lines of the shape sets open nothing); one line feed after each. A
// text that ends inside the section gives *closed false.
std::string CaptureFootPrintLibrarySection(CApLineSource& reader, const std::string& first, bool* closed = nullptr);

// A library file: written beside the target and renamed over it, so that a failure leaves an old
// file as it was; false with the reason.
bool WriteFootPrintLibraryFile(CFootPrintLibrary& library, const std::string& path, std::string* error = nullptr);
// A library file read into the library (the header checked, then the section); false with the
// reason, the library unchanged.
bool ReadFootPrintLibraryFile(CFootPrintLibrary& library, const std::string& path, std::string* error = nullptr);
