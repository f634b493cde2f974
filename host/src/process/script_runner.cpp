/*
 * Turns a script invocation into a validated record or a failure text. `run_backend_script` fills
 * in the paths and hands over to `run_for_record`, which builds the argument vector, blocks until
 * the child ends and passes its standard output to `read_record`. The first failure ends the
 * sequence: unresolved path, child not started, unsuccessful exit, bad JSON, wrong record shape.
 */
#include "process/script_runner.hpp"

#include "text/utf8_text.hpp"

namespace quillora::scripts {
namespace {

constexpr const char* kParseFailure = "Failed to parse JSON: ";

// The reader's message without its "[json.exception.parse_error.101] " tag.
std::string reader_message(const std::exception& error) {
  std::string text = error.what();
  if (text.rfind("[json.exception.", 0) == 0) {
    if (const auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
  }
  return text;
}

std::string failure_text(const ChildRun& run, FailureReport report) {
  if (report == FailureReport::FullOutput) {
    return "Python script failed: " + run.status_text + "\nStdout: " + utf8::lossy(run.stdout_bytes) +
           "\nStderr: " + utf8::lossy(run.stderr_bytes);
  }
  return "Python script failed: " + utf8::lossy(run.stderr_bytes);
}

}  // namespace

std::string path_argument(const paths::fs::path& path) {
  const std::string& text = path.native();
  return utf8::first_invalid_byte(text) ? std::string() : text;
}

Outcome read_record(std::string_view stdout_bytes, const records::Schema& schema) {
  // Invalid bytes are replaced first because the parser rejects malformed UTF-8. Empty output
  // still ends as a parse failure.
  const std::string text = utf8::lossy(stdout_bytes);
  Json document;
  try {
    document = Json::parse(utf8::trim(text));
  } catch (const Json::exception& error) {
    return Outcome::failure(kParseFailure + reader_message(error));
  }
  // Checked before projecting, so a record that does not fit the schema fails with the same prefix
  // as a syntax error.
  if (auto valid = records::validate(document, schema); !valid) return Outcome::failure(kParseFailure + valid.error());
  return Outcome::success(records::project(document, schema));
}

Outcome run_for_record(const ScriptInvocation& invocation, const records::Schema& schema) {
  // When both paths failed, the interpreter's error is the one reported.
  if (!invocation.interpreter) return invocation.interpreter.fault();
  if (!invocation.script) return invocation.script.fault();

  std::vector<std::string> argv;
  argv.reserve(invocation.arguments.size() + 2);
  argv.push_back(path_argument(*invocation.interpreter));
  argv.push_back(path_argument(*invocation.script));
  argv.insert(argv.end(), invocation.arguments.begin(), invocation.arguments.end());

  const auto started = run_child(argv, invocation.standard_input, invocation.watch);
  if (!started) return Outcome::failure("Failed to run Python script: " + started.error());
  const ChildRun& run = *started;
  if (!run.succeeded) return Outcome::failure(failure_text(run, invocation.failure_report));
  return read_record(run.stdout_bytes, schema);
}

Outcome run_backend_script(const std::string& script_name, std::vector<std::string> arguments,
                           const records::Schema& schema, std::optional<std::string> standard_input) {
  // Path errors travel inside the invocation and are reported by `run_for_record`. The watch keeps
  // its default, so this run cannot be asked to stop.
  return run_for_record({paths::python_exe(), paths::backend_script(script_name), std::move(arguments),
                         FailureReport::StandardError, std::move(standard_input)},
                        schema);
}

}  // namespace quillora::scripts
