#pragma once
// The item walk of GETFIRSTITEM / GETNEXTITEM lives as long as the run that started it.

// Ends the walk (the outermost run's end calls it).
void EndMacroItemWalk();
