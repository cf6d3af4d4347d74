// The layer writer: file header, parameters and aperture definitions, polarity changes, the item
// walk (flashes expanded, texts stroked), step-and-repeat, composite sublayers and the end of file.
#include "io/gerber/GerberWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "apertures/ApMacro.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/Graphic.h"
#include "appsvc/AbortCheck.h"
#include "appsvc/Env.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "core/Transform.h"
#include "fab/ItemPolys.h"
#include "fab/PolyItemConvert.h"
#include "io/gerber/DataCode.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberOutput.h"
#include "io/gerber/GerberWriterSlots.h"
#include "io/gerber/LayerPolarity.h"
#include "layers/Layer.h"
#include "layers/LayerDesignExtents.h"
#include "layers/LayerTable.h"
#include "layers/LayerTextSink.h"
#include "layers/LayerTypes.h"
#include "libs/polygon/ZandroGeom.h"
#include "libs/polygon/ZandroPEdgeList.h"
#include "libs/polygon/ZandroPoly.h"
#include "panel/ImageMerge.h"
#include "panel/RegPatterns.h"
#include "model/ArcItem.h"
#include "model/Block.h"
#include "model/DbItem.h"
#include "model/GerberItems.h"
#include "model/ItemStore.h"
#include "model/PanelBlock.h"
#include "model/PolyItem.h"
#include "model/TextItem.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/Settings.h"
#include "platform/UiPort.h"

namespace {

// Turns the items of a layer into Gerber text. WriteLayerInto drives the work: it writes panel
// images by calling itself, then the parameters and aperture definitions, then walks the items,
// and may go on into the next composite sublayer. Text goes through WriteGerberBytes into a buffer
// that Flush hands to the file, or into a string while Captured runs. Aperture marks must be set
// before the definitions are written, and the definitions settle the D-code map that the item
// records use. Large layers are walked on several threads; work reserved for the calling thread
// makes a helper throw HelperCannot.
constexpr int kAbortCheckEvery = 200;
// The settings entry that keeps the check box of ChangePolarity's note. Once it is nonzero, the
// note is shown only when the options say shift is held.
constexpr const char* kPolaritySection = "Gerber Export Format";
constexpr const char* kPolarityEntry = "Polarity Warning Shift Only";

const char* DialectName(int dialect)
{
    switch (dialect) {
    case kDialectRS274D:
        return "RS-274-D";
    case kDialectRS274X:
        return "RS-274-X";
    case kDialectFire9000:
        return "Fire 9000";
    case kDialectEIE:
        return "EIE";
    default:
        return "Gerber";
    }
}

// Only '/' separates folders here. "out/top.gbr" gives "top.gbr", a path without a slash comes
// back whole, and one ending in a slash gives an empty name.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A custom aperture's rotation in degrees as "%g" prints it.
std::string Degrees(int thousandths)
{
    // "%g" drops trailing zeros, so 45000 gives "45" and 22500 gives "22.5". The text becomes part
    // of a macro name, where LegalMacroName keeps the point.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", thousandths / 1000.0);
    return buf;
}

}  // namespace

// The returned pointer marks the start of the copied text inside the buffer, so the caller can
// still change it in place. It holds only until the buffer grows, since Grow moves the text to a
// new block.
char* CGerberOutText::Append(std::string_view text)
{
    char* at = Reserve(text.size());
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    m_size += text.size();
    return at;
}

void CGerberOutText::Grow(size_t n)
{
    // Doubling: the text of a range grows to megabytes a few bytes at a time.
    const size_t capacity = std::max({m_capacity * 2, m_size + n, size_t{1} << 12});
    // The new block is left uninitialised, as only the first m_size bytes are meaningful. With
    // 4096 bytes held, 4000 used and 200 more wanted, the doubled 8192 wins; if 10000 were wanted,
    // the 14000 needed would win.
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

// Gives null for a missing slot, an empty slot and an item that is not live, so callers need a
// single test. The item stays the layer's.
CDbItem* LiveLayerItem(const CLayer& layer, int64_t k)
{
    const CItemSlot* slot = layer.GetSlot(k);
    return slot && slot->item && slot->IsLive() ? slot->item : nullptr;
}

// Both layers must carry the same key, zero or above, and the next one's number must lie above
// that key. With key 3, layer 4 continues the composite, while layer 3 itself cannot be taken for
// a continuation.
bool ContinuesComposite(const CLayer& layer, const CLayer& next)
{
    return layer.Type == LT_COMPOSITE && next.Type == LT_COMPOSITE && layer.Key >= 0 && next.Key == layer.Key &&
        next.GetNumber() > next.Key;
}

// The caller's naming function wins when there is one; otherwise the layer's name serves as the
// file name.
std::string CGerberWriter::ExportFileNameOf(const CLayer& layer) const
{
    if (m_options.exportFileName)
        return m_options.exportFileName(layer);
    return layer.LyrName;
}

CGerberWriter::CGerberWriter(tagFILEFORMAT& format, tagGERBERWRITEOPTIONS options)
    : m_format(format), m_options(options)
{}

CGerberWriter::~CGerberWriter() = default;

// Prepares the writer for output without opening a file. The aperture list must be in place before
// BuildDCodeMap, which reads it; a null list leaves each D-code mapped to itself, and a null file
// makes the first Flush with text fail.
void CGerberWriter::SetTarget(CAtomicFile* file, CApertureList* apertures)
{
    m_file = file;
    m_apertures = apertures;
    const tagDESIGNENV& env = GetDesignEnv();
    m_designOffset = TPt<double>(env.DesignOffset[0], env.DesignOffset[1]);
    SetUpFormat();
    ResetBlockState();
    BuildDCodeMap();
}

// ---- output ------------------------------------------------------------------------------------

bool CGerberWriter::Flush()
{
    // With nothing to write, the answer still reports an earlier failure, so a lost block cannot
    // be hidden by a later empty flush.
    if (m_buffer.Empty())
        return !m_writeFailed;
    if (!m_file || !m_file->Write(m_buffer.Data(), m_buffer.Size()))
        m_writeFailed = true;
    // The text is dropped after a failed write too. The failure stays in m_writeFailed, which
    // refuses further text until WriteGerberLayer resets it.
    m_buffer.Clear();
    return !m_writeFailed;
}

bool CGerberWriter::WriteGerberBytes(std::string_view text)
{
    // Captured text skips the buffer and the character translation. It therefore stays in ASCII
    // and can serve as a key when definitions are compared, whatever character set the file uses.
    if (m_capture) {
        m_capture->append(text);
        return true;
    }
    if (m_writeFailed)
        return false;
    char* at = m_buffer.Append(text);
    // Translation works on the bytes just appended, through the pointer Append gave. It has to
    // happen before the next append, which may move the block, and before Flush sends the bytes
    // out.
    if (m_format.characterSet != kCharsetAscii)
        TranslateDataCode(at, static_cast<std::ptrdiff_t>(text.size()), kCharsetAscii, m_format.characterSet);
    // A helper thread keeps its range's text until the calling thread writes it.
    if (m_buffer.Size() >= kFlushSize && m_walkMode == WalkMode::Calling)
        return Flush();
    return true;
}

// Turns a failed write into an exception, for places with no result to pass on. The functions
// returning bool leave that decision to their caller.
void CGerberWriter::Emit(std::string_view text)
{
    if (!WriteGerberBytes(text))
        DiskFull();
}

// WriteGerberLayer catches this, shows and logs the reason, and returns false.
void CGerberWriter::DiskFull() { throw CCommandAbortException("Disk Full!", "Error", MSGICON_STOP, LOG_ERROR); }

// The closing percent sign stands between the end of block and the line end, which is why the
// terminator is kept in two parts. With the default terminator, "ADD10C,0" goes out as
// "%ADD10C,0*%" followed by the line break.
bool CGerberWriter::WriteParameter(std::string_view text)
{
    return WriteGerberBytes("%" + std::string(text) + m_eob + "%" + m_eol);
}

bool CGerberWriter::WriteApertureMacro(const tagAPMACRO& macro)
{
    bool ok = WriteGerberBytes("%AM" + EscapeGerberText(macro.name, m_eob.empty() ? '*' : m_eob[0]) + m_terminator);
    macro.WriteText(
        [&](const std::string& line) {
            // Whatever end of block and line break the macro text brings is cut off, so that the
            // format's own terminator can take its place below.
            std::string s = line.substr(0, line.find('*'));
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                s.pop_back();
            // A line ending in a comma continues on the next one and gets a line break only; an
            // end of block there would cut the primitive in two. After a failure the remaining
            // lines are still visited but not written.
            ok = ok && WriteGerberBytes(s + (!s.empty() && s.back() == ',' ? m_eol : m_terminator));
        },
        nullptr, m_format.IsMetric());
    return ok && WriteGerberBytes("%" + m_eol);
}

bool CGerberWriter::WriteLayerComments(const CLayer& layer)
{
    if (!m_format.comments)
        return true;
    bool ok = true;
    for (const std::string& line : layer.GetComments()) {
        // A comment that holds the end of a block would end it early: cut it there.
        std::string text = line.substr(0, line.find_first_of(m_eob + "%\r\n"));
        // A digit right after the comment code would be read as part of it: "5 mil" would begin
        // "G045". The space keeps the code and the text apart.
        const bool digit = !text.empty() && text[0] >= '0' && text[0] <= '9';
        ok = ok && WriteGerberBytes(m_commentCode + (digit ? " " : "") + text + m_terminator);
    }
    return ok;
}

bool CGerberWriter::IsMetric() const { return m_format.IsMetric(); }
uint32_t CGerberWriter::GetFormatFlags() const { return m_format.formatFlags; }
// Text sent through here ends in WriteGerberBytes, so an aperture writing its definition reaches
// the file or the capture string without knowing which.
bool CGerberWriter::WriteParameterBlock(const std::string& text) { return WriteParameter(text); }
bool CGerberWriter::WriteMacroDefinition(const tagAPMACRO& macro) { return WriteApertureMacro(macro); }

// ---- set-up ------------------------------------------------------------------------------------

void CGerberWriter::SetUpFormat()
{
    // The choice is changed in m_format itself, so the zeros later named in the format statement
    // match the coordinates, and a second call finds nothing left to warn about. A running macro
    // gets the log line without the message box.
    if (m_format.dialect == kDialectRS274X && m_format.zeroSuppression == kZeroNone) {
        if (!GetDesignEnv().MacroRunning)
            ShowMessage(64, "Warning", "274-X requires zero suppression.\nSwitching to Leading zero suppresssion.");
        AddLogLine("274-X requires zero suppression", LOG_WARNING);
        m_format.zeroSuppression = kZeroLeading;
    }
    // Leading zero suppression shortens the function codes too: "G4" here, and "M2" instead of
    // "M02" at the end of the file.
    m_commentCode = m_format.zeroSuppression == kZeroLeading ? "G4" : "G04";
    m_terminator = std::string(m_format.Terminator());
    if (m_terminator.empty())
        m_terminator = "*\r\n";
    // The first character ends a block and the rest ends the line. From "*\r\n" come "*" and
    // "\r\n"; both are stored back in the format so that it agrees with what is written.
    m_eob = m_terminator.substr(0, 1);
    m_eol = m_terminator.substr(1);
    m_format.endOfBlockFirst = m_eob;
    m_format.endOfBlockRest = m_eol;
    SetUpBlockFormat();
}

// Starts with each code mapped to itself, then moves hidden apertures lying outside the user range
// to codes above the highest user code in use. WriteApertureDefinitions may change entries again
// when a code is already taken in the file.
void CGerberWriter::BuildDCodeMap()
{
    m_dcodeMap.assign(kDCodeCount + 1, 0);
    for (int d = 0; d <= kDCodeCount; ++d)
        m_dcodeMap[static_cast<size_t>(d)] = d;
    if (!m_apertures)
        return;
    int highest = 0;
    for (int d = kFirstUserDCode; d <= kLastUserDCode; ++d)
        if (m_apertures->GetAt(d))
            highest = d;
    // If the highest user code in use is 57, the first hidden aperture becomes 58 and the next 59.
    // With no user code in use, numbering starts at the first user code.
    int next = highest ? highest + 1 : kFirstUserDCode;
    for (int d = 0; d < kDCodeCount; ++d) {
        if (d >= kFirstUserDCode && d <= kLastUserDCode)
            continue;
        CAperture* ap = m_apertures->GetAt(d);
        if (ap && ap->IsHidden())
            m_dcodeMap[static_cast<size_t>(d)] = next++;
    }
}

// A missing list, an empty position and an aperture of undefined shape all count as not defined.
bool CGerberWriter::IsDefinedAperture(int d) const
{
    const CAperture* ap = m_apertures ? m_apertures->GetAt(d) : nullptr;
    return ap && ap->GetShapeType() != ApShapeUndef;
}

// Looks the code up through m_tables, not in this object's own map. A code outside the map,
// negative ones included, comes back unchanged.
int CGerberWriter::MapDCode(int d) const
{
    const std::vector<int>& map = m_tables->m_dcodeMap;
    if (d < 0 || static_cast<size_t>(d) >= map.size())
        return d;
    return map[static_cast<size_t>(d)];
}

void CGerberWriter::ReportFailure(const std::string& what, unsigned icon, int logType)
{
    ShowMessage(icon, icon == MSGICON_STOP ? "Error" : "Warning", what);
    AddLogLine(what, logType);
}

// ---- one layer ----------------------------------------------------------------------------------

bool CGerberWriter::Pending(const CLayerTable& table, int layer) const
{
    // The pending set holds layer numbers of the table the write started from. A panel image lives
    // in another table whose numbers mean other layers, so the table has to match first.
    return m_options.pending && &table == m_startTable && m_options.pending->count(layer) != 0;
}

// Takes a finished layer off the caller's set, including sublayers written along with their
// composite, so that such a sublayer no longer counts as waiting for a write.
void CGerberWriter::Written(const CLayerTable& table, int layer)
{
    if (m_options.pending && &table == m_startTable)
        m_options.pending->erase(layer);
}

// Opens, fills and commits a file of its own. Aborts, full disks and memory failures are caught
// here, reported and turned into false, and a file that was not completed is discarded. The
// transform and the offset may both be null.
bool CGerberWriter::WriteGerberLayer(const CLayerTable& table, int layer, const std::string& path,
                                     const CTransform* transform, const TPt<int>* offset)
{
    SetUpFormat();
    m_startTable = &table;
    m_ownFile = std::make_unique<CAtomicFile>();
    if (!m_ownFile->Open(path)) {
        ShowMessage(48, "Warning", "Can't open " + path);
        AddLogLine("Can't open " + path + ": " + m_ownFile->Error(), LOG_WARNING);
        m_ownFile.reset();
        return false;
    }
    m_file = m_ownFile.get();
    m_path = path;
    m_writeFailed = false;
    m_buffer.Clear();
    // A large layer walked side by side gives its bytes faster than the disk takes them: its file
    // starts writing early, and the blocks its bytes are staged in are made while the apertures in
    // use are found and the header is written. (On one thread the walk sets the pace, and the
    // blocks are made as they are needed.) A slot gives at least a short block, so the guess falls
    // short rather than past the file.
    if (const CLayer* l = table.GetLayer(layer); l && l->HasStorage() && WalkThreads() > 1)
        m_ownFile->ExpectBytes(static_cast<uint64_t>(l->GetSlotCount()) * kLeastBlockBytes);
    bool ok = false;
    m_fileDefs.Clear();
    m_writtenMacros.clear();
    m_pendingStep.clear();
    try {
        // Numbering of shortened macro names starts again with each file, so the same layer gives
        // the same names whatever was written before.
        m_shortNameCounter = 1;
        // The header marks the apertures in use, which WriteLayerInto does by itself only for
        // nested layers. Without this step first, the definitions would be chosen from old marks.
        WriteFileHeader(table, layer);
        ok = WriteLayerInto(table, layer, transform, offset, false, false, true);
        // The last part of the text is usually shorter than the flush size and still sits in the
        // buffer. It has to reach the file before Commit.
        if (ok && !Flush())
            DiskFull();
    } catch (const CCommandAbortException& e) {
        // A stop asked for by the user needs no message box, though its reason is still logged
        // when it has one.
        if (!e.IsUserAbort())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        if (*e.GetReason())
            AddLogLine(e.GetReason(), e.GetLogType());
        ok = false;
    } catch (const CMallocException&) {
        ReportFailure("Memory allocation failure.", MSGICON_STOP, LOG_ERROR);
        ok = false;
    } catch (const std::bad_alloc&) {
        ReportFailure("Memory allocation failure.", MSGICON_STOP, LOG_ERROR);
        ok = false;
    }
    // Runs after success and failure alike, so no aperture of this list carries the flag into the
    // next file.
    if (m_apertures)
        for (int d = 0; d < kDCodeCount; ++d)
            if (CAperture* ap = m_apertures->GetAt(d))
                ap->ClearFlag(AP_FLAG_GERBER_MACRO);
    if (ok && !m_file->Commit()) {
        ReportFailure("Unable to write " + path + ": " + m_file->Error(), MSGICON_STOP, LOG_ERROR);
        ok = false;
    }
    if (!ok)
        m_file->Discard();
    // Text left over from a failed write must not open the next file. The bare pointer is cleared
    // before the file object it refers to is destroyed.
    m_buffer.Clear();
    m_file = nullptr;
    m_ownFile.reset();
    return ok;
}

// Writes into a file the caller opened; committing or discarding it remains the caller's task. No
// file header is written here. A nested call leaves out the end of file and keeps the record of
// definitions, so the next call can go on in the same file and share them.
bool CGerberWriter::WriteGerberLayer(CAtomicFile& file, const CLayerTable& table, int layer, const CTransform* transform,
                                     const TPt<int>* offset, bool nested, bool inPanel)
{
    SetUpFormat();
    m_startTable = &table;
    m_file = &file;
    m_writeFailed = false;
    bool ok = false;
    try {
        ok = WriteLayerInto(table, layer, transform, offset, nested, inPanel, false) && Flush();
        // The file ended: the next write starts another.
        if (!nested) {
            m_fileDefs.Clear();
            m_writtenMacros.clear();
        }
    } catch (const CCommandAbortException& e) {
        if (!e.IsUserAbort())
            ShowMessage(e.GetMsgIcon(), e.GetTitle(), e.GetReason());
        if (*e.GetReason())
            AddLogLine(e.GetReason(), e.GetLogType());
    } catch (const std::bad_alloc&) {
        ReportFailure("Memory allocation failure.", MSGICON_STOP, LOG_ERROR);
    }
    // After an abort the buffer may still hold unwritten text; it is dropped so that it cannot
    // slip into a later write.
    m_buffer.Clear();
    m_file = nullptr;
    return ok;
}

void CGerberWriter::WriteFileHeader(const CLayerTable& table, int layer)
{
    const bool x = m_format.dialect == kDialectRS274X;
    if (x)
        Emit(m_terminator);
    if (m_format.comments) {
        std::string when = FormatTime(CurrentLocalTime(), "%a %b %e %H:%M:%S %Y");
        Emit(m_commentCode + "_C Author: Pradelix(tm) " + FormatVersion(GetProgramVersion()) + " " + when +
             m_terminator);
    }
    // Must come before the parameters, since WriteApertureDefinitions takes only marked apertures
    // unless the format asks for unused ones as well.
    if (x)
        MarkUsedApertures(table, layer);
    m_aperturesWritten = false;
}

namespace {

// Notes in used the D-codes of the items of slots [begin, end) of the layer that expose their
// aperture.
void NoteDCodesInUse(const CLayer& layer, int64_t begin, int64_t end, std::vector<uint8_t>& used)
{
    ForEachLiveItem(layer, begin, end, [&](CDbItem& item) {
        const int type = item.GetType();
        // The same types that WriteItem writes. A type added there has to be added here too, or
        // its items would select an aperture the file does not define.
        if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY && type != ITEM_TEXT)
            return;
        const int d = item.GetDCodeValue();
        if (d >= 0 && d < kDCodeCount)
            used[static_cast<size_t>(d)] = 1;
    });
}

}  // namespace

// Zero in the options means as many threads as there are usable processors; either number is
// capped at kMaxThreads.
unsigned CGerberWriter::WalkThreads() const
{
    return std::min(kMaxThreads,
                    m_options.threads ? m_options.threads : UsableProcessors());
}

// Clears the marks of the table's whole list, then sets them for the apertures used by the layer
// and by the composite sublayers that follow it. Marks set for an earlier layer of the same list
// are lost, so the marking has to be done just before the definitions it serves.
void CGerberWriter::MarkUsedApertures(const CLayerTable& table, int index)
{
    CApertureList* list = table.GetApertureList();
    if (!list)
        return;
    for (int d = 0; d < kDCodeCount; ++d)
        if (CAperture* ap = list->GetAt(d))
            ap->ClearExportBits();
    for (CCustomAp* def : list->Definitions())
        if (def)
            def->exportBits = 0;
    const bool flatten = m_format.HasFlag(kFmtFlattenCustoms);
    // One pass over the items notes the D-codes in use; their apertures are marked after it. A
    // large layer is cut into parts noted side by side, each into a list of its own.
    std::vector<uint8_t> used(static_cast<size_t>(kDCodeCount), 0);
    const unsigned threads = WalkThreads();
    auto mark = [&](CLayer& layer) {
        if (!layer.HasStorage())
            return;
        const int64_t slots = layer.GetSlotCount();
        // Each part must be worth a thread. With 8 threads and slots for three and a half minimum
        // parts, 3 parts are made; below two full parts the layer is read in one go.
        const int64_t parts = std::min<int64_t>(threads, slots / kMinMarkSlots);
        if (parts <= 1) {
            NoteDCodesInUse(layer, 0, slots, used);
            return;
        }
        // Rounded up so that no slot is left over: 10 slots in 3 parts give 4 each, read as 0 to
        // 4, 4 to 8 and 8 to 10, with the last end cut to the slot count.
        const int64_t per = (slots + parts - 1) / parts;
        // One list fewer than there are parts, because the calling thread notes the first part
        // straight into the result. The lists are all made before a thread starts and not resized,
        // so the references held by the threads stay valid.
        std::vector<std::vector<uint8_t>> partUsed(static_cast<size_t>(parts - 1),
                                                   std::vector<uint8_t>(static_cast<size_t>(kDCodeCount), 0));
        std::vector<std::thread> running;
        // With room set aside, adding a thread needs no new allocation. A failed one would destroy
        // the vector while threads in it still run, which ends the program.
        running.reserve(partUsed.size());
        for (int64_t p = 1; p < parts; ++p) {
            const int64_t begin = p * per, end = std::min(slots, begin + per);
            std::vector<uint8_t>& own = partUsed[static_cast<size_t>(p - 1)];
            try {
                running.emplace_back([&layer, begin, end, &own] { NoteDCodesInUse(layer, begin, end, own); });
            } catch (const std::system_error&) {
                NoteDCodesInUse(layer, begin, end, own);  // no thread to be had
            }
        }
        NoteDCodesInUse(layer, 0, per, used);
        // Joining comes before merging: only then are the lists complete, and the threads use
        // local variables of this function by reference.
        for (std::thread& t : running)
            t.join();
        for (const std::vector<uint8_t>& own : partUsed)
            for (size_t d = 0; d < used.size(); ++d)
                used[d] |= own[d];
    };
    CLayer* first = table.GetLayer(index);
    if (!first)
        return;
    mark(*first);
    // Continuing sublayers go into the same file and rely on definitions written once, so their
    // apertures are marked with those of the first layer. The search ends at the first layer that
    // does not continue the composite; empty ones are passed over without ending it.
    for (int n = index + 1; n < table.GetCount(); ++n) {
        CLayer* next = table.GetLayer(n);
        if (!next || !ContinuesComposite(*first, *next))
            break;
        if (!next->IsEmpty(true))
            mark(*next);
    }
    for (size_t d = 0; d < used.size(); ++d) {
        if (!used[d])
            continue;
        CAperture* ap = list->GetAt(static_cast<int>(d));
        if (!ap)
            continue;
        // When customs are flattened, their flashes go out as regions and no definition is needed,
        // so they stay unmarked here.
        if (ap->IsCustom()) {
            if (flatten)
                continue;
            // Bit 2 asks for the macro of the definition as it stands. A turned or mirrored
            // aperture gets a macro of its own in WriteApertureDefinitions and does not need the
            // plain one.
            if (ap->GetRotation() == 0 && !ap->IsMirrored())
                if (CCustomAp* def = static_cast<CApCustom*>(ap)->GetCustomAp())
                    def->exportBits = static_cast<uint8_t>(def->exportBits | 2);
        }
        ap->SetExportUsed(true);
    }
}

namespace {

// The design places panel images: a live panel instance on its work layer.
bool HoldsPanelInstances(const CLayerTable& table)
{
    CLayer* work = table.GetWorkLayer();
    if (!work || !work->HasStorage())
        return false;
    for (int64_t k = 0, n = work->GetSlotCount(); k < n; ++k) {
        const CItemSlot* slot = work->GetSlot(k);
        if (slot && slot->HasLiveItem() && slot->item->GetType() == ITEM_INSTANCE &&
            static_cast<const CDbInstance*>(slot->item)->IsPanelInstance())
            return true;
    }
    return false;
}

// The placement, then the caller's transform.
CTransform PanelPlacement(const CTransform& placement, const CTransform* caller)
{
    // Works on a copy, so the placement stored in the design stays as it is while the caller's
    // transform is applied on top.
    CTransform placed = placement;
    if (caller)
        caller->Transform(placed);
    return placed;
}

}  // namespace

void CGerberWriter::WritePanelImages(const CLayerTable& table, int index, const CTransform* transform, bool inPanel)
{
    // The images write with their own aperture lists; the layer's own definitions and used marks
    // are its again afterwards.
    const bool written = m_aperturesWritten;
    bool any = false;
    // Translates the panel's layer number into the image's own and writes that layer nested and
    // inside the panel, so it neither ends the file nor sets a step-and-repeat. False means the
    // block has nothing to write for this layer.
    auto writeImage = [&](const CPanelBlock& block, const CTransform& placed) {
        CLayerTable* design = block.GetImageDesign();
        const int image = block.ImageLayerOf(index);
        if (!design || image < 0 || !design->IsValidLayer(image, false))
            return false;
        any = true;
        const TPt<int> origin = block.GetOutlineOffset();
        return WriteLayerInto(*design, image, &placed, &origin, true, true, false);
    };
    // An image that is itself a panel has its instances written one by one. Step-and-repeat
    // statements for images are made only at the outermost level, in the other branch.
    if (inPanel) {
        for (CBlock* b : table.GetBlocks()) {
            if (!b || b->GetKind() != BLOCK_PANEL)
                continue;
            const auto& block = static_cast<const CPanelBlock&>(*b);
            for (const CDbInstance* instance : block.GetInstances()) {
                // The instance must still be the item its slot holds, and the slot must not be
                // deleted; the block's list alone does not prove that.
                const CItemSlot* slot = instance ? instance->GetStoreSlot() : nullptr;
                if (!slot || slot->item != instance || slot->IsDeleted())
                    continue;
                // A block without a design or a matching image layer fails for each placement
                // alike, so its remaining instances are not tried.
                if (!writeImage(block, PanelPlacement(instance->GetTransform(), transform)))
                    break;
            }
        }
    } else {
        std::vector<CRegPattern> patterns;
        FindRegPatterns(&table, patterns);
        // Coordinates count 100000 to the millimetre, which makes 2540000 to the inch. A pitch of
        // 5080000 is printed as 50.80000 in millimetres and as 2.00000 in inches.
        const double unit = m_format.IsMetric() ? 100000.0 : 2540000.0;
        // The panel's own apertures first, on their own D-codes: the images' take the others or
        // share the panel's equal ones.
        DefinePanelApertures(table, transform);
        // Remembers that a step of more than one copy is still in force in the file, so that a
        // later single copy knows to reset it.
        bool stepping = false;
        for (const CRegPattern& p : patterns) {
            if (!p.block || p.block->ImageLayerOf(index) < 0)
                continue;
            // The product is formed in the wider type, so large counts cannot overflow. A row of 3
            // by 1 counts as stepped, 1 by 1 does not.
            const bool stepped = static_cast<long long>(p.countX) * p.countY > 1;
            if (stepped) {
                // After the image's format, units and definitions: the steps are in the file's
                // units, and a definition has no place in the repeated block.
                char buf[160];
                std::snprintf(buf, sizeof buf, "%%SRX%ldY%ldI%.5fJ%.5f", static_cast<long>(p.countX),
                              static_cast<long>(p.countY), p.pitchX / unit, p.pitchY / unit);
                // Only stored here: WriteLayerInto emits it once the image's parameters are out
                // and empties the string as it does so.
                m_pendingStep = buf + m_eob + "%" + m_eol;
            } else if (stepping) {
                // A single copy after a stepped one would be stepped by its statement.
                Emit("%SRX1Y1I0.0J0.0" + m_eob + "%" + m_eol);
                stepping = false;
            }
            writeImage(*p.block, PanelPlacement(p.transform, transform));
            // An empty string shows that the statement really went into the file. If the image was
            // not written, the text is dropped below so that it cannot end up in front of another
            // layer.
            if (stepped && m_pendingStep.empty())
                stepping = true;
            m_pendingStep.clear();
        }
    }
    m_aperturesWritten = written;
    if (any || !inPanel)
        MarkUsedApertures(table, index);
}

// Writes one layer and calls itself for panel images and for the next sublayer of a composite.
// Nested leaves out the end of file and has the layer's apertures marked and defined anew; inPanel
// leaves out the layer's own step-and-repeat; openedHere puts the comments ahead of the first
// parameter. The transform is kept as a pointer and must outlive the call.
bool CGerberWriter::WriteLayerInto(const CLayerTable& table, int index, const CTransform* transform, const TPt<int>* offset,
                                   bool nested, bool inPanel, bool openedHere)
{
    CLayer* layer = table.GetLayer(index);
    if (!layer) {
        LogError(__FILE__, __LINE__);
        return false;
    }
    // Comes before the members below are set: writing an image runs this same method, which
    // replaces the aperture list, the transform and the offset with the image's own.
    if (m_format.dialect == kDialectRS274X && HoldsPanelInstances(table))
        WritePanelImages(table, index, transform, inPanel);
    m_apertures = table.GetApertureList();
    m_transform = transform;
    m_hasOffset = offset != nullptr;
    m_offset = offset ? *offset : TPt<int>();
    m_designOffset = TPt<double>(GetDesignEnv().DesignOffset[0], GetDesignEnv().DesignOffset[1]);
    // A panel image has a different aperture list from the panel, so the marks and definitions
    // made for the panel do not cover it.
    if (nested) {
        if (m_format.dialect == kDialectRS274X)
            MarkUsedApertures(table, index);
        m_aperturesWritten = false;
    }

    // A format widened for this layer is the descriptor's own again after it.
    struct DigitsBack {
        // As a destructor this runs on each way out, exceptions included. The block format is set
        // up again after the digits are put back, so the two stay in step.
        CGerberWriter& w;
        int digits;
        ~DigitsBack()
        {
            w.m_format.integerDigits = digits;
            w.SetUpBlockFormat();
        }
    } digitsBack{*this, m_format.integerDigits};
    m_layerName = layer->LyrName;
    // Done after the old digit count is saved and before the parameters, because the format
    // statement has to announce the digits the coordinates will use.
    if (m_format.dialect == kDialectRS274X)
        WidenIntegerDigits(*layer);

    ResetBlockState();
    m_prevX = m_prevY = 0;
    m_polarity = layer->Polarity;
    // While no clear item has been met, WriteItem leaves the polarity alone, and the layer runs on
    // in the polarity its parameters set.
    m_clearSeen = false;
    m_polarityNoted = false;
    BuildDCodeMap();
    // The definitions already in the file may have been given other codes than the plain map says.
    // Their stored map must be used again, or the items would select the wrong apertures.
    if (m_aperturesWritten)
        if (const auto it = m_fileDefs.maps.find(FileMapKey()); it != m_fileDefs.maps.end())
            m_dcodeMap = it->second;

    switch (m_format.dialect) {
    case kDialectRS274D:
        if (!WriteLayerComments(*layer))
            DiskFull();
        break;
    case kDialectRS274X:
        WriteParameters(table, *layer, openedHere);
        if (!m_pendingStep.empty())
            Emit(std::exchange(m_pendingStep, std::string()));
        break;
    case kDialectFire9000:
        if (!WriteFire9000Header(table, *layer))
            DiskFull();
        break;
    default:
        LogAssume(__FILE__, __LINE__);
        break;
    }
    if (m_writeFailed)
        DiskFull();

    const tagDESIGNENV& env = GetDesignEnv();
    // Written only when a net is chosen in the environment and the layer carries the same one. Net
    // 26 gives "_NETID=0x1a" after the comment code.
    if (m_format.nets && env.NetID != 0 && env.NetID == layer->NetID) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s_NETID=%#x", m_commentCode.c_str(), static_cast<unsigned>(env.NetID));
        Emit(buf + m_terminator);
    }

    std::unique_ptr<CLayer> optimized;
    // The optimiser returns a separate layer owned by this call. The items are then read from it,
    // while comments, panel data and the checks for sublayers still use the original.
    if (m_format.HasFlag(kFmtOptimizePolarity) && LayerNeedsPolarityLevels(*layer)) {
        PushPrompt("Optimizing layer polarity...");
        optimized = OptimizeLayerPolarity(*layer, &m_format);
        PopPrompt();
    }
    CLayer& source = optimized ? *optimized : *layer;

    // The first aperture is selected before the step-and-repeat statement.
    if (source.HasStorage()) {
        // Finds the first live item with a defined aperture. Codes up to 9 are operations in
        // Gerber, not apertures, so they are passed over.
        for (int64_t k = 0; k < source.GetSlotCount(); ++k) {
            CDbItem* item = LiveLayerItem(source, k);
            if (item && item->GetDCodeValue() > 9 && IsDefinedAperture(item->GetDCodeValue())) {
                const int d = item->GetDCodeValue();
                Emit(std::string(m_format.gCommands ? "G54" : "") + "D" + std::to_string(MapDCode(d)) + m_terminator);
                // Remembers the item's own code, not the mapped one that was written.
                m_lastD = d;
                break;
            }
        }
    }
    // A statement inside an image would replace the step set for the whole pattern, and only one
    // copy of it would be left.
    if (!inPanel)
        WriteStepRepeat(table, *layer);

    WriteItems(table, source, *layer);

    // An open region has to be closed here, before the parameters of a following sublayer or the
    // end of file are written.
    CloseRegionAndQuadrant();
    Written(table, index);
    // The optimised copy is no longer needed and may be large, so it is released before the call
    // below starts on the next sublayer. The reference to its items must not be used from here on.
    optimized.reset();

    if (m_format.dialect == kDialectRS274X && index + 1 < table.GetCount()) {
        CLayer* next = table.GetLayer(index + 1);
        // Only a sublayer the caller still has pending is drawn into this file. It is then the
        // continuing call that writes the end of file, so this one returns at once.
        if (next && Pending(table, index + 1) && ContinuesComposite(*layer, *next))
            return WriteLayerInto(table, index + 1, transform, offset, nested, false, false);
    }
    if (nested)
        return true;
    // Gives "M2" with leading zero suppression and "M02" otherwise.
    Emit("M" + std::string(m_format.zeroSuppression == kZeroLeading ? "" : "0") + "2" + m_terminator);
    return true;
}

void CGerberWriter::EmitFormatAndUnits()
{
    const char* zeros = m_format.zeroSuppression == kZeroLeading ? "L"
        : m_format.zeroSuppression == kZeroTrailing              ? "T"
                                                                 : "";
    char fs[96];
    // Absolute coordinates with leading zeros dropped, 2 integer and 5 decimal digits give
    // "%FSLAX25Y25*%". Both axes share the same digits.
    std::snprintf(fs, sizeof fs, "%%FS%s%cX%d%dY%d%d", zeros, m_format.mode == kModeIncremental ? 'I' : 'A',
                  m_format.integerDigits, m_format.decimalDigits, m_format.integerDigits, m_format.decimalDigits);
    Emit(fs + m_eob + "%" + m_eol);
    Emit("%MO" + std::string(m_format.IsMetric() ? "MM" : "IN") + m_eob + "%" + m_eol);
}

void CGerberWriter::WriteParameters(const CLayerTable& table, CLayer& layer, bool openedHere)
{
    (void)table;
    const char eob = m_eob.empty() ? '*' : m_eob[0];
    // The short macro names count on through the file: images may have written some.
    if (openedHere && !WriteLayerComments(layer))
        DiskFull();
    // Sets the starting polarity that WriteLayerInto has already noted in m_polarity. If the two
    // differed, the first change of polarity would be missed or written needlessly.
    Emit("%LP" + std::string(layer.Polarity == 1 ? "D" : "C") + m_eob + "%" + m_eol);
    if (!layer.LyrName.empty())
        Emit("%LN" + EscapeGerberText(layer.LyrName, eob) + m_eob + "%" + m_eol);
    EmitFormatAndUnits();
    if (!openedHere && !WriteLayerComments(layer))
        DiskFull();
    // Sublayers of a composite find the flag set and reuse the definitions at the head of the
    // file. The sizes are in the units just written, so the definitions cannot come earlier.
    if (!m_aperturesWritten)
        WriteApertureDefinitions();
}

// During WriteApertureDefinitions this gives the name the macro has in the file; at other times
// that list is empty and the definition's own name is returned. An unknown definition gives an
// empty name.
std::string CGerberWriter::OutputNameOf(int definition) const
{
    const CCustomAp* def = m_apertures ? m_apertures->GetCustomApAt(definition) : nullptr;
    if (!def)
        return {};
    if (static_cast<size_t>(definition) < m_outputNames.size() &&
        !m_outputNames[static_cast<size_t>(definition)].empty())
        return m_outputNames[static_cast<size_t>(definition)];
    return def->name;
}

// Keeps four characters and adds a running number: as the first name shortened in a file,
// "ROUNDPAD" becomes "ROUN001". Names of up to seven characters stay as they are and use up no
// number.
std::string CGerberWriter::ShortName(const std::string& name)
{
    if (!m_format.shortMacroNames || name.size() <= 7)
        return name;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4s%03d", name.c_str(), m_shortNameCounter++);
    return buf;
}

// Builds a macro from the definition's graphic, turns and mirrors it as the aperture asks, then as
// the layer's transform asks, and writes it. The order matters, since turning and mirroring cannot
// be swapped. False means there was no graphic, no macro could be built or the write failed.
bool CGerberWriter::WriteCustomMacro(int definition, const std::string& name, int rotation, bool mirror)
{
    CCustomAp* def = m_apertures->GetCustomApAt(definition);
    if (!def || !def->graphic)
        return false;
    tagAPMACRO* macro = def->graphic->ToMacro(name.c_str());
    if (!macro)
        return false;
    // Turning or mirroring a macro of numbers: evaluate it and build it again.
    auto rebuild = [&](tagAPMACRO* m) -> tagAPMACRO* {
        // The old macro is freed here and the result may be null, which is why each later step
        // tests it again.
        CGraphic fresh;
        m->Evaluate(fresh, nullptr, false);
        tagAPMACRO* rebuilt = fresh.ToMacro(name.c_str());
        FreeMacro(m);
        return rebuilt;
    };
    if (rotation != 0) {
        macro->Rotate(rotation);
        macro = rebuild(macro);
    }
    if (macro && mirror) {
        macro->Mirror(1);
        macro = rebuild(macro);
    }
    // A flash record gives only a position, so an image placed at an angle needs the turn worked
    // into the macro itself.
    if (macro && m_transform && m_transform->GetAngle() != 0) {
        macro->Rotate(m_transform->GetAngle());
        macro = rebuild(macro);
    }
    if (macro && m_transform && m_transform->GetMirrorX()) {
        macro->Mirror(1);
        macro = rebuild(macro);
    }
    if (!macro)
        return false;
    // Set last, so the text carries exactly the name passed in, even an empty one when the body is
    // captured for comparison.
    macro->name = name;
    const bool ok = WriteApertureMacro(*macro);
    FreeMacro(macro);
    return ok;
}

// Looks at the names written to this file, the names chosen for the list in progress, and the
// list's own custom apertures and macros, so that a new name clashes with none of them.
bool CGerberWriter::MacroNameTaken(const std::string& name) const
{
    if (std::find(m_writtenMacros.begin(), m_writtenMacros.end(), name) != m_writtenMacros.end())
        return true;
    if (std::find(m_outputNames.begin(), m_outputNames.end(), name) != m_outputNames.end())
        return true;
    if (!m_apertures)
        return false;
    if (m_apertures->FindCustomAp(name) >= 0)
        return true;
    for (const tagAPMACRO* m = m_apertures->GetMacroList(); m; m = m->next)
        if (m->name == name)
            return true;
    return false;
}

// "R-D11" becomes "R_D11", or "R_D11N1" if that is taken. "3PAD" becomes "A3PAD", and an empty
// name becomes "A".
std::string CGerberWriter::LegalMacroName(const std::string& name) const
{
    // A macro name holds letters, digits, '_', '.' and '$' and begins with no digit; readers
    // refuse or misread others (custom names such as "R-D11" hold a '-'). A name changed so is
    // made unique among the definitions and the macros written.
    std::string legal;
    legal.reserve(name.size() + 1);
    for (char c : name) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$';
        legal += ok ? c : '_';
    }
    if (legal.empty() || std::isdigit(static_cast<unsigned char>(legal[0])))
        legal.insert(legal.begin(), 'A');
    // An unchanged name is compared only with the macros written. MacroNameTaken would find it
    // among the definitions it comes from and number it without need.
    if (legal == name && !(std::find(m_writtenMacros.begin(), m_writtenMacros.end(), legal) != m_writtenMacros.end()))
        return legal;
    std::string unique = legal;
    for (int n = 1; MacroNameTaken(unique); ++n)
        unique = legal + "N" + std::to_string(n);
    return unique;
}

std::string CGerberWriter::Captured(const std::function<void()>& write)
{
    std::string text;
    // Captures can be nested. The outer target is put back on an exception as well; otherwise
    // later text would go into a string that no longer exists.
    std::string* outer = m_capture;
    m_capture = &text;
    try {
        write();
    } catch (...) {
        m_capture = outer;
        throw;
    }
    m_capture = outer;
    return text;
}

// Finds the code under which a definition stands in the file, or reserves one. The text is
// compared with its code written as 0, so equal shapes match whatever their numbers. Fresh is true
// only when the caller still has to write the definition.
int CGerberWriter::FileDCodeFor(int d, int own, const std::string& text, bool& fresh)
{
    fresh = false;
    std::vector<FileDefinitions::Entry>& held = m_fileDefs.byText[text];
    for (const FileDefinitions::Entry& e : held)
        if (e.list == m_apertures && e.d == d)
            return e.code;
    // An equal definition from another list is shared: an image's D12 that matches the panel's D15
    // is written as D15. Equal apertures of the same list do not share and keep separate codes.
    for (const FileDefinitions::Entry& e : held)
        if (e.list != m_apertures)
            return e.code;
    std::vector<uint8_t>& taken = m_fileDefs.taken;
    const auto takenAt = [&taken](int code) {
        return code >= 0 && static_cast<size_t>(code) < taken.size() && taken[static_cast<size_t>(code)];
    };
    int code = own;
    // The aperture keeps its own code when it is free in this file; otherwise a free one is
    // searched for, starting from that code.
    if (takenAt(own)) {
        code = FindFreeMergeDCode(own, takenAt);
        if (code < 0) {
            // Every user D-code is taken: past the highest one, which RS-274-X still reads.
            code = kLastUserDCode + 1;
            while (takenAt(code))
                ++code;
        }
    }
    // A negative code is handed back without being recorded, and fresh stays false, so no
    // definition is written for it.
    if (code < 0)
        return code;
    if (static_cast<size_t>(code) >= taken.size())
        taken.resize(static_cast<size_t>(code) + 1, 0);
    taken[static_cast<size_t>(code)] = 1;
    held.push_back({m_apertures, d, -1, code, {}});
    fresh = true;
    return code;
}

void CGerberWriter::DefinePanelApertures(const CLayerTable& table, const CTransform* transform)
{
    if (m_fileDefs.panelDefined)
        return;
    m_fileDefs.panelDefined = true;
    // The units first: the sizes are in them.
    EmitFormatAndUnits();
    m_apertures = table.GetApertureList();
    m_transform = transform;
    // The map must be built for the panel's list first, because the definitions take each
    // aperture's preferred code from it.
    BuildDCodeMap();
    WriteApertureDefinitions();
}

// A macro written for this very definition and code is preferred, then one with the same body from
// another list. Two definitions of the same list with equal bodies each keep a macro of their own,
// so the result is then empty.
std::string CGerberWriter::WrittenMacroOf(const std::string& body, int index, int d) const
{
    const auto it = m_fileDefs.macroByBody.find(body);
    if (it == m_fileDefs.macroByBody.end())
        return {};
    for (const FileDefinitions::Entry& e : it->second)
        if (e.list == m_apertures && e.index == index && e.d == d)
            return e.name;
    for (const FileDefinitions::Entry& e : it->second)
        if (e.list != m_apertures)
            return e.name;
    return {};
}

// Works in two passes: first the macros of custom definitions used unturned, then a definition for
// each D-code, with the macros of turned or mirrored apertures just ahead of theirs. A macro has
// to stand in the file before a definition names it. The codes chosen go into m_dcodeMap, which
// the item records then follow.
void CGerberWriter::WriteApertureDefinitions()
{
    // No "%AD*%" ahead of the definitions: readers take an AD without a D-code for a broken
    // definition. The reader still takes it in files written so before.
    m_outputNames.clear();
    if (!m_apertures) {
        m_aperturesWritten = true;
        return;
    }
    const char eob = m_eob.empty() ? '*' : m_eob[0];
    // A custom macro under the name, unless the file holds one of the same body: then that one's
    // name. The name of what stands in the file.
    const auto writeMacro = [&](int index, int d, const std::string& name, int rotation, bool mirror, bool& ok) {
        // The macro is first written to a string under an empty name, so that two macros differing
        // only in name give the same text.
        const std::string body = Captured([&] { WriteCustomMacro(index, "", rotation, mirror); });
        if (std::string held = WrittenMacroOf(body, index, d); !held.empty()) {
            ok = true;
            return held;
        }
        // The full name is reserved together with the shortened one, so LegalMacroName hands out
        // neither of them again in this file.
        m_writtenMacros.push_back(name);
        const std::string written = ShortName(name);
        if (written != name)
            m_writtenMacros.push_back(written);
        ok = WriteCustomMacro(index, written, rotation, mirror);
        if (ok)
            m_fileDefs.macroByBody[body].push_back({m_apertures, d, index, 0, written});
        return written;
    };
    const bool all = m_format.includeUnusedApertures != 0;
    const auto& defs = m_apertures->Definitions();
    m_outputNames.resize(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        CCustomAp* def = defs[i];
        if (!def || !def->graphic)
            continue;
        const std::string name = LegalMacroName(def->name);
        // Noted even when the macro is not written, because the names of turned versions are built
        // from it and MacroNameTaken must see it.
        m_outputNames[i] = name;
        if (!all && !(def->exportBits & 2))
            continue;
        bool ok = false;
        m_outputNames[i] = writeMacro(static_cast<int>(i), -1, name, 0, false, ok);
        if (!ok)
            AddLogLine("Custom aperture \"" + def->name + "\" could not be written as a macro.", LOG_WARNING);
        def->exportBits = static_cast<uint8_t>(def->exportBits & ~2);
    }
    for (int d = 0; d < kDCodeCount; ++d) {
        CAperture* ap = m_apertures->GetAt(d);
        if (!ap)
            continue;
        // Read before the entry is overwritten below; from then on the map holds the code used in
        // the file.
        const int own = MapDCode(d);
        bool fresh = false;
        if (ap->GetShapeType() == ApShapeUndef) {
            // A code the items select must be defined in the file. This program flashes nothing
            // with it, as a circle of no size flashes nothing; its draws go out as regions.
            if (!ap->IsExportUsed())
                continue;
            const int mapped = FileDCodeFor(d, own, "ADD0C,0", fresh);
            m_dcodeMap[static_cast<size_t>(d)] = mapped;
            if (fresh) {
                if (!WriteParameter("ADD" + std::to_string(mapped) + "C,0"))
                    DiskFull();
                AddLogLine("D" + std::to_string(d) +
                               " is undefined: written as a circle of zero size, its draws as regions.",
                           LOG_WARNING);
            }
            ap->SetExportState(true);
            continue;
        }
        if (!ap->IsExportUsed() && !all)
            continue;
        if (ap->IsCustom()) {
            auto* custom = static_cast<CApCustom*>(ap);
            const int index = custom->GetDefinitionIndex();
            std::string outName = OutputNameOf(index);
            // A definition "PAD" turned by 45 degrees and not mirrored gives "PAD_R45MN", so each
            // turn and mirroring has its own macro.
            if (custom->GetRotation() != 0 || custom->IsMirrored()) {
                const std::string name = LegalMacroName(outName + "_R" + Degrees(custom->GetRotation()) + "M" +
                                                        (custom->IsMirrored() ? "Y" : "N"));
                bool ok = false;
                outName = writeMacro(index, d, name, custom->GetRotation(), custom->IsMirrored(), ok);
                if (!ok)
                    AddLogLine("Custom aperture D" + std::to_string(d) + " could not be written as a macro.",
                               LOG_WARNING);
            }
            const std::string tail = EscapeGerberText(outName, eob);
            const int mapped = FileDCodeFor(d, own, "ADD0" + tail, fresh);
            m_dcodeMap[static_cast<size_t>(d)] = mapped;
            if (fresh && !WriteParameter("ADD" + std::to_string(mapped) + tail))
                DiskFull();
            if (CCustomAp* def = custom->GetCustomAp())
                def->exportBits = 1;
        } else {
            // The trial run collects macro names in a list that is thrown away. Entered in
            // m_writtenMacros, they would count as written although nothing has reached the file
            // yet.
            ApMacroNameList scratch;
            bool ok = true;
            const std::string text =
                Captured([&] { ok = ap->WriteGerberDefinition(*this, 0, &scratch, m_transform); });
            const int mapped = ok ? FileDCodeFor(d, own, text, fresh) : own;
            m_dcodeMap[static_cast<size_t>(d)] = mapped;
            if (!ok || (fresh && !ap->WriteGerberDefinition(*this, mapped, &m_writtenMacros, m_transform))) {
                // A failed write ends the export, while an aperture that merely has no definition
                // is logged and the loop goes on.
                if (m_writeFailed)
                    DiskFull();
                AddLogLine("Aperture D" + std::to_string(d) + " has no definition to write.", LOG_WARNING);
            }
        }
        ap->SetExportState(true);
    }
    m_outputNames.clear();
    // Kept for later layers of this file that use the same list under an equal transform;
    // WriteLayerInto takes the map from here.
    m_fileDefs.maps[FileMapKey()] = m_dcodeMap;
    m_aperturesWritten = true;
}

// Definitions depend on the aperture list and on the transform's angle and mirroring, not on its
// shift. Two copies of an image placed apart at the same angle therefore share one map.
std::tuple<const CApertureList*, bool, int, bool> CGerberWriter::FileMapKey() const
{
    return {m_apertures, m_transform != nullptr, m_transform ? m_transform->GetAngle() : 0,
            m_transform && m_transform->GetMirrorX()};
}

void CGerberWriter::WriteStepRepeat(const CLayerTable& table, CLayer& layer)
{
    const std::string reset = "%SRX1Y1I0.0J0.0" + m_eob + "%" + m_eol;
    // The panel images were stepped before the layer: its own items are not.
    if (HoldsPanelInstances(table)) {
        if (m_format.dialect != kDialectRS274D)
            Emit(reset);
        return;
    }
    if (const tagPANEL* panel = GetLayerVirtualPanel(layer)) {
        const tagPANEL& p = *panel;
        // One copy, or a step of zero both ways, needs no repeat. Four columns and two rows at 50
        // by 40 mm give "%SRX4Y2I50.00000J40.00000*%".
        if (static_cast<long long>(p.Columns) * p.Rows > 1 && (p.ImageOffsetX != 0 || p.ImageOffsetY != 0)) {
            const double unit = m_format.IsMetric() ? 100000.0 : 2540000.0;
            char buf[160];
            std::snprintf(buf, sizeof buf, "%%SRX%ldY%ldI%.5fJ%.5f", static_cast<long>(p.Columns),
                          static_cast<long>(p.Rows), p.ImageOffsetX / unit, p.ImageOffsetY / unit);
            Emit(buf + m_eob + "%" + m_eol);
            return;
        }
    }
    // Written even when nothing is repeated, so a step left by an earlier layer of the file cannot
    // act on this one.
    if (m_format.dialect != kDialectRS274D)
        Emit(reset);
}

void CGerberWriter::EmitPolarity(int polarity)
{
    Emit("%LP" + std::string(polarity ? "D" : "C") + m_eob + "%" + m_eol);
}

void CGerberWriter::ChangePolarity(int value)
{
    if (m_format.dialect == kDialectRS274X) {
        // A polarity statement has no place inside a region, so an open one is ended first.
        if (m_regionOpen) {
            Emit("G37" + m_terminator);
            m_regionOpen = false;
        }
        EmitPolarity(value);
        m_polarity = value;
        // The note appears once per layer, since WriteLayerInto clears the flag. A helper thread
        // may neither log nor open a message box, so it gives up with HelperCannot instead.
        if (!m_polarityNoted) {
            if (m_walkMode == WalkMode::Helper)
                throw HelperCannot{};
            m_polarityNoted = true;
            if (m_walkMode != WalkMode::Calling)
                return;
            const std::string text =
                "Item level polarity has been converted to additional RS274X \ncomposite layers and added to \"" +
                BaseName(m_path) + "\".";
            AddLogLine(text, LOG_WARNING);
            // The note is shown while the stored value is 0, or when shift is held. The box opens
            // with the stored state and the reply is saved, so the user can turn it back on that
            // way.
            const int shiftOnly = AppSettings().GetInt(kPolaritySection, kPolarityEntry, 0);
            if (shiftOnly == 0 || m_options.shiftHeld) {
                MessageRequest req;
                req.caption = "Note";
                req.text = text;
                req.buttons = MsgButtons::Ok;
                req.icon = MsgIcon::Information;
                req.showCheckBox = true;
                req.checkState = shiftOnly != 0;
                const MessageReply reply = ShowMessage(req);
                AppSettings().PutInt(kPolaritySection, kPolarityEntry, reply.checkState ? 1 : 0);
            }
        }
        return;
    }
    // Nothing is written, but the new value is stored; otherwise each further item of that
    // polarity would come back here.
    m_polarity = value;
    if (m_format.dialect != kDialectEIE && !m_polarityNoted) {
        if (m_walkMode == WalkMode::Helper)
            throw HelperCannot{};
        m_polarityNoted = true;
        if (m_walkMode != WalkMode::Calling)
            return;
        const std::string text = std::string("Item level polarity is not supported in ") +
            DialectName(m_format.dialect) + " format files.\nAll items will be output as positive data only.";
        ShowMessage(48, "Warning", text);
        AddLogLine(text, LOG_WARNING);
    }
}

void CGerberWriter::WriteItems(const CLayerTable& table, CLayer& source, CLayer& layer)
{
    (void)layer;
    if (!source.HasStorage())
        return;
    WalkState walk;
    // Has to run before the first range: ExpandFlash looks its answers up in this table, on helper
    // threads too.
    NoteFlashExpansion();
    const int64_t slots = source.GetSlotCount();
    const unsigned threads = WalkThreads();
    // Splitting pays only when there are slots for at least two ranges of the smallest size;
    // shorter layers are walked here in one piece.
    if (threads > 1 && slots >= 2 * kMinRangeSlots)
        WriteItemsSideBySide(table, source, walk, threads);
    else
        WriteRange(table, source, 0, slots, walk);
}

// Writes the live items of slots from begin up to but not including end, in slot order. The order
// matters in Gerber, because later clear and dark items act on what is already drawn.
void CGerberWriter::WriteRange(const CLayerTable& table, CLayer& source, int64_t begin, int64_t end, WalkState& walk)
{
    ForEachLiveItem(source, begin, end, [&](CDbItem& item) {
        // Looks for a stop at the 200th item, the 400th and so on. The calling thread asks the
        // user interface through CheckAbort, while a helper only reads the shared cancel flag.
        if (++walk.count % kAbortCheckEvery == 0) {
            if (m_walkMode == WalkMode::Calling)
                CheckAbort(true);
            else if (m_cancel && m_cancel->load(std::memory_order_relaxed))
                throw HelperCannot{};
        }
        // The item's own flag: a scratching flash is dark, only its expanded clear parts are not.
        const int value = (item.GetFlags() & IF_CLEAR) ? 0 : 1;
        WriteItem(table, item, value, walk);
    });
}

void CGerberWriter::WriteItem(const CLayerTable& table, CDbItem& item, int value, WalkState& walk)
{
    const int type = item.GetType();
    if (type != ITEM_FLASH && type != ITEM_DRAW && type != ITEM_ARC && type != ITEM_POLY && type != ITEM_TEXT)
        return;
    // On a dark layer with a dark, a clear and a dark item, the first writes no statement, the
    // second changes to clear and the third back to dark.
    if (value == 0)
        m_clearSeen = true;
    // A text changes nothing itself: its strokes come through this method one by one and switch
    // the polarity if needed. A text without strokes then leaves no useless statement behind.
    if (m_clearSeen && value != m_polarity && type != ITEM_TEXT)
        ChangePolarity(value);
    switch (type) {
    case ITEM_FLASH:
        if (!ExpandFlash(table, item, value, walk))
            WriteFlashRecord(item);
        walk.prevKind = ITEM_FLASH;
        break;
    case ITEM_DRAW:
    case ITEM_ARC:
        // A draw written as regions counts as a polygon, so the next draw does not take it for a
        // line it could continue from.
        if (WriteSweptDraw(item)) {
            walk.prevKind = ITEM_POLY;
            break;
        }
        WriteDrawOrArcRecord(item, walk.prevKind, walk.prevEnd);
        walk.prevKind = type;
        // Kept so that the next draw or arc can be compared with the point where this one stopped.
        walk.prevEnd = item.GetSegment().p2;
        break;
    case ITEM_POLY:
        WriteGerberPolygon(static_cast<const CDbPoly&>(item));
        walk.prevKind = ITEM_POLY;
        break;
    case ITEM_TEXT: {
        // Stroking reads the shared fonts: the calling thread's work.
        ThrowUnlessCalling();
        auto& text = static_cast<CDbText&>(item);
        CScratchLayer strokes = StrokeTextToLayer(text, text.GetLocation(), text.GetDCode(), &table);
        if (!strokes) {
            LogAssume(__FILE__, __LINE__);
            break;
        }
        // The text's polarity is its strokes'.
        if (strokes->HasStorage())
            for (int64_t k = 0; k < strokes->GetSlotCount(); ++k)
                if (CDbItem* s = LiveLayerItem(*strokes, k)) {
                    // A text among the strokes is passed over, so the call below cannot lead to
                    // further stroking.
                    if (s->GetType() == ITEM_TEXT)
                        continue;
                    WriteItem(table, *s, value, walk);
                }
        break;
    }
    default:
        break;
    }
}

// Tells whether a draw with this aperture means the same in the file as in this program. When it
// does not, WriteSweptDraw and WriteSweptOutline write the stroke as regions.
bool CGerberWriter::StrokesAsWritten(const CAperture& ap) const
{
    // Only circles stroke (and, in older files, rectangles). A square or rectangle turned off the
    // axes, with treated corners or transformed is written as a macro, which cannot stroke.
    const int shape = ap.GetShapeType();
    if (shape == ApShapeRound)
        return true;
    if (!IsSquareOrRect(shape) || m_transform || !ap.IsOrthogonal(true))
        return false;
    // A rectangle a quarter turned is defined with its sides swapped, so its strokes in the file
    // would sweep the turned rectangle; this program sweeps the width along x and the height along y.
    const int r = ap.GetRotation();
    if (shape == ApShapeRectangle && (r == 90000 || r == 270000) && ap.GetWidth() != ap.GetHeight())
        return false;
    int kind = AP_CORNER_PLAIN, size = 0;
    uint32_t mask = 0;
    return !ap.GetCorners(kind, mask, size) || kind == AP_CORNER_PLAIN;
}

// Returns true once the stroke has gone out as regions. False covers other dialects, missing
// apertures, apertures that can stroke, zero widths and strokes that gave no region; WriteItem
// then writes an ordinary draw record.
bool CGerberWriter::WriteSweptDraw(const CDbItem& item)
{
    if (m_format.dialect != kDialectRS274X || !m_apertures)
        return false;
    CAperture* ap = m_apertures->GetAt(item.GetDCodeValue());
    if (!ap || StrokesAsWritten(*ap))
        return false;
    const int w = ap->GetWidth();
    if (w <= 0)
        return false;
    // The aperture's definition cannot stroke: the stroke this program draws (a square or
    // rectangle swept, any other shape round and as wide as the aperture) goes out as regions.
    // The polygon operations and the aperture's outline cache are the calling thread's.
    ThrowUnlessCalling();
    const TLine<int> seg = item.GetSegment();
    CZandroPolyList polys;
    const CBaseArc* arc = item.GetType() == ITEM_ARC ? GetBaseArc(&item) : nullptr;
    const int shape = ap->GetShapeType();
    const bool rect = IsSquareOrRect(shape);
    const int h = shape == ApShapeSquare ? w : ap->GetHeight();
    // Takes over the contour: a usable one goes into the list and the rest are deleted, so the
    // callers have nothing to free.
    auto add = [&](CZandroPEdgeList* contour) {
        if (contour && !contour->IsEmpty() && !contour->IsBad())
            polys.Add(new CZandroPoly(contour, false));
        else
            delete contour;
    };
    if (rect && arc && seg.p1 != seg.p2) {
        TPt<int> s = seg.p1, e = seg.p2;
        const TPt<int> c = arc->GetCentre();
        // The contour is built for a counterclockwise arc, so the ends of a clockwise one are
        // exchanged; it covers the same path.
        if (arc->IsClockwise())
            std::swap(s, e);
        const int r = arc->GetRadius() > 0 ? arc->GetRadius() : TruncDistance(c, seg.p1);
        const CZandroPt mid = ArcMidPt(CZandroPt(s.x, s.y), CZandroPt(c.x, c.y), CZandroPt(e.x, e.y), false);
        add(MakeRectArcStrokeContour(c, s, TPt<int>(mid.x, mid.y), e, r, w, h));
    } else if (rect && !arc && seg.p1 != seg.p2) {
        add(MakeRectStrokeContour(seg.p1, seg.p2, w, h));
    } else if (rect && !arc) {
        // A dot: the aperture's own outline where it stands.
        const CZandroPolyList* outline = ap->GetOutline();
        const CZandroPoly* first = outline ? outline->GetFirstPoly() : nullptr;
        if (first && first->GetOutline() && !first->GetOutline()->IsEmpty())
            add(first->GetOutline()->Copy(CZandroPt(seg.p1.x, seg.p1.y)));
    } else if (arc && seg.p1 == seg.p2) {
        // A full circle: a ring, or a disc when the stroke is wider than the circle.
        const TPt<int> c = arc->GetCentre();
        const int r = arc->GetRadius() > 0 ? arc->GetRadius() : TruncDistance(c, seg.p1);
        auto* ring = new CZandroPoly(new CZandroPEdgeList(r + w / 2, CZandroPt(c.x, c.y)), false);
        // With radius 500 and width 200 the ring runs from 400 to 600. An inner radius of 10 units
        // or less is dropped and a full disc is written. The hole is reversed so that it runs
        // opposite to the outer edge.
        if (r - w / 2 > 10) {
            auto* hole = new CZandroPEdgeList(r - w / 2, CZandroPt(c.x, c.y));
            hole->Reverse();
            ring->AddVoid(hole);
        }
        polys.Add(ring);
    } else if (arc) {
        if (CZandroPoly* p = MakeArcStrokePoly(seg.p1, arc->GetCentre(), seg.p2, arc->IsClockwise(), w))
            polys.Add(p);
    } else if (seg.p1 == seg.p2) {
        if (auto dot = CircleToPolyList(seg.p1, w))
            polys.Concatenate(dot.get());
    } else if (CZandroPoly* p = MakeLineStrokePoly(seg.p1, seg.p2, w)) {
        polys.Add(p);
    }
    return WriteSweptRegions(polys, item.GetNet(), nullptr);
}

bool CGerberWriter::WriteSweptRegions(CZandroPolyList& polys, uint64_t net, const CDbPoly* userDataOf)
{
    std::vector<std::unique_ptr<CDbItem>> pieces;
    if (!polys.IsEmpty())
        PolyListToItems(pieces, &polys);
    // No regions means nothing was written, and false lets the caller treat the stroke in its
    // usual way.
    if (pieces.empty())
        return false;
    for (auto& piece : pieces) {
        if (piece->GetType() != ITEM_POLY)
            continue;
        auto* region = static_cast<CDbPoly*>(piece.get());
        region->SetNet(net);
        if (userDataOf)
            region->SetUserData(userDataOf->GetUserData());
        region->SetRaster(true);
        WriteGerberPolygon(*region);
    }
    return true;
}

// Does for a polygon's border what WriteSweptDraw does for a single draw, with the same tests. The
// outline and the edges of its voids are all stroked before the regions are written.
bool CGerberWriter::WriteSweptOutline(const CDbPoly& poly)
{
    if (m_format.dialect != kDialectRS274X || !m_apertures)
        return false;
    CAperture* ap = m_apertures->GetAt(poly.GetDCodeValue());
    if (!ap || StrokesAsWritten(*ap) || ap->GetWidth() <= 0)
        return false;
    // The polygon operations and the aperture's outline cache are the calling thread's.
    ThrowUnlessCalling();
    CZandroPolyList polys;
    AddStrokedContour(polys, poly.GetOutline(), ap, false);
    if (poly.GetVoids())
        for (const auto& v : *poly.GetVoids())
            AddStrokedContour(polys, v.get(), ap, false);
    return WriteSweptRegions(polys, poly.GetNet(), &poly);
}

void CGerberWriter::NoteFlashExpansion()
{
    // A D-code without an aperture is asked again: an aperture may be made for it on the way.
    m_flashMayExpand.assign(static_cast<size_t>(kDCodeCount) + 1, kFlashAsk);
    if (!m_apertures)
        return;
    const bool flatten = m_format.HasFlag(kFmtFlattenCustoms);
    for (int d = 0; d <= kDCodeCount; ++d) {
        CAperture* ap = m_apertures->GetAt(d);
        if (!ap)
            continue;
        // Four answers are possible: a layered graphic to lay out, some other expansion, a plain
        // flash, or ask again. The last is for scratch apertures whose graphic is not built yet,
        // since the answer may change once it is.
        uint8_t& how = m_flashMayExpand[static_cast<size_t>(d)];
        const FlashExpansion expansion = FlashNeedsExpansion(*ap, flatten, false);
        if (expansion == FlashExpansion::Layered)
            how = kFlashLaysOut;
        else if (expansion != FlashExpansion::None)
            how = kFlashExpands;
        else if (ap->GetNegDrawMode() == AP_DRAW_SCRATCH && !ap->PeekGraphic())
            how = kFlashAsk;
        else
            how = kFlashNever;
    }
}

// Returns true when the flash has been replaced by its pieces, and false when WriteItem should
// write a plain flash record. The table of answers settles most cases without touching the
// aperture.
bool CGerberWriter::ExpandFlash(const CLayerTable& table, CDbItem& flash, int value, WalkState& walk)
{
    (void)table;
    const int d = flash.GetDCodeValue();
    const std::vector<uint8_t>& mayExpand = m_tables->m_flashMayExpand;
    // Codes outside the table are not guessed: the calling thread asks the aperture itself, and a
    // helper leaves the flash to it.
    const bool known = d >= 0 && static_cast<size_t>(d) < mayExpand.size();
    const uint8_t may = known ? mayExpand[static_cast<size_t>(d)] : uint8_t{kFlashAsk};
    if (m_walkMode != WalkMode::Calling) {
        // Expanding may build the aperture's graphic, which later flashes then see, and a merge
        // runs the polygon operations: only the layers of a graphic built already are laid out
        // here (a layer of thermal pads otherwise wrote most of its bytes on one thread).
        if (!known || may == kFlashExpands)
            throw HelperCannot{};
        // On a helper, both remaining answers, never and ask again, lead to a plain flash record.
        if (may != kFlashLaysOut)
            return false;
    }
    if (may == kFlashNever)
        return false;
    if (!m_apertures)
        return false;
    CAperture* ap = m_apertures->GetAt(flash.GetDCodeValue());
    if (!ap)
        return false;
    // Only a graphic already built is asked for clear primitives here; the polarity optimisation
    // builds it and expands such flashes itself.
    const FlashExpansion how = FlashNeedsExpansion(*ap, m_format.HasFlag(kFmtFlattenCustoms), false);
    // The pieces belong to this call and are freed when it returns, so WriteGerberPolygon has to
    // finish with each one before then.
    std::vector<std::unique_ptr<CDbItem>> items;
    if (!ExpandFlashToItems(flash, *ap, how, items))
        return false;
    // The pieces are regions of the flash's aperture; a clear piece inverts the flash's polarity.
    for (auto& piece : items) {
        const int pieceValue = (piece->GetFlags() & IF_CLEAR) ? 1 - value : value;
        // A clear piece inside a dark flash also counts as the first clear item, so the dark
        // pieces and items after it switch the polarity back. In a clear flash the sum is 1 - 0,
        // and its clear piece is written dark.
        if (pieceValue == 0)
            m_clearSeen = true;
        if (m_clearSeen && pieceValue != m_polarity)
            ChangePolarity(pieceValue);
        if (piece->GetType() == ITEM_POLY) {
            auto* poly = static_cast<CDbPoly*>(piece.get());
            poly->SetRaster(true);
            WriteGerberPolygon(*poly);
        }
    }
    // The flash went out as regions, so a following draw must start afresh as it would after a
    // polygon.
    walk.prevKind = ITEM_POLY;
    return true;
}
