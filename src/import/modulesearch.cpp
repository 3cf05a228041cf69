#include "modulesearch.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <string_view>

#include "asciitext.h"
#include "cachefile.h"
#include "moduleheaderscan.h"
#include "parseerror.h"

namespace {

using asciitext::lower;
using asciitext::toUpper;

bool isTrimmed(QChar c) {
  return c.unicode() <= 32;
}

QString trimControls(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.mid(begin, end - begin).toString();
}

bool globMatch(QStringView name, QStringView pattern) {
  // "*.mib" and the like, as every header scan asks: a suffix compared without a loop of its own.
  if (pattern.startsWith(u'*') && !pattern.sliced(1).contains(u'*') && !pattern.sliced(1).contains(u'?')) {
    const QStringView suffix = pattern.sliced(1);
    return name.size() >= suffix.size() && asciitext::equalsNoCase(name.last(suffix.size()), suffix);
  }
  // Iterative wildcard match with one backtrack point: linear for the masks used here.
  qsizetype n = 0, p = 0, star = -1, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || lower(pattern[p].unicode()) == lower(name[n].unicode()))) {
      ++p;
      ++n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

// A name's UTF-16 code units, compared one by one as fileNameLess does.
std::u16string_view codeUnits(const QString &s) {
  return std::u16string_view(QStringView(s).utf16(), size_t(s.size()));
}

qsizetype lastSeparator(const QString &path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

QString stripComments(const QString &text) {
  static const QRegularExpression lineComment(QStringLiteral("--.*$"),
                                              QRegularExpression::MultilineOption |
                                                  QRegularExpression::InvertedGreedinessOption |
                                                  QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression blockComment(QStringLiteral("/\\*[^*^/]*\\*/"),
                                               QRegularExpression::MultilineOption |
                                                   QRegularExpression::InvertedGreedinessOption |
                                                   QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  out.remove(lineComment);
  const QRegularExpressionMatch block = blockComment.match(out);
  if (block.hasMatch()) out.remove(block.capturedStart(), block.capturedLength());
  return out;
}

QString declaredModuleName(const QString &text) {
  const QString stripped = stripComments(text);
  static const QString keyword = QStringLiteral("DEFINITIONS");
  const qsizetype at = stripped.indexOf(keyword, 0, Qt::CaseInsensitive);
  if (at < 0) return QString();
  const QString before = trimControls(QStringView(stripped).left(at));
  const qsizetype afterStart = std::min(stripped.size(), at + keyword.size() + 1);
  const QString after = trimControls(QStringView(stripped).mid(afterStart));
  // The tag default and extensibility words the parser passes over may come before "::=".
  static const QRegularExpression assignment(
      QStringLiteral("^(?:(?:EXPLICIT|IMPLICIT|AUTOMATIC)\\s+TAGS\\s*)?(?:EXTENSIBILITY\\s+IMPLIED\\s*)?::="),
      QRegularExpression::CaseInsensitiveOption);
  if (!assignment.match(after).hasMatch()) return QString();
  qsizetype cut = -1;
  for (qsizetype i = before.size() - 1; i >= 0; --i) {
    const char16_t c = before[i].unicode();
    if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\b') {
      cut = i;
      break;
    }
  }
  return toUpper(before.mid(cut + 1));
}

bool fileNameLess(const QString &a, const QString &b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = lower(a[i].unicode()), y = lower(b[i].unicode());
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

bool matchesMask(const QString &name, const QString &pattern) {
  return globMatch(name, pattern);
}

ModuleFileCache::Folder &ModuleFileCache::refreshListing(const QString &folder) {
  Folder &f = m_folders[folder];
  if (f.listedIn == m_generation) return f;
  f.listedIn = m_generation;
  const FileStamp stamp = m_files->stamp(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (f.listed && stamp == f.stamp) return f;
  f.stamp = stamp;
  f.listed = true;
  f.validatedIn = 0;
  if (!f.cachedIndexLoaded) loadCachedIndex(folder, f);
  // The listing an earlier process kept stands while the folder's stamp is the same.
  QStringList listed;
  bool fromDisk = false;
  if (!stamp.exists) {
    f.listingKept = false;
  } else if (const auto &kept = f.cachedIndex.listing(); kept && kept->folderStamp == stamp) {
    listed = kept->names;
    f.listingKept = true;
  } else {
    listed = m_files->listFiles(folder);
    fromDisk = true;
    f.listingKept = !m_files->listingFollowedLinks(folder) && settledForCache(stamp);
  }
  // fileNameLess, with each name folded once instead of in every comparison; a kept listing is
  // in that order already.
  struct Listed {
    QString folded;
    const QString *name;
  };
  std::vector<Listed> order;
  order.reserve(size_t(listed.size()));
  for (const QString &name : std::as_const(listed)) order.push_back({asciitext::toLower(name), &name});
  const auto less = [](const Listed &a, const Listed &b) {
    if (const int c = codeUnits(a.folded).compare(codeUnits(b.folded))) return c < 0;
    return codeUnits(*a.name) < codeUnits(*b.name);
  };
  if (!std::is_sorted(order.begin(), order.end(), less)) std::sort(order.begin(), order.end(), less);
  QHash<QString, File> known;
  for (File &file : f.files) known.insert(file.name, std::move(file));
  f.files.clear();
  f.files.reserve(order.size());
  QStringList names;
  names.reserve(qsizetype(order.size()));
  for (Listed &entry : order) {
    File file = known.isEmpty() ? File() : known.take(*entry.name);
    file.name = *entry.name;
    file.folded = std::move(entry.folded);
    names.append(file.name);
    f.files.push_back(std::move(file));
  }
  f.names = names;
  if (fromDisk) {
    // Files may have gone: the next save drops what the index knew of them.
    f.indexDirty = true;
    saveListing(f);
  }
  return f;
}

QString ModuleFileCache::absoluteFolder(const QString &folder) {
  QString absolute = QDir(folder.isEmpty() ? QStringLiteral(".") : folder).absolutePath();
  if (!absolute.endsWith(u'/')) absolute += u'/';
  return absolute;
}

void ModuleFileCache::loadCachedIndex(const QString &folder, Folder &f) {
  f.cachedIndexLoaded = true;
  if (m_indexFolder.isEmpty()) return;
  const QString absolute = absoluteFolder(folder);
  f.cachedIndex = ModuleIndex::load(ModuleIndex::cachePath(m_indexFolder, absolute), absolute)
                      .value_or(ModuleIndex(absolute));
}

void ModuleFileCache::loadOwnIndex(const QString &folder, Folder &f) {
  f.ownIndexLoaded = true;
  if (m_indexFolder.isEmpty()) return;
  const QString absolute = absoluteFolder(folder);
  f.ownIndex = ModuleIndex::load(absolute + QString::fromUtf16(ModuleIndex::kFolderIndexName), absolute)
                   .value_or(ModuleIndex(absolute));
}

std::optional<ModuleIndex::Listing> ModuleFileCache::keptListing(const Folder &f) {
  if (!f.listingKept) return std::nullopt;
  return ModuleIndex::Listing{f.stamp, f.names};
}

void ModuleFileCache::saveListing(Folder &f) {
  const std::optional<ModuleIndex::Listing> listing = keptListing(f);
  if (m_indexFolder.isEmpty() || f.cachedIndex.listing() == listing) return;
  ModuleIndex index = f.cachedIndex;
  index.setListing(listing);
  index.save(ModuleIndex::cachePath(m_indexFolder, index.folder()));
  f.cachedIndex = std::move(index);
}

void ModuleFileCache::saveIndex(Folder &f) {
  f.indexDirty = false;
  ModuleIndex index(f.cachedIndex.folder());
  for (const File &file : f.files) {
    if (file.known) {
      if (file.error.isEmpty() && file.stamp.exists && settledForCache(file.stamp) && file.stamp.size <= kMaxScannedBytes)
        index.insert(file.name, {file.stamp, file.module});
    } else {
      // Not a candidate of this process's scans: what an earlier process read still holds.
      const ModuleIndex::Entry *cached = f.cachedIndex.find(file.name, file.stamp);
      if (!cached) cached = f.ownIndex.find(file.name, file.stamp);
      if (cached) index.insert(file.name, *cached);
    }
  }
  index.setListing(keptListing(f));
  if (index == f.cachedIndex) return;
  if (index.entries() == f.ownIndex.entries() && !index.listing()) return;  // the folder knows it all itself
  index.save(ModuleIndex::cachePath(m_indexFolder, index.folder()));
  f.cachedIndex = std::move(index);
}

ModuleFileCache::Folder &ModuleFileCache::validate(const QString &folder, const QString &pattern,
                                                   const std::function<void(const QString &)> &onRead) {
  Folder &f = refreshListing(folder);
  bool changed = false;
  if (f.validatedIn != m_generation) {
    changed = f.validatedIn == 0;  // listed afresh
    f.validatedIn = m_generation;
    if (!f.ownIndexLoaded) loadOwnIndex(folder, f);
    const QList<FileStamp> stamps = m_files->stamps(folder, f.names);
    for (size_t i = 0; i < f.files.size(); ++i) {
      File &file = f.files[i];
      const FileStamp &stamp = stamps.at(qsizetype(i));
      if (file.known && stamp == file.stamp) continue;
      if (file.known) changed = f.indexDirty = true;
      file.known = false;  // read again by the next scan whose pattern it matches
      file.stamp = stamp;
    }
  }
  // Only candidates are read: a file no scan pattern matches is never opened.
  for (File &file : f.files) {
    if (file.known || !matchesMask(file.name, pattern)) continue;
    changed = true;
    file.known = true;
    file.module.clear();
    file.error.clear();
    const ModuleIndex::Entry *indexed = f.cachedIndex.find(file.name, file.stamp);
    if (!indexed) {
      indexed = f.ownIndex.find(file.name, file.stamp);
      f.indexDirty = f.indexDirty || indexed;  // not in the cache yet
    }
    if (indexed) {
      file.module = indexed->module;
      continue;
    }
    if (file.stamp.size > kMaxScannedBytes) {
      m_skipped.append({folder + file.name, file.stamp.size});
      continue;
    }
    f.indexDirty = true;
    if (onRead) onRead(file.name);
    QString error;
    if (!readDeclaredModule(*m_files, folder + file.name, file.module, error)) {
      file.module.clear();
      file.error = error;
    }
  }
  if (f.indexDirty && !m_indexFolder.isEmpty()) saveIndex(f);
  if (changed) {
    f.byModule.clear();
    f.unreadable.clear();
    for (int i = 0; i < int(f.files.size()); ++i) {
      if (!f.files[i].known) continue;
      if (!f.files[i].error.isEmpty())
        f.unreadable.append(i);
      else if (!f.files[i].module.isEmpty())
        f.byModule[f.files[i].module].append(i);
    }
  }
  return f;
}

QStringList ModuleFileCache::listing(const QString &folder) {
  return refreshListing(folder).names;
}

QString ModuleFileCache::findName(const QString &folder, const QString &name) {
  Folder &f = refreshListing(folder);
  // Files are in order of their folded names: the first whose folded name is `name`'s is the one.
  const QString folded = asciitext::toLower(name);
  const auto it = std::lower_bound(f.files.cbegin(), f.files.cend(), folded, [](const File &file, const QString &key) {
    return codeUnits(file.folded) < codeUnits(key);
  });
  return it != f.files.cend() && it->folded == folded ? it->name : QString();
}

QString ModuleFileCache::scan(const QString &folder, const QString &pattern, const QString &module,
                              const QString &ownName, const std::function<void(const QString &)> &onRead) {
  Folder &f = validate(folder, pattern, onRead);
  const QString ownFolded = asciitext::toLower(ownName);
  auto candidate = [&](int i) {
    return f.files[i].folded != ownFolded && matchesMask(f.files[i].name, pattern);
  };
  int match = -1;
  for (int i : f.byModule.value(module))
    if (candidate(i)) {
      match = i;
      break;
    }
  for (int i : std::as_const(f.unreadable)) {
    if (match >= 0 && i > match) break;
    if (candidate(i)) throw FileError(f.files[i].error);
  }
  return match < 0 ? QString() : f.files[match].name;
}

QString findMibFile(ModuleFileCache &cache, const QString &module, const QString &mask,
                    const QString &chosenFile, const SearchProgress &progress) {
  const qsizetype sep = lastSeparator(mask);
  const QString folder = mask.left(sep + 1);
  const QString wanted = toUpper(module);
  const QString found = cache.scan(folder, mask.mid(sep + 1), wanted,
                                   chosenFile.mid(lastSeparator(chosenFile) + 1), [&](const QString &name) {
                                     if (progress) progress(wanted, name);
                                   });
  return found.isEmpty() ? QString() : folder + found;
}

QString findModuleInFolder(ModuleFileCache &cache, const QString &module, const QString &folder,
                           const QString &chosenFile, const SearchProgress &progress) {
  static const char16_t *const kFixed[] = {u".mib", u".my", u".txt", u"SMI.mib", u"SMI.my", u"-V1SMI.my"};
  for (const char16_t *suffix : kFixed) {
    const QString found = cache.findName(folder, module + QString::fromUtf16(suffix));
    if (!found.isEmpty()) return folder + found;
  }
  qsizetype mibAt = module.indexOf(QStringLiteral("-MIB"));
  if (mibAt < 0) mibAt = module.indexOf(QStringLiteral("-mib"));
  if (mibAt >= 0) {
    const QString found = cache.findName(folder, QString(module).remove(mibAt, 4) + QStringLiteral(".mib"));
    if (!found.isEmpty()) return folder + found;
  }
  for (const char *ext : {"*.mib", "*.my", "*.txt"}) {
    const QString found = findMibFile(cache, module, folder + QLatin1String(ext), chosenFile, progress);
    if (!found.isEmpty()) return found;
  }
  return QString();
}
