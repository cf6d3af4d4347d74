#pragma once
// Symbols of the polygon library (zandro) that other binaries may use.
#define ZANDRO_API __attribute__((visibility("default")))
// A per-thread variable of the library, reached without a call into the dynamic loader: the
// library is always loaded with the program, never opened later.
#define ZANDRO_THREAD_LOCAL thread_local __attribute__((tls_model("initial-exec")))
