// Runs without a screen (the offscreen and minimal Qt platforms of batch runs and tests): no
// window can be shown and answered there, and printers are PDF files.
#pragma once

bool RunsWithoutScreen();
