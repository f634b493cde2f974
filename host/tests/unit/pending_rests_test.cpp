#include "bridge/pending_rests.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using quillora::bridge::PendingRests;
using quillora::bridge::TransferAnswer;

TransferAnswer rest(std::string body) { return {200, std::move(body)}; }

TEST(PendingRests, AnswersThePageWhicheverComesFirstTheRestOrItsRequest) {
  PendingRests<std::string> rests;
  // The rest is read first: kept, then taken by the page's request.
  const unsigned early = rests.open();
  EXPECT_FALSE(rests.ready(early, rest("segments of the first")).has_value());
  const auto taken = rests.ask(std::to_string(early), "first request");
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->body, "segments of the first");

  // The page asks first: its request waits, then gets the rest.
  const unsigned late = rests.open();
  EXPECT_FALSE(rests.ask(std::to_string(late), "second request").has_value());
  const auto reply = rests.ready(late, rest("segments of the second"));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->first, "second request");
  EXPECT_EQ(reply->second.body, "segments of the second");
  EXPECT_EQ(rests.size(), 0u) << "both reads are over";
}

TEST(PendingRests, RefusesUnknownReadsAndASecondRequest) {
  PendingRests<std::string> rests;
  const unsigned id = rests.open();
  EXPECT_FALSE(rests.ask(std::to_string(id), "first").has_value());
  const auto twice = rests.ask(std::to_string(id), "second");
  ASSERT_TRUE(twice.has_value());
  EXPECT_EQ(twice->status, 409);
  EXPECT_EQ(twice->body, "The rest of the project read " + std::to_string(id) + " is asked for already");

  for (const std::string read : {"99", "", "1x", "-1"}) {
    const auto unknown = rests.ask(read, "request");
    ASSERT_TRUE(unknown.has_value()) << read;
    EXPECT_EQ(unknown->status, 404) << read;
    EXPECT_EQ(unknown->body, "No such project read: " + read);
  }

  // A rest kept too long, or a read that sent no words, is forgotten: asking then finds nothing.
  const unsigned kept = rests.open();
  rests.ready(kept, rest("segments"));
  rests.forget(kept);
  EXPECT_EQ(rests.ask(std::to_string(kept), "late request")->status, 404);
  EXPECT_FALSE(rests.ready(kept, rest("again")).has_value());
}

}  // namespace
