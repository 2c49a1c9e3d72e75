// Conversions between the program's texts (UTF-8 words, names in their form, bytes) and Qt's string types.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "platform/name_form.h"

namespace trevik::window::qt {

/// UTF-8 text as a QString, for display and for Qt's text fields.
inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

/// A name (in the names' form: a path as the file system holds it) for
/// display. A byte that does not decode shows as U+FFFD; the QString is for
/// display only and never stands for the name.
inline QString NameToQString(std::string_view name) {
  if (platform::NameFormIsUtf8()) return ToQString(name);
  return ToQString(platform::NameFormForDisplay(name));
}

/// What the user typed, in the names' form (a character the code page cannot
/// hold becomes "?").
inline std::string TypedToName(const QString& typed) {
  const std::string utf8 = typed.toStdString();
  if (platform::NameFormIsUtf8()) return utf8;
  return platform::ToNameForm(utf8);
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
