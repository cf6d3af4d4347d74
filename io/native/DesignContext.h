// The design file context: what one read or write of a native design file works on. The target
// layer table (and its aperture list), the reader, the lock and read-only flag, the string table
// of the file being read, the net numbers of a save, the producer name, the source format and the
// flags that say where the design came from. The document keeps one for the current design;
// a block load, a merge or an import makes one of its own for the length of the operation.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/native/DesignLock.h"
#include "io/native/DesignReader.h"
#include "model/Dimensions.h"
#include "nc/millpath/MillPath.h"

class CApertureList;
class CDbPoly;
class CExternalNets;
class CLayer;
class CLayerTable;
class CPropertyList;

// Parts of a design file that no library reads yet, kept from the read for the next save: whole
// sections and header blocks (their lines as read) and the property records of layers.
struct CDesignKeptText {
    std::map<std::string, std::string> sections;  // by section name as written, e.g. "$Dimensions"
    std::vector<std::string> headerBlocks;  // top-level header blocks, in file order
    std::map<std::string, std::string> values;  // header keys whose target does not exist yet
    std::vector<std::string> unknownSections;  // sections no reader knows, in file order
    std::map<int, std::unique_ptr<CPropertyList>> layerProperties;  // by layer index
};

// Source-format codes of the header's SourceFormat key.
enum SourceFormat : int {
    kSourceNone = 0,
    kSourceGenCad = 1,
    kSourceGenCam = 2,
    kSourcePadsAscii = 3,
    kSourceOdb = 4,
    kSourceOdbX = 5,
    kSourceIpc2581 = 6,
};
// Case ignored; an unknown name gives kSourceNone.
int SourceFormatFromName(std::string_view name);
// "N/A" for an unknown code.
const char* SourceFormatName(int code);

// The producer name keeps at most this many characters.
inline constexpr std::size_t kProducerNameMax = 79;

// Entries 1-8 of every string table: the reserved property names.
inline constexpr int kReservedStringCount = 8;
const char* ReservedStringName(int entry);  // 1-8; null outside
// With this many nets or more, the string table holds the reserved names only.
inline constexpr std::size_t kMaxTableNets = 10000;

class CDesignFileContext {
public:
    // No table: the current design's (GetLayerTable()), which the context never frees. A table
    // given is not owned either; its maker frees it.
    explicit CDesignFileContext(CLayerTable* table = nullptr);
    ~CDesignFileContext();
    CDesignFileContext(const CDesignFileContext&) = delete;
    CDesignFileContext& operator=(const CDesignFileContext&) = delete;

    CLayerTable& Table() const { return *m_table; }
    // The context owns the table from now on (it must be the one it works on) and frees it with
    // itself; likewise an aperture list of its own.
    void AdoptTable(std::unique_ptr<CLayerTable> table);
    void AdoptApertures(std::unique_ptr<CApertureList> list);
    CApertureList* Apertures() const;

    // The current reader: the one a partial read or a block load set, else the main reader.
    CDesignReader& GetReader() { return m_current ? *m_current : m_reader; }
    void SetCurrentReader(CDesignReader* reader) { m_current = reader; }
    CDesignReader& MainReader() { return m_reader; }

    unsigned GetFileVersionMajor() const;
    unsigned GetFileVersionMinor() const;

    void SetProducerName(std::string_view text);
    const std::string& ProducerName() const { return m_producer; }

    // True when any of the five import-source flags is set.
    bool IsImported() const { return odbImport || odbxImport || padsImport || ipc2581Import || gencadImport; }
    // The rules that name only these three flags (aperture record forms, NC-layer polygons).
    bool IsOdbOrGenCadImport() const { return odbImport || odbxImport || gencadImport; }

    // --- the lock (lock files on: the environment's UsingLockFiles)
    bool AcquireLock(std::string_view designPath, std::string& message);
    void ReleaseLock(bool log);
    bool IsLockHeld() const;
    CDesignLock& Lock() { return m_lock; }

    // What this design keeps of parts no library reads (made on first use).
    CDesignKeptText& Kept();
    // The property records of a layer (index from 0).
    CPropertyList& LayerProperties(int index);

    // --- the string table of the file being read (entry n is element n - 1)
    std::vector<std::string> strings;
    bool hasStringTable = false;
    // Text of entry n (1-based); null outside the entries read.
    const std::string* StringEntry(long n) const;
    // --- the net numbers of a save: net -> string-table entry (9 and up)
    std::unordered_map<uint64_t, int> netNumbers;

    int sourceFormat = kSourceNone;
    // The set of panel image files an import left waiting for this design's first save (0: none).
    unsigned panelImageSet = 0;
    bool readOnly = false;
    // The design file as read when it ended before its sections closed: what it lacked is not in
    // the design, so a save over that file must ask first (empty when it read whole).
    std::string readWithLossesPath;
    bool cameFromCam350 = false;
    bool odbImport = false;
    bool odbxImport = false;
    bool padsImport = false;
    bool ipc2581Import = false;
    bool gencadImport = false;
    bool brindlexSave = false;
    bool importer = false;  // the Program key named an importer
    bool busy = false;  // a block load is running
    // --- a merge or paste of another design into this one
    std::string operation;  // "Merge Design" or "Paste Design"
    bool paste = false;
    int mergeCenterX = 0, mergeCenterY = 0;  // the centre of the incoming design's extents
    // While set, the file version is this table's (the header of the file being merged).
    const CLayerTable* versionSource = nullptr;
    std::string created;  // the Created key of the file read
    std::vector<int> headerLayers;  // the layers the header's Layer blocks name, by index
    std::string path;  // the design's file (the lock follows it)
    std::string lockMessage;  // what taking the lock said
    // The rout records of the header's Mill block (paths of earlier files).
    CRoutRecords routRecords;
    // Each item record of the layer data read, in file order (none for a record that made no
    // item): the dimensions of the file name their items by this order.
    std::vector<tagITEMREF> readItems;
    CDbPoly* pendingPolygon = nullptr;
    CLayer* pendingPolygonLayer = nullptr;
    // D-codes already reported as not drawable in this read.
    std::vector<bool> drawWarned = std::vector<bool>(30000, false);
    // The external nets of a design block (its $ExternalNetData or $PhyNetData), for the caller
    // of the block load; the design's own external nets are not touched.
    std::unique_ptr<CExternalNets> blockExternalNets;

private:
    // Freed after everything above that may refer to them.
    std::unique_ptr<CApertureList> m_ownedApertures;
    std::unique_ptr<CLayerTable> m_ownedTable;
    CLayerTable* m_table;
    CDesignReader m_reader;
    CDesignReader* m_current = nullptr;
    CDesignLock m_lock;
    std::string m_producer = "Pradelix";
};
