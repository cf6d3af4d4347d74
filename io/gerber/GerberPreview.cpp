/*
 * Runs one preview read of a Gerber file into the caller's layer, with a reader state and progress
 * bar that last just for that read.
 */
#include "io/gerber/GerberPreview.h"

#include <memory>

#include "appsvc/StatusServices.h"
#include "io/gerber/BlockReader.h"
#include "io/gerber/GerberReader.h"
#include "io/gerber/GerberReaderState.h"
#include "layers/Layer.h"

int ImportGerberPreview(CLayer& layer, const std::string& path)
{
    std::unique_ptr<CFileByteSource> source = CFileByteSource::Open(path);
    if (!source)
        return -1;
    // Sets the empty marker that is tested again after the read; a layer already holding items
    // keeps its extents.
    if (layer.IsEmpty(true))
        layer.extents = TRct<int>::Empty();
    const std::string title = "Import Gerber Format: " + path;
    const ProgressHandle bar = BeginProgress(title.c_str());
    GerberReaderState state;
    BuildGerberReaderState(state);
    int result = 0;
    {
        // The reader keeps a pointer to the state, so this scope ends the reader before the state
        // is destroyed.
        CGerberReader reader;
        result = reader.Read(
            *source, &layer, [bar](int p) { SetProgressPos(bar, p); }, true, 0, path, &state);
    }
    DestroyGerberReaderState(state);
    EndProgress(bar);
    if (layer.extents.IsEmptyValue())
        layer.extents = TRct<int>(0, 0, 0, 0);
    return result;
}
