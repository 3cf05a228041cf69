#pragma once

#include <QByteArrayView>
#include <QString>

#include "filesource.h"

// Reading the module name a MIB file declares straight from its bytes, without decoding the whole
// file: the answer is always the one declaredModuleName gives for the decoded text
// (mibtext::decode), and the scan stops once the first header is settled.

struct ModuleHeaderScan {
  enum class Outcome {
    Found,     // `module` holds the name in capitals, empty when the text declares none
    NeedMore,  // the bytes end before the answer is settled: scan the whole file
    NotAscii,  // the answer depends on characters that only the full decoding gives
  };
  Outcome outcome = Outcome::Found;
  QString module;
};

// Scans `bytes`, the start of a file, or the whole file when `whole` is set (then the outcome is
// never NeedMore). Files with a UTF-16 byte order mark are NotAscii.
ModuleHeaderScan scanModuleHeader(QByteArrayView bytes, bool whole);

// The module that `path` declares (in capitals, empty for none), read through `files`: the start
// of the file first, the whole file only when the header lies further in, the full decoding only
// when the bytes are not ASCII where it matters. Gives a message naming the file when it cannot be
// read.
ReadResult<QString> readDeclaredModule(FileSource &files, const QString &path);
