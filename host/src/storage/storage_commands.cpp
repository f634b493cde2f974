// Per-user storage commands: the autosave snapshot, the projects folder and error reports.

#include "storage/storage_commands.hpp"
#include "process/paths.hpp"
#include "storage/autosave_store.hpp"
#include "storage/error_log.hpp"
#include "storage/user_dirs.hpp"
#include "text/utf8_text.hpp"

#include <system_error>

namespace quillora {
namespace {

// The data directory is looked up anew for each of the three autosave commands, so they agree on
// the file as long as the environment does not change between them.
Outcome read_autosave(const Json&, const CommandContext& context) {
  return autosave::read(user_dirs::data_dir(context.app_identifier));
}

Outcome write_autosave(const Json& args, const CommandContext& context) {
  // Relies on the rule registered below that "data" is a string: at() throws on a missing key and
  // get_ref on another type. The reference spares a copy of the whole snapshot.
  return autosave::write(user_dirs::data_dir(context.app_identifier), args.at("data").get_ref<const std::string&>());
}

Outcome delete_autosave(const Json&, const CommandContext& context) {
  return autosave::remove(user_dirs::data_dir(context.app_identifier));
}

Outcome get_projects_directory(const Json&, const CommandContext&) {
  const paths::PathResult folder = paths::projects_dir();
  // The fault from the path lookup is handed on unchanged, without the prefix used below.
  if (!folder) return folder.fault();
  const std::filesystem::path& projects = *folder;
  std::error_code error;
  // An existing folder is no error here, so the command can be repeated. The return value is false
  // in that case too, which is why only the error code is tested.
  std::filesystem::create_directories(projects, error);
  if (error) return Outcome::failure("Failed to create Projects directory: " + utf8::lossy(error.message()));
  return Outcome::success(paths::display_text(projects));
}

// Answers success even when nothing was logged: write_error returns nothing and skips a missing or
// unwritable folder.
Outcome log_error(const Json& args, const CommandContext& context) {
  error_log::write_error(user_dirs::log_dir(context.app_identifier),
                         error_log::frontend_error_record(args.at("message").get_ref<const std::string&>(),
                                                          args.at("stack").get_ref<const std::string&>(),
                                                          args.at("componentStack").get_ref<const std::string&>()));
  return Outcome::success(nullptr);
}

}  // namespace

// The argument names declared here must match the keys the handlers read with at().
void register_storage_commands(CommandRegistry& registry) {
  registry.add({"read_autosave", {}, RunMode::Inline, read_autosave});
  registry.add({"write_autosave", {{"data", ArgType::String}}, RunMode::Inline, write_autosave});
  registry.add({"delete_autosave", {}, RunMode::Inline, delete_autosave});
  registry.add({"get_projects_directory", {}, RunMode::Inline, get_projects_directory});
  registry.add({"log_error",
                {{"message", ArgType::String}, {"stack", ArgType::String}, {"componentStack", ArgType::String}},
                RunMode::Inline,
                log_error});
}

}  // namespace quillora
