// Commands that protect secret settings (provider keys) for storage in the user interface's own
// settings store: `encrypt_string` and `decrypt_string`.

#include "secrets/secret_commands.hpp"
#include "secrets/protected_text.hpp"
#include "secrets/secret_key_store.hpp"
#include "text/utf8_text.hpp"

namespace quillora {
namespace {

Outcome encrypt_string(const Json& args, const CommandContext& context) {
  const auto data = args.at("data").get<std::string>();
  secret_store::KeyLookup lookup = secret_store::fetch_or_create_key(context.app_identifier);
  if (!lookup) return lookup.fault();
  return Outcome::success(protection::seal(data, **lookup));
}

// The current form when it opens under this user's key, otherwise the plain form. A store that
// cannot be reached leaves only the plain form readable.
Outcome decrypt_string(const Json& args, const CommandContext& context) {
  const auto encrypted = args.at("encrypted").get<std::string>();
  std::optional<std::string> bytes;
  if (protection::looks_sealed(encrypted)) {
    secret_store::KeyLookup lookup = secret_store::fetch_existing_key(context.app_identifier);
    if (lookup && *lookup) bytes = protection::open(encrypted, **lookup);
  }
  if (!bytes) {
    auto plain = protection::decode_plain(encrypted);
    if (!plain) return Outcome::failure("decrypt error: " + plain.error());
    bytes = std::move(plain).value();
  }
  if (auto invalid = utf8::first_invalid_byte(*bytes)) {
    return Outcome::failure("utf8 error: invalid utf-8 sequence at byte " + std::to_string(*invalid));
  }
  return Outcome::success(std::move(*bytes));
}

}  // namespace

void register_secret_commands(CommandRegistry& registry) {
  registry.add({"encrypt_string", {{"data", ArgType::String}}, RunMode::Inline, encrypt_string});
  registry.add({"decrypt_string", {{"encrypted", ArgType::String}}, RunMode::Inline, decrypt_string});
}

}  // namespace quillora
