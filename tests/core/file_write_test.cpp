#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "kelo/core/Error.h"
#include "kelo/core/FileWrite.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, removed with everything in it.
class FileWriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "filewrite_XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder_ = name.data();
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    static std::string bytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(FileWriteTest, WritesTheBytesAndReplacesAnOldFileKeepingItsPermissions) {
    const std::string name = path("data.qor");
    const std::string text("line\r\nwith \0 byte\xE1\r\n", 19);
    kelo::FileWrite::write(name, text);
    EXPECT_EQ(bytes(name), text);

    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    kelo::FileWrite::write(name, "new");
    EXPECT_EQ(bytes(name), "new");
    struct stat info;
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), std::vector<std::string>{"data.qor"});
}

TEST_F(FileWriteTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    const std::string name = path("run.rst");
    kelo::FileWrite::write(name, "old contents");
    for (long long limit : {0LL, 1LL, 5LL}) {
        kelo::FileWriteLimit full(limit);
        try {
            kelo::FileWrite::write(name, "a longer new text that does not fit");
            FAIL() << "no error at limit " << limit;
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_, "Error al guardar el archivo [" + name + "]");
        }
        EXPECT_EQ(bytes(name), "old contents");
        EXPECT_EQ(entries(), std::vector<std::string>{"run.rst"});
    }
    // The limit ends with its scope.
    kelo::FileWrite::write(name, "after");
    EXPECT_EQ(bytes(name), "after");
}

// The two sides of the rename. A failure before it (here the disk full) is a failed save
// and leaves the old file as it was. A folder that will not flush after it leaves the new file in place, the old
// one gone: the write ends with a warning that the file is saved, never with a failed save.
TEST_F(FileWriteTest, OnlyAFailureBeforeTheRenameIsAFailedSave) {
    const std::string name = path("run.rst");
    const std::string warning =
        "Aviso: Archivo guardado, pero puede no sobrevivir a una caída del sistema [" + name + "]";
    const struct {
        const char* what;
        std::function<void()> write;
        int kind;
        std::string message;
        std::string left;   // the bytes under the name afterwards
    } cases[] = {
        {"the disk full",
         [&] {
             kelo::FileWriteLimit full(3);
             kelo::FileWrite::write(name, "new bytes");
         },
         3, "Error al guardar el archivo [" + name + "]", "old bytes"},
        {"the folder not flushed",
         [&] {
             kelo::FolderSyncFailure unsynced;
             kelo::FileWrite::write(name, "new bytes");
         },
         2, warning, "new bytes"},
        {"the folder not flushed, the disk full first",
         [&] {
             kelo::FolderSyncFailure unsynced;
             kelo::FileWriteLimit full(3);
             kelo::FileWrite::write(name, "new bytes");
         },
         3, "Error al guardar el archivo [" + name + "]", "old bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kelo::FileWrite::write(name, "old bytes");
        try {
            c.write();
            ADD_FAILURE() << "no report";
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, c.kind);
            EXPECT_EQ(e.message_, c.message);
        }
        EXPECT_EQ(bytes(name), c.left);
        EXPECT_EQ(entries(), std::vector<std::string>{"run.rst"});
    }
    // Both seams end with their scopes.
    kelo::FileWrite::write(name, "after");
    EXPECT_EQ(bytes(name), "after");
}

TEST_F(FileWriteTest, APathThatCannotBeWrittenIsAnError) {
    for (const std::string& name : {path("missing/folder/x.qor"), std::string(), path("") + "/"}) {
        try {
            kelo::FileWrite::write(name, "x");
            FAIL() << "no error for " << name;
        } catch (const kelo::Error& e) {
            EXPECT_EQ(e.kind_, 3);
            EXPECT_EQ(e.message_, "Error al guardar el archivo [" + name + "]");
        }
    }
    EXPECT_TRUE(entries().empty());
}

TEST_F(FileWriteTest, ASymbolicLinkStaysAndItsTargetGetsTheBytes) {
    const std::string target = path("target.qor");
    const std::string link = path("link.qor");
    kelo::FileWrite::write(target, "old");
    fs::create_symlink(target, link);
    kelo::FileWrite::write(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(bytes(target), "new");
}

// What stands at the target name decides: a regular file, or a link that leads to one, gets the new bytes
// (the links stay); any other node is refused and stays as it was, and nothing is left behind.
TEST_F(FileWriteTest, OnlyARegularFileOrALinkToOneIsWritten) {
    const auto fifo = [this](const char* name) { ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0); };
    const auto link = [this](const char* target, const char* name) { fs::create_symlink(target, path(name)); };
    const auto file = [this](const char* name) { kelo::FileWrite::write(path(name), "old"); };
    const auto socket = [this](const char* name) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string where = path(name);
        ASSERT_LT(where.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, where.c_str());
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    };
    const struct {
        const char* name;
        std::function<void()> make;   // what stands at "t" (and around it) before the write
        std::string written;          // "t" itself, or the file that should get the bytes; empty: refused
    } cases[] = {
        {"nothing there", [] {}, "t"},
        {"a regular file", [&] { file("t"); }, "t"},
        {"a link to a file", [&] { file("f"); link("f", "t"); }, "f"},
        {"a link to a link to a file", [&] { file("f"); link("f", "g"); link("g", "t"); }, "f"},
        {"a FIFO", [&] { fifo("t"); }, ""},
        {"a link to a FIFO", [&] { fifo("p"); link("p", "t"); }, ""},
        {"a socket", [&] { socket("t"); }, ""},
        {"a dangling link", [&] { link("missing", "t"); }, ""},
        {"a link to a link to nothing", [&] { link("missing", "g"); link("g", "t"); }, ""},
        {"a link loop", [&] { link("u", "t"); link("t", "u"); }, ""},
        {"a link to a folder", [&] { fs::create_directory(path("d")); link("d", "t"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        c.make();
        std::vector<std::string> before = entries();
        if (std::find(before.begin(), before.end(), "t") == before.end()) before.push_back("t");
        std::sort(before.begin(), before.end());
        const std::string target = path("t");
        struct stat old;
        const bool existed = ::lstat(target.c_str(), &old) == 0;
        if (c.written.empty()) {
            try {
                kelo::FileWrite::write(target, "new");
                ADD_FAILURE() << "no error";
            } catch (const kelo::Error& e) {
                EXPECT_EQ(e.kind_, 3);
                EXPECT_EQ(e.message_, "Error al guardar el archivo [" + target + "] (no es un archivo)");
            }
            struct stat now;
            ASSERT_EQ(::lstat(target.c_str(), &now), 0);
            EXPECT_EQ(now.st_mode, old.st_mode);
            EXPECT_EQ(now.st_ino, old.st_ino);
        } else {
            kelo::FileWrite::write(target, "new");
            EXPECT_EQ(bytes(path(c.written.c_str())), "new");
            if (existed && c.written != "t") {
                EXPECT_TRUE(fs::is_symlink(target));
            }
        }
        EXPECT_EQ(entries(), before);
    }
}

// A name as long as a folder entry may be is written: the temporary file's name is cut to fit beside it.
TEST_F(FileWriteTest, TheLongestNamesAreWritten) {
    for (std::size_t length : {200u, 248u, 249u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = path(std::string(length, 'n').c_str());
        kelo::FileWrite::write(name, "first");
        kelo::FileWrite::write(name, "second");
        EXPECT_EQ(bytes(name), "second");
        EXPECT_EQ(entries(), std::vector<std::string>{std::string(length, 'n')});
        fs::remove(name);
    }
}

}  // namespace
