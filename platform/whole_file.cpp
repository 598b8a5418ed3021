// whole_file.cpp -- what a whole file does alike on every system: its writes and its failures
#include "platform/whole_file.h"

#include <cerrno>
#include <cstring>

std::string WholeFile::Cause() const { return refusal != nullptr ? refusal : std::strerror(error); }

bool WholeFile::Fail(int cause) {
    error = cause != 0 ? cause : EIO;
    return false;
}

bool WholeFile::Write(const void* data, size_t size) {
    if (fd < 0) {
        if (error == 0) error = EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && error == 0) {
        const long n = WriteSome(bytes, size);
        if (n < 0) {
            if (errno != EINTR) error = errno;
            continue;
        }
        if (n == 0) {
            error = ENOSPC;  // a write that takes nothing and says nothing: the device is full
            continue;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return error == 0;
}
