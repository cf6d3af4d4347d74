#pragma once
// Symbol names of D-codes in the ODB++(X) features and symbol list: the ODB++ job's names
// (standard symbols, "usersymb-<D-code>" for the rest), without a user-symbol offset.
#include <string>

class CApertureList;

// A D-code without an aperture is "usersymb-<D-code>" too: the symbol list defines it as an
// empty symbol, so every feature's symbol stays defined.
std::string OdbxSymbolName(int dcode, const CApertureList* list);
