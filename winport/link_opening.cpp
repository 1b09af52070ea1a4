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

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* The text with every %XX escape decoded (a "%" without two hex digits stays). */
std::string Decoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bool escape = text[i] == '%' && i + 2 < text.size();
    int high = escape ? HexValue(text[i + 1]) : -1;
    int low = escape ? HexValue(text[i + 2]) : -1;
    if (high >= 0 && low >= 0) {
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

/* Whether the "/" at i starts a segment: not the first character, not after another "/". */
bool StartsSegment(const std::string& s, size_t i) { return s[i] == '/' && i > 0 && s[i - 1] != '/'; }

std::string_view SegmentAt(const std::string& s, size_t slash) {
  size_t end = s.find('/', slash + 1);
  return std::string_view(s).substr(slash + 1, (end == std::string::npos ? s.size() : end) - slash - 1);
}

/*
** One rule applied: a "." segment taken out with its "/", or a ".." with
** everything back to the segment "/" before its own; false when none is
** left, 403 in *result when a ".." has no segment before it.
*/
bool NormaliseOnce(std::string* s, ResultCode* result) {
  size_t last = std::string::npos;
  for (size_t i = 0; i < s->size(); ++i) {
    if (!StartsSegment(*s, i)) continue;
    std::string_view segment = SegmentAt(*s, i);
    if (segment == ".") {
      s->erase(i, 2);
      return true;
    }
    if (segment == "..") {
      if (last == std::string::npos) {
        *result = kResultLinkFailed;
        return false;
      }
      s->erase(last, i + 3 - last);
      return true;
    }
    last = i;
  }
  return false;
}

bool IsWebOrMail(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") || StartsWithNoCase(url, "mailto:");
}

/* A program, or a file the desktop would start as one. */
bool IsLauncher(const QString& path) {
  QFileInfo info(path);
  if (info.isDir()) return false;
  return info.isExecutable() || path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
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

ResultCode NormaliseFileUrl(std::string* url) {
  if (!StartsWithNoCase(*url, "file://")) return kResultOk;
  *url = Decoded(*url);
  ResultCode result = kResultOk;
  while (NormaliseOnce(url, &result)) {
  }
  return result;
}

bool StaysInFolder(std::string_view rest) {
  std::string path = Decoded(rest);
  int32_t depth = 0;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    std::string_view segment = std::string_view(path).substr(at, (end == std::string::npos ? path.size() : end) - at);
    if (segment == "..") {
      if (--depth < 0) return false;
    } else if (!segment.empty() && segment != ".") {
      ++depth;
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return true;
}

ResultCode OpenUrl(std::string url) {
  if (url.size() > kMaxUrlBytes || url.rfind("ms-its:", 0) == 0) return kResultLinkFailed;
  if (StartsWithNoCase(url, "file://")) {
    if (NormaliseFileUrl(&url) != kResultOk) return kResultLinkFailed;
    QString path = QUrl(QString::fromStdString(url)).toLocalFile();
    if (path.isEmpty() || IsLauncher(path)) return kResultLinkFailed;
    return g_opener(QUrl::fromLocalFile(path).toString().toStdString()) ? kResultOk : kResultLinkFailed;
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
  if (!result && ClassifyLink(target, &rest) != kLinkOther && !StaysInFolder(rest)) result = kResultLinkFailed;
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
  return NewEngineString("file://" + g_helpFolder);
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
  size_t start = path.find_first_not_of('/');
  if (path.empty() || start == std::string::npos) return nullptr;
  return NewEngineString(std::string_view(path).substr(start));
}

}  // namespace winport
