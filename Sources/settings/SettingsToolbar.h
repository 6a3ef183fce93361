#pragma once
// The full suite's toolbar of quick toggles above the settings pages; each button's icon is tinted
// with the accent colour while its flag is on.
#include <QHash>
#include <QObject>
#include <QString>
#include <vector>

class QMainWindow;
class QToolButton;

namespace tovrika {

class AppSettingsHost;
class Settings;

class SettingsToolbar : public QObject {
public:
    struct Toggle {
        const char* key;
        const char* symbol;
        const char* tooltip;
    };
    static const std::vector<Toggle>& spec();

    SettingsToolbar(Settings& settings, AppSettingsHost& host) : settings_(settings), host_(host) {}

    void addTo(QMainWindow* window);
    void toggle(const QString& key);
    void updateTints();
    QToolButton* button(const QString& key) const { return buttons_.value(key); }
    // The colour the button of `key` is tinted with now.
    QString tint(const QString& key) const { return tints_.value(key); }

private:
    Settings& settings_;
    AppSettingsHost& host_;
    QHash<QString, QToolButton*> buttons_;
    QHash<QString, QString> tints_;
};

} // namespace tovrika
