/*
 * Reuses parsed modules across imports and answers name lookups over the modules of one import.
 * ParsedModuleCache is an LRU bounded by cost: a list with the most recent entry first, a hash
 * from path to list iterator, and m_held as the summed cost of all entries. ImportModel holds
 * modules in the order they were appended and remembers each lookup, misses included as null;
 * append drops the remembered misses.
 */
#include "moduleset.h"

#include <QSet>

#include <algorithm>

std::shared_ptr<const ParsedModule> ParsedModuleCache::find(const QString &path, const FileStamp &stamp,
                                                            bool needStatusTexts) {
  auto it = m_byPath.find(path);
  if (it == m_byPath.end()) return nullptr;
  const std::shared_ptr<const ParsedModule> module = **it;
  // A stale stamp, or missing status texts, gives null but leaves the entry until it is replaced
  // or evicted.
  if (!(module->stamp == stamp) || (needStatusTexts && !module->hasStatusTexts)) return nullptr;
  // splice moves the node to the front without invalidating iterators, so the path hash stays
  // correct.
  m_lru.splice(m_lru.begin(), m_lru, *it);
  return module;
}

void ParsedModuleCache::insert(std::shared_ptr<const ParsedModule> module) {
  if (auto it = m_byPath.find(module->path); it != m_byPath.end()) {
    m_held -= (**it)->cost;
    m_lru.erase(*it);
    m_byPath.erase(it);
  }
  // A module costing more than the whole limit is not kept; any older entry for its path has
  // already been removed.
  if (module->cost > m_limit) return;
  m_held += module->cost;
  m_lru.push_front(std::move(module));
  m_byPath.insert(m_lru.front()->path, m_lru.begin());
  // Evicts from the back, the least recently used, until the total fits. A module that fits is
  // never evicted on its own insert.
  while (m_held > m_limit && !m_lru.empty()) {
    m_held -= m_lru.back()->cost;
    m_byPath.remove(m_lru.back()->path);
    m_lru.pop_back();
  }
}

void ParsedModuleCache::clear() {
  m_lru.clear();
  m_byPath.clear();
  m_held = 0;
}

void ImportModel::append(std::shared_ptr<const ParsedModule> module, bool imported) {
  const MibReader &reader = *module->reader;
  m_values.reserve(m_values.size() + size_t(reader.valueCount()));
  for (int i = 0; i < reader.valueCount(); ++i) m_values.push_back({reader.value(i), imported});
  m_modules.push_back(std::move(module));
  // Answers "not found" may change now; answers found stay (earlier modules come first).
  m_valueByName.removeIf([](const auto &it) { return it.value() == nullptr; });
  m_typeByName.removeIf([](const auto &it) { return it.value() == nullptr; });
  m_parent.removeIf([](const auto &it) { return it.value() == nullptr; });
}

const MibValue *ImportModel::parentOf(const MibValue *value) const {
  if (auto it = m_parent.constFind(value); it != m_parent.cend()) return *it;
  // The parent is the value named by the first component of the OID.
  const MibValue *parent = findValue(value->m_oid.first().name);
  m_parent.insert(value, parent);
  return parent;
}

const MibValue *ImportModel::findValue(const QString &name) const {
  if (auto it = m_valueByName.constFind(name); it != m_valueByName.cend()) return *it;
  const MibValue *found = nullptr;
  // Modules are searched in append order; the first that defines the name wins.
  for (const auto &module : m_modules) {
    const int index = module->reader->indexOfValue(name);
    if (index >= 0) {
      found = module->reader->value(index);
      break;
    }
  }
  m_valueByName.insert(name, found);
  return found;
}

const AsnType *ImportModel::findType(const QString &name) const {
  if (auto it = m_typeByName.constFind(name); it != m_typeByName.cend()) return *it;
  const AsnType *found = nullptr;
  for (const auto &module : m_modules) {
    const int index = module->reader->findType(name);
    if (index >= 0) {
      found = module->reader->type(index);
      break;
    }
  }
  m_typeByName.insert(name, found);
  return found;
}

BuiltinType ImportModel::resolveSyntax(const MibValue *value) const {
  if (!value->m_syntaxElement.isEmpty()) return BuiltinType::None;
  TypeRef t = value->m_syntax;
  // Type chains are short in practice, but a module may alias a type through any number of names:
  // a set keeps the walk linear in the chain's length.
  QSet<const AsnType *> seen;
  // Example: types A and B that alias each other return None when the walk meets A a second time.
  while (t.builtin == BuiltinType::None && !t.name.isEmpty()) {
    const AsnType *type = findType(t.name);
    if (!type || seen.contains(type)) return BuiltinType::None;
    seen.insert(type);
    t = type->type();
  }
  return t.builtin;
}

const AsnType *ImportModel::syntaxType(const MibValue *value) const {
  const TypeRef &syntax = value->m_syntax;
  if (!value->m_syntaxElement.isEmpty() || syntax.builtin != BuiltinType::None || syntax.name.isEmpty())
    return nullptr;
  return findType(syntax.name);
}
