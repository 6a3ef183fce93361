#pragma once

namespace tovrika::platform {

// The user permissions the suite relies on.
class Permissions {
public:
    virtual ~Permissions() = default;
    // With `prompt`, an untrusted process asks the user once (the answer arrives later).
    virtual bool isAccessibilityTrusted(bool prompt = false) = 0;
    // Screen capture already permitted, without prompting.
    virtual bool screenCapturePreflight() = 0;
    virtual void requestScreenCapture() = 0;
    virtual bool microphoneAuthorized() = 0;
};

} // namespace tovrika::platform
