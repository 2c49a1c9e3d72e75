// The program for a document on Linux: GIO's content type and default application.
#include "platform/document_program.h"

#include <memory>

#include <gio/gio.h>

namespace trevik::platform {

namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GStrvFree {
  void operator()(gchar** strings) const { g_strfreev(strings); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;

// The program an application's command line starts: its first word, with
// the quotes and escapes of the line taken off. GIO's own answer cuts the
// line at its first blank, so "/opt/My Apps/edit" %f would give nothing.
std::string ProgramOf(GAppInfo* app) {
  const char* commandLine = g_app_info_get_commandline(app);
  if (commandLine == nullptr) return {};
  gint argc = 0;
  gchar** argv = nullptr;
  GError* parseError = nullptr;
  if (!g_shell_parse_argv(commandLine, &argc, &argv, &parseError)) {
    // swallowed: a command line that cannot be parsed (an unclosed quote)
    // names no program; the caller reports that as the empty text.
    g_clear_error(&parseError);
    return {};
  }
  const GStrvPtr words(argv);
  return argc > 0 && words.get()[0] != nullptr ? std::string(words.get()[0]) : std::string();
}

// The content type from the file itself (its name and, where the name does
// not decide, its first bytes); nothing when the file cannot be examined.
GCharPtr ContentTypeOf(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GError* queryError = nullptr;
  GObjectPtr<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                               G_FILE_QUERY_INFO_NONE, nullptr, &queryError));
  if (info == nullptr) {
    // swallowed: a document that does not exist or cannot be read has no
    // program; the caller reports that as the empty text.
    g_clear_error(&queryError);
    return nullptr;
  }
  if (const char* type = g_file_info_get_content_type(info.get()); type != nullptr)
    return GCharPtr(g_strdup(type));
  // Some file systems give no content type; the name alone still tells most.
  return GCharPtr(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
}

} // namespace

std::string ProgramForDocument(const std::string& path) {
  // The empty text names no document; GIO would only make a dummy file of it.
  if (path.empty()) return {};
  const GCharPtr type = ContentTypeOf(path);
  if (type == nullptr) return {};

  GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type.get(), FALSE));
  if (app == nullptr) return {};
  const std::string executable = ProgramOf(app.get());
  if (executable.empty()) return {};
  if (g_path_is_absolute(executable.c_str())) return executable;

  // A desktop entry may name its program bare; the caller needs the file.
  const GCharPtr found(g_find_program_in_path(executable.c_str()));
  return found != nullptr ? std::string(found.get()) : std::string();
}

} // namespace trevik::platform
