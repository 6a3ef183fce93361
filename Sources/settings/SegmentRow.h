#pragma once
// A row of segments that choose a page; `tag` is the index of its first page.
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

namespace tovrika {

class SegmentRow : public QWidget {
public:
    SegmentRow(const QStringList& labels, int tag, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    int count() const { return int(buttons_.size()); }
    QString label(int segment) const;
    // -1 when no segment is selected.
    int selectedSegment() const;
    void setSelectedSegment(int segment);
    QPushButton* segment(int index) const { return buttons_.value(index); }

    // The user clicked a segment.
    std::function<void(int segment)> onClick;

private:
    int tag_;
    QList<QPushButton*> buttons_;
};

} // namespace tovrika
