#pragma once
// The IPC-2581 reader library (mivvet) is built with hidden visibility: only what is marked here
// is seen by the programs that load it.
#define MIVVET_API __attribute__((visibility("default")))
