// Language models through "ai_provider.py": `ai_complete` and `list_ollama_models`. The script
// talks to the provider; the host passes names, keys and endpoints through unread. The API key
// goes on the script's standard input, never on its command line.

#include "ai_provider/ai_provider_commands.hpp"
#include "ai_provider/decimal_text.hpp"
#include "process/script_command.hpp"

namespace quillora {
namespace {

constexpr const char* kScript = "ai_provider.py";
constexpr double kDefaultTemperature = 0.3;
constexpr const char* kDefaultOllamaUrl = "http://localhost:11434";

const records::Schema& complete_result_schema() {
  static const auto schema = records::record("AICompleteResult", {{"response", records::string_type()}});
  return *schema;
}

const records::Schema& ollama_models_schema() {
  static const auto schema =
      records::record("OllamaModelsResult", {{"models", records::array_of(records::string_type())}});
  return *schema;
}

// Script arguments: the prompt before the provider, then model, base URL and system prompt (each
// "null" when absent), then the temperature. Standard input: {"api_key": key or null}.
Outcome ai_complete(const Json& args, const CommandContext&) {
  const scripts::JsonText secrets = scripts::secret_input(args, {{"api_key", "apiKey"}});
  if (!secrets) return secrets.fault();
  const double temperature = optional_number(args, "temperature").value_or(kDefaultTemperature);
  return scripts::answer_field(
      kScript,
      {"complete", args.at("prompt").get<std::string>(), args.at("provider").get<std::string>(),
       scripts::text_or_absent(args, "model"), scripts::text_or_absent(args, "baseUrl"),
       scripts::text_or_absent(args, "systemPrompt"), ai_provider::plain_decimal(temperature)},
      complete_result_schema(), "response", *secrets);
}

Outcome list_ollama_models(const Json& args, const CommandContext&) {
  return scripts::answer_field(kScript,
                               {"list_ollama_models", optional_string(args, "baseUrl").value_or(kDefaultOllamaUrl)},
                               ollama_models_schema(), "models");
}

}  // namespace

void register_ai_provider_commands(CommandRegistry& registry) {
  registry.add({"ai_complete",
                {{"prompt", ArgType::String},
                 {"provider", ArgType::String},
                 {"model", ArgType::String, true},
                 {"apiKey", ArgType::String, true},
                 {"baseUrl", ArgType::String, true},
                 {"systemPrompt", ArgType::String, true},
                 {"temperature", ArgType::Number, true}},
                RunMode::Pool,
                ai_complete});
  registry.add({"list_ollama_models", {{"baseUrl", ArgType::String, true}}, RunMode::Pool, list_ollama_models});
}

}  // namespace quillora
