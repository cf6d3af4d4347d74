#pragma once
// The ODB++ reader library (quenby) is built with hidden visibility: only what is marked here is
// seen by the programs that load it.
#define QUENBY_API __attribute__((visibility("default")))
