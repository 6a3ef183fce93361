// GIO's headers use Qt's keyword names as field names, so they come first.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/linux/GioFolderIcons.h"

#include <QFile>

namespace tovrika::platform::linux_backend {

namespace {

struct FileRef {
    explicit FileRef(const QString& path) : file(g_file_new_for_path(QFile::encodeName(path).constData())) {}
    ~FileRef() { g_object_unref(file); }
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;
    GFile* file;
};

QString takeMessage(GError* error) {
    if (!error) return QStringLiteral("unknown error");
    QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

} // namespace

std::optional<QString> GioFolderIcons::customIcon(const QString& folder) const {
    FileRef f(folder);
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info(f.file, attribute, G_FILE_QUERY_INFO_NONE, nullptr, &error);
    if (!info) {
        takeMessage(error);
        return std::nullopt;
    }
    std::optional<QString> result;
    if (const char* value = g_file_info_get_attribute_string(info, attribute); value && *value)
        result = QString::fromUtf8(value);
    g_object_unref(info);
    return result;
}

bool GioFolderIcons::setCustomIcon(const QString& folder, const QString& iconUri, QString* error) {
    FileRef f(folder);
    GError* failure = nullptr;
    const QByteArray value = iconUri.toUtf8();
    const bool ok = g_file_set_attribute_string(f.file, attribute, value.constData(), G_FILE_QUERY_INFO_NONE,
                                                nullptr, &failure);
    if (!ok) {
        const QString message = takeMessage(failure);
        if (error) *error = message;
    }
    return ok;
}

bool GioFolderIcons::clearCustomIcon(const QString& folder) {
    FileRef f(folder);
    GError* failure = nullptr;
    // An attribute of the invalid type unsets it.
    const bool ok = g_file_set_attribute(f.file, attribute, G_FILE_ATTRIBUTE_TYPE_INVALID, nullptr,
                                         G_FILE_QUERY_INFO_NONE, nullptr, &failure);
    if (!ok) takeMessage(failure);
    return ok;
}

} // namespace tovrika::platform::linux_backend
