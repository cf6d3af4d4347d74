#include "shell/FormatRegistration.h"

#include "io/FormatRegistry.h"
#include "io/fatf/FatfExport.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/gencad/write/GenCADExporter.h"
#include "io/gerber/GerberReader.h"
#include "io/import/batch/OpenedImports.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/ipc2581/write/Ipc2581Export.h"
#include "io/native/NativeFormat.h"
#include "io/nc/NcFormats.h"
#include "io/odb/read/OdbImport.h"
#include "io/odbx/read/OdbxImport.h"
#include "io/pads/PadsImport.h"

void RegisterFileFormats()
{
    CFormatRegistry& formats = FileFormats();
    // The file formats the open chain tries, in order: a design file is sure of its "$Header".
    formats.AddReader(MakeNativeFormatReader());
    // An ODB++ job (a folder or an archive of one) is sure of its matrix.
    formats.AddReader(MakeOdbFormatReader());
    // An IPC-2581 file is sure of "<IPC-2581 " in its first lines.
    formats.AddReader(MakeIpc2581FormatReader());
    // A Gerber file is imported through the batch import, as a map of one file.
    formats.AddReader(MakeOpenedGerberFormatReader());
    // CAD databases: read into a domain, written as a temporary design and read from that.
    formats.AddReader(MakePadsFormatReader());
    formats.AddReader(MakeOdbxFormatReader());
    formats.AddReader(MakeGenCADFormatReader());
    formats.AddReader(MakeNcFormatReader());
    // Last: a file whose import file type is BARCO DPF, through the batch import.
    formats.AddReader(MakeDpfFormatReader());
    formats.AddWriter(MakeNativeFormatWriter());
    formats.AddWriter(MakeGerberFormatWriter());

    // Imports onto the open design and the other writers, found by name (sections by format
    // family).
    // -- DXF, HP-GL, BARCO DPF, plots and bitmaps
    // -- ODB++ and ODB++(X)
    // -- IPC-2581, GenCAD, PADS ASCII, FATF
    formats.AddReader(MakeIpc2581NetlistFormatReader());
    formats.AddReader(MakeIpc2581StackupFormatReader());
    formats.AddReader(MakePadsNetlistFormatReader());
    formats.AddWriter(MakeIpc2581FormatWriter());
    formats.AddWriter(MakeGenCADFormatWriter());
    formats.AddWriter(MakeFatfFormatWriter());
    // -- NC, Gerber, aperture and tool lists, IPC-D-350
    // -- IPC-D-356, AOT, IDF, BOM and centroid lists, CAM350, stack-ups, the design file
}
