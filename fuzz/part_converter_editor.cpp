// Converter files as the BOM and centroid converter editors read them back: any text is read or
// refused with a message, and what was read matches sample lines and writes the same text twice.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "io/convert/PartConverterEditor.h"

namespace {

std::string ReadAndWrite(PartConverterKind kind, const std::string& text)
{
    CPartConverterEditor editor(kind);
    std::istringstream in(text);
    try {
        editor.ReadConverter(in);
    } catch (const CConverterFormatError& e) {
        pxfuzz::Require(e.what()[0] != '\0', "a refusal without a message", text);
        return {};
    }
    // the converter's own lines as samples: every format gets a go at them
    std::istringstream lines(text);
    std::string line;
    while (editor.lines.size() < 64 && std::getline(lines, line))
        editor.lines.push_back(line.substr(0, 298));
    editor.ConvertSample();
    for (auto& format : editor.formats)
        for (auto& side : format.sides)
            if (!side.texts.empty())
                editor.AssignSideText(side.texts.back(), 0);
    editor.ConvertSample();
    return editor.WriteConverter("f.acr");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    for (PartConverterKind kind : {PartConverterKind::Bom, PartConverterKind::Centroid}) {
        const std::string once = ReadAndWrite(kind, text);
        pxfuzz::Require(once == ReadAndWrite(kind, text), "two reads of one converter write differently", text);
        if (!once.empty())
            ReadAndWrite(kind, once);
    }
    return 0;
}
