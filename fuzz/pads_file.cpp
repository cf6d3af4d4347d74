// PADS ASCII files: any bytes end in a summary or a logged failure; a domain read from them is
// completed, written as a native design and read back by the native reader.
#include <cstdio>
#include <string>

#include "DesignRoundTrip.h"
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

// Installs the program services, parses the input as a PADS file, checks the log, and sends a
// successfully read domain through the native round trip. The clock and tool library are static
// because their addresses are handed out and must stay valid after this call returns.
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
    // Holds for a failed parse too, and must come before the list's first element is dereferenced.
    pxfuzz::Require(domains.GetCount() == 1, "the file was opened but no domain appended");
    pxdb::CPcbDomain* domain = *domains.GetFirst();
    bool logged = false;
    std::string last;
    for (auto it = domain->GetFirstLogEntry(); it; ++it) {
        logged = true;
        last = StringPtr(*it);
    }
    // Only an empty input may end without a log line.
    pxfuzz::Require(logged || size == 0, "a read ended without a log line");
    if (ok) {
        // The summary has to be the last entry, which is what the loop above leaves in last.
        pxfuzz::Require(last == "No Errors found." || last.find("encountered.") != std::string::npos,
                        "a read ended without its summary", last);
        domain->PostLoadFixup();
        pxfuzz::RequireDesignReadsBack(*domain, "pads.prdx");
    }
    // The list holds plain pointers, so the domain is deleted here on both the success and the
    // failure path.
    delete domain;
    return 0;
}
