// Tools > NC > Set Group Order... (2350): the "Set NC Group Order" dialog, then group numbers
// given item by item or window by window, with F, L, N, P and G to move the running number.
#pragma once

void RegisterNcGroupOrderCommand();
