/*
 * Constructors of the reader's two exception types, each keeping a UTF-8 copy for what().
 */
#include "parseexception.h"

eparseexception::eparseexception(const QString &msg, const QString &filename, int position)
    : fmessage(msg), ffile(filename), fposition(position), fwhat(msg.toStdString()) {}

efileerror::efileerror(const QString &msg) : fmessage(msg), fwhat(msg.toStdString()) {}
