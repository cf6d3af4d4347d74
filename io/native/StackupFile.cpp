/*
 * Reads requirement set and stack-up sections into the design's model or a separate one, and parks
 * the design's model in a temporary file. Every read from text or file goes through
 * ReadStackupTextInto, which finds the first section and clears the target; ReadStackupSections
 * then hands each key to ApplyStackupKey. Saving and restoring share one path slot: a save
 * replaces the file kept before, a restore uses it up.
 */
#include "io/native/StackupFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "appsvc/Messages.h"
#include "core/AsciiText.h"
#include "layers/Stackup.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/UiPort.h"

namespace {

// A stack-up file larger than this is not one.
constexpr std::streamoff kMaxStackupFile = std::streamoff(256) << 20;

std::string& TempPath() { return StackupTempFileSlot(); }

void ReportBadLine(int line)
{
    char text[64];
    std::snprintf(text, sizeof text, "Database file error at line: %d\n", line);
    ShowMessage(MsgOk | MsgIconWarning, "Warning", text);
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // A failed tellg gives -1. The size is tested before anything is loaded.
    if (size < 0 || size > kMaxStackupFile)
        return false;
    in.seekg(0);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A key after an inner block has ended belongs to the block around it again: the stack-up's own
// keys after its groups, a group's after its layers.
void TakeElementOfBlock(const CHeaderContext& ctx, CStackupReadState& state)
{
    if (ctx.Innermost() == kKeyStackup)
        state.element = state.Stackup();
    else if (ctx.Innermost() == kKeyStackupGroup)
        state.element = state.group;
}

}  // namespace

bool ReadStackupSections(CHeaderContext& ctx, CStackupReadState& state)
{
    std::string value;
    for (;;) {
        value.clear();
        // With awaitDepth 0 the end of a block comes back as kTokenEndAwaited, which only moves on
        // to the next key or section. Success is reported at the end of the text alone.
        const int code = ReadHeaderToken(ctx, value, 0);
        if (code == kTokenEndOfFile)
            return true;
        if (code == kTokenEndAwaited)
            continue;
        // The element must be put right before ApplyStackupKey, which gets its target through the
        // state.
        if (code > 0)
            TakeElementOfBlock(ctx, state);
        if (code > 0 && ApplyStackupKey(state, code, value))
            continue;
        ReportBadLine(ctx.line);
        return false;
    }
}

namespace {

bool ReadStackupTextInto(std::string_view text, CStackupLoadModel* model)
{
    // The sections start at the first line that opens one of them.
    std::size_t pos = 0;
    // Counts the lines passed over and seeds ctx.line, so an error names the line of the whole
    // text: with the section on the fourth line, 3 are counted before the tokeniser starts.
    int lineNumber = 0;
    bool found = false;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        std::string_view word = SkipSpaces(line);
        // Drops the carriage return of CR LF files and blanks at the end, since the whole line has
        // to equal the section key.
        while (!word.empty() && (word.back() == '\r' || word.back() == ' ' || word.back() == '\t'))
            word.remove_suffix(1);
        if (SameNoCase(word, "$Spec2581") || SameNoCase(word, "$Stackup")) {
            found = true;
            break;
        }
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
        ++lineNumber;
    }
    if (!found)
        return false;
    // Cleared only once a section is found: a text without one leaves the old model untouched.
    if (model)
        model->Clear();
    else
        ResetDesignStackup();
    CHeaderTextSource source(text.substr(pos));
    CHeaderContext ctx(source);
    ctx.line = lineNumber;
    CStackupReadState state;
    state.model = model;
    return ReadStackupSections(ctx, state);
}

}  // namespace

bool ReadStackupText(std::string_view text) { return ReadStackupTextInto(text, nullptr); }

bool ReadStackupText(std::string_view text, CStackupLoadModel& model) { return ReadStackupTextInto(text, &model); }

bool ReadStackupFile(const std::string& path, CStackupLoadModel& model)
{
    std::string text;
    return ReadWholeFile(path, text) && ReadStackupText(text, model);
}

bool LoadStackupFile(const std::string& path)
{
    std::string text;
    return ReadWholeFile(path, text) && ReadStackupText(text);
}

std::string StackupTempPath() { return TempPath(); }

bool SaveStackupToTempFile()
{
    std::string& kept = TempPath();
    // The earlier file goes first, so after a save that fails or has nothing to keep, nothing is
    // left to restore.
    if (!kept.empty()) {
        std::remove(kept.c_str());
        kept.clear();
    }
    if (!DesignStackup() && DesignReqSets().IsEmpty())
        return false;
    const std::string folder = SessionFolder();
    if (folder.empty())
        return false;
    const std::string path = MakeTempFile(folder, "Stackup", ".tmp");
    if (path.empty())
        return false;
    // A failed write deletes the file and leaves the slot empty, so no half-written model can be
    // restored.
    if (!WriteFileAtomically(path, StackupSectionsText())) {
        std::remove(path.c_str());
        return false;
    }
    kept = path;
    return true;
}

bool RestoreStackupFromTempFile()
{
    std::string& kept = TempPath();
    if (kept.empty())
        return false;
    // Copied because kept refers to the slot cleared next. The file is deleted whether or not it
    // reads, so each save can be restored once.
    const std::string path = kept;
    kept.clear();
    std::string text;
    const bool ok = ReadWholeFile(path, text) && ReadStackupText(text);
    std::remove(path.c_str());
    return ok;
}
