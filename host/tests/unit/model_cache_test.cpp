/*
 * Tests which folder is taken as the Hugging Face hub cache. The order is checked first on a
 * function that gets all values as arguments, then on `hub_dir`, which reads them from the
 * environment.
 */
#include "models/model_cache.hpp"
#include "test_support.hpp"

namespace quillora {
namespace {

using namespace testing_support;

TEST(HubDirectory, FollowsHfHomeThenXdgCacheHomeThenTheHome) {
  using models::resolve_hub_dir;
  EXPECT_EQ(resolve_hub_dir(std::nullopt, "/data/hf", "/xdg", fs::path("/home/a")), "/data/hf/hub");
  // An empty `HF_HOME` still wins over the later choices and leaves just the relative "hub". An
  // empty `HF_HUB_CACHE` is instead skipped.
  EXPECT_EQ(resolve_hub_dir(std::nullopt, "", "/xdg", fs::path("/home/a")), "hub") << "set but empty still counts";
  EXPECT_EQ(resolve_hub_dir(std::nullopt, std::nullopt, "/xdg", fs::path("/home/a")), "/xdg/huggingface/hub");
  EXPECT_EQ(resolve_hub_dir(std::nullopt, std::nullopt, "rel", fs::path("/home/a")), "rel/huggingface/hub");
  EXPECT_EQ(resolve_hub_dir(std::nullopt, std::nullopt, std::nullopt, fs::path("/home/a")),
            "/home/a/.cache/huggingface/hub");
  EXPECT_EQ(resolve_hub_dir(std::nullopt, std::nullopt, std::nullopt, std::nullopt), ".cache/huggingface/hub");

  // Cleared because a value set on the machine would win over everything below.
  ScopedEnv hub_cache("HF_HUB_CACHE", std::nullopt);
  ScopedEnv hf("HF_HOME", "/data/hf");
  ScopedEnv xdg("XDG_CACHE_HOME", "/elsewhere");
  EXPECT_EQ(models::hub_dir(), "/data/hf/hub");
  ScopedEnv invalid("HF_HOME", "/data/\xff");
  EXPECT_EQ(models::hub_dir(), "/elsewhere/huggingface/hub") << "a value that is not Unicode counts as unset";
}

TEST(HubDirectory, HfHubCacheNamesTheHubItselfWhenSetAndNotEmpty) {
  using models::resolve_hub_dir;
  EXPECT_EQ(resolve_hub_dir("/models/hub-cache", "/data/hf", "/xdg", fs::path("/home/a")), "/models/hub-cache");
  EXPECT_EQ(resolve_hub_dir("", "/data/hf", "/xdg", fs::path("/home/a")), "/data/hf/hub") << "empty counts as unset";
  EXPECT_EQ(resolve_hub_dir("", std::nullopt, std::nullopt, fs::path("/home/a")), "/home/a/.cache/huggingface/hub");

  ScopedEnv hf("HF_HOME", "/data/hf");
  ScopedEnv hub_cache("HF_HUB_CACHE", "/models/hub-cache");
  EXPECT_EQ(models::hub_dir(), "/models/hub-cache");
  // Shadows the value set above. The scoped variables are destroyed in reverse order, so the later
  // one goes first.
  ScopedEnv empty("HF_HUB_CACHE", "");
  EXPECT_EQ(models::hub_dir(), "/data/hf/hub");
}

}  // namespace
}  // namespace quillora
