#include "recentfiles.h"

#include <QDir>
#include <QFileInfo>

#include "settingsstore.h"

namespace {

QString valueName(int index) {
  return QStringLiteral("recentfile") + QString::number(index + 1);
}

}  // namespace

RecentFiles::RecentFiles(SettingsStore &settings, QString keyPath)
    : m_settings(settings), m_key(std::move(keyPath)) {
  // Only the list's own values are read, and a value longer than any path is dropped unread
  // into the menu: a damaged or hostile settings file must not stall the start.
  for (int i = 0; i < kMaximum; ++i) {
    const QString path = m_settings.readValue(m_key, valueName(i)).value_or(QString());
    if (!path.isEmpty() && path.size() <= kMaxPathLength && !m_files.contains(path)) m_files.append(path);
  }
}

QString RecentFiles::normalized(const QString &path) {
  return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void RecentFiles::add(const QString &path) {
  const QString file = normalized(path);
  if (!m_files.isEmpty() && m_files.first() == file) return;
  m_files.removeAll(file);
  m_files.prepend(file);
  while (m_files.size() > kMaximum) m_files.removeLast();
  store();
}

void RecentFiles::remove(const QString &path) {
  if (m_files.removeAll(normalized(path)) > 0) store();
}

void RecentFiles::store() {
  for (int i = 0; i < kMaximum; ++i) m_settings.writeValue(m_key, valueName(i), m_files.value(i));
}
