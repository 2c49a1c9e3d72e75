// Fuzzing the code page conversions: what converts without "?" converts back, and reading names accounts for every byte.
//
// Input: one byte whose low seven bits choose the code page from the list
// below and whose top bit also stretches the text, then the text. The process takes an EUC-JP locale when the system has one, so that
// the conversions of the system code page are fuzzed in it too.
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "fuzz/fuzz_check.h"
#include "platform/code_page.h"
#include "support/reference_wildcard.h"

namespace {

using trevik::fuzz::Shown;
using trevik::platform::CodePageEncoder;
using trevik::platform::NameCharacters;

struct Page {
  const char* name;
  // ASCII bytes always stand for themselves and no character uses one.
  bool asciiTransparent;
};

// Code pages of the locales users run, as glibc names them.
constexpr Page kPages[] = {
    {"EUC-JP", true},     {"SHIFT_JIS", false}, {"ISO-8859-1", true}, {"ISO-8859-15", true},
    {"KOI8-R", true},     {"EUC-KR", true},     {"GB18030", false},   {"BIG5", false},
    {"GBK", false},       {"CP1251", true},     {"TIS-620", true},    {"UTF-8", true},
};

bool systemIsEucJp = false;

std::u32string Characters(const std::vector<trevik::test::RefChar>& chars) {
  std::u32string out;
  for (const auto& c : chars) out.push_back(c.stray ? trevik::base::StrayByte(static_cast<unsigned char>(c.value)) : c.value);
  return out;
}

std::string Utf8(char32_t c) {
  std::string out;
  trevik::base::AppendUtf8(c, out);
  return out;
}

// Characters enough to fill the encoder's inner buffer more than once.
constexpr std::size_t kPastTheBuffer = 9000;

// The text converted one character at a time, stray bytes as they are.
std::string OneByOne(CodePageEncoder& encoder, const std::vector<trevik::test::RefChar>& chars) {
  std::string out;
  for (const auto& c : chars) {
    if (c.stray)
      out.push_back(static_cast<char>(c.value));
    else
      encoder.Append(Utf8(c.value), out);
  }
  return out;
}

std::u32string Split(const NameCharacters& reader, std::string_view text) {
  std::u32string out(text.size(), U'\0');
  out.resize(reader.Split(text, out.data()));
  return out;
}

std::string Codes(const std::u32string& characters) {
  std::string out;
  for (const char32_t c : characters) out += std::to_string(static_cast<std::uint32_t>(c)) + " ";
  return out;
}

bool IsScalarOrStray(char32_t c) {
  return (c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) || trevik::base::IsStrayByte(c);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (const char* name : {"ja_JP.EUC-JP", "ja_JP.eucJP", "ja_JP.eucjp"}) {
    ::setenv("LC_ALL", name, 1);
    if (!trevik::platform::UseUserLocale()) continue;
    if (trevik::platform::SystemCodePageName() == "EUC-JP") {
      systemIsEucJp = true;
      break;
    }
  }
  if (!systemIsEucJp) {
    ::unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
    std::fprintf(stderr, "code_page_fuzz: no EUC-JP locale (scripts/setup.sh makes one); the system code page is UTF-8\n");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Page& page = kPages[(data[0] & 0x7F) % std::size(kPages)];
  const std::string_view text = trevik::fuzz::AsText(data + 1, size - 1);
  const auto chars = trevik::test::ReferenceUtf8Characters(text);
  bool validUtf8 = true;
  for (const auto& c : chars) validUtf8 = validUtf8 && !c.stray;

  // Converting: every character converts on its own, whatever surrounds it,
  // and bytes that are not UTF-8 pass as they are. An input whose first byte
  // has its top bit set is also stretched past the encoder's inner buffer.
  CodePageEncoder encoder(page.name);
  TREVIK_FUZZ_CHECK(encoder.IsOpen(), {"code page", page.name}, {"error", encoder.Error()});
  std::string whole = "<kept>";
  encoder.Append(text, whole);
  TREVIK_FUZZ_CHECK(whole.compare(0, 6, "<kept>") == 0, {"code page", page.name}, {"text", Shown(text)});
  whole.erase(0, 6);
  TREVIK_FUZZ_CHECK(whole == OneByOne(encoder, chars), {"code page", page.name}, {"text", Shown(text)},
                    {"whole", Shown(whole)}, {"one by one", Shown(OneByOne(encoder, chars))});
  if ((data[0] & 0x80) != 0 && validUtf8 && !chars.empty()) {
    std::string stretched;
    std::vector<trevik::test::RefChar> stretchedChars;
    while (stretchedChars.size() < kPastTheBuffer) {
      stretched += text;
      stretchedChars.insert(stretchedChars.end(), chars.begin(), chars.end());
    }
    std::string converted;
    encoder.Append(stretched, converted);
    TREVIK_FUZZ_CHECK(converted == OneByOne(encoder, stretchedChars), {"code page", page.name},
                      {"text, repeated", Shown(text)});
  }

  // What converts without "?" reads back as the same characters.
  const NameCharacters reader(page.name);
  TREVIK_FUZZ_CHECK(reader.IsOpen(), {"code page", page.name}, {"error", reader.Error()});
  if (validUtf8 && text.find('?') == std::string_view::npos && whole.find('?') == std::string::npos) {
    const std::u32string back = Split(reader, whole);
    TREVIK_FUZZ_CHECK(back == Characters(chars), {"code page", page.name}, {"text", Shown(text)},
                      {"converted", Shown(whole)}, {"read back", Codes(back)});
  }

  // Reading any bytes: each value a character or a stray byte, never more
  // values than bytes, the same every time, whatever was read in between.
  const std::u32string read = Split(reader, text);
  TREVIK_FUZZ_CHECK(read.size() <= text.size(), {"code page", page.name}, {"text", Shown(text)});
  for (const char32_t c : read)
    TREVIK_FUZZ_CHECK(IsScalarOrStray(c), {"code page", page.name}, {"text", Shown(text)}, {"read", Codes(read)});
  const Page& other = kPages[((data[0] & 0x7F) + 1) % std::size(kPages)];
  [[maybe_unused]] const std::u32string readOther = Split(NameCharacters(other.name), text);
  TREVIK_FUZZ_CHECK(Split(reader, text) == read, {"code page", page.name}, {"between", other.name},
                    {"text", Shown(text)});
  if (page.asciiTransparent) {
    std::u32string asciiIn;
    std::u32string asciiOut;
    for (const char c : text)
      if (static_cast<unsigned char>(c) < 0x80) asciiIn.push_back(static_cast<unsigned char>(c));
    for (const char32_t c : read)
      if (c < 0x80) asciiOut.push_back(c);
    TREVIK_FUZZ_CHECK(asciiIn == asciiOut, {"code page", page.name}, {"text", Shown(text)}, {"read", Codes(read)});
  }
  if (reader.IsUtf8())
    TREVIK_FUZZ_CHECK(read == Characters(chars), {"text", Shown(text)}, {"read", Codes(read)});

  // The system code page: EUC-JP when the locale could be taken, else UTF-8,
  // whose conversions leave every byte as it is.
  const std::string toSystem = trevik::platform::ToSystemCodePage(text);
  if (systemIsEucJp) {
    std::string expected;
    CodePageEncoder eucJp("EUC-JP");
    eucJp.Append(text, expected);
    TREVIK_FUZZ_CHECK(toSystem == expected, {"text", Shown(text)}, {"to the system", Shown(toSystem)},
                      {"by the encoder", Shown(expected)});
    if (validUtf8 && text.find('?') == std::string_view::npos && toSystem.find('?') == std::string::npos) {
      const std::string back = trevik::platform::FromSystemCodePage(toSystem);
      TREVIK_FUZZ_CHECK(back == text, {"text", Shown(text)}, {"to the system", Shown(toSystem)},
                        {"back", Shown(back)});
    }
  } else {
    TREVIK_FUZZ_CHECK(toSystem == text && trevik::platform::FromSystemCodePage(text) == text,
                      {"text", Shown(text)});
  }
  return 0;
}
