#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

#include "filesource.h"
#include "mibreader.h"
#include "oidlibrary.h"

// Parsed modules and the tables of one import.
//
// A module parses the same way whatever was parsed before it into the same reader: only its own
// text decides its types, values and import lines. So each file is parsed once into a reader of
// its own and kept while the file is unchanged, and an import lays the modules it needs side by
// side (ImportModel) instead of parsing them again into one reader.

// One module as its parse left it. The reader keeps no source text.
struct ParsedModule {
  QString path;
  FileStamp stamp;
  std::unique_ptr<MibReader> reader;
  // The reader's "Type: " and "Value: " status texts, when the parse ran with verbosity 2.
  bool hasStatusTexts = false;
  QStringList statusTexts;
  qint64 cost = 0;  // bytes of source, to bound the cache
};

// Parsed modules by path, for as long as their file's stamp stays the same. Owned by an import
// session; the least recently used modules go when the sources held exceed the limit.
class ParsedModuleCache {
public:
  explicit ParsedModuleCache(qint64 limitBytes = 32 * 1024 * 1024) : m_limit(limitBytes) {}

  // The module parsed from `path` with that stamp (and status texts when `needStatusTexts`),
  // or null.
  std::shared_ptr<const ParsedModule> find(const QString &path, const FileStamp &stamp, bool needStatusTexts);
  void insert(std::shared_ptr<const ParsedModule> module);
  void clear();

private:
  qint64 m_limit;
  qint64 m_held = 0;
  std::list<std::shared_ptr<const ParsedModule>> m_lru;  // most recent first
  QHash<QString, std::list<std::shared_ptr<const ParsedModule>>::iterator> m_byPath;
};

// The type and value tables of every module of one import in load order (standard module, the
// chosen file, then the imported modules), answering the reader's lookups as a single reader
// holding all of them would: the first definition of a name wins.
class ImportModel {
public:
  // Appends a module; the values of modules added with `imported` never become entries.
  void append(std::shared_ptr<const ParsedModule> module, bool imported);

  int valueCount() const { return int(m_values.size()); }
  const MibValue *value(int index) const { return m_values[size_t(index)].value; }
  bool imported(int index) const { return m_values[size_t(index)].imported; }
  // First value named exactly `name`, or null.
  const MibValue *findValue(const QString &name) const;
  // First type whose name equals `name` without regard to case, or null.
  const AsnType *findType(const QString &name) const;
  // The value named by the first arc of `value`'s OID (findValue), remembered by value.
  // `value` must have at least one arc.
  const MibValue *parentOf(const MibValue *value) const;
  // The built-in type a value's SYNTAX comes to through the types (MibReader::resolveSyntax).
  BuiltinType resolveSyntax(const MibValue *value) const;
  // The type that a value's SYNTAX names (found as findType finds it); null when the clause is
  // missing, names a built-in type or is a SEQUENCE OF written in place.
  const AsnType *syntaxType(const MibValue *value) const;

  const std::vector<std::shared_ptr<const ParsedModule>> &modules() const { return m_modules; }

private:
  struct Value {
    const MibValue *value;
    bool imported;
  };
  std::vector<std::shared_ptr<const ParsedModule>> m_modules;
  std::vector<Value> m_values;
  // Answers given so far: each module answers from its own indexes, first module first, so
  // nothing is indexed again for the import as a whole.
  mutable QHash<QString, const MibValue *> m_valueByName;
  mutable QHash<QString, const AsnType *> m_typeByName;
  mutable QHash<const MibValue *, const MibValue *> m_parent;
};
