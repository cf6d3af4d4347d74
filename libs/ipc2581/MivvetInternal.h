#pragma once
// What the library's files share beyond the content handler.
#include <string>
#include <vector>

#include "pxdb/DbBase.h"

namespace Mivvet {

// Sets a property by its number (the readers' numbering); a number the database does not keep,
// or a refused value, is reported.
bool SetProp(pxdb::CDbBase* obj, int number, pxdb::VARIABLE value);

// A message with no domain to log it: the installed reporter, else the process log.
void ReportWithoutDomain(const std::string& text);

// The installed step chooser; false (Cancel) without one.
bool ChooseStep(const std::vector<std::string>& steps, std::string& chosen);

}  // namespace Mivvet
