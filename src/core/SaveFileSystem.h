#pragma once

#include <cstddef>

#include <sys/stat.h>
#include <sys/types.h>

// The file-system calls of the save files' writer and loader, as one seam.
// The real one calls the system; tests put a wrapper in its place to cut a
// save at any call and check that a kill never costs a campaign.
class SaveFileSystem {
public:
    virtual ~SaveFileSystem() = default;

    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int link(const char* from, const char* to);
    virtual int unlink(const char* path);
    virtual int stat(const char* path, struct stat* out);

    static SaveFileSystem& current();
    // Not owned; null puts the real one back.
    static void install(SaveFileSystem* fileSystem);
};
