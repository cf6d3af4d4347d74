// GenCAD files: reading never fails the process, and two reads of the same bytes give the same
// model and the same log. A file the reader takes is imported into a design domain, which is
// written as a native design and read back by the native reader.
#include <cstdio>
#include <string>

#include "DesignRoundTrip.h"
#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/Session.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/gencad/GenCADDump.h"
#include "libs/gencad/GenCADImporter.h"
#include "libs/gencad/GenCADReader.h"
#include "libs/gencad/MirrorFirstGuard.h"
#include "libs/writer/Kelvane.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"

namespace {

std::string Read(std::string_view bytes, bool& ok)
{
    pxdb::CPcbDomain domain;
    ambery::CGenCADReader reader;
    ok = reader.ReadBuffer(&domain, bytes);
    std::string out = ambery::DumpModel(reader.GetModel());
    out += ok ? "read\n" : "refused\n";
    for (auto it = domain.GetFirstLogEntry(); it; ++it)
        out += std::string("log ") + StringPtr(*it) + "\n";
    pxfuzz::Require(reader.GetModel().m_layers.GetCount() >= 0, "a negative layer count");
    return out;
}

void ImportWriteAndOpen(std::string_view bytes)
{
    pxdb::CPcbDomain domain;
    domain.SetHostInfo(new pxdb::CHostInfo);
    ambery::CGenCADReader reader;
    if (!reader.ReadBuffer(&domain, bytes))
        return;
    ambery::CGenCADImporter importer(true);
    bool imported = false;
    {
        ambery::MirrorFirstGuard mirrorFirst;
        imported = importer.Import(reader, &domain);
    }
    if (!imported) {
        bool logged = false;
        for (auto it = domain.GetFirstLogEntry(); it; ++it)
            logged = true;
        pxfuzz::Require(logged, "a failed import left no log line");
        return;
    }
    domain.PostLoadFixup();
    pxfuzz::RequireDesignReadsBack(domain, "gencad.prdx");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    // Each input imports as in a new session (the drill set names start again); the clock is set
    // after the reset, which would clear it.
    ResetSession();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5), 4096);
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);

    const std::string_view bytes = pxfuzz::AsText(data, size);
    bool firstOk = false, secondOk = false;
    const std::string first = Read(bytes, firstOk);
    const std::string second = Read(bytes, secondOk);
    pxfuzz::Require(firstOk == secondOk && first == second, "two reads of one file differ", first, second);
    ImportWriteAndOpen(bytes);
    return 0;
}
