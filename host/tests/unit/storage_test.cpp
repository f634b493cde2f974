/*
 * Checks where the app's data folder lies and that the autosave calls report an error when there
 * is none.
 */
#include "storage/autosave_store.hpp"
#include "storage/user_dirs.hpp"
#include "test_support.hpp"

namespace quillora {
namespace {

using namespace testing_support;

TEST(AutosaveStore, NeedsADataDirectory) {
  const std::string expected = "No app data directory: no home directory could be determined";
  EXPECT_EQ(autosave::read(std::nullopt).error(), expected);
  EXPECT_EQ(autosave::write(std::nullopt, "x").error(), expected);
  EXPECT_EQ(autosave::remove(std::nullopt).error(), expected);
}

TEST(UserDirs, DataDirectoryComesFromAnAbsoluteXdgDataHomeOrTheHome) {
  // Fixes the home, so the fallback paths below do not depend on who runs the test.
  ScopedEnv home("HOME", "/home/ann");
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(*user_dirs::data_dir("com.quillora.app"), "/data/xdg/com.quillora.app");
  }
  // A relative or empty value is passed over, and the home decides as if the variable were unset.
  for (const char* ignored : {"relative/share", ""}) {
    ScopedEnv xdg("XDG_DATA_HOME", ignored);
    EXPECT_EQ(*user_dirs::data_dir("com.quillora.app"), "/home/ann/.local/share/com.quillora.app");
  }
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(*user_dirs::data_dir("com.quillora.app"), "/home/ann/.local/share/com.quillora.app");
}

}  // namespace
}  // namespace quillora
