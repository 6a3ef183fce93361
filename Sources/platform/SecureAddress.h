#pragma once
#include <QUrl>

namespace tovrika::platform {

// Addresses the suite downloads programs, models or their checksums from must use https: over
// plain http anyone on the path could hand over both a file and its checksum. Tests that serve
// plain http on the loopback interface set TOVRIKA_TEST_LOOPBACK_HTTP=1; that lets http through
// for 127.0.0.1, ::1 and localhost only, never for another host.
struct SecureAddress {
    SecureAddress() = delete;
    static constexpr const char* loopbackHttpVariable = "TOVRIKA_TEST_LOOPBACK_HTTP";
    static bool isAllowed(const QUrl& url);
};

} // namespace tovrika::platform
