// What the Gerber reader needs to know of a block before its state comes in: where its D code and
// coordinate letters are and what their numbers read as. Found by pure functions, so the lexer can
// find them ahead of the reader: one thread cuts the data into blocks, three more scan them, in
// batches taken in turn, while the reader's thread applies them in file order. The lexer never logs: the block
// reader's lines travel with the batch and are logged by the reader before the block they came with.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CGerberBlockReader;
struct tagFILEFORMAT;

// The format settings a coordinate's value depends on (units apart: the reader applies them).
struct tagCOORDKEY {
    int zeroSuppression = 0;
    int integerDigits = 0;
    int decimalDigits = 0;
    bool operator==(const tagCOORDKEY&) const = default;
};
tagCOORDKEY CoordKeyOf(const tagFILEFORMAT& format);

enum : uint8_t {
    kCoordTooLong = 0x1,  // 24 characters or more: the read stops
    kCoordCut = 0x2,      // trailing zeros cut to the format's digits
};

// One coordinate field read with a key: its value before units.
struct tagCOORDREAD {
    double value = 0;
    uint8_t status = 0;
    uint8_t length = 0;  // characters of the field read: digits, points and signs (24: too long)
};
// The field after its letter.
tagCOORDREAD ReadCoordinateText(const char* field, const tagCOORDKEY& key);

// The rest of what turns a coordinate into database units when the reader stands as it usually
// does (absolute coordinates, no import scale, origin not shifted, no rotation): the scan applies
// it ahead, and the reader takes the result while its own state is still this one.
struct tagCOORDXFORM {
    bool usual = false;
    bool swapXY = false;
    int metric = 0;
    int importOffset[2] = {0, 0};
    int design[2] = {0, 0};
    int offset[2] = {0, 0};       // OF
    int imageOffset[2] = {0, 0};  // IO
    double scale[2] = {1.0, 1.0};
    bool mirror[2] = {false, false};
    bool operator==(const tagCOORDXFORM&) const = default;
};

// Letters a block's coordinates use, in the order of tagBLOCKSCAN::at.
enum { kScanX, kScanY, kScanI, kScanJ, kScanAxes };

// The fields the reader's short ways read for every block come first, with the record's own in
// tagLEXEDBLOCK: a block's record is read in two cache lines, not three.
struct tagBLOCKSCAN {
    // The last X, Y, I and J of the block (offsets from its start, -1 when absent), each field read
    // with `key`: its value before units in `value` and its kCoord status in `status`.
    int32_t at[kScanAxes] = {-1, -1, -1, -1};
    tagCOORDKEY key;
    // Placed with `xform` (usual, every field read without a status): per axis (after the swap)
    // the coordinate in database units, in millimetres, and before the image scale.
    int32_t pt[2] = {0, 0};
    const tagCOORDXFORM* xform = nullptr;
    double mm[2] = {0, 0};
    double unrotated[2] = {0, 0};
    double value[kScanAxes] = {};
    uint8_t status[kScanAxes] = {};
    // The number after the block's first D, -1 when there is none.
    int32_t dCode = -1;
    // An arc's quick block (tagLEXEDBLOCK::quick) has its I and J placed too, ijPlaced when each
    // was read without a status and the arc is not flat: the offsets in database units, per axis
    // after the swap. Not set for other blocks.
    bool ijPlaced = false;
    int32_t ij[2] = {0, 0};
};
// Scans the block (without its sequence number) with the given key.
void ScanBlock(const char* block, const tagCOORDKEY& key, tagBLOCKSCAN& scan);
// Places the scanned block's X and Y with the usual state `xform` (which must outlive the scan).
void PlaceBlock(const tagCOORDXFORM& xform, tagBLOCKSCAN& scan);

constexpr uint8_t kQuickArc = 4;

// One block as the lexer hands it on.
struct tagLEXEDBLOCK {
    // Its D code (1-3) when the block is only placed X and Y with D01, D02 or D03 (no G code, no
    // I or J): in the usual modal state the reader takes such blocks in a short way. kQuickArc for
    // an arc's block (placed X and Y, I and J, D01, after G02 or G03 at most, arcG telling which
    // or 0). 0 otherwise.
    uint8_t quick = 0;
    uint8_t arcG = 0;
    uint8_t parameterMode = 0;  // the block reader's parameter mode after the block
    bool scanned = false;
    int line = 0;  // the block reader's line count after the block
    tagBLOCKSCAN scan;
    uint32_t offset = 0;  // of the block's text (sequence number skipped) in the batch
    long long bytesRead = 0;
};

struct tagLEXBATCH {
    std::string text;  // the blocks' texts, each zero-terminated
    // The first `count` records are this batch's blocks. The records are kept from batch to batch:
    // a block's scan is written by the scanner before it is read, so it is not cleared each time.
    std::vector<tagLEXEDBLOCK> blocks;
    size_t count = 0;
    // What the cutter found of each block, kept small (the scanner copies it into the block's
    // record): writing the large records from the cutter's thread made it the slowest of all.
    struct Cut {
        uint32_t offset;
        int line;
        uint8_t parameterMode;
    };
    std::vector<Cut> cuts;
    // How far the source had been read, from the block of the index on: it changes only when the
    // block reader takes more bytes, so it is kept once for the many blocks cut from them.
    struct Read {
        size_t from;
        long long bytesRead;
    };
    std::vector<Read> reads;
    // Log lines of the block reader, each before the block of its index (count: after all).
    struct Line {
        size_t before;
        std::string text;
        int type;
    };
    std::vector<Line> logs;
    tagCOORDXFORM xform;         // what the scan placed the blocks with
    bool end = false;            // the data ended after these blocks
    bool waits = false;          // the lexer waits until the reader has done the last block
    bool ready = false;          // scanned (under the lexer's mutex)
    std::exception_ptr error;    // the block reader failed after these blocks
};

// The lexer's threads and the bounded queue of batches between them and the reader.
class CBlockLexer {
public:
    // The block reader stays the lexer's while it runs, except while the reader handles a block
    // the lexer waits on (one that may change the block reader's mode, or open an include).
    // bytesRead tells how far the source has been read; key and xform are the reader's coordinate
    // format and state at the start. sizeHint, the data's length when known (else -1), sizes the
    // batches: a small file is not given the room of a large one.
    CBlockLexer(CGerberBlockReader& blocks, std::function<long long()> bytesRead, const tagCOORDKEY& key,
                const tagCOORDXFORM& xform, long long sizeHint = -1);
    ~CBlockLexer();  // stops the thread and waits for it
    CBlockLexer(const CBlockLexer&) = delete;
    CBlockLexer& operator=(const CBlockLexer&) = delete;

    // Starts the threads; false (nothing read, no thread left running) when they cannot be had,
    // and the caller reads on its own.
    bool Start();
    // The next batch in file order (waits for it); rethrows what stopped the lexer.
    tagLEXBATCH* Next();
    // The reader is done with the batch. paramClass is the reader's parameter class after it, key
    // its coordinate format and xform its state, for what the lexer reads next.
    void Done(tagLEXBATCH* batch, int paramClass, const tagCOORDKEY& key, const tagCOORDXFORM& xform);

private:
    void Cut();
    void CutBlocks();
    void Scan();
    tagLEXBATCH* TakeFree();
    void NotifyAll();

    CGerberBlockReader& m_blocks;
    std::function<long long()> m_bytesRead;
    std::atomic<uint64_t> m_key{0};
    const size_t m_batchBlocks;  // blocks of a batch after the first
    const size_t m_batchText;    // text bytes after which a batch is handed on
    tagCOORDXFORM m_xform;  // under m_mutex
    std::thread m_cutter;   // cuts the data into blocks
    // Scan the cut blocks, a batch each in turn: scanning a batch takes about three times as long
    // as cutting it, and on a busy machine each scanner gets only a share of a core, so a machine
    // with cores to spare runs more of them.
    static constexpr int kMostScanners = 6;
    std::thread m_scanners[kMostScanners];
    int m_scannerCount = 3;
    int m_scanning = 0;  // scanners still running
    std::mutex m_mutex;
    // One condition per kind of waiter, so that a change wakes only the threads it concerns
    // (waking every idle scanner at each batch the reader was done with cost the reader dearly).
    std::condition_variable m_scanWork;    // scanners: a batch to scan, the cut done, stop
    std::condition_variable m_batchReady;  // the reader: a batch scanned, the scanners done
    std::condition_variable m_cutterGoes;  // the cutter: a free batch, the awaited block done, stop
    std::deque<tagLEXBATCH*> m_toScan;
    std::deque<tagLEXBATCH*> m_inOrder;  // cut, in file order, until the reader takes them
    std::vector<tagLEXBATCH*> m_free;
    std::vector<std::unique_ptr<tagLEXBATCH>> m_all;
    tagLEXBATCH* m_waitingOn = nullptr;  // a batch whose last block the lexer waits on
    int m_paramClass = -1;
    bool m_stop = false;
    bool m_cutDone = false;
    bool m_finished = false;
    std::exception_ptr m_failure;
};
