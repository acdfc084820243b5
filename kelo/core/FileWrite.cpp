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
// new bytes. Only a regular file is ever replaced: a name that stands for something else (a FIFO, a device,
// a socket, a link that leads nowhere or round in a loop) is refused before anything is written,
// since renaming over it would put a file where the system or another program expects that node. Empty when
// the name is refused; the name itself when nothing is there yet (the write creates it).
std::string resolved(const std::string& fileName) {
    struct stat info;
    if (::lstat(fileName.c_str(), &info) != 0) return fileName;
    // A folder fails at the rename, as a name that cannot be written does.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return fileName;
    if (!S_ISLNK(info.st_mode)) return std::string();
    char* real = ::realpath(fileName.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string target = real;
    std::free(real);
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
    return target;
}

// The temporary file's name pattern in the target's folder: the target's name with a random ending, cut so
// that the whole name stays within the longest name a folder entry may have.
std::string temporaryPattern(const std::string& target) {
    constexpr std::size_t longestName = 255;
    const std::string ending = ".XXXXXX";
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string pattern = target;
    if (target.size() - nameStart + ending.size() > longestName) pattern.resize(nameStart + longestName - ending.size());
    return pattern + ending;
}

// Makes the rename itself durable: the folder's entry is flushed as the file's bytes were. A folder that
// cannot be opened for it (no read permission) is left as it is; the file is in place.
bool syncFolder(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    bool ok = true;
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // A file system that cannot sync a folder has nothing more to flush.
        ok = errno == EINVAL || errno == EROFS;
        break;
    }
    ::close(fd);
    return ok;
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
    if (target.empty())
        throw Error("Error al guardar el archivo [" + fileName + "] (no es un archivo)", 3);
    if (target.back() == '/') throw failed();

    const std::string pattern = temporaryPattern(target);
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
    // The old file is gone now: a folder that will not flush leaves the new one saved, though not yet sure to
    // outlast a crash of the system. Reported as a failure, it would have the user trust an old file that is no
    // longer there.
    if (!syncFolder(target) || failFolderSync_)
        throw Error("Aviso: Archivo guardado, pero puede no sobrevivir a una caída del sistema [" + fileName + "]", 2);
}

}  // namespace kelo
