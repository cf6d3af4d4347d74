#include "shell/FormatRegistration.h"

#include "io/FormatRegistry.h"
#include "io/bom/BomImport.h"
#include "io/bom/CentroidImport.h"
#include "io/cam350/Cam350Import.h"
#include "io/convert/ApListImport.h"
#include "io/dpf/read/DpfImport.h"
#include "io/dpf/write/DpfExport.h"
#include "io/dxf/read/ImportDxf.h"
#include "io/dxf/write/DxfExportRun.h"
#include "io/export/plot/HpglPlot.h"
#include "io/export/plot/PsPlot.h"
#include "io/export/ui/BitmapExport.h"
#include "io/fatf/FatfExport.h"
#include "io/gencad/read/GenCADImport.h"
#include "io/gencad/write/GenCADExporter.h"
#include "io/gerber/GerberReader.h"
#include "io/hpgl/HpglImport.h"
#include "io/idf/IdfImport.h"
#include "io/import/batch/OpenedImports.h"
#include "io/ipc2581/read/Ipc2581Import.h"
#include "io/ipc2581/read/Ipc2581Stackup.h"
#include "io/ipc2581/write/Ipc2581Export.h"
#include "io/ipcd350/IpcD350Writer.h"
#include "io/native/NativeFormat.h"
#include "io/nc/NcExport.h"
#include "io/nc/NcFormats.h"
#include "io/nc/NcImportDialog.h"
#include "io/nc/NcToolReport.h"
#include "io/odb/read/OdbImport.h"
#include "io/odb/write/OdbExportRun.h"
#include "io/odbx/read/OdbxImport.h"
#include "io/odbx/write/OdbxExporter.h"
#include "io/pads/PadsImport.h"
#include "netlist/aot/AotExport.h"
#include "netlist/aot/AotImport.h"
#include "netlist/ipc356/IpcExport.h"
#include "netlist/ipc356/IpcImport.h"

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
    formats.AddReader(MakeDxfFormatReader());
    formats.AddReader(MakeHpglFormatReader());
    formats.AddWriter(MakeDxfFormatWriter());
    formats.AddWriter(MakeDpfFormatWriter());
    formats.AddWriter(MakeHpglPlotFormatWriter());
    formats.AddWriter(MakePostScriptFormatWriter());
    formats.AddWriter(MakeBitmapFormatWriter());
    // -- ODB++ and ODB++(X)
    formats.AddReader(MakeOdbEdaNetlistFormatReader());
    formats.AddReader(MakeOdbCadnetNetlistFormatReader());
    formats.AddReader(MakeOdbxNetlistFormatReader());
    formats.AddWriter(MakeOdbFormatWriter());
    formats.AddWriter(MakeOdbxFormatWriter());
    // -- IPC-2581, GenCAD, PADS ASCII, FATF
    formats.AddReader(MakeIpc2581NetlistFormatReader());
    formats.AddReader(MakeIpc2581StackupFormatReader());
    formats.AddReader(MakePadsNetlistFormatReader());
    formats.AddWriter(MakeIpc2581FormatWriter());
    formats.AddWriter(MakeGenCADFormatWriter());
    formats.AddWriter(MakeFatfFormatWriter());
    // -- NC, Gerber, aperture and tool lists, IPC-D-350
    // Onto layers of the open design: one Gerber or NC file (the batch import and the merges).
    formats.AddReader(MakeGerberFormatReader());
    formats.AddReader(MakeNcLayerFormatReader());
    formats.AddReader(MakeApertureListFormatReader());
    formats.AddWriter(MakeApertureListFormatWriter());
    formats.AddWriter(MakeIpcD350FormatWriter());
    formats.AddWriter(MakeNcFormatWriter());
    formats.AddReader(MakeNcToolListFormatReader());
    formats.AddWriter(MakeNcToolListFormatWriter());
    // -- IPC-D-356, AOT, IDF, BOM and centroid lists, CAM350, stack-ups, the design file
    formats.AddReader(MakeIpc356FormatReader());
    formats.AddWriter(MakeIpc356FormatWriter());
    formats.AddReader(MakeAotFormatReader());
    formats.AddWriter(MakeAotFormatWriter());
    formats.AddReader(MakeIdfFormatReader());
    formats.AddReader(MakeBomFormatReader());
    formats.AddReader(MakeCentroidFormatReader());
    // The last design reader of the open chain: the native reader is sure of a CAM350 database
    // first and opens it with the same code, so Import > CAM350 finds this one by name.
    formats.AddReader(MakeCam350FormatReader());
    formats.AddWriter(MakeBrindlexFormatWriter());
}
