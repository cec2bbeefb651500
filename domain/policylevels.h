#pragma once

/// One lock-down level: what stays switched on (true) and what the policy dialog says of it.
struct PolicyLevel
{
    bool taskbar;      // off: hidden, disabled, and the system shortcut keys blocked
    bool desktop;
    bool taskManager;  // off: hidden and disabled
    const char* description;
};

inline constexpr int lowestPolicyLevel = 1;
inline constexpr int highestPolicyLevel = 8;

/// The entry of a stored level 1 to 8; nullptr for anything else, which locks and describes nothing.
const PolicyLevel* policyLevel(int level);
