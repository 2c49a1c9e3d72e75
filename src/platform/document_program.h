// The program that the desktop opens a document with.
#pragma once

#include <string>

namespace trevik::platform {

/// The full path of the executable of the default application for the type
/// of the document at `path`; empty when `path` is empty, names nothing, or
/// no application is associated with its type. Only looks the program up:
/// nothing is started, and the path never reaches a command line.
///
/// On Linux: the content type through GIO (name and contents), its default
/// application by the XDG MIME application lists, and the first word of the
/// application's command line (its Exec key, quotes and escapes taken off,
/// so "/opt/My Apps/edit" %f gives /opt/My Apps/edit), searched in $PATH
/// when the desktop entry names it bare; empty when that line cannot be
/// parsed.
std::string ProgramForDocument(const std::string& path);

} // namespace trevik::platform
