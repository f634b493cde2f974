/*
 * Tests the transfer of texts between the page and the host, from the request address to the
 * answer's status and body. A method and address are first parsed into a kind and a path, a gzip
 * body is unpacked within a size limit, and the transfer is then run against a policy of allowed
 * folders. The tests take these stages one by one, with real files in a temporary folder for the
 * last. Two tests lower process limits to force failures: one does so in a child process, the
 * other restores the limit itself.
 */
#include "bridge/file_transfer.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <sys/resource.h>

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quillora {
namespace {

using bridge::parse_transfer;
using bridge::TransferKind;
using bridge::TransferRequest;
using testing_support::read_file;
using testing_support::write_file;

TEST(FileTransfer, ReadsTheKindAndTheDecodedPathFromTheAddress) {
  struct Case {
    const char* method;
    const char* uri;
    TransferKind kind;
    const char* path;
  };
  // The second address holds an encoded `&` and `+`. They must come out as part of the path, so
  // `%26` may not end the query value and `%2B` may not turn into a space. Autosave requests carry
  // no path, so theirs is empty.
  const Case cases[] = {
      {"GET", "quillora://app/host/file?path=%2Fhome%2Fzo%C3%AB%2Fmy%20talk.qprj", TransferKind::ReadFile,
       "/home/zoë/my talk.qprj"},
      {"PUT", "quillora://app/host/file?path=%2Fx%2Fa%26b%2Bc.qprj", TransferKind::WriteFile, "/x/a&b+c.qprj"},
      {"GET", "quillora://app/host/autosave", TransferKind::ReadAutosave, ""},
      {"PUT", "quillora://app/host/autosave", TransferKind::WriteAutosave, ""},
  };
  for (const Case& item : cases) {
    const auto parsed = parse_transfer(item.method, item.uri);
    ASSERT_TRUE(parsed) << item.uri;
    EXPECT_EQ(parsed->kind, item.kind) << item.uri;
    EXPECT_EQ(parsed->path, item.path) << item.uri;
  }
}

// The text as one gzip member, as the page's CompressionStream makes it.
std::string gzip_member(std::string_view text) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  // The bound is the largest size the output can take, so the compression cannot run out of room.
  // The string is then cut to the bytes really written.
  std::string packed(libdeflate_gzip_compress_bound(compressor, text.size()), '\0');
  packed.resize(libdeflate_gzip_compress(compressor, text.data(), text.size(), packed.data(), packed.size()));
  libdeflate_free_compressor(compressor);
  return packed;
}

// An absent encoding means a plain body, "gzip" a packed one, and any other name is answered with
// 415. Unpacking is all or nothing: damaged data gives one fixed error and status 400, not the
// part that could be read.
TEST(FileTransfer, TakesCompressedBodiesWholeAndRefusesUnknownEncodings) {
  EXPECT_EQ(*bridge::body_is_packed(nullptr), false);
  EXPECT_EQ(*bridge::body_is_packed("gzip"), true);
  const auto unknown = bridge::body_is_packed("br");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(bridge::status_of(unknown.code()), 415);

  std::string text = R"({ "word": "Zoë 🎙️" })";
  for (int i = 0; i < 15; ++i) text += text;  // some 700 KB, in more than one deflate block
  const std::string packed = gzip_member(text);
  EXPECT_EQ(*bridge::unpacked(packed), text);
  // An empty text is a valid result and must not be taken for a failure.
  EXPECT_EQ(*bridge::unpacked(gzip_member("")), "");

  // Cut short, with something after it, with a wrong length, or not gzip at all: refused whole.
  std::string wrong_length = packed;
  // The last four bytes of a gzip member hold the text's length, lowest byte first. Flipping the
  // lowest bit of the last byte changes the claim by 2^24, or 16 MiB, and leaves the compressed
  // data intact.
  wrong_length[wrong_length.size() - 1] ^= 1;
  for (const std::string& broken :
       {packed.substr(0, packed.size() - 1), packed + "x", wrong_length, std::string("plain text, not compressed")}) {
    const auto refused = bridge::unpacked(broken);
    ASSERT_FALSE(refused) << broken.size();
    EXPECT_EQ(refused.error(), "Failed to receive the text: it is not whole gzip data");
    EXPECT_EQ(bridge::status_of(refused.code()), 400);
  }
}

// A member whose trailer claims 4 GiB, with 4.7 MB of data that does not compress, so the claim is
// within what deflate could expand to.
std::string forged_member() {
  std::string text(4'700'000, '\0');
  // A fixed seed gives the same bytes on every run. The multiplication wraps at 32 bits, which is
  // defined for unsigned types, and the top byte of each state is used.
  std::uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1103515245 + 12345;
    c = static_cast<char>(state >> 24);
  }
  std::string packed = gzip_member(text);
  // Overwrites the length field with 0xffffffff, which is 4 GiB less one byte. Deflate can expand
  // about 1032 times, so 4.7 MB could give some 4.85 GB and the claim cannot be ruled out by the
  // ratio alone.
  for (int i = 1; i <= 4; ++i) packed[packed.size() - i] = '\xff';
  return packed;
}

// Run in a child of the test: with 1 GiB of address space above what the process holds now,
// whether the member is refused, with the limit by default and with one far above its claim.
bool refused_with_little_memory(const std::string& forged) {
  long pages = 0;
  // The first field of `statm` is the process's whole virtual size in pages, the same quantity
  // that `RLIMIT_AS` limits. A failure to read it returns false, which fails the test.
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) return false;
  std::fclose(statm);
  const rlim_t ceiling = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
  const rlimit limit{ceiling, ceiling};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
  // The second limit is 8 GiB, twice the claim, so the limit itself does not rule the member out.
  // The shift needs `size_t`, since 33 places are too many for an int.
  return !bridge::unpacked(forged) && !bridge::unpacked(forged, std::size_t{1} << 33);
}

TEST(FileTransfer, UnpacksWithinALimitWhateverTheTrailerClaims) {
  const std::string text(1 << 20, 'a');
  const std::string packed = gzip_member(text);
  // The limit is inclusive: 1048576 bytes pass with a limit of 1048576 and are refused with
  // 1048575.
  EXPECT_EQ(*bridge::unpacked(packed, text.size()), text);
  EXPECT_FALSE(bridge::unpacked(packed, text.size() - 1));

  // The forged member is refused with memory to spare for its data only, never allocating the
  // 4 GiB it claims.
  const std::string forged = forged_member();
  // The statement runs in a child process, so the lowered limit does not reach the other tests.
  // `_Exit` ends the child without destructors or exit handlers.
  EXPECT_EXIT(std::_Exit(refused_with_little_memory(forged) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// A known address with the wrong method gives 405, an unknown host or resource 404, and a file
// request whose path is absent, empty or wrongly encoded 400.
TEST(FileTransfer, RefusesWhatItDoesNotServe) {
  struct Case {
    const char* method;
    const char* uri;
    int status;
  };
  const Case cases[] = {
      {"POST", "quillora://app/host/file?path=%2Fx", 405},   {"DELETE", "quillora://app/host/autosave", 405},
      {"GET", "quillora://app/host/project?path=%2Fx", 404}, {"GET", "quillora://app/host/file", 400},
      {"GET", "quillora://app/host/file?path=", 400},        {"GET", "quillora://app/host/file?name=%2Fx", 400},
      {"GET", "quillora://app/host/file?path=%zz", 400},     {"GET", "quillora://app/host/secrets", 404},
      {"GET", "quillora://other/host/file?path=%2Fx", 404},
  };
  for (const Case& item : cases) {
    const auto parsed = parse_transfer(item.method, item.uri);
    ASSERT_FALSE(parsed) << item.method << " " << item.uri;
    EXPECT_EQ(bridge::status_of(parsed.code()), item.status) << item.method << " " << item.uri;
  }
}

class FileTransferRunTest : public testing::Test {
 protected:
  FileTransferRunTest() : data_home_("XDG_DATA_HOME", home_.path().string()) {
    // The root is stored with its symbolic links resolved, in case the temporary folder is reached
    // through one.
    context_.policy.allowed_roots = {std::filesystem::canonical(home_.path())};
    context_.app_identifier = "com.quillora.app";
  }

  bridge::TransferAnswer run(TransferKind kind, const std::string& path, std::string_view body = {}) {
    return bridge::run_transfer({kind, path}, body, context_);
  }

  // Must stay declared before `data_home_`, whose initialiser already uses its path.
  testing_support::TempDir home_;
  testing_support::ScopedEnv data_home_;
  bridge::TransferContext context_;
};

TEST_F(FileTransferRunTest, WritesAndReadsTextFilesAndTheAutosave) {
  const std::string path = (home_.path() / "talk.qprj").string();
  const std::string text = "{\n  \"word\": \"Grüße 🎙️\"\n}";
  EXPECT_EQ(run(TransferKind::WriteFile, path, text).status, 204);
  const auto read = run(TransferKind::ReadFile, path);
  EXPECT_EQ(read.status, 200);
  EXPECT_EQ(read.body, text);

  EXPECT_EQ(run(TransferKind::ReadAutosave, "").status, 204) << "no autosave yet";
  // Writing the autosave does not create the app's folder, so it has to exist first.
  std::filesystem::create_directories(home_.path() / "com.quillora.app");
  EXPECT_EQ(run(TransferKind::WriteAutosave, "", "{\"savedAt\":1}").status, 204);
  EXPECT_EQ(run(TransferKind::ReadAutosave, "").body, "{\"savedAt\":1}");
}

// Failures of the file operation itself give 500, while paths outside the allowed root give 403
// for reads and writes alike. The body is plain text that names the path, except for the autosave.
TEST_F(FileTransferRunTest, AnswersFailuresWithTheServicesErrorTexts) {
  write_file(home_.path() / "binary.qprj", "\xff\xfe");
  const auto invalid = run(TransferKind::ReadFile, (home_.path() / "binary.qprj").string());
  EXPECT_EQ(invalid.status, 500);
  EXPECT_EQ(invalid.body,
            "Failed to read file " + (home_.path() / "binary.qprj").string() + ": the file is not valid UTF-8 text");
  const auto outside = run(TransferKind::WriteFile, "/etc/quillora-test.qprj", "x");
  EXPECT_EQ(outside.status, 403);
  EXPECT_EQ(outside.body.rfind("File access denied: /etc/quillora-test.qprj", 0), 0u) << outside.body;
  const auto missing = run(TransferKind::ReadFile, (home_.path() / "missing.qprj").string());
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.body.rfind("Failed to read file ", 0), 0u) << missing.body;
  const auto unchosen = run(TransferKind::ReadFile, "/etc/hostname");
  EXPECT_EQ(unchosen.status, 403);
  EXPECT_EQ(unchosen.body.rfind("File access denied: /etc/hostname", 0), 0u) << unchosen.body;
  const auto no_folder = run(TransferKind::WriteAutosave, "", "x");
  EXPECT_EQ(no_folder.body.rfind("Failed to write autosave: ", 0), 0u) << no_folder.body;
}

TEST_F(FileTransferRunTest, AFailedWriteKeepsThePreviousFile) {
  const auto target = home_.path() / "talk.qprj";
  write_file(target, "the previous project");
  // Files may grow to 1 KiB only, for root as well: the write of a longer text fails halfway.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit previous_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous_limit), 0);
  // Only the soft limit is lowered. The hard one stays, so that the old value can be set again
  // without privileges.
  rlimit small = previous_limit;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The text of 4096 bytes is over the limit of 1024. With `SIGXFSZ` ignored the write reports an
  // error, where the signal would by default end the process.
  const auto answer = run(TransferKind::WriteFile, target.string(), std::string(4096, 'x'));
  // Restored before the expectations, so that anything the test program writes to a file is no
  // longer limited.
  setrlimit(RLIMIT_FSIZE, &previous_limit);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body, "Failed to write file " + target.string() + ": write failed: File too large");
  EXPECT_EQ(read_file(target), "the previous project");
  // A default-made directory iterator is the end, so the distance is the number of entries, here
  // `talk.qprj` alone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.path()), {}), 1) << "no temporary file left";
}

}  // namespace
}  // namespace quillora
