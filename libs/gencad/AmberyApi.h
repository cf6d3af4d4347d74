#pragma once
// The GenCAD reader library (ambery) is built with hidden visibility: only what is marked here
// is seen by the programs that load it.
#define AMBERY_API __attribute__((visibility("default")))
