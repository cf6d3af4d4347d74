// Tools > Test Points > Stagger... (2640): the test-layer check, "Stagger Test Points", then the
// stagger over the whole test layer or, in window mode, over each window picked.
#pragma once

constexpr int kCmdToolsTestPointStagger = 2640;
// False when refused or cancelled.
bool TestPointStaggerCommand();
// The start of the dialog's OK and of GO: window mode begins the window picking.
void BeginStagger();
void RegisterStaggerCommand();
