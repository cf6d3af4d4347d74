// Add > Barcode (1286): the "Define Barcode" dialog; after OK the symbol becomes a new custom
// aperture, the current D-code, and Add Flash places it.
#pragma once

constexpr int kCmdAddBarcode = 1286;

// False when no design is open, the dialog was cancelled, or the symbol could not be made (its
// reason was on the dialog's message line).
bool AddBarcodeCommand();
void RegisterBarcodeCommand();
