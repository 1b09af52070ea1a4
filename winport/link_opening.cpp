#include "winport/link_opening.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/model/sketch.h"
#include "core/services/engine_alerts.h"
#include "interact/targets/link_targets.h"
#include "platform/idle_pump.h"
#include "platform/message_box.h"
#include "platform/modal_qt.h"
#include "winport/resource_strings.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

namespace fs = std::filesystem;

constexpr int kHelpList = 21;
constexpr int kHelpFolderList = 23;
constexpr int kLocateHelpItem = 2;  // "Please locate the folder named Dravelin Help."
constexpr int kHelpFolderItem = 3;  // "Dravelin Help/"
constexpr size_t kMaxUrlBytes = 32768;

bool DesktopOpener(const std::string& url) { return QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); }

UrlOpener g_opener = DesktopOpener;
std::string g_helpFolder;  // found or chosen once, kept for the run

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsWebOrMail(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "mailto:");
}

/*
** Whether the local file may go to the desktop: a regular file (symbolic
** links followed) with no execute bit that is no desktop entry. Anything
** else (a program, a launcher, a folder, a device, a missing file) would
** start something or open nothing, and is refused.
*/
bool IsHarmlessFile(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error || !fs::is_regular_file(status)) return false;
  constexpr fs::perms kExecute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if ((status.permissions() & kExecute) != fs::perms::none) return false;
  std::string name = path.filename().string();
  return !EndsWithNoCase(name, ".desktop");
}

/* Whether the file is a document of the program's own (native or handheld). */
bool IsOwnDocument(const fs::path& path) {
  std::string name = path.filename().string();
  return EndsWithNoCase(name, ".dvl") || EndsWithNoCase(name, ".dv4");
}

/* The local path of a "file:" URL, its escapes decoded; empty when it is none. */
fs::path LocalPathOf(const std::string& url) {
  QUrl parsed(QString::fromStdString(url));
  if (!parsed.isLocalFile()) return {};
  return fs::path(parsed.toLocalFile().toStdString());
}

/*
** Whether the resolved file lies in the folder once symbolic links are
** resolved on both: the folder's path is a proper prefix of the file's,
** segment by segment.
*/
bool LiesUnder(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  fs::path f = fs::weakly_canonical(file, error);
  if (error) return false;
  fs::path base = fs::weakly_canonical(folder, error);
  if (error) return false;
  auto b = base.begin(), i = f.begin();
  for (; b != base.end(); ++b, ++i) {
    if (b->empty()) continue;  // the empty last element of a folder ending with "/"
    if (i == f.end() || *i != *b) return false;
  }
  return i != f.end();
}

/* A local path as a "file:" URL path without the scheme and its leading "/", percent-encoded. */
std::string EncodedUrlPath(const std::string& path) {
  QString encoded = QString::fromLatin1(QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded());
  std::string out = encoded.toStdString();
  size_t start = out.find(":///");
  return start == std::string::npos ? std::string() : out.substr(start + 4);
}

bool UserAgreesToOpen(const std::string& url) {
  QString text = QString::fromUtf8(ResourceString(kStringOpenOtherLink)).arg(QString::fromStdString(url));
  return PlatformMessageBox(ResourceString(kStringApplicationTitle), text.toUtf8().constData(), kButtonsYesNo);
}

char* NewEngineString(std::string_view text) {
  auto* out = static_cast<char*>(EngineAlloc(text.size() + 1, 0));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return out;
}

/* The help folder asked of the user (a folder dialog through the modal runner); empty when none is chosen. */
std::string AskForHelpFolder() {
  QFileDialog dialog(DialogOwner(), QString::fromUtf8(ListString(kHelpFolderList, kLocateHelpItem).data()));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  std::string chosen = dialog.selectedFiles().first().toStdString();
  if (chosen.empty() || chosen.back() != '/') chosen += '/';
  return chosen;
}

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener) {
  UrlOpener previous = g_opener;
  g_opener = opener ? opener : DesktopOpener;
  return previous;
}

ResultCode OpenUrl(std::string url) {
  if (url.size() > kMaxUrlBytes || StartsWithNoCase(url, "ms-its:")) return kResultLinkFailed;
  if (StartsWithNoCase(url, "file:")) {
    fs::path path = LocalPathOf(url);
    std::error_code error;
    fs::path file = path.empty() ? path : fs::weakly_canonical(path, error);
    if (file.empty() || error || !IsHarmlessFile(file)) return kResultLinkFailed;
    if (IsOwnDocument(file)) return OpenShellDocument(file.string()) ? kResultOk : kResultLinkFailed;
    QString local = QString::fromStdString(file.string());
    return g_opener(QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded).toStdString()) ? kResultOk
                                                                                       : kResultLinkFailed;
  }
  if (!IsWebOrMail(url) && !UserAgreesToOpen(url)) return kResultLinkFailed;
  return g_opener(url) ? kResultOk : kResultLinkFailed;
}

ResultCode OpenLinkTarget(const char* target) {
  // The idle work (a presentation's timers, an animation) opens nothing: only the user's own actions do.
  if (!target || IdlePassRunning()) return kResultLinkFailed;
  Sketch* page = CurrentPage();
  char* documentFolder = page && page->document ? GetDocumentUrlPath(page->document, true) : nullptr;
  char* programFolder = GetDocumentUrlPath(nullptr, true);
  ResultCode result = kResultOk;
  char* url = ResolveLinkTarget(documentFolder, programFolder, target, &result);
  const char* rest = nullptr;
  int32_t linkClass = ClassifyLink(target, &rest);
  if (!result && url && (linkClass == kLinkProgram || linkClass == kLinkDocument)) {
    // Whatever the names and links on the disk, the file must still lie in its folder.
    const char* folder = linkClass == kLinkProgram ? programFolder : documentFolder;
    if (!folder || !LiesUnder(LocalPathOf(url), LocalPathOf(std::string("file:///") + folder))) {
      result = kResultLinkFailed;
    }
  } else if (!result && url && linkClass == kLinkHelp) {
    char* help = GetHelpFolderUrl();
    if (!help || !LiesUnder(LocalPathOf(url), LocalPathOf(help))) result = kResultLinkFailed;
    EngineFree(help);
  }
  if (!result) result = url ? OpenUrl(url) : kResultLinkFailed;
  EngineFree(url);
  EngineFree(documentFolder);
  EngineFree(programFolder);
  return result;
}

void OpenLinkWithAlert(const char* target) {
  if (ResultCode r = OpenLinkTarget(target)) ShowEngineAlert(r, 1);
}

size_t LoadHelpTopic(int32_t index, char* buffer, size_t size) {
  return GetListStringN(kHelpList, index, buffer, size);
}

void ShowHelpTopic(int32_t index) {
  char topic[kHelpTopicBytes] = "";
  if (LoadHelpTopic(index, topic, sizeof topic) > 0) OpenLinkWithAlert(topic);
}

char* GetHelpFolderUrl() {
  if (g_helpFolder.empty()) {
    std::string beside = ProgramFilePath();
    beside = beside.substr(0, beside.rfind('/') + 1) + std::string(ListString(kHelpFolderList, kHelpFolderItem));
    std::string resolved;
    if (ResolvePathShortcuts(beside, &resolved) && fs::is_directory(resolved)) {
      g_helpFolder = resolved.back() == '/' ? resolved : resolved + '/';
    } else {
      g_helpFolder = AskForHelpFolder();
    }
    if (g_helpFolder.empty()) return nullptr;
  }
  return NewEngineString("file:///" + EncodedUrlPath(g_helpFolder));
}

void ForgetHelpFolder() { g_helpFolder.clear(); }

bool ResolveShortcut(const std::string& shortcut, std::string* target) {
  std::error_code error;
  if (!fs::is_symlink(shortcut, error)) return false;
  fs::path resolved = fs::canonical(shortcut, error);
  if (error) return false;
  *target = resolved.string();
  return true;
}

bool ResolvePathShortcuts(const std::string& path, std::string* resolved) {
  fs::path so_far = path.empty() || path[0] != '/' ? fs::path() : fs::path("/");
  fs::path given(path);
  std::error_code error;
  auto parts = std::distance(given.begin(), given.end());
  int64_t i = 0;
  for (const fs::path& part : given) {
    ++i;
    if (part == "/" || part.empty()) continue;
    fs::path next = so_far / part;
    bool last = i == parts;
    if (last) {
      so_far = next;
      break;
    }
    if (fs::is_directory(next, error)) {
      so_far = next;
      continue;
    }
    std::string target;
    if (!ResolveShortcut(next.string() + ".lnk", &target)) return false;
    so_far = target;
  }
  std::string out = so_far.string();
  if (out.size() > 4 && StartsWithNoCase(std::string_view(out).substr(out.size() - 4), ".lnk")) {
    std::string target;
    if (!ResolveShortcut(out, &target)) return false;
    out = target;
  } else if (!path.empty() && path.back() == '/' && (out.empty() || out.back() != '/')) {
    out += '/';
  }
  *resolved = out;
  return true;
}

std::string ProgramFilePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).string();
}

char* GetDocumentUrlPath(const SketchDocument* document, bool folderOnly) {
  std::string path = document ? ShellDocumentPath(document) : ProgramFilePath();
  if (folderOnly) {
    size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }
  if (path.empty() || path.find_first_not_of('/') == std::string::npos) return nullptr;
  std::string encoded = EncodedUrlPath(path);
  if (folderOnly && !encoded.empty() && encoded.back() != '/') encoded += '/';
  return encoded.empty() ? nullptr : NewEngineString(encoded);
}

}  // namespace winport
