#include "settings/WordListEditor.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace tovrika {
namespace {
QString localized(const char* text) {
    return QCoreApplication::translate("WordListEditor", text);
}
} // namespace

WordListEditor::WordListEditor(int width, Load load, Save save)
    : container_(new QWidget), load_(std::move(load)), save_(std::move(save)) {
    words_ = load_();
    build(width);
}

WordListEditor::~WordListEditor() {
    // A container nobody took onto a page is the editor's own.
    if (container_ && !container_->parent()) delete container_;
}

void WordListEditor::build(int width) {
    container_->setFixedWidth(width);
    auto* layout = new QVBoxLayout(container_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    table_ = new QListWidget;
    table_->setObjectName("words");
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setAlternatingRowColors(true);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setFixedHeight(108);
    table_->setUniformItemSizes(true);
    layout->addWidget(table_);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    addField_ = new QLineEdit;
    addField_->setPlaceholderText(localized("New word"));
    addField_->setFixedWidth(width - 170);
    addButton_ = new QPushButton(localized("Add"));
    removeButton_ = new QPushButton(localized("Remove"));
    row->addWidget(addField_);
    row->addWidget(addButton_);
    row->addWidget(removeButton_);
    layout->addLayout(row);

    QObject::connect(addField_, &QLineEdit::returnPressed, container_, [this] { addFromField(); });
    QObject::connect(addButton_, &QPushButton::clicked, container_, [this] { addFromField(); });
    QObject::connect(removeButton_, &QPushButton::clicked, container_, [this] { removeSelected(); });
    reloadTable();
}

void WordListEditor::reloadTable() {
    table_->clear();
    for (const QString& w : words_) {
        auto* item = new QListWidgetItem(w, table_);
        item->setSizeHint(QSize(item->sizeHint().width(), 20));
    }
}

void WordListEditor::rereadBeforeEdit() {
    words_ = load_();
}

void WordListEditor::addFromField() {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QStringList pieces = addField_->text().split(separators, Qt::SkipEmptyParts);
    addField_->clear();
    if (pieces.isEmpty()) return;
    rereadBeforeEdit();
    bool added = false;
    for (const QString& piece : pieces) {
        if (words_.contains(piece, Qt::CaseSensitive)) continue;
        words_.append(piece);
        added = true;
    }
    if (added) save_(words_);
    reloadTable();
}

void WordListEditor::removeSelected() {
    QStringList selected;
    QList<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty()) return;
    // The rows name words of the list as shown; the same words go from the list as stored.
    const QStringList shown = words_;
    for (int row : rows)
        if (row < shown.size()) selected.append(shown[row]);
    rereadBeforeEdit();
    words_.erase(
        std::remove_if(words_.begin(), words_.end(), [&](const QString& w) { return selected.contains(w); }),
        words_.end());
    save_(words_);
    reloadTable();
}

} // namespace tovrika
