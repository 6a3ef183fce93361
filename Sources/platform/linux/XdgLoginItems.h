#pragma once
#include "platform/LoginItems.h"

namespace tovrika::platform::linux_backend {

// The login item as an XDG autostart entry: <config>/autostart/<identifier>.desktop.
class XdgLoginItems : public LoginItems {
public:
    XdgLoginItems(QString identifier, QString name, QString executablePath);
    Status status() const override;
    QString registerMainApp() override;
    QString unregisterMainApp() override;

    QString entryPath() const;

private:
    QString identifier_, name_, executable_;
};

// One argument of a desktop entry's Exec key: quoted, with the characters the format reserves
// escaped, so any path (blanks, quotes, "$", "%") reaches the program as one argument.
QString desktopEntryExecArgument(const QString& argument);

} // namespace tovrika::platform::linux_backend
