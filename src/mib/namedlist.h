#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

// An ordered list of names, each owning one object, as the reader's type and value tables are.
// Names may repeat; every lookup returns the first line that matches. Two hash indexes (exact
// name, and name in small letters) answer the lookups without scanning; they are brought up to
// date by the lookups themselves.
template <class T>
class tnamedlist {
public:
  int count() const { return int(fnames.size()); }
  const QString &name(int index) const { return fnames.at(checked(index)); }
  T *object(int index) const { return fobjects.at(checked(index)).get(); }

  // Appends `object` under `name` and takes ownership.
  void add(const QString &name, std::unique_ptr<T> object) {
    fnames.push_back(name);
    fobjects.push_back(std::move(object));
  }

  // First line whose name equals `name` exactly, case included; -1 when there is none.
  int indexofexact(const QString &name) const {
    for (; fexactupto < count(); ++fexactupto) addfirst(fexact, fnames[size_t(fexactupto)], fexactupto);
    return fexact.value(name, -1);
  }

  // First line whose name equals `name` without regard to case (both put in small letters);
  // -1 when there is none. This is the list's own name lookup.
  int indexof(const QString &name) const {
    for (; flowerupto < count(); ++flowerupto)
      addfirst(flower, fnames[size_t(flowerupto)].toLower(), flowerupto);
    return flower.value(name.toLower(), -1);
  }

  // Frees every object and empties the list.
  void clear() {
    fnames.clear();
    fobjects.clear();
    fexact.clear();
    flower.clear();
    fexactupto = flowerupto = 0;
  }

private:
  static void addfirst(QHash<QString, int> &hash, const QString &key, int index) {
    if (!hash.contains(key)) hash.insert(key, index);
  }

  int checked(int index) const {
    if (index < 0 || index >= count())
      throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return index;
  }

  std::vector<QString> fnames;
  std::vector<std::unique_ptr<T>> fobjects;
  // The indexes cover the lines below their counters and catch up on the next lookup, so
  // parsing pays nothing for them; a name keeps the index of its first line.
  mutable QHash<QString, int> fexact;
  mutable QHash<QString, int> flower;
  mutable int fexactupto = 0;
  mutable int flowerupto = 0;
};
