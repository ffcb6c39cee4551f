// The one way out when setting up fails: the program cannot show anything without its window,
// its GL resources, its assets or its song, so it says what failed and ends. Nothing is
// released; the process exit does that.
#pragma once

// Writes "intro: <what>" and a line break on standard error, then ends the process with status 1.
// Diagnostics that explain the failure (a shader's compile log) go to standard error before it.
[[noreturn]] void fail(const char* what);
