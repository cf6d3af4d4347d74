// PADS ASCII files: any bytes end in a summary or a logged failure; a domain read from them is
// completed, written as a native design and read back by the native reader.
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "core/StringTable.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "layers/NcTools.h"
#include "libs/pads/Durnet.h"
#include "libs/writer/Kelvane.h"
#include "model/DesignLayers.h"
#include "model/MillRout.h"
#include "model/NcItems.h"
#include "nc/NcItemKinds.h"
#include "nc/millpath/MillRouts.h"
#include "nc/tools/NCToolTable.h"
#include "platform/Clock.h"
#include "pxdb/Domain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    static CFixedClock clock(CFixedClock::MakeTime(2026, 1, 2, 3, 4, 5), 4096);
    static CNcToolLibrary tools;
    SetClock(&clock);
    SetDesignLayers(&LayerTableDesignLayers());
    SetMillRouts(&ProgramMillRouts());
    SetNcItems(&ProgramNcItemKinds());
    SetNcTools(&tools);

    const std::string input = pxfuzz::InputFile("input.asc", pxfuzz::AsText(data, size));
    TList<pxdb::CPcbDomain*> domains;
    const bool ok = ParsePadsFile(domains, input.c_str());
    pxfuzz::Require(domains.GetCount() == 1, "the file was opened but no domain appended");
    pxdb::CPcbDomain* domain = *domains.GetFirst();
    bool logged = false;
    std::string last;
    for (auto it = domain->GetFirstLogEntry(); it; ++it) {
        logged = true;
        last = StringPtr(*it);
    }
    pxfuzz::Require(logged || size == 0, "a read ended without a log line");
    if (ok) {
        pxfuzz::Require(last == "No Errors found." || last.find("encountered.") != std::string::npos,
                        "a read ended without its summary", last);
        domain->PostLoadFixup();
        const std::string path = pxfuzz::WorkFolder() + "/pads.prdx";
        pxfuzz::Require(EmitBXD(domain, path.c_str(), nullptr), "the writer failed");
        std::string text;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
                text.append(buf, n);
            std::fclose(f);
        }
        CApertureList apertures(false);
        CLayerTable table(&apertures);
        table.Reset(0);
        table.InitAllLayers(false);
        CDesignFileContext ctx(&table);
        pxfuzz::Require(ReadDesignText(ctx, text + "$LogData\n$End\n") == 1, "the written design does not read", text);
    }
    delete domain;
    return 0;
}
