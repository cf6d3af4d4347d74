#pragma once
// Named sets of stencil shapes: the openings the footprint library assigns pin by pin. A set
// travels as a "$StencilShapeSet" entry, inside the "$StencilShapeSets" section of the footprint
// library and design files, or alone in a shape-set file (.shp).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringTable.h"
#include "stencil/StencilShape.h"
#include "stencil/StencilText.h"

class CApLineSource;
class CStencilFile;
class CStencilShapeSet;

using StencilShapeSets = std::vector<std::unique_ptr<CStencilShapeSet>>;

struct tagNameMap {
    STRID oldName = 0;
    STRID newName = 0;
};
using StencilNameMaps = std::vector<tagNameMap>;

class CStencilShapeSet {
public:
    // Named "StencilShapeSet_" and the first free number among the sets.
    explicit CStencilShapeSet(const StencilShapeSets& sets);
    explicit CStencilShapeSet(std::string name);
    CStencilShapeSet(const CStencilFile& file, std::string name);
    CStencilShapeSet(const CStencilShapeSet&) = delete;
    CStencilShapeSet& operator=(const CStencilShapeSet& src);

    CStencilShape* FindShape(STRID shapeName) const;
    CStencilShape* FindOrAddShape(const CStencilShape& shape, bool add);
    bool AddOrUpdateShape(const CStencilShape& shape, bool add);
    std::string MakeUniqueShapeName(const std::string& base, bool numbered) const;
    // Mode 0 overwrites, 1 keeps the existing shape, 2 adds the new one under a numbered name.
    void Merge(const CStencilShapeSet& source, int mode, StencilNameMaps& renames);
    void SortShapes();
    void BeginRename();
    void ApplyRename();
    void ClearDeletionMarks();
    void ClearMark1();
    void ClearMark2();
    void ClearUsedMarks();
    void DeleteMarkedShapes();
    void DeleteShapes() { shapes.clear(); }
    bool MarkUsedCustomApertures(bool clearFirst) const;

    std::string Write(const std::string& prefix, bool header, bool customs) const;
    // The body of one entry up to its "$End"; renames maps custom definitions read on the way.
    bool Read(CApLineSource& src, StencilRenames& renames, bool skipUnknown);

    std::string name;
    std::uint8_t mark1 = 0;
    std::uint8_t mark2 = 0;
    std::uint8_t deleteMark = 0;
    std::uint8_t usedMark = 0;
    STRID pendingName = 0;
    std::vector<std::unique_ptr<CStencilShape>> shapes;
};

CStencilShapeSet* FindShapeSet(const StencilShapeSets& sets, STRID name);
std::string MakeUniqueShapeSetName(const StencilShapeSets& sets, const std::string& base, bool numbered);
void DeleteShapeSets(StencilShapeSets& sets);
void CopyShapeSets(StencilShapeSets& target, const StencilShapeSets& source);
bool ReplaceOrAddShapeSet(StencilShapeSets& sets, const CStencilShapeSet& set, bool add);
void ClearShapeSetDeletionMarks(StencilShapeSets& sets);
void ClearShapeSetMark1(StencilShapeSets& sets);
void ClearShapeSetMark2(StencilShapeSets& sets);
void DeleteMarkedShapeSets(StencilShapeSets& sets);
void BeginShapeSetRenames(StencilShapeSets& sets);
void ApplyShapeSetRenames(StencilShapeSets& sets);
bool MarkShapeSetsCustomApertures(const StencilShapeSets& sets);
std::string WriteShapeSetsCustomApertures(const StencilShapeSets& sets);
std::string WriteShapeSets(const StencilShapeSets& sets, const std::string& prefix, bool header, bool customs);
// After the "$StencilShapeSets" line, up to its "$End".
bool ReadShapeSets(StencilShapeSets& sets, CApLineSource& src, StencilRenames& renames, bool skipUnknown);
// A shape-set file, or else a stencil information file named after its file.
bool LoadShapeSetFile(StencilShapeSets& sets, const std::string& path, bool merge, int mergeMode);
// What an import asks of the footprint library and the shape-set dialogs. Until they install
// theirs, a name conflict takes the remembered choice and no criteria become footprints.
struct tagSHAPESETCONFLICT {
    enum Action { Cancel = 0, Replace = 1, Rename = 2, Merge = 3 };
    int action = Replace;
    int mergeMode = 0;  // 0 overwrite, 1 ignore new rule, 2 numeric suffix
    std::string newName;
};
class IStencilImportPort {
public:
    virtual ~IStencilImportPort() = default;
    // "Stencil Shape Set Name Conflict": false when the user cancels.
    virtual bool AskNameConflict(const std::string& originalName, const std::string& proposedName,
                                 tagSHAPESETCONFLICT& answer) = 0;
    // The match criteria of the file as footprints using the shapes of the named set; renames
    // hold the shape names a merge changed.
    virtual void ConvertMatchCriteria(const CStencilFile& file, const std::string& setName,
                                      const StencilNameMaps& renames) = 0;
};
void SetStencilImportPort(IStencilImportPort* port);
IStencilImportPort& StencilImportPort();
// The conflict dialog's choices, kept for the run (a session value); Replace and Overwrite first.
tagSHAPESETCONFLICT& RememberedShapeSetConflict();

// How an import took its file in: the conflict's answer (Replace for a set that was new), its
// merge rule, and whether the file's match rules went to the footprint library.
struct tagSHAPESETIMPORT {
    bool conflict = false;
    int action = tagSHAPESETCONFLICT::Replace;
    int mergeMode = 0;
    bool rulesConverted = false;
};
// Loads a shape-set file or a stencil information file (the default one for an empty path) as a
// set of the list, resolving a name conflict; the set to show, or null. The outcome, when asked
// for, says how.
CStencilShapeSet* ImportStencilFile(StencilShapeSets& sets, const std::string& path,
                                    tagSHAPESETIMPORT* outcome = nullptr);
// The named set as a shape-set file, written whole or not at all.
bool ExportShapeSet(const StencilShapeSets& sets, const std::string& path, const std::string& setName);
