#pragma once
// Symbols: standard symbols whose names carry their sizes, user symbols read from the job's
// own features files, and the placeholder for a symbol that cannot be read.
#include <string>

#include "core/StringTable.h"
#include "libs/odb/Quenby.h"

namespace pxdb {
class CAperture;
}

namespace quenby {

class COdbManager;
class COdbFeatureParser;

// The grammar's symbol types (1 round ... 31 null); 0 none.
enum StandardSymbol : int { SS_NONE = 0 };

struct SymbolExpression {
    std::string name;
    int type = 0;
    int count = 0;
    double params[10] = {};  // from 1
    bool metric = false;
};

// Reads the name (and units word) after a "$n" word and returns the job's symbol of that name,
// built on first use; null without a name.
pxdb::CAperture* CreateSymbol(COdbFeatureParser& parser);
// Fills type, count and parameters when the name matches the grammar.
bool MatchStandardSymbol(SymbolExpression& expr);
bool BuildStandardSymbol(COdbFeatureParser& parser, const SymbolExpression& expr, pxdb::CAperture* aperture);
pxdb::CAperture* LoadUserSymbol(COdbManager& manager, STRID name);
pxdb::CAperture* MakePlaceholderSymbol(COdbManager& manager, STRID name);
// A round symbol of a diameter (database units), registered with the job.
pxdb::CAperture* MakeRoundSymbol(COdbManager& manager, STRID name, int diameter);

// The callbacks the front end set (null when none).
OdbCreateGraphicCallback GetCreateGraphicCallback();
OdbPolyOrderCallback GetPolyOrderCallback();

}  // namespace quenby
