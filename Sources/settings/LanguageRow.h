#pragma once
// The General page's language popup: choosing another language stores it and restarts the app.
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace tovrika {

class AppSettingsHost;
class Settings;

class LanguageRow : public QObject {
public:
    struct Language {
        const char* code;
        const char* title; // the native name; the first row's title is localized
    };
    static const std::vector<Language>& languages();

    LanguageRow(Settings& settings, AppSettingsHost& host) : settings_(settings), host_(host) {}

    QWidget* make();
    void languageChanged(int index);
    QComboBox* popup() const { return popup_; }

private:
    Settings& settings_;
    AppSettingsHost& host_;
    QPointer<QComboBox> popup_;
};

} // namespace tovrika
