// The XML/JSON viewer and the matrix mode.
#include "calculator/tools/DocumentFormatter.h"
#include "calculator/tools/MatrixOperation.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/tools/ToolViews.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "platform/Pasteboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStringDecoder>
#include <QThreadPool>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace tovrika {

CalcTextArea::CalcTextArea(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(calcFont(12, QFont::Normal, true));
    document()->setDocumentMargin(6);
}

void CalcTextArea::paintEvent(QPaintEvent* event) {
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), calcEditorBackground(this));
    }
    QPlainTextEdit::paintEvent(event);
}

namespace {

QLabel* secondaryLabel(const QString& text, double points, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setFont(calcFont(points, weight));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// ---------------------------------------------------------------- viewer

// The viewer's editor: a paste that would make a line too long to lay out, or any paste into the
// shortened read-only view, goes through the session, which shows the text bounded.
class ViewerEditor : public CalcTextArea {
public:
    std::function<void(const QString&)> replaceAll;

protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (!replaceAll || !source->hasText()) return CalcTextArea::insertFromMimeData(source);
        const QString pasted = source->text();
        const QTextCursor cursor = textCursor();
        const QString all = toPlainText();
        const QString next = all.left(cursor.selectionStart()) + pasted + all.mid(cursor.selectionEnd());
        if (!DocumentFormatter::shown(pasted).shortened && !DocumentFormatter::shown(next).shortened)
            return CalcTextArea::insertFromMimeData(source);
        replaceAll(next);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // The shortened view is read-only; pasting there replaces the whole text.
        if (isReadOnly() && replaceAll && event->matches(QKeySequence::Paste)) {
            if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText())
                replaceAll(data->text());
            return;
        }
        CalcTextArea::keyPressEvent(event);
    }
};

} // namespace

struct ViewerOutcome {
    bool replace = false; // show `text` as the editor's text
    QString text;
    std::optional<QString> status; // nothing: the status stays as it was
};

ViewerSession::ViewerSession(CalcTextArea* input, QLabel* status, QWidget* parent)
    : QObject(parent), input_(input), status_(status) {}

QString ViewerSession::text() const {
    if (shortened_) return whole_;
    return input_ ? input_->toPlainText() : QString();
}

void ViewerSession::show(const QString& text) {
    if (!input_) return;
    DocumentFormatter::Shown shown = DocumentFormatter::shown(text);
    shortened_ = shown.shortened;
    whole_ = shortened_ ? text : QString();
    input_->setReadOnly(shortened_ || busy_);
    input_->setPlainText(shown.text);
}

void ViewerSession::transform(bool pretty) {
    if (busy_ || !input_) return;
    start([input = text(), pretty] {
        const DocumentTransform t = DocumentFormatter::transform(input, pretty);
        ViewerOutcome out;
        out.status = DocumentFormatter::status(t);
        if (t.kind != DocumentKind::none) {
            out.replace = true;
            out.text = t.text;
        }
        return out;
    });
}

void ViewerSession::open(const QString& path) {
    if (busy_ || !input_) return;
    start([path] {
        ViewerOutcome out;
        // Only a regular file has a size to go by: a pipe or a device would be read without end.
        const QFileInfo info(path);
        if (!info.isFile()) return out;
        // The text, its document and the result take many times the file's size: a larger file
        // is refused before it is read.
        if (info.size() > DocumentFormatter::maxOpenBytes) {
            out.status = DocumentFormatter::tooLargeStatus(info.fileName(), info.size());
            return out;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return out;
        const QByteArray bytes = file.read(DocumentFormatter::maxOpenBytes + 1);
        // Grown since: as large as it now is.
        if (bytes.size() > DocumentFormatter::maxOpenBytes) {
            out.status = DocumentFormatter::tooLargeStatus(info.fileName(),
                                                           std::max(file.size(), qint64(bytes.size())));
            return out;
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError()) return out;
        DocumentTransform t = DocumentFormatter::transform(text, true);
        out.status = DocumentFormatter::status(t);
        out.replace = true;
        out.text = t.kind != DocumentKind::none ? std::move(t.text) : text;
        return out;
    });
}

void ViewerSession::start(std::function<ViewerOutcome()> work) {
    busy_ = true;
    // Nothing typed meanwhile could survive the result.
    if (input_) input_->setReadOnly(true);
    const QString before = status_ ? status_->text() : QString();
    if (status_) status_->setText(QCoreApplication::translate("DocumentViewer", "Working…"));
    QPointer<ViewerSession> self(this);
    QThreadPool::globalInstance()->start([work = std::move(work), self, before]() mutable {
        auto out = std::make_shared<ViewerOutcome>(work());
        if (!out->status) out->status = before;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self = std::move(self), out] {
                if (self) self->finish(*out);
            },
            Qt::QueuedConnection);
    });
}

void ViewerSession::finish(const ViewerOutcome& outcome) {
    busy_ = false;
    if (outcome.replace) show(outcome.text);
    if (input_) input_->setReadOnly(shortened_);
    if (status_ && outcome.status) {
        QString line = *outcome.status;
        if (shortened_ && outcome.replace)
            line += QStringLiteral("  · ") +
                    QCoreApplication::translate(
                        "DocumentViewer", "long lines shortened here (read-only); Copy takes the whole text");
        status_->setText(line);
    }
    Q_EMIT finished();
}

void buildViewerBody(CalculatorWindowController& window, QWidget* body, ToolDialogs& dialogs,
                     platform::Pasteboard& pasteboard) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("viewerBody"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(6);

    auto* input = new ViewerEditor;
    input->setObjectName(QStringLiteral("viewerInput"));
    input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* status = secondaryLabel(DocumentFormatter::initialStatus(), 11);
    status->setObjectName(QStringLiteral("viewerStatus"));
    // A refusal with the cut view's note is longer than a narrow window.
    status->setWordWrap(true);
    QPointer<ViewerSession> session = new ViewerSession(input, status, column);
    session->setObjectName(QStringLiteral("viewerSession"));
    input->replaceAll = [session](const QString& text) {
        if (session && !session->busy()) session->show(text);
    };

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const auto button = [&](const char* name, const QString& title, std::function<void()> action) {
        auto* b = new QPushButton(title);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, column, std::move(action));
        buttons->addWidget(b);
    };
    button("viewerFormat", QCoreApplication::translate("DocumentViewer", "Format"), [session] {
        if (session) session->transform(true);
    });
    button("viewerMinify", QCoreApplication::translate("DocumentViewer", "Minify"), [session] {
        if (session) session->transform(false);
    });
    QPointer<CalculatorWindowController> self(&window);
    button(
        "viewerOpen", QCoreApplication::translate("DocumentViewer", "Open file…"), [self, &dialogs, session] {
            if (!self || !session || session->busy()) return;
            const QString path =
                dialogs.openFile(self->window(), QCoreApplication::translate("DocumentViewer", "Open file…"));
            if (!path.isEmpty() && self && session) session->open(path);
        });
    button("viewerCopy", QCoreApplication::translate("DocumentViewer", "Copy"), [session, &pasteboard] {
        if (!session) return;
        pasteboard.clearContents();
        pasteboard.setString(session->text());
    });
    buttons->addStretch(1);

    box->addLayout(buttons);
    box->addWidget(status);
    box->addWidget(input, 1);
    body->layout()->addWidget(column);
}

// ---------------------------------------------------------------- matrices

namespace {

CalcTextArea* matrixEditor(bool editable, const QString& initial) {
    auto* editor = new CalcTextArea;
    editor->setFont(calcFont(13, QFont::Normal, true));
    editor->setReadOnly(!editable);
    editor->setPlainText(initial);
    editor->setMinimumHeight(80);
    editor->setMinimumWidth(120);
    return editor;
}

} // namespace

void buildMatrixBody(CalculatorWindowController&, QWidget* body) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("matrixBody"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(16, 12, 16, 12);
    box->setSpacing(10);

    QPointer<CalcTextArea> a = matrixEditor(true, QStringLiteral("1 2\n3 4"));
    a->setObjectName(QStringLiteral("matrixAField"));
    QPointer<CalcTextArea> b = matrixEditor(true, QStringLiteral("5 6\n7 8"));
    b->setObjectName(QStringLiteral("matrixBField"));
    QPointer<CalcTextArea> result = matrixEditor(false, QString());
    result->setObjectName(QStringLiteral("matrixResult"));
    QPointer<QLineEdit> scalar = new QLineEdit(QStringLiteral("2"));
    scalar->setObjectName(QStringLiteral("matrixScalarField"));
    scalar->setFixedWidth(60);

    auto* editors = new QHBoxLayout;
    editors->setSpacing(12);
    for (auto [title, editor] : {std::pair{"A", a.data()}, std::pair{"B", b.data()}}) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(4);
        stack->addWidget(secondaryLabel(QString::fromLatin1(title), 12, QFont::Bold));
        stack->addWidget(editor, 1);
        editors->addLayout(stack, 1);
    }

    const auto opButton = [&](int tag) {
        auto* button = new QPushButton(MatrixOperation::title(tag));
        button->setObjectName(QStringLiteral("matrixOp%1").arg(tag));
        button->setProperty("tag", tag);
        QObject::connect(button, &QPushButton::clicked, column, [a, b, result, scalar, tag] {
            if (!result) return;
            const MatrixOutcome out =
                MatrixOperation::run(tag, a ? a->toPlainText() : QString(), b ? b->toPlainText() : QString(),
                                     scalar ? scalar->text() : QStringLiteral("1"));
            result->setPlainText(out.text);
        });
        return button;
    };
    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(6);
    for (int tag = 1; tag <= 6; ++tag)
        firstRow->addWidget(opButton(tag), 1);
    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(6);
    for (int tag : {7, 8, 9})
        secondRow->addWidget(opButton(tag));
    secondRow->addWidget(scalar);
    for (int tag : {10, 11, 12, 13})
        secondRow->addWidget(opButton(tag));
    secondRow->addStretch(1);

    auto* hint = secondaryLabel(
        QCoreApplication::translate(
            "MatrixMode",
            "Rows: new line or «;». Numbers: space, comma or tab. A vector is a single row or column."),
        11);
    hint->setWordWrap(true);

    box->addLayout(editors, 5);
    box->addLayout(firstRow);
    box->addLayout(secondRow);
    box->addWidget(hint);
    box->addWidget(secondaryLabel(QCoreApplication::translate("MatrixMode", "Result"), 12, QFont::Bold));
    box->addWidget(result, 6);
    body->layout()->addWidget(column);
}

} // namespace tovrika
