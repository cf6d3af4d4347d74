#pragma once
// ODB++ symbol names of D-codes as the ODB++(X) features and symbol list use them: a standard
// symbol for round, square, rectangle and oblong apertures without rotation, "usersymb-<D-code>"
// for every other aperture (its shape is then written into the symbol list from its graphic).
#include <string>

class CApertureList;

bool OdbxHasStandardSymbol(int dcode, const CApertureList* list);
std::string OdbxSymbolName(int dcode, const CApertureList* list);
// "%s%s%s%s" of "1" (flag 8), "2" (flag 2), "3" (flag 1), "4" (flag 4).
std::string OdbxCornerList(unsigned flags);
