#pragma once
// The desktop's light or dark appearance and its accent colour.
#include "platform/NotificationCenter.h"

#include <QColor>
#include <functional>

namespace tovrika::platform {

class Appearance {
public:
    using Handler = std::function<void()>;
    virtual ~Appearance() = default;

    virtual bool isDark() const = 0;
    virtual QColor accentColor() const = 0;
    // Called after either changes.
    virtual ObserverToken addObserver(Handler handler) = 0;
    virtual void removeObserver(ObserverToken token) = 0;
};

} // namespace tovrika::platform
