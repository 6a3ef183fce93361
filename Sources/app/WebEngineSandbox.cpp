#include "app/WebEngineSandbox.h"

#include <QByteArray>
#include <QtGlobal>
#include <unistd.h>

namespace tovrika {

bool prepareWebEngineSandbox(bool superuser) {
    if (!superuser) return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    return true;
}

bool prepareWebEngineSandbox() {
    return prepareWebEngineSandbox(::geteuid() == 0);
}

} // namespace tovrika
