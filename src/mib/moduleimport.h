#pragma once

#include <QString>

// One symbol that a module imports, as its IMPORTS clause names it.
struct ModuleImport {
  QString module;    // the module named after FROM
  QString symbol;    // the imported type or value name
  QString file;      // the file whose IMPORTS clause this is
  int position = 0;  // just behind the module name: where a missing module is reported

  friend bool operator==(const ModuleImport &, const ModuleImport &) = default;
};
