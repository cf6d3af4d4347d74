#pragma once
// The IPC-2581 stack-up and requirement-set imports: only the build-up part of a file goes into the
// open design (its stack-up, the stack-up's layers and layer sets, its requirement sets), and the
// hand-over of an imported design's stack-up and requirement sets to the design.
#include <memory>
#include <string>
#include <vector>

#include "core/TList.h"
#include "io/FormatReader.h"
#include "io/ipc2581/read/Ipc2581Import.h"

class CLayerTable;

namespace pxdb {
class CPcbDomain;
class CReqSet;
class CStackup;
}  // namespace pxdb

inline constexpr const char* kNoRoomInLayerTable = "Not enough room in layer table.";

class CImport2581Stackup : public CImportOffspring {
public:
    explicit CImport2581Stackup(std::string path);
    // The reader's stack-up into the design: it replaces the design's, its layers join the layer
    // table at its top and its layer sets the table's sets. Opens no design.
    bool Execute() override;

protected:
    bool ParseODBJob(TList<pxdb::CPcbDomain*>& domains) override;
    // The physical-net data and the domains freed; the stack-up and specs stay with the design.
    virtual void DiscardDomains(TList<pxdb::CPcbDomain*>& domains);
};

class CImport2581Specs : public CImport2581Stackup {
public:
    // The requirement sets read go into the list, which owns them afterwards.
    CImport2581Specs(std::string path, TList<pxdb::CReqSet*>& reqSets);
    bool Execute() override;

protected:
    bool ParseODBJob(TList<pxdb::CPcbDomain*>& domains) override;

private:
    TList<pxdb::CReqSet*>* m_target;
};

// Command 1856 and the macro's IMPORTSTACKUP (with its file): without a path the file dialog
// (Cancel: false). The warning box when it failed.
bool ImportIpc2581Stackup(const std::string* path);
// The same of a chosen file: the status, the import, the warning box when it failed.
bool ReadIpc2581Stackup(const std::string& file);
// The reader "IPC-2581 Stackup" (kind Stackup): the build-up part of a file into the current
// design, as ReadIpc2581Stackup.
std::unique_ptr<IFormatReader> MakeIpc2581StackupFormatReader();
// The requirement sets of a file into the list (the navigator's stack-up tree merges them).
bool ImportIpc2581Specs(TList<pxdb::CReqSet*>& reqSets, const std::string* path);

// The domain's single layers but those named "...Profile...", in domain order.
std::vector<int> StackupLayerNumbers(pxdb::CPcbDomain& domain);
// Whether the table has, or can grow to, n free slots at its top once its used layers move below.
bool MakeRoomForStackupLayers(CLayerTable& table, int n);
// The used layers among the first n slots moved below, then one layer per stack-up layer of the
// domain in the freed slots (name, type, colours, side, polarity, requirement-set references).
// False with kNoRoomInLayerTable logged when the table has no room (nothing changed then).
// `placed` gets the table index of each domain layer number placed.
bool AddStackupLayers(CLayerTable& table, pxdb::CPcbDomain& domain, std::vector<int>* placed = nullptr);
// Each layer set of the domain with members becomes (or fills) the table's drill layer set of
// its name; `placed` maps domain layer numbers to table indexes (null: number less one).
void AddStackupLayerSets(CLayerTable& table, pxdb::CPcbDomain& domain, const std::vector<int>* placed = nullptr);
// The "SpecRef" properties of the table's layers attach the named requirement sets of the design
// to the stack-up layers of the layer's name; every requirement set the stack-up refers to joins
// the design's list; the navigator's stack-up tree is refreshed.
void ResolveSpecRefs(CLayerTable& table);
// An imported design gets the stack-up and requirement sets (the previous ones deleted), then
// ResolveSpecRefs; both arguments are emptied.
void HandSpecsToDesign(CLayerTable& table, std::unique_ptr<pxdb::CStackup>& stackup,
                       std::vector<pxdb::CReqSet*>& reqSets);
