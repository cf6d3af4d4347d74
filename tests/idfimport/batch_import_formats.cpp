// The batch import's readers, registered once for this program (it has no composition root).
#include "support/BatchImportFormats.h"

namespace {

[[maybe_unused]] const ::testing::Environment* const kBatchImportFormats =
    ::testing::AddGlobalTestEnvironment(new pxtest::BatchImportFormats);

}  // namespace
