// Converter files as the BOM and centroid converter editors read them, and nothing else: any text
// is read or refused with one of the editor's messages; what is read is a whole model (a format,
// as many widths as columns, a delimiter it names, only the statements it keeps carried), and it
// does not depend on what the editor held before.
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "io/convert/PartConverterEditor.h"

namespace {

// The editor's state after a read, as text: two reads agree when their texts do.
std::string ReadState(const CPartConverterEditor& editor)
{
    std::ostringstream out;
    out << editor.fixedWidth << editor.modal << ' ' << editor.settings.delimiter << '[' << editor.settings.otherDelimiter
        << "] " << editor.settings.units << ' ' << editor.settings.initialLines << " [" << editor.settings.comment
        << "] " << editor.current << '\n';
    for (const CPartLineFormat& f : editor.formats) {
        out << f.kind << f.used << ' ' << f.undefinedSide << ':';
        for (std::size_t i = 0; i < f.columns.size(); ++i)
            out << ' ' << f.columns[i] << '/' << (i < f.widths.size() ? f.widths[i] : -1);
        for (const CPartConverterSide& s : f.sides) {
            out << " {" << s.used << s.name << '|' << s.keyword;
            for (const std::string& t : s.texts)
                out << '|' << t;
            out << '}';
        }
        out << '\n';
    }
    for (const std::string& line : editor.carried)
        out << "carried " << line << '\n';
    return out.str();
}

bool StartsWith(const std::string& text, const char* key) { return text.rfind(key, 0) == 0; }

// The read's state, or "" for a refusal (checked for its message).
std::string Read(CPartConverterEditor& editor, const std::string& text)
{
    std::istringstream in(text);
    try {
        editor.ReadConverter(in);
    } catch (const CConverterFormatError& e) {
        const std::string why = e.what();
        pxfuzz::Require(why == "Converter file cannot be edited" || why == "Invalid BOM converter file format" ||
                            why == "Invalid centroid converter file format",
                        "a refusal in other words", why, text);
        return {};
    }
    pxfuzz::Require(!editor.formats.empty(), "a converter read without a format", text);
    pxfuzz::Require(editor.settings.delimiter >= 0 && editor.settings.delimiter <= 2, "an unknown delimiter", text);
    pxfuzz::Require(editor.settings.delimiter == 2 ? editor.settings.otherDelimiter.size() == 1
                                                   : editor.settings.otherDelimiter.empty(),
                    "an other delimiter that is not one character", text);
    pxfuzz::Require(!editor.modal || editor.fixedWidth, "modal formats that are not of fixed width", text);
    pxfuzz::Require(editor.kind == PartConverterKind::Bom || !editor.modal, "a modal centroid converter", text);
    for (const CPartLineFormat& f : editor.formats)
        pxfuzz::Require(f.columns.size() == f.widths.size(), "a format whose columns and widths differ", text);
    for (const std::string& line : editor.carried)
        pxfuzz::Require(StartsWith(line, "FORMAT_PIN:") ||
                            (editor.kind == PartConverterKind::Bom && StartsWith(line, "FORMAT_UNDEFINED_SIDE:")),
                        "a statement carried that the editor shows", line, text);
    return ReadState(editor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    static const std::string kEarlier = "NAME e.acr\nHEADER 3\nSKIP #\nMODAL_FORMAT 1\nFORMAT_PIN:$pinname\n"
                                        "FORMAT_TOP:$refdes{8}$devname{20}\nFORMAT_BOTTOM:$refdes{8}$devname{20}\n";
    for (PartConverterKind kind : {PartConverterKind::Bom, PartConverterKind::Centroid}) {
        CPartConverterEditor fresh(kind);
        const std::string once = Read(fresh, text);
        // An editor that held another converter reads the text the same.
        CPartConverterEditor used(kind);
        Read(used, kEarlier);
        pxfuzz::Require(Read(used, text) == once, "a read that depends on the converter read before", text);
    }
    return 0;
}
