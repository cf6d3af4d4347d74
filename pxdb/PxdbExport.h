#pragma once

// The board database is a shared library built with hidden visibility: what other libraries
// call is marked with PXDB_API. On ELF the same attribute serves the library and its users.
#define PXDB_API __attribute__((visibility("default")))
