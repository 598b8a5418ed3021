// output_file.cpp -- the renderer's files: complete or untouched
#include "tools/render/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/render/render_options.h"

namespace {

// Hops through symbolic links before giving up, as the kernel's own limit.
constexpr int MAX_LINK_HOPS = 40;
// The temporary's name keeps this much of the target's, to stay within a folder entry's
// length (NAME_MAX) whatever the target's name.
constexpr size_t TEMPORARY_STEM = 200;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The temporaries that exist now, so that an interrupted run (Ctrl-C, kill) removes them
// before it ends: a slot is in use while its flag is set.
constexpr int MAX_PENDING = 8;
char pendingPath[MAX_PENDING][PATH_MAX];
volatile sig_atomic_t pendingUsed[MAX_PENDING];
constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

void RemovePendingAndEnd(int signal) {
    for (int i = 0; i < MAX_PENDING; ++i)
        if (pendingUsed[i]) unlink(pendingPath[i]);
    // Ends as the signal would have ended the run, with its exit status.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

// Installs the handler once, for each signal that would end the run (not an ignored one).
void HandleInterrupts() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : INTERRUPTS) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = RemovePendingAndEnd;
        sigemptyset(&handler.sa_mask);
        for (int other : INTERRUPTS) sigaddset(&handler.sa_mask, other);
        sigaction(signal, &handler, nullptr);
    }
}

int AddPending(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    HandleInterrupts();
    for (int i = 0; i < MAX_PENDING; ++i)
        if (!pendingUsed[i]) {
            std::memcpy(pendingPath[i], path.c_str(), path.size() + 1);
            pendingUsed[i] = 1;
            return i;
        }
    return -1;
}

void DropPending(int slot) {
    if (slot >= 0) pendingUsed[slot] = 0;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

std::string OutputFile::Failure(int cause) const { return Failure(std::strerror(cause)); }

std::string OutputFile::Failure(const char* cause) const { return "cannot write " + Quoted(target) + ": " + cause; }

bool OutputFile::Open(const std::string& path, std::string& error) {
    Discard();
    target = resolved = path;
    writeError = 0;
    inPlace = replaces = false;
    if (path.empty()) {
        error = "cannot write a file with an empty name";
        return false;
    }
    // Follow the name's own symbolic links, so that a link keeps pointing where it did and
    // its target is replaced. A descriptor's name (/dev/stdout, /proc/self/fd/N) is written
    // in place: renaming over what it leads to would take the file from under its opener.
    struct stat st {};
    for (int hop = 0;; ++hop) {
        if (StartsWith(resolved, "/proc/") || StartsWith(resolved, "/dev/fd/")) {
            inPlace = true;
            break;
        }
        if (lstat(resolved.c_str(), &st) != 0) {
            if (errno != ENOENT) {
                error = Failure(errno);
                return false;
            }
            break;  // a new file
        }
        if (!S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) {
                error = Failure(EISDIR);
                return false;
            }
            if (S_ISREG(st.st_mode)) {
                if (access(resolved.c_str(), W_OK) != 0) {  // as opening it for writing would say
                    error = Failure(errno);
                    return false;
                }
                replaces = true;
                mode = st.st_mode & 07777;
                owner = st.st_uid;
                group = st.st_gid;
            } else {
                inPlace = true;
            }
            break;
        }
        if (hop == MAX_LINK_HOPS) {
            error = Failure(ELOOP);
            return false;
        }
        char link[PATH_MAX];
        const ssize_t length = readlink(resolved.c_str(), link, sizeof link - 1);
        if (length < 0) {
            error = Failure(errno);
            return false;
        }
        const std::string next(link, static_cast<size_t>(length));
        resolved = next[0] == '/' ? next : FolderOf(resolved) + next;
    }

    if (inPlace) {
        fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            error = Failure(errno);
            return false;
        }
        return true;
    }
    const std::string name = NameOf(resolved);
    if (name.size() > NAME_MAX) {
        error = Failure(ENAMETOOLONG);
        return false;
    }
    // 0666: the kernel takes the umask (and a folder's default ACL) off, as for any new file.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = FolderOf(resolved) + "." + name.substr(0, TEMPORARY_STEM) + "." +
                    std::to_string(getpid()) + "." + std::to_string(serial++) + ".part";
        // Listed before it exists: a signal between the two finds nothing to remove.
        pending = AddPending(temporary);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        DropPending(pending);
        pending = -1;
        if (errno != EEXIST) break;
    }
    if (fd < 0) {
        const int cause = errno;
        temporary.clear();
        error = Failure(cause);
        return false;
    }
    return true;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (fd < 0) {
        if (writeError == 0) writeError = EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && writeError == 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            if (errno != EINTR) writeError = errno;
            continue;
        }
        if (n == 0) {
            writeError = ENOSPC;  // a write that takes nothing and says nothing: the device is full
            continue;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return writeError == 0;
}

bool OutputFile::Commit(std::string& error) {
    if (fd < 0) {
        error = Failure(writeError ? writeError : EBADF);
        return false;
    }
    int cause = writeError;
    if (cause == 0 && !inPlace) {
        if (replaces) {
            // Root replacing another user's file gives it back to them; elsewhere this
            // changes nothing or is not allowed, and the file stays the writer's.
            if (fchown(fd, owner, group) != 0) errno = 0;
            if (fchmod(fd, mode) != 0) cause = errno;
        }
        if (cause == 0 && fsync(fd) != 0) cause = errno;
    }
    if (close(fd) != 0 && cause == 0) cause = errno;
    fd = -1;
    // Off the list before the rename: once renamed, the listed name would be the target's.
    DropPending(pending);
    pending = -1;
    if (cause == 0 && !inPlace && rename(temporary.c_str(), resolved.c_str()) != 0) cause = errno;
    if (cause != 0) {
        if (!temporary.empty()) unlink(temporary.c_str());
        temporary.clear();
        error = Failure(cause);
        return false;
    }
    temporary.clear();
    return true;
}

void OutputFile::Discard() {
    if (fd >= 0) close(fd);
    fd = -1;
    if (!temporary.empty()) unlink(temporary.c_str());
    DropPending(pending);
    pending = -1;
    temporary.clear();
}
