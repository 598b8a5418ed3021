// whole_file_windows.cpp -- files made in full, then put in place: a named temporary, MoveFileEx
#include "platform/whole_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// MoveFileEx's and GetFileAttributes's answers as errno values, for one way of saying why.
int ErrnoOf(DWORD code) {
    // Codes not listed become EIO. Both "exists" codes give EEXIST, so a name taken before the
    // move and one taken during it are reported alike.
    switch (code) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
    }
}

}  // namespace

// No signals remove files on Windows, and every temporary here has a name.
void CatchEndingSignals() {}

void ForceNamedTemporaries(bool) {}

WholeFile::~WholeFile() { Discard(); }

bool WholeFile::Examine(const std::string& given, Placing how) {
    // A WholeFile can be used again: a temporary left from an earlier round is closed and removed
    // before its name is forgotten.
    Discard();
    path = name = given;
    placing = how;
    error = 0;
    refusal = nullptr;
    replaces = false;
    if (given.empty()) return Fail(ENOENT);
    const DWORD attributes = GetFileAttributesA(given.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        // Only a missing file is good news here, for either way of placing. A missing folder is
        // ERROR_PATH_NOT_FOUND and fails with ENOENT, since no temporary could be made beside the
        // name.
        return code == ERROR_FILE_NOT_FOUND || Fail(ErrnoOf(code));
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(EISDIR);
    if (how == Placing::NewName) return Fail(EEXIST);
    replaces = true;
    return true;
}

bool WholeFile::SameFileAs(const WholeFile& other) const { return name == other.name; }

bool WholeFile::Open() {
    if (fd >= 0) return true;
    if (error != 0) return false;
    static unsigned serial = 0;
    const size_t slash = name.find_last_of("/\\");
    const std::string folderPath = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // The temporary lies in the target's own folder, so that Place moves it within one volume. For
    // "out\a.bmp" in process 1234 the first try is "out\.a.bmp.1234.0.part". The serial grows with
    // each try, and a name already taken leads to the next, 100 times at most.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folderPath + "." + leaf + "." + std::to_string(GetCurrentProcessId()) + "." +
                    std::to_string(serial++) + ".part";
        fd = _open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                   _S_IREAD | _S_IWRITE);
        if (fd >= 0) return true;
        const int cause = errno;
        // _O_EXCL failed, so a file of that name is not ours. Clearing the name keeps Discard from
        // removing it; errno is saved first.
        temporary.clear();
        if (cause != EEXIST) return Fail(cause);
    }
    return Fail(EEXIST);
}

long WholeFile::WriteSome(const char* bytes, size_t size) {
    // _write takes an unsigned count and returns an int, so one call is given at most 0x40000000
    // bytes. The caller has to go on from the count returned.
    return _write(fd, bytes, size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size));
}

bool WholeFile::Finish() {
    if (fd < 0) return Fail(error != 0 ? error : EBADF);
    if (error == 0 && _commit(fd) != 0) Fail(errno);
    // The file is closed even after a failed commit, but a failed close is reported only when
    // nothing failed before it.
    if (_close(fd) != 0 && error == 0) Fail(errno);
    fd = -1;
    if (error == 0) return true;
    Discard();
    return false;
}

bool WholeFile::Place() {
    if (error != 0) return false;
    // Finish has to come first, as the temporary must be closed to be moved. Without
    // MOVEFILE_REPLACE_EXISTING the move fails if a file has taken the name since Examine, so a
    // new name never overwrites one.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (placing == Placing::Replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExA(temporary.c_str(), name.c_str(), flags)) {
        // The code is read before Discard, whose own calls could change it.
        const int cause = ErrnoOf(GetLastError());
        Discard();
        return Fail(cause);
    }
    // The temporary's name no longer stands for a file of ours, and the destructor's Discard finds
    // nothing to remove.
    temporary.clear();
    return true;
}

void WholeFile::Discard() {
    // Closing comes before removing, since Windows does not delete a file this descriptor still
    // holds open. Clearing both fields makes a second call do nothing.
    if (fd >= 0) _close(fd);
    fd = -1;
    if (!temporary.empty()) std::remove(temporary.c_str());
    temporary.clear();
}
