#include "DesignRoundTrip.h"

#include <cstdio>

#include "FuzzSupport.h"
#include "apertures/ApertureList.h"
#include "io/native/DesignContext.h"
#include "io/native/DesignFile.h"
#include "layers/LayerTable.h"
#include "libs/writer/Kelvane.h"
#include "pxdb/Domain.h"

namespace pxfuzz {

std::string WrittenDesign(pxdb::CPcbDomain& domain, const std::string& name)
{
    const std::string path = WorkFolder() + "/" + name;
    Require(EmitBXD(&domain, path.c_str(), nullptr), "the writer failed");
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

void RequireDesignReads(CLayerTable& table, const std::string& text)
{
    CDesignFileContext ctx(&table);
    Require(ReadDesignText(ctx, text + "$LogData\n$End\n") == 1, "the written design does not read", text);
}

void RequireDesignReadsBack(pxdb::CPcbDomain& domain, const std::string& name)
{
    const std::string text = WrittenDesign(domain, name);
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    RequireDesignReads(table, text);
}

}  // namespace pxfuzz
