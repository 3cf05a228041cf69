#include "modulesearch.h"

#include <QRegularExpression>

#include <algorithm>

#include "parseexception.h"

namespace {

char16_t foldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

QString foldedName(const QString &name) {
  QString out = name;
  for (QChar &c : out)
    c = QChar(foldAscii(c.unicode()));
  return out;
}

QString upperAscii(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c.unicode() >= u'a' && c.unicode() <= u'z')
      c = QChar(char16_t(c.unicode() - 32));
  return out;
}

bool isTrimmed(QChar c) { return c.unicode() <= 32; }

QString trimControls(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && isTrimmed(text[begin]))
    ++begin;
  while (end > begin && isTrimmed(text[end - 1]))
    --end;
  return text.mid(begin, end - begin).toString();
}

bool globMatch(QStringView name, QStringView pattern) {
  // Iterative wildcard match with one backtrack point: linear for the masks used here.
  qsizetype n = 0, p = 0, star = -1, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || foldAscii(pattern[p].unicode()) == foldAscii(name[n].unicode()))) {
      ++p;
      ++n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*')
    ++p;
  return p == pattern.size();
}

qsizetype lastSeparator(const QString &path) {
  return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

QString stripcomments(const QString &text) {
  static const QRegularExpression lineComment(
      QStringLiteral("--.*$"), QRegularExpression::MultilineOption | QRegularExpression::InvertedGreedinessOption |
                                   QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression blockComment(
      QStringLiteral("/\\*[^*^/]*\\*/"),
      QRegularExpression::MultilineOption | QRegularExpression::InvertedGreedinessOption |
          QRegularExpression::CaseInsensitiveOption);
  QString out = text;
  out.remove(lineComment);
  const QRegularExpressionMatch block = blockComment.match(out);
  if (block.hasMatch())
    out.remove(block.capturedStart(), block.capturedLength());
  return out;
}

QString declaredModuleName(const QString &text) {
  const QString stripped = stripcomments(text);
  static const QString keyword = QStringLiteral("DEFINITIONS");
  const qsizetype at = stripped.indexOf(keyword, 0, Qt::CaseInsensitive);
  if (at < 0)
    return QString();
  const QString before = trimControls(QStringView(stripped).left(at));
  const qsizetype afterStart = std::min(stripped.size(), at + keyword.size() + 1);
  const QString after = trimControls(QStringView(stripped).mid(afterStart));
  if (!after.startsWith(QStringLiteral("::=")))
    return QString();
  qsizetype cut = -1;
  for (qsizetype i = before.size() - 1; i >= 0; --i) {
    const char16_t c = before[i].unicode();
    if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\b') {
      cut = i;
      break;
    }
  }
  return upperAscii(before.mid(cut + 1));
}

bool fileNameLess(const QString &a, const QString &b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = foldAscii(a[i].unicode()), y = foldAscii(b[i].unicode());
    if (x != y)
      return x < y;
  }
  if (a.size() != b.size())
    return a.size() < b.size();
  return QStringView(a).compare(QStringView(b), Qt::CaseSensitive) < 0;
}

bool matchesMask(const QString &name, const QString &pattern) { return globMatch(name, pattern); }

ModuleFileCache::Folder &ModuleFileCache::refresh(const QString &folder) {
  Folder &f = m_folders[folder];
  if (f.checked == m_generation)
    return f;
  f.checked = m_generation;
  const FileStamp stamp = m_files->stamp(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (f.listed && stamp == f.stamp)
    return f;
  f.stamp = stamp;
  f.listed = true;
  f.names = stamp.exists ? m_files->listFiles(folder) : QStringList();
  std::sort(f.names.begin(), f.names.end(), fileNameLess);
  f.byFoldedName.clear();
  QHash<QString, Header> kept;
  for (const QString &name : std::as_const(f.names))
    if (auto it = f.headers.constFind(name); it != f.headers.cend())
      kept.insert(name, *it);
  f.headers = std::move(kept);
  // Backwards, so that of names differing only in case the first in order wins.
  for (auto it = f.names.crbegin(); it != f.names.crend(); ++it)
    f.byFoldedName.insert(foldedName(*it), *it);
  return f;
}

const QStringList &ModuleFileCache::listing(const QString &folder) { return refresh(folder).names; }

QString ModuleFileCache::findName(const QString &folder, const QString &name) {
  return refresh(folder).byFoldedName.value(foldedName(name));
}

QString ModuleFileCache::declaredModule(const QString &folder, const QString &name,
                                        const std::function<void()> &onRead) {
  Folder &f = refresh(folder);
  Header &h = f.headers[name];
  if (h.checked == m_generation)
    return h.module;
  const QString path = folder + name;
  const FileStamp stamp = m_files->stamp(path);
  if (h.checked == 0 || !(stamp == h.stamp)) {
    if (onRead)
      onRead();
    QString text, error;
    if (!m_files->readText(path, text, error))
      throw efileerror(error);
    h.module = declaredModuleName(text);
    h.stamp = stamp;
  }
  h.checked = m_generation;
  return h.module;
}

QString findmibfile(ModuleFileCache &cache, const QString &module, const QString &mask,
                    const QString &chosenFile, const SearchProgress &progress) {
  const qsizetype sep = lastSeparator(mask);
  const QString folder = mask.left(sep + 1);
  const QString pattern = mask.mid(sep + 1);
  const QString wanted = upperAscii(module);
  const QString ownName = foldedName(chosenFile.mid(lastSeparator(chosenFile) + 1));
  const QStringList names = cache.listing(folder);  // a copy: reading may not change it, but be safe
  for (const QString &name : names) {
    if (!matchesMask(name, pattern) || foldedName(name) == ownName)
      continue;
    const QString declared = cache.declaredModule(folder, name, [&] {
      if (progress)
        progress(wanted, name);
    });
    if (!declared.isEmpty() && declared == wanted)
      return folder + name;
  }
  return QString();
}

QString findModuleInFolder(ModuleFileCache &cache, const QString &module, const QString &folder,
                           const QString &chosenFile, const SearchProgress &progress) {
  static const char16_t *const kFixed[] = {u".mib", u".my", u".txt", u"SMI.mib", u"SMI.my", u"-V1SMI.my"};
  for (const char16_t *suffix : kFixed) {
    const QString found = cache.findName(folder, module + QString::fromUtf16(suffix));
    if (!found.isEmpty())
      return folder + found;
  }
  qsizetype mibAt = module.indexOf(QStringLiteral("-MIB"));
  if (mibAt < 0)
    mibAt = module.indexOf(QStringLiteral("-mib"));
  if (mibAt >= 0) {
    const QString found = cache.findName(folder, QString(module).remove(mibAt, 4) + QStringLiteral(".mib"));
    if (!found.isEmpty())
      return folder + found;
  }
  for (const char *ext : {"*.mib", "*.my", "*.txt"}) {
    const QString found = findmibfile(cache, module, folder + QLatin1String(ext), chosenFile, progress);
    if (!found.isEmpty())
      return found;
  }
  return QString();
}
