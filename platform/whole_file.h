// whole_file.h -- a file made in full where no one sees it, then put in place in one step
//
// The renderer's outputs, the resource-script reader's source file and F11's picture are
// written through it, so that a file is either what it was or complete. On Linux the bytes
// go to a file with no name in the target's folder (O_TMPFILE) that gets one only when it
// is on the disk; where the filesystem refuses that, to a named temporary beside the target
// (".NAME.PID.N.part"), removed on failure and, once CatchEndingSignals ran, on any signal
// that ends the process. A target that is no regular file (a device, a pipe, a descriptor
// such as /dev/stdout) is written in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct stat;

// How a finished file takes its name: over what is there, or only where nothing is.
enum class Placing { Replace, NewName };

class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();  // what was neither placed nor discarded is discarded
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Looks at what `path` leads to and makes nothing. False when it cannot be written
    // (Error() holds the errno) or may not be replaced whole (Refused(): a file with other
    // hard links, another user's file in a sticky folder, a mount point).
    bool Examine(const std::string& path, Placing placing);
    // Makes the file the bytes go to (or opens the device, pipe or descriptor).
    bool Open();
    // Writes all the bytes or remembers why not; Finish then reports it.
    bool Write(const void* data, size_t size);
    // Every byte on the disk, with the mode, owner, ACL and user.* attributes of the file
    // it replaces, under a name beside the target (NewName: still none). Nothing replaced yet.
    bool Finish();
    // Renames over the target (NewName: links to the name, EEXIST when it is taken), then
    // syncs the folder.
    bool Place();
    bool Commit() { return Finish() && Place(); }
    // Drops what was written: the temporary goes, the target stays as it was.
    void Discard();

    // Whether two examined targets are one file: the same device and inode, or for a name
    // not taken yet the same folder and name.
    bool SameFileAs(const WholeFile& other) const;

    const std::string& Path() const { return path; }
    bool IsOpen() const { return fd >= 0; }
    bool InPlace() const { return inPlace; }
    bool Refused() const { return refusal != nullptr; }
    int Error() const { return error; }
    // Why the last step failed: the refusal, or the errno's text.
    std::string Cause() const;

private:
    bool Fail(int cause);
    long WriteSome(const char* bytes, size_t size);  // the system's write: -1 with errno
    bool Refuse(const char* why);
    bool ExamineFile(const std::string& resolved, const struct stat* st);
    bool CarryOver();
    bool NextTemporary();
    void DropTemporary();
    void CloseFolder();

    std::string path;  // as given
    std::string name;  // the target's name in its folder
    int folder = -1;   // the target's folder
    int fd = -1;
    bool ownsFd = true;     // false for a descriptor the process was given
    int pending = -1;       // the named temporary's slot in the list signals clear
    std::string temporary;  // its name beside the target, empty while it has none
    bool nameless = false;  // made with O_TMPFILE
    bool inPlace = false;
    bool exists = false;    // the name leads to a file now
    bool replaces = false;  // a regular file is there: what it carries comes over
    Placing placing = Placing::Replace;
    int descriptor = -1;  // the descriptor a name like /dev/stdout stands for
    int error = 0;
    const char* refusal = nullptr;
    unsigned mode = 0, owner = 0, group = 0;
    uint64_t device = 0, inode = 0;  // the target's, or its folder's while it does not exist
};

// Installs, once, a handler on every signal that would end the process by default (not
// one it ignores) that removes the named temporaries before the process ends by the
// signal. SIGPIPE and SIGXFSZ that the process's own write raised are let through, so the
// write fails with EPIPE or EFBIG and the program says so.
void CatchEndingSignals();

// Named temporaries even where O_TMPFILE works, to test that way; CINDER_NAMED_TEMPORARIES=1
// in the environment does the same for a program.
void ForceNamedTemporaries(bool on);
