#include "core/storage/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr mode_t kNormalFileMode = 0666;  // before the process's umask
constexpr mode_t kPermissionBits = 07777;

/*
** The file a save replaces: the target itself, or the file its symbolic
** link names (so that saving through a link updates the linked file and
** the temporary file lands on that file's file system). A dangling or
** unreadable link is taken as it is.
*/
std::string ResolvedTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved(real);
  std::free(real);
  return resolved;
}

/* The folder part of a path, "." when it has none. */
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);  // the engine has one thread: reading it this way is safe
  umask(mask);
  return mask;
}

/* Flushes a folder's entries; failures are not reported (the rename has happened). */
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

ResultCode MakeTempFileBeside(const std::string& targetPath, std::string* tempPath, int* descriptor) {
  if (descriptor) *descriptor = -1;
  if (targetPath.empty()) return kResultInvalidName;
  std::string target = ResolvedTarget(targetPath);
  if (access(target.c_str(), F_OK) == 0 && access(target.c_str(), W_OK) != 0) return kResultAccessDenied;
  std::string pattern = FolderOf(target) + "/tmpXXXXXX";
  if (pattern.size() >= PATH_MAX) return kResultInvalidName;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) ? kResultInvalidName
                                                                           : kResultAccessDenied;
  }
  if (tempPath) *tempPath = name.data();
  if (descriptor) {
    *descriptor = fd;
  } else {
    close(fd);
  }
  return kResultOk;
}

ResultCode ReplaceWithTempFile(const std::string& targetPath, const std::string& tempPath) {
  std::string target = ResolvedTarget(targetPath);
  int fd = open(tempPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return kResultAccessDenied;
  bool ok = true;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) ok = false;  // never replace a folder or a device
    // The owner first: a change of owner clears the set-id bits that the
    // mode then restores. Another user's file keeps our ownership.
    int owned = ok ? fchown(fd, st.st_uid, st.st_gid) : -1;
    (void)owned;
    ok = ok && fchmod(fd, st.st_mode & kPermissionBits) == 0;
  } else {
    ok = fchmod(fd, kNormalFileMode & ~CurrentUmask()) == 0;
  }
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(tempPath.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(tempPath.c_str());
    return kResultAccessDenied;
  }
  SyncFolder(FolderOf(target));
  return kResultOk;
}
