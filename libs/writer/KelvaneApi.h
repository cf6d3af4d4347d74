#pragma once

// The design writer is a shared library built with hidden visibility: only what the import front
// ends call carries KELVANE_API.
#define KELVANE_API __attribute__((visibility("default")))
