#pragma once
// The per-user protection key, kept in the platform's secret store (the login keyring, through
// libsecret) and never in a file. Calls block while the store answers.

#include "secrets/protected_text.hpp"

#include <memory>
#include <string>

namespace quillora::secret_store {

// The key, or null when the store holds none; fails when the store could not be used.
using KeyLookup = Result<std::unique_ptr<protection::SecretKey>>;

// The key of the application `identifier` ("com.quillora.app"), creating and storing a new random
// one when there is none.
[[nodiscard]] KeyLookup fetch_or_create_key(const std::string& identifier);

// The stored key if there is one; never creates a key.
[[nodiscard]] KeyLookup fetch_existing_key(const std::string& identifier);

}  // namespace quillora::secret_store
