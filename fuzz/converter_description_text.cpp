// Basic converter descriptions read into the aperture converter editor's model: a model read,
// written and read again is the same model.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "apertures/ApConverterModel.h"

// Parses the input into settings and line formats, writes them as a description, parses that into
// fresh objects and writes again. The models are compared through their two texts, so a difference
// the writer does not put out goes unnoticed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));
    tagAPCONVERTERSETTINGS settings;
    std::vector<CApertureLineFormat> formats;
    try {
        ReadConverterDescriptionText(text, settings, formats);
    } catch (const CConverterFormatError&) {
        // Refused input is a normal end; only a refusal of the written text below counts as a
        // failure.
        return 0;
    }
    const std::string written = ConverterDescriptionText("fuzz.acr", "sample.txt", settings, formats);
    tagAPCONVERTERSETTINGS again;
    std::vector<CApertureLineFormat> formats2;
    try {
        ReadConverterDescriptionText(written, again, formats2);
    } catch (const CConverterFormatError& e) {
        pxfuzz::Require(false, "a written description does not read back", written, e.what());
    }
    // Takes the same two names as the first writing, so they cannot cause a difference.
    const std::string rewritten = ConverterDescriptionText("fuzz.acr", "sample.txt", again, formats2);
    pxfuzz::Require(rewritten == written, "a description differs after a rewrite", written, rewritten);
    return 0;
}
