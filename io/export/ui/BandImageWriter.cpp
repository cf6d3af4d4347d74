#include "io/export/ui/BandImageWriter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// jpeglib.h needs size_t and FILE first.
#include <jpeglib.h>

#include "appsvc/LogList.h"
#include "io/export/image/BitmapLayout.h"
#include "platform/AtomicFile.h"
#include "platform/Process.h"
#include "platform/SignalCleanup.h"

IBandImageWriter::~IBandImageWriter() = default;

namespace {

void FillRows(uint8_t* rows, int count, int stride, int width, uint32_t fill)
{
    for (int y = 0; y < count; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(rows + static_cast<ptrdiff_t>(y) * stride);
        std::fill(row, row + width, fill);
    }
}

}  // namespace

bool IBandImageWriter::StartRowsThenFill(uint8_t* rows, int count, int stride, uint32_t fill)
{
    if (!StartRows(rows, count, stride))
        return false;
    // A writer that may still read them has its rows set where it reads them (it overrides this).
    if (!KeepsRows() && rows && count > 0 && stride >= 4)
        FillRows(rows, count, stride, stride / 4, fill);
    return true;
}

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size)
{
    // The sums are taken modulo 65521 at least every 5552 bytes, where they still fit 32 bits.
    constexpr uint32_t kBase = 65521;
    constexpr size_t kMostBeforeModulo = 5552;
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    if (!data)
        return 1;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Byte i of 16 counts 16 - i times in the second sum of the block.
    const __m128i weightsLow = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsHigh = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (size >= 16) {
        const size_t blocks = std::min(size, kMostBeforeModulo) / 16;
        size -= blocks * 16;
        // Lanes of the first sum, of the first sums before each block, and of the second sum.
        __m128i sumA = _mm_cvtsi32_si128(static_cast<int>(a)), before = zero, sumB = zero;
        for (size_t k = 0; k < blocks; ++k, data += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            before = _mm_add_epi32(before, sumA);
            sumA = _mm_add_epi32(sumA, _mm_sad_epu8(bytes, zero));
            sumB = _mm_add_epi32(sumB, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsLow));
            sumB = _mm_add_epi32(sumB, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsHigh));
        }
        sumB = _mm_add_epi32(sumB, _mm_slli_epi32(before, 4));
        alignas(16) uint32_t la[4], lb[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(la), sumA);
        _mm_store_si128(reinterpret_cast<__m128i*>(lb), sumB);
        const uint64_t sa = uint64_t{la[0]} + la[1] + la[2] + la[3];
        const uint64_t sb = uint64_t{b} + lb[0] + lb[1] + lb[2] + lb[3];
        a = static_cast<uint32_t>(sa % kBase);
        b = static_cast<uint32_t>(sb % kBase);
    }
#endif
    while (size > 0) {
        const size_t n = std::min(size, kMostBeforeModulo);
        size -= n;
        for (size_t k = 0; k < n; ++k) {
            a += data[k];
            b += a;
        }
        data += n;
        a %= kBase;
        b %= kBase;
    }
    return (b << 16) | a;
}

namespace {

// A temporary file in the target's folder, renamed over the target by Commit: named, held and
// cleaned up as CAtomicFile's are (a SIGTERM removes it, the next write of the target removes one
// a kill left), written through a stream (or by name) that the encoders take.
class CBandTempFile {
public:
    ~CBandTempFile() { Discard(); }
    bool Create(const std::string& target)
    {
        m_target = target;
        std::string pattern = TemporaryPathPattern(target);
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = CreateNotedTemporary(name.data(), m_signalSlot);
        if (fd < 0)
            return false;
        m_temp = name.data();
        // The flock stays with this descriptor while the stream, or a writer opening the file by
        // name, has another.
        m_hold = fd;
        ::flock(m_hold, LOCK_EX | LOCK_NB);
        RemoveKilledWriteTemporaries(target, m_temp);
        const int streamFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        m_file = streamFd >= 0 ? fdopen(streamFd, "wb") : nullptr;
        if (!m_file) {
            if (streamFd >= 0)
                close(streamFd);
            Discard();
            return false;
        }
        return true;
    }
    FILE* File() const { return m_file; }
    const std::string& TempPath() const { return m_temp; }
    bool Commit()
    {
        if (!m_file)
            return false;
        bool ok = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        return ok && Rename();
    }
    // After a commit the file belongs to the target; a file opened by name elsewhere (TIFF) is
    // closed by its writer first.
    void ForgetStream() { m_file = nullptr; }
    void Discard()
    {
        if (m_file) {
            std::fclose(m_file);
            m_file = nullptr;
        }
        if (!m_temp.empty()) {
            unlink(m_temp.c_str());
            Forget();
        }
    }
    // Renamed over the target with the mode of a file made the ordinary way (the temporary
    // file's is the owner's alone), whichever writer wrote it.
    bool Rename()
    {
        std::error_code ec;
        std::filesystem::permissions(m_temp, std::filesystem::perms(0644), ec);
        const bool ok = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
        if (ok)
            Forget();
        return ok;
    }

private:
    void Forget()
    {
        ForgetRemoveOnSignal(m_signalSlot);
        m_signalSlot = -1;
        m_temp.clear();
        if (m_hold >= 0)
            close(m_hold);
        m_hold = -1;
    }

    std::string m_target, m_temp;
    FILE* m_file = nullptr;
    int m_hold = -1;
    int m_signalSlot = -1;
};

void PutLe16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// Our own BMP: a top-down 24-bit picture (negative height), rows padded to four bytes.
class CBmpBandWriter : public IBandImageWriter {
public:
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        m_stride = (static_cast<int64_t>(width) * 3 + 3) & ~int64_t(3);
        const int64_t size = 54 + m_stride * height;
        if (width <= 0 || height <= 0 || size > UINT32_MAX || !m_file.Create(path))
            return false;
        std::vector<uint8_t> h;
        h.push_back('B');
        h.push_back('M');
        PutLe32(h, static_cast<uint32_t>(size));
        PutLe32(h, 0);
        PutLe32(h, 54);
        PutLe32(h, 40);
        PutLe32(h, static_cast<uint32_t>(width));
        PutLe32(h, static_cast<uint32_t>(-height));
        PutLe16(h, 1);
        PutLe16(h, 24);
        PutLe32(h, 0);
        PutLe32(h, static_cast<uint32_t>(m_stride * height));
        PutLe32(h, 3937);  // 100 DPI in pixels per metre
        PutLe32(h, 3937);
        PutLe32(h, 0);
        PutLe32(h, 0);
        m_row.assign(static_cast<size_t>(m_stride), 0);
        return std::fwrite(h.data(), 1, h.size(), m_file.File()) == h.size();
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        for (int y = 0; y < count; ++y) {
            const uint8_t* in = rows + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < m_width; ++x) {
                m_row[static_cast<size_t>(x) * 3] = in[x * 4];
                m_row[static_cast<size_t>(x) * 3 + 1] = in[x * 4 + 1];
                m_row[static_cast<size_t>(x) * 3 + 2] = in[x * 4 + 2];
            }
            if (std::fwrite(m_row.data(), 1, m_row.size(), m_file.File()) != m_row.size())
                return false;
        }
        return true;
    }
    bool Commit() override { return m_file.Commit(); }

private:
    CBandTempFile m_file;
    int m_width = 0;
    int64_t m_stride = 0;
    std::vector<uint8_t> m_row;
};

// A row as 24-bit RGB.
void ToRgb(const uint8_t* in, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x) {
        out[static_cast<size_t>(x) * 3] = in[x * 4 + 2];
        out[static_cast<size_t>(x) * 3 + 1] = in[x * 4 + 1];
        out[static_cast<size_t>(x) * 3 + 2] = in[x * 4];
    }
}

void ToRgb(const uint8_t* in, int width, std::vector<uint8_t>& out)
{
    out.resize(static_cast<size_t>(width) * 3);
    ToRgb(in, width, out.data());
}

// PNG chunks and the zlib stream inside them, written here so that a band's rows are filtered and
// deflated on several threads: each piece of rows is its own run of deflate blocks ended by a sync
// flush, and the pieces, one after another, are one zlib stream (as a parallel gzip joins them).
// Level 1 with run-length matching on rows filtered "Up" (each byte less the one above it): on
// the program's pictures (few colours, long runs, rows like their neighbours) as small as the
// default level in a fraction of its time.
constexpr int kPngLevel = 1;
constexpr uint8_t kPngFilterUp = 2;
constexpr size_t kPngPieceBytes = size_t{1} << 20;  // rows a thread deflates at least
constexpr unsigned kPngMaxThreads = 8;
constexpr size_t kPngMaxChunk = size_t{1} << 30;

void PutBe32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// One chunk: length, type, data, and the CRC of type and data.
bool WritePngChunk(FILE* f, const char* type, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> head;
    PutBe32(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0)
        crc = crc32_z(crc, data, size);
    std::vector<uint8_t> tail;
    PutBe32(tail, static_cast<uint32_t>(crc));
    return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
        (size == 0 || std::fwrite(data, 1, size, f) == size) && std::fwrite(tail.data(), 1, tail.size(), f) == 4;
}

// Rows deflated into a run of blocks that ends on a byte (a sync flush), with the Adler-32 of
// the filtered rows they hold.
struct tagPNGPIECE {
    std::vector<uint8_t> out;
    uLong adler = 1;
    size_t length = 0;  // filtered bytes
    bool ok = false;
};

// Rows of 32-bit pixels (blue, green, red, unused) as filtered PNG rows of 24-bit RGB: each starts
// with the filter byte, and each byte is less the byte above it; above the first lies `above`.
// With `fill`, each row is set to that pixel once read.
void DeflatePngRows(const uint8_t* rows, int count, int stride, int width, const uint8_t* above, tagPNGPIECE& piece,
                    const uint32_t* fill = nullptr)
{
    z_stream z{};
    if (deflateInit2(&z, kPngLevel, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        return;
    const size_t rgbBytes = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> line(rgbBytes + 1), previous(above, above + rgbBytes), current(rgbBytes);
    piece.out.resize(std::max<size_t>(4096, static_cast<size_t>(count) * (rgbBytes + 1) / 64));
    z.next_out = piece.out.data();
    z.avail_out = static_cast<uInt>(piece.out.size());
    bool ok = true;
    for (int y = 0; y <= count && ok; ++y) {
        const bool last = y == count;
        if (!last) {
            const uint8_t* row = rows + static_cast<ptrdiff_t>(y) * stride;
            ToRgb(row, width, current.data());
            if (fill)
                FillRows(const_cast<uint8_t*>(row), 1, stride, width, *fill);
            line[0] = kPngFilterUp;
            for (size_t i = 0; i < rgbBytes; ++i)
                line[i + 1] = static_cast<uint8_t>(current[i] - previous[i]);
            previous.swap(current);
            piece.adler = Adler32(static_cast<uint32_t>(piece.adler), line.data(), line.size());
            piece.length += line.size();
            z.next_in = line.data();
            z.avail_in = static_cast<uInt>(line.size());
        }
        // Room is made until deflate has taken the row (or, at the end, flushed all it holds).
        for (;;) {
            if (z.avail_out == 0) {
                const size_t used = piece.out.size();
                piece.out.resize(used * 2);
                z.next_out = piece.out.data() + used;
                z.avail_out = static_cast<uInt>(std::min<size_t>(used, UINT32_MAX));
            }
            const int r = deflate(&z, last ? Z_SYNC_FLUSH : Z_NO_FLUSH);
            if (r != Z_OK && r != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            if (last ? z.avail_out != 0 : z.avail_in == 0)
                break;
        }
    }
    piece.out.resize(piece.out.size() - z.avail_out);
    deflateEnd(&z);
    piece.ok = ok;
}

// Threads that deflate a band's pieces, made with the first band and kept for the picture: a
// thread started for each band is often put on the core of the thread drawing the next band and
// waits for it, where a thread already made is woken on an idle one.
class CPngDeflaters {
public:
    ~CPngDeflaters()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    static constexpr unsigned kBatches = 3;
    // Runs the task of the batch (below kBatches) on one of up to `threads` threads, or here when
    // none can be made.
    void Post(std::function<void()> task, unsigned threads, unsigned batch)
    {
        if (m_threads.size() < threads) {
            try {
                m_threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
            }
        }
        if (m_threads.empty()) {
            task();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back({std::move(task), batch % kBatches});
            ++m_unfinished[batch % kBatches];
        }
        m_work.notify_one();
    }
    // Until every task of the batch posted has run.
    void Wait(unsigned batch)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this, batch] { return m_unfinished[batch % kBatches] == 0; });
    }
    void WaitAll()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return std::all_of(m_unfinished, m_unfinished + kBatches, [](size_t n) { return n == 0; }); });
    }

private:
    struct tagTASK {
        std::function<void()> run;
        unsigned batch = 0;
    };

    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            tagTASK task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task.run();
            lock.lock();
            if (--m_unfinished[task.batch] == 0)
                m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work, m_done;
    std::deque<tagTASK> m_tasks;
    size_t m_unfinished[kBatches] = {};
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

class CPngBandWriter : public IBandImageWriter {
public:
    ~CPngBandWriter() override { m_deflaters.WaitAll(); }
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        m_rowsLeft = height;
        // A filtered row is handed to zlib whole: it must fit its 32-bit counts.
        if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * 3 + 1 > UINT32_MAX / 2 || !m_file.Create(path))
            return false;
        static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::vector<uint8_t> header;
        PutBe32(header, static_cast<uint32_t>(width));
        PutBe32(header, static_cast<uint32_t>(height));
        // 8 bits a sample, RGB, deflate, adaptive filters, no interlace.
        header.insert(header.end(), {8, 2, 0, 0, 0});
        m_above.assign(static_cast<size_t>(width) * 3, 0);
        // The zlib stream's header: deflate with a 32 KB window, the fastest level.
        m_pending = {0x78, 0x01};
        m_open = std::fwrite(signature, 1, sizeof signature, m_file.File()) == sizeof signature &&
            WritePngChunk(m_file.File(), "IHDR", header.data(), header.size());
        return m_open;
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        return StartRows(rows, count, stride) && FinishAll();
    }
    // The band's pieces are deflated on their threads while the caller draws the next band; what
    // they made goes to the file, in order, when the next band comes or at the commit.
    bool StartRows(const uint8_t* rows, int count, int stride) override { return Start(rows, count, stride, nullptr); }
    bool StartRowsThenFill(uint8_t* rows, int count, int stride, uint32_t fill) override
    {
        return Start(rows, count, stride, &fill);
    }
    bool KeepsRows() const override { return true; }
    void KeepBands(int bands) override { m_keep = std::clamp(bands, 1, 2); }
    bool Commit() override
    {
        // A picture short of its rows is no picture.
        if (!FinishAll() || !m_open || m_rowsLeft != 0)
            return false;
        // An empty last block ends the stream, then the Adler-32 of all the filtered rows.
        m_pending.insert(m_pending.end(), {0x03, 0x00});
        PutBe32(m_pending, static_cast<uint32_t>(m_adler));
        if (!Flush() || !WritePngChunk(m_file.File(), "IEND", nullptr, 0))
            return false;
        m_open = false;
        return m_file.Commit();
    }

private:
    // The band's pieces are posted before the bands before are joined, so that they start as soon
    // as the band is drawn, beside the pieces of a band before that took longer; when this
    // returns, the bands before the last m_keep are joined and their rows free again.
    bool Start(const uint8_t* rows, int count, int stride, const uint32_t* fill)
    {
        if (!m_open || count <= 0 || count > m_rowsLeft) {
            const bool finished = FinishAll();
            return finished && m_open && count == 0;
        }
        // A slot no band in flight holds (at most two are).
        unsigned slot = 0;
        while (std::find(m_flying.begin(), m_flying.end(), slot) != m_flying.end())
            ++slot;
        std::vector<tagPNGPIECE>& done = m_bands[slot];
        const size_t bytes = static_cast<size_t>(count) * (static_cast<size_t>(m_width) * 3 + 1);
        const size_t wanted = std::max<size_t>(1, std::min<size_t>(bytes / kPngPieceBytes, static_cast<size_t>(count)));
        const unsigned usable = static_cast<unsigned>(std::min<size_t>(UsableProcessors(), kPngMaxThreads));
        const unsigned pieces = static_cast<unsigned>(std::min<size_t>(wanted, usable));
        done.assign(pieces, tagPNGPIECE());
        const int per = (count + static_cast<int>(pieces) - 1) / static_cast<int>(pieces);
        // The row above each piece's first, taken here before any thread reads (or fills) a row:
        // the last row of the band before for the first piece, else the band's own row. m_above
        // takes this band's last row.
        auto above = std::make_shared<std::vector<std::vector<uint8_t>>>(pieces);
        (*above)[0] = m_above;
        for (unsigned i = 1; i < pieces; ++i)
            if (const int first = static_cast<int>(i) * per; first < count)
                ToRgb(rows + static_cast<ptrdiff_t>(first - 1) * stride, m_width, (*above)[i]);
        ToRgb(rows + static_cast<ptrdiff_t>(count - 1) * stride, m_width, m_above.data());
        const int width = m_width;
        const bool filled = fill != nullptr;
        const uint32_t pixel = fill ? *fill : 0;
        tagPNGPIECE* const out = done.data();
        auto run = [out, rows, count, stride, per, width, above, filled, pixel](unsigned i) {
            const int first = static_cast<int>(i) * per, n = std::min(per, count - first);
            if (n <= 0) {
                out[i].ok = true;
                return;
            }
            DeflatePngRows(rows + static_cast<ptrdiff_t>(first) * stride, n, stride, width, (*above)[i].data(), out[i],
                           filled ? &pixel : nullptr);
        };
        // Threads for this band's pieces and for the band before's still running.
        const unsigned threads = std::min(usable, 2 * pieces);
        for (unsigned i = 0; i < pieces; ++i)
            m_deflaters.Post([run, i] { run(i); }, threads, slot);
        m_rowsLeft -= count;
        m_flying.push_back(slot);
        bool finished = true;
        while (m_flying.size() > static_cast<size_t>(m_keep)) {
            finished = Finish(m_flying.front()) && finished;
            m_flying.pop_front();
        }
        return finished && m_open;
    }
    // Every band in flight joined, in order.
    bool FinishAll()
    {
        bool finished = true;
        while (!m_flying.empty()) {
            finished = Finish(m_flying.front()) && finished;
            m_flying.pop_front();
        }
        return finished && m_open;
    }
    // The band of the slot joined and its pieces put in the stream; false (and the picture
    // closed to further rows) when a piece failed or the file could not be written.
    bool Finish(unsigned slot)
    {
        m_deflaters.Wait(slot);
        std::vector<tagPNGPIECE>& done = m_bands[slot];
        bool ok = m_open;
        for (const tagPNGPIECE& p : done) {
            if (!ok || !p.ok) {
                ok = false;
                break;
            }
            m_adler = adler32_combine(m_adler, p.adler, static_cast<z_off_t>(p.length));
            m_pending.insert(m_pending.end(), p.out.begin(), p.out.end());
            if (m_pending.size() >= kPngPieceBytes && !Flush())
                ok = false;
        }
        const bool failed = !ok && !done.empty();
        done.clear();
        if (failed)
            m_open = false;
        return m_open;
    }
    // The stream so far as IDAT chunks.
    bool Flush()
    {
        for (size_t at = 0; at < m_pending.size(); at += kPngMaxChunk)
            if (!WritePngChunk(m_file.File(), "IDAT", m_pending.data() + at,
                               std::min(kPngMaxChunk, m_pending.size() - at)))
                return false;
        m_pending.clear();
        return !std::ferror(m_file.File());
    }

    CBandTempFile m_file;
    bool m_open = false;
    int m_width = 0, m_rowsLeft = 0;
    std::vector<uint8_t> m_above;  // the last row handed in, as RGB
    std::vector<uint8_t> m_pending;  // deflated, not yet in a chunk
    uLong m_adler = 1;
    // The pieces, in order, of each band in flight, and the slots of those bands, oldest first.
    std::vector<tagPNGPIECE> m_bands[CPngDeflaters::kBatches];
    std::deque<unsigned> m_flying;
    int m_keep = 1;  // bands whose rows may still be read when StartRows returns
    CPngDeflaters m_deflaters;  // last, so its threads end before what they write into
};

// A library of an image format, loaded when a file of that format is first written: a process
// that writes none does not map it (and the libraries it needs) nor bind its symbols at its start.
// Null, once logged, when it or one of its functions is missing.
void* LoadImageLibrary(const char* name, const char* format)
{
    void* module = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        AddLogLine(std::string("The ") + format + " library " + name + " could not be loaded" +
                       (why ? std::string(": ") + why : std::string()) + ".",
                   LOG_ERROR);
    }
    return module;
}

template <typename F>
bool Bind(void* module, const char* symbol, F& to, const char* name)
{
    to = reinterpret_cast<F>(::dlsym(module, symbol));
    if (!to)
        AddLogLine(std::string(name) + " has no " + symbol + ".", LOG_ERROR);
    return to != nullptr;
}

struct tagJPEGAPI {
    decltype(&jpeg_std_error) stdError = nullptr;
    decltype(&jpeg_CreateCompress) createCompress = nullptr;
    decltype(&jpeg_destroy_compress) destroyCompress = nullptr;
    decltype(&jpeg_stdio_dest) stdioDest = nullptr;
    decltype(&jpeg_set_defaults) setDefaults = nullptr;
    decltype(&jpeg_set_quality) setQuality = nullptr;
    decltype(&jpeg_start_compress) startCompress = nullptr;
    decltype(&jpeg_write_scanlines) writeScanlines = nullptr;
    decltype(&jpeg_finish_compress) finishCompress = nullptr;
};

const tagJPEGAPI* JpegApi()
{
    static const tagJPEGAPI* const api = [] () -> const tagJPEGAPI* {
        void* m = LoadImageLibrary(PX_JPEG_LIBRARY, "JPEG");
        static tagJPEGAPI a;
        const char* n = PX_JPEG_LIBRARY;
        const bool all = m && Bind(m, "jpeg_std_error", a.stdError, n) &&
            Bind(m, "jpeg_CreateCompress", a.createCompress, n) &&
            Bind(m, "jpeg_destroy_compress", a.destroyCompress, n) && Bind(m, "jpeg_stdio_dest", a.stdioDest, n) &&
            Bind(m, "jpeg_set_defaults", a.setDefaults, n) && Bind(m, "jpeg_set_quality", a.setQuality, n) &&
            Bind(m, "jpeg_start_compress", a.startCompress, n) &&
            Bind(m, "jpeg_write_scanlines", a.writeScanlines, n) &&
            Bind(m, "jpeg_finish_compress", a.finishCompress, n);
        return all ? &a : nullptr;
    }();
    return api;
}

struct tagTIFFAPI {
    decltype(&TIFFOpen) open = nullptr;
    decltype(&TIFFSetField) setField = nullptr;
    decltype(&TIFFDefaultStripSize) defaultStripSize = nullptr;
    decltype(&TIFFWriteScanline) writeScanline = nullptr;
    decltype(&TIFFFlush) flush = nullptr;
    decltype(&TIFFClose) close = nullptr;
    decltype(&TIFFSetWarningHandler) setWarningHandler = nullptr;
};

const tagTIFFAPI* TiffApi()
{
    static const tagTIFFAPI* const api = [] () -> const tagTIFFAPI* {
        void* m = LoadImageLibrary(PX_TIFF_LIBRARY, "TIFF");
        static tagTIFFAPI a;
        const char* n = PX_TIFF_LIBRARY;
        const bool all = m && Bind(m, "TIFFOpen", a.open, n) && Bind(m, "TIFFSetField", a.setField, n) &&
            Bind(m, "TIFFDefaultStripSize", a.defaultStripSize, n) &&
            Bind(m, "TIFFWriteScanline", a.writeScanline, n) && Bind(m, "TIFFFlush", a.flush, n) &&
            Bind(m, "TIFFClose", a.close, n) && Bind(m, "TIFFSetWarningHandler", a.setWarningHandler, n);
        return all ? &a : nullptr;
    }();
    return api;
}

struct tagJPEGERROR {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<tagJPEGERROR*>(info->err)->jump, 1); }

class CJpegBandWriter : public IBandImageWriter {
public:
    ~CJpegBandWriter() override
    {
        if (m_started)
            m_api->destroyCompress(&m_jpeg);
    }
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        if (width <= 0 || height <= 0 || width > kJpegMaxSide || height > kJpegMaxSide)
            return false;
        m_api = JpegApi();
        if (!m_api || !m_file.Create(path))
            return false;
        m_jpeg.err = m_api->stdError(&m_error.mgr);
        m_error.mgr.error_exit = JpegErrorExit;
        if (setjmp(m_error.jump))
            return false;
        m_api->createCompress(&m_jpeg, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
        m_started = true;
        m_api->stdioDest(&m_jpeg, m_file.File());
        m_jpeg.image_width = static_cast<JDIMENSION>(width);
        m_jpeg.image_height = static_cast<JDIMENSION>(height);
        m_jpeg.input_components = 3;
        m_jpeg.in_color_space = JCS_RGB;
        m_api->setDefaults(&m_jpeg);
        m_api->setQuality(&m_jpeg, 95, TRUE);
        m_api->startCompress(&m_jpeg, TRUE);
        return true;
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        if (!m_started)
            return false;
        if (setjmp(m_error.jump))
            return false;
        for (int y = 0; y < count; ++y) {
            ToRgb(rows + static_cast<ptrdiff_t>(y) * stride, m_width, m_row);
            JSAMPROW row = m_row.data();
            m_api->writeScanlines(&m_jpeg, &row, 1);
        }
        return !std::ferror(m_file.File());
    }
    bool Commit() override
    {
        if (!m_started)
            return false;
        if (setjmp(m_error.jump))
            return false;
        m_api->finishCompress(&m_jpeg);
        return m_file.Commit();
    }

private:
    const tagJPEGAPI* m_api = nullptr;
    CBandTempFile m_file;
    jpeg_compress_struct m_jpeg{};
    tagJPEGERROR m_error{};
    bool m_started = false;
    int m_width = 0;
    std::vector<uint8_t> m_row;
};

class CTiffBandWriter : public IBandImageWriter {
public:
    ~CTiffBandWriter() override
    {
        if (m_tiff)
            m_api->close(m_tiff);
    }
    bool Open(const std::string& path, int width, int height) override
    {
        m_width = width;
        if (width <= 0 || height <= 0)
            return false;
        m_api = TiffApi();
        if (!m_api || !m_file.Create(path))
            return false;
        // libtiff writes through its own descriptor of the temporary file.
        std::fclose(m_file.File());
        m_file.ForgetStream();
        m_api->setWarningHandler(nullptr);
        m_tiff = m_api->open(m_file.TempPath().c_str(), height > 60000 || width > 60000 ? "w8" : "w");
        if (!m_tiff)
            return false;
        m_api->setField(m_tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        m_api->setField(m_tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
        m_api->setField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        m_api->setField(m_tiff, TIFFTAG_BITSPERSAMPLE, 8);
        m_api->setField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        m_api->setField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        m_api->setField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        m_api->setField(m_tiff, TIFFTAG_ROWSPERSTRIP, m_api->defaultStripSize(m_tiff, 0));
        return true;
    }
    bool WriteRows(const uint8_t* rows, int count, int stride) override
    {
        if (!m_tiff)
            return false;
        for (int y = 0; y < count; ++y) {
            ToRgb(rows + static_cast<ptrdiff_t>(y) * stride, m_width, m_row);
            if (m_api->writeScanline(m_tiff, m_row.data(), m_next++, 0) < 0)
                return false;
        }
        return true;
    }
    bool Commit() override
    {
        if (!m_tiff)
            return false;
        const bool flushed = m_api->flush(m_tiff) == 1;
        m_api->close(m_tiff);
        m_tiff = nullptr;
        return flushed && m_file.Rename();
    }

private:
    const tagTIFFAPI* m_api = nullptr;
    CBandTempFile m_file;
    TIFF* m_tiff = nullptr;
    int m_width = 0;
    uint32_t m_next = 0;
    std::vector<uint8_t> m_row;
};

}  // namespace

std::unique_ptr<IBandImageWriter> MakeBandImageWriter(const std::string& format)
{
    if (format == "BMP")
        return std::make_unique<CBmpBandWriter>();
    if (format == "PNG")
        return std::make_unique<CPngBandWriter>();
    if (format == "JPEG")
        return std::make_unique<CJpegBandWriter>();
    if (format == "TIFF")
        return std::make_unique<CTiffBandWriter>();
    return nullptr;
}
