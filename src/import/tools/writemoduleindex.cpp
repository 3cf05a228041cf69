// Writes the module index that a folder carries itself (ModuleIndex::kFolderIndexName). The build
// runs it over the stdmib/ beside the binaries, so that a first import reads none of its files.
//
//   write_module_index FOLDER...
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

#include "filesource.h"
#include "moduleheaderscan.h"
#include "moduleindex.h"

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList folders = QCoreApplication::arguments().mid(1);
  if (folders.isEmpty()) {
    std::fputs("usage: write_module_index FOLDER...\n", stderr);
    return 2;
  }
  int status = 0;
  for (const QString &folder : folders) {
    const QString absolute = QDir(folder).absolutePath() + u'/';
    DiskFileSource files;
    ModuleIndex index(absolute);
    const QStringList names = files.listFiles(absolute);
    for (const QString &name : names) {
      if (const ReadResult<QString> module = readDeclaredModule(files, absolute + name))
        index.insert(name, files.stamp(absolute + name), *module);
      else
        std::fprintf(stderr, "write_module_index: %s\n", qUtf8Printable(module.error()));
    }
    if (!index.save(absolute + QString::fromUtf16(ModuleIndex::kFolderIndexName))) {
      std::fprintf(stderr, "write_module_index: cannot write the index of %s\n", qUtf8Printable(absolute));
      status = 1;
    }
  }
  return status;
}
