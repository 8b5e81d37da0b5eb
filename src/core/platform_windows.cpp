// The platform module for Windows.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <d3d11.h>
#include <dxgi.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "core/platform.h"

void platform_attach_console() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    const bool out_ok = out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN;
    const bool err_ok = err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN;
    if (out_ok && err_ok) return;  // redirected to files or pipes: keep them
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) AllocConsole();
    if (!out_ok) (void)std::freopen("CONOUT$", "w", stdout);
    if (!err_ok) (void)std::freopen("CONOUT$", "w", stderr);
}

void platform_binary_output() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

void platform_files_changed() {}

void platform_prompt_wakeups() {}

// The path in the wide characters of Windows's file calls (the program's paths are UTF-8).
static std::wstring wide(const char *path) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Sets SDL's error to the system's words for its last error.
static bool system_error() {
    const DWORD code = GetLastError();
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
        text[--n] = 0;
    if (n == 0) return SDL_SetError("system error %lu", static_cast<unsigned long>(code));
    return SDL_SetError("%s", text);
}

// 1 when the path names a file on a disk, 0 when it names something else (a folder, a pipe, a
// device), -1 when nothing can be opened there.
static int disk_file(const std::wstring &path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return 0;
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    return disk ? 1 : 0;
}

bool platform_is_regular_file(const char *path) { return path && disk_file(wide(path)) == 1; }

bool platform_replace_file(const char *path, const void *bytes, size_t size) {
    const std::wstring target = wide(path);
    if (target.empty()) return SDL_SetError("not a file name");
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (disk_file(target) == 0) return SDL_SetError("not a regular file");
        if (attributes & FILE_ATTRIBUTE_READONLY) return SDL_SetError("the file is read-only");
    }
    const std::wstring temp = target + L".new";
    DeleteFileW(temp.c_str());  // left over from a save cut short (a folder stays, and the write fails)
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return system_error();
    bool ok = true;
    const char *data = static_cast<const char *>(bytes);
    for (size_t done = 0; ok && done < size;) {
        const DWORD chunk = static_cast<DWORD>(size - done > (1u << 30) ? (1u << 30) : size - done);
        DWORD written = 0;
        if (!WriteFile(h, data + done, chunk, &written, nullptr) || written == 0) ok = system_error();
        else done += written;
    }
    if (ok && !FlushFileBuffers(h)) ok = system_error();
    if (!CloseHandle(h) && ok) ok = system_error();
    // MOVEFILE_REPLACE_EXISTING: the new file takes the old one's place in one step, or the old
    // one stays as it was (a file held open by another program without leave to delete it).
    if (ok && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ok = system_error();
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

bool platform_user_settings_file(char *out, size_t size) {
    if (!platform_user_data_dir(out, size)) return false;
    SDL_strlcat(out, "engine.ini", size);
    return true;
}

// Windows's permission bits don't tell (a folder under Program Files is "writable" to a program
// that Windows then redirects elsewhere): a file is created there and removed at once.
bool platform_folder_writable(const char *dir) {
    if (!dir || !dir[0]) return false;
    std::wstring probe = wide(dir);
    if (probe.empty()) return false;
    if (probe.back() != L'\\' && probe.back() != L'/') probe += L'\\';
    probe += L"lumbrel-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

bool platform_sync_file(const char *path) {
    const std::wstring name = path ? wide(path) : std::wstring();
    if (name.empty()) return SDL_SetError("not a file name");
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return system_error();
    const bool ok = FlushFileBuffers(h) || system_error();
    CloseHandle(h);
    return ok;
}

uint32_t platform_process_id() { return static_cast<uint32_t>(GetCurrentProcessId()); }

bool platform_renderer_device(SDL_Renderer *renderer, char *out, size_t size) {
    if (out && size) out[0] = 0;
    const char *name = renderer ? SDL_GetRendererName(renderer) : nullptr;
    if (!name || SDL_strcasecmp(name, "direct3d11") != 0) return false;
    // The adapter of the device; Windows's own rasteriser on the processor is the
    // "Microsoft Basic Render Driver", vendor 0x1414, device 0x8C.
    auto *d3d = static_cast<ID3D11Device *>(SDL_GetPointerProperty(
        SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_D3D11_DEVICE_POINTER, nullptr));
    IDXGIDevice *dxgi = nullptr;
    if (!d3d || FAILED(d3d->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void **>(&dxgi))))
        return false;
    IDXGIAdapter *adapter = nullptr;
    DXGI_ADAPTER_DESC desc = {};
    const bool known = SUCCEEDED(dxgi->GetAdapter(&adapter)) && SUCCEEDED(adapter->GetDesc(&desc));
    if (adapter) adapter->Release();
    dxgi->Release();
    if (!known) return false;
    char *utf8 = SDL_iconv_wchar_utf8(desc.Description);
    SDL_snprintf(out, size, "%s%s", utf8 ? utf8 : "",
                 desc.VendorId == 0x1414 && desc.DeviceId == 0x8C ? " (cpu)" : "");
    SDL_free(utf8);
    return true;
}

bool platform_lacks_graphics_device() { return false; }
