// The registry of file formats: the readers in the order the open chain tries them (the Design
// readers; the others are found by name), and the
// writers in the order the export commands list them. The program's registry (FileFormats) is
// wiring: the composition root fills it once at start-up and nothing resets it; it is read,
// never changed, while the program runs, and it takes no lock. Tests make registries of their
// own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/FormatReader.h"
#include "io/FormatWriter.h"

class CLayerTable;

// Who tells the user that a file cannot be opened when an import probes it: the registry (its
// "Can't open ..." line), or the format, which has always said so in its own words (a box, a log
// line) and then gets a missing or unreadable path unprobed. A device or a pipe is refused by the
// registry either way (in the readers' words then: "Can't open <path>"): no reader may open one.
enum class OpenRefusal { Registry, Reader };

enum class OpenStatus {
    Opened,  // a reader read the file
    Failed,  // a reader took the file and did not read it (it reported why)
    Refused,  // no reader recognised the file
    Unreadable,  // the file could not be opened
    NoFormats,  // no readers are registered
};

struct OpenResult {
    OpenStatus status = OpenStatus::NoFormats;
    IFormatReader* reader = nullptr;  // the reader that read the file or failed last
    // What the registry itself logged (Refused, Unreadable, NoFormats); the caller shows it when
    // the user should see it. Empty when a reader reported.
    std::string message;

    explicit operator bool() const { return status == OpenStatus::Opened; }
};

class CFormatRegistry {
public:
    // The refusal when no reader recognises a file; the path follows in double quotes.
    static constexpr std::string_view kDefaultRefusal = "Not a recognised file format: ";

    CFormatRegistry();
    ~CFormatRegistry();
    CFormatRegistry(const CFormatRegistry&) = delete;
    CFormatRegistry& operator=(const CFormatRegistry&) = delete;

    // Appends to the open chain / the export list. False (and nothing added) for a null
    // format, an empty name or a name already registered (case ignored).
    bool AddReader(std::unique_ptr<IFormatReader> reader);
    bool AddWriter(std::unique_ptr<IFormatWriter> writer);

    const std::vector<std::unique_ptr<IFormatReader>>& Readers() const { return m_readers; }
    const std::vector<std::unique_ptr<IFormatWriter>>& Writers() const { return m_writers; }

    // By name, case ignored; null when none.
    IFormatReader* FindReader(std::string_view name) const;
    IFormatWriter* FindWriter(std::string_view name) const;
    // The formats that list a path's extension (case ignored), in registry order; empty for a
    // path without an extension or an extension no format lists.
    std::vector<IFormatReader*> ReadersForFile(std::string_view path) const;
    std::vector<IFormatWriter*> WritersForFile(std::string_view path) const;

    // The readers that take the file, in the order the open chain tries them: those sure of it
    // first, then those that may read it, each group in registry order (a PADS banner is certain,
    // a Gerber reader's guess from D and X/Y words in the same text is not).
    std::vector<IFormatReader*> Candidates(const FileProbe& file) const;

    // The open chain: the candidates in turn read the file. A read that succeeds ends the chain; so does a failed read
    // of a Sure reader and any exception (a macro error is passed on after the rollback). A Maybe reader's failed read
    // passes the file on. The design's free layers are rolled back after each failed read
    // (io/LayerRollback.h). When no reader recognises the file, refusal followed by the quoted
    // path is logged as an error.
    // beforeFill goes to the readers with the probe (FileProbe::beforeFill).
    OpenResult OpenWithFirstMatch(const std::string& path, CLayerTable& design,
                                  std::string_view refusal = kDefaultRefusal,
                                  std::function<void()> beforeFill = {}) const;
    // One reader, chosen by the caller (an import command), with the same catch and rollback.
    // True when read.
    static bool ReadWith(IFormatReader& reader, const std::string& path, CLayerTable& design);
    static bool ReadWith(IFormatReader& reader, const FileProbe& file, CLayerTable& design);

    // Reads with the named reader (any kind), with the same catch and rollback as ReadWith: the
    // request's path is probed (a folder, or a regular file's first bytes), its layer, options and
    // interactive flag go to the reader. An unknown reader or a path that cannot be probed is
    // refused and logged. True when read.
    bool Import(std::string_view readerName, const FileProbe& request, CLayerTable& design,
                OpenRefusal refusal = OpenRefusal::Registry) const;
    // The same with a reader the caller holds.
    static bool ImportWith(IFormatReader& reader, const FileProbe& request, CLayerTable& design,
                           OpenRefusal refusal = OpenRefusal::Registry);

    // Writes with the named writer under the standard catch. An unknown writer or a layer number
    // that is not a fixed layer of the design is refused and logged before anything is written.
    bool Export(std::string_view writerName, const CLayerTable& design, const WriteRequest& request) const;

    // The probe of a path: a folder, or a regular file's first bytes. False, with the reason in
    // *why, for anything else (a missing path, a device, a file it cannot read); logs nothing.
    static bool Probe(const std::string& path, FileProbe& out, std::string* why = nullptr);

private:
    std::vector<std::pair<IFormatReader*, SniffResult>> Ranked(const FileProbe& file) const;
    std::vector<std::unique_ptr<IFormatReader>> m_readers;
    std::vector<std::unique_ptr<IFormatWriter>> m_writers;
};

// The program's registry, filled by the composition root.
CFormatRegistry& FileFormats();
