#pragma once
// A bar view that records what the panel asks of it and answers hit tests from a table.
#include "taskbar/TaskbarView.h"

#include <QMap>

namespace tovrika::test {

class RecordingTaskbarView : public TaskbarView {
public:
    struct Log {
        int builds = 0, closes = 0;
        QRectF frame;
        int barHeight = 0;
        bool shown = false;
        std::optional<quint64> stackedAbove;
        QList<RowEntry> row;
        QList<TrayItem> tray;
        int rowSets = 0, traySets = 0;
        QList<int> buttonUpdates; // row indexes, in call order
        QList<std::pair<int, std::optional<QString>>> badgeCalls;
        QString clock;
        QList<QPointF> hovers;
        QList<std::pair<QString, QRectF>> tooltipsShown;
        int tooltipsHidden = 0;
        // Tooltip regions: global rectangles with their texts.
        QList<std::pair<QRectF, QString>> tips;
        QSizeF textSize{60, 14};
        bool popupOpen = false;
    };
    explicit RecordingTaskbarView(Log& log) : log_(log) {}
    ~RecordingTaskbarView() override = default;

    void build(const QRectF& frame, int h) override {
        ++log_.builds;
        log_.frame = frame;
        log_.barHeight = h;
        log_.shown = true;
    }
    void close() override {
        ++log_.closes;
        log_.shown = false;
    }
    void setFrame(const QRectF& frame) override { log_.frame = frame; }
    bool isShown() const override { return log_.shown; }
    void setShown(bool shown) override {
        // Showing the window again puts it back among the docks.
        if (shown && !log_.shown) log_.stackedAbove.reset();
        log_.shown = shown;
    }
    void setStackedAbove(std::optional<quint64> window) override { log_.stackedAbove = window; }
    bool popupOpen() const override { return log_.popupOpen; }
    QRectF frame() const override { return log_.frame; }
    void setRow(const QList<RowEntry>& row) override {
        log_.row = row;
        ++log_.rowSets;
    }
    void updateButton(int index, const AppButton& button) override {
        log_.row[index].button = button;
        log_.buttonUpdates.append(index);
    }
    void setTray(const QList<TrayItem>& items) override {
        log_.tray = items;
        ++log_.traySets;
    }
    void setBadge(int index, const std::optional<QString>& badge) override {
        log_.badgeCalls.append({index, badge});
    }
    void setClockText(const QString& text) override { log_.clock = text; }
    void applyHover(const QPointF& global) override { log_.hovers.append(global); }
    std::optional<QString> tooltipAt(const QPointF& global) const override {
        for (const auto& [rect, text] : log_.tips)
            if (rect.contains(global)) return text;
        return std::nullopt;
    }
    QSizeF tooltipTextSize(const QString&) const override { return log_.textSize; }
    void showTooltip(const QString& text, const QRectF& frame) override {
        log_.tooltipsShown.append({text, frame});
    }
    void hideTooltip() override { ++log_.tooltipsHidden; }
    std::optional<QRectF> trayButtonRect(const QString& key) const override {
        for (qsizetype i = 0; i < log_.tray.size(); ++i)
            if (log_.tray[i].key == key) return QRectF(1500 + 25 * i, 1049, 22, 22);
        return std::nullopt;
    }
    QList<std::pair<qint64, QRectF>> appButtonRects() const override { return {}; }

private:
    Log& log_;
};

} // namespace tovrika::test
