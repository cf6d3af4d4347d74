// Setup > Coupons... and the navigator's Create Coupons...: the one Coupon Setup window.
#pragma once

class CCouponWindow;

// Opens the window over a new model, or brings the open one to the top.
void ShowSetupCouponsDialog();
// The open window's model (null while none).
CCouponWindow* CouponSetupWindow();
// The window goes: after its OK the document is marked modified; with cancelFirst its Cancel
// runs first (the design is closing).
void CloseSetupCouponsDialog(bool cancelFirst);
void RegisterCouponCommands();
