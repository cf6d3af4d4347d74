// The one Qt widgets application of the window tests, on the offscreen platform.
#pragma once

#include <functional>

class QWidget;

namespace pxtest {

// Makes it on first use; it lives for the whole run.
void EnsureQtWidgetsApplication();

// Runs the answer on the modal dialog once it is up (polling, so a slow start does not miss it).
void WhenModal(std::function<void(QWidget*)> answer);

}  // namespace pxtest
