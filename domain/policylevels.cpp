#include "domain/policylevels.h"

const PolicyLevel* policyLevel(int level)
{
    // The lock-down and the policy dialog both read this one table, so they cannot disagree.
    static const PolicyLevel levels[highestPolicyLevel] = {
        //  taskbar desktop taskManager
        {true, true, true, "All system policy disabled."},
        {true, false, true, "Desktop disabled."},
        {false, true, true, "Taskbar, System shortcut keys disabled."},
        {true, true, false, "Taskmanager disabled."},
        {false, false, true, "Desktop, System shortcut keys disabled."},
        {true, false, false, "Desktop, Taskmanager disabled."},
        {false, true, false, "Taskbar, System shortcut keys, Taskmanager disabled."},
        {false, false, false, "Desktop, Taskbar, System shortcut keys, Taskmanager disabled."},
    };
    if (level < lowestPolicyLevel || level > highestPolicyLevel)
        return nullptr;
    return &levels[level - lowestPolicyLevel];
}
