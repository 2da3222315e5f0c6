// A rename list put in an order that the renames can be made in, one after the other.
#include "app/transaction/plan.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace mi {
namespace {

TEST(OrderRenames, EachRenameFindsItsNameFree) {
  // The same names in another folder are other files.
  const RenameList renames = {{"C:\\a\\p10", "C:\\a\\p13"}, {"C:\\a\\p11", "C:\\a\\p14"},
                              {"C:\\a\\p13", "C:\\a\\p16"}, {"C:\\a\\p14", "C:\\a\\p17"},
                              {"C:\\b\\p16", "C:\\b\\p10"}, {"x", "y"}};
  auto ordered = OrderRenames(renames);
  ASSERT_TRUE(ordered.ok());
  ASSERT_EQ(ordered.value().size(), renames.size());
  std::set<std::string> taken = {"C:\\a\\p10", "C:\\a\\p11", "C:\\a\\p13", "C:\\a\\p14", "C:\\b\\p16", "x"};
  std::set<std::string> moved;
  for (size_t i = 0; i < ordered.value().size(); ++i) {
    const std::string from = ordered.value().From(i), to = ordered.value().To(i);
    EXPECT_EQ(taken.count(to), 0u) << from << " -> " << to;
    taken.erase(from);
    taken.insert(to);
    moved.insert(from + " -> " + to);
  }
  EXPECT_EQ(moved.size(), renames.size());
  EXPECT_EQ(moved.count("C:\\b\\p16 -> C:\\b\\p10"), 1u);
  auto cycle = OrderRenames({{"a", "b"}, {"b", "a"}});
  EXPECT_FALSE(cycle.ok());
  EXPECT_TRUE(OrderRenames({{"C:\\a\\p1", "C:\\a\\p2"}, {"C:\\b\\p2", "C:\\b\\p1"}}).ok());
}

}  // namespace
}  // namespace mi
