// IPC-D-356, -356A and -356B netlist import into the design's external nets.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TPt.h"
#include "io/FormatOptions.h"
#include "io/FormatReader.h"
#include "netlist/ipc356/IpcRecords.h"

class CExternalNets;
class CExternalNetPt;
class CExternalNetPoly;
class CLayer;
class CLayerTable;

enum class Ipc356Variant { None, A, B };

// The variant that reads the text: the first decisive record or "P  VER" line, else 356A.
Ipc356Variant DetectIpc356Variant(std::string_view text);

// The parsed fields of one feature record.
struct CIPCFeatureData {
    std::string net;
    TPt<int> location;
    bool located = false;  // the record gave the location
    int accessLayer = 0;
    int width = 0, height = 0;
    int rotation = 0;
    int shape = 0;
    int corner = 0;
    // The point's exposure (1 EXPOSED .. 4 COVERED) from the record's mask code; 0 when it gives none.
    int exposure = 0;
    std::string reference, pin;
};

struct CIPCName {
    std::string alias, name;
};

// The result of a read, for the caller that installs it.
struct Ipc356ReadResult {
    std::unique_ptr<CExternalNets> nets;
    int errors = 0;
    int unusedPins = 0;
    int notConnected = 0;  // "N/C" records without a component pin, dropped
    std::string errorFile;  // the path, when an error was written
    // The text ended before its end record (999): cut short. The lines it had.
    bool endedEarly = false;
    int lines = 0;
};

// "N/C" (any case): the net name of a feature that belongs to no net.
bool IsIpcNotConnected(std::string_view net);

// Reads the text as one variant into a new set built aside (the design's set is not touched).
// Throws the user-abort exception when the layer mapping question is answered No.
class CIPC356Import {
public:
    CIPC356Import(CLayerTable& table, std::string path);
    virtual ~CIPC356Import();
    CIPC356Import(const CIPC356Import&) = delete;
    CIPC356Import& operator=(const CIPC356Import&) = delete;

    Ipc356ReadResult ReadText(std::string_view text);
    const Ipc356Units& Units() const { return m_units; }

protected:
    virtual void ReadUnits(std::string_view line) = 0;
    virtual void ReadRecord(std::string_view line, int code) = 0;
    // Index (from 0) where a conductor's path starts.
    virtual std::size_t PathStart(std::string_view line) const = 0;
    virtual void ReadPadSize(std::string_view line, CIPCFeatureData& f) = 0;
    virtual void EndOfFile() {}

    // Shared record handling.
    CIPCFeatureData ReadFeature(std::string_view line, int code, bool convertBlank);
    std::string NetName(std::string_view line, int code, bool convertBlank);
    CExternalNetPt* MakePoint(const CIPCFeatureData& f, int layerNumber);
    void ReadAccess(std::string_view line, bool variantB);
    // "M" in column 32 marks the record's point a mid point of its net (the second access flag).
    static void MarkMidPoint(std::string_view line, CExternalNetPt* pt);
    void CompleteConductor();
    void WriteError(const std::string& text);
    // A record of the net "N/C" makes no point: it is written as an error and counted, and the
    // records that refer to the point before it find none. Its pad, on the access layer given
    // (0 through, below 0 none), is kept as a not-connected pad. True when the record was one.
    bool DropNotConnected(const CIPCFeatureData& f, int layerNumber);
    void KeepNotConnectedPad(const CIPCFeatureData& f, int layerNumber);
    void ApplyRotationRule(CIPCFeatureData& f, bool keep180) const;

    CLayerTable& m_table;
    std::string m_path;
    std::unique_ptr<CExternalNets> m_nets;
    CExternalNetPt* m_current = nullptr;
    std::string m_conductor;
    int m_conductorLine = 0;  // the line of its 378 record
    std::string_view m_line;
    int m_lineNumber = 0;
    int m_errors = 0;
    int m_unusedPins = 0;
    int m_notConnected = 0;
    bool m_endSeen = false;  // the end record (999)
    int m_highestAccess = 0;
    Ipc356Units m_units;  // each file starts imperial, degrees
    std::vector<CIPCName> m_aliases;

private:
    void ReadComment(std::string_view line);
    void ReadParameter(std::string_view line);
    void ScanAccessLayers(std::string_view text);
    void ApplyAliases();
    int m_errorFd = -1;
    bool m_errorFileFailed = false;
    std::string m_errorPath;
};

class CIPC356AImport : public CIPC356Import {
public:
    using CIPC356Import::CIPC356Import;

protected:
    void ReadUnits(std::string_view line) override { ReadIpcUnits356A(line, m_units); }
    void ReadRecord(std::string_view line, int code) override;
    std::size_t PathStart(std::string_view line) const override;
    void ReadPadSize(std::string_view line, CIPCFeatureData& f) override;
    void EndOfFile() override;

private:
    void ReadVia(std::string_view line);
    void ResolveVia();
    bool m_viaPending = false;
    std::vector<CExternalNetPt*> m_viaPoints;
    std::vector<CIPCFeatureData> m_viaPads;
};

class CIPC356BImport : public CIPC356Import {
public:
    using CIPC356Import::CIPC356Import;

protected:
    void ReadUnits(std::string_view line) override { ReadIpcUnits356B(line, m_units); }
    void ReadRecord(std::string_view line, int code) override;
    std::size_t PathStart(std::string_view) const override { return 29; }
    void ReadPadSize(std::string_view line, CIPCFeatureData& f) override;
    void EndOfFile() override;

private:
    void ClosePolygon();
    void PolygonPoints(std::string_view text);
    void SpanPoints(std::string_view line, int code);
    CExternalNetPoly* m_poly = nullptr;
    // A polygon of "N/C" was dropped: its continuation and void records go with it.
    bool m_polyDropped = false;
    int m_void = -1;
    bool m_arcPending = false;
    TPt<int> m_arcPoint;
};

// What an import did, for a caller that must tell a run that imported nothing.
struct Ipc356ImportOutcome {
    bool replaced = false;  // the design's external nets were replaced
    int nets = 0;  // the number of nets they hold
    bool cutShort = false;  // the file ended before its end record (logged): read with losses
};

// The whole import of the design's external nets from a file: reads it, and only when the read
// ended replaces the design's external nets and writes them onto the External Net layer.
// Interactive imports show their closing messages and the "Can't open" warning; a macro's import
// only logs them. The variant read; None when the file could not be opened.
Ipc356Variant ImportIPC356(CLayerTable& table, const std::string& path, bool interactive,
                           Ipc356ImportOutcome* outcome = nullptr);

// The reader "IPC-D-356" of the design's external nets (the import above). Its options say whether
// the keyword merges (a merge reads as an import: the file's nets replace the design's) and bring
// back what the import did; a read counts as done when the design's nets were replaced.
class CIpc356ImportOptions final : public CFormatOptions {
public:
    bool merge = false;
    mutable Ipc356Variant variant = Ipc356Variant::None;
    mutable Ipc356ImportOutcome outcome;
};
std::unique_ptr<IFormatReader> MakeIpc356FormatReader();

// The name of the file that collects the record errors of an import.
constexpr const char* kIpcImportErrorFile = "IPCImportErrors.txt";
