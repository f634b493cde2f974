/*
 * Checks the three layers between the page and the host: the message parser, the injected user
 * script and the text-file service. Parser and script tests are pure text in, result out. The file
 * tests share a fixture that builds a fresh temporary tree with an allowed and a forbidden folder,
 * and pass its policy to each read and write. Failures are expected as returned error values, not
 * as exceptions.
 */
#include "lib/bridge_protocol.hpp"
#include "lib/file_access.hpp"
#include "lib/user_script.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillora {
namespace {

using bridge::parse_message;

TEST(BridgeMessages, ParsesEachKind) {
  auto invoke = parse_message(R"({"kind":"invoke","command":"get_backend_url"})");
  ASSERT_TRUE(invoke.request) << invoke.error;
  const auto& request = std::get<bridge::InvokeRequest>(*invoke.request);
  EXPECT_EQ(request.command, "get_backend_url");
  EXPECT_EQ(request.args, Json::object()) << "absent arguments are an empty object";

  // The number 7 as defaultPath is dropped while the request still parses. Filters of the wrong
  // type are treated differently: the malformed list below expects the whole message to fail.
  auto open = parse_message(
      R"({"kind":"openDialog","options":{"filters":[{"name":"Media","extensions":["mp4","*"]}],"defaultPath":7}})");
  ASSERT_TRUE(open.request) << open.error;
  const auto& options = std::get<bridge::OpenDialogRequest>(*open.request).options;
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].extensions, (std::vector<std::string>{"mp4", "*"}));
  EXPECT_FALSE(options.default_path) << "a default path that is not text is not proposed";

  // A null answer is a valid message that yields an empty optional, so the request must be tested
  // separately from the answer inside it.
  auto push = parse_message(R"({"kind":"automation.pushDialogAnswer","answer":null})");
  ASSERT_TRUE(push.request);
  EXPECT_FALSE(std::get<bridge::PushDialogAnswerRequest>(*push.request).answer);
}

TEST(BridgeMessages, MalformedMessagesGetAnErrorNeverAThrow) {
  for (const char* text : {"", "42", "[]", "{", R"({"command":"x"})", R"({"kind":"invoke"})",
                           R"({"kind":"invoke","command":"x","args":[1]})", R"({"kind":"invoke","command":5})",
                           R"({"kind":"readTextFile"})", R"({"kind":"writeTextFile","path":"/a"})",
                           R"({"kind":"openDialog","options":{"filters":"all"}})", R"({"kind":"teleport"})"}) {
    const auto parsed = parse_message(text);
    EXPECT_FALSE(parsed.request) << text;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test that leaves the rest of the error text free.
    EXPECT_EQ(parsed.error.rfind("Invalid bridge message: ", 0), 0u) << text << " -> " << parsed.error;
  }
}

TEST(UserScript, DefinesAutomationCallsOnlyWhenAsked) {
  EXPECT_EQ(bridge::user_script_source(false).find("automation"), std::string::npos);
  EXPECT_NE(bridge::user_script_source(true).find("pushDialogAnswer"), std::string::npos);
  EXPECT_NE(bridge::user_script_source(true).find("dialogRequests"), std::string::npos);
}

class FileAccessTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quillora-files-XXXXXX";
    base_ = mkdtemp(pattern);
    home_ = base_ / "home";
    outside_ = base_ / "outside";
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(outside_);
    // canonical needs an existing path, so the folders are created first. It also resolves links
    // in the temporary path itself, so the root is in resolved form.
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
  // A write that reused the old file without truncating it would leave the tail of the JSON after
  // "short".
  ASSERT_TRUE(file_access::write_text_file(policy_, path, "short").ok()) << "replacing a longer file";
  EXPECT_EQ(file_access::read_text_file(policy_, path).value(), "short");
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_), {}), 1);
}

TEST_F(FileAccessTest, RefusesPathsThatLeaveTheAllowedTree) {
  std::ofstream(outside_ / "secret.txt") << "x";
  // The link's own path lies under home, so a check that only compared path prefixes would accept
  // what is behind it.
  std::filesystem::create_symlink(outside_, home_ / "link");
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
  // Here the target does not exist yet, so the refusal has to come from resolving its folder, not
  // the file.
  const auto created = file_access::write_text_file(policy_, (home_ / "link" / "new.txt").string(), "y");
  EXPECT_FALSE(created.ok());
  EXPECT_FALSE(std::filesystem::exists(outside_ / "new.txt"));
  // The error values alone would not show a write that happened before the refusal, so the
  // original "x" is read back.
  std::ifstream check(outside_ / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(check), {}), "x");
}

TEST_F(FileAccessTest, ReportsMissingFilesAndInvalidText) {
  EXPECT_FALSE(file_access::read_text_file(policy_, (home_ / "none.qprj").string()).ok());
  EXPECT_FALSE(file_access::read_text_file(policy_, "relative.qprj").ok());
  EXPECT_FALSE(file_access::write_text_file(policy_, (home_ / "no-folder" / "a.qprj").string(), "x").ok());
  // The bytes 0xFF and 0xFE occur nowhere in UTF-8, so the read must fail on content although the
  // path is allowed.
  std::ofstream(home_ / "binary.qprj") << "\xff\xfe\x00";
  const auto read = file_access::read_text_file(policy_, (home_ / "binary.qprj").string());
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find("UTF-8"), std::string::npos) << read.error();
}

}  // namespace
}  // namespace quillora
