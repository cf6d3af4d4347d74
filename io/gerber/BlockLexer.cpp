#include "io/gerber/BlockLexer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "core/AsciiText.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/ReaderNumbers.h"
#include "platform/Process.h"

namespace {

using rdnum::ReadCode;

// Batches in flight bound the lexer's lead and its memory (about 10 MB); enough of them that a
// busy machine pausing the cutter or the scanner seldom leaves the reader waiting.
constexpr size_t kBatches = 12;
// The most blocks a batch takes, reached from 84 MB of file on: on a large layer fewer, larger
// batches cost the reader less in hand-overs (4096 took a tenth more of its time, 1024 half more).
constexpr size_t kBatchBlocks = 8192;
// The first batch is small: the reader waits for it to be cut and scanned before it can start.
constexpr size_t kFirstBatchBlocks = 256;
constexpr size_t kBatchTextPerBlock = 64;
// A batch of a file whose size is known holds about this share of its blocks (a block takes 20
// bytes or more), so that the batches in flight stay small beside the items a small file makes.
constexpr long long kBatchesPerFile = 512;
constexpr long long kBytesPerBlock = 20;

size_t BatchBlocksFor(long long sizeHint)
{
    if (sizeHint <= 0)
        return kBatchBlocks;
    return static_cast<size_t>(
        std::clamp<long long>(sizeHint / kBytesPerBlock / kBatchesPerFile, kFirstBatchBlocks, kBatchBlocks));
}
// Files from this size on are scanned by more threads where the machine has the cores.
constexpr long long kManyScannersBytes = 8LL << 20;
constexpr size_t kPlainCut = 256;  // plain blocks cut in one go
constexpr size_t kWakeCutter = kBatches / 2;  // free batches that wake a cutter waiting for one

// Parameter classes whose continuation blocks change the block reader (include file, LM).
constexpr int kClassInclude = 15;
constexpr int kClassLM = 110;

// 10 to the power of the format's decimal digits; exact for the digits a format can hold.
double DecimalScale(int decimals)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (decimals >= 0 && decimals < static_cast<int>(std::size(kPowers)))
        return kPowers[decimals];
    return std::pow(10.0, decimals);
}

// The arc offsets of a placed block by the reader's steps: units, database units, image scale
// and mirror.
void PlaceOffsets(const tagCOORDXFORM& xform, tagBLOCKSCAN& scan)
{
    const int offset[2] = {xform.swapXY ? kScanJ : kScanI, xform.swapXY ? kScanI : kScanJ};
    bool flat = false;
    double v[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        const int a = offset[axis];
        if (scan.at[a] < 0)
            continue;
        if (scan.status[a] != 0)
            flat = true;
        v[axis] = rdnum::OffsetUnitsBefore(xform.metric ? scan.value[a] : scan.value[a] * 25.4, flat);
    }
    for (int axis = 0; axis < 2; ++axis)
        scan.ij[axis] = rdnum::OffsetUnitsAfter(v[axis], xform.scale[axis], xform.mirror[axis], flat);
    scan.ijPlaced = !flat;
}

// The D code of a block that only places its X and Y and moves, draws or flashes, kQuickArc for
// an arc's block (see tagLEXEDBLOCK::quick), its G code in arcG and its offsets placed; 0 for any
// other.
uint8_t QuickCode(const char* b, tagLEXEDBLOCK& rec, const tagCOORDXFORM& xform)
{
    tagBLOCKSCAN& s = rec.scan;
    if (rec.parameterMode != 0 || !s.xform || s.dCode < 1 || s.dCode > 3 || (s.at[kScanX] < 0 && s.at[kScanY] < 0))
        return 0;
    const bool arc = s.at[kScanI] >= 0 || s.at[kScanJ] >= 0;
    uint8_t g = 0;
    if (arc) {
        if (s.dCode != 1)
            return 0;
        // G02 or G03 (G2, G3) as the reader reads the code: the two digits at most after the G.
        if (b[0] == 'G') {
            const int at = b[1] == '0' ? 2 : 1;
            if (b[at] != '2' && b[at] != '3')
                return 0;
            g = static_cast<uint8_t>(b[at] - '0');
            b += at + 1;
        }
    }
    const char c = b[0], n = b[1];
    if ((c != 'X' && c != 'Y' && c != 'D') || !(IsAsciiDigit(n) || n == '+' || n == '-' || n == '.'))
        return 0;
    if (arc) {
        rec.arcG = g;
        PlaceOffsets(xform, s);
        return kQuickArc;
    }
    return static_cast<uint8_t>(s.dCode);
}

uint64_t PackKey(const tagCOORDKEY& k)
{
    return (static_cast<uint64_t>(static_cast<uint16_t>(k.zeroSuppression)) << 32) |
        (static_cast<uint64_t>(static_cast<uint16_t>(k.integerDigits)) << 16) |
        static_cast<uint64_t>(static_cast<uint16_t>(k.decimalDigits));
}

tagCOORDKEY UnpackKey(uint64_t v)
{
    tagCOORDKEY k;
    k.zeroSuppression = static_cast<int16_t>(v >> 32);
    k.integerDigits = static_cast<int16_t>(v >> 16);
    k.decimalDigits = static_cast<int16_t>(v);
    return k;
}

}  // namespace

tagCOORDKEY CoordKeyOf(const tagFILEFORMAT& format)
{
    tagCOORDKEY k;
    k.zeroSuppression = format.zeroSuppression;
    k.integerDigits = format.integerDigits;
    k.decimalDigits = format.decimalDigits;
    return k;
}

tagCOORDREAD ReadCoordinateText(const char* field, const tagCOORDKEY& key)
{
    // Runs for every coordinate of a file: the usual field, digits only, is summed in one tight
    // loop; points, inner signs and the digits after them in a second one; the digits as text are
    // gathered again only where a rare case needs them.
    tagCOORDREAD out;
    const size_t firstDigit = field[0] == '-' || field[0] == '+' ? 1 : 0;
    size_t len = firstDigit;
    uint64_t sum = 0;
    for (; len < 24; ++len) {
        const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(field[len])) - '0';
        if (d > 9)
            break;
        sum = sum * 10 + d;
    }
    int count = static_cast<int>(len - firstDigit);
    bool point = false;
    for (; len < 24; ++len) {
        const char c = field[len];
        if (c >= '0' && c <= '9') {
            ++count;
            sum = sum * 10 + static_cast<unsigned>(c - '0');
        } else if (c == '.') {
            point = true;
        } else if (c != '-' && c != '+') {
            break;
        }
    }
    out.length = static_cast<uint8_t>(len);
    if (len >= 24) {
        out.status = kCoordTooLong;
        return out;
    }
    double v = 0;
    if (point) {
        rdnum::ParseDouble(std::string(field, len).c_str(), v);
    } else {
        const bool neg = field[0] == '-';
        char digits[32];
        // The field's digits in order, then zeros up to `count`, as one string.
        const auto digitText = [&] {
            int n = 0;
            for (size_t i = firstDigit; i < len && n < count; ++i)
                if (field[i] >= '0' && field[i] <= '9')
                    digits[n++] = field[i];
            for (; n < count; ++n)
                digits[n] = '0';
            digits[count] = '\0';
        };
        if (key.zeroSuppression == kZeroTrailing) {
            const int total = key.integerDigits + key.decimalDigits;
            if (count < total) {
                const int pad = std::min(total, static_cast<int>(sizeof digits) - 1);
                for (; count < pad; ++count)
                    sum *= 10;
            } else if (count > total) {
                count = std::max(total, 0);
                digitText();
                sum = 0;
                for (int i = 0; i < count; ++i)
                    sum = sum * 10 + static_cast<unsigned>(digits[i] - '0');
                out.status |= kCoordCut;
            }
        }
        // Up to 15 digits the integer is exact in a double, as strtod would give it.
        if (count <= 15) {
            v = static_cast<double>(static_cast<int64_t>(sum));
        } else {
            digitText();
            v = std::strtod(digits, nullptr);
        }
        v /= DecimalScale(key.decimalDigits);
        if (neg)
            v = -v;
    }
    out.value = v;
    return out;
}

void ScanBlock(const char* block, const tagCOORDKEY& key, tagBLOCKSCAN& scan)
{
    scan.key = key;
    for (int a = 0; a < kScanAxes; ++a)
        scan.at[a] = -1;
    // One pass: each coordinate letter's field is read where it stands and stepped over (a field
    // holds no letter), so the last of each letter's reading is what stays; the first D is kept.
    int32_t firstD = -1;
    for (int32_t i = 0; block[i];) {
        int a;
        switch (block[i]) {
        case 'X': a = kScanX; break;
        case 'Y': a = kScanY; break;
        case 'I': a = kScanI; break;
        case 'J': a = kScanJ; break;
        default:
            if (block[i] == 'D' && firstD < 0)
                firstD = i;
            ++i;
            continue;
        }
        const tagCOORDREAD r = ReadCoordinateText(block + i + 1, key);
        scan.at[a] = i;
        scan.value[a] = r.value;
        scan.status[a] = r.status;
        i += 1 + r.length;
    }
    scan.dCode = firstD >= 0 ? static_cast<int32_t>(ReadCode(block + firstD + 1)) : -1;
}

void PlaceBlock(const tagCOORDXFORM& xform, tagBLOCKSCAN& scan)
{
    scan.xform = nullptr;
    if (!xform.usual)
        return;
    const int letter[2] = {xform.swapXY ? kScanY : kScanX, xform.swapXY ? kScanX : kScanY};
    for (int axis = 0; axis < 2; ++axis) {
        const int a = letter[axis];
        if (scan.at[a] < 0)
            continue;
        if (scan.status[a] != 0)
            return;
        // The reader's steps, in its order: units, origin shift (none), database units, offsets,
        // image scale and mirror.
        double v = scan.value[a];
        if (!xform.metric)
            v *= 25.4;
        scan.mm[axis] = v;
        v += 0.0;
        scan.unrotated[axis] = rdnum::RoundWhole(v * 100000.0) + xform.importOffset[axis] -
            static_cast<double>(xform.design[axis]) + xform.offset[axis] + xform.imageOffset[axis];
        // Whole units already: without an image scale the rounding would give them back as they are
        // (a long chain of conversions per coordinate, most of the scanner's time).
        if (xform.scale[axis] == 1.0) {
            const double u = xform.mirror[axis] ? -scan.unrotated[axis] : scan.unrotated[axis];
            scan.pt[axis] = rdnum::ClampToInt(static_cast<long long>(std::clamp(u, -2147483648.0, 2147483647.0)));
        } else {
            scan.pt[axis] = rdnum::ScaleUnits(scan.unrotated[axis], xform.scale[axis], xform.mirror[axis]);
        }
    }
    scan.xform = &xform;
}

// ---- The lexer thread --------------------------------------------------------------------------

CBlockLexer::CBlockLexer(CGerberBlockReader& blocks, std::function<long long()> bytesRead, const tagCOORDKEY& key,
                         const tagCOORDXFORM& xform, long long sizeHint)
    : m_blocks(blocks), m_bytesRead(std::move(bytesRead)), m_key(PackKey(key)), m_batchBlocks(BatchBlocksFor(sizeHint)),
      m_batchText(m_batchBlocks * kBatchTextPerBlock), m_xform(xform)
{
    // A small file's batches are small: more scanners would only wake more threads.
    if (sizeHint >= kManyScannersBytes)
        m_scannerCount = std::clamp(static_cast<int>(UsableProcessors() / 2), 3, kMostScanners);
}

CBlockLexer::~CBlockLexer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    NotifyAll();
    if (m_cutter.joinable())
        m_cutter.join();
    for (std::thread& t : m_scanners)
        if (t.joinable())
            t.join();
}

bool CBlockLexer::Start()
{
    try {
        m_all.reserve(kBatches);
        m_free.reserve(kBatches);
        for (size_t i = 0; i < kBatches; ++i) {
            m_all.push_back(std::make_unique<tagLEXBATCH>());
            // The records' room at once: grown by steps, each step moved every record made before.
            m_all.back()->blocks.reserve(m_batchBlocks);
            m_all.back()->cuts.reserve(m_batchBlocks);
            m_free.push_back(m_all.back().get());
        }
        // The scanners first: they only wait for batches, so when a thread cannot start nothing
        // has been read yet.
        for (int s = 0; s < m_scannerCount; ++s) {
            std::thread& t = m_scanners[s];
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_scanning;
            }
            try {
                t = std::thread([this] { Scan(); });
            } catch (...) {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_scanning;
                throw;
            }
        }
        m_cutter = std::thread([this] { Cut(); });
    } catch (const std::exception&) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        NotifyAll();
        for (std::thread& t : m_scanners)
            if (t.joinable())
                t.join();
        return false;
    }
    return true;
}

void CBlockLexer::Cut()
{
    try {
        CutBlocks();
    } catch (...) {
        // Only the queue itself can fail here (the reads report through their batch): the data
        // ends with the failure and the reader rethrows it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failure = std::current_exception();
    }
    m_blocks.SetLogSink(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cutDone = true;
    }
    m_scanWork.notify_all();
}

void CBlockLexer::Scan()
{
    for (;;) {
        tagLEXBATCH* batch = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_scanWork.wait(lock, [this] { return m_stop || !m_toScan.empty() || m_cutDone; });
            if (m_stop || m_toScan.empty())
                break;
            batch = m_toScan.front();
            m_toScan.pop_front();
            batch->xform = m_xform;
        }
        const tagCOORDKEY key = UnpackKey(m_key.load(std::memory_order_relaxed));
        size_t read = 0;
        for (size_t i = 0; i < batch->count; ++i) {
            tagLEXEDBLOCK& rec = batch->blocks[i];
            const tagLEXBATCH::Cut& cut = batch->cuts[i];
            while (read + 1 < batch->reads.size() && batch->reads[read + 1].from <= i)
                ++read;
            rec.bytesRead = batch->reads.empty() ? 0 : batch->reads[read].bytesRead;
            rec.offset = cut.offset;
            rec.line = cut.line;
            rec.parameterMode = cut.parameterMode;
            rec.scanned = false;
            rec.quick = 0;
            const char* b = batch->text.c_str() + rec.offset;
            if (!*b)
                continue;
            // What the reader's coordinate step may read: blocks outside parameters, and blocks
            // it may take out of the parameter mode.
            if (rec.parameterMode == 0 || (IsAsciiLetter(b[0]) && !IsAsciiLetter(b[1]))) {
                ScanBlock(b, key, rec.scan);
                PlaceBlock(batch->xform, rec.scan);
                rec.scanned = true;
                rec.quick = QuickCode(b, rec, batch->xform);
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            batch->ready = true;
        }
        m_batchReady.notify_one();
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = --m_scanning == 0;
    }
    m_batchReady.notify_all();
}

void CBlockLexer::NotifyAll()
{
    m_scanWork.notify_all();
    m_batchReady.notify_all();
    m_cutterGoes.notify_all();
}

tagLEXBATCH* CBlockLexer::TakeFree()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cutterGoes.wait(lock, [this] { return m_stop || !m_free.empty(); });
    if (m_stop)
        return nullptr;
    tagLEXBATCH* b = m_free.back();
    m_free.pop_back();
    return b;
}

tagLEXBATCH* CBlockLexer::Next()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The scanners may finish batches out of turn: the reader takes them in the order cut.
    m_batchReady.wait(lock, [this] { return (!m_inOrder.empty() && m_inOrder.front()->ready) || m_finished; });
    if (m_inOrder.empty() || !m_inOrder.front()->ready) {
        if (m_failure)
            std::rethrow_exception(m_failure);
        return nullptr;
    }
    tagLEXBATCH* b = m_inOrder.front();
    m_inOrder.pop_front();
    return b;
}

void CBlockLexer::Done(tagLEXBATCH* batch, int paramClass, const tagCOORDKEY& key, const tagCOORDXFORM& xform)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_key.store(PackKey(key), std::memory_order_relaxed);
        m_xform = xform;
        if (batch == m_waitingOn) {
            m_paramClass = paramClass;
            m_waitingOn = nullptr;
            wake = true;
        }
        m_free.push_back(batch);
        // A cutter waiting for room is woken once half the batches are free, not at every one:
        // waking a thread costs the reader's thread more than a batch's worth of its own work.
        wake |= m_free.size() >= kWakeCutter;
    }
    if (wake)
        m_cutterGoes.notify_one();
}

void CBlockLexer::CutBlocks()
{
    std::vector<std::pair<std::string, int>> lines;
    m_blocks.SetLogSink(&lines);
    size_t plainStarts[kPlainCut];
    int plainLines[kPlainCut];
    // The reader's parameter class is an include or LM: a continuation block repeats it.
    bool repeats = m_paramClass == kClassInclude || m_paramClass == kClassLM;
    for (size_t blocks = std::min(kFirstBatchBlocks, m_batchBlocks);; blocks = m_batchBlocks) {
        tagLEXBATCH* batch = TakeFree();
        if (!batch)
            return;
        batch->text.clear();
        batch->text.reserve(m_batchText + 1024);
        batch->count = 0;
        batch->reads.clear();
        batch->logs.clear();
        batch->end = false;
        batch->waits = false;
        batch->ready = false;
        batch->error = nullptr;
        bool wait = false;
        size_t start = 0;
        const auto noteRead = [&](size_t block) {
            const long long bytesRead = m_bytesRead();
            if (batch->reads.empty() || batch->reads.back().bytesRead != bytesRead)
                batch->reads.push_back({block, bytesRead});
        };
        try {
            while (batch->count < blocks && batch->text.size() < m_batchText) {
                start = batch->text.size();
                // The usual blocks, many at a time: none of them makes the cutter wait. Their
                // records are there before they are cut (a failure to make them cuts nothing).
                const size_t most = std::min(kPlainCut, blocks - batch->count);
                if (batch->cuts.size() < batch->count + most) {
                    batch->blocks.resize(batch->count + most);
                    batch->cuts.resize(batch->count + most);
                }
                const size_t plain =
                    m_blocks.CutPlainBlocks(batch->text, most, m_batchText - start, plainStarts, plainLines);
                if (plain) {
                    noteRead(batch->count);
                    tagLEXBATCH::Cut* cut = batch->cuts.data() + batch->count;
                    for (size_t i = 0; i < plain; ++i)
                        cut[i] = {static_cast<uint32_t>(plainStarts[i]), plainLines[i], 0};
                    batch->count += plain;
                    continue;
                }
                const size_t n = m_blocks.AppendGerberBlock(batch->text);
                for (auto& l : lines)
                    batch->logs.push_back({batch->count, std::move(l.first), l.second});
                lines.clear();
                if (n == 0) {
                    batch->end = true;
                    break;
                }
                // The sequence number stays in the text, before the block's offset.
                const size_t skip = SkipSequenceNumber(std::string_view(batch->text.data() + start, n));
                batch->text.push_back('\0');
                if (batch->count == batch->cuts.size()) {
                    batch->blocks.emplace_back();
                    batch->cuts.emplace_back();
                }
                tagLEXBATCH::Cut& rec = batch->cuts[batch->count++];
                rec.offset = static_cast<uint32_t>(start + skip);
                rec.line = m_blocks.Line();
                rec.parameterMode = static_cast<uint8_t>(m_blocks.ParameterMode());
                noteRead(batch->count - 1);
                const char* b = batch->text.c_str() + rec.offset;
                if (!*b)
                    continue;
                const bool a0 = IsAsciiLetter(b[0]), a1 = a0 && IsAsciiLetter(b[1]);
                // Blocks the reader may answer by changing the block reader: the cutter waits for it.
                if (rec.parameterMode == 1) {
                    if (a1)
                        repeats = (b[0] == 'I' && b[1] == 'F') || (b[0] == 'L' && b[1] == 'M');
                    wait = (a0 && !a1) || repeats;
                } else {
                    wait = a1;
                }
                if (wait)
                    break;
            }
        } catch (...) {
            // No part of a block the failure cut short stays in the text.
            if (batch->count == 0 || batch->cuts[batch->count - 1].offset < start)
                batch->text.resize(std::min(start, batch->text.size()));
            for (auto& l : lines)
                batch->logs.push_back({batch->count, std::move(l.first), l.second});
            lines.clear();
            batch->error = std::current_exception();
            batch->end = true;
        }
        batch->waits = wait && !batch->end;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (batch->waits)
                m_waitingOn = batch;
            m_toScan.push_back(batch);
            m_inOrder.push_back(batch);
            m_scanWork.notify_one();
            if (batch->end)
                return;
            if (batch->waits) {
                m_cutterGoes.wait(lock, [this] { return m_stop || m_waitingOn == nullptr; });
                if (m_stop)
                    return;
                repeats = m_paramClass == kClassInclude || m_paramClass == kClassLM;
            }
        }
    }
}
