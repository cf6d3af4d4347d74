#pragma once
// Padstacks from pad features: one symbol instance per layer of a pin or via, stacked into a
// padstack; identical instances and stacks shared when the job asks for it.
#include <memory>
#include <vector>

#include "core/CoreBase.h"
#include "core/StringTable.h"
#include "core/TPt.h"

namespace pxdb {
class CAperture;
class CNamedEntity;
class CPadStack;
}  // namespace pxdb

namespace quenby {

class COdbComp;

// Counter-clockwise by thousandths of a degree; quarter turns exact, other angles truncated.
TPt<int> RotatePoint(const TPt<int>& p, int a);
// A point of a component's frame on the board, and back (top: the side of the component).
TPt<int> ComponentToBoard(TPt<int> p, const COdbComp& c, bool top);
TPt<int> BoardToComponent(TPt<int> p, const COdbComp& c, bool top);

class CSymbolInstance : public CoreBase {
public:
    ~CSymbolInstance() override;
    const char* GetClassName() const override { return "CSymbolInstance"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    pxdb::CAperture* aperture = nullptr;
    int layer = 0;
    // The copy of the aperture's graphic, or a hole holding it; owned until a padstack holds it.
    pxdb::CNamedEntity* entity = nullptr;
    pxdb::CNamedEntity* copy = nullptr;
    bool inDomain = false;
    int tool = -1;
    unsigned rotation : 30 = 0;
    unsigned mirror : 1 = 0;
};

class COdbSymbolStack : public CoreBase {
public:
    const char* GetClassName() const override { return "COdbSymbolStack"; }
    std::size_t SizeOf() const override { return sizeof(*this); }
    // One per EDA layer; not owned (the step's list owns the instances).
    std::vector<CSymbolInstance*> entries;
    pxdb::CPadStack* padstack = nullptr;
};

// The step's instances and stacks, owned.
struct OdbBuildLists {
    std::vector<std::unique_ptr<CSymbolInstance>> instances;
    std::vector<std::unique_ptr<COdbSymbolStack>> stacks;
};

}  // namespace quenby
