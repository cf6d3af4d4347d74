// The command settings: whatever a settings file holds, loading the command sections and saving
// them writes a file that loads and saves to the same entries again; the value readers of the
// sections (probe entries, column widths, part identification layers, stored passwords) read any
// text without harm, and what they write reads back the same.
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "appsvc/ColumnTables.h"
#include "appsvc/CommandSettings.h"
#include "appsvc/DefaultRecords.h"
#include "appsvc/DialogServices.h"
#include "appsvc/Env.h"
#include "platform/Settings.h"

namespace {

std::vector<std::string> Entries(const std::string& path)
{
    std::vector<std::string> out;
    CSettingsFile file(path);
    for (const std::string& s : file.SectionNames())
        for (const std::string& e : file.EntryNames(s))
            out.push_back(s + "\n" + e + "\n" + file.Find(s, e).value_or("?"));
    return out;
}

// Loads the command sections into fresh records and saves them back.
void Cycle()
{
    CommandSettingsRecords() = tagCOMMANDSETTINGS();
    DefaultRecords() = tagDEFAULTRECORDS();
    tagDESIGNENV design;
    LoadCommandSettings(design);
    SaveCommandSettings(design);
    AppSettings().Flush();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pxfuzz::BeginInput();
    const std::string text(pxfuzz::AsText(data, size));

    // The value readers.
    tagPROBEENTRY probe;
    if (ReadProbeEntry(text, probe)) {
        tagPROBEENTRY back;
        pxfuzz::Require(ReadProbeEntry(WriteProbeEntry(probe), back), "a written probe entry does not read");
        pxfuzz::Require(back.Diameter == probe.Diameter && back.MaxDeflection == probe.MaxDeflection &&
                            back.Length == probe.Length,
                        "a probe entry reads back differently", WriteProbeEntry(probe), WriteProbeEntry(back));
    }
    if (auto widths = ParseColumnWidths(text, 8)) {
        pxfuzz::Require(!widths->empty() && widths->size() <= 8, "column widths beyond their count");
        for (int w : *widths)
            pxfuzz::Require(w >= 0 && w <= 10000, "a column width out of range");
    }
    const int layer = PartIdLayerIndex(text, 40);
    pxfuzz::Require(layer >= -1 && layer < 40, "a part identification layer out of range");
    PasswordMatches(text.substr(0, 600), "guess");

    // The whole input as the settings file.
    const std::string path = pxfuzz::WorkFolder() + "/command-settings.ini";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    pxfuzz::Require(f != nullptr, "cannot write the input file");
    const bool written = std::fwrite(data, 1, size, f) == size;
    pxfuzz::Require(std::fclose(f) == 0 && written, "cannot write the input file");
    SetSettingsPath(path);
    Cycle();
    const std::vector<std::string> first = Entries(path);
    AppSettings().Reload();
    Cycle();
    const std::vector<std::string> second = Entries(path);
    pxfuzz::Require(first.size() == second.size(), "saved command settings change on a second round");
    for (size_t i = 0; i < first.size(); ++i)
        pxfuzz::Require(first[i] == second[i], "saved command settings change on a second round", first[i], second[i]);
    SetSettingsPath({});
    return 0;
}
