#pragma once
// Database units of one inch, as the tests write their coordinates.
inline constexpr int kInch = 2540000;
