#include "mibimport.h"

#include <QSet>

#include "entrygeneration.h"
#include "entrytext.h"
#include "readerandlibrary.h"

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

QString readOrThrow(FileSource &files, const QString &path) {
  QString text, error;
  if (!files.readText(path, text, error))
    throw efileerror(error);
  return text;
}

void loadAndParse(tmibfile &reader, FileSource &files, const QString &path) {
  reader.loadfromtext(readOrThrow(files, path), path);
  reader.parse();
}

}  // namespace

ImportSession::ImportSession(ProgramFolder program)
    : m_program(std::move(program)),
      m_ownFiles(std::make_unique<DiskFileSource>()),
      m_files(m_ownFiles.get()),
      m_modules(*m_files) {}

ImportSession::ImportSession(ProgramFolder program, FileSource &files)
    : m_program(std::move(program)), m_files(&files), m_modules(files) {}

bool importfrommib(TOidFile &library, const QString &name, const QString &usermibpath, const QString &stdmibpath,
                   ImportSession &session) {
  library.status(QStringLiteral("Load: ") + name);
  FileSource &files = session.files();
  ModuleFileCache &modules = session.modules();
  modules.beginImport();

  bool result = true;
  try {
    auto reader = std::make_unique<tmibfile>();
    ImportState state;
    const QString replaceList = session.program().replaceList();
    if (files.stamp(replaceList).exists)
      state.replacements = ReplacementList::fromText(readOrThrow(files, replaceList));

    library.importstat().clear();
    reader->setonstatus([&library](const void *, const QString &s) { library.status(s); });
    reader->setverbose(library.verbose());

    // The standard module's values count as the file's own: its polled objects become entries.
    loadAndParse(*reader, files, session.program().standardModule());

    reader->loadfromtext(readOrThrow(files, name), name);
    library.importstat().filename = name;
    reader->setimporting(false);
    reader->parse();
    QSet<QString> loaded{reader->mibname().toLower()};
    state.mainModule = reader->mibname();
    library.status(QStringLiteral("MIB: ") + state.mainModule);

    reader->setimporting(true);

    const QString firstFolder = withSeparator(usermibpath);
    const QString secondFolder = withSeparator(stdmibpath.isEmpty() ? folderOf(name) : stdmibpath);
    const SearchProgress searchProgress = [&library](const QString &msg, const QString &submsg) {
      library.progress(msg, submsg);
    };
    bool loadedSomething = true;
    while (loadedSomething) {
      loadedSomething = false;
      // The list grows while it is walked: lines appended now are walked in this pass.
      for (int i = 0; i < reader->fimports.size(); ++i) {
        const QString &line = reader->fimports.at(i);
        const qsizetype colon = line.indexOf(u':');
        const QString module = colon < 0 ? line : line.left(colon);
        if (loaded.contains(module.toLower()))
          continue;
        library.progress(module, QString());
        QString found = findModuleInFolder(modules, module, firstFolder, name, searchProgress);
        if (found.isEmpty())
          found = findModuleInFolder(modules, module, secondFolder, name, searchProgress);
        if (found.isEmpty()) {
          const QString importer = reader->fimportfile.at(i);
          const int position = reader->fimportpos.at(i).toInt();
          reader->loadfromtext(readOrThrow(files, importer), importer);
          reader->setpos(position);
          reader->niceposerror(tparseerror::MissingImportModule, module);
        }
        library.status(QStringLiteral("Load: ") + found);
        library.importstat().addimported(module, true);
        loadAndParse(*reader, files, found);
        library.status(QStringLiteral("MIB: ") + reader->mibname());
        loaded.insert(module.toLower());
        loadedSomething = true;
      }
    }

    result = generateEntries(library, *reader, state);
  } catch (...) {
    library.optimizeLookups();
    throw;
  }
  library.optimizeLookups();
  return result;
}
