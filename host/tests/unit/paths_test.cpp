/*
 * Tests where the app looks for its resources, its backend scripts and its Python interpreter. The
 * pure functions get the environment value and the executable's path as arguments, while the
 * process-wide ones read `APP_RESOURCE_DIR` on each call. Most cases build a small tree in a fresh
 * temporary folder and expect a certain path back.
 */
#include "process/paths.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillora::paths {
namespace {

class TempTree : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because `mkdtemp` replaces the X's in place.
    char pattern[] = "/tmp/quillora-paths-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path touch(const fs::path& relative) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path).put('\n');
    return path;
  }

  fs::path root_;
};

TEST_F(TempTree, EnvironmentRootWinsUnchecked) {
  // `/opt/x` is returned without a look at the disk, and a relative value stays relative.
  const auto result = resolve_project_root(std::string("/opt/x"), root_ / "a/b/c/d/app");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(*result, "/opt/x");
  EXPECT_EQ(*result / "backend" / "transcribe.py", "/opt/x/backend/transcribe.py");
  EXPECT_EQ(*resolve_project_root(std::string("relative/dir"), std::nullopt), "relative/dir");
}

TEST_F(TempTree, DevelopmentLayoutNeedsBackendFourLevelsUp) {
  // From `app`, the levels up are d, c, b and a, so `a/backend` makes `a` the root. Until it
  // exists, the answer is `resources` beside the executable.
  const fs::path executable = root_ / "a/b/c/d/app";
  EXPECT_EQ(*resolve_project_root(std::nullopt, executable), root_ / "a/b/c/d/resources");
  fs::create_directories(root_ / "a/backend");
  EXPECT_EQ(*resolve_project_root(std::nullopt, executable), root_ / "a");
}

TEST_F(TempTree, DanglingBackendLinkDoesNotCount) {
  fs::create_directories(root_ / "a");
  // The link exists but its target does not, so the check has to follow links.
  fs::create_symlink(root_ / "missing", root_ / "a/backend");
  EXPECT_EQ(*resolve_project_root(std::nullopt, root_ / "a/b/c/d/app"), root_ / "a/b/c/d/resources");
}

TEST(ProjectRoot, ShallowExecutableNeverTakesTheDevelopmentLayout) {
  // "/" has no backend folder here, and /x/y/app is too shallow anyway.
  EXPECT_EQ(*resolve_project_root(std::nullopt, fs::path("/x/y/app")), "/x/y/resources");
  EXPECT_EQ(*resolve_project_root(std::nullopt, fs::path("app")), "resources");
  EXPECT_EQ(*resolve_project_root(std::nullopt, fs::path("")), "resources");
}

TEST(ProjectRoot, UnknownExecutableIsAnError) {
  const auto result = resolve_project_root(std::nullopt, std::nullopt);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "Failed to get executable path");
}

// The files are added from the lowest rank to the highest and none is removed, so each step shows
// the new one winning over all earlier ones.
TEST_F(TempTree, InterpreterSearchOrder) {
  EXPECT_EQ(resolve_python(root_), root_ / ".venv312/bin/python3.12") << "default when nothing exists";
  touch("venv/bin/python");
  EXPECT_EQ(resolve_python(root_), root_ / "venv/bin/python");
  touch(".venv/bin/python3");
  EXPECT_EQ(resolve_python(root_), root_ / ".venv/bin/python3");
  touch(".venv312/bin/python");
  EXPECT_EQ(resolve_python(root_), root_ / ".venv312/bin/python") << "earlier entries win";
  touch("python/bin/python3");
  EXPECT_EQ(resolve_python(root_), root_ / "python/bin/python3") << "a bundled interpreter wins over every venv";
}

TEST_F(TempTree, ProcessOperationsFollowTheEnvironmentOnEveryCall) {
  setenv("APP_RESOURCE_DIR", root_.c_str(), 1);
  EXPECT_EQ(*backend_script("video_editor.py"), root_ / "backend/video_editor.py");
  EXPECT_EQ(*python_exe(), root_ / ".venv312/bin/python3.12");
  touch(".venv/bin/python3");
  EXPECT_EQ(*python_exe(), root_ / ".venv/bin/python3") << "nothing is cached";
  setenv("APP_RESOURCE_DIR", "/opt/\xff\xfe", 1);  // not valid Unicode: counts as unset
  // Only the inequality is tested, since the fallback depends on where the test program lies.
  EXPECT_NE(*project_root(), "/opt/\xff\xfe");
  // Cleared so that later tests in the same process do not see it.
  unsetenv("APP_RESOURCE_DIR");
}

// The single invalid byte becomes U+FFFD, which is EF BF BD in UTF-8.
TEST(DisplayText, ReplacesInvalidUtf8) { EXPECT_EQ(display_text("/a/\xff.mp4"), "/a/\xef\xbf\xbd.mp4"); }

}  // namespace
}  // namespace quillora::paths
