// Centroid records as the converter writes them: any bytes give parts without failing the process,
// and the parts written again as records read back the same. The mode's low bit picks clockwise
// rotations for the first read.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assembly/bom/CentroidRecords.h"
#include "platform/Settings.h"

namespace {

std::string Millimetres(int units)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", units / 100000.0);
    return buffer;
}

bool SamePart(const CCentroidPart& a, const CCentroidPart& b)
{
    if (a.refDes != b.refDes || a.deviceName != b.deviceName || a.partNumber != b.partNumber ||
        a.location != b.location || a.rotation != b.rotation || a.side != b.side || a.pins.size() != b.pins.size())
        return false;
    for (std::size_t i = 0; i < a.pins.size(); ++i)
        if (a.pins[i].name != b.pins[i].name || a.pins[i].location != b.pins[i].location)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    const std::string path = pxfuzz::InputFile("records.map", pxfuzz::AsText(data, size));
    AppSettings().PutString("Centroids", "Rotation", (mode & 1) ? "CW" : "CCW");
    std::vector<CCentroidPart> parts;
    const int count = LoadCentroidRecords(parts, path);
    pxfuzz::Require(count == static_cast<int>(parts.size()), "the count is the parts'");
    std::string again;
    for (const CCentroidPart& p : parts) {
        pxfuzz::Require(p.rotation >= 0 && p.rotation < 360000, "a rotation within a turn");
        const char* side = p.side == CENTROID_SIDE_TOP ? "TOP" : p.side == CENTROID_SIDE_BOTTOM ? "BOTTOM" : "UNDEFINED_SIDE";
        char rotation[32];
        // Half a thousandth over the value, so that reading it back cuts to the same thousandth.
        std::snprintf(rotation, sizeof rotation, "%.4f", (p.rotation + 0.5) / 1000.0);
        again += std::string(side) + " " + pxfuzz::HexRecordField(p.refDes) + " " +
            pxfuzz::HexRecordField(p.deviceName) + " " + pxfuzz::HexRecordField(p.partNumber) + " " +
            Millimetres(p.location.x) + " " + Millimetres(p.location.y) + " " + rotation + "\r\n";
        for (const CCentroidPartPin& pin : p.pins)
            again += "PIN " + pxfuzz::HexRecordField(pin.name) + " " + Millimetres(pin.location.x) + " " +
                Millimetres(pin.location.y) + "\r\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << again;
    AppSettings().PutString("Centroids", "Rotation", "CCW");
    std::vector<CCentroidPart> back;
    LoadCentroidRecords(back, path);
    bool same = back.size() == parts.size();
    for (std::size_t i = 0; same && i < parts.size(); ++i)
        same = SamePart(parts[i], back[i]);
    pxfuzz::Require(same, "parts written as records read back the same");
    return 0;
}
