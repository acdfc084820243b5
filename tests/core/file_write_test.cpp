#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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

}  // namespace
