#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

// An ordered list of names, each owning one object, as the reader's type and value tables are.
// Names may repeat; every lookup returns the first line that matches. Two hash indexes (exact
// name, and name in small letters) answer the lookups without scanning.
template <class T>
class tnamedlist {
public:
  int count() const { return int(fnames.size()); }
  const QString &name(int index) const { return fnames.at(checked(index)); }
  T *object(int index) const { return fobjects.at(checked(index)).get(); }

  // Appends `object` under `name` and takes ownership.
  void add(const QString &name, std::unique_ptr<T> object) {
    const int index = count();
    fnames.push_back(name);
    fobjects.push_back(std::move(object));
    if (!fexact.contains(name))
      fexact.insert(name, index);
    const QString lower = name.toLower();
    if (!flower.contains(lower))
      flower.insert(lower, index);
  }

  // First line whose name equals `name` exactly, case included; -1 when there is none.
  int indexofexact(const QString &name) const { return fexact.value(name, -1); }

  // First line whose name equals `name` without regard to case (both put in small letters);
  // -1 when there is none. This is the list's own name lookup.
  int indexof(const QString &name) const { return flower.value(name.toLower(), -1); }

  // Frees every object and empties the list.
  void clear() {
    fnames.clear();
    fobjects.clear();
    fexact.clear();
    flower.clear();
  }

private:
  int checked(int index) const {
    if (index < 0 || index >= count())
      throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return index;
  }

  std::vector<QString> fnames;
  std::vector<std::unique_ptr<T>> fobjects;
  QHash<QString, int> fexact;
  QHash<QString, int> flower;
};
