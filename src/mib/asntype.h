#pragma once

#include <QString>
#include <QStringList>

// One ASN.1 type as the reader describes it. `ftyp` is a built-in type text beginning with "@"
// ("@integer", "@string", "@sequence", ...), the name of another type, or empty for a type the
// reader does not describe (IA5String and the like).
class tasntype {
public:
  tasntype() = default;

  const QString &name() const { return fname; }
  void setname(const QString &v) { fname = v; }
  const QString &typ() const { return ftyp; }
  void settyp(const QString &v) { ftyp = v; }
  const QString &subtyp() const { return fsubtyp; }
  void setsubtyp(const QString &v) { fsubtyp = v; }
  bool isunsigned() const { return fisunsigned; }
  void setisunsigned(bool v) { fisunsigned = v; }
  bool is64bit() const { return fis64bit; }
  void setis64bit(bool v) { fis64bit = v; }
  bool isfloat() const { return fisfloat; }
  void setisfloat(bool v) { fisfloat = v; }

  // Copies every field, the two lists by contents.
  void Assign(const tasntype &source) { *this = source; }

  // Index of the first `choice` line whose member name (the text before the first "=") equals
  // `c` exactly, case included; -1 when there is none.
  int findchoice(const QString &c) const;

  QString fname;  // "none" for a type read inside another definition
  QString ftyp;
  QStringList choice;  // SEQUENCE and CHOICE members: name "=" type text
  QStringList lookup;  // named numbers: label "(" number ")"
  QString fsubtyp;     // SEQUENCE OF: the element's type text
  bool fisunsigned = false;
  bool fis64bit = false;
  bool fisfloat = false;
};
