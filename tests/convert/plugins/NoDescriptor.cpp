// A converter extension built without the ABI descriptor: the engine must refuse to bind it.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t XtensionInit(void*) { return 1; }
