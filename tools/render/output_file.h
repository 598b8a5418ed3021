// output_file.h -- an output file that is complete or untouched: written beside, then renamed
#pragma once

#include <cstddef>
#include <string>

// One file the renderer writes. A regular file (or a name not yet taken) is written to a
// temporary name in the same folder and renamed over the target only when every byte is
// out; a new file gets the mode any new file gets (0666 less the umask), a replaced one
// keeps its own. A target that is no regular file (a device, a pipe, /dev/stdout) is
// written in place. On any failure the target is left as it was and no temporary stays,
// also when SIGINT, SIGTERM or SIGHUP end the run.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();  // a file neither committed nor discarded is discarded
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks the target and opens where the bytes go. False with "cannot write 'P': cause"
    // for a directory, a folder that cannot be written, a name too long, a missing folder.
    bool Open(const std::string& path, std::string& error);
    // Writes all the bytes or remembers why not; Commit then reports it.
    bool Write(const void* data, size_t size);
    // Flushes to the disk, closes and renames into place. False with the cause.
    bool Commit(std::string& error);
    // Drops what was written: the temporary goes, the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd >= 0; }
    int WriteError() const { return writeError; }
    // "cannot write 'P': " and the cause: an errno value's text, or the text given.
    std::string Failure(int cause) const;
    std::string Failure(const char* cause) const;
    bool InPlace() const { return inPlace; }
    const std::string& Target() const { return target; }

private:
    std::string target;     // as given, for messages
    std::string resolved;   // the file the name leads to, after symbolic links
    std::string temporary;  // beside `resolved`, empty when written in place
    int fd = -1;
    int pending = -1;       // the temporary's slot in the list the signal handler removes
    int writeError = 0;     // errno of the first failed write
    bool inPlace = false;
    bool replaces = false;  // a regular file is there: its mode and owner carry over
    unsigned mode = 0;
    unsigned owner = 0, group = 0;
};
