#pragma once
// Converter extensions: shared libraries that a description names by a logical name
// ("XTENSION tollet"). Only lib<name>.so in the converter folder is ever loaded, and only after
// its real path, owner and modes were checked; it must export the ABI descriptor, else it is
// unloaded again. Entries are bound by ordinal (1 XtensionFinish, 2 XtensionLine,
// 3 XtensionRecord, 4 XtensionInit). A refused or missing library converts as if the description
// had no XTENSION line; the log says why it was refused.

#include <cstdint>
#include <string>
#include <string_view>

#include "io/convert/AcrRecords.h"

// The folder extensions load from: <prefix>/lib/pradelix/converters beside the program's
// executable (bin/../lib/pradelix/converters), in the build tree as when installed.
std::string DefaultXtensionFolder();
// Wiring for tests and start-up: the folder to load from; "" returns to the default.
void SetXtensionFolder(std::string folder);
std::string XtensionFolder();

// The setting that turns extensions off: section "Settings", entry "Converter Extensions" (0 off).
bool XtensionsEnabled();

// A logical extension name: 1 to 64 of A-Z a-z 0-9 _ -.
bool IsXtensionName(std::string_view name);

// Loads and binds; false when nothing is bound (the log says why unless the file is absent).
bool LoadXtension(std::string_view name);
void FreeXtension();
bool XtensionLoaded();
std::string XtensionName();

// Calls the bound entry; skipped calls give 1 (line) or 0 (the others).
int CallXtensionInit(tagACRSETTINGS* settings);
int CallXtensionLine(std::uint16_t* shape, tagACRFIELDS fields, tagACRSETTINGS* settings, const char* line);
int CallXtensionRecord(tagACRRECORD* record, tagACRSETTINGS* settings);
int CallXtensionFinish(tagACRSETTINGS* settings);
