/*
 * Locates the file that declares an imported module. findModuleInFolder tries fixed file names
 * through ModuleFileCache::findName, then header scans through findMibFile and
 * ModuleFileCache::scan. For each folder the cache keeps a list of files sorted in folder order,
 * whose names and declared modules are stretches of one text pool; refreshListing rebuilds that
 * list when the folder's stamp changes. validate checks each file's stamp once per generation,
 * reads a header only when a scan pattern matches the file and no index entry with the same stamp
 * answers, and then rebuilds the hash-sorted byModule table that scan searches. When an index
 * folder is set, saveListing and saveIndex write what was learned back.
 */
#include "modulesearch.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

#include "asciitext.h"
#include "cachefile.h"
#include "filenameorder.h"
#include "folderpath.h"
#include "moduleheaderscan.h"
#include "parseerror.h"

namespace {

using asciitext::lower;
using asciitext::toUpper;

// Every code unit up to and including space counts, so tabs, newlines and all other control
// characters are trimmed as well.
bool isTrimmed(QChar c) {
  return c.unicode() <= 32;
}

QString trimControls(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin])) ++begin;
  while (end > begin && isTrimmed(text[end - 1])) --end;
  return text.mid(begin, end - begin).toString();
}

// A wildcard pattern ("*" and "?", ASCII letters without regard to case), looked at once for
// the many names it is matched against: "*.mib" and the like, as every header scan asks, are a
// suffix compared without a loop of their own.
class Mask {
public:
  // Example: "*.mib" gives rest ".mib" with no wildcard, so it is suffix-only, while "*.m?b" and
  // "a*.mib" use the general loop. The views borrow the caller's text, which must outlive the
  // Mask.
  explicit Mask(QStringView pattern) : m_pattern(pattern) {
    m_noExtension = pattern == u"*.";
    // For an empty pattern the slice starts at 0 instead of past the end; such a pattern then
    // matches only the empty name.
    const QStringView rest = pattern.sliced(std::min<qsizetype>(1, pattern.size()));
    m_suffixOnly = !m_noExtension && pattern.startsWith(u'*') && !rest.contains(u'*') && !rest.contains(u'?');
    if (m_suffixOnly) m_suffix = rest;
  }

  bool matches(QStringView name) const {
    if (m_noExtension) return !name.contains(u'.');
    // Example: suffix ".mib" against "IF-MIB.MIB" compares the last four characters without case
    // and matches.
    if (m_suffixOnly)
      return name.size() >= m_suffix.size() && asciitext::equalsNoCase(name.last(m_suffix.size()), m_suffix);
    // Iterative wildcard match with one backtrack point: linear for the masks used here.
    const QStringView pattern = m_pattern;
    // star is the position of the last '*' seen, and mark is how far into the name that star
    // reaches. On a mismatch the star takes one more character and matching resumes after it.
    // Example: "a*c" against "abcc" first fails at the second 'c' with the star holding "b", then
    // matches once the star holds "bc".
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

private:
  QStringView m_pattern;
  QStringView m_suffix;
  bool m_suffixOnly = false;
  bool m_noExtension = false;  // "*.": the names without a dot
};

QString tooLargeReason(qint64 size) {
  return QString::number(size) + QStringLiteral(" bytes, more than a MIB file holds");
}

// FNV-1a over the code units: module names are short, and hashed once per file and search.
size_t moduleHash(QStringView module) {
  // These are the 64-bit FNV offset basis and prime. Where size_t is 32 bits the result is
  // truncated; scan compares the module text, so collisions do no harm.
  quint64 hash = 14695981039346656037ull;
  for (const QChar c : module) hash = (hash ^ c.unicode()) * 1099511628211ull;
  return size_t(hash);
}

qsizetype lastSeparator(const QString &path) {
  // lastIndexOf gives -1 when a separator is absent, so -1 means neither occurs, and callers then
  // take an empty folder part.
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
  // Each "--" is removed through the end of its line: the lazy ".*" still runs up to "$", which
  // MultilineOption anchors at each line end.
  out.remove(lineComment);
  const QRegularExpressionMatch block = blockComment.match(out);
  if (block.hasMatch()) out.remove(block.capturedStart(), block.capturedLength());
  return out;
}

QString declaredModuleName(const QString &text) {
  const QString stripped = stripComments(text);
  static const QString keyword = QStringLiteral("DEFINITIONS");
  // Only the first occurrence counts, even one inside a longer word.
  const qsizetype at = stripped.indexOf(keyword, 0, Qt::CaseInsensitive);
  if (at < 0) return QString();
  const QString before = trimControls(QStringView(stripped).left(at));
  // One character after the keyword is skipped before trimming; std::min keeps the start inside
  // the text when the keyword ends it.
  const qsizetype afterStart = std::min(stripped.size(), at + keyword.size() + 1);
  const QString after = trimControls(QStringView(stripped).mid(afterStart));
  // The tag default and extensibility words the parser passes over may come before "::=".
  static const QRegularExpression assignment(
      QStringLiteral("^(?:(?:EXPLICIT|IMPLICIT|AUTOMATIC)\\s+TAGS\\s*)?(?:EXTENSIBILITY\\s+IMPLIED\\s*)?::="),
      QRegularExpression::CaseInsensitiveOption);
  // Example: "FOO-MIB DEFINITIONS ::= BEGIN" gives after "::= BEGIN", which matches; "FOO
  // DEFINITIONS BEGIN" gives an empty name.
  if (!assignment.match(after).hasMatch()) return QString();
  qsizetype cut = -1;
  // The name is the last word before the keyword, split only at space, newline, carriage return or
  // backspace. With none of these, cut stays -1 and the whole text is taken, so "FOO-MIB" yields
  // "FOO-MIB".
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
  return filenameorder::less(a, b);
}

bool matchesMask(const QString &name, const QString &pattern) {
  return Mask(pattern).matches(name);
}

// Creates the folder's entry on first use. The stamp is checked at most once per generation, and
// the file list is rebuilt only when the folder's stamp differs from that of the last listing.
ModuleFileCache::Folder &ModuleFileCache::refreshListing(const QString &folder) {
  Folder &f = m_folders[folder];
  if (f.listedIn == m_generation) return f;
  f.listedIn = m_generation;
  // An empty folder stands for the current one.
  const FileStamp stamp = m_files->stamp(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (f.listed && stamp == f.stamp) return f;
  f.stamp = stamp;
  f.listed = true;
  // Zero tells validate that the list was replaced, so it checks every file's stamp and rebuilds
  // byModule.
  f.validatedIn = 0;
  // The cached index is needed before the list's source is chosen, since its kept listing can
  // stand in for reading the folder.
  if (!f.cachedIndexLoaded) loadCachedIndex(folder, f);

  // The old pool and list are moved out so that what was known can be carried over below; their
  // TextRefs point into oldText.
  const QString oldText = std::exchange(f.text, QString());
  const std::vector<File> oldFiles = std::exchange(f.files, {});
  f.undecodable.clear();
  bool fromDisk = false;
  // A missing folder lists no files and keeps no listing for later processes.
  if (!stamp.exists) {
    f.listingKept = false;
  } else if (f.cachedIndex.hasListing() && f.cachedIndex.listingStamp() == stamp) {
    // The listing an earlier process kept stands while the folder's stamp is the same; it is in
    // folder order already, and its names stay in the index's pool.
    f.text = f.cachedIndex.text();
    f.files.reserve(f.cachedIndex.listed().size());
    for (const TextRef &name : f.cachedIndex.listed()) f.files.push_back(File{name});
    f.listingKept = true;
  } else {
    QStringList listed = m_files->listFiles(folder);
    fromDisk = true;
    f.undecodable = m_files->undecodableNames(folder);
    // A listing that left names out is taken again by every process, which reports them.
    f.listingKept =
        !m_files->listingFollowedLinks(folder) && settledForCache(stamp) && f.undecodable.isEmpty();
    // Sorting into folder order is what the merge below, joinCachedIndex and findName's binary
    // search rely on.
    std::sort(listed.begin(), listed.end(), fileNameLess);
    f.files.reserve(size_t(listed.size()));
    for (const QString &name : std::as_const(listed)) f.files.push_back(File{f.add(name)});
  }
  // What was known of files that are still there stays known; both lists are in folder order.
  const auto oldTextOf = [&oldText](TextRef ref) { return QStringView(oldText).sliced(ref.at, ref.size); };
  // Merge of two sorted lists with one pointer into the old list. Example: old [a, c, d] and new
  // [a, b, d] carry over a and d; b finds c greater and gets nothing.
  size_t o = 0;
  for (File &file : f.files) {
    // Once the old list is used up, no later file can have an old record.
    if (o == oldFiles.size()) break;
    while (o < oldFiles.size() && filenameorder::less(oldTextOf(oldFiles[o].name), f.nameOf(file))) ++o;
    if (o == oldFiles.size() || oldTextOf(oldFiles[o].name) != f.nameOf(file)) continue;
    const File &old = oldFiles[o];
    file.stamp = old.stamp;
    file.known = old.known;
    // The module is copied into the new pool, because oldText goes away when this method returns.
    file.module = f.add(oldTextOf(old.module));
    file.unreadable = old.unreadable;
  }
  // The file list was replaced, so each file's position in the cached index must be found again.
  joinCachedIndex(f);
  if (fromDisk) {
    // Files may have gone: the next save drops what the index knew of them.
    f.indexDirty = true;
    // saveListing writes only when the kept listing differs from the one the cached index holds.
    saveListing(f);
  }
  return f;
}

// Walks the files and the index entries forward together, so it takes the entries to be in folder
// order as the files are; each file gets its entry's position or -1.
void ModuleFileCache::joinCachedIndex(Folder &f) {
  const std::vector<ModuleIndex::Entry> &entries = f.cachedIndex.entries();
  // A listing kept by the index names its files by the entries' own stretches of the pool.
  const bool sharedPool = f.sharesIndexPool();
  size_t e = 0;
  for (File &file : f.files) {
    // With a shared pool, an identical TextRef means the same name without comparing text.
    if (sharedPool && e < entries.size() && entries[e].name == file.name) {
      file.cached = qint32(e++);
      continue;
    }
    const QStringView name = f.nameOf(file);
    while (e < entries.size() && filenameorder::compare(f.cachedIndex.textOf(entries[e].name), name) < 0) ++e;
    file.cached = e < entries.size() && f.cachedIndex.textOf(entries[e].name) == name ? qint32(e) : -1;
  }
}

// Rebuilding the pool makes it the folder's own, so sharesIndexPool turns false and later module
// refs from the index are copied.
void ModuleFileCache::compactText(Folder &f) {
  qsizetype live = 0;
  for (const File &file : f.files) live += file.name.size + file.module.size;
  // Example: with 1000 live characters, the pool is rebuilt only once it exceeds 6096.
  if (f.text.size() <= 2 * live + 4096) return;
  const QString old = std::exchange(f.text, QString());
  f.text.reserve(live);
  for (File &file : f.files) {
    file.name = f.add(QStringView(old).sliced(file.name.at, file.name.size));
    file.module = f.add(QStringView(old).sliced(file.module.at, file.module.size));
  }
}

// Gives the absolute path with a trailing separator, the key under which both indexes of a folder
// are loaded and saved.
QString ModuleFileCache::absoluteFolder(const QString &folder) {
  return folderpath::withTrailingSeparator(
      QDir(folder.isEmpty() ? QStringLiteral(".") : folder).absolutePath(), EmptyFolder::Current);
}

void ModuleFileCache::loadCachedIndex(const QString &folder, Folder &f) {
  f.cachedIndexLoaded = true;
  if (m_indexFolder.isEmpty()) return;
  const QString absolute = absoluteFolder(folder);
  // When load gives nothing, an empty index for the folder stands in, so later code never checks
  // for absence.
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

// The names are copied into separate strings, so the listing does not depend on the folder's pool.
std::optional<ModuleIndex::Listing> ModuleFileCache::keptListing(const Folder &f) {
  if (!f.listingKept) return std::nullopt;
  ModuleIndex::Listing listing{f.stamp, {}};
  listing.names.reserve(qsizetype(f.files.size()));
  for (const File &file : f.files) listing.names.append(f.nameOf(file).toString());
  return listing;
}

void ModuleFileCache::saveListing(Folder &f) {
  const std::optional<ModuleIndex::Listing> listing = keptListing(f);
  // Nothing is written without an index folder or when the kept listing is unchanged, so repeated
  // listings do not rewrite the cache.
  if (m_indexFolder.isEmpty() || f.cachedIndex.listing() == listing) return;
  ModuleIndex index = f.cachedIndex;
  index.setListing(listing);
  index.save(ModuleIndex::cachePath(m_indexFolder, index.folder()));
  f.cachedIndex = std::move(index);
  // Replacing cachedIndex invalidates every file's cached position.
  joinCachedIndex(f);
}

// Builds a fresh index from the current file list, so files that are gone drop out.
void ModuleFileCache::saveIndex(Folder &f) {
  f.indexDirty = false;
  ModuleIndex index(f.cachedIndex.folder());
  for (const File &file : f.files) {
    const QStringView name = f.nameOf(file);
    // A read by this process is saved only when it succeeded, the file exists, its stamp is
    // settled and its size is within the scan limit.
    if (file.known) {
      if (!file.unreadable && file.stamp.exists && settledForCache(file.stamp) &&
          file.stamp.size <= kMaxScannedBytes)
        index.insert(name, file.stamp, f.textOf(file.module));
    } else if (file.cached >= 0 && f.cachedIndex.entries()[size_t(file.cached)].stamp == file.stamp) {
      // Not a candidate of this process's scans: what an earlier process read still holds.
      index.insert(name, file.stamp,
                   f.cachedIndex.textOf(f.cachedIndex.entries()[size_t(file.cached)].module));
    } else if (const std::optional<QStringView> own = f.ownIndex.find(name, file.stamp)) {
      index.insert(name, file.stamp, *own);
    }
  }
  index.setListing(keptListing(f));
  // An unchanged index is not written again.
  if (index == f.cachedIndex) return;
  if (index.sameEntries(f.ownIndex) && !index.hasListing()) return;  // the folder knows it all itself
  index.save(ModuleIndex::cachePath(m_indexFolder, index.folder()));
  f.cachedIndex = std::move(index);
  joinCachedIndex(f);
}

// The first call in a generation stamps every listed file; a file whose stamp changed, or whose
// last read failed, loses its known module. Each pattern then resolves its unknown candidates once
// per generation. If anything changed, the pool is compacted and byModule rebuilt for scan.
ModuleFileCache::Folder &ModuleFileCache::validate(const QString &folder, const QString &pattern,
                                                   const std::function<void(const QString &)> &onRead) {
  Folder &f = refreshListing(folder);
  bool changed = false;
  if (f.validatedIn != m_generation) {
    changed = f.validatedIn == 0;  // listed afresh
    f.validatedIn = m_generation;
    f.patternsKnown.clear();
    if (!f.ownIndexLoaded) loadOwnIndex(folder, f);
    QList<FileStamp> stamps;
    {
      // The names as they stand in the folder's text, not copied: the file source only reads them.
      QStringList names;
      names.reserve(qsizetype(f.files.size()));
      for (const File &file : f.files)
        names.append(QString::fromRawData(f.text.constData() + file.name.at, file.name.size));
      // One call stamps all files; stamps[i] belongs to f.files[i]. The raw views stay valid
      // because f.text is not touched until the stamps are back.
      stamps = m_files->stamps(folder, names);
    }
    for (size_t i = 0; i < f.files.size(); ++i) {
      File &file = f.files[i];
      const FileStamp &stamp = stamps.at(qsizetype(i));
      if (file.known && !file.unreadable && stamp == file.stamp) continue;
      // A known file that changed makes the saved index stale.
      if (file.known) changed = f.indexDirty = true;
      file.known = false;  // read again by the next scan whose pattern it matches
      file.stamp = stamp;
    }
  }
  // Only candidates are read: a file no scan pattern matches is never opened. Once a pattern's
  // candidates are known, they stay known until the stamps are checked again.
  if (f.patternsKnown.contains(pattern)) return f;
  f.patternsKnown.append(pattern);
  const Mask mask(pattern);
  for (File &file : f.files) {
    if (file.known || !mask.matches(f.nameOf(file))) continue;
    changed = true;
    file.known = true;
    file.module = {};
    file.unreadable = false;
    // Sources in order: the cached entry with the same stamp, then the folder's own index, then a
    // read from disk.
    if (file.cached >= 0 && f.cachedIndex.entries()[size_t(file.cached)].stamp == file.stamp) {
      const TextRef module = f.cachedIndex.entries()[size_t(file.cached)].module;
      // A shared pool lets the index's reference serve as it is; otherwise the text is copied into
      // the folder's pool.
      file.module = f.sharesIndexPool() ? module : f.add(f.cachedIndex.textOf(module));
      continue;
    }
    if (const std::optional<QStringView> own = f.ownIndex.find(f.nameOf(file), file.stamp)) {
      f.indexDirty = true;  // not in the cache yet
      file.module = f.add(*own);
      continue;
    }
    const QString name = f.nameOf(file).toString();
    // A file that is too large is not read: it stays known with an empty module, so no scan takes
    // it until its stamp changes.
    if (file.stamp.size > kMaxScannedBytes) {
      skip(folder + name, tooLargeReason(file.stamp.size));
      continue;
    }
    f.indexDirty = true;
    if (onRead) onRead(name);
    if (const ReadResult<QString> module = readDeclaredModule(*m_files, folder + name)) {
      file.module = f.add(*module);
    } else {
      // Passed over as if it declared nothing; tried again at the next import.
      file.unreadable = true;
      skip(folder + name, module.error());
    }
  }
  // A badly named file is reported by the first scan whose pattern matches it and then removed, so
  // it is reported once per listing.
  for (auto it = f.undecodable.begin(); it != f.undecodable.end();) {
    if (!mask.matches(*it)) {
      ++it;
      continue;
    }
    skip(folder + *it, QStringLiteral("its name is not valid UTF-8, so it cannot be opened"));
    it = f.undecodable.erase(it);
  }
  // Saved before compacting, since the index is built from each file's own text.
  if (f.indexDirty && !m_indexFolder.isEmpty()) saveIndex(f);
  if (changed) {
    compactText(f);
    f.byModule.clear();
    // Files with an empty module and unreadable files are left out. Pairs sort by hash and then by
    // position, so entries with equal hashes stay in name order.
    for (int i = 0; i < int(f.files.size()); ++i) {
      const File &file = f.files[size_t(i)];
      if (file.known && !file.unreadable && file.module.size > 0)
        f.byModule.emplace_back(moduleHash(f.textOf(file.module)), i);
    }
    std::sort(f.byModule.begin(), f.byModule.end());
  }
  return f;
}

QString ModuleFileCache::findName(const QString &folder, const QString &name) {
  Folder &f = refreshListing(folder);
  // Files are in folder order: the first whose folded name is `name`'s is the one.
  const auto it = std::lower_bound(
      f.files.cbegin(), f.files.cend(), QStringView(name),
      [&f](const File &file, QStringView key) { return asciitext::compareNoCase(f.nameOf(file), key) < 0; });
  // The name is returned as the folder spells it: asking for "if-mib.my" can give "IF-MIB.my".
  return it != f.files.cend() && asciitext::compareNoCase(f.nameOf(*it), name) == 0 ? f.nameOf(*it).toString()
                                                                                    : QString();
}

QString ModuleFileCache::scan(const QString &folder, const QString &pattern, const QString &module,
                              const QString &ownName, const std::function<void(const QString &)> &onRead) {
  Folder &f = validate(folder, pattern, onRead);
  const Mask mask(pattern);
  auto candidate = [&](int i) {
    const QStringView name = f.nameOf(f.files[size_t(i)]);
    return !asciitext::equalsNoCase(name, ownName) && mask.matches(name);
  };
  int match = -1;
  const size_t hash = moduleHash(module);
  // The pair (hash, -1) sorts before every real position, so lower_bound lands on the first entry
  // with that hash.
  for (auto it = std::lower_bound(f.byModule.cbegin(), f.byModule.cend(), std::pair<size_t, int>(hash, -1));
       it != f.byModule.cend() && it->first == hash; ++it)
    if (f.textOf(f.files[size_t(it->second)].module) == module && candidate(it->second)) {
      match = it->second;
      break;
    }
  return match < 0 ? QString() : f.nameOf(f.files[size_t(match)]).toString();
}

QString findMibFile(ModuleFileCache &cache, const QString &module, const QString &mask,
                    const QString &chosenFile, const SearchProgress &progress) {
  const qsizetype sep = lastSeparator(mask);
  const QString folder = mask.left(sep + 1);
  // Declared names come in capitals from declaredModuleName, so the wanted name is upper-cased to
  // compare equal.
  const QString wanted = toUpper(module);
  const QString found = cache.scan(folder, mask.mid(sep + 1), wanted,
                                   chosenFile.mid(lastSeparator(chosenFile) + 1), [&](const QString &name) {
                                     if (progress) progress(wanted, name);
                                   });
  return found.isEmpty() ? QString() : folder + found;
}

void ModuleFileCache::skip(const QString &path, const QString &reason) {
  // A new generation clears the set, so a path can be reported again at the next import.
  if (m_skippedGeneration != m_generation) {
    m_skippedGeneration = m_generation;
    m_skippedPaths.clear();
  }
  if (m_skippedPaths.contains(path)) return;
  m_skippedPaths.insert(path);
  m_skipped.append({path, reason});
}

bool ModuleFileCache::isReadableModuleFile(const QString &folder, const QString &name) {
  const QString path = folder + name;
  const FileStamp stamp = m_files->stamp(path);
  // The size comes from the stamp, so a file that is too large is never opened.
  if (stamp.size > kMaxScannedBytes) {
    skip(path, tooLargeReason(stamp.size));
    return false;
  }
  const QString problem = m_files->readProblem(path);
  if (problem.isEmpty()) return true;
  skip(path, problem);
  return false;
}

QString findModuleInFolder(ModuleFileCache &cache, const QString &module, const QString &folder,
                           const QString &chosenFile, const SearchProgress &progress) {
  const auto byName = [&](const QString &name) {
    const QString found = cache.findName(folder, name);
    return found.isEmpty() || !cache.isReadableModuleFile(folder, found) ? QString() : folder + found;
  };
  // Example: "IF-MIB" tries "IF-MIB.mib", "IF-MIB.my", "IF-MIB.txt", "IF-MIBSMI.mib",
  // "IF-MIBSMI.my" and "IF-MIB-V1SMI.my", in that order.
  static const char16_t *const kFixed[] = {u".mib", u".my", u".txt", u"SMI.mib", u"SMI.my", u"-V1SMI.my"};
  for (const char16_t *suffix : kFixed) {
    const QString found = byName(module + QString::fromUtf16(suffix));
    if (!found.isEmpty()) return found;
  }
  // Only the first occurrence is removed, and "-mib" is tried only when "-MIB" is absent. Example:
  // "IF-MIB" becomes "IF.mib".
  qsizetype mibAt = module.indexOf(QStringLiteral("-MIB"));
  if (mibAt < 0) mibAt = module.indexOf(QStringLiteral("-mib"));
  if (mibAt >= 0) {
    const QString found = byName(QString(module).remove(mibAt, 4) + QStringLiteral(".mib"));
    if (!found.isEmpty()) return found;
  }
  // Files without an extension last, so that what the other scans find stays found.
  for (const char *ext : {"*.mib", "*.my", "*.txt", "*."}) {
    const QString found = findMibFile(cache, module, folder + QLatin1String(ext), chosenFile, progress);
    if (!found.isEmpty()) return found;
  }
  return QString();
}
