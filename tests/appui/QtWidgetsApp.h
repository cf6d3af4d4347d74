// The one Qt widgets application of the window tests, on the offscreen platform.
#pragma once

namespace pxtest {

// Makes it on first use; it lives for the whole run.
void EnsureQtWidgetsApplication();

}  // namespace pxtest
