#include "mibimport.h"

#include <QSet>

#include "entrygeneration.h"
#include "entrytext.h"
#include "folderpath.h"
#include "mibreader.h"
#include "missingmoduleerror.h"
#include "oidlibrary.h"

namespace {

QString folderOf(const QString &path) {
  const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return sep < 0 ? QString() : path.left(sep + 1);
}

// The folders searched for imported modules, in order, each once.
QStringList searchFolders(const ImportFolders &given, const QString &name) {
  QStringList folders;
  auto add = [&folders](const QString &folder) {
    const QString complete = folderpath::withTrailingSeparator(folder, EmptyFolder::Current);
    if (!folders.contains(complete)) folders.append(complete);
  };
  add(given.user);
  add(given.standard.isEmpty() ? folderOf(name) : given.standard);
  for (const QString &folder : given.extra) add(folder);
  return folders;
}

QString readOrThrow(FileSource &files, const QString &path) {
  ReadResult<QString> text = files.readText(path);
  if (!text) throw FileError(text.error());
  return std::move(*text);
}

// The module in `path`, parsed or taken from the session's cache or the store of earlier
// processes. Its status texts reach the observer as a fresh parse would send them.
std::shared_ptr<const ParsedModule> parseModule(ImportSession &session, const ImportObserver &observer,
                                                const QString &path) {
  FileSource &files = session.files();
  const FileStamp stamp = files.stamp(path);
  const bool wantTexts = observer.verbosity >= 2;
  if (stamp.exists) {
    std::shared_ptr<const ParsedModule> known = session.parsedModules().find(path, stamp, wantTexts);
    if (!known) {
      if (std::shared_ptr<ParsedModule> stored = session.moduleStore().load(path, stamp, wantTexts)) {
        stored->reader->setVerbose(observer.verbosity);
        session.parsedModules().insert(stored);
        known = std::move(stored);
      }
    }
    if (known) {
      if (wantTexts)
        for (const QString &text : known->statusTexts) observer.status(text);
      return known;
    }
  }
  const QString text = readOrThrow(files, path);
  auto module = std::make_shared<ParsedModule>();
  module->path = path;
  module->stamp = stamp;
  module->cost = text.size() * qint64(sizeof(QChar));
  module->hasStatusTexts = wantTexts;
  module->reader = std::make_unique<MibReader>();
  MibReader &reader = *module->reader;
  reader.setVerbose(observer.verbosity);
  QStringList *texts = &module->statusTexts;
  reader.setStatusHandler([&observer, texts, wantTexts](const void *, const QString &s) {
    if (wantTexts) texts->append(s);
    observer.status(s);
  });
  reader.loadText(text, path);
  reader.parse();
  reader.setStatusHandler(nullptr);
  reader.loadText(QString(), path);  // the tables stay; the text is not needed again
  if (stamp.exists) {
    session.parsedModules().insert(module);
    session.moduleStore().save(*module);
  }
  return module;
}

// Tidies the library's lookup tables when an import ends, however it ends.
class LookupTidying {
public:
  explicit LookupTidying(OidLibrary &library) : m_library(library) {}
  ~LookupTidying() { m_library.optimizeLookups(); }  // swallows its errors
  LookupTidying(const LookupTidying &) = delete;
  LookupTidying &operator=(const LookupTidying &) = delete;

private:
  OidLibrary &m_library;
};

// The modules of one import: the chosen file's, then, pass after pass, those its modules import,
// each found in the search folders and parsed (or taken from the session) once.
struct ModuleLoading {
  ImportSession &session;
  ModuleFileCache &modules;
  const ImportObserver &observer;
  ImportStatistics &statistics;
  const QString &name;
  QStringList folders;
  SearchProgress searchProgress;
  ImportModel model;
  QSet<QString> loaded;

  ModuleLoading(ImportSession &session, const ImportObserver &observer, ImportStatistics &statistics,
                const QString &name, const ImportFolders &given)
      : session(session),
        modules(session.modules()),
        observer(observer),
        statistics(statistics),
        name(name),
        folders(searchFolders(given, name)),
        searchProgress([&observer](const QString &module, const QString &file) {
          observer.progress(ProgressKind::ModuleSearch, module, file);
        }) {}

  // Loads the chosen file and returns its module's name.
  QString loadChosenFile() {
    const auto chosen = parseModule(session, observer, name);
    model.append(chosen, false);
    loaded.insert(chosen->reader->moduleName().toLower());
    return chosen->reader->moduleName();
  }

  // Loads every module that the loaded modules import, until none is missing.
  void loadImportedModules() {
    bool loadedSomething = true;
    while (loadedSomething) {
      loadedSomething = false;
      // Import lines in parse order; modules loaded during a pass are walked in the same pass.
      for (size_t m = 0; m < model.modules().size(); ++m) {
        const std::shared_ptr<const ParsedModule> importer = model.modules()[m];
        if (loadImportsOf(*importer->reader)) loadedSomething = true;
      }
    }
  }

  // Loads, in line order, each module that an import line of `reader` names and that is not
  // loaded yet (from here on every module is imported: its values never become entries).
  // Returns whether it loaded one.
  bool loadImportsOf(const MibReader &reader) {
    bool loadedSomething = false;
    QString lastLoaded;  // a module imports many symbols from one module in a row
    for (const ModuleImport &import : reader.imports()) {
      const QString &module = import.module;
      if (!lastLoaded.isEmpty() && module == lastLoaded) continue;
      if (loaded.contains(module.toLower())) {
        lastLoaded = module;
        continue;
      }
      observer.progress(ProgressKind::ModuleSearch, module);
      QString found;
      for (const QString &folder : folders) {
        found = findModuleInFolder(modules, module, folder, name, searchProgress);
        for (const ModuleFileCache::SkippedFile &skipped : modules.takeSkippedFiles())
          observer.status(QStringLiteral("Skipped ") + skipped.path +
                          QStringLiteral(" in the module search: ") + skipped.reason);
        if (!found.isEmpty()) break;
      }
      if (found.isEmpty()) {
        observer.status(QStringLiteral("Folders searched for ") + module + u':');
        for (const QString &folder : folders) observer.status(QStringLiteral("  ") + folder);
        throw MissingModuleError(module, folders, import.file, import.position);
      }
      observer.status(QStringLiteral("Load: ") + found);
      statistics.addModule(module, true);
      const auto parsed = parseModule(session, observer, found);
      observer.status(QStringLiteral("MIB: ") + parsed->reader->moduleName());
      loaded.insert(module.toLower());
      lastLoaded = module;
      model.append(parsed, true);
      loadedSomething = true;
    }
    return loadedSomething;
  }
};

}  // namespace

ImportSession::ImportSession(ProgramFolder program)
    : m_program(std::move(program)),
      m_ownFiles(std::make_unique<DiskFileSource>()),
      m_files(m_ownFiles.get()),
      m_modules(*m_files) {
  m_modules.setIndexFolder(ModuleIndex::defaultCacheFolder());
  m_store = ParsedModuleStore(ParsedModuleStore::defaultFolder());
}

ImportSession::ImportSession(ProgramFolder program, FileSource &files)
    : m_program(std::move(program)), m_files(&files), m_modules(files) {}

ImportResult importMibFile(OidLibrary &library, const QString &name, const ImportFolders &folders,
                           ImportSession &session, const ImportObserver &observer,
                           const ImportOptions &options) {
  observer.status(QStringLiteral("Load: ") + name);
  FileSource &files = session.files();
  session.modules().beginImport();
  const LookupTidying tidying(library);

  ImportResult result;
  ImportState state(observer, result.statistics);
  state.options = options;
  const QString replaceList = session.program().replaceList();
  if (files.stamp(replaceList).exists)
    state.replacements = ReplacementList::fromText(readOrThrow(files, replaceList));

  ModuleLoading loading(session, observer, result.statistics, name, folders);
  // The standard module's values count as the file's own: its polled objects become entries.
  loading.model.append(parseModule(session, observer, session.program().standardModule()), false);
  result.statistics.fileName = name;
  state.mainModule = loading.loadChosenFile();
  observer.status(QStringLiteral("MIB: ") + state.mainModule);
  loading.loadImportedModules();

  result.complete = generateEntries(library, loading.model, state);
  return result;
}
