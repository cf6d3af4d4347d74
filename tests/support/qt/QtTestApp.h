// The toolkit's application object of the Qt tests: made once, on the offscreen platform, before
// the first test (fonts and painters need it), and kept for the whole run.
#pragma once

namespace pxtest {

// Makes the application when there is none yet; later calls do nothing.
void EnsureQtApplication();

}  // namespace pxtest
