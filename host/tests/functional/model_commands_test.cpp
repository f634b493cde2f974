/*
 * Runs the list_models and delete_model commands against a model cache built on disk for each
 * test. The fixture points the cache variables at a temporary folder, helpers fill it with files
 * of known size, and the tests compare the listing with those sizes. Speech models and the
 * built-in language model live as folders in the hub cache, other language models as single files
 * in the data directory. Both commands work on the current state of the disk, so a test changes
 * files and simply asks again.
 */
#include "functional/command_support.hpp"
#include "models/model_cache.hpp"

namespace quillora {
namespace {

using namespace testing_support;

// Folder name prefix of the speech models; what follows it is the listed name, so
// "models--Systran--faster-whisper-base" is listed as "base".
constexpr const char* kPrefix = "models--Systran--faster-whisper-";

// A hub cache (HF_HOME, with HF_HUB_CACHE unset) and a per-user data directory (XDG_DATA_HOME) in
// temporary folders.
class ModelCacheTest : public testing::Test {
 protected:
  // HF_HUB_CACHE takes precedence over HF_HOME in the hub's own rules, so a value from the
  // developer's shell would lead the tests to a real cache, where they also delete.
  ModelCacheTest()
      : hub_cache_("HF_HUB_CACHE", std::nullopt),
        hf_home_("HF_HOME", (dir_.path() / "hf").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "data").string()) {}

  fs::path hub() const { return dir_.path() / "hf" / "hub"; }
  fs::path llm() const { return dir_.path() / "data" / "com.quillora.app" / "models"; }
  static void bytes(const fs::path& path, std::size_t count) { write_file(path, std::string(count, 'x')); }

  // A model folder laid out like the hub: snapshot files are links into blobs/.
  fs::path whisper_model(const std::string& name) const {
    // The folders must follow the hub's layout because sizes are measured through it: the two
    // links lead to 500 and 20 bytes, so each model made here counts 520.
    const fs::path folder = hub() / (kPrefix + name);
    bytes(folder / "blobs" / "b500", 500);
    bytes(folder / "blobs" / "b20", 20);
    fs::create_directories(folder / "snapshots" / "rev1");
    // A relative link target is resolved from the folder that holds the link: two steps up from
    // snapshots/rev1 is the model folder.
    fs::create_symlink("../../blobs/b500", folder / "snapshots" / "rev1" / "model.bin");
    fs::create_symlink("../../blobs/b20", folder / "snapshots" / "rev1" / "config.json");
    return folder;
  }

  Json listing() const {
    const Outcome outcome = invoke("list_models");
    // An expectation, since the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(outcome.ok()) << outcome.error();
    return outcome.value();
  }

  // Must stay the first member: the initializers of the variables below use its path, and members
  // are built in order of declaration.
  TempDir dir_;
  ScopedEnv hub_cache_;
  ScopedEnv hf_home_;
  ScopedEnv data_;
};

TEST_F(ModelCacheTest, NothingOnDiskIsAnEmptyList) { EXPECT_EQ(listing(), Json::array()); }

TEST_F(ModelCacheTest, ListsSpeechModelsThenLanguageModelFiles) {
  const fs::path large = whisper_model("large-v3");
  // Decoys: a whisper folder from another publisher and a loose file in the hub must both stay out
  // of the listing.
  fs::create_directories(hub() / "models--openai--whisper-base" / "snapshots");
  bytes(hub() / "version.txt", 1);
  bytes(llm() / "model.gguf", 300);
  // The extension is matched case-sensitively, so this file is skipped just like notes.txt.
  bytes(llm() / "MODEL.GGUF", 7);
  bytes(llm() / "notes.txt", 7);

  const Json models = listing();
  ASSERT_EQ(models.size(), 2u) << models.dump();
  EXPECT_EQ(models[0].dump(),
            Json({{"name", "large-v3"}, {"path", large.string()}, {"size_bytes", 520}, {"kind", "whisper"}}).dump());
  EXPECT_EQ(
      models[1].dump(),
      Json({{"name", "model.gguf"}, {"path", (llm() / "model.gguf").string()}, {"size_bytes", 300}, {"kind", "llm"}})
          .dump());
}

TEST_F(ModelCacheTest, TheBuiltInLanguageModelIsAnLlmEntryWithItsConvertedCopy) {
  const fs::path folder = hub() / "models--HuggingFaceTB--SmolLM2-135M-Instruct";
  bytes(folder / "blobs" / "weights", 700);
  fs::create_directories(folder / "snapshots" / "rev1");
  fs::create_symlink("../../blobs/weights", folder / "snapshots" / "rev1" / "model.safetensors");
  // The converted copy sits beside snapshots/ yet counts towards the size: 700 bytes through the
  // link plus 200 here give the 900 expected below. Deleting the model's folder takes the copy
  // with it.
  bytes(folder / "quillora-ct2-int8" / "model.bin", 200);
  // Sharing the publisher's prefix is not enough to be listed; the built-in model is matched by
  // its full folder name.
  fs::create_directories(hub() / "models--HuggingFaceTB--other-model" / "snapshots");
  bytes(llm() / "phi.gguf", 10);

  const Json models = listing();
  ASSERT_EQ(models.size(), 2u) << models.dump();
  EXPECT_EQ(models[0].dump(),
            Json({{"name", "SmolLM2-135M-Instruct"}, {"path", folder.string()}, {"size_bytes", 900}, {"kind", "llm"}})
                .dump());
  EXPECT_EQ(models[1].at("name"), "phi.gguf");
  EXPECT_TRUE(invoke("delete_model", {{"path", folder.string()}}).ok());
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(ModelCacheTest, SpeechModelsKeepTheDirectoryListingOrder) {
  // The empty name creates a folder that is just the prefix, the shortest name that still matches.
  for (const char* name : {"small", "base", "tiny", "medium", ""}) whisper_model(name);
  std::vector<std::string> listed_by_system;
  // The file system decides this order, so the expected list is read from the same folder instead
  // of being written down. Cutting the prefix off blindly works because the hub holds nothing but
  // speech models here.
  for (const auto& entry : fs::directory_iterator(hub())) {
    listed_by_system.push_back(entry.path().filename().string().substr(std::string(kPrefix).size()));
  }
  std::vector<std::string> names;
  for (const Json& model : listing()) names.push_back(model.at("name"));
  EXPECT_EQ(names, listed_by_system);
  EXPECT_NE(std::find(names.begin(), names.end(), ""), names.end()) << "the bare prefix is a model with an empty name";
}

TEST_F(ModelCacheTest, SizesFollowLinksAndFallBackToBlobs) {
  // Two snapshots linking the same blob count it twice.
  const fs::path twice = whisper_model("base");
  fs::create_directories(twice / "snapshots" / "rev2");
  fs::create_symlink("../../blobs/b500", twice / "snapshots" / "rev2" / "model.bin");
  // No snapshots: the blobs folder is measured instead; an empty snapshots folder alike.
  bytes(hub() / (std::string(kPrefix) + "no-snapshots") / "blobs" / "b", 1000);
  bytes(hub() / (std::string(kPrefix) + "empty-snapshots") / "blobs" / "b", 1000);
  fs::create_directories(hub() / (std::string(kPrefix) + "empty-snapshots") / "snapshots");
  // A dangling link counts 0; a link back up the tree does not loop forever.
  const fs::path looped = whisper_model("looped");
  fs::create_symlink("../../blobs/missing", looped / "snapshots" / "rev1" / "gone.bin");
  fs::create_symlink("..", looped / "snapshots" / "rev1" / "up");
  fs::create_symlink(".", looped / "snapshots" / "rev1" / "self");

  std::map<std::string, std::uint64_t> sizes;
  for (const Json& model : listing()) sizes[model.at("name")] = model.at("size_bytes");
  // rev1 gives 500 + 20 and rev2 adds 500 through its own link, although the blobs take up just
  // 520 bytes on disk.
  EXPECT_EQ(sizes.at("base"), 1020u);
  EXPECT_EQ(sizes.at("no-snapshots"), 1000u);
  EXPECT_EQ(sizes.at("empty-snapshots"), 1000u);
  // "up" and "self" lead back into folders being walked, which are not entered again.
  EXPECT_EQ(sizes.at("looped"), 520u);
}

TEST_F(ModelCacheTest, NewAndDeletedModelsShowOnTheNextCall) {
  EXPECT_EQ(listing().size(), 0u);
  const fs::path base = whisper_model("base");
  bytes(llm() / "phi.gguf", 10);
  ASSERT_EQ(listing().size(), 2u);

  EXPECT_TRUE(invoke("delete_model", {{"path", base.string()}}).ok());
  EXPECT_FALSE(fs::exists(base));
  EXPECT_TRUE(invoke("delete_model", {{"path", (llm() / "phi.gguf").string()}}).ok());
  EXPECT_EQ(listing(), Json::array());
  // Deleting twice is an error, with a message of its own that differs from the refusal of a path
  // outside the cache.
  EXPECT_EQ(invoke("delete_model", {{"path", base.string()}}).error(), "Model path not found");
}

TEST_F(ModelCacheTest, DeletesOnlyEntriesOfTheModelCache) {
  const fs::path outside = dir_.path() / "Documents";
  bytes(outside / "thesis.txt", 5);
  bytes(llm() / "notes.txt", 5);
  const fs::path model = whisper_model("base");
  // These paths all exist, so the refusal cannot come from a missing file. The last one begins
  // like a valid entry, but its three parent steps climb from the model folder through hub and hf
  // to the temporary folder and end in Documents; comparing the start of the text would let it
  // through.
  for (const fs::path& path :
       {outside, llm() / "notes.txt", model / "blobs", hub() / (std::string(kPrefix) + "base/../../../Documents")}) {
    EXPECT_EQ(invoke("delete_model", {{"path", path.string()}}).error(),
              "Failed to delete model: the path is not an entry of the model cache")
        << path;
  }
  EXPECT_TRUE(fs::exists(outside / "thesis.txt"));
  EXPECT_TRUE(fs::exists(model / "blobs"));

  // A model folder that is a link: the link goes, the folder it points to stays.
  const fs::path linked = hub() / (std::string(kPrefix) + "linked");
  fs::create_directory_symlink(outside, linked);
  EXPECT_TRUE(invoke("delete_model", {{"path", linked.string()}}).ok());
  // Plain exists() follows links, so it would report on the target; symlink_status looks at the
  // link itself.
  EXPECT_FALSE(fs::exists(fs::symlink_status(linked)));
  EXPECT_TRUE(fs::exists(outside / "thesis.txt"));
}

}  // namespace
}  // namespace quillora
