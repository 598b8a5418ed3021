// statistics_filter.cpp -- standard error without the program's statistics lines
#include "tools/render/statistics_filter.h"

#include <unistd.h>

#include <cstdio>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

void WriteToStandardError(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(STDERR_FILENO, data, size);
        if (n <= 0) return;  // standard error gone: nothing to tell anyone
        data += n;
        size -= static_cast<size_t>(n);
    }
}

StatisticsFilter standardErrorFilter{WriteToStandardError};

}  // namespace

void FilterStatistics(StatisticsFilter& f, const char* data, size_t size) {
    const size_t prefix = sizeof STATISTICS_PREFIX - 1;
    size_t passFrom = 0;  // the bytes from here up to the current one pass
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (f.dropping) {
            if (c == '\n') {
                f.dropping = false;
                f.lineStart = true;
            }
            passFrom = i + 1;
            continue;
        }
        if (!f.lineStart) {
            f.lineStart = c == '\n';
            continue;
        }
        f.sink(data + passFrom, i - passFrom);
        passFrom = i + 1;
        f.head[f.headLength++] = c;
        if (c == STATISTICS_PREFIX[f.headLength - 1]) {
            if (f.headLength == prefix) {
                f.dropping = true;
                f.lineStart = false;
                f.headLength = 0;
            }
            continue;
        }
        // Not a statistics line after all: what was held goes out.
        f.sink(f.head, f.headLength);
        f.headLength = 0;
        f.lineStart = c == '\n';
    }
    f.sink(data + passFrom, size - passFrom);  // nothing when the text ended held or dropped
}

void FlushStatistics(StatisticsFilter& f) {
    f.sink(f.head, f.headLength);
    f.headLength = 0;
}

#if defined(__EMSCRIPTEN__)
// The node renderer: its libc holds stderr constant, so the filter sits beneath it, on the
// runtime's writes to descriptor 2 (their bytes lie in the module's memory); the filter's own
// writes pass straight through.
extern "C" EMSCRIPTEN_KEEPALIVE void FilterStandardErrorWrite(const char* data, size_t size) {
    FilterStatistics(standardErrorFilter, data, size);
}

EM_JS(void, RouteStandardErrorThroughFilter, (), {
    const write = FS.write;
    let passing = false;
    FS.write = function(stream, buffer, offset, length, position, canOwn) {
        if (stream.fd != 2 || passing || buffer != HEAP8) return write.apply(this, arguments);
        passing = true;
        try {
            _FilterStandardErrorWrite(offset, length);
        } finally {
            passing = false;
        }
        return length;
    };
});

void DropStatisticsFromStandardError() { RouteStandardErrorThroughFilter(); }
#else
namespace {

ssize_t WriteFiltered(void* cookie, const char* data, size_t size) {
    FilterStatistics(*static_cast<StatisticsFilter*>(cookie), data, size);
    return static_cast<ssize_t>(size);
}

int CloseFiltered(void* cookie) {
    FlushStatistics(*static_cast<StatisticsFilter*>(cookie));
    return 0;
}

}  // namespace

void DropStatisticsFromStandardError() {
    FILE* filtered =
        fopencookie(&standardErrorFilter, "w", {nullptr, WriteFiltered, nullptr, CloseFiltered});
    if (!filtered) return;
    setvbuf(filtered, nullptr, _IONBF, 0);
    stderr = filtered;
}
#endif
