#pragma once
// Numbers of the ODB++ job files, written without regard to the locale: inches with six
// decimals, symbol sizes in mils with three.
#include <cstdint>
#include <string>

std::string OdbFixed(double value, int decimals);
// Database units as inches with six decimals.
std::string OdbInch(int64_t units);
// Database units as mils with three decimals.
std::string OdbMils3(int64_t units);
