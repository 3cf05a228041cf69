#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

// The libraries last opened or saved, newest first, at most kMaximum. Kept in the settings as
// the values "recentfile1", "recentfile2", ... of one key (numbered values, so that any path can
// be kept); unused values are empty.
class RecentFiles final {
public:
  static constexpr int kMaximum = 8;
  // Stored values longer than this (in UTF-16 code units) are no path and are ignored.
  static constexpr qsizetype kMaxPathLength = 4096;

  // Reads the list from `keyPath`; `settings` must outlive the list.
  RecentFiles(SettingsStore &settings, QString keyPath);
  Q_DISABLE_COPY_MOVE(RecentFiles)

  // Absolute paths, newest first.
  const QStringList &files() const { return m_files; }
  // Puts the file first (once); the oldest goes when the list is full. Stored at once.
  void add(const QString &path);
  // Takes the file off the list. Stored at once.
  void remove(const QString &path);

  // The form in which paths are listed and compared: absolute, cleaned, with native separators.
  static QString normalized(const QString &path);

private:
  void store();

  SettingsStore &m_settings;
  QString m_key;
  QStringList m_files;
};
