/*
 * On Windows, tests each standard stream separately and reopens on a console just those without a
 * usable handle, so a lone redirected stream keeps its target.
 */
#include "core/console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

void console_attach() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool out_ok = out && out != INVALID_HANDLE_VALUE && GetFileType(out) != 0;
    const bool err_ok = err && err != INVALID_HANDLE_VALUE && GetFileType(err) != 0;
    if (out_ok && err_ok) return;  // redirected to files or pipes: keep them
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) AllocConsole();
    // CONOUT$ can be opened only once the process has a console.
    if (!out_ok) freopen("CONOUT$", "w", stdout);
    if (!err_ok) freopen("CONOUT$", "w", stderr);
}
#else
void console_attach() {}
#endif
