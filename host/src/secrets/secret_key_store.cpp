/*
 * Fetches the protection key from the keyring through libsecret and makes one when none is found.
 * A lookup ends in one of three ways: a failure, a success holding null, or a key. Creation goes
 * on only from null, and only after a second search finds no locked item; the new key is handed
 * out once it has been stored.
 */
#include "secrets/secret_key_store.hpp"

#include <libsecret/secret.h>

#include <cstring>

namespace quillora::secret_store {
namespace {

// The schema name and the "application" attribute are what stored keys are found by, so changing
// either would leave existing keys unfound. The entry with a null name ends the attribute list.
const SecretSchema* key_schema() {
  static const SecretSchema schema = {
      "com.quillora.app.ProtectionKey",
      SECRET_SCHEMA_NONE,
      {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

constexpr const char* kKeyLabel = "Quillora protection key";
constexpr const char* kUnavailable = "Secret store unavailable: ";

std::string message_of(const GError* error) { return error != nullptr ? error->message : "unknown error"; }

KeyLookup failure(std::string text) { return KeyLookup::failure(std::move(text)); }

KeyLookup lookup(const std::string& identifier) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(SecretValue) value =
      secret_password_lookup_binary_sync(key_schema(), nullptr, &error, "application", identifier.c_str(), nullptr);
  // The lookup returns null both on failure and when nothing matches, so the error has to be
  // tested first.
  if (error != nullptr) return failure(kUnavailable + message_of(error));
  // A success without a key, which fetch_or_create_key takes as leave to create one.
  if (value == nullptr) return nullptr;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  // The copy below fills a fixed array of 32 bytes, so any other length is refused before it.
  if (length != protection::kKeyBytes) return failure("Secret store error: the stored protection key is damaged");
  auto key = std::make_unique<protection::SecretKey>();
  std::memcpy(key->bytes(), bytes, length);
  return key;
}

// Whether the store holds a key that it would not hand out (a locked keyring): a new key must
// not replace it, or every text protected with it would be lost.
KeyLookup ensure_no_hidden_key(const std::string& identifier) {
  g_autoptr(GError) error = nullptr;
  // Without SECRET_SEARCH_UNLOCK, locked items are listed as they are, so an item that the lookup
  // could not read still shows up here.
  g_autolist(GObject) items = secret_password_search_sync(key_schema(), SECRET_SEARCH_ALL, nullptr, &error,
                                                          "application", identifier.c_str(), nullptr);
  const bool found = items != nullptr;
  if (error != nullptr) return failure(kUnavailable + message_of(error));
  if (found) return failure("Secret store error: the protection key is locked in the keyring");
  return nullptr;
}

}  // namespace

// The cipher library is initialised before the store is asked, so whoever gets a key from here or
// from fetch_or_create_key can use it at once.
KeyLookup fetch_existing_key(const std::string& identifier) {
  if (!protection::crypto_ready()) return failure("Secret store error: the cipher library cannot be used");
  return lookup(identifier);
}

KeyLookup fetch_or_create_key(const std::string& identifier) {
  KeyLookup existing = fetch_existing_key(identifier);
  // Failures and found keys both return here. The order matters: the result may be dereferenced
  // only once it is known to be no failure.
  if (!existing || *existing) return existing;
  if (KeyLookup hidden = ensure_no_hidden_key(identifier); !hidden) return hidden;

  auto key = std::make_unique<protection::SecretKey>();
  protection::generate_key(*key);
  // The secret value copies the bytes into memory that libsecret wipes when it is freed.
  g_autoptr(SecretValue) value =
      secret_value_new(reinterpret_cast<const gchar*>(key->bytes()), protection::kKeyBytes, "application/octet-stream");
  g_autoptr(GError) error = nullptr;
  const gboolean stored =
      secret_password_store_binary_sync(key_schema(), SECRET_COLLECTION_DEFAULT, kKeyLabel, value, nullptr, &error,
                                        "application", identifier.c_str(), nullptr);
  // A key that was not saved is never returned, since texts sealed with it could not be opened
  // once this copy is gone.
  if (!stored) return failure("Secret store error: the protection key could not be saved: " + message_of(error));
  return key;
}

}  // namespace quillora::secret_store
