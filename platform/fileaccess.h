#pragma once

#include <string>

namespace platform {

/// Zero when this process's user may write the file, or make files in the folder; otherwise the reason as
/// an errno value (ENOENT when nothing is there). On Windows this reads the ACL, which the C runtime's
/// access() ignores: it only knows the read-only flag, and a folder's means nothing.
int writeRefusal(const std::string& name);

}
