// What differs between the systems the program runs on: the console, standard output, replacing
// a file in one step, and the few questions about the machine the renderer asks. One source file
// per system implements it (platform_posix.cpp, platform_windows.cpp, platform_web.cpp); the build
// picks the one for its target, so nothing else in the engine asks which system it is on.
#pragma once
#include <cstddef>

#include <SDL3/SDL.h>

// Makes standard output and standard error reach a console for the tools and --debug: on Windows,
// a program started from a window has none, so it attaches to its parent's console or opens one
// (streams already redirected to files or pipes are kept). Elsewhere nothing.
void platform_attach_console();

// Puts standard output and standard error in binary mode, so that the tools print the same bytes
// on every system (no CR added before each line end). Call it after platform_attach_console.
void platform_binary_output();

// Writes bytes to a new file beside path (path + ".new", a left-over one removed first), then
// replaces path with it in one step; on failure the old file is whole and the temporary is gone;
// false with SDL's error set. A path that exists but is no regular file (a folder, a pipe, a
// device) is refused with "not a regular file", a read-only one with "the file is read-only".
// On POSIX systems a symbolic link is followed and the file it names is replaced, keeping its
// permissions; on Windows the path is replaced as named.
bool platform_replace_file(const char *path, const void *bytes, size_t size);

// Whether a path names a regular file (following links): what may be read as a settings file
// without waiting on a pipe or a device.
bool platform_is_regular_file(const char *path);

// After a save: the web persists its storage; elsewhere nothing.
void platform_files_changed();

// The name of the graphics adapter behind a renderer that only this system can ask (Direct3D 11
// on Windows), with " (cpu)" added for the system's own processor rasteriser; false when the
// renderer is not one of those or cannot tell.
bool platform_renderer_device(SDL_Renderer *renderer, char *out, size_t size);

// True where the machine plainly has no graphics device a driver could draw with (Linux without
// any device node for one), so that SDL's graphics renderers would draw on the processor.
bool platform_lacks_graphics_device();

// The calling convention of the system's graphics libraries (OpenGL, Vulkan) for function
// pointers taken from them: __stdcall on 32-bit Windows, the default everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define PLATFORM_GRAPHICS_CALL __stdcall
#else
#define PLATFORM_GRAPHICS_CALL
#endif
