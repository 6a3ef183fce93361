#include "app/WebContent.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <cstdio>

// Qt's own hook for the context every GL context shares with; the web engine reads it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace tovrika {

namespace {

// What the engine would set up at start had the executable linked it: one context all GL
// contexts share, so its views can hand their frames to the window. No GL window exists before
// this, so making it now is as good as at start.
void shareGlContexts() {
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

QString WebContent::pluginPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../PlugIns/libtovrika_web.so");
}

WebContent* WebContentLoader::get() {
    if (tried_) return content_;
    tried_ = true;
    shareGlContexts();
    QPluginLoader loader(WebContent::pluginPath());
    // Every symbol now: a missing one must fail here, not in the middle of a page.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    content_ = qobject_cast<WebContent*>(loader.instance());
    if (!content_) std::fprintf(stderr, "Cannot load the web views: %s\n", qPrintable(loader.errorString()));
    return content_;
}

} // namespace tovrika
