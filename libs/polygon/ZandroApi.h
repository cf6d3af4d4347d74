#pragma once
// Symbols of the polygon library (zandro) that other binaries may use.
#define ZANDRO_API __attribute__((visibility("default")))
