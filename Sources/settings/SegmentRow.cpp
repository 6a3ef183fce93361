#include "settings/SegmentRow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace tovrika {

SegmentRow::SegmentRow(const QStringList& labels, int tag, QWidget* parent) : QWidget(parent), tag_(tag) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(labels[i]);
        button->setCheckable(true);
        button->setAutoExclusive(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (onClick) onClick(i);
        });
        layout->addWidget(button, 1);
        buttons_.append(button);
    }
}

QString SegmentRow::label(int segment) const {
    return segment >= 0 && segment < buttons_.size() ? buttons_[segment]->text() : QString();
}

int SegmentRow::selectedSegment() const {
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return i;
    return -1;
}

void SegmentRow::setSelectedSegment(int segment) {
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(i == segment);
}

} // namespace tovrika
