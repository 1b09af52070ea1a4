/*
 * Holds a duplicate-free list of paths in memory and copies it to and from numbered settings keys.
 * Load replaces the whole list, so it has to come before the first Add; changes reach the settings
 * only through Save.
 */
#include "shell/app/recent_files.h"

#include <QFileInfo>

namespace {

constexpr char kSection[] = "Recent File List";
constexpr char kEllipsis[] = "...";

}  // namespace

void RecentFileList::Load(QSettings& settings) {
  paths_.clear();
  settings.beginGroup(QLatin1String(kSection));
  for (int i = 1; i <= kRecentFileCount; ++i) {
    QString path = settings.value(QStringLiteral("File%1").arg(i)).toString();
    // Gaps and repeats close up here, so a path's index may differ from its key's number.
    if (!path.isEmpty() && !paths_.contains(path)) paths_.append(path);
  }
  settings.endGroup();
}

void RecentFileList::Save(QSettings& settings) const {
  settings.beginGroup(QLatin1String(kSection));
  for (int i = 1; i <= kRecentFileCount; ++i) {
    QString key = QStringLiteral("File%1").arg(i);
    if (i <= paths_.size()) {
      settings.setValue(key, paths_.at(i - 1));
    } else {
      // Clears slots past the end, or a shortened list would get its old entries back at the next
      // Load.
      settings.remove(key);
    }
  }
  settings.endGroup();
}

void RecentFileList::Add(const QString& path) {
  // Matches the exact string, so two spellings of one file stay two entries.
  paths_.removeAll(path);
  paths_.prepend(path);
  while (paths_.size() > kRecentFileCount) paths_.removeLast();
}

void RecentFileList::Remove(const QString& path) { paths_.removeAll(path); }

/* The file name whole when it fits; the start of the folder, "...", and the rest otherwise. */
QString RecentFileList::DisplayName(const QString& path) {
  if (path.size() <= kRecentFileWidth) return path;
  QString name = QFileInfo(path).fileName();
  int keep = kRecentFileWidth - static_cast<int>(sizeof kEllipsis - 1);
  // From 27 characters on, the name leaves no room for a folder part and head would go negative;
  // the name's end is kept.
  if (name.size() >= keep) return QLatin1String(kEllipsis) + name.right(keep);
  // The 1 is for the slash: a 10-character name gives head 16, and 16 + 3 + 1 + 10 = 30.
  int head = keep - static_cast<int>(name.size()) - 1;
  return path.left(head) + QLatin1String(kEllipsis) + QLatin1Char('/') + name;
}
