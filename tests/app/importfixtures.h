#pragma once

#include <QByteArray>
#include <QString>

// MIB texts and the failure notice the import tests of the window share.
namespace importfixtures {

inline const QString kFailureNotice = QStringLiteral(
    "Something went wrong. Please check if all needed include/import files are in the stdmib or working "
    "path.");

// A module with one polled object under enterprises.<number>.1; `imports` adds to its IMPORTS
// (" thing FROM OTHER-MIB", a clause of its own).
inline QByteArray module(const QByteArray &name, const QByteArray &prefix, int number,
                         const QByteArray &imports = {}) {
  return name + " DEFINITIONS ::= BEGIN\nIMPORTS\n  OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI" +
         imports + ";\n" + prefix + "Mib OBJECT IDENTIFIER ::= { enterprises " + QByteArray::number(number) +
         " }\n" + prefix + "Stats OBJECT IDENTIFIER ::= { " + prefix + "Mib 1 }\n" + prefix +
         "InOctets OBJECT-TYPE\n  SYNTAX Integer32\n  MAX-ACCESS read-only\n  STATUS current\n"
         "  DESCRIPTION \"Octets in\"\n  ::= { " +
         prefix + "Stats 1 }\nEND\n";
}

// "12 ::= ..." on line 5 is no assignment.
inline const QByteArray kBrokenModule =
    "B-MIB DEFINITIONS ::= BEGIN\nIMPORTS\n  OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
    "bMib OBJECT IDENTIFIER ::= { enterprises 99993 }\n12 ::= { bMib 1 }\nEND\n";

}  // namespace importfixtures
