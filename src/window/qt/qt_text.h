// Conversions between the program's UTF-8 and byte strings and Qt's string types.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace trevik::window::qt {

/// UTF-8 text as a QString, for display and for Qt's text fields.
inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// Bytes (a path as the file system holds it) kept unchanged in a QByteArray.
inline QByteArray ToByteArray(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

/// The bytes of a QByteArray as a std::string.
inline std::string ToStdBytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace trevik::window::qt
