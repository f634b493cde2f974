/*
 * Checks the host's command table from two sides: by looking names up in the registry, and by
 * sending requests through a Dispatcher built on a fresh table. Each dispatch takes a name, a JSON
 * argument object and a callback that receives the Outcome. Answers of inline commands and unknown
 * names are expected as soon as dispatch returns, so those tests just collect them in a vector. A
 * pool command answers later, so its test must turn the GLib main context until the callback has
 * run.
 */
#include "app/command_table.hpp"
#include "commands/dispatcher.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

namespace quillora {
namespace {

TEST(CommandTable, RegistersEveryHostCommandWithItsRunMode) {
  const auto registry = build_command_table();
  // A command added to the table must also be added to one of these two lists, according to its
  // run mode, or the count at the end of the test fails.
  const std::vector<std::string> inline_commands = {"get_projects_directory",
                                                    "encrypt_string",
                                                    "decrypt_string",
                                                    "read_autosave",
                                                    "write_autosave",
                                                    "delete_autosave",
                                                    "log_error",
                                                    "get_backend_url",
                                                    "list_models",
                                                    "delete_model",
                                                    "get_service_secret",
                                                    "transcription_progress",
                                                    "cancel_transcription"};
  const std::vector<std::string> pool_commands = {"ensure_model",
                                                  "transcribe_audio",
                                                  "get_video_info",
                                                  "export_stream_copy",
                                                  "export_reencode",
                                                  "export_reencode_with_subs",
                                                  "generate_srt",
                                                  "generate_vtt",
                                                  "generate_ass",
                                                  "save_captions",
                                                  "diarize_and_label",
                                                  "clean_audio",
                                                  "is_deepfilter_available",
                                                  "remove_background_on_export",
                                                  "is_background_removal_available",
                                                  "ai_complete",
                                                  "list_ollama_models",
                                                  "show_in_folder"};
  for (const std::string& name : inline_commands) {
    const CommandDefinition* definition = registry->find(name);
    // An assertion, not an expectation: the next line dereferences the pointer, so a missing name
    // has to end the test here.
    ASSERT_NE(definition, nullptr) << name;
    EXPECT_EQ(definition->mode, RunMode::Inline) << name;
  }
  for (const std::string& name : pool_commands) {
    const CommandDefinition* definition = registry->find(name);
    ASSERT_NE(definition, nullptr) << name;
    EXPECT_EQ(definition->mode, RunMode::Pool) << name;
  }
  // The loops prove that the listed names exist; this count catches a registered command that
  // neither list mentions. With 13 inline and 18 pool names the registry must hold exactly 31.
  EXPECT_EQ(registry->names().size(), inline_commands.size() + pool_commands.size());
}

TEST(Dispatcher, AnswersTheRegisteredCommandsAndRejectsUnknownNames) {
  Dispatcher dispatcher(build_command_table(), {"com.quillora.app"});
  std::vector<Outcome> answers;
  auto collect = [&](const Outcome& outcome) { answers.push_back(outcome); };
  dispatcher.dispatch("get_backend_url", Json::object(), collect);
  // An argument the command does not know is ignored, so this answers the same as the empty object
  // above.
  dispatcher.dispatch("get_backend_url", Json{{"anything", 1}}, collect);
  // Lookup is case-sensitive, and the error repeats the name as it was requested, capitals
  // included.
  dispatcher.dispatch("Get_Backend_Url", Json::object(), collect);
  dispatcher.dispatch("no_such_command", Json::object(), collect);
  // No main loop has run up to here, so four answers also prove that each callback was called
  // inside dispatch. The indexing below depends on this size.
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].value(), "http://127.0.0.1:8000");
  EXPECT_EQ(answers[1].value(), "http://127.0.0.1:8000");
  EXPECT_EQ(answers[2].error(), "Command Get_Backend_Url not found");
  EXPECT_EQ(answers[3].error(), "Command no_such_command not found");
}

TEST(CommandTable, ShowsOnlyFilesThatExistInTheirFolder) {
  Dispatcher dispatcher(build_command_table(), {"com.quillora.app"});
  // Doubles as the completion flag: it stays empty until the callback assigns it, which ends the
  // wait below. The callback holds a reference to it, so the test must not return before then.
  std::optional<Outcome> answer;
  dispatcher.dispatch("show_in_folder", Json{{"path", "/no/such/folder/talk_edited.mp4"}},
                      [&](const Outcome& outcome) { answer = outcome; });
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(answer->error(), "File not found: /no/such/folder/talk_edited.mp4");
}

TEST(CommandTable, HandsThePageTheServiceSecretOfThisLaunch) {
  Dispatcher dispatcher(build_command_table(), {"com.quillora.app"});
  std::vector<Outcome> answers;
  auto collect = [&](const Outcome& outcome) { answers.push_back(outcome); };
  g_setenv("QUILLORA_SERVICE_SECRET", "4f1c0ffee4f1c0ffee4f1c0ffee4f1c0", TRUE);
  dispatcher.dispatch("get_service_secret", Json::object(), collect);
  // The same dispatcher now has to answer differently, which shows that the variable is read on
  // each call and not kept from the first one. An empty value counts as unset.
  g_setenv("QUILLORA_SERVICE_SECRET", "", TRUE);
  dispatcher.dispatch("get_service_secret", Json::object(), collect);
  // Removed before the assertions, so a failing one cannot leave the variable set for later tests
  // in this process.
  g_unsetenv("QUILLORA_SERVICE_SECRET");
  dispatcher.dispatch("get_service_secret", Json::object(), collect);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].value(), "4f1c0ffee4f1c0ffee4f1c0ffee4f1c0");
  for (const Outcome& unset : {answers[1], answers[2]}) {
    // Finding the text at position 0 means "starts with"; the rest of the message is left open.
    EXPECT_EQ(unset.error().rfind("Service secret is not set: start Quillora with `make run`", 0), 0u) << unset.error();
  }
}

}  // namespace
}  // namespace quillora
