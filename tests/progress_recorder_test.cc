#include "app/progress_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doubles/recording_ui.h"

namespace mi {
namespace {

// Frames of two steps recorded and shown again: where some were let go, a line after each
// step's first says which share is shown, once; the lines shown are that share, in order.
TEST(ProgressRecorder, LinesLetGoAreCountedWhereTheyWere) {
  struct Case {
    const char* name;
    size_t first_step, second_step;  // frames of each
    bool sampled;
  } const cases[] = {
      {"few enough to keep every frame", 1000, 10, false},
      {"so many that most are let go", 150000, 70000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressRecorder recorder;
    for (size_t i = 0; i < c.first_step + c.second_step; ++i) {
      recorder.SetHeading(i < c.first_step ? "Renumbering current files" : "Renumbering new files");
      recorder.SetDetail("file " + std::to_string(i));
      recorder.Repaint();
    }
    testing::RecordingUi ui;
    recorder.ReplayUntil(recorder.size(), ui);
    const std::string kSaying = "(of the many lines of this step, 1 in ";
    size_t shown = 0, stride = 1;
    std::vector<std::string> said_in;  // the step of each line saying so
    std::string previous_heading;
    for (const auto& [heading, detail] : ui.repaints) {
      if (detail.rfind(kSaying, 0) == 0) {
        said_in.push_back(heading);
        EXPECT_EQ(heading, previous_heading) << "the line belongs to the step whose lines were let go";
        stride = std::stoul(detail.substr(kSaying.size()));
        continue;
      }
      if (heading != previous_heading) {
        EXPECT_EQ(detail, "file " + std::to_string(heading == "Renumbering current files" ? 0 : c.first_step));
      }
      previous_heading = heading;
      ++shown;
    }
    if (c.sampled) {
      EXPECT_EQ(said_in, (std::vector<std::string>{"Renumbering current files", "Renumbering new files"}));
      EXPECT_GT(stride, 1u);
    } else {
      EXPECT_TRUE(said_in.empty());
    }
    // One in `stride` shown, and each step's first.
    const size_t frames = c.first_step + c.second_step;
    EXPECT_LE(shown, frames / stride + 2);
    EXPECT_GE(shown + 2, frames / stride);
  }
}

}  // namespace
}  // namespace mi
