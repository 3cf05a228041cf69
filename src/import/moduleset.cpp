#include "moduleset.h"

#include <algorithm>

std::shared_ptr<const ParsedModule> ParsedModuleCache::find(const QString &path, const FileStamp &stamp,
                                                            bool needStatusTexts) {
  auto it = m_byPath.find(path);
  if (it == m_byPath.end())
    return nullptr;
  const std::shared_ptr<const ParsedModule> module = **it;
  if (!(module->stamp == stamp) || (needStatusTexts && !module->hasStatusTexts))
    return nullptr;
  m_lru.splice(m_lru.begin(), m_lru, *it);
  return module;
}

void ParsedModuleCache::insert(std::shared_ptr<const ParsedModule> module) {
  if (auto it = m_byPath.find(module->path); it != m_byPath.end()) {
    m_held -= (**it)->cost;
    m_lru.erase(*it);
    m_byPath.erase(it);
  }
  if (module->cost > m_limit)
    return;
  m_held += module->cost;
  m_lru.push_front(std::move(module));
  m_byPath.insert(m_lru.front()->path, m_lru.begin());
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
  const tmibfile &reader = *module->reader;
  m_values.reserve(m_values.size() + size_t(reader.getvaluecount()));
  for (int i = 0; i < reader.getvaluecount(); ++i)
    m_values.push_back({reader.getvalue(i), imported});
  m_modules.push_back(std::move(module));
  // Answers "not found" may change now; answers found stay (earlier modules come first).
  m_valueByName.removeIf([](const auto &it) { return it.value() == nullptr; });
  m_typeByName.removeIf([](const auto &it) { return it.value() == nullptr; });
  m_parent.removeIf([](const auto &it) { return it.value() == nullptr; });
}

const tmibentry *ImportModel::parentOf(const tmibentry *value) const {
  if (auto it = m_parent.constFind(value); it != m_parent.cend())
    return *it;
  const tmibentry *parent = searchvalue(value->fvalue.first().name);
  m_parent.insert(value, parent);
  return parent;
}

const tmibentry *ImportModel::searchvalue(const QString &name) const {
  if (auto it = m_valueByName.constFind(name); it != m_valueByName.cend())
    return *it;
  const tmibentry *found = nullptr;
  for (const auto &module : m_modules) {
    const int index = module->reader->findvalue(name);
    if (index >= 0) {
      found = module->reader->getvalue(index);
      break;
    }
  }
  m_valueByName.insert(name, found);
  return found;
}

const tasntype *ImportModel::findtype(const QString &name) const {
  if (auto it = m_typeByName.constFind(name); it != m_typeByName.cend())
    return *it;
  const tasntype *found = nullptr;
  for (const auto &module : m_modules) {
    const int index = module->reader->findtype(name);
    if (index >= 0) {
      found = module->reader->gettype(index);
      break;
    }
  }
  m_typeByName.insert(name, found);
  return found;
}

QString ImportModel::findsyntax(const tmibentry *value) const {
  QString t = value->param(u"SYNTAX");
  if (t.isEmpty())
    return t;
  std::vector<const tasntype *> seen;  // type chains are short
  while (!t.startsWith(u'@')) {
    const tasntype *type = findtype(t);
    if (!type || std::find(seen.begin(), seen.end(), type) != seen.end())
      break;
    seen.push_back(type);
    t = type->typ();
    if (t.isEmpty())
      break;
  }
  return t;
}
