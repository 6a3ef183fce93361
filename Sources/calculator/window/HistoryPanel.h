#pragma once
// The history panel's row buttons.
#include <QAbstractButton>
#include <QPalette>

namespace tovrika {

// A borderless, right-aligned text button in the palette's colours. A text too long for the
// button first gets a smaller font, down to minimumPointSize, and then loses its end: the leading
// digits of a number are the ones that matter.
class HistoryButton : public QAbstractButton {
public:
    static constexpr double minimumPointSize = 9;

    HistoryButton(const QString& text, QPalette::ColorRole role, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the button draws at its current width, and in which font.
    QString shownText() const;
    QFont shownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPalette::ColorRole role_;
};

} // namespace tovrika
