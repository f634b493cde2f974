/*
 * Builds the schema of a transcript from the inside out: words, then segments that hold words,
 * then the result that holds both lists. One word list type serves the result and its segments, so
 * a change to a word's fields reaches both places.
 */
#include "transcription/transcript_records.hpp"

namespace quillora::transcription {

using records::Field;

records::SchemaPtr transcription_result_schema(Speakers speakers) {
  std::vector<Field> word_fields = {{"word", records::string_type()},
                                    {"start", records::float_type()},
                                    {"end", records::float_type()},
                                    {"confidence", records::float_type()}};
  // Added last, so the other fields keep their order with or without speakers; `true` marks the
  // field as one that may be left out.
  if (speakers == Speakers::Optional) word_fields.push_back({"speaker", records::string_type(), true});
  const auto words = records::array_of(records::record("Word", std::move(word_fields)));

  std::vector<Field> segment_fields = {{"id", records::u64_type()},
                                       {"start", records::float_type()},
                                       {"end", records::float_type()},
                                       {"text", records::string_type()},
                                       {"words", words}};
  if (speakers == Speakers::Optional) segment_fields.push_back({"speaker", records::string_type(), true});
  const auto segments = records::array_of(records::record("Segment", std::move(segment_fields)));

  return records::record("TranscriptionResult",
                         {{"words", words}, {"segments", segments}, {"language", records::string_type()}});
}

}  // namespace quillora::transcription
