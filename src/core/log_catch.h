// Keeping what one step of a tool logs, so that the tool can name why the step failed on
// standard error without --debug.
#pragma once
#include <cstddef>

// From now on the log's lines are also kept (they still go where they went). Harmless when
// already keeping.
void log_catch_begin();
// Stops keeping and copies the last line kept into out (empty when none).
void log_catch_end(char *out, size_t capacity);
