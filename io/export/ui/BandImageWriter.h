// Image files written band by band, top row first: the whole image never needs to be in memory.
// Each writer fills a temporary file beside the target and renames it over the target only when
// every row and the close were written, so a failed export leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IBandImageWriter {
public:
    virtual ~IBandImageWriter();
    // False when the file cannot be made or the size is more than the format holds.
    virtual bool Open(const std::string& path, int width, int height) = 0;
    // Rows of 32-bit pixels as a QImage RGB32 holds them (bytes blue, green, red, unused).
    virtual bool WriteRows(const uint8_t* rows, int count, int stride) = 0;
    // As WriteRows, but the writer may go on reading the rows after it returns, until the next
    // StartRows, WriteRows or Commit or its own end: the caller leaves them as they are till then
    // (and draws the next band elsewhere). A failure of those rows may show only at that next call.
    virtual bool StartRows(const uint8_t* rows, int count, int stride) { return WriteRows(rows, count, stride); }
    // As StartRows, and every row read is then set to `fill` (a pixel as the rows hold it): by the
    // next StartRows, WriteRows or Commit or the writer's end, the rows hold that pixel alone, so
    // the caller's next band needs no fill of its own. Writers that read the rows on their own
    // threads set them there, once each row is read; the others before they return.
    virtual bool StartRowsThenFill(uint8_t* rows, int count, int stride, uint32_t fill);
    // True when StartRows may return before the rows are written (worth a second buffer).
    virtual bool KeepsRows() const { return false; }
    // For a writer that keeps rows: how many of the last bands started it may go on reading (1
    // unless set; 2 lets a caller with three buffers draw on while two bands are written). With 2,
    // a band's rows stay the writer's until the second StartRows after it, or WriteRows or Commit.
    virtual void KeepBands(int bands) { (void)bands; }
    // Ends the image and renames it over the target.
    virtual bool Commit() = 0;
};

// "BMP", "PNG", "JPEG" or "TIFF" (exactly); null for any other name.
std::unique_ptr<IBandImageWriter> MakeBandImageWriter(const std::string& format);

// The Adler-32 of the bytes after `adler` (1 to start), the value zlib's adler32_z gives: the PNG
// writer's threads sum their filtered rows with it, 16 bytes at a time.
uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size);
