// A read through the registry by a command whose format has always refused a file it cannot open
// in its own words: the request's path is probed as Import probes it, but a path that is missing
// or cannot be read goes to the reader unprobed, so that the format's own refusal is the one the
// user sees. Anything else the probe refuses (a device, a pipe) is refused as Import refuses it.
#pragma once

#include <string_view>

#include "io/FormatReader.h"

class CFormatRegistry;
class CLayerTable;

// With the reader of that name, under the registry's catch and rollback (CFormatRegistry::ReadWith).
// An unknown name is refused and logged. True when read.
bool ReadProbed(const CFormatRegistry& formats, std::string_view readerName, const FileProbe& request,
                CLayerTable& design);
// With a reader the caller holds.
bool ReadProbed(IFormatReader& reader, const FileProbe& request, CLayerTable& design);
