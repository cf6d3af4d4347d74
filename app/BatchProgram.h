// The job of `pradelix --batch`: no window, but the Qt back ends (bitmap bands, fonts) get an
// offscreen application object the first time one of them needs it.
#pragma once

struct tagCOMMANDLINE;

int RunBatchProgram(const tagCOMMANDLINE& line);
