#pragma once

#include <QString>
#include <QStringList>

#include "parseerror.h"
#include "parsemessages.h"

// An imported module that none of the searched folders holds: the parse error "Missing import
// module: M" at the import that names it, which also tells the module and the folders searched,
// in search order, so that the caller can list them.
class MissingModuleError final : public ParseError {
public:
  MissingModuleError(QString module, QStringList searchedFolders, const QString &fileName, int position)
      : ParseError(parseMessageText(ParseMessage::MissingImportModule, module), fileName, position),
        m_module(std::move(module)),
        m_searchedFolders(std::move(searchedFolders)) {}

  const QString &module() const { return m_module; }
  const QStringList &searchedFolders() const { return m_searchedFolders; }

private:
  QString m_module;
  QStringList m_searchedFolders;
};
