// Random and mutated page messages through the real bridge: the message parser, the router, the
// dispatcher and the argument rules of the real command table. Every message must get exactly
// one answer, and the host must stay up. Handlers that would start scripts or touch the keyring
// are replaced by one that hands its arguments back (serialised, as the page's answer is); the
// storage commands and the text-file service run for real inside temporary folders.
//
// QUILLORA_FUZZ_MESSAGES sets the number of messages (the benchmark asks for 1,000,000);
// QUILLORA_FUZZ_SEED repeats a run. The figures are printed for the benchmark.

#include "app/command_table.hpp"
#include "bridge/message_router.hpp"
#include "bridge/script_reply.hpp"
#include "commands/dispatcher.hpp"
#include "test_support.hpp"

#include <gio/gio.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>

namespace quillora {
namespace {

using namespace testing_support;

constexpr std::size_t kDefaultMessages = 100'000;

// Unset, non-numeric and zero values all give the fallback, so a count of 0 cannot turn the run
// into one that passes without sending anything.
std::size_t from_environment(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::strtoull(text, nullptr, 10) > 0 ? std::strtoull(text, nullptr, 10) : fallback;
}

// The real table's names, argument rules and run modes; the handlers of commands that would
// run scripts, ask the keyring or scan caches answer their own arguments instead.
std::shared_ptr<CommandRegistry> fuzzing_table() {
  // Names listed here keep their real handler; a command added to the real table is echoed by
  // default until it is added to this set.
  static const std::set<std::string> real_handlers = {"get_backend_url", "get_service_secret", "read_autosave",
                                                      "write_autosave", "delete_autosave"};
  const auto real = build_command_table();
  auto table = std::make_shared<CommandRegistry>();
  for (const std::string& name : real->names()) {
    // The definition is copied, so swapping the handler leaves the real table alone while name,
    // argument rules and run mode stay as registered.
    CommandDefinition definition = *real->find(name);
    if (!real_handlers.count(name)) {
      definition.handler = [](const Json& args, const CommandContext&) { return Outcome::success(args); };
    }
    table->add(std::move(definition));
  }
  return table;
}

// Produces the messages for the fuzz run. It starts from the table's own command names and
// argument keys, so that many messages get past the parser and reach the argument rules, then
// spoils about half of them at byte level. Helpers build nested JSON from weighted random draws,
// and next() is the only entry point.
class MessageMaker {
 public:
  MessageMaker(unsigned seed, const CommandRegistry& table, fs::path root) : random_(seed), root_(std::move(root)) {
    for (const std::string& name : table.names()) {
      commands_.push_back(name);
      // One entry is added per rule, not per distinct key, so a key used by several commands is
      // drawn more often.
      for (const ArgumentRule& rule : table.find(name)->args) keys_.push_back(rule.key);
    }
    // Near misses and awkward keys join the real ones. The explicit length 5 keeps the NUL that
    // would otherwise end the string after "data".
    keys_.insert(keys_.end(), {"", "args", "__proto__", "filePath ", std::string("data\0", 5)});
  }

  std::string next() {
    // Out of 100 rolls, 0-4 give raw bytes, 5-6 deep nesting, 7-49 an unmodified structured
    // message and 50-99 a mutated one.
    const std::size_t roll = pick(100);
    if (roll < 5) return random_bytes(pick(256));
    if (roll < 7) return deep_nesting();
    // Some generated strings are not valid UTF-8, and the default dump would throw on them. The
    // replace handler substitutes U+FFFD, so broken bytes reach the router only through random
    // bytes and mutation.
    const std::string valid = structured().dump(-1, ' ', false, Json::error_handler_t::replace);
    return roll < 50 ? valid : mutated(valid);
  }

 private:
  // The bound must be at least 1: with 0, the subtraction wraps to the largest size_t. Callers
  // that pass a container's size therefore need it to be non-empty.
  std::size_t pick(std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random_); }
  bool chance(std::size_t percent) { return pick(100) < percent; }
  template <typename T>
  const T& one_of(const std::vector<T>& items) {
    return items[pick(items.size())];
  }

  std::string random_bytes(std::size_t length) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(pick(256));
    return bytes;
  }

  std::string text() {
    // The single NUL needs its explicit length to survive. The last three entries are invalid
    // UTF-8, and the 5000-letter one exercises long values.
    static const std::vector<std::string> texts = {"",
                                                   " ",
                                                   "base",
                                                   "en",
                                                   "Projects",
                                                   "ä€😀",
                                                   "../../etc/passwd",
                                                   std::string("\0", 1),
                                                   "%s%n",
                                                   "C:\\x",
                                                   "null",
                                                   std::string(5000, 'a'),
                                                   "\xc3\x28",
                                                   "\xff\xfe",
                                                   "\xed\xa0\x80"};
    if (chance(70)) return one_of(texts);
    return random_bytes(pick(40));
  }

  std::string path() {
    switch (pick(8)) {
      case 0:
        // Only 50 names are possible, so reads have a real chance of hitting a file that an
        // earlier write created.
        return (root_ / ("file" + std::to_string(pick(50)) + ".txt")).string();
      case 1:
        return (root_ / "missing" / "x.qprj").string();
      case 2:
        return (root_ / ".." / ".." / "etc" / "passwd").string();
      case 3:
        return "/etc/passwd";
      case 4:
        return "relative/file.txt";
      case 5:
        return root_.string();
      case 6:
        // 300 characters exceed the usual 255-byte limit for one file name on Linux, so the
        // failure comes from the file system although the path stays under the root.
        return (root_ / std::string(300, 'n')).string();
      default:
        return text();
    }
  }

  Json value(int depth = 0) {
    // Cases 0-8 are scalars, 9 is a list, and 10 and 11 both fall to the object. From depth 3 on
    // only 0-8 can be drawn, so containers nest at most three levels and the recursion ends.
    switch (pick(depth > 2 ? 9 : 12)) {
      case 0:
        return nullptr;
      case 1:
        return chance(50);
      case 2:
        return static_cast<std::int64_t>(random_());
      case 3:
        return std::uniform_real_distribution<double>(-1e12, 1e12)(random_);
      case 4:
        // Values at the edges of number handling: 2^32, the largest unsigned 64-bit integer,
        // negative zero and a double near its maximum. The list is a temporary, but the chosen
        // element is copied into the result before it is destroyed.
        return one_of(std::vector<Json>{0, -1, 4294967296LL, 18446744073709551615ULL, -0.0, 1e308, 0.5});
      case 5:
      case 6:
        return text();
      case 7:
      case 8:
        return path();
      case 9: {
        Json list = Json::array();
        for (std::size_t i = pick(5); i > 0; --i) list.push_back(value(depth + 1));
        return list;
      }
      default: {
        Json object = Json::object();
        for (std::size_t i = pick(5); i > 0; --i) object[chance(80) ? one_of(keys_) : text()] = value(depth + 1);
        return object;
      }
    }
  }

  Json arguments() {
    Json args = Json::object();
    // Keys come from every command's rules, so an argument often belongs to a different command. A
    // key drawn twice overwrites its earlier value, leaving fewer than the picked number.
    for (std::size_t i = pick(6); i > 0; --i) args[one_of(keys_)] = value();
    return args;
  }

  Json dialog_options() {
    Json options = Json::object();
    if (chance(70)) {
      Json filters = Json::array();
      for (std::size_t i = pick(3); i > 0; --i) {
        filters.push_back(chance(80) ? Json{{"name", text()}, {"extensions", {"mp4", text()}}} : value());
      }
      options["filters"] = chance(90) ? filters : value();
    }
    if (chance(50)) options["defaultPath"] = chance(80) ? Json(path()) : value();
    return options;
  }

  Json structured() {
    static const std::vector<std::string> kinds = {"invoke",       "openDialog",    "saveDialog",
                                                   "readTextFile", "writeTextFile", "automation.pushDialogAnswer",
                                                   "Invoke",       "invoke ",       ""};
    Json message = Json::object();
    const std::size_t roll = pick(1000);
    // In thousandths: 600 invoke, 80 dialogs, 120 text files, 50 pushed answers, 1 request
    // listing, and the remaining 149 from the list above, which includes misspelt kinds.
    const std::string kind = roll < 600   ? "invoke"
                             : roll < 680 ? (chance(50) ? "openDialog" : "saveDialog")
                             : roll < 800 ? (chance(50) ? "readTextFile" : "writeTextFile")
                             : roll < 850 ? "automation.pushDialogAnswer"
                             : roll < 851 ? "automation.dialogRequests"
                                          : one_of(kinds);
    // In 3 of 100 messages the kind is replaced by an arbitrary value, yet the fields below still
    // follow the chosen kind, giving a message that is right except for its kind.
    message["kind"] = chance(97) ? Json(kind) : value();
    if (kind == "invoke") {
      message["command"] = chance(90) ? Json(chance(90) ? one_of(commands_) : text()) : value();
      if (chance(90)) message["args"] = chance(90) ? arguments() : value();
    } else if (kind == "openDialog" || kind == "saveDialog") {
      if (chance(80)) message["options"] = chance(90) ? dialog_options() : value();
    } else if (kind == "readTextFile" || kind == "writeTextFile") {
      if (chance(95)) message["path"] = chance(90) ? Json(path()) : value();
      if (chance(95)) message["contents"] = chance(90) ? Json(text()) : value();
    } else if (kind == "automation.pushDialogAnswer") {
      if (chance(90)) message["answer"] = chance(70) ? Json(path()) : value();
    }
    // Two thirds of the messages get no extra fields; the others get zero to two with arbitrary
    // names.
    for (std::size_t i = pick(3) == 0 ? pick(3) : 0; i > 0; --i) message[text()] = value();
    return message;
  }

  // Far deeper than any page sends; parsing and answering it must not exhaust the stack.
  std::string deep_nesting() {
    // Between 1,000 and 200,999 levels. An object level costs six bytes, five to open and one to
    // close, so the largest message is about 1.2 MB.
    const std::size_t depth = 1000 + pick(200'000);
    const bool arrays = chance(50);
    std::string nested = arrays ? std::string(depth, '[') : "";
    if (!arrays) {
      for (std::size_t i = 0; i < depth; ++i) nested += "{\"a\":";
    }
    nested += "1";
    if (arrays) {
      nested += std::string(depth, ']');
    } else {
      nested += std::string(depth, '}');
    }
    const std::string command = one_of(commands_);
    // The text is joined by hand, so building it needs no recursion over a deep Json value. The
    // key is not escaped either: the one holding a NUL makes the message invalid JSON.
    return R"({"kind":"invoke","command":")" + command + R"(","args":{")" + one_of(keys_) + R"(":)" + nested + "}}";
  }

  std::string mutated(std::string text) {
    // The 17 counts the embedded NUL, which would otherwise cut the set short. Most entries are
    // JSON syntax or parts of numbers and literals, so one edit can change the structure.
    static const std::string interesting("\"{}[],:\\\0\xff\xc3 0-e.n", 17);
    // One to eight edits are applied, but erasing or truncating may empty the text first; the
    // check then stops the loop before pick(0).
    for (std::size_t i = 1 + pick(8); i > 0 && !text.empty(); --i) {
      const std::size_t at = pick(text.size());
      switch (pick(6)) {
        case 0:
          text[at] = static_cast<char>(text[at] ^ (1 << pick(8)));
          break;
        case 1:
          text[at] = interesting[pick(interesting.size())];
          break;
        case 2:
          text.insert(at, 1, interesting[pick(interesting.size())]);
          break;
        case 3:
          text.erase(at, 1 + pick(8));
          break;
        case 4:
          // substr returns a separate string, so inserting a piece of the text into itself, up to
          // 31 bytes, is well defined.
          text.insert(at, text.substr(pick(text.size()), pick(32)));
          break;
        default:
          text.resize(at);
      }
    }
    return text;
  }

  // All randomness of the messages comes from this engine, so adding, removing or reordering a
  // draw changes what a known seed produces.
  std::mt19937_64 random_;
  fs::path root_;
  std::vector<std::string> commands_;
  std::vector<std::string> keys_;
};

void run_main_loop_until_idle() {
  // FALSE makes each iteration return at once when nothing is ready. This delivers answers that
  // have already arrived but does not wait for pool work still running.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(BridgeFuzz, EveryRandomOrMutatedMessageGetsExactlyOneAnswer) {
  TempDir data;
  TempDir files;
  ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
  // With the variable set, get_service_secret takes its success path; without it the command
  // answers an error.
  ScopedEnv secret("QUILLORA_SERVICE_SECRET", "0123456789abcdef0123456789abcdef");
  fs::create_directories(data.path() / "com.quillora.app");

  const std::size_t count = from_environment("QUILLORA_FUZZ_MESSAGES", kDefaultMessages);
  const auto seed = static_cast<unsigned>(from_environment("QUILLORA_FUZZ_SEED", std::random_device{}()));
  const auto table = fuzzing_table();
  Dispatcher dispatcher(table, {"com.quillora.app"});
  DialogService dialogs(/*automation=*/true);
  // The root is canonical here and in the maker below, so generated paths start with exactly the
  // prefix that the policy allows.
  const file_access::AccessPolicy policy{{fs::canonical(files.path())}};
  bridge::MessageRouter router(dispatcher, dialogs, policy, nullptr);
  MessageMaker maker(seed, *table, fs::canonical(files.path()));
  // Printed first, so that a crash can be repeated with QUILLORA_FUZZ_SEED.
  std::printf("bridge fuzz seed %u\n", seed);
  std::fflush(stdout);

  std::vector<std::uint8_t> answers(count, 0);
  std::size_t answered = 0;
  std::size_t refused = 0;
  const auto started = std::chrono::steady_clock::now();
  for (std::size_t index = 0; index < count; ++index) {
    const std::string message = maker.next();
    // The index is captured by value because the answer may come after the loop has moved on. The
    // counters are captured by reference and outlive the sending and draining loops.
    router.route(message, /*from_app_page=*/true, [&, index](const Outcome& outcome) {
      // Only the first answer to a message raises the total, so a duplicate cannot hide a message
      // that got none; it shows in the per-message count instead.
      if (answers[index]++ == 0) ++answered;
      // Serialised as the page's answer is.
      if (outcome.ok()) {
        (void)bridge::to_json_text(outcome.value());
      } else {
        ++refused;
        EXPECT_FALSE(outcome.error().empty()) << "message " << index;
      }
    });
    // Draining every 512 messages keeps finished pool answers from piling up until the end of a
    // long run.
    if (index % 512 == 0) run_main_loop_until_idle();
  }
  // Pool commands answer through the main loop; dialogs still open get "cancelled".
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The 60 seconds cover only this draining phase, not the sending above. If an answer never
  // comes, the loop still ends and the count check below fails.
  while (answered < count && std::chrono::steady_clock::now() < deadline) {
    run_main_loop_until_idle();
    dialogs.push_answer(std::nullopt);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  std::size_t twice = 0;
  // The comparison adds 1 for each message with more than one answer, however many it got, so
  // answered minus twice is the number answered exactly once.
  for (const std::uint8_t times : answers) twice += times > 1;
  std::printf(
      "bridge fuzz figures: %zu messages, %zu answered exactly once, %zu refused with an error text, "
      "%zu answered twice, %.1f s (seed %u)\n",
      count, answered - twice, refused, twice, seconds, seed);
  EXPECT_EQ(answered, count) << "seed " << seed;
  EXPECT_EQ(twice, 0u) << "seed " << seed;
}

}  // namespace
}  // namespace quillora
