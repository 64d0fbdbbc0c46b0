#pragma once

namespace tundrel {

// A front end that lets its user stop a long call (Ctrl-C in R) installs a check here. The
// library's long loops (reading a file, loading a table, the year loops of the analysis)
// call it between pieces of work that take well under a tenth of a second; the check throws
// to stop the call, and the library unwinds it like any other error, leaking nothing. The
// check must be cheap, or time itself: the loops call it often. The program installs none.
using InterruptCheck = void (*)();

// Installs `check` (nullptr removes it) and returns the one it replaces.
InterruptCheck SetInterruptCheck(InterruptCheck check);

// Calls the installed check, if any.
void CheckForInterrupt();

}  // namespace tundrel
