// A Status or Result asked for what it does not hold ends the program, naming the misuse, in
// every build (the scripts build with assertions off).
#include "platform/status.h"

#include <gtest/gtest.h>

#include <string>

namespace mi {
namespace {

TEST(StatusDeathTest, AskedForWhatItDoesNotHoldEndsTheProgram) {
  const Error error = MakeError(ErrorKind::kNotFound, "read the file", "a.txt", "gone");
  EXPECT_DEATH((void)Status::Ok().error(), "internal error: asked for the error of a Status that succeeded");
  EXPECT_DEATH((void)Result<int>(error).value(), "internal error: asked for the value of a Result that failed");
  EXPECT_DEATH((void)Result<int>(7).error(), "internal error: asked for the error of a Result that succeeded");
  // A Result made from a Status holds that status's error; made from a success, it is a misuse.
  EXPECT_DEATH((void)Result<int>(Status::Ok()), "internal error");
}

TEST(StatusTest, HoldsWhatItWasGiven) {
  const Result<std::string> failed(MakeError(ErrorKind::kReadOnly, "delete the file", "p.rtf", "read-only"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, ErrorKind::kReadOnly);
  EXPECT_EQ(failed.status().error().Message(), "Could not delete the file \"p.rtf\": read-only.");
  EXPECT_EQ(failed.value_or("fallback"), "fallback");
  const Result<std::string> done(std::string("text"));
  EXPECT_TRUE(done.status().ok());
  EXPECT_EQ(done.value(), "text");
}

}  // namespace
}  // namespace mi
