#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "filesource.h"
#include "importobserver.h"
#include "importoptions.h"
#include "importstatistics.h"
#include "modulesearch.h"
#include "moduleset.h"
#include "parsedmodulestore.h"
#include "programfolder.h"

class OidLibrary;

// What an importing caller keeps across imports: the program's folder (for stdmib/ and
// replacelist.txt), the file access, the module header cache of the searched folders and the
// modules already parsed (each kept while its file is unchanged), in memory and, for later
// processes, on disk.
// The editor keeps one for its library, a command-line run one for its run; there is no global.
class ImportSession {
public:
  // Reads files from disk, keeping module indexes in ModuleIndex::defaultCacheFolder() and
  // parsed modules in ParsedModuleStore::defaultFolder().
  explicit ImportSession(ProgramFolder program);
  // Reads files through `files`, which must outlive the session (tests pass an in-memory one);
  // keeps nothing on disk.
  ImportSession(ProgramFolder program, FileSource &files);

  const ProgramFolder &program() const { return m_program; }
  FileSource &files() { return *m_files; }
  ModuleFileCache &modules() { return m_modules; }
  ParsedModuleCache &parsedModules() { return m_parsed; }
  ParsedModuleStore &moduleStore() { return m_store; }
  void setModuleStore(ParsedModuleStore store) { m_store = std::move(store); }

private:
  ProgramFolder m_program;
  std::unique_ptr<FileSource> m_ownFiles;
  FileSource *m_files;
  ModuleFileCache m_modules;
  ParsedModuleCache m_parsed;
  ParsedModuleStore m_store;
};

// Marks several imports as one command for the session's folder checks (ModuleFileCache::
// beginBatch) for as long as it lives.
class ImportBatch {
public:
  explicit ImportBatch(ImportSession &session) : m_session(session) { m_session.modules().beginBatch(); }
  ~ImportBatch() { m_session.modules().endBatch(); }
  ImportBatch(const ImportBatch &) = delete;
  ImportBatch &operator=(const ImportBatch &) = delete;

private:
  ImportSession &m_session;
};

// The folders an import searches for the modules a file needs, in this order: `user`, then
// `standard` (the folder of the imported file when empty), and only for a module neither holds,
// `extra` in order, so extra folders never change what the first two give. Folders end in a path
// separator or are completed with one; a folder named twice is searched once.
struct ImportFolders {
  QString user;
  QString standard;
  QStringList extra;
};

// What importMibFile gives back.
struct ImportResult {
  // False when an object's OID does not reach iso or an AUGMENTS base row is missing; the
  // entries of the file are added all the same.
  bool complete = true;
  ImportStatistics statistics;
};

// Imports the MIB file `name` into `library`: parses the standard module of the program folder,
// then the file, then every module it needs (searched in `folders`), and adds an entry for every
// polled object of the file and of the standard module, made as `options` say. Reports status
// texts and progress to `observer` while it runs.
// Raises ParseError for a syntax error, MissingModuleError (a ParseError) for a module that no
// folder holds, after reporting the searched folders as status texts; FileError for a file that
// cannot be read, ImportError for a table whose row cannot be placed. Entries are added only
// after all modules parsed; the lookup tables are tidied (optimizeLookups) whatever happens.
ImportResult importMibFile(OidLibrary &library, const QString &name, const ImportFolders &folders,
                           ImportSession &session, const ImportObserver &observer = {},
                           const ImportOptions &options = {});
