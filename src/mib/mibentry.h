#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One arc of an object identifier value: a name with 0 (*mib-2*), a name with its number
// (*org(3)*), or "???" with the number of a bare number arc.
struct tarc {
  QString name;
  qint32 number = 0;

  bool operator==(const tarc &) const = default;
};

// One named value of a MIB module: an object, an object identifier, a notification, a group.
// Clauses are kept as text lines "KEYWORD=value" in written order; nothing is interpreted here.
class tmibentry {
public:
  tmibentry() = default;

  const QString &name() const { return fname; }
  void setname(const QString &v) { fname = v; }
  const QList<tarc> &value() const { return fvalue; }
  const QStringList &params() const { return fparams; }
  const QString &typ() const { return ftyp; }
  void settyp(const QString &v) { ftyp = v; }
  const QString &augments() const { return faugments; }
  void setaugments(const QString &v) { faugments = v; }
  bool imported() const { return fimported; }
  void setimported(bool v) { fimported = v; }
  bool isunsigned() const { return fisunsigned; }
  void setisunsigned(bool v) { fisunsigned = v; }
  bool is64bit() const { return fis64bit; }
  void setis64bit(bool v) { fis64bit = v; }
  bool isfloat() const { return fisfloat; }
  void setisfloat(bool v) { fisfloat = v; }

  // Copies every field, the two lists with their contents.
  void Assign(const tmibentry &source) { *this = source; }

  // The value of the first clause line whose keyword equals `keyword` without regard to case,
  // or an empty text; `found` (when given) tells the two apart.
  QString param(QStringView keyword, bool *found = nullptr) const;

  QString fname;
  QList<tarc> fvalue;
  QStringList fparams;
  QString ftyp;
  bool fimported = false;
  bool fisunsigned = false;
  bool fis64bit = false;
  QString faugments;
  bool fisfloat = false;
};
