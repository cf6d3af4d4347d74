/*
 * Keeps the list of aperture converters in the program's options and finds the one that can read a
 * given file. An empty list is filled from the shipped description files, and saving writes the
 * list to the settings. The search walks the list in order, resolves an entry to a description
 * file, loads it into the shared converter engine and tries a conversion without output. Once the
 * tries are over, or Escape breaks them off, the engine is shut down.
 */
#include "io/convert/AcrConverterList.h"
#include "appsvc/ConverterEntries.h"

#include <algorithm>

#include "appsvc/AbortCheck.h"
#include "appsvc/LogList.h"
#include "appsvc/Messages.h"
#include "core/Session.h"
#include "io/convert/AcrEngine.h"
#include "io/convert/AcrFrontEnd.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

constexpr const char* kSection = "Ap Converter";

}  // namespace

std::vector<ApConverterEntry>& ApConverterList()
{
    std::vector<ApConverterEntry>& list = Options().apConverters;
    if (list.empty()) {
        for (const std::string& name : ListFiles(ShippedApConverterFolder())) {
            // The length test comes first because size() - 4 would wrap round for a shorter name;
            // the shortest name taken is like "a.acr". The case must match, so "A.ACR" is passed
            // over.
            if (name.size() < 5 || name.compare(name.size() - 4, 4, ".acr") != 0)
                continue;
            if (list.size() >= kMaxApConverters)
                break;
            list.push_back({name.substr(0, name.size() - 4), name, 0});
        }
    }
    return list;
}

bool SaveApConverterFiles()
{
    const std::vector<ApConverterEntry>& list = ApConverterList();
    CSettingsBatch batch(AppSettings());
    bool ok = true;
    size_t i = 0;
    for (; i < list.size() && i < kMaxApConverters; ++i) {
        const ApConverterEntry& e = list[i];
        // PutString stands left of && so that it runs even after an earlier failure; the other way
        // round, one failed entry would keep the later ones from being written.
        ok = AppSettings().PutString(kSection, "File " + std::to_string(i), FormatApConverterEntry(e)) && ok;
    }
    for (; i < kMaxApConverters; ++i) {
        const std::string entry = "File " + std::to_string(i);
        // Entries are written without gaps, so the first missing number ends the clean-up: with 3
        // entries in the list and "File 0" to "File 5" stored, 3 to 5 go.
        if (!AppSettings().HasEntry(kSection, entry))
            break;
        AppSettings().DeleteEntry(kSection, entry);
    }
    return ok;
}

std::string ApConverterFolder()
{
    const std::string folder =
        Options().paths.Has("Aperture Converters") ? Options().paths.Text("Aperture Converters") : std::string();
    if (!folder.empty())
        return ToDiskPath(folder);
    return JoinPath(ApplicationDataFolder(), "ApConv");
}

std::string ShippedApConverterFolder() { return JoinPath(ApplicationFolder(), "ApConv"); }

std::string ApConverterPath(const ApConverterEntry& entry)
{
    if (!IsSafeBareName(entry.file))
        return {};
    const std::string own = JoinPath(ApConverterFolder(), entry.file);
    // A file in the converter folder takes precedence over a shipped one of the same name. The
    // shipped path is returned without a test that it exists.
    if (FileExists(own))
        return own;
    return JoinPath(ShippedApConverterFolder(), entry.file);
}

int FindAcrConverter(const std::string& sourcePath, const std::string& logPath, bool interactive)
{
    const std::vector<ApConverterEntry> list = ApConverterList();
    int found = -1;
    for (int i = 0; i < static_cast<int>(list.size()) && found < 0; ++i) {
        const ApConverterEntry& e = list[i];
        if (e.file.find(".exe") != std::string::npos) {
            AddLogLine("Executable file: \"" + e.file + "\" not supported by Import Wizard.", LOG_WARNING);
            continue;
        }
        if (interactive) {
            const std::string prompt = "Trying " + e.name + " converter on " + sourcePath + ", [Esc] to abort...";
            PromptMessage(prompt.c_str());
            if (IsAbortKeyPending()) {
                ClearPromptMessage();
                AcrShutdown();
                return -2;
            }
        }
        const std::string path = ApConverterPath(e);
        if (path.empty())
            continue;
        // Extensions never load while converters are tried on a file.
        struct Probing {
            // The flag covers the load alone and not the conversion; the destructor clears it even
            // if the load throws.
            Probing() { AcrState().probing = true; }
            ~Probing() { AcrState().probing = false; }
        };
        int loaded = 0;
        {
            Probing probing;
            loaded = AcrLoadConverter(path, logPath, 1, kAcrApertureList);
        }
        if (loaded > 0 && AcrConvertFile(sourcePath, "", "", logPath, 1, 1, kAcrApertureList) > 0)
            found = i;
    }
    if (interactive)
        ClearPromptMessage();
    AcrShutdown();
    return found;
}
