// Where the index page's links start: the relative way from the page's folder to a target, or its file: URL.
#include "output/index_links.h"

#include <vector>

namespace trevik::output {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

struct SplitFolder {
  std::string_view root;  // "/", "C:\", "\\server\share\" or empty
  std::vector<std::string_view> parts;
};

SplitFolder Split(std::string_view path, base::PathSyntax syntax) {
  SplitFolder split;
  const std::size_t rootLength = base::RootLength(path, syntax);
  split.root = path.substr(0, rootLength);
  std::size_t begin = rootLength;
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !base::SystemSplitsFoldersAt(path[end], syntax)) ++end;
    const std::string_view part = path.substr(begin, end - begin);
    if (!part.empty() && part != ".") split.parts.push_back(part);
    begin = end + 1;
  }
  return split;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b, base::PathSyntax syntax) {
  if (syntax == base::PathSyntax::Posix) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i]) && !(base::SystemSplitsFoldersAt(a[i], syntax) &&
                                                  base::SystemSplitsFoldersAt(b[i], syntax)))
      return false;
  return true;
}

// The target's own file: URL, for a target that no relative path reaches.
std::string FileUrl(const SplitFolder& target, base::PathSyntax syntax) {
  std::string url = "file://";
  if (syntax == base::PathSyntax::Windows && target.root.size() > 2 && target.root[0] == '\\') {
    // "\\server\share\": the server is the URL's host, the share its first folder.
    const std::string_view rest = target.root.substr(2);
    const std::size_t cut = rest.find('\\');
    AppendEncodedSegment(rest.substr(0, cut), url);
    url.push_back('/');
    if (cut != std::string_view::npos) {
      std::string_view share = rest.substr(cut + 1);
      if (!share.empty() && share.back() == '\\') share.remove_suffix(1);
      AppendEncodedSegment(share, url);
      url.push_back('/');
    }
  } else {
    url.push_back('/');
    if (syntax == base::PathSyntax::Windows && target.root.size() >= 2) {
      // The drive's letter and colon stand as they are: "file:///C:/".
      url.append(target.root.substr(0, 2));
      url.push_back('/');
    }
  }
  for (const std::string_view part : target.parts) {
    AppendEncodedSegment(part, url);
    url.push_back('/');
  }
  return url;
}

} // namespace

void AppendEncodedSegment(std::string_view name, std::string& out) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0xF]);
    }
  }
}

std::string FolderLinkFromPage(std::string_view pageFolder, std::string_view target, base::PathSyntax syntax) {
  const SplitFolder page = Split(pageFolder, syntax);
  const SplitFolder to = Split(target, syntax);
  std::string link;
  if (to.root.empty()) {
    // Already relative: to the page's folder, as the page's own links are.
    for (const std::string_view part : to.parts) {
      if (part == "..") link.append("..");
      else AppendEncodedSegment(part, link);
      link.push_back('/');
    }
    return link;
  }
  if (!SameName(page.root, to.root, syntax)) return FileUrl(to, syntax);
  std::size_t shared = 0;
  while (shared < page.parts.size() && shared < to.parts.size() &&
         SameName(page.parts[shared], to.parts[shared], syntax))
    ++shared;
  // A ".." that a path keeps names a folder only the system can resolve
  // (a link may stand before it): the way through it is not known.
  for (std::size_t i = shared; i < page.parts.size(); ++i)
    if (page.parts[i] == "..") return FileUrl(to, syntax);
  for (std::size_t i = shared; i < page.parts.size(); ++i) link.append("../");
  for (std::size_t i = shared; i < to.parts.size(); ++i) {
    if (to.parts[i] == "..") link.append("..");
    else AppendEncodedSegment(to.parts[i], link);
    link.push_back('/');
  }
  return link;
}

} // namespace trevik::output
