// The device-spacing set-up as a check file: the text is loaded against a small design of three
// parts (R1, R2 and U1, none with a footprint), written again, loaded into a fresh set-up and
// written once more; what the second load gives must equal the first and the texts agree.
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/assembly/AssemblySetup.h"
#include "apertures/ApertureList.h"
#include "layers/LayerTable.h"
#include "model/PartBlock.h"

namespace {

void AddPart(CLayerTable& table, int id, const std::string& name)
{
    auto* part = new CPartBlock(&table);
    const std::vector<std::string> lines = {"Id " + std::to_string(id), "RefDes " + name, "$End"};
    std::size_t next = 0;
    part->Read([&](std::string& line) {
        if (next == lines.size())
            return false;
        line = lines[next++];
        return true;
    });
    table.RegisterBlock(part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    CApertureList apertures(false);
    CLayerTable table(&apertures);
    table.Reset(0);
    table.InitAllLayers(false);
    AddPart(table, 1, "R1");
    AddPart(table, 2, "R2");
    AddPart(table, 3, "U1");
    const std::string_view text = pxfuzz::AsText(data, size);
    CAASetup first;
    if (!first.LoadCheckText(table, text) && first.CheckCount() == 0)
        return 0;
    const std::string written = first.Write(table, true);
    CAASetup second;
    pxfuzz::Require(second.LoadCheckText(table, written), "a written check file loads", written);
    pxfuzz::Require(second == first, "the set-up reads back the same", written);
    pxfuzz::Require(second.Write(table, true) == written, "the check file is written the same again", written);
    // The design-file form reads back the same too.
    const std::string section = first.Write(table, false);
    CAASetup third;
    pxfuzz::Require(third.Read(table, section.substr(section.find('\n') + 1)), "the section reads", section);
    pxfuzz::Require(third == first, "the section reads back the same", section);
    return 0;
}
