// Sample lists in the converter editors: any bytes cut into pieces of the editors' lengths (none
// longer, no character below a blank, no trailing blank), matched under every delimiter setting
// by the aperture and the tool editor, sliced under the columns and saved as a description text.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "io/convert/ApConverterEditor.h"
#include "io/nc/ToolConverterEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    for (const std::size_t piece : {CApertureConverterDialog::kSamplePiece, CToolConverterEditor::kSamplePiece}) {
        std::istringstream in(text);
        for (const std::string& line : ReadSamplePieces(in, piece)) {
            pxfuzz::Require(line.size() <= piece, "a sample piece longer than its length", text, line);
            pxfuzz::Require(line.empty() || line.back() != ' ', "a trailing blank in a sample piece", text, line);
            for (char c : line)
                pxfuzz::Require(static_cast<unsigned char>(c) >= ' ', "a control character in a sample piece", text, line);
        }
    }
    std::istringstream apIn(text);
    CApertureConverterDialog ap({}, "");
    ap.Open(400);
    for (std::string& line : ReadSamplePieces(apIn, CApertureConverterDialog::kSamplePiece))
        ap.lines.push_back({std::move(line), kApLineBlack});
    ap.FitColumnsToFirstLine();
    std::istringstream toolIn(text);
    CToolConverterEditor tool({}, "");
    tool.Open(400);
    tool.model.SetSampleLines(ReadSamplePieces(toolIn, CToolConverterEditor::kSamplePiece));
    const std::string other = text.empty() ? std::string(";") : text.substr(0, 1);
    for (int delimiter = 0; delimiter < 3; ++delimiter) {
        ap.settings.delimiter = delimiter;
        ap.settings.otherDelimiter = other;
        ap.Match();
        pxfuzz::Require(ap.converted.size() <= ap.lines.size(), "more apertures than sample lines", text, ap.MatchedLabel());
        tool.Settings().delimiter = delimiter;
        tool.Settings().otherDelimiter = other;
        tool.Refresh();
        pxfuzz::Require(tool.model.tools.size() <= tool.model.lines.size(), "more tools than sample lines", text,
                        tool.MatchedLabel());
        for (int l = 0; l < ap.LineCount(); ++l) {
            (void)ap.RowSlices(l);
            (void)ap.CellMenu(l, 1);
        }
        (void)ConverterDescriptionText("fuzz.acr", "fuzz.rep", ap.settings, ap.formats);
        (void)tool.model.ConverterText("fuzz.acr");
    }
    return 0;
}
