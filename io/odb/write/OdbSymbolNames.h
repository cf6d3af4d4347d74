#pragma once
// Symbol names of the ODB++ job: the standard symbol an aperture stands for, or the user symbol
// ("usersymb-<n>") that carries its outline. The ODB++(X) writer names its symbols the same way.
#include <cstdint>
#include <string>

class CAperture;

// The corner digits of a rectangle's rounded or chamfered corners: "1" (flag 8, top right),
// "2" (flag 2, top left), "3" (flag 1, bottom left), "4" (flag 4, bottom right), as set.
std::string OdbCornerList(uint32_t flags);
// The aperture has a standard symbol (a rotated one is still written as a user symbol).
bool HasStandardOdbSymbol(const CAperture* aperture);
// The symbol name of the D-code's aperture; user symbols are numbered dcode + offset. A missing
// aperture is "default".
std::string OdbSymbolName(const CAperture* aperture, int dcode, int offset);
// The aperture is written as a user symbol: no standard symbol, or rotated.
bool NeedsOdbUserSymbol(const CAperture* aperture);
