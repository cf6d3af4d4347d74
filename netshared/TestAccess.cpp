/*
 * Maps exposure codes 1 to 4 to constant strings, and other values, 0 included, to UNDEFINED.
 */
#include "netshared/TestAccess.h"

const char* TestPointExposureText(int exposure)
{
    switch (exposure) {
    case 1:
        return "EXPOSED";
    case 2:
        return "COVERED_PRIMARY";
    case 3:
        return "COVERED_SECONDARY";
    case 4:
        return "COVERED";
    default:
        return "UNDEFINED";
    }
}
