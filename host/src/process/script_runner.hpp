#pragma once
// Runs a Python processing script and reads its answer: one JSON document on standard output.
// Shared by every command that hands work to a script; the error texts are the ones callers see.

#include "commands/json_records.hpp"
#include "commands/outcome.hpp"
#include "process/child_process.hpp"
#include "process/paths.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::scripts {

enum class FailureReport {
  StandardError,  // "Python script failed: {stderr}"
  FullOutput,     // "Python script failed: {status}\nStdout: {stdout}\nStderr: {stderr}"
};

struct ScriptInvocation {
  paths::PathResult interpreter;
  paths::PathResult script;
  std::vector<std::string> arguments;  // after the script path: subcommand, then the command's own
  FailureReport failure_report = FailureReport::StandardError;
  // Bytes for the script's standard input; nothing means an empty one.
  std::optional<std::string> standard_input = std::nullopt;
  // Following standard error line by line, and a stop request (see ChildWatch); a line the watch
  // does not keep is left out of the failure text too.
  ChildWatch watch = {};
};

// A path as an argument: its text, or empty text when it is not valid UTF-8 (starting then fails).
[[nodiscard]] std::string path_argument(const paths::fs::path& path);

// Standard output of a successful run, read as exactly one JSON document of the given record:
// invalid bytes replaced, white space trimmed at both ends, nothing allowed after the document.
// On success the record holds only its listed fields, in their order.
[[nodiscard]] Outcome read_record(std::string_view stdout_bytes, const records::Schema& schema);

// Starts the interpreter with the script and its arguments, waits for it and reads its record.
[[nodiscard]] Outcome run_for_record(const ScriptInvocation& invocation, const records::Schema& schema);

// The same for a script in the backend folder, reporting failures with standard error only.
[[nodiscard]] Outcome run_backend_script(const std::string& script_name, std::vector<std::string> arguments,
                                         const records::Schema& schema,
                                         std::optional<std::string> standard_input = std::nullopt);

}  // namespace quillora::scripts
