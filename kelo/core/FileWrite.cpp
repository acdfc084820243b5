#include "kelo/core/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kelo/core/Error.h"

namespace kelo {

namespace {

// The file a name stands for: a symbolic link is followed, so that the link stays and its target gets the
// new bytes.
std::string resolved(const std::string& fileName) {
    struct stat info;
    if (::lstat(fileName.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* real = ::realpath(fileName.c_str(), nullptr);
        if (real != nullptr) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return fileName;
}

// Permissions of the new file: those of the file it replaces, or what a plain create would give.
mode_t permissions(const std::string& target) {
    struct stat info;
    if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    long long room = FileWrite::failAfter_;
    while (done < bytes.size()) {
        std::size_t chunk = bytes.size() - done;
        if (room >= 0) {
            if (room == 0) {
                errno = ENOSPC;
                return false;
            }
            if (static_cast<long long>(chunk) > room) chunk = static_cast<std::size_t>(room);
        }
        ssize_t written = ::write(fd, bytes.data() + done, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
        if (room >= 0) room -= written;
    }
    return true;
}

}  // namespace

void FileWrite::write(const std::string& fileName, std::string_view bytes) {
    auto failed = [&fileName]() { return Error("Error al guardar el archivo [" + fileName + "]", 3); };
    if (fileName.empty()) throw failed();
    const std::string target = resolved(fileName);
    if (!target.empty() && target.back() == '/') throw failed();

    std::string pattern = target + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw failed();
    const std::string temporary = name.data();

    bool ok = ::fchmod(fd, permissions(target)) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        throw failed();
    }
}

}  // namespace kelo
