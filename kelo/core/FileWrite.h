#pragma once

#include <string>
#include <string_view>

namespace kelo {

// Every file the program writes goes through here. The bytes go to a new file in the target's own folder,
// which is flushed to disk and only then renamed over the target: a write that fails half-way (disk full,
// folder read-only, a path that is not there) leaves the old file with its bytes and no partial file behind.
// A failure throws kind 3 "Error al guardar el archivo [name]"; the old file is then as it was.
// Once the rename is done the new file is in place and the old one gone, so nothing after it is a failure: when
// the folder cannot be flushed the write ends with the warning (kind 2) "Aviso: Archivo guardado, pero puede no
// sobrevivir a una caída del sistema [name]". The file is saved; a caller takes that warning as a save done and
// shows it.
class FileWrite {
public:
    // Test seam: the write of the new file fails (as a full disk would) once this many bytes are written;
    // negative: no limit, the default. FileWriteLimit sets it for a scope.
    static inline long long failAfter_ = -1;
    // Test seam: the flush of the folder after the rename fails (as an I/O error would). FolderSyncFailure sets
    // it for a scope.
    static inline bool failFolderSync_ = false;

    static void write(const std::string& fileName, std::string_view bytes);
};

// Makes every write fail after `bytes` bytes for as long as it lives.
class FileWriteLimit {
public:
    explicit FileWriteLimit(long long bytes) : saved_(FileWrite::failAfter_) { FileWrite::failAfter_ = bytes; }
    ~FileWriteLimit() { FileWrite::failAfter_ = saved_; }
    FileWriteLimit(const FileWriteLimit&) = delete;
    FileWriteLimit& operator=(const FileWriteLimit&) = delete;

private:
    long long saved_;
};

// Makes the flush of the folder after every rename fail for as long as it lives.
class FolderSyncFailure {
public:
    FolderSyncFailure() : saved_(FileWrite::failFolderSync_) { FileWrite::failFolderSync_ = true; }
    ~FolderSyncFailure() { FileWrite::failFolderSync_ = saved_; }
    FolderSyncFailure(const FolderSyncFailure&) = delete;
    FolderSyncFailure& operator=(const FolderSyncFailure&) = delete;

private:
    bool saved_;
};

}  // namespace kelo
