// A plain text window for the keyboard tests: prints "text:" and its whole text after each change,
// and "key:" with the Qt key and modifiers of each key press it receives. A line "clear" on its
// standard input empties it. Arguments: the title, and "lines" for a window of several lines whose
// line breaks print as "⏎", so that where a Return landed shows in the text.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

class KeyLog : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            std::printf("key:%d:%d\n", key->key(), int(key->modifiers()));
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

void printText(QString text) {
    text.replace('\n', QString::fromUtf8("⏎"));
    std::printf("text:%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool lines = argc > 2 && QByteArray(argv[2]) == "lines";
    QLineEdit line;
    QPlainTextEdit page;
    QWidget& edit = lines ? static_cast<QWidget&>(page) : line;
    edit.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Tovrika text"));
    edit.resize(400, lines ? 200 : 40);
    KeyLog log;
    edit.installEventFilter(&log);
    QObject::connect(&line, &QLineEdit::textChanged, printText);
    QObject::connect(&page, &QPlainTextEdit::textChanged, [&] { printText(page.toPlainText()); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) return input.setEnabled(false);
        pending.append(chunk, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            if (pending.left(end) == "clear") {
                line.clear();
                page.clear();
                // Said even when it was empty, so that the test knows the keys it types next land
                // after the clearing.
                std::printf("cleared\n");
                std::fflush(stdout);
            }
    });
    edit.show();
    edit.activateWindow();
    return app.exec();
}
