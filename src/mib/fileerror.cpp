#include "fileerror.h"

// Keeps the message both as given and as a std::string in m_what.
FileError::FileError(const QString &message) : m_message(message), m_what(message.toStdString()) {}
