// The item walk side by side: the layer's slots are cut into ranges, helper threads format each
// range into a text of its own and the calling thread writes the texts in order.
//
// A range's blocks depend on the state the walk has at its start (D-code, modes, last
// coordinates, polarity, the previous item). A helper guesses that state: it takes the last state
// the calling thread knows and walks the slots just before its range without output. Before the
// calling thread writes a range's text it compares the guess with the real state; the blocks are a
// function of that state and the items, so equal states give the one-thread walk's bytes. A range
// guessed wrong, or one holding work only the calling thread may do (a question, a warning, a log
// line, text strokes, a flash expansion that builds a graphic or merges, the polygon operations),
// is walked again there.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "core/Exceptions.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberWriter.h"
#include "io/gerber/LayerPolarity.h"
#include "layers/Layer.h"
#include "model/DbItem.h"
#include "platform/AtomicFile.h"

namespace {

// Ranges per thread at least, so that the calling thread writes early ranges while helpers format
// later ones; and slots a range holds at most. Small ranges keep the texts waiting to be written
// small: their memory is fresh from the system when first used, which on a virtual machine costs
// more than the formatting, and a helper that loses its core holds back less.
constexpr unsigned kRangesPerThread = 4;
constexpr int64_t kMostRangeSlots = 4096;
// How much formatted text the helpers may hold before it is written: they outrun the file and
// wait for room, and each time the calling thread wakes them it may lose its core to them, so
// they are woken once half of it is free. 24 MB took no less time than 8 MB (the helpers wait for
// the disk as it is) and kept up to 10 MB more of a million-item layer's write in memory; at
// 4 MB they are woken twice as often for 2 MB less.
constexpr size_t kAheadTextBytes = size_t{8} << 20;
// Bytes of text a slot usually gives at most (a flash or draw block with its move), and the most
// room a range's text takes before it is written.
constexpr size_t kTextBytesPerSlot = 64;
constexpr size_t kMaxTextRoom = size_t{64} << 20;
// Slots a helper walks without output before its range to find the state at its start.
constexpr int64_t kCatchUpSlots = 64;

}  // namespace

// Everything the walk changes that later blocks depend on.
struct CGerberWriter::BlockState {
    int lastD = -1;
    uint64_t lastNet = 0;
    long long lastX = 0;
    long long lastY = 0;
    int lastMode = 0;
    int lastDFunc = 0;
    bool multiQuadrant = false;
    bool regionOpen = false;
    bool fireArcSeen = false;
    long long prevX = 0;
    long long prevY = 0;
    int polarity = 1;
    bool clearSeen = false;
    bool polarityNoted = false;
    bool degenerateArcWarned = false;
    int prevKind = ITEM_NONE;
    TPt<int> prevEnd;

    bool operator==(const BlockState& o) const
    {
        return lastD == o.lastD && lastNet == o.lastNet && lastX == o.lastX && lastY == o.lastY &&
            lastMode == o.lastMode && lastDFunc == o.lastDFunc && multiQuadrant == o.multiQuadrant &&
            regionOpen == o.regionOpen && fireArcSeen == o.fireArcSeen && prevX == o.prevX && prevY == o.prevY &&
            polarity == o.polarity && clearSeen == o.clearSeen && polarityNoted == o.polarityNoted &&
            degenerateArcWarned == o.degenerateArcWarned && prevKind == o.prevKind && prevEnd == o.prevEnd;
    }
};

struct CGerberWriter::RangeWalk {
    struct Range {
        int64_t begin = 0;
        int64_t end = 0;
        bool done = false;
        bool formatted = false;  // false: the helper gave the range back
        bool quadrantUsed = true;  // the text depends on the quadrant mode it starts in
        BlockState start;
        BlockState finish;
        CGerberOutText text;
    };
    std::vector<Range> ranges;
    std::mutex lock;
    // Helpers wait for room for more text, the calling thread for the range it writes next; each
    // side wakes the other only when it waits.
    std::condition_variable room;
    std::condition_variable ready;
    size_t helpersWaiting = 0;
    size_t awaited = SIZE_MAX;
    std::atomic<bool> cancel{false};
    // Bytes of the texts formatted and not yet written.
    size_t held = 0;
    // Under the lock: the next range not yet taken (by a helper, or by the calling thread when it
    // gets there first), the first range not yet written and the state at its start.
    size_t nextToTake = 1;
    size_t written = 0;
    BlockState known;
    // Texts already written, kept for their memory: a fresh text per range costs page faults and,
    // when freed, address-space changes every thread of the process waits for.
    std::vector<CGerberOutText> spare;
};

void CGerberWriter::ThrowUnlessCalling() const
{
    if (m_walkMode != WalkMode::Calling)
        throw HelperCannot{};
}

CGerberWriter::BlockState CGerberWriter::Capture(const WalkState& walk) const
{
    BlockState s;
    s.lastD = m_lastD;
    s.lastNet = m_lastNet;
    s.lastX = m_lastX;
    s.lastY = m_lastY;
    s.lastMode = m_lastMode;
    s.lastDFunc = m_lastDFunc;
    s.multiQuadrant = m_multiQuadrant;
    s.regionOpen = m_regionOpen;
    s.fireArcSeen = m_fireArcSeen;
    s.prevX = m_prevX;
    s.prevY = m_prevY;
    s.polarity = m_polarity;
    s.clearSeen = m_clearSeen;
    s.polarityNoted = m_polarityNoted;
    s.degenerateArcWarned = m_format.degenerateArcWarned;
    s.prevKind = walk.prevKind;
    // Only a draw or arc's end is looked at (does the next draw start there?): past anything else
    // the end is left out, so that states differing only in it compare equal.
    if (walk.prevKind == ITEM_DRAW || walk.prevKind == ITEM_ARC)
        s.prevEnd = walk.prevEnd;
    return s;
}

void CGerberWriter::Restore(const BlockState& s, WalkState& walk)
{
    m_lastD = s.lastD;
    m_lastNet = s.lastNet;
    m_lastX = s.lastX;
    m_lastY = s.lastY;
    m_lastMode = s.lastMode;
    m_lastDFunc = s.lastDFunc;
    m_multiQuadrant = s.multiQuadrant;
    m_regionOpen = s.regionOpen;
    m_fireArcSeen = s.fireArcSeen;
    m_prevX = s.prevX;
    m_prevY = s.prevY;
    m_polarity = s.polarity;
    m_clearSeen = s.clearSeen;
    m_polarityNoted = s.polarityNoted;
    m_format.degenerateArcWarned = s.degenerateArcWarned;
    walk.prevKind = s.prevKind;
    walk.prevEnd = s.prevEnd;
}

void CGerberWriter::CopySetUpOf(const CGerberWriter& other, const std::atomic<bool>* cancel)
{
    m_apertures = other.m_apertures;
    m_transform = other.m_transform;
    m_offset = other.m_offset;
    m_hasOffset = other.m_hasOffset;
    m_designOffset = other.m_designOffset;
    m_terminator = other.m_terminator;
    m_eob = other.m_eob;
    m_eol = other.m_eol;
    m_blockFormat = other.m_blockFormat;
    m_commentCode = other.m_commentCode;
    m_tables = other.m_tables;
    m_path = other.m_path;
    m_cancel = cancel;
    m_walkMode = WalkMode::Helper;
}

void CGerberWriter::HelperLoop(RangeWalk& shared, const CLayerTable& table, CLayer& source)
{
    for (;;) {
        size_t k = 0;
        size_t base = 0;
        BlockState state;
        {
            std::unique_lock<std::mutex> g(shared.lock);
            // A range is taken only when it may be formatted: one waiting for room is left to the
            // calling thread should it get there first.
            ++shared.helpersWaiting;
            shared.room.wait(g, [&] {
                return shared.cancel || shared.nextToTake >= shared.ranges.size() || shared.held < kAheadTextBytes;
            });
            --shared.helpersWaiting;
            if (shared.cancel || shared.nextToTake >= shared.ranges.size())
                return;
            k = shared.nextToTake++;
            base = shared.written;
            state = shared.known;
            if (!shared.spare.empty()) {
                m_buffer = std::move(shared.spare.back());
                shared.spare.pop_back();
            }
        }
        RangeWalk::Range& range = shared.ranges[k];
        WalkState walk;
        Restore(state, walk);
        m_buffer.Clear();
        // Room for the whole text at once: a text grown by doubling frees each smaller one, and
        // freeing large blocks makes every thread of the process wait. Room not written costs no
        // memory; without it the text grows as it needs.
        try {
            m_buffer.Reserve(std::min(static_cast<size_t>(range.end - range.begin) * kTextBytesPerSlot, kMaxTextRoom));
        } catch (const std::bad_alloc&) {
        }
        if (base < k) {
            // Bring the known state forward over the slots just before the range; what cannot be
            // done here is skipped (the guess is checked before the text is used).
            m_walkMode = WalkMode::CatchUp;
            for (int64_t s = std::max(shared.ranges[base].begin, range.begin - kCatchUpSlots); s < range.begin; ++s) {
                CDbItem* item = LiveLayerItem(source, s);
                if (!item)
                    continue;
                try {
                    WriteItem(table, *item, (item->GetFlags() & IF_CLEAR) ? 0 : 1, walk);
                } catch (...) {
                }
            }
            m_buffer.Clear();
        }
        const BlockState start = Capture(walk);
        m_walkMode = WalkMode::Helper;
        m_quadrantUsed = false;
        bool formatted = false;
        try {
            WriteRange(table, source, range.begin, range.end, walk);
            formatted = true;
        } catch (...) {
            // Given back: the calling thread walks the range itself.
        }
        bool awaited = false;
        {
            std::lock_guard<std::mutex> g(shared.lock);
            range.start = start;
            range.formatted = formatted;
            range.quadrantUsed = m_quadrantUsed;
            if (formatted) {
                range.finish = Capture(walk);
                range.text = std::move(m_buffer);
                shared.held += range.text.Size();
            }
            range.done = true;
            awaited = shared.awaited == k;
        }
        m_buffer = CGerberOutText();
        if (awaited)
            shared.ready.notify_one();
    }
}

void CGerberWriter::WriteItemsSideBySide(const CLayerTable& table, CLayer& source, WalkState& walk, unsigned threads)
{
    RangeWalk shared;
    const int64_t slots = source.GetSlotCount();
    const int64_t parts = static_cast<int64_t>(threads) * kRangesPerThread;
    const int64_t per = std::clamp((slots + parts - 1) / parts, kMinRangeSlots, std::max(kMinRangeSlots, kMostRangeSlots));
    for (int64_t b = 0; b < slots; b += per) {
        RangeWalk::Range r;
        r.begin = b;
        r.end = std::min(slots, b + per);
        shared.ranges.push_back(std::move(r));
    }
    shared.known = Capture(walk);

    // A helper gives back the flashes whose expansion merges or builds a graphic. The answer of a
    // scratching aperture changes once its graphic is built, which only the calling thread does;
    // while one is built, the helpers' texts no longer count.
    std::vector<CAperture*> unbuilt;
    for (int d = 0; d <= kDCodeCount; ++d) {
        CAperture* ap = m_apertures ? m_apertures->GetAt(d) : nullptr;
        if (ap && ap->GetNegDrawMode() == AP_DRAW_SCRATCH && !ap->PeekGraphic())
            unbuilt.push_back(ap);
    }
    auto graphicBuilt = [&] {
        return std::any_of(unbuilt.begin(), unbuilt.end(), [](const CAperture* ap) { return ap->PeekGraphic(); });
    };

    struct Helper {
        tagFILEFORMAT format;
        CGerberWriter writer;
        Helper(const CGerberWriter& calling, const std::atomic<bool>* cancel)
            : format(calling.m_format), writer(format, calling.m_options)
        {
            writer.CopySetUpOf(calling, cancel);
        }
    };
    const size_t helperCount = std::min<size_t>(std::max(1u, threads - 1), shared.ranges.size() - 1);
    std::vector<std::unique_ptr<Helper>> helpers;
    for (size_t n = 0; n < helperCount; ++n)
        helpers.push_back(std::make_unique<Helper>(*this, &shared.cancel));

    // Stops and joins the helpers however the walk ends (an abort, a full disk).
    struct Joiner {
        RangeWalk& shared;
        std::vector<std::thread> threads;
        ~Joiner()
        {
            {
                std::lock_guard<std::mutex> g(shared.lock);
                shared.cancel = true;
            }
            shared.room.notify_all();
            for (std::thread& t : threads)
                t.join();
        }
    } joiner{shared, {}};
    for (auto& h : helpers) {
        CGerberWriter* w = &h->writer;
        try {
            joiner.threads.emplace_back([w, &shared, &table, &source] { w->HelperLoop(shared, table, source); });
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: those started share the ranges
        }
    }
    if (joiner.threads.empty()) {
        WriteRange(table, source, 0, source.GetSlotCount(), walk);
        return;
    }

    // Waiting helpers are woken once half the room is free rather than at each range: on a busy
    // machine a thread woken often takes the waker's core, and the writing thread then waits for
    // it back.
    auto publish = [&](size_t next) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> g(shared.lock);
            shared.written = next;
            shared.known = Capture(walk);
            wake =
                shared.helpersWaiting > 0 && (shared.held <= kAheadTextBytes / 2 || next + 1 >= shared.ranges.size());
        }
        if (wake)
            shared.room.notify_all();
    };
    WriteRange(table, source, shared.ranges[0].begin, shared.ranges[0].end, walk);
    publish(1);
    for (size_t k = 1; k < shared.ranges.size(); ++k) {
        RangeWalk::Range& range = shared.ranges[k];
        bool own = false;
        {
            std::unique_lock<std::mutex> g(shared.lock);
            if (shared.nextToTake <= k) {
                // No helper has taken it yet: walked here, from the real state.
                shared.nextToTake = k + 1;
                own = true;
            } else {
                shared.awaited = k;
                shared.ready.wait(g, [&] { return range.done; });
                shared.awaited = SIZE_MAX;
            }
        }
        CheckAbort(true);
        // A text that never looked at the quadrant mode fits the real one, and keeps it.
        BlockState real = Capture(walk);
        const bool realQuadrant = real.multiQuadrant;
        if (!own && !range.quadrantUsed)
            real.multiQuadrant = range.start.multiQuadrant;
        if (own) {
            WriteRange(table, source, range.begin, range.end, walk);
        } else if (range.formatted && range.start == real && !graphicBuilt()) {
            if (!Flush() || !m_file || (!range.text.Empty() && !m_file->Write(range.text.Data(), range.text.Size()))) {
                m_writeFailed = true;
                DiskFull();
            }
            Restore(range.finish, walk);
            if (!range.quadrantUsed)
                m_multiQuadrant = realQuadrant;
        } else {
            WriteRange(table, source, range.begin, range.end, walk);
        }
        {
            std::lock_guard<std::mutex> g(shared.lock);
            shared.held -= range.text.Size();
            range.text.Clear();
            if (!own)
                shared.spare.push_back(std::move(range.text));
        }
        publish(k + 1);
    }
    // The texts go on a thread of their own: freeing tens of megabytes takes milliseconds that
    // the file's commit need not wait for. No range is left for a helper to take one.
    std::vector<CGerberOutText> texts;
    {
        std::lock_guard<std::mutex> g(shared.lock);
        texts.swap(shared.spare);
    }
    try {
        std::thread([texts = std::move(texts)] {}).detach();
    } catch (const std::system_error&) {
    }
}
