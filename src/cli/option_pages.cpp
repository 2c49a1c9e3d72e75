// Writing the manual page's options and the bash completion's from the option table.
#include "cli/option_pages.h"

#include <map>
#include <set>

namespace trevik::cli {

namespace {

// A text as roff reads it literally: a backslash escaped, a hyphen kept one
// (not a line-break point), and a line that would read as a request guarded.
std::string Roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
    lineStart = c == '\n';
  }
  return out;
}

// The one place of `mark` in `text`, or npos with `error` set.
std::size_t OnlyPlace(std::string_view text, std::string_view mark, std::string_view what, std::string& error) {
  const std::size_t at = text.find(mark);
  if (at == std::string_view::npos) {
    error = std::string(what) + " has no " + std::string(mark);
  } else if (text.find(mark, at + mark.size()) != std::string_view::npos) {
    error = std::string(what) + " has " + std::string(mark) + " more than once";
    return std::string_view::npos;
  }
  return at;
}

// The lines of `text`, without their ends; a last line without an end too.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Words apart by a blank, on lines that end by `width` columns where they
// can; the text starts at the column `indent` ends at, and so does each of
// its later lines.
std::string Wrapped(const std::vector<std::string>& words, std::size_t width, std::string_view indent) {
  std::string text;
  std::size_t column = indent.size();
  bool lineStart = true;
  for (const std::string& word : words) {
    if (!lineStart && column + 1 + word.size() > width) {
      text += "\n";
      text += indent;
      column = indent.size();
      lineStart = true;
    }
    if (!lineStart) {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
    lineStart = false;
  }
  return text;
}

// How a kind of value completes: its arm's comment and what it does.
struct ValueCompletion {
  ValueKind kind;
  std::string_view comment;
  std::string_view action;  // lines before the arm's return, each indented
};

constexpr ValueCompletion kValueCompletions[] = {
    {ValueKind::Path, "A path: files and folders.", "_filedir"},
    {ValueKind::Text, "Free text: nothing to offer.", ""},
    {ValueKind::Stdout, "Standard output is the one value.", "COMPREPLY=($(compgen -W \"-\" -- \"$cur\"))"},
    {ValueKind::Number, "A number: nothing to offer.", ""},
};

} // namespace

std::string ManualHead(const OptionInfo& option) {
  std::string head;
  if (option.shortName != 0) head += "\\fB" + Roff(std::string{'-', option.shortName}) + "\\fR, ";
  head += "\\fB" + Roff("--" + option.longName) + "\\fR";
  if (option.takesValue) head += " \\fI" + Roff(option.valueName) + "\\fR";
  return head;
}

WrittenPage ManualPage(std::string_view page, std::string_view bodies, const std::vector<OptionInfo>& options) {
  WrittenPage written;
  const std::size_t mark = OnlyPlace(page, kManualOptionsMark, "the manual page", written.error);
  if (mark == std::string_view::npos) return written;
  if (mark != 0 && page[mark - 1] != '\n') {
    written.error = "the manual page's " + std::string(kManualOptionsMark) + " is not a line of its own";
    return written;
  }

  std::set<std::string> known;
  for (const OptionInfo& o : options) known.insert(o.longName);
  std::map<std::string, std::string> bodyOf;
  constexpr std::string_view kLead = ".\\\" --";
  std::string* body = nullptr;
  for (const std::string_view line : Lines(bodies)) {
    if (line.starts_with(kLead)) {
      const std::string name(line.substr(kLead.size()));
      if (!known.contains(name)) {
        written.error = "the manual's entries have one for --" + name + ", which is no option of the table";
        return written;
      }
      const auto [at, fresh] = bodyOf.try_emplace(name);
      if (!fresh) {
        written.error = "the manual's entries have two for --" + name;
        return written;
      }
      body = &at->second;
      continue;
    }
    if (body != nullptr) *body += std::string(line) + "\n";
  }

  std::string entries;
  for (const OptionInfo& o : options) {
    entries += ".TP\n" + ManualHead(o) + "\n";
    const auto found = bodyOf.find(o.longName);
    std::string text = found != bodyOf.end() ? found->second : std::string();
    // Blank lines at its end would be blank lines on the page.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) text = Roff(o.help);
    entries += text + "\n";
  }
  std::size_t lineEnd = page.find('\n', mark);
  lineEnd = lineEnd == std::string_view::npos ? page.size() : lineEnd + 1;
  written.text = std::string(page.substr(0, mark)) + entries + std::string(page.substr(lineEnd));
  return written;
}

WrittenPage CompletionScript(std::string_view script, const std::vector<OptionInfo>& options) {
  WrittenPage written;
  const std::size_t cases = OnlyPlace(script, kCompletionValueCasesMark, "the completion", written.error);
  if (cases == std::string_view::npos) return written;
  if (OnlyPlace(script, kCompletionLongMark, "the completion", written.error) == std::string_view::npos ||
      OnlyPlace(script, kCompletionShortMark, "the completion", written.error) == std::string_view::npos)
    return written;

  // A value option may end a group of short flags: -sb PATH.
  std::string flags;
  for (const OptionInfo& o : options)
    if (o.shortName != 0 && !o.takesValue) flags += o.shortName;
  // The arms, indented as the mark is.
  const std::size_t lineStart = script.rfind('\n', cases) + 1;
  const std::string indent(script.substr(lineStart, cases - lineStart));
  std::string arms;
  for (const ValueCompletion& completion : kValueCompletions) {
    std::vector<std::string> forms;
    std::string letters;
    for (const OptionInfo& o : options) {
      if (o.value != completion.kind) continue;
      forms.push_back("--" + o.longName);
      if (o.shortName != 0) letters += o.shortName;
    }
    if (letters.size() == 1) forms.push_back("-*([" + flags + "])" + letters);
    if (letters.size() > 1) forms.push_back("-*([" + flags + "])[" + letters + "]");
    if (forms.empty()) continue;
    std::string pattern;
    for (const std::string& form : forms) pattern += (pattern.empty() ? "" : " | ") + form;
    if (!arms.empty()) arms += indent;
    arms += pattern + ")\n";
    arms += indent + "    # " + std::string(completion.comment) + "\n";
    if (!completion.action.empty()) arms += indent + "    " + std::string(completion.action) + "\n";
    arms += indent + "    return\n";
    arms += indent + "    ;;\n";
  }
  if (!arms.empty()) arms.pop_back();  // the mark's own line end follows

  std::vector<std::string> longNames;
  std::vector<std::string> shortNames;
  for (const OptionInfo& o : options) {
    longNames.push_back("--" + o.longName);
    if (o.shortName != 0) shortNames.push_back(std::string{'-', o.shortName});
  }
  std::string text(script);
  const auto replace = [&text](std::string_view mark, const std::string& with) {
    text.replace(text.find(mark), mark.size(), with);
  };
  // The lists' later lines indented as the list's first word.
  const auto listIndent = [&](std::string_view mark) {
    const std::size_t at = script.find(mark);
    return std::string(at - (script.rfind('\n', at) + 1), ' ');
  };
  const std::string longIndent = listIndent(kCompletionLongMark);
  const std::string shortIndent = listIndent(kCompletionShortMark);
  replace(kCompletionValueCasesMark, arms);
  replace(kCompletionLongMark, Wrapped(longNames, 116, longIndent));
  replace(kCompletionShortMark, Wrapped(shortNames, 116, shortIndent));
  written.text = std::move(text);
  return written;
}

} // namespace trevik::cli
