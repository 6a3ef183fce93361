#pragma once
// The other system's "defaults" command-line tool, answered from a Defaults store: "read",
// "write" (-string, -bool, -int, -float) and "delete" of one key, printing and failing the way
// the tool does. Lets the preference changes of other programs run end to end in tests.
#include "platform/Defaults.h"
#include "platform/sim/SimServices.h"

#include <memory>

namespace tovrika::platform::sim {

void answerDefaultsTool(SimProcesses& processes, std::shared_ptr<Defaults> store);

// How the tool prints a stored value: Booleans as 1 or 0, numbers in shortest decimal form.
QString defaultsToolText(const QVariant& value);

} // namespace tovrika::platform::sim
