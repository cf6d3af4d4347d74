// Import Settings: the settings of another installed version (another profile of the maker's
// settings folder) taken over into this one, and the list of those versions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CSettingsFile;

// The profiles another version left: every profile but this program's own whose "Paths" section
// names a non-empty "Application" folder and whose name holds "Brindlex" or "Pradelix", sorted
// by CompareProfileNames.
std::vector<std::string> ImportSettingsCandidates();
// Less than 0, 0 or more: names that end in a blank and a version, with equal text before that
// blank, compare by (version difference x 100) cut to an integer; all others as text.
int CompareProfileNames(std::string_view a, std::string_view b);
// The trailing run of digits and points of a profile name as a number (0 when it has none).
double ProfileVersion(std::string_view name);

// The "Buttons" of the tool bar titled "Menu bar" among the bars of a profile under the prefix
// ("<prefix>-Summary"/"Bars" bars, each "<prefix>-Bar<i>" with "Title" and "Buttons"); false when
// there is no such bar.
bool ReadMenuBarButtons(const CSettingsFile& settings, std::string_view prefix, std::string& buttons);
bool WriteMenuBarButtons(CSettingsFile& settings, std::string_view prefix, const std::string& buttons);

// Options > Import Settings (2105): the list of other versions ("Import Settings"), the question
// before anything is overwritten, then their options, "Max Layers" for the next start and (from
// version 16 on) their tool bars, this profile's "Menu bar" buttons kept; all saved into this
// profile. True when settings were imported.
bool ImportOtherVersionSettings();
