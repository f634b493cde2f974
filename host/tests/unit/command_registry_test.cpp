/*
 * Checks how a command call is vetted against its argument table and how it is then run and
 * answered. Decoding is tested on its own with JSON texts, by comparing the exact error text and
 * code. Dispatching is tested with a real registry: arguments are decoded first, the handler runs
 * on another thread, and the reply comes back through the GLib main loop on the calling thread.
 * The replies therefore arrive only while the test itself turns that loop.
 */
#include "commands/command_registry.hpp"
#include "commands/dispatcher.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace quillora {
namespace {

// A table shaped like the real one: every argument kind the commands use.
CommandDefinition sample_command() {
  // The order of the entries matters, because the first one that fails decides the error. Only
  // `filePath` and `keepSegments` are required. `AnyJson` takes any value, even null, but the key
  // must still be there.
  return {"sample",
          {{"filePath", ArgType::String},
           {"language", ArgType::String, /*optional=*/true},
           {"numSpeakers", ArgType::UInt32, true},
           {"wordsPerLine", ArgType::UInt64, true},
           {"temperature", ArgType::Number, true},
           {"useGpu", ArgType::Boolean, true},
           {"keepSegments", ArgType::AnyJson}},
          RunMode::Inline,
          [](const Json& args, const CommandContext&) { return Outcome::success(args); }};
}

struct DecodeCase {
  const char* name;
  const char* args;
  const char* error;  // nullptr: decodes
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

// Parses the case's text and decodes it against the sample table. An expected error is compared
// whole, so a change in the wording of the decoder's messages breaks these cases.
TEST_P(DecodeTest, ReportsTheFirstFailingArgumentInTableOrder) {
  const DecodeCase& c = GetParam();
  const auto decoded = decode_arguments(sample_command(), Json::parse(c.args));
  if (c.error == nullptr) {
    // The streamed `error()` is evaluated only when the expectation fails, so it is not asked of a
    // successful result.
    EXPECT_TRUE(decoded) << decoded.error();
  } else {
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.code(), ErrorCode::Invalid);
    EXPECT_EQ(decoded.error(), c.error);
  }
}

// `first_failure_wins` has three faults: `filePath` is missing, `language` is a number and
// `keepSegments` is missing. Only `filePath`, the first in the table, is reported. The u32 limit
// is tested on both sides: 4294967295 decodes and 4294967296 does not. A number of the wrong form,
// such as 2.5, is an "invalid type", while -1 and the too wide integer are an "invalid value".
// Null counts as absent for an optional argument, but is a type error for a required string. The
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    testing::Values(
        DecodeCase{"all_given", R"({"filePath":"/a","language":"en","numSpeakers":2,"keepSegments":[[0,1]]})", nullptr},
        DecodeCase{"optional_absent", R"({"filePath":"/a","keepSegments":null})", nullptr},
        DecodeCase{"optional_null", R"({"filePath":"/a","language":null,"numSpeakers":null,"keepSegments":1})",
                   nullptr},
        DecodeCase{"undeclared_key_ignored", R"({"filePath":"/a","keepSegments":{},"extra":[1,2]})", nullptr},
        DecodeCase{"u32_max", R"({"filePath":"/a","numSpeakers":4294967295,"keepSegments":0})", nullptr},
        DecodeCase{"missing_required", R"({"keepSegments":0})",
                   "invalid args `filePath` for command `sample`: command sample missing required key filePath"},
        DecodeCase{"first_failure_wins", R"({"language":5})",
                   "invalid args `filePath` for command `sample`: command sample missing required key filePath"},
        DecodeCase{"null_required", R"({"filePath":null,"keepSegments":0})",
                   "invalid args `filePath` for command `sample`: invalid type: null, expected a string"},
        DecodeCase{"wrong_type", R"({"filePath":"/a","language":5,"keepSegments":0})",
                   "invalid args `language` for command `sample`: invalid type: integer `5`, expected a string"},
        DecodeCase{"fractional_unsigned", R"({"filePath":"/a","numSpeakers":2.5,"keepSegments":0})",
                   "invalid args `numSpeakers` for command `sample`: invalid type: floating point `2.5`, expected u32"},
        DecodeCase{"negative_unsigned", R"({"filePath":"/a","numSpeakers":-1,"keepSegments":0})",
                   "invalid args `numSpeakers` for command `sample`: invalid value: integer `-1`, expected u32"},
        DecodeCase{
            "too_wide_u32", R"({"filePath":"/a","numSpeakers":4294967296,"keepSegments":0})",
            "invalid args `numSpeakers` for command `sample`: invalid value: integer `4294967296`, expected u32"},
        DecodeCase{"string_for_bool", R"({"filePath":"/a","useGpu":"yes","keepSegments":0})",
                   "invalid args `useGpu` for command `sample`: invalid type: string \"yes\", expected a boolean"},
        DecodeCase{"string_for_number", R"({"filePath":"/a","temperature":"hot","keepSegments":0})",
                   "invalid args `temperature` for command `sample`: invalid type: string \"hot\", expected a number"},
        DecodeCase{
            "any_json_still_required", R"({"filePath":"/a"})",
            "invalid args `keepSegments` for command `sample`: command sample missing required key keepSegments"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Runs the main loop until `done` is set by a reply.
void wait_for(const std::atomic<int>& answers, int expected) {
  while (answers.load() < expected) g_main_context_iteration(nullptr, TRUE);
}

TEST(Dispatcher, RunsPoolCommandsOffTheMainThreadAndAnswersOnIt) {
  auto registry = std::make_shared<CommandRegistry>();
  const auto main_thread = std::this_thread::get_id();
  // The handler holds `main_thread` by reference and runs on another thread, so the test must not
  // return before every dispatched command has answered.
  registry->add({"slow_ok", {{"value", ArgType::String}}, RunMode::Pool, [&](const Json& args, const CommandContext&) {
                   EXPECT_NE(std::this_thread::get_id(), main_thread);
                   // Keeps the handler busy well after `dispatch` has returned.
                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                   return Outcome::success(args["value"]);
                 }});
  registry->add({"fails", {}, RunMode::Pool, [](const Json&, const CommandContext&) {
                   return Outcome::failure("Python script failed: boom");
                 }});
  // The return type has to be written out: a body that only throws would be deduced as returning
  // void.
  registry->add({"throws", {}, RunMode::Pool, [](const Json&, const CommandContext&) -> Outcome {
                   throw std::runtime_error("worker crashed");
                 }});
  Dispatcher dispatcher(registry, {"com.quillora.app"});
  std::atomic<int> count = 0;
  // Needs no lock, because only the replies write to it and they are expected on the main thread,
  // which also reads it.
  std::map<std::string, Outcome> answers;
  auto reply_for = [&](std::string key) {
    // `key` is copied because the parameter of `reply_for` is gone by the time the reply runs. The
    // other captures refer to locals of the test, which outlive the replies.
    return [&, key](const Outcome& outcome) {
      EXPECT_EQ(std::this_thread::get_id(), main_thread);
      answers.emplace(key, outcome);
      ++count;
    };
  };
  dispatcher.dispatch("slow_ok", Json{{"value", "done"}}, reply_for("ok"));
  dispatcher.dispatch("slow_ok", Json{{"value", 3}}, reply_for("bad_arg"));
  dispatcher.dispatch("fails", Json::object(), reply_for("fails"));
  dispatcher.dispatch("throws", Json::object(), reply_for("throws"));
  // The main loop has not turned yet, so even `bad_arg`, which fails at decoding, must not have
  // been answered.
  EXPECT_EQ(count.load(), 0) << "pool commands answer later, never inline";
  // The number must match the dispatches above. Each turn of the loop blocks until there is an
  // event, so waiting for a fifth answer would hang.
  wait_for(count, 4);
  EXPECT_EQ(answers.at("ok").value(), "done");
  EXPECT_EQ(answers.at("bad_arg").error(),
            "invalid args `value` for command `slow_ok`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(answers.at("fails").error(), "Python script failed: boom");
  // `rfind` with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the text open.
  EXPECT_EQ(answers.at("throws").error().rfind("Task error: ", 0), 0u) << answers.at("throws").error();
}

}  // namespace
}  // namespace quillora
