// The Gerber reader's frame: the set-up of a read, the block loop with its G, D and M codes, the
// coordinate arithmetic and arcs, the questions and log lines, and the end of a read.
#include "io/gerber/GerberReader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <type_traits>

#include "apertures/ApMacro.h"
#include "apertures/Aperture.h"
#include "apertures/ApertureList.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Color.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "appsvc/StandardCatch.h"
#include "appsvc/ViewCoords.h"
#include "core/Exceptions.h"
#include "core/Session.h"
#include "io/ReadLosses.h"
#include "geom/Polygon.h"
#include "io/gerber/BlockLexer.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/Fire9000.h"
#include "io/gerber/ReaderNumbers.h"
#include "io/gerber/RegionMerge.h"
#include "io/gerber/RunStore.h"
#include "io/gerber/eie/EieStatements.h"
#include "layers/Layer.h"
#include "layers/LayerTable.h"
#include "layers/LayerTypes.h"
#include "model/ArcItem.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PolyItem.h"
#include "platform/Clock.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

constexpr double kShiftLimitMm = 10160.0;
// Files from this size on store their items on a thread of their own: on smaller ones the thread
// costs more than it saves, and the runs it holds would be a share of the read's memory.
constexpr long long kRunStoreBytes = 8LL << 20;
// Below this size a file's layer gets no pages made ahead of its items (a thread making them keeps
// the next arena and blocks ready, which at the end of a small read are a tenth of its memory).
constexpr long long kPagesAheadBytes = 8LL << 20;

}  // namespace

// The reader's coordinate bounds (mm, shift added) as a block taken the short way grows them.
struct tagQUICKBOUNDS {
    double topX, topY, bottomX, bottomY;
    // Grown by the axes the block gives. Always inline: the short ways' loops call it per block,
    // and a call there costs as much as the rest of the block.
    [[gnu::always_inline]] tagQUICKBOUNDS Grown(const tagBLOCKSCAN& scan, bool hasX, bool hasY, double shiftX,
                                                double shiftY) const
    {
        tagQUICKBOUNDS b = *this;
        if (hasX) {
            const double v = scan.mm[0] + shiftX;
            b.topX = std::max(b.topX, v);
            b.bottomX = std::min(b.bottomX, v);
        }
        if (hasY) {
            const double v = scan.mm[1] + shiftY;
            b.topY = std::max(b.topY, v);
            b.bottomY = std::min(b.bottomY, v);
        }
        return b;
    }
    // One of the given axes passes the shift limit: the origin shift is asked for.
    [[gnu::always_inline]] bool AsksShift(bool hasX, bool hasY) const
    {
        return (hasX && (bottomX < -kShiftLimitMm || topX > kShiftLimitMm)) ||
            (hasY && (bottomY < -kShiftLimitMm || topY > kShiftLimitMm));
    }
    // Whether each axis's bounds pass the shift limit already, for BlockAsksShift; false when a bound
    // is not a number (the blocks then go one by one).
    bool PastLimit(bool& xOut, bool& yOut) const
    {
        if (std::isnan(topX) || std::isnan(topY) || std::isnan(bottomX) || std::isnan(bottomY))
            return false;
        xOut = bottomX < -kShiftLimitMm || topX > kShiftLimitMm;
        yOut = bottomY < -kShiftLimitMm || topY > kShiftLimitMm;
        return true;
    }
};

namespace {

// Whether taking the block would ask for the origin shift, told from the block's own values and
// whether the bounds before the stretch passed the limit on each axis: a bound that grows by a
// value within the limit keeps within it, so a stretch's loop need not carry its bounds (carried,
// they were spilled to the stack, and each block waited on the stores of the one before it: a
// quarter of the reading thread's time). The grown bounds' AsksShift, for bounds that are numbers.
[[gnu::always_inline]] inline bool BlockAsksShift(const tagBLOCKSCAN& scan, bool hasX, bool hasY, double shiftX,
                                                  double shiftY, bool xOut, bool yOut)
{
    if (hasX) {
        const double v = scan.mm[0] + shiftX;
        if (xOut || v < -kShiftLimitMm || v > kShiftLimitMm)
            return true;
    }
    if (hasY) {
        const double v = scan.mm[1] + shiftY;
        if (yOut || v < -kShiftLimitMm || v > kShiftLimitMm)
            return true;
    }
    return false;
}

// The bounds and unrotated values as the stretch's blocks, taken in order, grow and set them. In
// locals until the end: written through the references each block, they went through memory the
// records might share, and each block waited on the stores of the one before it.
void GrowOverStretch(const tagLEXEDBLOCK* blocks, size_t count, int xAt, int yAt, double shiftX, double shiftY,
                     tagQUICKBOUNDS& bounds, double& unrotatedX, double& unrotatedY)
{
    tagQUICKBOUNDS grown = bounds;
    double ux = unrotatedX, uy = unrotatedY;
    for (size_t j = 0; j < count; ++j) {
        const tagBLOCKSCAN& scan = blocks[j].scan;
        const bool hasX = scan.at[xAt] >= 0, hasY = scan.at[yAt] >= 0;
        grown = grown.Grown(scan, hasX, hasY, shiftX, shiftY);
        if (hasX)
            ux = scan.unrotated[0];
        if (hasY)
            uy = scan.unrotated[1];
    }
    bounds = grown;
    unrotatedX = ux;
    unrotatedY = uy;
}

constexpr int kYes = 6;
constexpr unsigned kWarningYesNo = 0x4 | 48;
constexpr unsigned kConfirmYesNo = 0x4 | 32;
constexpr unsigned kNoteOk = 64;

bool IsCDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
using rdnum::ReadCode;
using rdnum::RoundWhole;

bool IsCAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// A block of coordinates and D01-D09 (after G01-G03 at most): all it may do to the layer is add a
// flash, draw or arc; anything else first stores the items held.
bool PlainItemBlock(const char* b)
{
    if (b[0] == 'G') {
        int i = 1;
        if (b[i] == '0')
            ++i;
        if (b[i] < '1' || b[i] > '3')
            return false;
        b += i + 1;
    }
    const char c = b[0], n = b[1];
    return (c == 'X' || c == 'Y' || c == 'D' || c == 'I' || c == 'J') &&
        ((n >= '0' && n <= '9') || n == '+' || n == '-' || n == '.');
}


}  // namespace

tagGERBERIMPORTXFORM& GerberImportTransform()
{
    static CSessionValue<tagGERBERIMPORTXFORM> v(SessionTier::Domain, "gerber.importTransform");
    return *v;
}

// A byte source that counts what it gave, for the progress bar.
class CGerberReader::CCountingSource final : public IByteSource {
public:
    explicit CCountingSource(IByteSource& inner) : m_inner(inner) {}
    long Read(char* buffer, std::size_t size) override
    {
        const long n = m_inner.Read(buffer, size);
        if (n > 0)
            m_count += n;
        return n;
    }
    long long Size() const override { return m_inner.Size(); }
    long long Count() const { return m_count; }

private:
    IByteSource& m_inner;
    long long m_count = 0;
};

CGerberReader::CGerberReader() = default;
CGerberReader::~CGerberReader() = default;

void CGerberReader::ReaderLog(std::string_view text, int type) const
{
    if (!m_messages)
        return;
    // What the held regions' clean-ups log comes before.
    if (!m_heldRegions.empty())
        const_cast<CGerberReader*>(this)->FlushHeldRegions();
    AddLogLine(text, type);
}

CLayer* CGerberReader::CurrentReadLayer() const
{
    if (!m_blockFrames.empty())
        return m_blockFrames.back().layer.get();
    if (m_srActive && m_scratch && m_format && (m_format->formatFlags & kFmtSRToCustoms))
        return m_scratch.get();
    return m_layer;
}

bool CGerberReader::OwnsFormat() const { return m_ownedFormat && m_format == m_ownedFormat.get(); }

void CGerberReader::CloneReaderFormat()
{
    std::shared_ptr<tagFILEFORMAT> copy = ::CloneReaderFormat(*m_format);
    copy->kind = kFormatKindGerber;
    copy->dialect = kDialectRS274X;
    m_ownedFormat = std::move(copy);
    m_format = m_ownedFormat.get();
}

bool CGerberReader::Ask(std::string_view caption, std::string_view text)
{
    if (!FlushItemRun())
        m_stop = true;
    return ShowMessage(kWarningYesNo, caption, text) == kYes;
}

bool CGerberReader::QuestionsAllowed() const { return m_messages && GetDesignEnv().ImportWarnings == 0; }

int CGerberReader::Read(IByteSource& source, CLayer* target, const std::function<void(int)>& progress, bool preview,
                        long long length, const std::string& path, GerberReaderState* state)
{
    if (!target || !target->GetOwner())
        return 0;
    if (state) {
        m_state = state;
    } else {
        BuildGerberReaderState(m_ownState);
        m_state = &m_ownState;
    }
    // A hostile file may repeat a message without end: each is logged a bounded number of times.
    const CLogRepeatLimit repeats;
    int result = 0;
    CCountingSource counted(source);
    m_progressSource = &counted;
    m_fileLength = length;
    struct PagesAheadBack {
        CItemStore* store;
        bool was;
        ~PagesAheadBack()
        {
            if (store)
                store->SetPagesAhead(was);
        }
    } pagesAhead{target->GetStore(), target->GetStore() && target->GetStore()->PagesAhead()};
    if (const long long size = length > 0 ? length : counted.Size(); pagesAhead.store && size >= 0 && size < kPagesAheadBytes)
        pagesAhead.store->SetPagesAhead(false);
    try {
        SetUp(counted, target, preview, path);
        const bool normal = Loop(progress);
        if (normal)
            result = EndOfFile() ? 1 : 0;
    } catch (const CMacroErrorException&) {
        CleanUp(0);
        throw;
    } catch (...) {
        if (m_messages && GetDesignEnv().MacroRunning == 0 && GetDesignEnv().ImportWarnings == 0) {
            ReportOperationException("Gerber import");
        } else {
            try {
                throw;
            } catch (const CMallocException&) {
                ReaderLog("Memory allocation failure.", 3);
            } catch (const CCommandAbortException& e) {
                if (e.GetReason()[0])
                    ReaderLog(e.GetReason(), e.GetLogType());
            } catch (const CZandroException& e) {
                ReaderLog(e.GetReason(), 3);
            } catch (...) {
                ReaderLog("Unknown exception failure.", 3);
            }
        }
        result = 0;
    }
    CleanUp(result);
    m_progressSource = nullptr;
    m_state->input = nullptr;
    return result;
}

void CGerberReader::SetUp(IByteSource& source, CLayer* target, bool preview, const std::string& path)
{
    m_target = target;
    m_layer = target;
    m_blockFrames.clear();
    m_apertureBlocks.clear();
    m_curBlock = -1;
    m_blockDrawLogged = m_loadTransformLogged = false;
    m_blockObjectsPlaced = 0;
    m_table = target->GetOwner();
    m_apertures = target->GetApertureList() ? target->GetApertureList() : m_table->GetApertureList();
    if (!m_apertures)
        m_apertures = GetDesignApertureList();
    m_preview = preview;
    m_messages = !preview;
    // Each file's D-codes are its own: what another file's were mapped to does not carry over.
    m_apertures->ClearRenumbering();
    // Extents of what is read include the apertures' sizes.
    SetTrueSizeExtents(true);
    m_config = GetEnvironment().Flags;
    m_fileName = path.empty() ? target->File : path;
    {
        const size_t slash = m_fileName.find_last_of('/');
        m_includeFolder = slash == std::string::npos ? std::string(".") : m_fileName.substr(0, slash);
    }

    CSettingsFile& settings = AppSettings();
    m_convertZeroDraws = settings.GetInt("Gerber Import Format", "Convert Zero Length Draws", 1) != 0;
    m_includeOpenShutter = (m_config & kCfgModalFlashes) != 0;
    m_openShutterAsked = settings.GetInt("Gerber Import Format", "Warn Include Shutter Only Commands", 0) == 0;

    // The layer's own descriptor, else the environment's input descriptor of its kind.
    m_ownedFormat.reset();
    m_format = &GetLayerInputFormat(*target);
    if (target->importFormat && target->importFormat.get() == m_format)
        m_ownedFormat = target->importFormat;

    m_import = GerberImportTransform();
    m_importScale = (m_import.scaleX != 0 && m_import.scaleX != 1) || (m_import.scaleY != 0 && m_import.scaleY != 1);
    if (m_import.scaleX == 0)
        m_import.scaleX = 1;
    if (m_import.scaleY == 0)
        m_import.scaleY = 1;
    m_scaleInUse = m_importScale || m_import.offset.x != 0 || m_import.offset.y != 0;

    m_layerNumber = preview ? 0 : target->GetNumber();
    m_firstLayerNumber = m_layerNumber;
    m_polarityLayers = 0;
    m_pastM02 = m_pastM02Accepted = false;
    m_negativeImage = false;
    m_endCodeSeen = false;
    m_cur = tagREADERITEM();
    m_cur.pt = m_import.offset;
    m_prev = m_cur;
    m_lastPoint = m_cur.pt;
    m_lastDCode = 10;
    // A state that was not built gets its D-code marks here.
    if (m_state->dcodeWarned.size() < static_cast<size_t>(kDCodeCount))
        m_state->dcodeWarned.resize(static_cast<size_t>(kDCodeCount), 0);
    m_undefinedLogged.assign(kDCodeCount, 0);
    m_state->layerItemCount = static_cast<int>(target->HasStorage() ? target->GetSlotCount() : 0);
    if (!target->HasStorage())
        target->Init(false);

    if (m_format->formatFlags & kFmtFlattenSR) {
        if (m_format->formatFlags & kFmtSRToCustoms) {
            // Numbered for the session, not from the clock: the same reads give the same names.
            static CSessionValue<unsigned> serial(SessionTier::Domain, "gerber.srCustomSerial", 0);
            *serial = (*serial + 1) & 0xFFFF;
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "SRcustom%04X", *serial);
            m_state->customPrefix = prefix;
        } else if (target->GetBrowser()) {
            target->ResetBrowser(false);
        }
    }

    m_state->input = &source;
    m_blocks = std::make_unique<CGerberBlockReader>(source);
    m_blocks->SetFormat(m_format);
    m_blocks->SetMessages(m_messages);
    m_blocks->ResetBlockReader();
    m_blocks->SetCharacterSet(m_format->characterSet);
    m_blocks->SetDropSpaces(true);
    m_blocks->SetRs274xAware(true);
    m_blocks->DetectBlockTerminators(*m_format);
    m_blocks->SetLine(1);
    m_replaceSmallArcs = m_format->convertSmallArcs != 0;
    if (m_format->dialect == kDialectEIE)
        m_eie = NewEIEDcodeTable();
    m_abortCheck = m_messages;
    if (m_abortCheck)
        BeginAbortCheck(true);
}

bool CGerberReader::Loop(const std::function<void(int)>& progress)
{
    if (m_format->dialect == kDialectRS274X && m_format->characterSet == 0) {
        m_runs = true;
        // A large layer's items are stored on a thread of their own while the read goes on.
        const long long size = m_fileLength > 0 ? m_fileLength : (m_progressSource ? m_progressSource->Size() : -1);
        if (size >= kRunStoreBytes) {
            auto store = std::make_unique<CRunStore>();
            if (store->Start())
                m_runStore = std::move(store);
        }
        struct StoreEnd {
            std::unique_ptr<CRunStore>& store;
            ~StoreEnd() { store.reset(); }
        } storeEnd{m_runStore};
        int r = -1;
        try {
            r = LexedLoop(progress);
        } catch (...) {
            // What was read before the failure is kept, as on the reader's thread alone.
            m_runs = false;
            try {
                FlushItemRun();
            } catch (...) {
            }
            m_run.clear();
            throw;
        }
        m_runs = false;
        if (!FlushItemRun())
            return false;
        if (r >= 0)
            return r == 1;
        // No threads to be had: the read goes on here, from the start.
    }
    std::string block;
    tagLEXEDBLOCK rec;
    while (!m_stop) {
        const size_t n = m_blocks->ReadGerberBlock(block);
        if (n == 0)
            return true;
        rec.line = m_blocks->Line();
        rec.parameterMode = static_cast<uint8_t>(m_blocks->ParameterMode());
        rec.bytesRead = m_progressSource ? m_progressSource->Count() : 0;
        const int r = StepBlock(block.c_str() + SkipSequenceNumber(block), rec, progress);
        if (r == kBlockStop)
            return false;
        if (r == kBlockEndData)
            return true;
    }
    return false;
}

inline bool CGerberReader::PlacedNow(const tagBLOCKSCAN& scan)
{
    // Mostly what the last look found: the same state and format.
    const tagCOORDKEY& k = scan.key;
    if (scan.xform && scan.xform == m_placedWith && k.zeroSuppression == m_placedKey[0] &&
        k.integerDigits == m_placedKey[1] && k.decimalDigits == m_placedKey[2])
        return true;
    return PlacedAgain(scan);
}

int CGerberReader::LexedLoop(const std::function<void(int)>& progress)
{
    // The lexer reads through its own copy of the descriptor: the reader may write to its own
    // (the dialect stays RS-274-X, all the block reader asks of it).
    tagFILEFORMAT lexFormat(*m_format);
    struct FormatBack {
        CGerberBlockReader& blocks;
        const tagFILEFORMAT* format;
        ~FormatBack() { blocks.SetFormat(format); }
    } back{*m_blocks, m_format};
    m_blocks->SetFormat(&lexFormat);
    CCountingSource* counted = m_progressSource;
    const long long size = m_fileLength > 0 ? m_fileLength : (counted ? counted->Size() : -1);
    CBlockLexer lexer(*m_blocks, [counted] { return counted ? counted->Count() : 0; }, CoordKeyOf(*m_format),
                      CurrentCoordXform(GetDesignEnv()), size);
    if (!lexer.Start())
        return -1;
    for (;;) {
        tagLEXBATCH* batch = lexer.Next();
        m_placedWith = nullptr;
        if (!batch)
            return 0;
        size_t log = 0;
        const auto logBefore = [&](size_t index) {
            for (; log < batch->logs.size() && batch->logs[log].before <= index; ++log) {
                if (!m_heldRegions.empty() && !FlushHeldRegions())
                    m_stop = true;
                AddLogLine(batch->logs[log].text, batch->logs[log].type);
            }
        };
        for (size_t i = 0; i < batch->count; ++i) {
            if (m_stop)
                return 0;
            logBefore(i);
            const tagLEXEDBLOCK& rec = batch->blocks[i];
            // Done here, so that the block may still go the short way (the long way waits for
            // the store's thread).
            if (m_runStore && m_blockCount + 1 == m_nextPeriodic && PeriodicStep(rec, progress) == kBlockStop)
                return 0;
            // A block aperture's flashes copy its objects: the long way.
            if (m_curBlock < 0) {
                if (m_fillMode && (rec.quick == 1 || rec.quick == 2)) {
                    if (rec.quick == 1 && m_contourCorners != 0) {
                        const size_t limit =
                            log < batch->logs.size() ? std::min(batch->count, batch->logs[log].before) : batch->count;
                        if (const size_t taken = QuickCorners(*batch, i, limit)) {
                            i += taken - 1;
                            continue;
                        }
                    }
                    if (QuickCorner(rec))
                        continue;
                } else if (rec.quick == kQuickArc || (rec.quick == 2 && !(m_cur.state & RDR_LINEAR))) {
                    const size_t limit =
                        log < batch->logs.size() ? std::min(batch->count, batch->logs[log].before) : batch->count;
                    if (const size_t taken = QuickArcBlocks(*batch, i, limit)) {
                        i += taken - 1;
                        continue;
                    }
                    if (rec.quick == kQuickArc ? QuickArc(rec) : QuickArcModeMove(rec))
                        continue;
                } else if (!rec.quick && rec.parameterMode == 0) {
                    if (const char* b = batch->text.c_str() + rec.offset;
                        b[0] == 'G' && b[1] == '3' && (b[2] == '6' || b[2] == '7') && !b[3]) {
                        const int r = QuickFill(rec, b[2] == '6');
                        if (r == kBlockStop)
                            return 0;
                        if (r == kBlockDone)
                            continue;
                    }
                } else if (rec.quick) {
                    // A stretch ends before the next block with log lines before it.
                    const size_t limit =
                        log < batch->logs.size() ? std::min(batch->count, batch->logs[log].before) : batch->count;
                    if (const size_t taken = QuickBlocks(*batch, i, limit)) {
                        i += taken - 1;
                        continue;
                    }
                }
            }
            // The long way may read or change any layer: the regions held are stored first, but
            // for the blocks of a region.
            if (!m_heldRegions.empty() && !m_fillMode &&
                (rec.parameterMode != 0 || !IsRegionBoundary(batch->text.c_str() + rec.offset)) && !FlushHeldRegions())
                return 0;
            const int r = StepBlock(batch->text.c_str() + rec.offset, rec, progress);
            if (r == kBlockStop)
                return 0;
            if (r == kBlockEndData)
                return 1;
        }
        if (m_stop)
            return 0;
        logBefore(batch->count);
        if (batch->error)
            std::rethrow_exception(batch->error);
        if (batch->end)
            return 1;
        lexer.Done(batch, m_paramClass, CoordKeyOf(*m_format), CurrentCoordXform(GetDesignEnv()));
    }
}

bool CGerberReader::PlacedAgain(const tagBLOCKSCAN& scan)
{
    if (!scan.xform)
        return false;
    const tagCOORDKEY& k = scan.key;
    if (scan.xform != m_placedWith || k.zeroSuppression != m_placedKey[0] || k.integerDigits != m_placedKey[1] ||
        k.decimalDigits != m_placedKey[2]) {
        m_placedWith = nullptr;
        if (k == CoordKeyOf(*m_format) && *scan.xform == CurrentCoordXform(GetDesignEnv())) {
            m_placedWith = scan.xform;
            m_placedKey[0] = k.zeroSuppression;
            m_placedKey[1] = k.integerDigits;
            m_placedKey[2] = k.decimalDigits;
        }
    }
    return scan.xform == m_placedWith;
}

size_t CGerberReader::QuickBlocks(const tagLEXBATCH& batch, size_t from, size_t limit)
{
    // What HandleBlock does with such a block in this state, less every branch the state rules
    // out: no fill, no arcs, no M02 passed, the first item read, no region merge pending, nothing
    // held for another layer, the aperture existing (so its items may be held).
    if (!m_runs || m_firstItem || m_pastM02 || m_fillMode || m_contourCorners || m_contour ||
        (m_cur.state & (RDR_LINEAR | RDR_FILL | RDR_OTHER_EXPOSURE)) != RDR_LINEAR || m_lastPoint != m_cur.pt ||
        m_prev.pt != m_cur.pt || (m_regionRun && m_regionRun->Active()))
        return 0;
    CLayer* layer = CurrentReadLayer();
    if (!m_run.empty() && layer != m_runLayer)
        return 0;
    const int dcode = m_cur.dcode;
    CAperture* ap = m_apertures ? m_apertures->GetAt(dcode) : nullptr;
    if (!ap)
        return 0;
    // A draw with an aperture that cannot draw is warned of once: such draws go the long way.
    const bool drawWarns = dcode >= 0 && dcode < static_cast<int>(m_state->dcodeWarned.size()) &&
        !m_state->dcodeWarned[static_cast<size_t>(dcode)] && !ap->CanDraw();
    const uint32_t clear = ClearInForce() ? static_cast<uint32_t>(RDR_CLEAR) : 0u;
    const bool mayShift = !m_shifted && m_state->offset[0] == 0 && m_state->offset[1] == 0;
    const int xy[2] = {m_swapXY ? kScanY : kScanX, m_swapXY ? kScanX : kScanY};
    tagRUNITEM item;
    item.dcode = dcode;
    item.net = m_cur.net;
    item.itemFlags = m_cur.itemFlags & ~kReaderContourStart;
    if (clear)
        item.itemFlags |= IF_CLEAR;
    else
        item.itemFlags &= ~static_cast<uint32_t>(IF_CLEAR);
    // Every 200th block stores, checks the abort and reports progress: the long way.
    limit = std::min(limit, from + static_cast<size_t>(m_nextPeriodic - 1 - m_blockCount));
    if (from >= limit || !PlacedNow(batch.blocks[from].scan))
        return 0;
    // The scanner places a batch's blocks with one state and format, so the check above holds for
    // every block of the batch placed with the same state. The state is kept in locals and written
    // back once.
    const tagCOORDXFORM* placedWith = m_placedWith;
    const uint32_t kept = m_cur.state & ~static_cast<uint32_t>(RDR_FLASH | RDR_DRAW | RDR_CLEAR | RDR_FILL);
    uint32_t state = m_cur.state;
    // The bounds are grown once the stretch's end is known, over its blocks (still in the cache).
    tagQUICKBOUNDS bounds{m_state->rangeMax[0], m_state->rangeMax[1], m_state->rangeMin[0], m_state->rangeMin[1]};
    bool xOut = false, yOut = false;
    if (!bounds.PastLimit(xOut, yOut))
        return 0;
    double unrotatedX = m_unrotated[0], unrotatedY = m_unrotated[1];
    TPt<int> last = m_lastPoint;
    STRID userData = m_cur.userData;
    tagRUNITEM* const runStart = m_run.Room(limit - from);
    tagRUNITEM* out = runStart;
    const tagCOORDKEY key = batch.blocks[from].scan.key;
    const int xAt = xy[0], yAt = xy[1];
    const double shiftX = m_state->offset[0], shiftY = m_state->offset[1];
    const bool zeroDrawLogged = m_zeroDrawLogged, zeroDrawFlash = m_convertZeroDraws;
    int lastD = 0;
    size_t i = from;
    for (; i < limit; ++i) {
        const tagLEXEDBLOCK& rec = batch.blocks[i];
        const tagBLOCKSCAN& scan = rec.scan;
        const int d = rec.quick;
        if (!d || d == kQuickArc || scan.xform != placedWith || !(scan.key == key))
            break;
        const bool hasX = scan.at[xAt] >= 0, hasY = scan.at[yAt] >= 0;
        if (mayShift && BlockAsksShift(scan, hasX, hasY, shiftX, shiftY, xOut, yOut))
            break;
        TPt<int> pt = last;
        if (hasX)
            pt.x = scan.pt[0];
        if (hasY)
            pt.y = scan.pt[1];
        int type = d == 3 ? ITEM_FLASH : (d == 1 ? ITEM_DRAW : 0);
        if (d == 1 && pt == last) {
            // A zero-length draw is logged the first time: the long way.
            if (!zeroDrawLogged)
                break;
            if (zeroDrawFlash)
                type = ITEM_FLASH;
        }
        if (type == ITEM_DRAW && drawWarns)
            break;
        lastD = d;
        if (type) {
            item.type = type;
            item.start = last;
            item.end = pt;
            item.userData = userData;
            *out++ = item;
        }
        last = pt;
        userData = 0;
    }
    if (lastD)
        state = kept | clear | (lastD == 1 ? static_cast<uint32_t>(RDR_DRAW) : (lastD == 3 ? static_cast<uint32_t>(RDR_FLASH) : 0u));
    const bool added = out != runStart;
    m_run.Commit(out);
    const size_t taken = i - from;
    if (taken == 0)
        return 0;
    if (added) {
        m_runLayer = layer;
        m_state->itemsAdded = true;
    }
    GrowOverStretch(batch.blocks.data() + from, taken, xAt, yAt, shiftX, shiftY, bounds, unrotatedX, unrotatedY);
    EndStretch(batch.blocks[i - 1], taken, bounds, unrotatedX, unrotatedY, last, state, clear);
    return taken;
}

struct tagQUICKPLACE {
    bool hasX = false, hasY = false;
    tagQUICKBOUNDS grown{};
    TPt<int> pt;
};

inline bool CGerberReader::PlaceQuick(const tagBLOCKSCAN& scan, tagQUICKPLACE& at)
{
    if (!PlacedNow(scan))
        return false;
    at.hasX = scan.at[m_swapXY ? kScanY : kScanX] >= 0;
    at.hasY = scan.at[m_swapXY ? kScanX : kScanY] >= 0;
    at.grown = tagQUICKBOUNDS{m_state->rangeMax[0], m_state->rangeMax[1], m_state->rangeMin[0], m_state->rangeMin[1]}.Grown(scan, at.hasX, at.hasY, m_state->offset[0],
                                                                           m_state->offset[1]);
    if (!m_shifted && m_state->offset[0] == 0 && m_state->offset[1] == 0 && at.grown.AsksShift(at.hasX, at.hasY))
        return false;
    at.pt = m_cur.pt;
    if (at.hasX)
        at.pt.x = scan.pt[0];
    if (at.hasY)
        at.pt.y = scan.pt[1];
    return true;
}

inline void CGerberReader::TakeQuick(const tagLEXEDBLOCK& rec, const tagQUICKPLACE& at)
{
    ++m_blockCount;
    m_blockLine = rec.line;
    m_state->rangeMax[0] = at.grown.topX;
    m_state->rangeMax[1] = at.grown.topY;
    m_state->rangeMin[0] = at.grown.bottomX;
    m_state->rangeMin[1] = at.grown.bottomY;
    if (at.hasX)
        m_unrotated[0] = rec.scan.unrotated[0];
    if (at.hasY)
        m_unrotated[1] = rec.scan.unrotated[1];
    m_cur.pt = at.pt;
}

inline uint32_t CGerberReader::QuickExposure(uint32_t state)
{
    state &= ~static_cast<uint32_t>(RDR_FLASH | RDR_DRAW | RDR_CLEAR | RDR_FILL);
    if (ClearInForce()) {
        state |= RDR_CLEAR;
        GetDesignEnv().ViewComposites = 1;
    }
    return state;
}

inline void CGerberReader::EndQuick()
{
    m_commentSinceItem = false;
    m_cur.itemFlags &= ~kReaderContourStart;
    m_cur.userData = 0;
    m_prev = m_cur;
}

void CGerberReader::EndStretch(const tagLEXEDBLOCK& lastBlock, size_t taken, const tagQUICKBOUNDS& bounds,
                                      double unrotatedX, double unrotatedY, const TPt<int>& last, uint32_t state,
                                      bool clear)
{
    m_blockCount += static_cast<long long>(taken);
    m_blockLine = lastBlock.line;
    m_state->rangeMax[0] = bounds.topX;
    m_state->rangeMax[1] = bounds.topY;
    m_state->rangeMin[0] = bounds.bottomX;
    m_state->rangeMin[1] = bounds.bottomY;
    m_unrotated[0] = unrotatedX;
    m_unrotated[1] = unrotatedY;
    m_cur.pt = last;
    m_cur.state = state;
    if (clear)
        GetDesignEnv().ViewComposites = 1;
    m_lastPoint = last;
    EndQuick();
}

bool CGerberReader::QuickArcModeMove(const tagLEXEDBLOCK& rec)
{
    // What HandleBlock does with a move without I and J in arc mode: a line that exposes nothing,
    // the arc mode kept. Left to it: arcs not modal (the move may end the arc mode or ask), fill
    // and other exposures, the first item (knock-outs), data past M02, every 200th block (it
    // stores, checks the abort and reports progress) and an origin shift.
    const uint32_t state = m_cur.state;
    if (m_firstItem || m_pastM02 || m_fillMode || m_contourCorners || m_contour || m_format->arcsNotModal ||
        (state & (RDR_LINEAR | RDR_FILL | RDR_OTHER_EXPOSURE)) || m_blockCount + 1 == m_nextPeriodic)
        return false;
    tagQUICKPLACE at;
    if (!PlaceQuick(rec.scan, at))
        return false;
    TakeQuick(rec, at);
    m_cur.state = QuickExposure(state);
    m_lastPoint = m_cur.pt;
    EndQuick();
    return true;
}

bool CGerberReader::QuickCorner(const tagLEXEDBLOCK& rec)
{
    // What HandleBlock does with a move or draw of a region: a corner on the open contour (a move
    // first ending a contour of no corners). Left to it: data past M02, the first item (knock-outs
    // and its start point), a draw after a flash, a move in arc mode where arcs are not modal,
    // every 200th block, an origin shift, a move that ends a contour with corners and a corner
    // that closes its contour by itself.
    const int d = rec.quick;
    if (m_pastM02 || m_firstItem || m_blockCount + 1 == m_nextPeriodic ||
        (!(m_cur.state & RDR_LINEAR) && m_format->arcsNotModal) ||
        (d == 1 ? (m_prev.state & RDR_FLASH) != 0 : (m_contourCorners != 0 && m_contour != nullptr)))
        return false;
    tagQUICKPLACE at;
    if (!PlaceQuick(rec.scan, at))
        return false;
    if (d == 1 && (m_config & kCfgAutoCloseContour) && m_contourCorners != 0 &&
        (!m_contour || (m_contourCrns.size() > 1 && at.pt == m_contourFirst)))
        return false;

    TakeQuick(rec, at);
    // In arc mode such a block is a line: the corner is the same, and the state is kept.
    uint32_t state = QuickExposure(m_cur.state) | m_fillMode;
    if (d == 1) {
        state |= RDR_DRAW;
    } else {
        m_contourCorners = 0;
        m_contour.reset();
    }
    m_cur.state = state;
    AddPolygonCorner(nullptr, false);  // it closes nothing here, so it cannot fail
    EndQuick();
    return true;
}

size_t CGerberReader::QuickCorners(const tagLEXBATCH& batch, size_t from, size_t limit)
{
    // QuickCorner block by block for draws on a contour that has corners, with what it checks of
    // the state checked once. Left to it: a move, a contour's start, a corner that closes the
    // contour by itself.
    if (m_pastM02 || m_firstItem || !m_fillMode || m_contourCorners == 0 || !m_contour ||
        (!(m_cur.state & RDR_LINEAR) && m_format->arcsNotModal) || (m_prev.state & RDR_FLASH) ||
        (m_cur.itemFlags & kReaderContourStart))
        return 0;
    limit = std::min(limit, from + static_cast<size_t>(m_nextPeriodic - 1 - m_blockCount));
    if (from >= limit || !PlacedNow(batch.blocks[from].scan))
        return 0;
    const tagCOORDXFORM* placedWith = m_placedWith;
    const tagCOORDKEY key = batch.blocks[from].scan.key;
    const bool mayShift = !m_shifted && m_state->offset[0] == 0 && m_state->offset[1] == 0;
    const bool autoClose = (m_config & kCfgAutoCloseContour) != 0;
    const int xAt = m_swapXY ? kScanY : kScanX, yAt = m_swapXY ? kScanX : kScanY;
    const double shiftX = m_state->offset[0], shiftY = m_state->offset[1];
    // A draw keeps the interpolation and quadrant bits, as QuickCorner's state does.
    const bool clear = ClearInForce();
    const uint32_t state = (m_cur.state & ~static_cast<uint32_t>(RDR_FLASH | RDR_DRAW | RDR_CLEAR | RDR_FILL)) |
        (clear ? static_cast<uint32_t>(RDR_CLEAR) : 0u) | m_fillMode | RDR_DRAW;
    tagQUICKBOUNDS bounds{m_state->rangeMax[0], m_state->rangeMax[1], m_state->rangeMin[0], m_state->rangeMin[1]};
    bool xOut = false, yOut = false;
    if (!bounds.PastLimit(xOut, yOut))
        return 0;
    double unrotatedX = m_unrotated[0], unrotatedY = m_unrotated[1];
    TPt<int> cur = m_cur.pt, prev = m_prev.pt;
    std::vector<CPolyCrn>& crns = m_contourCrns;
    size_t i = from;
    for (; i < limit; ++i) {
        const tagLEXEDBLOCK& rec = batch.blocks[i];
        const tagBLOCKSCAN& scan = rec.scan;
        if (rec.quick != 1 || scan.xform != placedWith || !(scan.key == key))
            break;
        const bool hasX = scan.at[xAt] >= 0, hasY = scan.at[yAt] >= 0;
        if (mayShift && BlockAsksShift(scan, hasX, hasY, shiftX, shiftY, xOut, yOut))
            break;
        TPt<int> pt = cur;
        if (hasX)
            pt.x = scan.pt[0];
        if (hasY)
            pt.y = scan.pt[1];
        if (autoClose && crns.size() > 1 && pt == m_contourFirst)
            break;
        if (pt != prev)
            crns.emplace_back(pt, false, false);
        cur = prev = pt;
    }
    const size_t taken = i - from;
    if (taken == 0)
        return 0;
    m_contourCorners += static_cast<int>(taken);
    GrowOverStretch(batch.blocks.data() + from, taken, xAt, yAt, shiftX, shiftY, bounds, unrotatedX, unrotatedY);
    EndStretch(batch.blocks[i - 1], taken, bounds, unrotatedX, unrotatedY, cur, state, clear);
    return taken;
}

int CGerberReader::QuickFill(const tagLEXEDBLOCK& rec, bool begin)
{
    // What HandleBlock does with such a block: the items held stored, then fill mode begun, or the
    // open contour ended and fill mode left. Left to it: data past M02 and every 200th block.
    if (m_pastM02 || m_blockCount + 1 == m_nextPeriodic)
        return -1;
    ++m_blockCount;
    m_blockLine = rec.line;
    if (!FlushItemRun(false))
        return kBlockStop;
    if (begin) {
        m_fillMode = RDR_FILL;
        m_cur.state |= RDR_FILL;
        m_regionLine = m_blockLine;
    } else {
        if (!EndPolygonFill())
            return kBlockStop;
        m_fillMode = 0;
        m_cur.state &= ~RDR_FILL;
    }
    return kBlockDone;
}

namespace {

// The polar angles of start and end around the centre (PolarAngle's, in thousandths of a degree)
// surely differ: the two lie more than a twentieth of a degree apart, far beyond the rounding.
bool SurelyApart(const TPt<int>& start, const TPt<int>& centre, const TPt<int>& end)
{
    const double ax = static_cast<double>(start.x) - centre.x, ay = static_cast<double>(start.y) - centre.y;
    const double bx = static_cast<double>(end.x) - centre.x, by = static_cast<double>(end.y) - centre.y;
    const double aa = ax * ax + ay * ay, bb = bx * bx + by * by;
    if (aa == 0 || bb == 0)
        return false;
    const double cross = ax * by - ay * bx;
    return ax * bx + ay * by < 0 || cross * cross > 1e-6 * aa * bb;
}

}  // namespace

bool CGerberReader::QuickArcCentre(const tagBLOCKSCAN& scan, const TPt<int>& start, const TPt<int>& end,
                                   uint32_t state, TPt<int>& centre) const
{
    if (end == start)
        return false;
    // The offsets as ReadOffsets reads them, placed by the scan (not when ReadOffsets would log).
    const TPt<int> ij(scan.ij[0], scan.ij[1]);
    if (!scan.ijPlaced || (ij.x == 0 && ij.y == 0))
        return false;
    // The sweep only tells whether the arc becomes a line (none) or is small (IsSmallArc's rule):
    // in multi quadrant mode the centre is the start moved by the offsets, and the sweep is not
    // needed for an arc as wide as a small one may not be whose angles surely differ.
    const long long dx = std::llabs(static_cast<long long>(end.x) - start.x);
    const long long dy = std::llabs(static_cast<long long>(end.y) - start.y);
    const bool wide = dx >= m_format->minArcDelta || dy >= m_format->minArcDelta;
    centre = TPt<int>(rdnum::ClampToInt(static_cast<long long>(start.x) + ij.x),
                      rdnum::ClampToInt(static_cast<long long>(start.y) + ij.y));
    if (!(state & RDR_360) || !wide || !SurelyApart(start, centre, end)) {
        tagARCSTATE st;
        st.endX = end.x;
        st.endY = end.y;
        st.mode = state & (RDR_CW | RDR_360);
        tagARCRESOLVE res;
        res.i = ij.x;
        res.j = ij.y;
        ResolveArcCentre(start.x, start.y, st, res);
        if (res.sweep == 0 || (std::abs(res.sweep) < m_format->minArcAngle && !wide))
            return false;
        centre = TPt<int>(res.centreX, res.centreY);
    }
    return true;
}

bool CGerberReader::QuickArc(const tagLEXEDBLOCK& rec)
{
    // What HandleBlock does with an arc's block in the usual state: an arc item held in the run.
    // Left to it: data past M02, the first item, fill and other exposures, a draw after a flash,
    // a region merge pending, items held for another layer, a missing aperture, every 200th
    // block, an arc in linear mode (warned), an origin shift, offsets it logs of or that make no
    // arc, and every arc whose sweep it must know: single quadrant, a full circle, one that may
    // turn into a line or be small.
    if (!m_runs || m_firstItem || m_pastM02 || m_fillMode || m_contourCorners || m_contour ||
        (m_cur.state & (RDR_FILL | RDR_OTHER_EXPOSURE)) || (m_prev.state & RDR_FLASH) ||
        m_blockCount + 1 == m_nextPeriodic || (m_regionRun && m_regionRun->Active()))
        return false;
    CLayer* layer = CurrentReadLayer();
    if (!m_run.empty() && layer != m_runLayer)
        return false;
    const int dcode = m_cur.dcode;
    if (!m_apertures || !m_apertures->GetAt(dcode))
        return false;
    uint32_t state = m_cur.state;
    if (rec.arcG) {
        state = rec.arcG == 2 ? (state & ~static_cast<uint32_t>(RDR_LINEAR)) | RDR_CW
                              : state & ~static_cast<uint32_t>(RDR_LINEAR | RDR_CW);
        state |= QuadrantBits();
        if (m_mirrorA != m_mirrorB)
            state ^= RDR_CW;
    }
    if (state & RDR_LINEAR)
        return false;
    const tagBLOCKSCAN& scan = rec.scan;
    tagQUICKPLACE at;
    if (!PlaceQuick(scan, at))
        return false;
    const TPt<int> start = m_lastPoint, end = at.pt;
    TPt<int> centre;
    if (!QuickArcCentre(scan, start, end, state, centre))
        return false;

    TakeQuick(rec, at);
    state = QuickExposure(state) | RDR_DRAW;
    m_cur.state = state;
    tagRUNITEM item;
    item.type = ITEM_ARC;
    item.dcode = dcode;
    item.itemFlags = m_cur.itemFlags & ~kReaderContourStart;
    if (state & RDR_CLEAR)
        item.itemFlags |= IF_CLEAR;
    else
        item.itemFlags &= ~static_cast<uint32_t>(IF_CLEAR);
    item.net = m_cur.net;
    item.userData = m_cur.userData;
    item.start = start;
    item.end = end;
    item.centre = centre;
    item.cw = (state & RDR_CW) != 0;
    KeepArcCentre(item);
    m_runLayer = layer;
    m_run.push_back(item);
    NoteApertureDraw(dcode);
    m_state->itemsAdded = true;
    m_lastPoint = end;
    m_firstItem = false;
    EndQuick();
    return true;
}

size_t CGerberReader::QuickArcBlocks(const tagLEXBATCH& batch, size_t from, size_t limit)
{
    // QuickArc and QuickArcModeMove block by block, with what they check of the state checked
    // once: the state the stretch leaves is one they accept again (arc mode, no fill or flash).
    // Left to them (and so to HandleBlock): arcs not modal, a draw warning, a flash just before.
    if (!m_runs || m_firstItem || m_pastM02 || m_fillMode || m_contourCorners || m_contour || m_format->arcsNotModal ||
        (m_cur.state & (RDR_FILL | RDR_OTHER_EXPOSURE)) || (m_prev.state & RDR_FLASH) ||
        (m_regionRun && m_regionRun->Active()))
        return 0;
    CLayer* layer = CurrentReadLayer();
    if (!m_run.empty() && layer != m_runLayer)
        return 0;
    const int dcode = m_cur.dcode;
    CAperture* ap = m_apertures ? m_apertures->GetAt(dcode) : nullptr;
    if (!ap || (dcode >= 0 && dcode < static_cast<int>(m_state->dcodeWarned.size()) &&
                !m_state->dcodeWarned[static_cast<size_t>(dcode)] && !ap->CanDraw()))
        return 0;
    // Every 200th block stores, checks the abort and reports progress: the long way.
    limit = std::min(limit, from + static_cast<size_t>(m_nextPeriodic - 1 - m_blockCount));
    if (from >= limit || !PlacedNow(batch.blocks[from].scan))
        return 0;
    const tagCOORDXFORM* placedWith = m_placedWith;
    const tagCOORDKEY key = batch.blocks[from].scan.key;
    const bool clear = ClearInForce();
    const uint32_t quadrant = QuadrantBits();
    const bool mirrored = m_mirrorA != m_mirrorB;
    const bool mayShift = !m_shifted && m_state->offset[0] == 0 && m_state->offset[1] == 0;
    const int xAt = m_swapXY ? kScanY : kScanX, yAt = m_swapXY ? kScanX : kScanY;
    const double shiftX = m_state->offset[0], shiftY = m_state->offset[1];
    tagRUNITEM item;
    item.type = ITEM_ARC;
    item.dcode = dcode;
    item.net = m_cur.net;
    item.itemFlags = m_cur.itemFlags & ~kReaderContourStart;
    if (clear)
        item.itemFlags |= IF_CLEAR;
    else
        item.itemFlags &= ~static_cast<uint32_t>(IF_CLEAR);

    uint32_t state = m_cur.state;
    tagQUICKBOUNDS bounds{m_state->rangeMax[0], m_state->rangeMax[1], m_state->rangeMin[0], m_state->rangeMin[1]};
    bool xOut = false, yOut = false;
    if (!bounds.PastLimit(xOut, yOut))
        return 0;
    double unrotatedX = m_unrotated[0], unrotatedY = m_unrotated[1];
    TPt<int> cur = m_cur.pt, last = m_lastPoint;
    STRID userData = m_cur.userData;
    tagRUNITEM* const runStart = m_run.Room(limit - from);
    tagRUNITEM* out = runStart;
    size_t i = from;
    for (; i < limit; ++i) {
        const tagLEXEDBLOCK& rec = batch.blocks[i];
        const tagBLOCKSCAN& scan = rec.scan;
        const bool arc = rec.quick == kQuickArc;
        if ((!arc && rec.quick != 2) || scan.xform != placedWith || !(scan.key == key))
            break;
        uint32_t next = state;
        if (arc && rec.arcG) {
            next = rec.arcG == 2 ? (next & ~static_cast<uint32_t>(RDR_LINEAR)) | RDR_CW
                                 : next & ~static_cast<uint32_t>(RDR_LINEAR | RDR_CW);
            next |= quadrant;
            if (mirrored)
                next ^= RDR_CW;
        }
        if (next & RDR_LINEAR)
            break;
        const bool hasX = scan.at[xAt] >= 0, hasY = scan.at[yAt] >= 0;
        if (mayShift && BlockAsksShift(scan, hasX, hasY, shiftX, shiftY, xOut, yOut))
            break;
        TPt<int> pt = cur;
        if (hasX)
            pt.x = scan.pt[0];
        if (hasY)
            pt.y = scan.pt[1];
        next &= ~static_cast<uint32_t>(RDR_FLASH | RDR_DRAW | RDR_CLEAR | RDR_FILL);
        if (clear)
            next |= RDR_CLEAR;
        if (arc) {
            TPt<int> centre;
            if (!QuickArcCentre(scan, last, pt, next, centre))
                break;
            next |= RDR_DRAW;
            item.start = last;
            item.end = pt;
            item.centre = centre;
            item.cw = (next & RDR_CW) != 0;
            item.userData = userData;
            KeepArcCentre(item);
            *out++ = item;
        }
        state = next;
        cur = last = pt;
        userData = 0;
    }
    const bool added = out != runStart;
    m_run.Commit(out);
    const size_t taken = i - from;
    if (taken == 0)
        return 0;
    if (added) {
        m_runLayer = layer;
        m_state->itemsAdded = true;
    }
    GrowOverStretch(batch.blocks.data() + from, taken, xAt, yAt, shiftX, shiftY, bounds, unrotatedX, unrotatedY);
    EndStretch(batch.blocks[i - 1], taken, bounds, unrotatedX, unrotatedY, last, state, clear);
    return taken;
}

int CGerberReader::StepBlock(const char* block, const tagLEXEDBLOCK& rec, const std::function<void(int)>& progress)
{
    if (++m_blockCount == m_nextPeriodic && PeriodicStep(rec, progress) == kBlockStop)
        return kBlockStop;
    // The long way may read or change the layer and the apertures.
    if (!WaitStored())
        return kBlockStop;
    m_blockLine = rec.line;
    return HandleBlock(block, rec);
}

int CGerberReader::PeriodicStep(const tagLEXEDBLOCK& rec, const std::function<void(int)>& progress)
{
    m_nextPeriodic += 200;
    const bool reports = progress && m_fileLength > 0 && m_progressSource;
    const bool asks = m_abortCheck && (!m_runStore || AbortCheckCallsOut());
    // What the user is shown or asked may draw the layer: it is wholly stored first.
    if (!(reports || asks ? FlushItemRun() : HandOnItemRun()))
        return kBlockStop;
    if (asks && CheckAbort(false)) {
        ReaderLog("User abort.\n", 0);
        return kBlockStop;
    }
    if (reports)
        progress(static_cast<int>(std::min<long long>(100, rec.bytesRead * 100 / m_fileLength)));
    return kBlockDone;
}

int CGerberReader::HandleBlock(const char* b, const tagLEXEDBLOCK& rec)
{
    if (!*b)
        return kBlockDone;
    const bool plain = rec.parameterMode != 1 && PlainItemBlock(b);
    if (!plain && !FlushItemRun(rec.parameterMode == 1 || !IsRegionBoundary(b)))
        return kBlockStop;
    // Parameters: inside a '%' pair, or a two-letter block that looks like one (a plain block's
    // second character is no letter).
    bool param = rec.parameterMode == 1;
    if (!param && !plain && IsCAlpha(b[0]) && IsCAlpha(b[1]) &&
        (!(b[0] == 'X' || b[0] == 'Y') || !(b[1] == 'D' || b[1] == 'G' || b[1] == 'Y'))) {
        m_blocks->SetParameterMode(1);
        param = true;
        if (m_messages) {
            const bool known = ClassifyParameter(b) != -1;
            ReaderLog(std::string(known ? "" : "Probable ") +
                          "RS-274X parameter found outside of a '%' delimited block: \"" +
                          std::string(b).substr(0, 80) + "\"",
                      1);
        }
    }
    if (param) {
        m_placedWith = nullptr;  // a parameter may change what coordinates become
        if (!FlushRegionMerge())
            return kBlockStop;
        DispatchParameter(b);
        if (m_stop)
            return kBlockStop;
        if (m_paramClass != -1) {
            if (m_eie)
                m_cur.dcode = m_eie->Translate(m_lastDCode);
            return kBlockDone;
        }
        if (!(IsCAlpha(b[0]) && !IsCAlpha(b[1])))
            return kBlockDone;
        m_blocks->SetParameterMode(0);
    }

    if (m_pastM02 && !m_pastM02Accepted && !IsCommentBlock(b)) {
        static constexpr const char* kPast = "Data encountered past M02 end of file command";
        if (!FlushItemRun())
            return kBlockStop;
        if (m_messages) {
            if (ShowMessage(kConfirmYesNo, "Confirm", std::string(kPast) + ".\n\nImport the data?") != kYes) {
                ReaderLog(std::string(kPast) + ": truncated.", 1);
                return kBlockEndData;
            }
            ReaderLog(std::string(kPast) + ": imported.", 1);
        }
        m_pastM02Accepted = true;
    }

    // G codes: every one at the head of the block, in order (G75G03X..D01 sets both).
    bool hasG = false;
    for (const char* gAt = b; gAt[0] == 'G';) {
        long g = -1;
        if (IsCDigit(gAt[1])) {
            g = gAt[1] - '0';
            if (IsCDigit(gAt[2]))
                g = g * 10 + (gAt[2] - '0');
        }
        const char* here = gAt;
        // A later G code counts only right after the digits of this one.
        gAt += 1 + (g < 0 ? 0 : (IsCDigit(gAt[2]) ? 2 : 1));
        if (g < 0)
            gAt = "";
        hasG = true;
        // G70, G71, G90 and G91 change what coordinates become; the interpolation and region
        // codes, the common ones, leave the placing as it is.
        const bool keepsPlacing = g == 0 || g == 1 || g == 10 || g == 11 || g == 12 || g == 60 || g == 2 ||
            g == 20 || g == 21 || g == 22 || g == 3 || g == 30 || g == 31 || g == 32 || g == 36 || g == 37;
        if (!keepsPlacing)
            m_placedWith = nullptr;
        if (g >= 40 && g <= 49)
            g = 4;
        switch (g) {
        case 0:
        case 1:
        case 10:
        case 11:
        case 12:
        case 60:
            m_cur.state = (m_cur.state | RDR_LINEAR) & ~(RDR_CW | RDR_360);
            break;
        case 2:
        case 20:
        case 21:
        case 22:
            m_cur.state = (m_cur.state & ~RDR_LINEAR) | RDR_CW;
            QuadrantRule();
            if (m_mirrorA != m_mirrorB)
                m_cur.state &= ~RDR_CW;
            break;
        case 3:
        case 30:
        case 31:
        case 32:
            m_cur.state &= ~(RDR_LINEAR | RDR_CW);
            QuadrantRule();
            if (m_mirrorA != m_mirrorB)
                m_cur.state |= RDR_CW;
            break;
        case 4: {
            const char* text = here + 1;
            if (*text == '0')
                ++text;
            // text now at "4..."
            if (!FlushRegionMerge())
                return kBlockStop;
            return HandleComment(text + 1) ? kBlockDone : kBlockStop;
        }
        case 6:
        case 7:
            return kBlockDone;
        case 36:
            m_fillMode = RDR_FILL;
            m_cur.state |= RDR_FILL;
            m_regionLine = m_blockLine;
            break;
        case 37:
            if (!EndPolygonFill())
                return kBlockStop;
            m_fillMode = 0;
            m_cur.state &= ~RDR_FILL;
            break;
        case 54:
            break;
        case 55:
            m_modalFlashes = true;
            break;
        case 70:
            m_format->metric = 0;
            break;
        case 71:
            m_format->metric = 1;
            break;
        case 74:
            m_quadrantMode = 0;
            m_cur.state &= ~RDR_360;
            break;
        case 75:
            m_quadrantMode = 16;
            m_cur.state |= RDR_360;
            break;
        case 90:
            m_format->mode = kModeAbsolute;
            break;
        case 91:
            m_format->mode = kModeIncremental;
            break;
        default:
            if (m_commentSinceItem)
                m_cur.state = (m_cur.state | RDR_LINEAR) & ~RDR_360;
            break;
        }
    }

    // Aperture selection.
    // Made only for a block the lexer did not scan (most are); not even cleared otherwise.
    union OwnScan {
        OwnScan() {}
        tagBLOCKSCAN scan;
    } own;
    static_assert(std::is_trivially_destructible_v<tagBLOCKSCAN>);
    const tagBLOCKSCAN* scan = &rec.scan;
    if (!rec.scanned) {
        ScanBlock(b, CoordKeyOf(*m_format), *new (&own.scan) tagBLOCKSCAN());
        scan = &own.scan;
    }
    const long dCode = scan->dCode;
    if (dCode >= 10) {
        if (!FlushItemRun())
            return kBlockStop;
        if (!SelectAperture(static_cast<int>(std::min<long>(dCode, 999999))))
            return kBlockStop;
        return kBlockDone;
    }

    // Coordinates.
    int xy[2] = {kScanX, kScanY};
    int ijAt[2] = {kScanI, kScanJ};
    if (m_swapXY) {
        std::swap(xy[0], xy[1]);
        std::swap(ijAt[0], ijAt[1]);
    }
    const bool incremental = m_format->mode == kModeIncremental;
    double values[2] = {0, 0};
    const bool present[2] = {scan->at[xy[0]] >= 0, scan->at[xy[1]] >= 0};
    const int coordCount = int(present[0]) + int(present[1]);
    if (coordCount) {
        // Placed ahead with the state the reader still has: the same numbers as the steps below.
        // The state is compared once per batch and again after anything that may change it.
        const tagBLOCKSCAN* placed = PlacedNow(*scan) ? scan : nullptr;
        for (int axis = 0; axis < 2; ++axis) {
            if (!present[axis])
                continue;
            if (placed)
                values[axis] = placed->mm[axis];
            else
                ReadCoordinate(b, *scan, xy[axis], values[axis]);
        }
        ApplyCoordinates(present, values, incremental, placed);
    }

    // Arc offsets.
    tagREADERARC arc;
    bool haveArc = false;
    bool lineThisBlock = false;
    const bool hasIJ = scan->at[kScanI] >= 0 || scan->at[kScanJ] >= 0;
    if (hasIJ) {
        if (m_cur.state & RDR_LINEAR) {
            if (m_messages && !m_arcIJWarned && GetDesignEnv().ImportWarnings == 0) {
                m_arcIJWarned = true;
                if (!FlushItemRun())
                    return kBlockStop;
                ShowMessage(48, "Warning",
                            "Required circular interpolation commands G02/G03 indicating\narc direction are missing "
                            "from \"" +
                                m_fileName + "\".\n\nConverting to linear interpolation.");
            }
            m_arcIJWarned = true;
            m_cur.state &= ~(RDR_CW | RDR_360);
        }
    }
    // An arc with offsets and no X or Y ends where it starts: a full circle in multi-quadrant mode.
    bool arcBlock = !(m_cur.state & RDR_LINEAR) && (coordCount > 0 || (hasIJ && (m_cur.state & RDR_360)));
    if (arcBlock) {
        TPt<int> ij(0, 0);
        bool flat = false;
        if (hasIJ)
            ReadOffsets(b, *scan, ijAt, ij, flat);
        if (ij.x == 0 && ij.y == 0) {
            lineThisBlock = true;
            if (flat)
                ReaderLog("Arc at line " + std::to_string(m_blockLine) + " in \"" + m_fileName +
                              "\" is extremely flat and will be converted to a line.",
                          1);
            if (!hasIJ && !hasG && m_format->arcsNotModal) {
                // Arcs are not modal here: the file left out its G01.
                lineThisBlock = false;
                ArcsNotModal();
            }
        } else {
            tagARCSTATE st;
            st.endX = m_cur.pt.x;
            st.endY = m_cur.pt.y;
            st.mode = m_cur.state & (RDR_CW | RDR_360);
            tagARCRESOLVE res;
            res.i = ij.x;
            res.j = ij.y;
            ResolveArcCentre(m_lastPoint.x, m_lastPoint.y, st, res);
            arc.centre = TPt<int>(res.centreX, res.centreY);
            arc.cw = res.clockwise;
            arc.sweep = res.sweep;
            if (res.sweep == 0 && m_lastPoint != m_cur.pt) {
                lineThisBlock = true;
            } else if (IsSmallArc(arc)) {
                lineThisBlock = SmallArcAsLine(arc);
                haveArc = !lineThisBlock;
            } else {
                haveArc = true;
            }
        }
        if (coordCount == 0 && !haveArc) {
            // Offsets alone that make no circle: the block stays what it was without them.
            arcBlock = false;
            lineThisBlock = false;
        }
    }

    // D codes 0-9.
    const bool hasD = dCode >= 0;
    if (hasD) {
        m_cur.state &= ~(RDR_FLASH | RDR_DRAW | RDR_CLEAR | RDR_FILL);
        long code = dCode;
        if (ClearInForce())
            code = -code;
        if (code < 0) {
            m_cur.state |= RDR_CLEAR;
            GetDesignEnv().ViewComposites = 1;
            code = -code;
        }
        m_cur.state |= m_fillMode;
        switch (code) {
        case 1:
            m_cur.state |= RDR_DRAW;
            break;
        case 2:
            if (!EndPolygonFill())
                return kBlockStop;
            break;
        case 3:
            m_cur.state |= RDR_FLASH;
            m_cur.state &= ~RDR_FILL;
            if (!EndPolygonFill())
                return kBlockStop;
            break;
        default: {
            char line[200];
            std::snprintf(line, sizeof line, "Invalid D-Code: %ld - Line No: %d - \"%.20s\"\n", code, m_blockLine,
                          b);
            ReaderLog(line, 1);
            if (QuestionsAllowed()) {
                char q[300];
                std::snprintf(q, sizeof q, "Invalid D-Code: %ld\nLine No: %d - \"%.20s\"\n\nContinue loading %s?", code,
                              m_blockLine, b, m_fileName.substr(0, 200).c_str());
                if (!Ask("Warning", q)) {
                    ReaderLog("User abort.\n", 0);
                    return kBlockStop;
                }
            }
            break;
        }
        }
        if ((m_cur.state & RDR_FLASH) && !(m_cur.state & RDR_LINEAR)) {
            m_cur.state = (m_cur.state | RDR_LINEAR) & ~(RDR_CW | RDR_360);
            haveArc = false;
            if (m_messages && !m_arcFlashWarned) {
                m_arcFlashWarned = true;
                ReaderLog(hasG ? "Invalid combination of Arc and Flash commands."
                               : "Missing linear interpolation command G01 prior to a Flash command.",
                          1);
            }
        }
    }

    // A last move and the end code in one block ("D02M02", as P-CAD ends its files).
    if (dCode == 2 && coordCount == 0 && !arcBlock)
        if (const char* m = std::strchr(b, 'M'); m && ReadCode(m + 1) == 2) {
            if (!EndPolygonFill())
                return kBlockStop;
            m_pastM02 = true;
            return kBlockDone;
        }
    if (!hasD && coordCount == 0 && !arcBlock) {
        if (b[0] == 'M' && ReadCode(b + 1) == 2) {
            if (!EndPolygonFill())
                return kBlockStop;
            m_pastM02 = true;
        } else if (b[0] == 'M' && (ReadCode(b + 1) == 0 || ReadCode(b + 1) == 30)) {
            m_endCodeSeen = true;  // the older end codes: no warning of a cut file
        }
        return kBlockDone;
    }

    // Exposure without coordinates.
    if ((m_cur.state & RDR_DRAW) && coordCount == 0 && !arcBlock) {
        if (m_openShutterExcluded)
            return kBlockDone;
        if (!m_includeOpenShutter) {
            if (!m_openShutterAsked) {
                m_openShutterAsked = true;
                bool include = true;
                if (QuestionsAllowed())
                    include = Ask("Warning",
                                  "\"" + m_fileName +
                                      "\" contains open shutter commands without coordinates.\nThey will create zero "
                                      "length draws if imported.\n\nInclude these draw commands?");
                ReaderLog(include ? "Including open shutter commands without coordinates.\n"
                                  : "Excluding open shutter commands without coordinates.\n",
                          0);
                if (!include) {
                    m_openShutterExcluded = true;
                    return kBlockDone;
                }
            }
            m_includeOpenShutter = true;
        }
    }
    if (!hasD && coordCount > 0 && (m_prev.state & RDR_FLASH) && (m_cur.state & RDR_FLASH) && !m_modalFlashes &&
        !(m_config & kCfgModalFlashes))
        m_cur.state = m_fillMode | RDR_LINEAR | (m_cur.state & RDR_CLEAR);

    // Knock-outs without border before the first item.
    if (m_firstItem && !m_koImmediate.empty()) {
        if (!FlushItemRun() || !FlushRegionMerge())
            return kBlockStop;
        for (const tagKNOCKOUT& ko : m_koImmediate)
            if (!AddKnockoutPolygon(ko, CurrentReadLayer(), m_cur.dcode))
                return kBlockStop;
        m_koImmediate.clear();
    }

    // A draw after a flash, or the first item of the read, starts at the previous point.
    if ((m_cur.state & RDR_DRAW) && ((m_prev.state & RDR_FLASH) || m_firstItem)) {
        m_prev.dcode = m_cur.dcode;
        m_prev.state = m_fillMode | RDR_LINEAR;
        m_prev.userData = 0;
        if (!(m_cur.state & RDR_FILL))
            AddReaderItem(m_prev, false, nullptr);
    }

    const uint32_t savedState = m_cur.state;
    if (lineThisBlock)
        m_cur.state = (m_cur.state | RDR_LINEAR) & ~(RDR_CW | RDR_360);
    bool ok;
    if (m_cur.state & RDR_FILL)
        ok = AddPolygonCorner(haveArc ? &arc : nullptr, haveArc);
    else
        ok = AddReaderItem(m_cur, true, haveArc ? &arc : nullptr);
    m_firstItem = false;
    m_commentSinceItem = false;
    if (!ok)
        return kBlockStop;
    if (lineThisBlock)
        m_cur.state = savedState;
    // Copied whole before the two fields change in both (a copy just after a narrow write to
    // m_cur waits for that write).
    m_prev = m_cur;
    m_cur.itemFlags &= ~kReaderContourStart;
    m_prev.itemFlags = m_cur.itemFlags;
    m_cur.userData = 0;
    m_prev.userData = 0;
    return m_stop ? kBlockStop : kBlockDone;
}

uint32_t CGerberReader::QuadrantBits() const
{
    return m_format->allArcs360 || (m_quadrantMode == 16 && !(m_config & kCfgModalFlashes)) ? RDR_360 : 0u;
}

void CGerberReader::QuadrantRule() { m_cur.state |= QuadrantBits(); }

void CGerberReader::ArcsNotModal()
{
    if (!m_messages || m_arcModalAsked || GetDesignEnv().ImportWarnings != 0) {
        m_cur.state = (m_cur.state | RDR_LINEAR) & ~(RDR_CW | RDR_360);
        return;
    }
    m_arcModalAsked = true;
    if (Ask("Warning",
            "Required linear interpolation command G01 appears to be missing\nfollowing Arc commands in \"" +
                m_fileName + "\".\n\nAssume linear interpolation?\n")) {
        m_cur.state = (m_cur.state | RDR_LINEAR) & ~(RDR_CW | RDR_360);
    } else {
        m_format->arcsNotModal = 0;
        ShowMessage(kNoteOk, "Note",
                    "To automatically assume that all arcs are modal until a G01 is found\nand avoid this message in "
                    "the future, enable the \"Arcs Modal\"\nsetting within the File/Format/Gerber dialog.");
    }
}

bool CGerberReader::IsSmallArc(const tagREADERARC& arc) const
{
    const long long dx = std::llabs(static_cast<long long>(m_cur.pt.x) - m_lastPoint.x);
    const long long dy = std::llabs(static_cast<long long>(m_cur.pt.y) - m_lastPoint.y);
    return std::abs(arc.sweep) < m_format->minArcAngle && dx < m_format->minArcDelta && dy < m_format->minArcDelta;
}

bool CGerberReader::SmallArcAsLine(const tagREADERARC& arc)
{
    if (m_replaceSmallArcs)
        return true;
    if (m_smallArcAsked)
        return false;
    m_smallArcAsked = true;
    bool replace = true;
    if (QuestionsAllowed()) {
        char q[600];
        std::snprintf(q, sizeof q,
                      "Arc angle of %.1lf degrees at line %d in \"%s\" is too small.\nArc angles this small may result "
                      "in erratic display and/or corrupt plots.\n\nReplace small arcs with linear line segments?",
                      std::abs(arc.sweep) / 1000.0, m_blockLine, m_fileName.substr(0, 300).c_str());
        replace = Ask("Warning", q);
    }
    if (replace) {
        m_replaceSmallArcs = true;
        ReaderLog("Small arcs replaced with linear line segments.\n", 0);
    }
    return replace;
}

bool CGerberReader::HandleComment(const char* text)
{
    m_commentSinceItem = true;
    CLayer* layer = CurrentReadLayer();
    if (text[0] == '_') {
        const char* rest = text + 2;
        if (std::strncmp(text, "_NETID", 6) == 0 && text[6]) {
            const long id = std::strtol(text + 7, nullptr, 0);
            layer->NetID = static_cast<int>(id);
            GetDesignEnv().NetID = static_cast<int>(id);
            m_table->netId = static_cast<int>(id);
            return true;
        }
        switch (text[1]) {
        case 'N':
            if (layer->NetID == 0)
                return true;
            // "-1" is no net; "-" is what earlier files of this program wrote for it.
            if (std::strcmp(rest, "-1") == 0 || std::strcmp(rest, "-") == 0) {
                m_cur.net = 0;
            } else {
                m_cur.net = StringId(rdnum::UnescapeGerberText(rest));
                if (layer->Type == LT_UNDEFINED)
                    layer->Type = LT_INNER;
            }
            return true;
        case 'F':
            m_cur.itemFlags = static_cast<uint32_t>(std::strtoul(rest, nullptr, 10)) & ~kReaderContourStart;
            return true;
        case 'D':
            // Aperture marks of the writer's own comments: nothing to keep here.
            return true;
        case 'U':
            m_cur.userData = StringId(rdnum::UnescapeGerberText(rest));
            return true;
        default:
            if (IsCAlpha(text[1]))
                return true;
            break;
        }
    }
    if (text[0] == '%' && m_format->dialect == kDialectFire9000) {
        if (!m_fire)
            m_fire = std::make_unique<CFire9000Header>();
        m_fire->ReadFire9000Header(*CurrentReadLayer(), *m_format, text + 1, m_preview);
        return true;
    }
    if ((m_config & kCfgAttrNewLayer) && !layer->IsEmpty(true) && std::strncmp(text, "ATT", 3) == 0) {
        StartGerberLayer(nullptr, m_layer->Polarity, false);
        layer = CurrentReadLayer();
    }
    if (m_preview)
        return true;
    return layer->AddComment(text);
}

bool CGerberReader::SelectAperture(int d)
{
    m_lastDCode = d;
    if (d >= kDCodeCount) {
        if (!m_dcodeRangeLogged) {
            m_dcodeRangeLogged = true;
            ReaderLog("D" + std::to_string(d) + " is outside D10-D29999 and is not used.", 1);
        }
        return EndPolygonFill();
    }
    m_curBlock = -1;
    if (m_apertureBlocks.count(d) && !m_eie) {
        m_curBlock = d;
        m_cur.dcode = d;
        const bool ok = EndPolygonFill();
        m_cur.state &= ~(RDR_FLASH | RDR_DRAW);
        return ok;
    }
    int mapped = d;
    if (m_eie) {
        mapped = m_eie->Translate(d);
    } else if (const uint32_t r = m_apertures->GetRenumbering(d); r != 0) {
        mapped = static_cast<int>(r);
    } else if (m_apertures->IsShapeDefined(d, true)) {
        if (!m_undefinedLogged[static_cast<size_t>(d)]) {
            m_undefinedLogged[static_cast<size_t>(d)] = 1;
            ReaderLog("Dcode " + std::to_string(d) + " undefined, using existing definition.\n", 0);
        }
    }
    if (mapped < 0 || mapped >= kDCodeCount)
        mapped = d;
    m_cur.dcode = mapped;
    if (m_format->dialect == kDialectFire9000 && m_fire) {
        m_fillMode = m_fire->IsInversePolygonDCode(mapped)
            ? static_cast<uint32_t>(RDR_FILL | RDR_CLEAR)
            : (m_fire->IsExposedPolygonDCode(mapped) ? static_cast<uint32_t>(RDR_FILL) : 0u);
        if (!m_apertures->IsShapeDefined(mapped, true)) {
            // Headers may leave D-codes out: a 0.001 inch round stands in.
            m_apertures->SetShape(mapped, ApShapeRound, 2540, 2540, 0, -1);
            m_apertures->MapDCode(mapped) = mapped;
        }
    } else if (m_format->dialect == kDialectEIE) {
        CAperture* ap = m_apertures->GetAt(mapped);
        m_fillMode = (ap && (ap->GetFlags() & 1)) ? static_cast<uint32_t>(RDR_FILL) : 0u;
    }
    if (!m_apertures->IsShapeDefined(mapped, true)) {
        if (!m_apertures->IsDefined(mapped, true))
            m_apertures->SetAperture(mapped, m_apertures->CreateAperture(ApShapeUndef, 0, 0, 0, -1));
        if (CAperture* ap = m_apertures->GetAt(mapped); ap && ap->GetWorkMark() == 0) {
            ap->SetWorkMark(1);
            ReaderLog("D" + std::to_string(mapped) + " is undefined.\n", 1);
            ++m_undefinedCount;
        }
    } else if (m_apertures->GetWidth(mapped) == 0 || m_apertures->GetHeight(mapped) == 0) {
        if (CAperture* ap = m_apertures->GetAt(mapped); ap && ap->GetWorkMark() == 0 && mapped != 0) {
            ap->SetWorkMark(1);
            ReaderLog("D" + std::to_string(mapped) + " has zero size.\n", 1);
            ++m_undefinedCount;
        }
    }
    const bool ok = EndPolygonFill();
    m_cur.state &= ~(RDR_FLASH | RDR_DRAW);
    return ok;
}


void CGerberReader::ReadCoordinate(const char* block, const tagBLOCKSCAN& scan, int letter, double& valueMm)
{
    // The field was read with the format the scan knew; read again when the format has changed.
    const char* field = block + scan.at[letter] + 1;
    tagCOORDREAD r;
    r.value = scan.value[letter];
    r.status = scan.status[letter];
    if (!(scan.key == CoordKeyOf(*m_format)))
        r = ReadCoordinateText(field, CoordKeyOf(*m_format));
    if (r.status & kCoordTooLong) {
        char msg[80];
        std::snprintf(msg, sizeof msg, "Improperly formatted coordinate data: %.24s...", field);
        throw CCommandAbortException(msg, "Error", MSGICON_STOP, LOG_ERROR);
    }
    if ((r.status & kCoordCut) && !m_mnLogged) {
        m_mnLogged = true;
        ReaderLog("M.N format specified does not match input.\n", 3);
    }
    double v = r.value;
    if (!m_format->metric)
        v *= 25.4;
    valueMm = v;
}

void CGerberReader::ShiftOrigin(int axis, double coordinate)
{
    // The items read so far move with the origin. A coordinate far beyond what the units hold
    // would carry them past the int range: the shift stops where the first of them would leave it.
    if (!FlushItemRun())
        m_stop = true;
    FlushRegionMerge();
    long long shift = rdnum::ToDatabaseUnits(-coordinate);
    const auto forEachItem = [&](const std::function<void(CDbItem*)>& fn) {
        for (int n = m_firstLayerNumber; n <= m_layerNumber; ++n) {
            CLayer* l = n == m_layer->GetNumber() ? m_layer : m_table->GetLayer(n);
            if (!l || !l->HasStorage())
                continue;
            const int64_t count = l->GetSlotCount();
            for (int64_t k = (l == m_target ? m_state->layerItemCount : 0); k < count; ++k)
                if (CDbItem* item = l->GetItem(static_cast<int>(k)))
                    fn(item);
        }
    };
    const auto limit = [&](CDbItem* item) {
        const TRct<int> e = item->GetExtents();
        if (e.IsEmpty())
            return;
        long long lo = axis == 0 ? e.x1 : e.y1, hi = axis == 0 ? e.x2 : e.y2;
        // An arc's centre moves too and may lie far outside its extents.
        if (item->GetType() == ITEM_ARC) {
            const TPt<int>& c = static_cast<const CDbArc*>(item)->GetCentre();
            lo = std::min<long long>(lo, axis == 0 ? c.x : c.y);
            hi = std::max<long long>(hi, axis == 0 ? c.x : c.y);
        }
        shift = std::clamp(shift, static_cast<long long>(INT_MIN) - lo, static_cast<long long>(INT_MAX) - hi);
    };
    forEachItem(limit);
    if (m_scratch && m_scratch->HasStorage())
        for (int64_t k = 0, count = m_scratch->GetSlotCount(); k < count; ++k)
            if (CDbItem* item = m_scratch->GetItem(static_cast<int>(k)))
                limit(item);
    const int d = static_cast<int>(shift);
    const TPt<int> by = axis == 0 ? TPt<int>(d, 0) : TPt<int>(0, d);
    forEachItem([&](CDbItem* item) { item->Offset(by); });
    for (int n = m_firstLayerNumber; n <= m_layerNumber; ++n) {
        CLayer* l = n == m_layer->GetNumber() ? m_layer : m_table->GetLayer(n);
        if (l && l->HasStorage())
            l->extentsDirty = 1;
    }
    if (m_scratch && m_scratch->HasStorage())
        m_scratch->OffsetItems(by);
    // Blocks move with the items, origins and all.
    for (tagBLOCKFRAME& f : m_blockFrames) {
        f.layer->OffsetItems(by);
        f.origin.x = rdnum::ClampToInt(static_cast<long long>(f.origin.x) + by.x);
        f.origin.y = rdnum::ClampToInt(static_cast<long long>(f.origin.y) + by.y);
    }
    for (auto& [code, block] : m_apertureBlocks) {
        block.layer->OffsetItems(by);
        block.origin.x = rdnum::ClampToInt(static_cast<long long>(block.origin.x) + by.x);
        block.origin.y = rdnum::ClampToInt(static_cast<long long>(block.origin.y) + by.y);
    }
    m_shifted = true;
    m_placedWith = nullptr;
}

tagCOORDXFORM CGerberReader::CurrentCoordXform(const tagDESIGNENV& env) const
{
    tagCOORDXFORM x;
    x.usual = m_format->mode != kModeIncremental && !m_importScale && !m_shifted && TotalRotation() == 0;
    if (!x.usual)
        return x;
    x.swapXY = m_swapXY;
    x.metric = m_format->metric;
    x.importOffset[0] = m_import.offset.x;
    x.importOffset[1] = m_import.offset.y;
    x.design[0] = env.DesignOffset[0];
    x.design[1] = env.DesignOffset[1];
    x.offset[0] = m_offsetA;
    x.offset[1] = m_offsetB;
    x.imageOffset[0] = m_imageOffsetA;
    x.imageOffset[1] = m_imageOffsetB;
    x.scale[0] = m_scaleA;
    x.scale[1] = m_scaleB;
    x.mirror[0] = m_mirrorA;
    x.mirror[1] = m_mirrorB;
    return x;
}

void CGerberReader::ApplyCoordinates(const bool pos[2], const double values[2], bool incremental,
                                     const tagBLOCKSCAN* placed)
{
    if (placed && !incremental && !m_importScale && TotalRotation() == 0) {
        // Placed by the lexer with this very state: what is left is the bounds, unless they call
        // for an origin shift (then the steps below, from the start).
        double top[2] = {m_state->rangeMax[0], m_state->rangeMax[1]}, bottom[2] = {m_state->rangeMin[0], m_state->rangeMin[1]};
        const bool mayShift = !m_shifted && m_state->offset[0] == 0 && m_state->offset[1] == 0;
        bool shift = false;
        for (int axis = 0; axis < 2; ++axis) {
            if (!pos[axis])
                continue;
            const double v = values[axis] + m_state->offset[axis];
            top[axis] = std::max(top[axis], v);
            bottom[axis] = std::min(bottom[axis], v);
            if (mayShift && (bottom[axis] < -kShiftLimitMm || top[axis] > kShiftLimitMm))
                shift = true;
        }
        if (!shift) {
            for (int axis = 0; axis < 2; ++axis) {
                if (!pos[axis])
                    continue;
                m_state->rangeMax[axis] = top[axis];
                m_state->rangeMin[axis] = bottom[axis];
                m_unrotated[axis] = placed->unrotated[axis];
            }
            if (pos[0])
                m_cur.pt.x = placed->pt[0];
            if (pos[1])
                m_cur.pt.y = placed->pt[1];
            return;
        }
    }
    ApplyCoordinateSteps(pos, values, incremental, placed);
}

void CGerberReader::ApplyCoordinateSteps(const bool pos[2], const double values[2], bool incremental,
                                         const tagBLOCKSCAN* placed)
{
    double mm[2] = {values[0], values[1]};
    const double scale[2] = {m_import.scaleX, m_import.scaleY};
    const tagDESIGNENV* env = &GetDesignEnv();
    for (int axis = 0; axis < 2; ++axis) {
        if (!pos[axis])
            continue;
        double v = mm[axis];
        double& acc = axis == 0 ? m_accX : m_accY;
        if (incremental) {
            acc += m_importScale ? v * scale[axis] : v;
            v = acc;
        } else if (m_importScale) {
            v *= scale[axis];
        }
        v += m_state->offset[axis];
        m_state->rangeMax[axis] = std::max(m_state->rangeMax[axis], v);
        m_state->rangeMin[axis] = std::min(m_state->rangeMin[axis], v);
        if (!m_shifted && m_state->offset[0] == 0 && m_state->offset[1] == 0 &&
            (m_state->rangeMin[axis] < -kShiftLimitMm || m_state->rangeMax[axis] > kShiftLimitMm)) {
            ShiftOrigin(axis, v);
            env = &GetDesignEnv();
            placed = nullptr;
            m_state->rangeMax[axis] -= v;
            m_state->rangeMin[axis] -= v;
            m_state->offset[axis] = -v;
            v = 0;
        }
        const int offsetOF = axis == 0 ? m_offsetA : m_offsetB;
        const int offsetIO = axis == 0 ? m_imageOffsetA : m_imageOffsetB;
        const int design = env->DesignOffset[axis];
        const int importOffset = axis == 0 ? m_import.offset.x : m_import.offset.y;
        if (placed)
            m_unrotated[axis] = placed->unrotated[axis];
        else
            m_unrotated[axis] =
                RoundWhole(v * 100000.0) + importOffset - static_cast<double>(design) + offsetOF + offsetIO;
    }
    auto finish = [](double v, double s, bool mirror) { return rdnum::ScaleUnits(v, s, mirror); };
    if (TotalRotation() == 0) {
        if (pos[0])
            m_cur.pt.x = placed ? placed->pt[0] : finish(m_unrotated[0], m_scaleA, m_mirrorA);
        if (pos[1])
            m_cur.pt.y = placed ? placed->pt[1] : finish(m_unrotated[1], m_scaleB, m_mirrorB);
    } else {
        double x = m_unrotated[0], y = m_unrotated[1];
        RotateImage(x, y);
        m_cur.pt.x = finish(x, m_scaleA, m_mirrorA);
        m_cur.pt.y = finish(y, m_scaleB, m_mirrorB);
    }
}

void CGerberReader::RotateImage(double& x, double& y) const
{
    const double ox = x, oy = y;
    const int angle = TotalRotation();
    switch (angle) {
    case 90000:
        x = -oy;
        y = ox;
        break;
    case 180000:
        x = -ox;
        y = -oy;
        break;
    case 270000:
        x = oy;
        y = -ox;
        break;
    case 0:
        break;
    default: {
        const double a = angle * (3.14159265358979323846 / 180000.0);
        x = ox * std::cos(a) - oy * std::sin(a);
        y = ox * std::sin(a) + oy * std::cos(a);
        break;
    }
    }
}

void CGerberReader::ReadOffsets(const char* block, const tagBLOCKSCAN& scan, const int at[2], TPt<int>& ij, bool& flat)
{
    double v[2] = {0, 0};
    const bool present[2] = {scan.at[at[0]] >= 0, scan.at[at[1]] >= 0};
    for (int axis = 0; axis < 2; ++axis)
        if (present[axis])
            ReadCoordinate(block, scan, at[axis], v[axis]);
    ij = OffsetUnits(v, present, flat);
}

TPt<int> CGerberReader::OffsetUnits(double v[2], const bool present[2], bool& flat) const
{
    const double scale[2] = {m_import.scaleX, m_import.scaleY};
    for (int axis = 0; axis < 2; ++axis) {
        if (!present[axis])
            continue;
        if (m_importScale)
            v[axis] *= scale[axis];
        v[axis] = rdnum::OffsetUnitsBefore(v[axis], flat);
    }
    if (TotalRotation() != 0)
        RotateImage(v[0], v[1]);
    const int out[2] = {rdnum::OffsetUnitsAfter(v[0], m_scaleA, m_mirrorA, flat),
                        rdnum::OffsetUnitsAfter(v[1], m_scaleB, m_mirrorB, flat)};
    return flat ? TPt<int>(0, 0) : TPt<int>(out[0], out[1]);
}

bool CGerberReader::EndOfFile()
{
    if (!m_pastM02 && !m_endCodeSeen) {
        // A cut file: what was read is kept, a region left open closed as at a missing G37.
        ReaderLog("Missing end of file code", 1);
        NoteFileReadWithLosses();
        const std::string lastLine = std::to_string(m_blockLine);
        if (m_contourCorners != 0) {
            ReaderLog("\"" + m_fileName + "\" ends at line " + lastLine + " inside the region begun at line " +
                          std::to_string(m_regionLine) +
                          ": the region is closed from its last point; the rest of the file is missing.",
                      1);
            if (!EndPolygonFill())
                return false;
        } else {
            ReaderLog("\"" + m_fileName + "\" ends at line " + lastLine +
                          " without its end of file code (M02): the rest of the file may be missing.",
                      1);
        }
    }
    if (!FlushRegionMerge())
        return false;
    if (!m_blockFrames.empty()) {
        // Not ended: nothing can flash what it holds.
        if (!FlushItemRun())
            return false;
        const int code = m_blockFrames.front().code;
        ReaderLog("Aperture block" + (code >= 0 ? " D" + std::to_string(code) : std::string()) +
                      " has no end (%AB*%): its objects are not drawn.",
                  1);
        NoteFileReadWithLosses();
        m_cur.dcode = m_blockFrames.front().savedDCode;
        m_blockFrames.clear();
    }
    CLayer* layer = m_layer;
    bool srOk = true;
    if (!layer->IsEmpty(true) || (m_scratch && !m_scratch->IsEmpty(true))) {
        srOk = FlattenStepRepeat(true);
        if (!layer->IsEmpty(true)) {
            if (m_scaleInUse)
                layer->importFlags |= kLayerTransformed;
            layer->SetVisible(1, false);
            // A layer that shows draws in colours of its own, none of them the background's.
            layer->FlashColor = static_cast<uint32_t>(ColorOffBackground(static_cast<int>(layer->FlashColor)));
            layer->DrawColor = static_cast<uint32_t>(ColorOffBackground(static_cast<int>(layer->DrawColor)));
            if (srOk && !DrawBorderKnockouts(layer))
                return false;
        }
    }
    if (!m_format->createComposites)
        layer->Polarity = 1;
    layer->loaded = 1;
    m_format->srCommandCount = m_state->srSeen;
    m_format->srLayerCount = m_state->srLayerChanges;
    m_format->srItemCount = static_cast<int>(std::min<long long>(m_state->srToProduce, INT32_MAX));
    if (m_undefinedCount > 0) {
        int used = 0;
        for (int d = 0; d < kDCodeCount; ++d)
            if (CAperture* ap = m_apertures->GetAt(d); ap && ap->GetWorkMark() != 0 && ap->GetUseCount() > 0)
                ++used;
        m_apertures->SetMarks(0, -1);
        if (used > 0 && m_messages && GetDesignEnv().ImportWarnings == 0 && GetDesignEnv().MacroRunning == 0) {
            char msg[600];
            std::snprintf(msg, sizeof msg,
                          "%d undefined or zero size aperture(s) found in %s\nUse Apertures/Report for details.",
                          m_undefinedCount, m_fileName.substr(0, 400).c_str());
            ReportError(msg, -3);
        }
    }
    return true;
}

void CGerberReader::CleanUp(int result)
{
    // A macro defined last in the file is kept like any other.
    FinishMacro();
    if (m_apertures)
        m_apertures->SetOptions(m_apertures->GetOptions() & ~APLIST_METRIC);
    m_contour.reset();
    // A run still open after a failure is built too: its regions are read data.
    try {
        FlushRegionMerge();
    } catch (...) {
        ReaderLog("The merged regions read last could not be joined.", 3);
    }
    if (m_regionRun)
        m_regionRun->Drop();
    if (m_format && (m_format->formatFlags & kFmtFlattenSR) && m_state->srFlattened > 0) {
        const bool customs = (m_format->formatFlags & kFmtSRToCustoms) != 0;
        ReaderLog(std::to_string(m_state->srFlattened) + " SR commands flattened (" + std::to_string(m_state->srPlaced) +
                      (customs ? " customs placed)" : " items copied)"),
                  0);
    }
    if (m_state->negativeImageSeen && result == 1 && m_state->negativePolygon)
        FinishNegativeImage();
    if (m_justifySet && result == 1 && !m_preview)
        JustifyImage();
    if (m_shifted && m_layer)
        m_layer->RecalcExtents();
    if (m_abortCheck) {
        EndAbortCheck();
        m_abortCheck = false;
    }
    m_scratch.reset();
    // Block layers belong to the read: the design they were made for may go before the reader.
    m_blockFrames.clear();
    m_apertureBlocks.clear();
    m_curBlock = -1;
    m_blocks.reset();
    m_macro = nullptr;
}

void CGerberReader::FinishNegativeImage()
{
    const std::string grow = AppSettings().GetString("Gerber Import Format", "IPNEG Grow Amount", ".05");
    double inches = 0.05;
    rdnum::ParseDouble(grow.c_str(), inches);
    const int by = rdnum::ToDatabaseUnits(inches * 25.4);
    TRct<int> box = TRct<int>::Empty();
    for (int n = m_negativeLayer; n <= m_layerNumber; ++n)
        if (CLayer* l = m_table->GetLayer(n); l && l->HasStorage()) {
            const TRct<int> e = l->GetExtents(true);
            if (!e.IsEmpty())
                box.Union(e);
        }
    auto* poly = dynamic_cast<CDbPoly*>(m_state->negativePolygon);
    if (!poly || box.IsEmpty())
        return;
    const int x1 = rdnum::ClampToInt(static_cast<long long>(box.x1) - by);
    const int y1 = rdnum::ClampToInt(static_cast<long long>(box.y1) - by);
    const int x2 = rdnum::ClampToInt(static_cast<long long>(box.x2) + by);
    const int y2 = rdnum::ClampToInt(static_cast<long long>(box.y2) + by);
    auto outline = std::make_unique<CPolygon>();
    outline->AddCrn(TPt<int>(x1, y1));
    outline->AddCrn(TPt<int>(x1, y2));
    outline->AddCrn(TPt<int>(x2, y2));
    outline->AddCrn(TPt<int>(x2, y1));
    outline->AddCrn(TPt<int>(x1, y1));
    outline->Close(true);
    CDbPoly replacement(*poly);
    replacement.SetOutline(std::move(outline));
    replacement.SetRaster(true);
    if (CLayer* l = m_table->GetLayer(m_negativeLayer)) {
        l->UpdateItem(poly, &replacement, false, true, false);
        if (m_format->createComposites)
            l->SetLyrName("IPNEG_POLY");
    }
}
