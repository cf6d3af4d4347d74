// A device's display colour: the first palette slot from a seed on whose colour stands apart from
// the drawing background, neither too dark nor too light.
#pragma once

// The seed is a device number, a footprint number or a colour read from a library file.
int DeviceColorFromSeed(int seed);
bool IsUsableDeviceColor(int colour);
