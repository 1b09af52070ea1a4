// The recent-file list: the four documents opened last, newest first, kept
// in the profile under "Recent File List" as "File1" ... "File4".
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

inline constexpr int kRecentFileCount = 4;
inline constexpr int kRecentFileWidth = 30;  // characters a menu item shows of a path

class RecentFileList {
 public:
  void Load(QSettings& settings);
  void Save(QSettings& settings) const;

  /* Puts a path first, taking it out where it was; the oldest falls off beyond four. */
  void Add(const QString& path);
  void Remove(const QString& path);
  const QStringList& Paths() const { return paths_; }

  /* A path as its menu item shows it: at most 30 characters, the middle left out. */
  static QString DisplayName(const QString& path);

 private:
  QStringList paths_;
};
