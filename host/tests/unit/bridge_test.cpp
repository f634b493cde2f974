/*
 * Checks the way a message from the page takes through the host: parsing into a typed request,
 * routing to a command, a dialog or a file, and the answer. The file access tests use a policy
 * with one allowed folder directly; the router tests combine such a policy with a small command
 * table and a dialog service. Under automation that service takes its answers from a queue filled
 * by messages, so the order of messages matters wherever dialogs are involved.
 */
#include "bridge/bridge_protocol.hpp"
#include "bridge/file_access.hpp"
#include "bridge/message_router.hpp"
#include "bridge/user_script.hpp"
#include "test_support.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace quillora {
namespace {

using bridge::parse_message;

TEST(BridgeMessages, ParsesEachKind) {
  auto invoke = parse_message(R"({"kind":"invoke","command":"get_backend_url"})");
  ASSERT_TRUE(invoke) << invoke.error();
  const auto& request = std::get<bridge::InvokeRequest>(*invoke);
  EXPECT_EQ(request.command, "get_backend_url");
  EXPECT_EQ(request.args, Json::object()) << "absent arguments are an empty object";

  // The number 7 as default path is dropped and the message still parses, whereas filters of the
  // wrong type make the whole message invalid, as the next test shows.
  auto open = parse_message(
      R"({"kind":"openDialog","options":{"filters":[{"name":"Media","extensions":["mp4","*"]}],"defaultPath":7}})");
  ASSERT_TRUE(open) << open.error();
  const auto& options = std::get<bridge::OpenDialogRequest>(*open).options;
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"mp4", "*"}));
  EXPECT_FALSE(options.default_path) << "a default path that is not text is not proposed";

  // A null answer parses to an empty optional, so it can be told from a path.
  auto push = parse_message(R"({"kind":"automation.pushDialogAnswer","answer":null})");
  ASSERT_TRUE(push);
  EXPECT_FALSE(std::get<bridge::PushDialogAnswerRequest>(*push).answer);
}

TEST(BridgeMessages, MalformedMessagesGetAnErrorNeverAThrow) {
  // From text that is not JSON, over JSON that is no object, to objects with an unknown kind or
  // with a field missing or of the wrong type. They share one error code and one prefix.
  for (const char* text : {"", "42", "[]", "{", R"({"command":"x"})", R"({"kind":"invoke"})",
                           R"({"kind":"invoke","command":"x","args":[1]})", R"({"kind":"invoke","command":5})",
                           R"({"kind":"readTextFile"})", R"({"kind":"writeTextFile","path":"/a"})",
                           R"({"kind":"openDialog","options":{"filters":"all"}})", R"({"kind":"teleport"})"}) {
    const auto parsed = parse_message(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.code(), ErrorCode::Invalid) << text;
    EXPECT_EQ(parsed.error().rfind("Invalid bridge message: ", 0), 0u) << text << " -> " << parsed.error();
  }
}

TEST(BridgeMessages, RefusesNestingDeeperThanAHundredLevelsBeforeParsing) {
  // Puts depth arrays around inner, inside the two objects of the message. A depth of 98 makes 100
  // levels and passes; 99 makes 101 and is refused.
  const auto nested = [](int depth, const std::string& inner = "1") {
    return R"({"kind":"invoke","command":"x","args":{"a":)" + std::string(depth, '[') + inner +
           std::string(depth, ']') + "}}";
  };
  // The message's own object and its arguments are two levels.
  EXPECT_TRUE(parse_message(nested(98)));
  EXPECT_EQ(parse_message(nested(99)).error(), "Invalid bridge message: nested deeper than 100 levels");
  // Deep enough to exhaust the stack when copied, were it parsed.
  EXPECT_EQ(parse_message(nested(500'000)).error(), "Invalid bridge message: nested deeper than 100 levels");
  // Brackets inside texts, escaped quotes included, are no nesting.
  EXPECT_TRUE(parse_message(nested(1, R"("\"[[[[)" + std::string(500, '{') + R"(")")));
}

TEST(UserScript, DefinesAutomationCallsOnlyWhenAsked) {
  // The script is searched as text and not run: without automation the word must not occur in it
  // at all.
  EXPECT_EQ(bridge::user_script_source(false).find("automation"), std::string::npos);
  EXPECT_NE(bridge::user_script_source(true).find("pushDialogAnswer"), std::string::npos);
  EXPECT_NE(bridge::user_script_source(true).find("dialogRequests"), std::string::npos);
}

// Gives each test an allowed home folder and, beside it under one temporary base, an outside
// folder that the policy does not cover.
class FileAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a constant string.
    char pattern[] = "/tmp/quillora-files-XXXXXX";
    base_ = mkdtemp(pattern);
    home_ = base_ / "home";
    outside_ = base_ / "outside";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(outside_);
    // The root is stored with its links resolved. canonical needs an existing path, so the folders
    // are created first.
    policy_.allowed_roots = {std::filesystem::canonical(home_)};
  }
  void TearDown() override { std::filesystem::remove_all(base_); }

  std::filesystem::path base_, home_, outside_;
  file_access::AccessPolicy policy_;
};

TEST_F(FileAccessTest, RoundTripsUtf8TextInsideTheAllowedTree) {
  const std::string path = (home_ / "talk.qprj").string();
  const std::string text = "{\n  \"title\": \"Grüße 日本語\"\n}";
  ASSERT_TRUE(file_access::write_text_file(policy_, path, text).ok());
  EXPECT_EQ(file_access::read_text_file(policy_, path).value(), text);
  // "short" is shorter than the text before it, so a tail left over from the old contents would
  // show in the read.
  ASSERT_TRUE(file_access::write_text_file(policy_, path, "short").ok()) << "replacing a longer file";
  EXPECT_EQ(file_access::read_text_file(policy_, path).value(), "short");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_), {}), 1);
}

TEST_F(FileAccessTest, RefusesPathsThatLeaveTheAllowedTree) {
  std::ofstream(outside_ / "secret.txt") << "x";
  // A link inside the allowed folder that leads out of it.
  std::filesystem::create_symlink(outside_, home_ / "link");
  // Directly outside, out through "..", and out through the link. The last two begin with the home
  // folder's path, so comparing the beginning of the text would let them pass.
  const std::vector<std::string> refused = {
      (outside_ / "secret.txt").string(),
      (home_ / ".." / "outside" / "secret.txt").string(),
      (home_ / "link" / "secret.txt").string(),
  };
  for (const std::string& path : refused) {
    const auto read = file_access::read_text_file(policy_, path);
    EXPECT_FALSE(read.ok()) << path;
    EXPECT_NE(read.error().find("File access denied"), std::string::npos) << read.error();
    const auto write = file_access::write_text_file(policy_, path, "y");
    EXPECT_FALSE(write.ok()) << path;
  }
  // Here the target does not exist yet, so the link has to be noticed in the folder part of the
  // path.
  const auto created = file_access::write_text_file(policy_, (home_ / "link" / "new.txt").string(), "y");
  EXPECT_FALSE(created.ok());
  EXPECT_FALSE(std::filesystem::exists(outside_ / "new.txt"));
  // The refused writes must not have touched the file either.
  std::ifstream check(outside_ / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(check), {}), "x");
}

TEST_F(FileAccessTest, ReportsMissingFilesAndInvalidText) {
  EXPECT_FALSE(file_access::read_text_file(policy_, (home_ / "none.qprj").string()).ok());
  EXPECT_FALSE(file_access::read_text_file(policy_, "relative.qprj").ok());
  // A missing folder is an error; the write does not create it.
  EXPECT_FALSE(file_access::write_text_file(policy_, (home_ / "no-folder" / "a.qprj").string(), "x").ok());
  // Writing a literal stops at its nul, so the file gets the two bytes ff and fe. Neither occurs
  // in valid UTF-8.
  std::ofstream(home_ / "binary.qprj") << "\xff\xfe\x00";
  const auto read = file_access::read_text_file(policy_, (home_ / "binary.qprj").string());
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find("UTF-8"), std::string::npos) << read.error();
}

// The router with a small command table, the automation dialog queue and a home folder.
class MessageRouterTest : public testing::Test {
 protected:
  // Builds the table with one command for each way of answering: echo during the call, later from
  // the pool, fragile through a check that throws. The table is filled before it is moved into the
  // dispatcher.
  MessageRouterTest() {
    auto registry = std::make_shared<CommandRegistry>();
    registry->add({"echo", {{"text", ArgType::String}}, RunMode::Inline, [](const Json& args, const CommandContext&) {
                     return Outcome::success(args.at("text"));
                   }});
    registry->add({"later", {}, RunMode::Pool, [](const Json&, const CommandContext&) {
                     return Outcome::success("from the pool");
                   }});
    // A check that throws: the failure must still come back as an answer.
    registry->add(
        {"fragile",
         {{"value", ArgType::AnyJson, false, [](const Json&) -> Result<> { throw std::runtime_error("check broke"); }}},
         RunMode::Inline,
         [](const Json&, const CommandContext&) { return Outcome::success(); }});
    dispatcher_.emplace(std::move(registry), CommandContext{"com.quillora.app"});
    policy_.allowed_roots = {std::filesystem::canonical(home_.path())};
    // Lies in the allowed folder, so it can be read without a dialog having chosen it.
    testing_support::write_file(home_.path() / "note.txt", "saved words");
  }

  // Routes one message and collects every answer it gets, waiting for late ones.
  std::vector<Outcome> route(DialogService& dialogs, const std::string& message, bool from_app_page = true) {
    // A router is made for each message, so whatever lasts from one message to the next, such as
    // queued dialog answers, is held by the dialog service and the policy passed in.
    const bridge::MessageRouter router(*dispatcher_, dialogs, policy_, nullptr);
    std::vector<Outcome> answers;
    // The callback fills a local vector, so this helper suits messages that are answered before
    // route returns. Tests with later answers keep a router and a vector of their own.
    router.route(message, from_app_page, [&](const Outcome& outcome) { answers.push_back(outcome); });
    return answers;
  }

  testing_support::TempDir home_;
  // Optional so that it can be built in the constructor's body, once the command table is
  // complete.
  std::optional<Dispatcher> dispatcher_;
  file_access::AccessPolicy policy_;
};

// One message with the answer it must get.
struct RouteCase {
  std::string message;
  // False stands for a message from some other page, which is refused whatever it asks.
  bool from_app_page;
  std::string answer;  // the value as JSON text, or "error: <text>"
};

// Puts values and errors into one comparable text. A text value keeps its JSON quotes, so "hi" as
// a value cannot be mistaken for an error.
std::string answer_text(const Outcome& outcome) {
  return outcome.ok() ? outcome.value().dump() : "error: " + outcome.error();
}

TEST_F(MessageRouterTest, AnswersEveryKindOfMessageOnceWithAValueOrTheErrorText) {
  DialogService dialogs(/*automation=*/true);
  const std::string home = home_.path().string();
  // The order counts, because the cases share one dialog service. The pushed "/media/talk.mp4"
  // answers the open dialog after it, and the push without an answer makes the save dialog return
  // null, as if cancelled. The request list then shows exactly these two dialogs in order, with
  // null for the path the second did not give. The last case repeats the first from another page.
  const std::vector<RouteCase> cases = {
      {R"({"kind":"invoke","command":"echo","args":{"text":"hi"}})", true, R"("hi")"},
      {R"({"kind":"invoke","command":"echo","args":{}})", true,
       "error: invalid args `text` for command `echo`: command echo missing required key text"},
      {R"({"kind":"invoke","command":"nothing"})", true, "error: Command nothing not found"},
      {R"({"kind":"invoke","command":"fragile","args":{"value":1}})", true,
       "error: Task error: task panicked: check broke"},
      {R"({"kind":"readTextFile","path":")" + home + R"(/note.txt"})", true, R"("saved words")"},
      {R"({"kind":"readTextFile","path":"/etc/hostname"})", true,
       "error: File access denied: /etc/hostname was not chosen in a file dialog and is outside the Projects "
       "folder and the application's folders"},
      {R"({"kind":"writeTextFile","path":")" + home + R"(/new.txt","contents":"x"})", true, "null"},
      {R"({"kind":"automation.pushDialogAnswer","answer":"/media/talk.mp4"})", true, "null"},
      {R"({"kind":"openDialog","options":{"defaultPath":"/media"}})", true, R"("/media/talk.mp4")"},
      {R"({"kind":"automation.pushDialogAnswer"})", true, "null"},
      {R"({"kind":"saveDialog"})", true, "null"},
      {R"({"kind":"automation.dialogRequests"})", true,
       R"([{"filters":[],"defaultPath":"/media","kind":"open"},{"filters":[],"defaultPath":null,"kind":"save"}])"},
      {"not json", true, "error: Invalid bridge message: not JSON"},
      {R"({"kind":"invoke","command":"echo","args":{"text":"hi"}})", false,
       "error: The host bridge is only available to the application's own page"},
  };
  for (const RouteCase& c : cases) {
    const std::vector<Outcome> answers = route(dialogs, c.message, c.from_app_page);
    // Stops the test here if there is no answer, since the next line reads the first one.
    ASSERT_EQ(answers.size(), 1u) << c.message;
    EXPECT_EQ(answer_text(answers[0]), c.answer) << c.message;
  }
  // The answer null says just that the write succeeded; this shows that the contents arrived.
  EXPECT_EQ(testing_support::read_file(home_.path() / "new.txt"), "x");
}

TEST_F(MessageRouterTest, AnswersPoolCommandsAndWaitingDialogsLaterAndOnce) {
  // No answer has been pushed, so the open dialog below has to wait.
  DialogService dialogs(/*automation=*/true);
  const bridge::MessageRouter router(*dispatcher_, dialogs, policy_, nullptr);
  std::vector<Outcome> late;
  router.route(R"({"kind":"invoke","command":"later"})", true,
               [&](const Outcome& outcome) { late.push_back(outcome); });
  router.route(R"({"kind":"openDialog"})", true, [&](const Outcome& outcome) { late.push_back(outcome); });
  // The pool's answer arrives through the main context, which the loop below runs until it has
  // come.
  EXPECT_TRUE(late.empty()) << "neither a pool command nor a waiting dialog answers at once";
  while (late.empty()) g_main_context_iteration(nullptr, TRUE);
  ASSERT_EQ(late.size(), 1u) << "the dialog waits for its answer";
  EXPECT_EQ(late[0].value(), "from the pool");
  std::vector<Outcome> pushed;
  // This one message leads to two answers: the waiting dialog gets "/a.wav", and the push gets its
  // own.
  router.route(R"({"kind":"automation.pushDialogAnswer","answer":"/a.wav"})", true,
               [&](const Outcome& outcome) { pushed.push_back(outcome); });
  ASSERT_EQ(late.size(), 2u);
  EXPECT_EQ(late[1].value(), "/a.wav");
  EXPECT_EQ(pushed.size(), 1u);
}

TEST_F(MessageRouterTest, GrantsThePathsFileDialogsChoseAndNothingElseOutsideTheAllowedFolders) {
  DialogService dialogs(/*automation=*/true);
  // A second temporary folder outside the allowed root, so access to it can come from a dialog's
  // answer alone.
  testing_support::TempDir elsewhere;
  const std::string folder = std::filesystem::canonical(elsewhere.path()).string();
  testing_support::write_file(elsewhere.path() / ".bashrc", "kept");
  // Sends a write of "x" to a name in that folder and gives the answer as text: "null" when it was
  // written, otherwise the error.
  const auto write = [&](const std::string& name) {
    return answer_text(
        route(dialogs, R"({"kind":"writeTextFile","path":")" + folder + "/" + name + R"(","contents":"x"})").at(0));
  };
  // Before a dialog has chosen them both names are refused, so the later success of talk.txt comes
  // from its grant.
  EXPECT_NE(write(".bashrc").find("File access denied"), std::string::npos);
  EXPECT_NE(write("talk.txt").find("File access denied"), std::string::npos);
  // A save dialog for a transcript grants its answer; one that offers projects also the answer
  // with ".qprj" added, which the page writes for a name typed without it.
  for (const auto& [answer, filters] : {std::pair{"talk.txt", R"([{"name":"Text File","extensions":["txt"]}])"},
                                        std::pair{"plan", R"([{"name":"Quillora Project","extensions":["qprj"]}])"}}) {
    // The answer is queued first, so the save dialog that follows takes it at once.
    route(dialogs, R"({"kind":"automation.pushDialogAnswer","answer":")" + folder + "/" + answer + R"("})");
    route(dialogs, R"({"kind":"saveDialog","options":{"filters":)" + std::string(filters) + "}}");
  }
  // The text filter grants talk.txt alone, so talk.txt.qprj is refused below. The project filter
  // grants both plan and plan.qprj.
  EXPECT_EQ(write("talk.txt"), "null");
  EXPECT_EQ(write("plan.qprj"), "null");
  EXPECT_EQ(write("plan"), "null");
  EXPECT_NE(write("talk.txt.qprj").find("File access denied"), std::string::npos);
  // The grants cover the chosen files and not their folder: a neighbour is still refused.
  EXPECT_NE(write(".bashrc").find("File access denied"), std::string::npos);
  // A path granted by a save dialog can be read back as well as written.
  EXPECT_EQ(answer_text(route(dialogs, R"({"kind":"readTextFile","path":")" + folder + R"(/plan.qprj"})").at(0)),
            R"("x")");
  // Read directly from the disk, to show that the refused writes left the file as it was.
  std::ifstream bashrc(elsewhere.path() / ".bashrc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bashrc), {}), "kept");
}

TEST_F(MessageRouterTest, RefusesTheAutomationCallsOutsideAutomation) {
  // Without automation both calls still get an answer, an error that says why, and do not go
  // unanswered.
  DialogService dialogs(/*automation=*/false);
  EXPECT_EQ(route(dialogs, R"({"kind":"automation.pushDialogAnswer","answer":null})").at(0).error(),
            "Dialog answers can only be queued under automation");
  EXPECT_EQ(route(dialogs, R"({"kind":"automation.dialogRequests"})").at(0).error(),
            "Dialog requests are only recorded under automation");
}

}  // namespace
}  // namespace quillora
