/*
 * Tests the commands that hand their work to Python scripts, with scripts planted in a temporary
 * project root in place of the real ones. A table of cases follows a request in both directions:
 * the JSON arguments become the script's argument list and standard input, and the JSON it prints
 * becomes the command's value. Further tests cover scripts that break this contract, arguments
 * refused before a script starts, and secrets that must not show in the process list. A script has
 * to be planted before its command is invoked, because the recorded call is read back from the
 * same root.
 */
#include "functional/command_support.hpp"

namespace quillora {
namespace {

using namespace testing_support;

// One request and what must come of it. The JSON fields are kept as text, so a case shows exactly
// what is sent and expected; the test parses them when it runs.
struct CommandCase {
  // Becomes the suffix of the generated test's name, so it must be unique and hold nothing but
  // letters, digits and underscores.
  std::string name;
  std::string command;
  std::string args;                 // the request's argument object
  std::string script;               // relative to the project root
  std::string answer;               // what the script prints
  std::string expected_arguments;   // JSON array of the script's arguments after its path
  std::string expected_value;       // JSON of the command's success value
  // Cases that leave this out still check it: their script must have received an empty standard
  // input.
  std::string expected_stdin = "";  // what the script read on its standard input
};

class ProcessingCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(ProcessingCommandTest, PassesArgumentsInOrderAndAnswersTheNamedValue) {
  const CommandCase& c = GetParam();
  FakeRoot root;
  // Planted first, as the command below runs this script and the root records the arguments and
  // input it was given.
  root.script(c.script, c.answer);
  const Outcome outcome = invoke(c.command, Json::parse(c.args));
  // Stops here on failure, since a command that was refused may have left no recorded call to
  // compare.
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(root.arguments(c.script), Json::parse(c.expected_arguments));
  EXPECT_EQ(root.call(c.script).at("stdin"), c.expected_stdin);
  // Compared as text because Json equality treats 0 and 0.0 as the same number, while the dump
  // also pins how a number is written.
  EXPECT_EQ(outcome.value().dump(), Json::parse(c.expected_value).dump());
}

// Several commands share a script; its first argument tells it which function to run. That is
// usually the command's own name, but is_background_removal_available passes "is_available" and
// ai_complete passes "complete".
constexpr const char* kVideo = "backend/video_editor.py";
constexpr const char* kCaptions = "backend/caption_generator.py";
constexpr const char* kDiarization = "backend/diarization.py";
constexpr const char* kCleaner = "backend/audio_cleaner.py";
constexpr const char* kBackground = "backend/background_removal.py";
constexpr const char* kAi = "backend/ai_provider.py";

// Untidy on purpose: fields out of order, an unknown field "x", whole numbers for times and
// confidence, and a null speaker. The constant below shows what must be left of it.
constexpr const char* kWords =
    R"([{"speaker":"S1","confidence":0.5,"end":1,"start":0,"word":"Hi","x":1},{"word":"there","start":1,"end":2.25,"confidence":1,"speaker":null}])";
// Words are rebuilt, not forwarded: fields come in a fixed order, "x" is gone, start 0 has become
// 0.0, and the null speaker is left out altogether. The quotes carry backslashes because this text
// is spliced into a JSON string inside expected_arguments, where parsing removes them again.
constexpr const char* kWordsPassedOn =
    R"([{\"word\":\"Hi\",\"start\":0.0,\"end\":1.0,\"confidence\":0.5,\"speaker\":\"S1\"},{\"word\":\"there\",\"start\":1.0,\"end\":2.25,\"confidence\":1.0}])";
constexpr const char* kTranscript =
    R"({"language":"en","segments":[{"id":3,"start":0,"end":1,"text":"Hi","words":[]}],"words":[{"word":"Hi","start":0,"end":1,"confidence":0.5}]})";
// The same rebuilding for a whole transcript: words, segments, then language, whatever order came
// in. Times become 0.0 and 1.0, while the segment id stays the integer 3.
constexpr const char* kTranscriptPassedOn =
    R"({\"words\":[{\"word\":\"Hi\",\"start\":0.0,\"end\":1.0,\"confidence\":0.5}],\"segments\":[{\"id\":3,\"start\":0.0,\"end\":1.0,\"text\":\"Hi\",\"words\":[]}],\"language\":\"en\"})";

// Optional arguments that are absent or null reach the script as the word "null" or as a default:
// 8 words per line, temperature 0.3, GPU "true". Given values are kept even when they are zero or
// empty: wordsPerLine 0 is passed as "0", and an empty apiKey arrives as "" where an absent one is
// null. keepSegments is forwarded as compact JSON with its own key order and number forms. For
// exports the answer is the path the script reports, so a request for /out.mp4 may return "/out
// (1).mp4".
std::vector<CommandCase> command_cases() {
  return {
      CommandCase{
          "video_info", "get_video_info", R"({"inputPath":"/in.mp4"})", kVideo,
          R"({"fps":29.97,"codec":"h264","height":720,"width":1280,"format":"mov,mp4","size":1024,"duration":12.5,"bitrate":1})",
          R"(["get_video_info","/in.mp4"])",
          R"({"duration":12.5,"size":1024,"format":"mov,mp4","width":1280,"height":720,"codec":"h264","fps":29.97})"},
      CommandCase{"stream_copy", "export_stream_copy",
                  R"({"inputPath":"/in.mp4","outputPath":"/out.mp4","keepSegments":[{"start":0, "end":1.5}, [2, 3]]})",
                  kVideo, R"({"output_path":"/out (1).mp4"})",
                  R"(["export_stream_copy","/in.mp4","/out.mp4","[{\"start\":0,\"end\":1.5},[2,3]]"])",
                  R"("/out (1).mp4")"},
      CommandCase{"stream_copy_empty_segments", "export_stream_copy",
                  R"({"inputPath":"/in.mp4","outputPath":"/out.mp4","keepSegments":[]})", kVideo,
                  R"({"output_path":"/out.mp4"})", R"(["export_stream_copy","/in.mp4","/out.mp4","[]"])",
                  R"("/out.mp4")"},
      CommandCase{"reencode", "export_reencode",
                  R"({"formatHint":"webm","resolution":"720p","keepSegments":null,"outputPath":"/o","inputPath":"/i"})",
                  kVideo, R"({"output_path":"/o"})", R"(["export_reencode","/i","/o","null","720p","webm"])",
                  R"("/o")"},
      CommandCase{
          "reencode_with_subs", "export_reencode_with_subs",
          R"({"inputPath":"/i","outputPath":"/o","keepSegments":{"b":1,"a":2},"subtitlePath":"/s.srt","resolution":"","formatHint":"mp4"})",
          kVideo, R"({"output_path":"/o"})",
          R"(["export_reencode_with_subs","/i","/o","{\"b\":1,\"a\":2}","/s.srt","","mp4"])", R"("/o")"},
      CommandCase{"srt_defaults", "generate_srt", R"({"words":[]})", kCaptions, R"({"content":"1\n"})",
                  R"(["generate_srt","[]","null","8"])", R"("1\n")"},
      CommandCase{"srt_words_in_field_order", "generate_srt",
                  std::string(R"({"words":)") + kWords + R"(,"deletedIndices":[1, 0],"wordsPerLine":0})", kCaptions,
                  R"({"content":"x"})", std::string(R"(["generate_srt",")") + kWordsPassedOn + R"(","[1,0]","0"])",
                  R"("x")"},
      CommandCase{"vtt", "generate_vtt", R"({"words":[],"deletedIndices":null,"wordsPerLine":12})", kCaptions,
                  R"({"content":"WEBVTT"})", R"(["generate_vtt","[]","null","12"])", R"("WEBVTT")"},
      CommandCase{"ass_without_style", "generate_ass", R"({"words":[]})", kCaptions, R"({"content":"[Script Info]"})",
                  R"(["generate_ass","[]","null","8","null"])", R"("[Script Info]")"},
      CommandCase{"ass_style_only_bold", "generate_ass", R"({"words":[],"style":{"bold":true,"extra":1}})", kCaptions,
                  R"({"content":"a"})", R"(["generate_ass","[]","null","8","{\"bold\":true}"])", R"("a")"},
      CommandCase{
          "ass_full_style", "generate_ass",
          R"({"words":[],"style":{"bold":false,"font_color":"#fff","font_size":48,"font_name":"Inter"}})", kCaptions,
          R"({"content":"a"})",
          R"(["generate_ass","[]","null","8","{\"font_name\":\"Inter\",\"font_size\":48,\"font_color\":\"#fff\",\"bold\":false}"])",
          R"("a")"},
      CommandCase{"save_captions", "save_captions", R"({"content":"1\n00:00 --> 00:01\nHi\n","outputPath":"/c.srt"})",
                  kCaptions, R"({"output_path":"/c (2).srt"})",
                  R"(["save_captions","1\n00:00 --> 00:01\nHi\n","/c.srt"])", R"("/c (2).srt")"},
      CommandCase{
          "diarize_defaults", "diarize_and_label",
          std::string(R"({"transcriptionResult":)") + kTranscript + R"(,"audioPath":"/a.wav"})", kDiarization,
          R"({"language":"en","segments":[],"words":[{"speaker":"SPEAKER_00","word":"Hi","start":0,"end":1,"confidence":0.5}]})",
          std::string(R"(["diarize_and_label",")") + kTranscriptPassedOn + R"(","/a.wav","null","true"])",
          R"({"words":[{"word":"Hi","start":0.0,"end":1.0,"confidence":0.5,"speaker":"SPEAKER_00"}],"segments":[],"language":"en"})",
          R"({"hf_token":null})"},
      CommandCase{
          "diarize_given", "diarize_and_label",
          R"({"transcriptionResult":{"words":[],"segments":[],"language":"de"},"audioPath":"/a.wav","hfToken":"","numSpeakers":0,"useGpu":false})",
          kDiarization, R"({"words":[],"segments":[],"language":"de"})",
          R"(["diarize_and_label","{\"words\":[],\"segments\":[],\"language\":\"de\"}","/a.wav","0","false"])",
          R"({"words":[],"segments":[],"language":"de"})", R"({"hf_token":""})"},
      CommandCase{"clean_audio", "clean_audio", R"({"inputPath":"/in.wav","outputPath":"/out.wav"})", kCleaner,
                  R"({"output_path":"/elsewhere.wav"})", R"(["clean_audio","/in.wav","/out.wav"])",
                  R"("/elsewhere.wav")"},
      CommandCase{"deepfilter_unavailable", "is_deepfilter_available", "{}", kCleaner, R"({"available":false})",
                  R"(["is_deepfilter_available"])", "false"},
      CommandCase{"remove_background", "remove_background_on_export",
                  R"({"inputPath":"/i","outputPath":"/o","replacement":"color","replacementValue":"#00ff00"})",
                  kBackground, R"({"output_path":"/o"})",
                  R"(["remove_background_on_export","/i","/o","color","#00ff00"])", R"("/o")"},
      CommandCase{"background_available", "is_background_removal_available", "{}", kBackground, R"({"available":true})",
                  R"(["is_available"])", "true"},
      CommandCase{"complete_defaults", "ai_complete", R"({"prompt":"Find fillers","provider":"ollama"})", kAi,
                  R"({"response":"um, uh"})", R"(["complete","Find fillers","ollama","null","null","null","0.3"])",
                  R"("um, uh")", R"({"api_key":null})"},
      CommandCase{
          "complete_given", "ai_complete",
          R"({"prompt":"p","provider":"openai","model":"gpt","apiKey":"","baseUrl":"https://x","systemPrompt":"be brief","temperature":1})",
          kAi, R"({"response":""})", R"(["complete","p","openai","gpt","https://x","be brief","1"])", R"("")",
          R"({"api_key":""})"},
      // The built-in provider runs in the script too (its local model): no model, key or address.
      CommandCase{"complete_builtin", "ai_complete", R"({"prompt":"Name this clip","provider":"builtin"})", kAi,
                  R"({"response":"Ask not"})", R"(["complete","Name this clip","builtin","null","null","null","0.3"])",
                  R"("Ask not")", R"({"api_key":null})"},
      CommandCase{"complete_zero_temperature", "ai_complete", R"({"prompt":"p","provider":"p","temperature":0})", kAi,
                  R"({"response":"r"})", R"(["complete","p","p","null","null","null","0"])", R"("r")",
                  R"({"api_key":null})"},
      CommandCase{"ollama_default_url", "list_ollama_models", "{}", kAi, R"({"models":["llama3","phi3"]})",
                  R"(["list_ollama_models","http://localhost:11434"])", R"(["llama3","phi3"])"},
      CommandCase{"ollama_given_url", "list_ollama_models", R"({"baseUrl":"http://gpu:11434"})", kAi,
                  R"({"models":[]})", R"(["list_ollama_models","http://gpu:11434"])", "[]"}};
}

// The lambda names each test after its case, so a failure shows "stream_copy" instead of an index.
INSTANTIATE_TEST_SUITE_P(Commands, ProcessingCommandTest, testing::ValuesIn(command_cases()),
                         [](const testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// Each step replants a script with a different fault and invokes a command that uses it, so the
// order matters where two steps share a script.
TEST(ProcessingCommands, ReportTheScriptContractFailures) {
  FakeRoot root;
  // Exit status 1 with text on standard error: that text ends up in the command's error unchanged,
  // including its line break.
  root.script(kCleaner, "", 1, "DeepFilterNet crashed\n");
  EXPECT_EQ(invoke("is_deepfilter_available").error(), "Python script failed: DeepFilterNet crashed\n");

  // Valid JSON under the wrong key is still a failure; it is not taken as "unavailable".
  root.script(kBackground, R"({"ready": true})");
  EXPECT_EQ(invoke("is_background_removal_available").error(), "Failed to parse JSON: missing field `available`");

  // Complete except for fps: the result is checked field by field, and the first missing one is
  // named.
  root.script(kVideo, R"({"duration":1,"size":1,"format":"f","width":1,"height":1,"codec":"c"})");
  EXPECT_EQ(invoke("get_video_info", {{"inputPath", "/i"}}).error(), "Failed to parse JSON: missing field `fps`");

  // Standard output must be a single JSON document. A progress line before it spoils the answer,
  // even though the part after it is valid.
  root.script(kVideo, "frame 1/10\n{\"output_path\":\"/o\"}");
  // Compared by its beginning only, since the rest is the JSON parser's own description of the
  // problem.
  EXPECT_EQ(invoke("export_stream_copy", {{"inputPath", "/i"}, {"outputPath", "/o"}, {"keepSegments", Json::array()}})
                .error()
                .rfind("Failed to parse JSON: ", 0),
            0u);

  // For a wrong type the message quotes the value and ends with where it was found, here the field
  // "models".
  root.script(kAi, R"({"models": "llama3"})");
  EXPECT_EQ(invoke("list_ollama_models").error(),
            "Failed to parse JSON: invalid type: string \"llama3\", expected a sequence at models");

  // Takes away the interpreter while the cleaner script stays in place, so starting the process
  // fails instead of the script. It has to be the last step, as no script in this root can run
  // afterwards.
  std::filesystem::remove(root.path() / ".venv" / "bin" / "python3");
  const std::string error = invoke("clean_audio", {{"inputPath", "/i"}, {"outputPath", "/o"}}).error();
  EXPECT_EQ(error.rfind("Failed to run Python script: ", 0), 0u) << error;
}

// A request that must be refused, with the complete error text it must give.
struct ArgumentCase {
  const char* command;
  const char* args;
  const char* error;
};

TEST(ProcessingCommands, RefuseMalformedRecordArgumentsBeforeRunning) {
  FakeRoot root;
  // Both scripts get answers their commands would accept, so a request that slipped past the
  // checks would run normally and be noticed by was_called below.
  root.script(kCaptions, R"({"content":""})");
  root.script(kDiarization, R"({"words":[],"segments":[],"language":"en"})");
  // The errors name the argument and then the place inside it: a missing confidence in the first
  // word is reported "at [0]", a bad font size "at font_size". There is no such ending when the
  // fault is at the top of the argument, as with numSpeakers 2.5 or a transcript without language.
  const ArgumentCase cases[] = {
      {"generate_srt", R"({"words":[{"word":"a","start":0,"end":1}]})",
       "invalid args `words` for command `generate_srt`: missing field `confidence` at [0]"},
      {"generate_vtt", R"({"words":[],"deletedIndices":[-1]})",
       "invalid args `deletedIndices` for command `generate_vtt`: invalid value: integer `-1`, expected u64 at [0]"},
      {"generate_ass", R"({"words":[],"style":{"font_size":"big"}})",
       "invalid args `style` for command `generate_ass`: invalid type: string \"big\", expected u32 at font_size"},
      {"diarize_and_label", R"({"transcriptionResult":{"words":[],"segments":[]},"audioPath":"/a"})",
       "invalid args `transcriptionResult` for command `diarize_and_label`: missing field `language`"},
      {"diarize_and_label",
       R"({"transcriptionResult":{"words":[],"segments":[],"language":"en"},"audioPath":"/a","numSpeakers":2.5})",
       "invalid args `numSpeakers` for command `diarize_and_label`: invalid type: floating point `2.5`, expected u32"},
      {"ai_complete", R"({"prompt":"p"})",
       "invalid args `provider` for command `ai_complete`: command ai_complete missing required key provider"},
  };
  for (const ArgumentCase& c : cases) EXPECT_EQ(invoke(c.command, Json::parse(c.args)).error(), c.error) << c.args;
  // The right error alone would not prove that checking came first; these show that neither script
  // was started.
  EXPECT_FALSE(root.was_called(kCaptions));
  EXPECT_FALSE(root.was_called(kDiarization));
}

// A script that reads the secrets on its standard input, announces its process id in
// "<script>.pid", waits for "<script>.release" and then prints "<script>.answer" with "{secret}"
// replaced by the secret it read.
constexpr const char* kWaitingScript = R"(import json, os, pathlib, sys, time
me = str(pathlib.Path(__file__))
secret = next(iter(json.loads(sys.stdin.read()).values()))
pathlib.Path(me + ".pid.tmp").write_text(str(os.getpid()))
os.replace(me + ".pid.tmp", me + ".pid")
while not pathlib.Path(me + ".release").exists():
    time.sleep(0.01)
print(pathlib.Path(me + ".answer").read_text().replace("{secret}", secret))
)";

// A command that takes a secret, and where the secret must turn up in its value once the script
// has echoed it.
struct SecretCase {
  const char* command;
  Json args;
  // Relative to the project root. It is also searched for in the process's command line to
  // recognise the script.
  const char* script;
  const char* answer;
  // An empty pointer selects the whole value, which suits ai_complete because its value is the
  // bare response string.
  const char* secret_at;  // JSON pointer into the command's value
};

// Looks at a script while it is still running, so the script is made to wait. The steps are:
// dispatch, wait for the process id, read /proc, release the script, then collect the answer.
TEST(ProcessingCommands, HandSecretsToTheScriptOutsideTheProcessList) {
  constexpr const char* kSecret = "sk-live-0123456789abcdef-SECRET";
  // The smallest transcript that is accepted: words, segments and language are required, but the
  // lists may be empty.
  const Json transcript = {{"words", Json::array()}, {"segments", Json::array()}, {"language", "en"}};
  const SecretCase cases[] = {
      {"ai_complete",
       {{"prompt", "p"}, {"provider", "openai"}, {"apiKey", kSecret}},
       kAi,
       R"({"response":"{secret}"})",
       ""},
      {"diarize_and_label",
       {{"transcriptionResult", transcript}, {"audioPath", "/a.wav"}, {"hfToken", kSecret}},
       kDiarization,
       R"({"words":[],"segments":[],"language":"{secret}"})",
       "/language"},
  };
  // Used directly instead of invoke(), which hands back a finished Outcome and leaves no moment to
  // inspect the process.
  Dispatcher dispatcher(build_command_table(), {"com.quillora.app"});
  for (const SecretCase& c : cases) {
    FakeRoot root;
    const std::string script = (root.path() / c.script).string();
    write_file(script, kWaitingScript);
    // Written before the dispatch, so the file is there whenever the script is released; its
    // "{secret}" is filled in by the script.
    write_file(script + ".answer", c.answer);
    std::optional<Outcome> answer;
    dispatcher.dispatch(c.command, c.args, [&](const Outcome& outcome) { answer = outcome; });
    // Polls without blocking: the pid file appearing does not wake the main context, so a blocking
    // iteration could wait for an answer that comes only after the release. An early answer also
    // ends the loop, so a script that fails at once cannot hang the test.
    while (!answer && !fs::exists(script + ".pid")) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(10'000);
    }
    ASSERT_FALSE(answer) << c.command << " ended before it was looked at: " << answer->error();

    // What any local user sees of the running script.
    const std::string proc = "/proc/" + read_file(script + ".pid");
    // The kernel separates the arguments with null bytes. A std::string keeps them, so the
    // searches below cover the whole command line and not just the first argument.
    const std::string command_line = read_file(proc + "/cmdline");
    // Guards the checks that follow: with a wrong process id or an empty read, the secret would be
    // absent for the wrong reason.
    EXPECT_NE(command_line.find(c.script), std::string::npos) << "not the script's process: " << command_line;
    EXPECT_EQ(command_line.find(kSecret), std::string::npos) << c.command;
    // The environment is the other place where a secret could be passed along, so it must not be
    // there either.
    EXPECT_EQ(read_file(proc + "/environ").find(kSecret), std::string::npos) << c.command;

    // Comes after the /proc reads because the script exits soon after its release and its /proc
    // entry goes with it.
    write_file(script + ".release", "");
    while (!answer) g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(answer->ok()) << answer->error();
    // Shows that the secret did reach the script: it read the value from standard input and put it
    // into the answer, so its absence above does not mean it was lost.
    EXPECT_EQ(answer->value().at(Json::json_pointer(c.secret_at)), kSecret) << c.command;
  }
}

}  // namespace
}  // namespace quillora
