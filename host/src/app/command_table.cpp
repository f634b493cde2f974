#include "app/command_table.hpp"

#include "ai_provider/ai_provider_commands.hpp"
#include "app/app_config.hpp"
#include "audio_cleaner/audio_cleaner_commands.hpp"
#include "background_removal/background_removal_commands.hpp"
#include "caption_generator/caption_commands.hpp"
#include "diarization/diarization_commands.hpp"
#include "models/model_commands.hpp"
#include "secrets/secret_commands.hpp"
#include "storage/storage_commands.hpp"
#include "transcription/transcription_command.hpp"
#include "video_editor/video_editor_commands.hpp"

#include <gio/gio.h>
#include <glib.h>

#include <string>

namespace quillora {
namespace {

// Shows a file the editor wrote: the desktop's file manager opens its folder with the file
// selected (the org.freedesktop.FileManager1 interface); without one, the folder opens in the
// application the desktop has for folders.
Outcome show_in_folder(const Json& args, const CommandContext&) {
  const std::string& path = args.at("path").get_ref<const std::string&>();
  if (!g_path_is_absolute(path.c_str()) || !g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    return Outcome::failure("File not found: " + path);
  }
  g_autoptr(GFile) file = g_file_new_for_path(path.c_str());
  g_autofree gchar* uri = g_file_get_uri(file);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus != nullptr) {
    const gchar* uris[] = {uri, nullptr};
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply != nullptr) return Outcome::success(true);
  }
  g_autoptr(GFile) folder = g_file_get_parent(file);
  g_autofree gchar* folder_uri = g_file_get_uri(folder);
  if (g_app_info_launch_default_for_uri(folder_uri, nullptr, &error)) return Outcome::success(true);
  return Outcome::failure(std::string("Could not show the file in its folder: ") + error->message);
}

// Commands answered from the application's own configuration.
void register_shell_commands(CommandRegistry& registry) {
  registry.add({"get_backend_url", {}, RunMode::Inline, [](const Json&, const CommandContext&) {
                  return Outcome::success(config::kBackendUrl);
                }});
  // Read on every call, like everything else the host answers; the page keeps it in memory only.
  registry.add({"get_service_secret", {}, RunMode::Inline, [](const Json&, const CommandContext&) {
                  const char* secret = g_getenv(config::kServiceSecretVariable);
                  if (secret == nullptr || *secret == '\0') {
                    return Outcome::failure(std::string("Service secret is not set: start Quillora with `make run`, "
                                                        "which hands the same ") +
                                            config::kServiceSecretVariable +
                                            " to the editor and the processing service");
                  }
                  return Outcome::success(std::string(secret));
                }});
  // A file manager may take a while to start: off the window's thread.
  registry.add({"show_in_folder", {{"path", ArgType::String}}, RunMode::Pool, show_in_folder});
}

}  // namespace

std::shared_ptr<CommandRegistry> build_command_table() {
  auto registry = std::make_shared<CommandRegistry>();
  register_shell_commands(*registry);
  register_storage_commands(*registry);
  register_secret_commands(*registry);
  register_model_commands(*registry);
  register_transcription_commands(*registry);
  register_video_editor_commands(*registry);
  register_caption_commands(*registry);
  register_diarization_commands(*registry);
  register_audio_cleaner_commands(*registry);
  register_background_removal_commands(*registry);
  register_ai_provider_commands(*registry);
  return registry;
}

}  // namespace quillora
