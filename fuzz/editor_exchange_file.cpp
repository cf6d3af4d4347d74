// The editor's exchange file read back into a definition: the file is always deleted, the
// definition keeps its name and its text, written and read again, writes the same.
#include <string>

#include "FuzzSupport.h"
#include "apertures/ApShapes.h"
#include "apertures/ApertureList.h"
#include "apertures/CustomAp.h"
#include "apertures/CustomApEditorLink.h"
#include "apertures/Graphic.h"
#include "platform/Paths.h"

#include <cstdio>

namespace {

// Puts the section's opening and closing lines around the definitions, so that the result can go
// straight back through ReadCustomApertures.
std::string WrittenDefinitions(const CApertureList& list)
{
    std::string out = "$CustomApertureData\r\n";
    pxfuzz::Require(WriteCustomApertures(list, out), "custom apertures not written");
    out += "$End\r\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList list(false);
    const int def = list.AddCustomAp("PAD", CGraphic(new tagADCIRCLE{}), -1);
    pxfuzz::Require(def >= 0, "no definition");
    list.SetAperture(20, new CApCustom(def, ApTypeThruHole, &list));
    CDDEInterface link;
    link.SetDefinitionIndex(def);
    if (!link.WriteTempFile(list))
        return 0;
    const std::string path = link.ExchangePath();
    // Mode "wb" replaces whatever the link wrote with the input. The close must come before
    // ReadTempFile, or bytes still in the stream's buffer could be missing from the file.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    link.ReadTempFile(list);
    pxfuzz::Require(!FileExists(path), "the exchange file was left behind");
    // Fetched after the read, so a definition that the read dropped shows up as null and fails the
    // check.
    CCustomAp* pad = list.GetCustomApAt(def);
    pxfuzz::Require(pad && pad->name == "PAD", "the definition lost its name");
    const std::string written = WrittenDefinitions(list);
    CApertureList second(false);
    CApTextFile back{written};
    // The result is not tested here: a definition lost in this read makes the second text differ.
    // The reference is the first write, not the input, whose layout may be different.
    ReadCustomApertures(back, second);
    const std::string again = WrittenDefinitions(second);
    pxfuzz::Require(again == written, "the definition differs after a rewrite", written, again);
    return 0;
}
