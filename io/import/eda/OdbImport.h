#pragma once
// The ODB++ job reader of the open chain: a job folder or an archive of one is read through the
// reader library into its step's domain, written as a temporary native design and read from it.
#include <memory>

#include "io/FormatReader.h"

std::unique_ptr<IFormatReader> MakeOdbFormatReader();
