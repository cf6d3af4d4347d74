#pragma once
// A text form of the record model, for comparing two reads.
#include <string>

#include "libs/gencad/GenCADModel.h"

namespace ambery {

std::string DumpModel(const CGenCADModel& model);

}  // namespace ambery
