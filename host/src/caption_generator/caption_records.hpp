#pragma once
// Shapes of the caption commands' record arguments, in the field order passed to the script.

#include "commands/json_records.hpp"

namespace quillora::captions {

// A caption word: `word`, `start`, `end`, `confidence`, and an optional `speaker`.
[[nodiscard]] const records::Schema& caption_words_schema();
// Word positions left out of the captions.
[[nodiscard]] const records::Schema& deleted_indices_schema();
// `CaptionStyle`: `font_name`, `font_size`, `font_color`, `bold`, each optional.
[[nodiscard]] const records::Schema& caption_style_schema();

}  // namespace quillora::captions
