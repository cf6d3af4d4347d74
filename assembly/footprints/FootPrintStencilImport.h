// The footprint library's side of a stencil information file import: its match rules become
// footprints (or new devices of equal footprints) that carry the rule's shape on every pin.
#pragma once

#include <string>

#include "stencil/StencilShapeSet.h"

class CFootPrintLibrary;
class CStencilFile;

// What a conversion made and passed over.
struct tagMATCHCONVERSION {
    int footprints = 0;  // added to the library
    int devices = 0;  // added to equal footprints
    int empty = 0;  // rules without items, passed over
    int unnamed = 0;  // rules naming no shape of the file: footprints without a shape
};

// Every rule of the file that has items, in file order, as a footprint of the library using the
// rule's shape (renamed by the merge when it was) in the named set.
tagMATCHCONVERSION ConvertMatchCriteriaToFootPrints(CFootPrintLibrary& library, const CStencilFile& file,
                                                    const std::string& setName, const StencilNameMaps& renames);

// The import port of the stencil library, answered for the current design's footprint library.
// A name conflict takes the remembered choice, as long as no dialog asks it.
class CFootPrintStencilImport final : public IStencilImportPort {
public:
    bool AskNameConflict(const std::string& originalName, const std::string& proposedName,
                         tagSHAPESETCONFLICT& answer) override;
    void ConvertMatchCriteria(const CStencilFile& file, const std::string& setName,
                              const StencilNameMaps& renames) override;
};
