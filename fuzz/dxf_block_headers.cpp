// The DXF file module's read side: BLOCKS sought, every block header read without a name and
// again by name, table and section seeks. First byte: 0-127 the rest is the file; otherwise the rest
// names a block that is written (with a line inside) and read back by name, cut to 31 characters.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "libs/dxf/DxfFile.h"

namespace {

void ReadHeaders(const std::string& path)
{
    tagDXFFILE* f = DxfOpen(path.c_str(), DXF_READ);
    pxfuzz::Require(f != nullptr, "an existing file did not open");
    std::vector<std::string> names;
    if (DxfSeek(f, nullptr, 1)) {
        for (int i = 0; i < 100000; ++i) {
            tagDXFBLOCKHEADER* h = DxfReadBlockHeader(f, nullptr);
            if (!h)
                break;
            const tagDXFFIELD* name = DxfField(h->fields, 2);
            pxfuzz::Require(name && name->text.size() <= 31, "block name longer than its field");
            names.push_back(name->text);
            DxfFreeBlockHeader(h);
        }
    }
    for (std::size_t i = 0; i < names.size() && i < 64; ++i)
        DxfFreeBlockHeader(DxfReadBlockHeader(f, names[i].c_str()));
    DxfSeek(f, "LAYER", 2);
    DxfSeek(f, nullptr, 4);
    if (DxfSeek(f, nullptr, 0)) {
        tagDXFRECORD rec;
        tagDXFGROUP g;
        for (int i = 0; i < 10000 && DxfReadGroup(f, g); ++i)
            if (g.code == 0 && DxfReadRecord(f, rec, DxfKindTemplate(DXF_LINE, 11)) == DXF_END)
                break;
    }
    DxfClose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    uint8_t mode = 0;
    if (!pxfuzz::TakeMode(data, size, mode))
        return 0;
    if (mode < 128) {
        ReadHeaders(pxfuzz::InputFile("in.dxf", pxfuzz::AsText(data, size)));
        return 0;
    }
    // A written block reads back with its name (a single text line, cut to the field).
    std::string name(pxfuzz::AsText(data, size));
    name = name.substr(0, name.find_first_of(std::string("\r\n\0", 3)));
    if (name.size() > 31)
        name.resize(31);
    const std::string path = pxfuzz::WorkFolder() + "/out.dxf";
    const int encoding = (mode & 1) ? DXF_BINARY : DXF_ASCII;
    tagDXFFILE* w = DxfOpen(path.c_str(), DXF_WRITE | encoding);
    pxfuzz::Require(w != nullptr, "no file to write");
    const double base[3] = {static_cast<double>(mode), 0.5, 0};
    pxfuzz::Require(DxfBeginBlock(w, name.c_str(), "L", mode & 6, base), "block not begun");
    const double a[3] = {1, 2, 0}, b[3] = {3, 4, 0};
    tagDXFENTITY* line = DxfNewLine(w, a, b);
    pxfuzz::Require(DxfWriteEntity(w, line), "line not written");
    DxfFreeEntity(line);
    pxfuzz::Require(DxfEndBlock(w) && DxfClose(w), "file not completed");
    tagDXFFILE* r = DxfOpen(path.c_str(), DXF_READ);
    pxfuzz::Require(r != nullptr, "written file did not open");
    tagDXFBLOCKHEADER* h = DxfReadBlockHeader(r, name.c_str());
    pxfuzz::Require(h != nullptr, "written block not found", name);
    pxfuzz::Require(DxfField(h->fields, 2)->text == name, "block name differs", name, DxfField(h->fields, 2)->text);
    pxfuzz::Require(DxfField(h->fields, 10)->real == base[0] && DxfField(h->fields, 70)->integer == (mode & 6),
                    "block header differs", name);
    DxfFreeBlockHeader(h);
    DxfClose(r);
    return 0;
}
