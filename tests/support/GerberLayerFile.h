// A Gerber file of the shared test data read onto a layer as File > Open reads it: the format
// sniffed from the file, the layer's own copy of it.
#pragma once

#include <filesystem>
#include <memory>

#include "io/FormatRegistry.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/FileFormat.h"
#include "io/gerber/GerberReader.h"
#include "layers/Layer.h"

namespace pxtest {

// False when the file cannot be probed or opened; what the read reports stays in the log.
inline bool LoadGerberLayerFile(const std::filesystem::path& p, CLayer* layer)
{
    FileProbe probe;
    if (!CFormatRegistry::Probe(p.string(), probe))
        return false;
    MakeGerberFormatReader()->Sniff(probe);
    auto fmt = std::make_shared<tagFILEFORMAT>(EnvFormats().Input(kFormatKindGerber));
    fmt->formatFlags |= kFmtOwnCopy;
    layer->importFormat = fmt;
    layer->SetFile(p.c_str());
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(p.string());
    if (!source)
        return false;
    CGerberReader reader;
    reader.Read(*source, layer, nullptr, false, 0, p.string());
    return true;
}

}  // namespace pxtest
