#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// An ordered list of names, each owning one object, as the reader's type and value tables are.
// Names may repeat; every lookup returns the first line that matches. Two hash indexes (exact
// name, and name in small letters) answer the lookups without scanning; they are brought up to
// date by the lookups themselves.
template <class T>
class NamedList {
public:
  int count() const { return int(m_names.size()); }
  // The name and the object of a line; `index` must lie in the list.
  const QString &name(int index) const { return m_names[checked(index)]; }
  T *object(int index) const { return m_objects[checked(index)].get(); }

  // Appends `object` under `name` and takes ownership.
  void add(const QString &name, std::unique_ptr<T> object) {
    m_names.push_back(name);
    m_objects.push_back(std::move(object));
  }

  // First line whose name equals `name` exactly, case included; -1 when there is none.
  int indexOfExact(const QString &name) const {
    for (; m_exactUpTo < count(); ++m_exactUpTo) addFirst(m_exact, m_names[size_t(m_exactUpTo)], m_exactUpTo);
    return m_exact.value(name, -1);
  }

  // First line whose name equals `name` without regard to case (both put in small letters);
  // -1 when there is none. This is the list's own name lookup.
  int indexOf(const QString &name) const {
    for (; m_lowerUpTo < count(); ++m_lowerUpTo)
      addFirst(m_lower, m_names[size_t(m_lowerUpTo)].toLower(), m_lowerUpTo);
    return m_lower.value(name.toLower(), -1);
  }

  // Frees every object and empties the list.
  void clear() {
    m_names.clear();
    m_objects.clear();
    m_exact.clear();
    m_lower.clear();
    m_exactUpTo = m_lowerUpTo = 0;
  }

private:
  static void addFirst(QHash<QString, int> &hash, const QString &key, int index) {
    if (!hash.contains(key)) hash.insert(key, index);
  }

  size_t checked(int index) const {
    Q_ASSERT(index >= 0 && index < count());
    return size_t(index);
  }

  std::vector<QString> m_names;
  std::vector<std::unique_ptr<T>> m_objects;
  // The indexes cover the lines below their counters and catch up on the next lookup, so
  // parsing pays nothing for them; a name keeps the index of its first line.
  mutable QHash<QString, int> m_exact;
  mutable QHash<QString, int> m_lower;
  mutable int m_exactUpTo = 0;
  mutable int m_lowerUpTo = 0;
};
