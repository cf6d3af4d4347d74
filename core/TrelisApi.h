#pragma once
// Symbols of the core library (trelis) that other binaries may use.
// Every shared library builds with hidden visibility and exports its interface explicitly.
#define TRELIS_API __attribute__((visibility("default")))
