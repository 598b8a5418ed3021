// whole_file_linux.cpp -- files made in full, then put in place: O_TMPFILE or a named temporary
#include "platform/whole_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Hops through symbolic links before giving up, as the kernel's own limit.
constexpr int MAX_LINK_HOPS = 40;
// A named temporary keeps this much of the target's name, to stay within NAME_MAX.
constexpr size_t TEMPORARY_STEM = 200;
// The access ACL as the kernel stores it: copied whole, so no ACL library is needed.
constexpr const char* ACL_ATTRIBUTE = "system.posix_acl_access";

bool forcedNamed = false;

bool NamedTemporaries() {
    static const bool asked = [] {
        const char* value = std::getenv("CINDER_NAMED_TEMPORARIES");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return forcedNamed || asked;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string Collapsed(const std::string& path) {
    std::string out;
    for (char c : path)
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    return out;
}

// The descriptor a name stands for (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N, /proc/PID/fd/N of this process), or -1.
int DescriptorOf(const std::string& path) {
    const std::string p = Collapsed(path);
    if (p == "/dev/stdout") return 1;
    if (p == "/dev/stderr") return 2;
    const std::string prefixes[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                    "/proc/" + std::to_string(getpid()) + "/fd/"};
    for (const std::string& prefix : prefixes) {
        if (!StartsWith(p, prefix)) continue;
        const std::string digits = p.substr(prefix.size());
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::atoi(digits.c_str());
    }
    return -1;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The named temporaries that exist now, so that a signal removes them before the process
// ends: a slot is in use while its flag is set.
constexpr int MAX_PENDING = 16;
struct Pending {
    int folder;
    char name[NAME_MAX + 1];
};
Pending pendingList[MAX_PENDING];
volatile sig_atomic_t pendingUsed[MAX_PENDING];

int AddPending(int folder, const std::string& name) {
    if (name.size() > NAME_MAX) return -1;
    for (int i = 0; i < MAX_PENDING; ++i)
        if (!pendingUsed[i]) {
            pendingList[i].folder = folder;
            std::memcpy(pendingList[i].name, name.c_str(), name.size() + 1);
            pendingUsed[i] = 1;
            return i;
        }
    return -1;
}

void DropPending(int slot) {
    if (slot >= 0) pendingUsed[slot] = 0;
}

// Every signal whose default is to end the process; the real-time ones are added at run time.
constexpr int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE,
                                  SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

void RemovePendingAndEnd(int signal, siginfo_t* info, void*) {
    // The kernel raises these at the writer itself, as from this process: the write then
    // fails with EPIPE or EFBIG, which the program reports.
    if ((signal == SIGPIPE || signal == SIGXFSZ) && info != nullptr && info->si_code == SI_USER &&
        info->si_pid == getpid())
        return;
    for (int i = 0; i < MAX_PENDING; ++i)
        if (pendingUsed[i]) unlinkat(pendingList[i].folder, pendingList[i].name, 0);
    // Ends as the signal would have ended it, with its exit status (and core, for SIGQUIT).
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

// A file's extended attributes, read through a descriptor of it or, where it may not be
// read, through the name /proc gives a descriptor of it opened only as a path.
#if !defined(__EMSCRIPTEN__)
struct AttributeSource {
    int fd = -1;
    std::string path;
    ssize_t List(char* out, size_t size) const {
        return fd >= 0 ? flistxattr(fd, out, size) : listxattr(path.c_str(), out, size);
    }
    ssize_t Get(const char* name, void* out, size_t size) const {
        return fd >= 0 ? fgetxattr(fd, name, out, size) : getxattr(path.c_str(), name, out, size);
    }
    // Onto the new file, through its descriptor.
    static int Set(int to, const char* name, const void* value, size_t size) {
        return fsetxattr(to, name, value, size, 0);
    }
    static int Remove(int from, const char* name) { return fremovexattr(from, name); }
};
#else
// The browser build's libc declares the attribute calls and has none of them: every file is
// on a filesystem without attributes.
struct AttributeSource {
    int fd = -1;
    std::string path;
    ssize_t List(char*, size_t) const { return errno = ENOTSUP, -1; }
    ssize_t Get(const char*, void*, size_t) const { return errno = ENOTSUP, -1; }
    static int Set(int, const char*, const void*, size_t) { return errno = ENOTSUP, -1; }
    static int Remove(int, const char*) { return errno = ENOTSUP, -1; }
};
#endif

// The bytes a size-then-fetch call gives, tried again while the size changes under it.
template <typename Call>
bool Fetch(Call call, std::vector<char>& out) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return false;
        out.resize(static_cast<size_t>(size));
        const ssize_t got = call(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}

// True when the name in the folder is where a file system is mounted: rename cannot
// replace it (EBUSY).
bool IsMountPoint([[maybe_unused]] int folder, [[maybe_unused]] const std::string& name,
                  dev_t device, dev_t folderDevice) {
#if defined(STATX_ATTR_MOUNT_ROOT)  // glibc's; the browser build's libc has no statx
    struct statx sx {};
    if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, 0, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#endif
    return device != folderDevice;
}

}  // namespace

void CatchEndingSignals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::vector<int> signals(std::begin(ENDING_SIGNALS), std::end(ENDING_SIGNALS));
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    struct sigaction handler {};
    handler.sa_sigaction = RemovePendingAndEnd;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    for (int s : signals) sigaddset(&handler.sa_mask, s);
    for (int s : signals) {
        struct sigaction now {};
        if (sigaction(s, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 ||
            now.sa_handler != SIG_DFL)
            continue;
        sigaction(s, &handler, nullptr);
    }
}

void ForceNamedTemporaries(bool on) { forcedNamed = on; }

WholeFile::~WholeFile() {
    Discard();
    CloseFolder();
}

bool WholeFile::Refuse(const char* why) {
    refusal = why;
    return false;
}

void WholeFile::CloseFolder() {
    if (folder >= 0) close(folder);
    folder = -1;
}

bool WholeFile::Examine(const std::string& given, Placing how) {
    Discard();
    CloseFolder();
    path = given;
    placing = how;
    error = 0;
    refusal = nullptr;
    inPlace = replaces = exists = false;
    descriptor = -1;
    device = inode = 0;
    name.clear();
    if (given.empty()) return Fail(ENOENT);
    // The name's own symbolic links are followed, so that a link keeps pointing where it
    // did and its target is replaced; a new name takes no link at all.
    std::string resolved = given;
    struct stat st {};
    for (int hop = 0;; ++hop) {
        const int d = DescriptorOf(resolved);
        if (d >= 0) {
            // Written as the process was given it: at its offset, appending if it appends.
            if (fstat(d, &st) != 0) return Fail(errno);
            descriptor = d;
            inPlace = exists = true;
            device = st.st_dev;
            inode = st.st_ino;
            return true;
        }
        if (lstat(resolved.c_str(), &st) != 0) {
            if (errno != ENOENT) return Fail(errno);
            return ExamineFile(resolved, nullptr);
        }
        if (StartsWith(Collapsed(resolved), "/proc/") || !S_ISLNK(st.st_mode) ||
            how == Placing::NewName)
            return ExamineFile(resolved, &st);
        if (hop == MAX_LINK_HOPS) return Fail(ELOOP);
        char link[PATH_MAX];
        const ssize_t length = readlink(resolved.c_str(), link, sizeof link - 1);
        if (length < 0) return Fail(errno);
        const std::string next(link, static_cast<size_t>(length));
        const size_t slash = resolved.rfind('/');
        resolved = next[0] == '/' || slash == std::string::npos
                       ? next
                       : resolved.substr(0, slash + 1) + next;
    }
}

bool WholeFile::ExamineFile(const std::string& resolved, const struct stat* st) {
    exists = st != nullptr;
    if (exists) {
        device = st->st_dev;
        inode = st->st_ino;
        if (S_ISDIR(st->st_mode)) return Fail(EISDIR);
        if (placing == Placing::NewName) return Fail(EEXIST);
        if (!S_ISREG(st->st_mode) || StartsWith(Collapsed(resolved), "/proc/")) {
            inPlace = true;  // a device, a pipe, a file of /proc
            return true;
        }
    }
    const size_t slash = resolved.rfind('/');
    name = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    if (name.empty()) return Fail(EISDIR);
    if (name.size() > NAME_MAX) return Fail(ENAMETOOLONG);
    // Everything after this goes through the folder's descriptor, so that the temporary's
    // longer name never makes a path longer than the target's own.
    const std::string folderPath = slash == std::string::npos ? "." : resolved.substr(0, slash + 1);
    folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES)
        folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat fst {};
    if (folder < 0 || fstat(folder, &fst) != 0) return Fail(errno);
    if (!exists) {
        device = fst.st_dev;
        inode = fst.st_ino;
        return true;
    }
    if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail(errno);  // as opening it would say
    replaces = true;
    mode = st->st_mode & 07777;
    owner = st->st_uid;
    group = st->st_gid;
    if (st->st_nlink > 1)
        return Refuse(
            "it has other hard links: a new file in its place would leave them the old bytes, "
            "and writing into it could leave it half written");
    const uid_t me = geteuid();
    if ((fst.st_mode & S_ISVTX) != 0 && me != 0 && st->st_uid != me && fst.st_uid != me)
        return Refuse(
            "it is another user's file in a folder with the sticky bit, where only they may "
            "replace it");
    if (IsMountPoint(folder, name, st->st_dev, fst.st_dev))
        return Refuse("it is a mount point, where no other file can be put in its place");
    return true;
}

bool WholeFile::SameFileAs(const WholeFile& other) const {
    if (device != other.device || inode != other.inode || exists != other.exists) return false;
    return exists || name == other.name;
}

bool WholeFile::Open() {
    if (fd >= 0) return true;
    if (error != 0 || refusal != nullptr) return false;
    if (descriptor >= 0) {
        fd = descriptor;
        ownsFd = false;
        return true;
    }
    ownsFd = true;
    if (inPlace) {
        fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        return fd >= 0 || Fail(errno);
    }
    if (folder < 0) return Fail(EBADF);  // never examined
    // No name until it is whole: no way of ending leaves it behind. It gets a name through
    // /proc's link to its descriptor.
    if (!NamedTemporaries() && access("/proc/self/fd", X_OK) == 0) {
        fd = openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd >= 0) {
            nameless = true;
            return true;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!NextTemporary()) return false;
        // 0666: the kernel takes the umask (and a folder's default ACL) off, as for any new file.
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd >= 0) return true;
        const int cause = errno;
        DropTemporary();
        if (cause != EEXIST) return Fail(cause);
    }
    return Fail(EEXIST);
}

bool WholeFile::NextTemporary() {
    static unsigned serial = 0;
    char made[NAME_MAX + 1];
    const int length =
        std::snprintf(made, sizeof made, ".%.*s.%ld.%u.part", static_cast<int>(TEMPORARY_STEM),
                      name.c_str(), static_cast<long>(getpid()), serial++);
    temporary = std::string(made, length > 0 ? static_cast<size_t>(length) : 0);
    // Listed before it exists: a signal between the two finds nothing to remove.
    pending = AddPending(folder, temporary);
    return true;
}

void WholeFile::DropTemporary() {
    DropPending(pending);
    pending = -1;
    temporary.clear();
}

long WholeFile::WriteSome(const char* bytes, size_t size) { return write(fd, bytes, size); }

bool WholeFile::CarryOver() {
    if (!replaces) return true;
    // Root replacing another user's file gives it back to them; elsewhere this changes
    // nothing or is not allowed, and the file stays the writer's.
    if (fchown(fd, owner, group) != 0) errno = 0;
    if (fchmod(fd, mode) != 0) return Fail(errno);
    AttributeSource source;
    source.fd =
        openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int pathFd = -1;
    if (source.fd < 0) {
        pathFd = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (pathFd < 0) return Fail(errno);
        source.path = ProcPath(pathFd);
    }
    std::vector<char> names, value;
    bool ok = Fetch([&](char* out, size_t size) { return source.List(out, size); }, names);
    if (!ok && (errno == ENOTSUP || errno == ENODATA)) {
        names.clear();  // a filesystem without attributes: nothing to carry
        ok = true;
    }
    bool acl = false;
    for (size_t at = 0; ok && at < names.size(); at += std::strlen(&names[at]) + 1) {
        const char* attribute = &names[at];
        const bool isAcl = std::strcmp(attribute, ACL_ATTRIBUTE) == 0;
        if (!isAcl && std::strncmp(attribute, "user.", 5) != 0) continue;
        ok = Fetch([&](char* out, size_t size) { return source.Get(attribute, out, size); },
                   value) &&
             AttributeSource::Set(fd, attribute, value.data(), value.size()) == 0;
        acl = acl || isAcl;
    }
    // Without an ACL of its own the file takes none from its folder's default either: its
    // mode alone says who may read it, as before.
    if (ok && !acl && AttributeSource::Remove(fd, ACL_ATTRIBUTE) != 0 && errno != ENODATA &&
        errno != ENOTSUP)
        ok = false;
    const int cause = errno;
    close(source.fd >= 0 ? source.fd : pathFd);
    return ok || Fail(cause);
}

bool WholeFile::Finish() {
    if (fd < 0) return Fail(error != 0 ? error : EBADF);
    if (error == 0 && inPlace) {
        if (ownsFd && close(fd) != 0) error = errno;
        fd = -1;
        return error == 0;
    }
    if (error == 0) CarryOver();
    if (error == 0 && fsync(fd) != 0) Fail(errno);
    // A nameless file gets a name beside the target now, so that putting every file of a
    // run in place needs nothing but renames; a new name is linked to by Place itself.
    if (error == 0 && nameless && placing == Placing::Replace) {
        const std::string source = ProcPath(fd);
        while (error == 0 && NextTemporary()) {
            if (linkat(AT_FDCWD, source.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const int cause = errno;
            DropTemporary();
            if (cause != EEXIST) Fail(cause);
        }
    }
    if (error == 0 && (!nameless || placing == Placing::Replace)) {
        if (close(fd) != 0) Fail(errno);
        fd = -1;
    }
    if (error == 0) return true;
    Discard();
    return false;
}

bool WholeFile::Place() {
    if (error != 0 || refusal != nullptr) return false;
    if (inPlace) return true;
    int result = 0;
    if (placing == Placing::Replace) {
        result = renameat(folder, temporary.c_str(), folder, name.c_str());
    } else if (nameless) {
        result = linkat(AT_FDCWD, ProcPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
    } else {
#if defined(RENAME_NOREPLACE)
        result = renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE);
#else  // the browser build's libc has no renameat2: the link below, as on such a filesystem
        result = -1;
        errno = EINVAL;
#endif
        if (result != 0 &&
            errno == EINVAL) {  // a filesystem without it: a link cannot replace either
            result = linkat(folder, temporary.c_str(), folder, name.c_str(), 0);
            if (result == 0) unlinkat(folder, temporary.c_str(), 0);
        }
    }
    if (result != 0) {
        const int cause = errno;
        Discard();
        return Fail(cause);
    }
    DropTemporary();
    Discard();
    // The new name on the disk too; a folder opened only as a path cannot be synced.
    if (fsync(folder) != 0 && errno != EBADF && errno != EINVAL) return Fail(errno);
    return true;
}

void WholeFile::Discard() {
    if (fd >= 0 && ownsFd) close(fd);
    fd = -1;
    if (!temporary.empty() && folder >= 0) unlinkat(folder, temporary.c_str(), 0);
    DropTemporary();
    nameless = false;
}
