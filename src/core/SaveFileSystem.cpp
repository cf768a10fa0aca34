/*
 * Routes the save files' system calls through a replaceable object: callers fetch it with
 * current(), which gives the plain system version unless install() has put another in its place.
 */
#include "core/SaveFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {
SaveFileSystem gReal;
SaveFileSystem* gCurrent = &gReal;
}  // namespace

// The leading :: is needed in these wrappers; without it the name would resolve to the method
// itself and recurse.
int SaveFileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t SaveFileSystem::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int SaveFileSystem::fsync(int fd) { return ::fsync(fd); }
int SaveFileSystem::close(int fd) { return ::close(fd); }
int SaveFileSystem::rename(const char* from, const char* to) { return std::rename(from, to); }
int SaveFileSystem::link(const char* from, const char* to) { return ::link(from, to); }
int SaveFileSystem::unlink(const char* path) { return ::unlink(path); }
int SaveFileSystem::stat(const char* path, struct stat* out) { return ::stat(path, out); }

SaveFileSystem& SaveFileSystem::current() { return *gCurrent; }

void SaveFileSystem::install(SaveFileSystem* fileSystem) { gCurrent = fileSystem ? fileSystem : &gReal; }
