#include "mibimport.h"

#include <QSet>

#include "entrygeneration.h"
#include "entrytext.h"
#include "mibreader.h"
#include "missingmoduleerror.h"
#include "oidlibrary.h"

namespace {

QString withSeparator(const QString &folder) {
  if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
    return folder;
  return folder + u'/';
}

QString folderOf(const QString &path) {
  const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return sep < 0 ? QString() : path.left(sep + 1);
}

// The folders searched for imported modules, in order, each once.
QStringList searchFolders(const QString &userFolder, const QString &standardFolder, const QString &name,
                          const QStringList &extraFolders) {
  QStringList folders;
  auto add = [&folders](const QString &folder) {
    if (!folders.contains(folder))
      folders.append(folder);
  };
  add(withSeparator(userFolder));
  add(withSeparator(standardFolder.isEmpty() ? folderOf(name) : standardFolder));
  for (const QString &folder : extraFolders)
    add(withSeparator(folder));
  return folders;
}

QString readOrThrow(FileSource &files, const QString &path) {
  QString text, error;
  if (!files.readText(path, text, error))
    throw FileError(error);
  return text;
}

// The module in `path`, parsed or taken from the session's cache or the store of earlier
// processes. Its status texts reach the library as a fresh parse would send them.
std::shared_ptr<const ParsedModule> parseModule(ImportSession &session, OidLibrary &library, const QString &path) {
  FileSource &files = session.files();
  const FileStamp stamp = files.stamp(path);
  const bool wantTexts = library.verbose() >= 2;
  if (stamp.exists) {
    std::shared_ptr<const ParsedModule> known = session.parsedModules().find(path, stamp, wantTexts);
    if (!known) {
      if (std::shared_ptr<ParsedModule> stored = session.moduleStore().load(path, stamp, wantTexts)) {
        stored->reader->setVerbose(library.verbose());
        session.parsedModules().insert(stored);
        known = std::move(stored);
      }
    }
    if (known) {
      if (wantTexts)
        for (const QString &text : known->statusTexts)
          library.status(text);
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
  reader.setVerbose(library.verbose());
  QStringList *texts = &module->statusTexts;
  reader.setStatusHandler([&library, texts, wantTexts](const void *, const QString &s) {
    if (wantTexts)
      texts->append(s);
    library.status(s);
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

bool importMibFile(OidLibrary &library, const QString &name, const QString &userFolder, const QString &standardFolder,
                   ImportSession &session, const QStringList &extraFolders) {
  library.status(QStringLiteral("Load: ") + name);
  FileSource &files = session.files();
  ModuleFileCache &modules = session.modules();
  modules.beginImport();

  bool result = true;
  try {
    ImportState state;
    const QString replaceList = session.program().replaceList();
    if (files.stamp(replaceList).exists)
      state.replacements = ReplacementList::fromText(readOrThrow(files, replaceList));

    library.statistics().clear();

    // The standard module's values count as the file's own: its polled objects become entries.
    ImportModel model;
    model.append(parseModule(session, library, session.program().standardModule()), false);

    library.statistics().fileName = name;
    const auto chosen = parseModule(session, library, name);
    model.append(chosen, false);
    QSet<QString> loaded{chosen->reader->moduleName().toLower()};
    state.mainModule = chosen->reader->moduleName();
    library.status(QStringLiteral("MIB: ") + state.mainModule);

    // From here on every module is imported: its values never become entries.
    const QStringList folders = searchFolders(userFolder, standardFolder, name, extraFolders);
    const SearchProgress searchProgress = [&library](const QString &message, const QString &detail) {
      library.progress(message, detail);
    };
    bool loadedSomething = true;
    while (loadedSomething) {
      loadedSomething = false;
      // Import lines in parse order; modules loaded during a pass are walked in the same pass.
      for (size_t m = 0; m < model.modules().size(); ++m) {
        const std::shared_ptr<const ParsedModule> importer = model.modules()[m];
        const MibReader &reader = *importer->reader;
        QString lastLoaded;  // a module imports many symbols from one module in a row
        for (const ModuleImport &import : reader.imports()) {
          const QString &module = import.module;
          if (!lastLoaded.isEmpty() && module == lastLoaded)
            continue;
          if (loaded.contains(module.toLower())) {
            lastLoaded = module;
            continue;
          }
          library.progress(module, QString());
          QString found;
          for (const QString &folder : folders) {
            found = findModuleInFolder(modules, module, folder, name, searchProgress);
            for (const ModuleFileCache::SkippedFile &skipped : modules.takeSkippedFiles())
              library.status(QStringLiteral("Skipped ") + skipped.path + QStringLiteral(" in the module search: ") +
                             QString::number(skipped.size) + QStringLiteral(" bytes, more than a MIB file holds"));
            if (!found.isEmpty())
              break;
          }
          if (found.isEmpty()) {
            library.status(QStringLiteral("Folders searched for ") + module + u':');
            for (const QString &folder : folders)
              library.status(QStringLiteral("  ") + folder);
            throw MissingModuleError(module, folders, import.file, import.position);
          }
          library.status(QStringLiteral("Load: ") + found);
          library.statistics().addModule(module, true);
          const auto parsed = parseModule(session, library, found);
          library.status(QStringLiteral("MIB: ") + parsed->reader->moduleName());
          loaded.insert(module.toLower());
          lastLoaded = module;
          model.append(parsed, true);
          loadedSomething = true;
        }
      }
    }

    result = generateEntries(library, model, state);
  } catch (...) {
    library.optimizeLookups();
    throw;
  }
  library.optimizeLookups();
  return result;
}

void findMibFile(OidLibrary &library, const QString &module, const QString &mask, QString &fileName,
                 const QString &chosenFile, ImportSession &session) {
  fileName = findMibFile(session.modules(), module, mask, chosenFile,
                         [&library](const QString &message, const QString &detail) { library.progress(message, detail); });
}

QString stripComments(const OidLibrary &, const QString &text) { return stripComments(text); }
