// The one policy-level table that the lock-down and the policy dialog both read.
#include "domain/policylevels.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(PolicyLevels, EveryLevelHasItsText)
{
    // Ordered by level: the text of a level is at index level - lowestPolicyLevel, so the lowest
    // level has index 0. The count check below keeps the loop inside this array.
    const char* const descriptions[] = {
        "All system policy disabled.",
        "Desktop disabled.",
        "Taskbar, System shortcut keys disabled.",
        "Taskmanager disabled.",
        "Desktop, System shortcut keys disabled.",
        "Desktop, Taskmanager disabled.",
        "Taskbar, System shortcut keys, Taskmanager disabled.",
        "Desktop, Taskbar, System shortcut keys, Taskmanager disabled.",
    };
    ASSERT_EQ(highestPolicyLevel - lowestPolicyLevel + 1, int(std::size(descriptions)));
    for (int level = lowestPolicyLevel; level <= highestPolicyLevel; ++level) {
        const PolicyLevel* entry = policyLevel(level);
        ASSERT_NE(entry, nullptr) << "level " << level;
        EXPECT_STREQ(entry->description, descriptions[level - lowestPolicyLevel]) << "level " << level;
    }
}

// What the dialog tells the administrator must be what the lock-down does.
TEST(PolicyLevels, DescriptionNamesOnlyWhatTheLevelLocks)
{
    for (int level = lowestPolicyLevel; level <= highestPolicyLevel; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const PolicyLevel* entry = policyLevel(level);
        ASSERT_NE(entry, nullptr);
        const std::string text = entry->description;
        const auto names = [&](const char* part) { return text.find(part) != std::string::npos; };
        // A true flag means the part stays usable, so a part must be named exactly when its flag
        // is false.
        EXPECT_EQ(names("Desktop"), !entry->desktop);
        EXPECT_EQ(names("Taskmanager"), !entry->taskManager);
        // The shortcut keys are blocked exactly while the taskbar is locked.
        EXPECT_EQ(names("System shortcut keys"), !entry->taskbar);
        // Checked one way only: a text that names the taskbar must lock it, but a level may lock
        // it unnamed, as "Desktop, System shortcut keys disabled." does.
        if (names("Taskbar")) {
            EXPECT_FALSE(entry->taskbar);
        }
        EXPECT_EQ(names("All system policy disabled."), entry->taskbar && entry->desktop && entry->taskManager);
    }
}

TEST(PolicyLevels, AnythingOutsideOneToEightHasNoEntry)
{
    // Covers both neighbours of the range, 0 and 9, and both ends of int. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int.
    for (int level : {0, -1, 9, 100, -2147483647 - 1, 2147483647})
        EXPECT_EQ(policyLevel(level), nullptr) << level;
}

}
