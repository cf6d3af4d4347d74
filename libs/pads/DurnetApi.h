#pragma once
// The PADS reader library (durnet) is built with hidden visibility: only what is marked here is
// seen by the programs that load it.
#define DURNET_API __attribute__((visibility("default")))
