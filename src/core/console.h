// The console that the command-line tools and --debug write to.
#pragma once

// Makes standard output and standard error reach a console: on Windows, a program started from a
// window has none, so it attaches to its parent's console or opens one. Elsewhere the standard
// streams are used as they are.
void console_attach();
