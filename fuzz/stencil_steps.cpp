// Step data as the program reads it: thickness sections ("$StencilStepData"), whole step
// thickness files (".sti") and export settings ("$StepExport"); each read, written, read again
// and written the same.
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "layers/StencilSteps.h"
#include "layers/StepExport.h"
#include "stencil/steps/StepThicknessFile.h"

namespace {

// The text's lines, each without its line feed.
auto LinesOf(std::string_view& text)
{
    return [&text](std::string& line) {
        if (text.empty())
            return false;
        const std::size_t end = text.find('\n');
        line.assign(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return true;
    };
}

std::vector<CST_Data> ReadStepText(std::string_view text)
{
    std::vector<CST_Data> list;
    ReadStepThicknessSection(list, LinesOf(text));
    return list;
}

CStepExportSettings ReadExportText(std::string_view text)
{
    CStepExportSettings settings;
    ReadStepExportSection(settings, LinesOf(text));
    return settings;
}

std::vector<CST_Data> ReadStepFile(std::string_view text)
{
    std::vector<CST_Data> list;
    ReadStepThicknessText(list, text, StepFileLoad::Silent);
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string_view input = pxfuzz::AsText(data, size);

    const std::vector<CST_Data> first = ReadStepText(input);
    const std::string written = WriteStepThicknessSection(first);
    const std::vector<CST_Data> second = ReadStepText(written);
    pxfuzz::Require(second.size() == first.size(), "a written step record does not read back", written);
    const std::string again = WriteStepThicknessSection(second);
    pxfuzz::Require(again == written, "step records differ after a rewrite", written, again);

    const std::string file = FormatStepThicknessFile(ReadStepFile(input));
    const std::vector<CST_Data> fromFile = ReadStepFile(file);
    pxfuzz::Require(FormatStepThicknessFile(fromFile) == file, "a step thickness file differs after a rewrite", file);

    const std::string section = WriteStepExportSection(ReadExportText(input));
    // The section's own first line is the caller's; its lines from the second on are read.
    const std::string body = section.substr(section.find('\n') + 1);
    const CStepExportSettings read = ReadExportText(body);
    pxfuzz::Require(read.ReadFromDesign, "a written export section does not end", section);
    pxfuzz::Require(WriteStepExportSection(read) == section, "export settings differ after a rewrite", section,
                    WriteStepExportSection(read));
    return 0;
}
