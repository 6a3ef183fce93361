#pragma once
// Edits one word list of the layout auto-switcher: the words, a field to add new ones, Add and
// Remove. Each edit is saved at once.
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace tovrika {

class WordListEditor {
public:
    using Load = std::function<QStringList()>;
    using Save = std::function<void(const QStringList&)>;

    WordListEditor(int width, Load load, Save save);
    ~WordListEditor();
    WordListEditor(const WordListEditor&) = delete;
    WordListEditor& operator=(const WordListEditor&) = delete;

    // The widget's root; its owner puts it on a page.
    QWidget* container() const { return container_; }

    // The field's words (split at commas and white space) that are not in the list yet are
    // appended and saved once; the field is cleared in every case.
    void addFromField();
    // Removes the selected rows and saves; nothing without a selection.
    void removeSelected();

    const QStringList& words() const { return words_; }
    QListWidget* table() const { return table_; }
    QLineEdit* addField() const { return addField_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* removeButton() const { return removeButton_; }

private:
    void build(int width);
    void reloadTable();
    // The stored list wins over the one shown: a change made elsewhere since the editor was built
    // is kept, not overwritten by this editor's next save.
    void rereadBeforeEdit();

    QPointer<QWidget> container_;
    QListWidget* table_ = nullptr;
    QLineEdit* addField_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    Load load_;
    Save save_;
    QStringList words_;
};

} // namespace tovrika
