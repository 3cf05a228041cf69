#include "parseerror.h"

ParseError::ParseError(const QString &msg, const QString &fileName, int position)
    : m_message(msg), m_file(fileName), m_position(position), m_what(msg.toStdString()) {}

FileError::FileError(const QString &msg) : m_message(msg), m_what(msg.toStdString()) {}
