// The XML/JSON viewer and the matrix mode.
#include "calculator/tools/DocumentFormatter.h"
#include "calculator/tools/MatrixOperation.h"
#include "calculator/tools/ToolModes.h"
#include "calculator/tools/ToolViews.h"
#include "calculator/window/CalculatorTheme.h"
#include "calculator/window/CalculatorWindowController.h"
#include "platform/Pasteboard.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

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

struct ViewerViews {
    QPointer<CalcTextArea> input;
    QPointer<QLabel> status;
};

void viewerTransform(const ViewerViews& v, bool pretty) {
    if (!v.input) return;
    const DocumentTransform t = DocumentFormatter::transform(v.input->toPlainText(), pretty);
    if (t.kind != DocumentKind::none) v.input->setPlainText(t.text);
    if (v.status) v.status->setText(DocumentFormatter::status(t));
}

void viewerOpen(CalculatorWindowController& window, ToolDialogs& dialogs, const ViewerViews& v) {
    QPointer<CalculatorWindowController> self(&window);
    const QString path =
        dialogs.openFile(window.window(), QCoreApplication::translate("DocumentViewer", "Open file…"));
    if (path.isEmpty() || !self) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError() || !v.input) return;
    v.input->setPlainText(text);
    viewerTransform(v, true);
}

} // namespace

void buildViewerBody(CalculatorWindowController& window, QWidget* body, ToolDialogs& dialogs,
                     platform::Pasteboard& pasteboard) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("viewerBody"));
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(12, 10, 12, 12);
    box->setSpacing(6);

    ViewerViews v;
    v.input = new CalcTextArea;
    v.input->setObjectName(QStringLiteral("viewerInput"));
    v.input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    v.status = secondaryLabel(DocumentFormatter::initialStatus(), 11);
    v.status->setObjectName(QStringLiteral("viewerStatus"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const auto button = [&](const char* name, const QString& title, std::function<void()> action) {
        auto* b = new QPushButton(title);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, column, std::move(action));
        buttons->addWidget(b);
    };
    button("viewerFormat", QCoreApplication::translate("DocumentViewer", "Format"),
           [v] { viewerTransform(v, true); });
    button("viewerMinify", QCoreApplication::translate("DocumentViewer", "Minify"),
           [v] { viewerTransform(v, false); });
    QPointer<CalculatorWindowController> self(&window);
    button("viewerOpen", QCoreApplication::translate("DocumentViewer", "Open file…"), [self, &dialogs, v] {
        if (self) viewerOpen(*self, dialogs, v);
    });
    button("viewerCopy", QCoreApplication::translate("DocumentViewer", "Copy"), [v, &pasteboard] {
        if (!v.input) return;
        pasteboard.clearContents();
        pasteboard.setString(v.input->toPlainText());
    });
    buttons->addStretch(1);

    box->addLayout(buttons);
    box->addWidget(v.status);
    box->addWidget(v.input, 1);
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
