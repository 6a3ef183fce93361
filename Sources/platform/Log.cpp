#include "platform/Log.h"
#include "platform/Services.h"

#include <cstdio>

namespace tovrika::platform {

void log(const QString& line) {
    if (auto* l = services().find<Log>()) {
        l->write(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

} // namespace tovrika::platform
