/*
 * Builds a ParseError from its message, file name and error position.
 */
#include "parseerror.h"

ParseError::ParseError(const QString &message, const QString &fileName, int position)
    : m_message(message), m_file(fileName), m_position(position), m_what(message.toStdString()) {}
