#pragma once
// Numbers as the file's attributes give them: white space first skipped, the longest number at
// the front taken, 0 when there is none; never the user's locale.
namespace Mivvet {

double LeadingDouble(const char* text);
// Beyond the int range: limited to it.
int LeadingInt(const char* text);

}  // namespace Mivvet
