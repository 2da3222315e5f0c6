#include "app/progress_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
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


// A module list of tens of thousands of small records: each record's steps make more firsts of
// steps than the room holds. What is kept stays within the room whatever the number painted
// (the stride once doubled until it wrapped to 0 and the next frame divided by it), and what is
// shown again says once that one line in so many is shown, then that share, in order.
TEST(ProgressRecorder, SoManyStepsThatTheirFirstsAreSampledToo) {
  struct Case {
    const char* name;
    size_t frames, per_step;  // frames painted, and frames of each step
  } const cases[] = {
      {"steps of three frames", 600000, 3},
      {"a step of one frame each", 400000, 1},
      {"just more firsts of steps than the room holds", ProgressRecorder::kKept + 200, 1},
  };
  const char* const kHeadings[] = {"Renumbering current files", "Renumbering new files", "Coping new files"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressRecorder recorder;
    size_t most_kept = 0;
    for (size_t i = 0; i < c.frames; ++i) {
      recorder.SetHeading(kHeadings[(i / c.per_step) % 3]);
      recorder.SetDetail("file " + std::to_string(i));
      recorder.Repaint();
      most_kept = std::max(most_kept, recorder.kept());
    }
    EXPECT_LE(most_kept, ProgressRecorder::kKept);
    ASSERT_EQ(recorder.size(), c.frames);
    testing::RecordingUi ui;
    recorder.ReplayUntil(recorder.size(), ui);
    ASSERT_FALSE(ui.repaints.empty());
    const std::string kSaying = "(of the many steps and their lines, 1 line in ";
    ASSERT_EQ(ui.repaints[0].second.rfind(kSaying, 0), 0u) << ui.repaints[0].second;
    const size_t stride = std::stoul(ui.repaints[0].second.substr(kSaying.size()));
    EXPECT_GT(stride, 1u);
    // Then each line shown is a frame on the stride (the first frame too), with its own heading,
    // in the order painted; no other line says anything was let go.
    long previous = -1;
    for (size_t i = 1; i < ui.repaints.size(); ++i) {
      const auto& [heading, detail] = ui.repaints[i];
      ASSERT_EQ(detail.rfind("file ", 0), 0u) << detail;
      const long frame = std::stol(detail.substr(5));
      EXPECT_GT(frame, previous);
      EXPECT_EQ(frame % static_cast<long>(stride), 0) << frame;
      EXPECT_EQ(heading, kHeadings[(static_cast<size_t>(frame) / c.per_step) % 3]) << frame;
      previous = frame;
    }
    const size_t shown = ui.repaints.size() - 1;
    EXPECT_LE(shown, ProgressRecorder::kKept);
    EXPECT_EQ(shown, (c.frames + stride - 1) / stride);
  }
}

}  // namespace
}  // namespace mi
