// A window of the tests' own with a text field and a button: prints "text:" and the field's text
// after each change; a line "focus text" or "focus button" on its input moves the keyboard focus.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Tovrika focus"));
    auto* edit = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(button);
    window.resize(400, 120);
    QObject::connect(edit, &QLineEdit::textChanged, [](const QString& text) {
        std::printf("text:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    auto focus = [&](const QByteArray& which) {
        QWidget* target = which == "button" ? static_cast<QWidget*>(button) : edit;
        window.activateWindow();
        target->clearFocus();
        target->setFocus(Qt::OtherFocusReason);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[128] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        const QByteArray command = QByteArray(line, int(n)).trimmed();
        if (command.startsWith("focus ")) focus(command.mid(6));
    });
    window.show();
    focus(argc > 2 ? QByteArray(argv[2]) : QByteArray("text"));
    std::printf("ready:%llx\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    return app.exec();
}
