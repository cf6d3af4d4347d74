/*
 * Keeps the registered readers and writers and runs every open, import and export through them. An
 * open probes the path, ranks the design readers by their sniff and tries them in turn, while an
 * import goes straight to one reader found by name. Both end in ReadGuarded, which undoes the
 * layers of a failed read and turns exceptions into an outcome. Probe resets the probe it fills,
 * so a caller sets the request fields after it. Registration order matters, since it breaks ties
 * between equally sure readers.
 */
#include "io/FormatRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "appsvc/LogList.h"
#include "appsvc/StandardCatch.h"
#include "core/Exceptions.h"
#include "core/Log.h"
#include "io/LayerRollback.h"
#include "layers/LayerTable.h"
#include "platform/RegularFile.h"

IFormatReader::~IFormatReader() = default;
IFormatWriter::~IFormatWriter() = default;
CFormatOptions::~CFormatOptions() = default;

namespace {

// Folds ASCII letters only, so matching does not depend on the locale and other bytes must be
// equal.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// The extension of a path's last component, without the dot; a leading dot starts no
// extension (".gbr" is a hidden file without one).
std::string_view ExtensionOf(std::string_view path)
{
    // Cutting the folders off first keeps a dot in a folder name from counting: "out.d/top" has no
    // extension, "out.d/top.GBR" gives "GBR". A name ending in a dot gives an empty one.
    const size_t slash = path.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

// A list entry as "gbr", ".gbr" or "*.gbr".
bool ListsExtension(const std::vector<std::string>& list, std::string_view ext)
{
    // A file without an extension matches nothing, even if a list holds an empty entry or a bare
    // "*.".
    if (ext.empty())
        return false;
    for (std::string_view e : list) {
        if (e.substr(0, 2) == "*.")
            e.remove_prefix(2);
        else if (e.substr(0, 1) == ".")
            e.remove_prefix(1);
        if (EqualNoCase(e, ext))
            return true;
    }
    return false;
}

template <class Format>
Format* FindByName(const std::vector<std::unique_ptr<Format>>& list, std::string_view name)
{
    for (const auto& f : list)
        if (EqualNoCase(f->Name(), name))
            return f.get();
    return nullptr;
}

// Asks each format for its extensions on every call, so a list that comes from settings is
// current. Matches keep registration order.
template <class Format>
std::vector<Format*> ForFile(const std::vector<std::unique_ptr<Format>>& list, std::string_view path)
{
    std::vector<Format*> found;
    const std::string_view ext = ExtensionOf(path);
    for (const auto& f : list)
        if (ListsExtension(f->Extensions(), ext))
            found.push_back(f.get());
    return found;
}

std::string Quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

void LogRegistryError(const std::string& text) { AddLogLine(text, LOG_ERROR); }

// A sniff that throws counts as No, so one faulty reader does not keep the others from being
// asked.
SniffResult SniffSafely(const IFormatReader& reader, const FileProbe& file)
{
    try {
        return reader.Sniff(file);
    } catch (...) {
        // A sniff has nothing to report to the user; a throwing one is a fault of the reader.
        TRELIS_LOG_ASSUME();
        return SniffResult::No;
    }
}

// Failed means the reader returned false and has reported why itself; Threw means an exception
// ended the read and was reported here. The open chain may go on after Failed but not after Threw.
enum class ReadOutcome { Read, Failed, Threw };

// Keeps an exception from the clean-up inside, so the caller can still return its outcome or
// rethrow the first exception. The optional is empty when creating the rollback itself threw,
// before the reader ran.
void RollBack(std::optional<CLayerRollback>& rollback)
{
    if (!rollback)
        return;
    try {
        rollback->Rollback();
    } catch (...) {
        ReportOperationException("clean-up of a failed read");
    }
}

ReadOutcome ReadGuarded(IFormatReader& reader, const FileProbe& file, CLayerTable& design)
{
    // Declared outside the try block so that the handlers can still reach it.
    std::optional<CLayerRollback> rollback;
    try {
        rollback.emplace(design);
        if (reader.Read(file, design))
            return ReadOutcome::Read;
        RollBack(rollback);
        return ReadOutcome::Failed;
    } catch (const CMacroErrorException&) {
        // This exception is the one kind passed on: the layers are cleaned up first, then it
        // leaves through OpenWithFirstMatch, ReadWith or Import, whose callers must expect it.
        RollBack(rollback);
        throw;
    } catch (...) {
        RollBack(rollback);
        const std::string operation = std::string(reader.Name()) + " read";
        ReportOperationException(operation.c_str());
        return ReadOutcome::Threw;
    }
}

}  // namespace

CFormatRegistry::CFormatRegistry() = default;
CFormatRegistry::~CFormatRegistry() = default;

// Refuses a null reader, an empty name and a name already taken in any case. Ownership passes in
// either way, so a refused reader is destroyed.
bool CFormatRegistry::AddReader(std::unique_ptr<IFormatReader> reader)
{
    if (!reader || reader->Name().empty() || FindReader(reader->Name()))
        return false;
    m_readers.push_back(std::move(reader));
    return true;
}

// Checked against the writers only, so a reader and a writer may share one name.
bool CFormatRegistry::AddWriter(std::unique_ptr<IFormatWriter> writer)
{
    if (!writer || writer->Name().empty() || FindWriter(writer->Name()))
        return false;
    m_writers.push_back(std::move(writer));
    return true;
}

// The registry keeps ownership. The pointer stays good when later registrations grow the vector,
// since the readers themselves do not move.
IFormatReader* CFormatRegistry::FindReader(std::string_view name) const { return FindByName(m_readers, name); }

IFormatWriter* CFormatRegistry::FindWriter(std::string_view name) const { return FindByName(m_writers, name); }

std::vector<IFormatReader*> CFormatRegistry::ReadersForFile(std::string_view path) const
{
    return ForFile(m_readers, path);
}

std::vector<IFormatWriter*> CFormatRegistry::WritersForFile(std::string_view path) const
{
    return ForFile(m_writers, path);
}

bool CFormatRegistry::Probe(const std::string& path, FileProbe& out, std::string* why)
{
    auto fail = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return false;
    };
    // Clears everything a caller may have set, including beforeFill, layer and options.
    out = FileProbe();
    out.path = path;
    if (path.empty())
        return fail("no file name");
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Tested before ec, so a missing path gets this wording whether or not an error code comes
    // with it.
    if (status.type() == std::filesystem::file_type::not_found)
        return fail("no such file or folder");
    if (ec)
        return fail(ec.message());
    if (std::filesystem::is_directory(status)) {
        // For a folder the head stays empty, so a sniff has only the path and this flag to go by.
        out.isFolder = true;
        return true;
    }
    // A pipe or a device could block or never end (also when the path changes after the check).
    bool notRegular = false;
    std::FILE* f = OpenRegularFile(path, &notRegular);
    if (!f)
        return fail(notRegular ? "not a regular file" : std::strerror(errno));
    // One byte more than the head may hold shows whether the file goes on. A file of 65536 bytes
    // gives got = 65536 and is not truncated; one of 65537 is, and its head is cut back to 65536.
    out.head.resize(FileProbe::kHeadBytes + 1);
    const size_t got = std::fread(out.head.data(), 1, out.head.size(), f);
    const bool error = std::ferror(f) != 0;
    std::fclose(f);
    if (error) {
        // Drops the partial data so that it cannot be taken for the file's head.
        out.head.clear();
        return fail("read error");
    }
    out.truncated = got > FileProbe::kHeadBytes;
    out.head.resize(got > FileProbe::kHeadBytes ? FileProbe::kHeadBytes : got);
    return true;
}

// Sniffs all design readers before any of them reads, then puts the Sure ones ahead of the Maybe
// ones, each group in registration order. With A Maybe, B Sure, C No and D Maybe the result is B,
// A, D.
std::vector<std::pair<IFormatReader*, SniffResult>> CFormatRegistry::Ranked(const FileProbe& file) const
{
    std::vector<std::pair<IFormatReader*, SniffResult>> sure, maybe;
    for (const auto& reader : m_readers) {
        if (reader->Kind() != ReadKind::Design)
            continue;
        const SniffResult sniff = SniffSafely(*reader, file);
        if (sniff == SniffResult::Sure)
            sure.emplace_back(reader.get(), sniff);
        else if (sniff == SniffResult::Maybe)
            maybe.emplace_back(reader.get(), sniff);
    }
    sure.insert(sure.end(), maybe.begin(), maybe.end());
    return sure;
}

std::vector<IFormatReader*> CFormatRegistry::Candidates(const FileProbe& file) const
{
    std::vector<IFormatReader*> readers;
    for (const auto& [reader, sniff] : Ranked(file))
        readers.push_back(reader);
    return readers;
}

// Tries the ranked readers until one succeeds or a failure settles the matter. On return,
// result.reader is the last one tried, and stays unset by this loop when none matched.
OpenResult CFormatRegistry::OpenWithFirstMatch(const std::string& path, CLayerTable& design, std::string_view refusal,
                                               std::function<void()> beforeFill) const
{
    OpenResult result;
    // Comes before the probe, so a registry holding only import readers reports NoFormats without
    // touching the file.
    if (std::none_of(m_readers.begin(), m_readers.end(),
                     [](const auto& reader) { return reader->Kind() == ReadKind::Design; })) {
        result.status = OpenStatus::NoFormats;
        result.message = "No file formats are installed; " + Quoted(path) + " was not opened.";
        LogRegistryError(result.message);
        return result;
    }
    FileProbe file;
    std::string why;
    if (!Probe(path, file, &why)) {
        result.status = OpenStatus::Unreadable;
        result.message = "Can't open " + Quoted(path) + ": " + why + ".";
        LogRegistryError(result.message);
        return result;
    }
    file.beforeFill = std::move(beforeFill);
    // Holds only if the loop finds no candidate; the first attempt replaces it with Opened or
    // Failed.
    result.status = OpenStatus::Refused;
    for (const auto& [reader, sniff] : Ranked(file)) {
        result.reader = reader;
        const ReadOutcome outcome = ReadGuarded(*reader, file, design);
        if (outcome == ReadOutcome::Read) {
            result.status = OpenStatus::Opened;
            return result;
        }
        result.status = OpenStatus::Failed;
        // A Maybe reader that returns false lets the next candidate try. If none is left, the
        // status stays Failed with no message here, as the reader has already reported.
        if (sniff == SniffResult::Sure || outcome == ReadOutcome::Threw)
            return result;
    }
    if (result.status == OpenStatus::Refused) {
        // The refusal text is put directly before the quoted path, so it must bring its own
        // trailing blank.
        result.message = std::string(refusal) + Quoted(path);
        LogRegistryError(result.message);
    }
    return result;
}

// Uses the given reader whatever its kind and without asking its sniff.
bool CFormatRegistry::ReadWith(IFormatReader& reader, const std::string& path, CLayerTable& design)
{
    FileProbe file;
    std::string why;
    if (!Probe(path, file, &why)) {
        LogRegistryError("Can't open " + Quoted(path) + ": " + why + ".");
        return false;
    }
    return ReadWith(reader, file, design);
}

// Failed and Threw both become false; by then either the reader or ReadGuarded has reported the
// cause.
bool CFormatRegistry::ReadWith(IFormatReader& reader, const FileProbe& file, CLayerTable& design)
{
    return ReadGuarded(reader, file, design) == ReadOutcome::Read;
}

bool CFormatRegistry::Import(std::string_view readerName, const FileProbe& request, CLayerTable& design,
                             OpenRefusal refusal) const
{
    IFormatReader* reader = FindReader(readerName);
    if (!reader) {
        LogRegistryError("Unknown import format " + Quoted(readerName) + ".");
        return false;
    }
    return ImportWith(*reader, request, design, refusal);
}

namespace {

// There, and neither a regular file nor a folder: a reader that opened it could block or never end.
bool IsSpecialFile(const std::string& path)
{
    // A path whose status cannot be read does not count as special, so ImportWith leaves it to the
    // reader.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status);
}

}  // namespace

// Takes the path, callback, layer, options and interactive flag from the request; head, isFolder
// and truncated come from a fresh probe, so the caller need not fill them.
bool CFormatRegistry::ImportWith(IFormatReader& reader, const FileProbe& request, CLayerTable& design,
                                 OpenRefusal refusal)
{
    FileProbe file;
    std::string why;
    if (!Probe(request.path, file, &why)) {
        if (refusal == OpenRefusal::Registry) {
            LogRegistryError("Can't open " + Quoted(request.path) + ": " + why + ".");
            return false;
        }
        // In the words the readers refuse such a file with.
        if (IsSpecialFile(request.path)) {
            LogRegistryError(FileRefusalMessage(request.path, FileRefusal::NotRegular));
            return false;
        }
        // With the refusal left to the reader, it still runs, given the path and an empty head, so
        // that its own attempt to open the file produces the message.
        file = FileProbe();
        file.path = request.path;
    }
    file.beforeFill = request.beforeFill;
    file.layer = request.layer;
    file.options = request.options;
    file.interactive = request.interactive;
    return ReadWith(reader, file, design);
}

bool CFormatRegistry::Export(std::string_view writerName, const CLayerTable& design, const WriteRequest& request) const
{
    IFormatWriter* writer = FindWriter(writerName);
    if (!writer) {
        LogRegistryError("Unknown export format " + Quoted(writerName) + ".");
        return false;
    }
    const std::string refused = "Cannot export " + Quoted(writer->Name()) + ": ";
    if (request.path.empty()) {
        LogRegistryError(refused + "no file name given.");
        return false;
    }
    // Every layer is checked before the writer starts, so a bad number produces no partial output.
    // Layer numbers count from 0 and the message from 1: a missing 3 is reported as layer 4.
    for (int n : request.layers)
        if (!design.IsValidLayer(n, false)) {
            LogRegistryError(refused + "no layer " + std::to_string(n + 1) + " in the design.");
            return false;
        }
    // Starts false so that an export cut short before the assignment is not taken as written.
    // Success needs both flags, since a writer can also finish normally and return false.
    bool written = false;
    const std::string operation = std::string(writer->Name()) + " export";
    const bool finished = RunWithStandardCatch(operation.c_str(), [&] { written = writer->Write(design, request); });
    return finished && written;
}

// The one shared registry, built empty on the first call. The language guards only that
// construction against concurrent callers; adding and looking up formats take no lock.
CFormatRegistry& FileFormats()
{
    static CFormatRegistry registry;
    return registry;
}
