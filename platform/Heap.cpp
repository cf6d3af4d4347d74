#include "platform/Heap.h"

#include <malloc.h>

void KeepHeapsGrown()
{
    mallopt(M_TOP_PAD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
