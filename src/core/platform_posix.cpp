// The platform module for Linux and the other POSIX systems.
#include "core/platform.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

void platform_attach_console() {}

void platform_prompt_wakeups() {
#if defined(__linux__) && defined(SYS_sched_setattr)
    // Linux's scheduler takes the time slice a thread asks for (sched_runtime of the normal
    // policy) as how soon it wants to run once woken: a short one puts it ahead of busy
    // programs. Older kernels ignore it; the niceness stays as it is.
    struct {
        uint32_t size, policy;
        uint64_t flags;
        int32_t nice;
        uint32_t priority;
        uint64_t runtime, deadline, period;
    } attr = {};
    attr.size = sizeof attr;
    attr.policy = 0;  // SCHED_OTHER
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    attr.nice = errno == 0 ? nice : 0;
    attr.runtime = 100000;  // 0.1 ms
    syscall(SYS_sched_setattr, 0, &attr, 0u);
#endif
}

void platform_binary_output() {}

void platform_files_changed() {}

bool platform_sync_file(const char *path) {
    const int fd = path ? open(path, O_WRONLY | O_CLOEXEC) : -1;
    if (fd < 0) return SDL_SetError("%s", std::strerror(errno));
    const bool ok = fsync(fd) == 0 || SDL_SetError("%s", std::strerror(errno));
    close(fd);
    return ok;
}

uint32_t platform_process_id() { return static_cast<uint32_t>(getpid()); }

bool platform_is_regular_file(const char *path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Follows the path's symbolic links to the file they name, so that a save replaces the file
// itself and the links keep pointing at it. False (with the error set) for a loop.
static bool follow_links(std::string *path) {
    for (int hops = 0; hops < 32; ++hops) {
        struct stat link;
        if (lstat(path->c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
        std::vector<char> target(4096);
        const ssize_t n = readlink(path->c_str(), target.data(), target.size() - 1);
        if (n < 0) return SDL_SetError("%s", std::strerror(errno));
        const std::string to(target.data(), static_cast<size_t>(n));
        const size_t slash = path->rfind('/');
        *path = to.front() == '/' || slash == std::string::npos ? to : path->substr(0, slash + 1) + to;
    }
    return SDL_SetError("too many symbolic links");
}

// Writes all of the bytes to a new file; false (with the error set) when any of it fails, and
// then the new file is gone.
static bool write_new_file(const std::string &path, const void *bytes, size_t size, const struct stat *old) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return SDL_SetError("%s", std::strerror(errno));
    const char *data = static_cast<const char *>(bytes);
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = SDL_SetError("%s", n < 0 ? std::strerror(errno) : "nothing written");
        else done += static_cast<size_t>(n);
    }
    // The old file's permissions (and, where allowed, its owner) carry over to the new one.
    if (ok && old) {
        if (fchown(fd, old->st_uid, old->st_gid) != 0) { /* only the owner's group or root may */ }
        if (fchmod(fd, old->st_mode & 07777) != 0) ok = SDL_SetError("%s", std::strerror(errno));
    }
    if (ok && fsync(fd) != 0) ok = SDL_SetError("%s", std::strerror(errno));
    if (close(fd) != 0 && ok) ok = SDL_SetError("%s", std::strerror(errno));
    if (!ok) unlink(path.c_str());
    return ok;
}

bool platform_replace_file(const char *path_named, const void *bytes, size_t size) {
    std::string path = path_named;
    if (!follow_links(&path)) return false;
    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return SDL_SetError("not a regular file");
    if (exists && ((old.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0))
        return SDL_SetError("the file is read-only");
    const std::string temp = path + ".new";
    unlink(temp.c_str());  // left over from a save cut short (a folder stays, and the write fails)
    if (!write_new_file(temp, bytes, size, exists ? &old : nullptr)) return false;
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temp.c_str());
        return SDL_SetError("%s", std::strerror(error));
    }
    return true;
}

bool platform_user_settings_file(char *out, size_t size) {
    if (!out || size == 0) return false;
    out[0] = 0;
    const char *config = SDL_getenv("XDG_CONFIG_HOME");
    const char *home = SDL_getenv("HOME");
    // A relative XDG_CONFIG_HOME is not to be used (the base directory rules say so).
    if (config && config[0] == '/') SDL_snprintf(out, size, "%s/lumbrel/engine.ini", config);
    else if (home && home[0]) SDL_snprintf(out, size, "%s/.config/lumbrel/engine.ini", home);
    return out[0] != 0;
}

bool platform_folder_writable(const char *dir) { return dir && dir[0] && access(dir, W_OK) == 0; }

bool platform_renderer_device(SDL_Renderer *, char *out, size_t size) {
    if (out && size) out[0] = 0;
    return false;
}

bool platform_lacks_graphics_device() {
#ifdef __linux__
    return !SDL_GetPathInfo("/dev/dri", nullptr) && !SDL_GetPathInfo("/dev/nvidia0", nullptr);
#else
    return false;
#endif
}
