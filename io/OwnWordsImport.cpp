/*
 * Probes ahead of the reader but keeps the caller's request, copying in just the head, folder flag
 * and truncation mark, so path, layer and options arrive as given.
 */
#include "io/OwnWordsImport.h"

#include <utility>

#include "io/FormatRegistry.h"

bool ImportInOwnWords(std::string_view readerName, FileProbe request, CLayerTable& design)
{
    IFormatReader* reader = FileFormats().FindReader(readerName);
    if (!reader)
        return FileFormats().Import(readerName, request, design);
    FileProbe probe;
    if (CFormatRegistry::Probe(request.path, probe)) {
        request.head = std::move(probe.head);
        request.isFolder = probe.isFolder;
        request.truncated = probe.truncated;
    }
    return CFormatRegistry::ReadWith(*reader, request, design);
}
