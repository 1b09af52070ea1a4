/*
 * Checks the two-step safe save against a real folder on disk: MakeTempFileBeside creates a
 * temporary file next to the target, the test fills it, and ReplaceWithTempFile puts it in the
 * target's place. Between the two calls the target must still hold its old text. Results are read
 * back through the file system, so permissions, links and leftover files count as well as
 * contents. The fixture's scratch folder is shared by the helpers and must be writable again
 * before it can be removed.
 */
#include "core/storage/safe_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// A scratch folder removed with everything in it at the end of the test.
class SafeReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/dravelin-replace-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // A locked case that returns early can leave the folder at 0500, and rm could then not unlink
    // what is inside it.
    chmod(folder_.c_str(), 0700);
    std::string command = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool WriteAll(int fd, const std::string& text) {
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && close(fd) == 0;
  }
  // Lets the shell compare the number of entries, dot files included, with 0 to 9 and returns the
  // n whose test exits with 0. Ten or more entries give -1.
  int Entries() const {
    std::string command = "test $(ls -A '" + folder_ + "' | wc -l) -eq ";
    for (int n = 0; n < 10; ++n) {
      if (std::system((command + std::to_string(n)).c_str()) == 0) return n;
    }
    return -1;
  }
  std::string folder_;
};

TEST_F(SafeReplaceTest, ReplacesTheTargetKeepingItsPermissions) {
  std::string target = Path("doc.dvl");
  Write(target, "old");
  chmod(target.c_str(), 0640);
  std::string temp;
  int fd = -1;
  ASSERT_EQ(MakeTempFileBeside(target, &temp, &fd), kResultOk);
  EXPECT_EQ(temp.rfind(folder_ + "/tmp", 0), 0u);  // beside the target, named tmp...
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, "new contents"));
  EXPECT_EQ(Read(target), "old");  // untouched until the replacement
  ASSERT_EQ(ReplaceWithTempFile(target, temp), kResultOk);
  EXPECT_EQ(Read(target), "new contents");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), 1);  // no temporary file left behind
}

TEST_F(SafeReplaceTest, NewTargetGetsNormalPermissions) {
  std::string target = Path("new.dvl");
  std::string temp;
  // Without a descriptor pointer the caller gets just the name, and the file is then filled by
  // opening it through that name.
  ASSERT_EQ(MakeTempFileBeside(target, &temp, nullptr), kResultOk);
  Write(temp, "fresh");
  ASSERT_EQ(ReplaceWithTempFile(target, temp), kResultOk);
  EXPECT_EQ(Read(target), "fresh");
  // The mask can be read only by setting it, so it is set to 0 and put back at once. With a mask
  // of 022 the expected mode is 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

TEST_F(SafeReplaceTest, SavingThroughALinkReplacesTheLinkedFile) {
  std::string real = Path("real.dvl"), link = Path("link.dvl");
  Write(real, "old");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  std::string temp;
  int fd = -1;
  ASSERT_EQ(MakeTempFileBeside(link, &temp, &fd), kResultOk);
  ASSERT_TRUE(WriteAll(fd, "through the link"));
  ASSERT_EQ(ReplaceWithTempFile(link, temp), kResultOk);
  struct stat st;
  // lstat describes the link itself. stat would follow it and report a regular file even if the
  // link were still there.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(real), "through the link");
}

TEST_F(SafeReplaceTest, FailuresAreFatalCodesAndKeepTheOriginal) {
  std::string target = Path("doc.dvl");
  Write(target, "keep me");
  std::string temp;
  EXPECT_EQ(MakeTempFileBeside(Path("missing/doc.dvl"), &temp, nullptr), kResultInvalidName);
  EXPECT_EQ(MakeTempFileBeside("", &temp, nullptr), kResultInvalidName);
  // A temporary file that vanished: the replacement fails, the target stays.
  EXPECT_EQ(ReplaceWithTempFile(target, Path("tmpgone")), kResultAccessDenied);
  EXPECT_EQ(Read(target), "keep me");
  // Just the target is left, so the failed calls left no temporary file behind.
  EXPECT_EQ(Entries(), 1);
}

// The locked cases, as plain checks: 0 when all hold, else the number of the
// first that failed (they may run in a child process, see below).
int LockedCases(const std::string& folder, const std::string& target) {
  std::ofstream(target) << "keep me";
  chmod(target.c_str(), 0444);
  std::string temp;
  // A value other than -1 shows that the failing call itself resets the descriptor.
  int fd = 7;
  if (MakeTempFileBeside(target, &temp, &fd) != kResultAccessDenied) return 1;
  if (fd != -1) return 2;
  // The target is writable again, so the refusal that follows can come only from the folder's
  // mode.
  chmod(target.c_str(), 0644);
  chmod(folder.c_str(), 0500);  // no temporary file can be made
  if (MakeTempFileBeside(target, &temp, nullptr) != kResultAccessDenied) return 3;
  chmod(folder.c_str(), 0700);
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text == "keep me" ? 0 : 4;
}

TEST_F(SafeReplaceTest, LockedTargetsAndFoldersGiveTheLockedCode) {
  std::string target = Path("locked.dvl");
  if (geteuid() != 0) {
    EXPECT_EQ(LockedCases(folder_, target), 0);
    return;
  }
  // Permissions do not bind the super-user: run the cases in a child that
  // gives the folder to an ordinary user and becomes that user.
  constexpr uid_t kNobody = 65534;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The order matters: chown and setgid need the super-user's rights, which setuid gives up.
    if (chown(folder_.c_str(), kNobody, kNobody) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    // _exit keeps the child from running the test program's exit handlers. The case number travels
    // as the exit status, since a failed expectation in the child would not reach the parent.
    _exit(LockedCases(folder_, target));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "first failed case (100: could not become an ordinary user)";
}

TEST_F(SafeReplaceTest, AFolderIsNeverReplaced) {
  std::string target = Path("sub");
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  std::string temp;
  // Making the temporary file succeeds even for a folder; the refusal comes at the replacement.
  ASSERT_EQ(MakeTempFileBeside(target, &temp, nullptr), kResultOk);
  EXPECT_EQ(ReplaceWithTempFile(target, temp), kResultAccessDenied);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_NE(access(temp.c_str(), F_OK), 0);  // the temporary file is removed
}

}  // namespace
