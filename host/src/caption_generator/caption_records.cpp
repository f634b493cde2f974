/*
 * Builds the shapes that caption arguments are checked against. The functions keep their shape in
 * a local static, which C++ initialises once on first use even when threads race, so the returned
 * references stay valid until the program exits.
 */
#include "caption_generator/caption_records.hpp"

namespace quillora::captions {

const records::Schema& caption_words_schema() {
  // The trailing `true` lets `speaker` be absent or null. Without `end`, the third word fails as
  // "missing field `end` at [2]".
  static const auto schema =
      records::array_of(records::record("CaptionWord", {{"word", records::string_type()},
                                                        {"start", records::float_type()},
                                                        {"end", records::float_type()},
                                                        {"confidence", records::float_type()},
                                                        {"speaker", records::string_type(), true}}));
  return *schema;
}

const records::Schema& deleted_indices_schema() {
  static const auto schema = records::array_of(records::u64_type());
  return *schema;
}

const records::Schema& caption_style_schema() {
  static const auto schema = records::record("CaptionStyle", {{"font_name", records::string_type(), true},
                                                              {"font_size", records::u32_type(), true},
                                                              {"font_color", records::string_type(), true},
                                                              {"bold", records::boolean_type(), true}});
  return *schema;
}

}  // namespace quillora::captions
