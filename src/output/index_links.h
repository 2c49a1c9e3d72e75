// Where the index page's links start: a target's folder as a link relative to the page, or the prefix's form.
#pragma once

#include <string>
#include <string_view>

#include "base/path_syntax.h"

namespace trevik::output {

/// The link from the page's folder `pageFolder` to the folder `target`,
/// both full paths of `syntax` (a final separator or not), as the start of
/// a URL reference relative to the page: "../" for each folder of the page's
/// folder that the target does not share, then each of the target's own
/// folders percent-encoded (every byte but A-Z a-z 0-9 - . _ ~) and ended by
/// "/"; the empty text for the page's own folder. Folders compare as the
/// syntax compares names (Windows: ASCII letters without regard to case).
/// Where no relative path joins them (on Windows another drive or share),
/// the target's "file:" URL, ended by "/": "file:///C:/a/", "file://server/share/a/".
/// A path without a root is taken as it is, relative to the page. Never
/// fails; "." parts are dropped and ".." parts taken as written.
std::string FolderLinkFromPage(std::string_view pageFolder, std::string_view target, base::PathSyntax syntax);

/// Appends `name` (one name, no separator) to `out` with every byte other
/// than A-Z a-z 0-9 - . _ ~ as %XX, upper-case hex: a path segment that no
/// name can turn into a scheme, a query, a fragment or another folder.
void AppendEncodedSegment(std::string_view name, std::string& out);

} // namespace trevik::output
