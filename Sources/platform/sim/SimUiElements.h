#pragma once
#include "platform/UiElements.h"

#include <map>

namespace tovrika::platform::sim {

// Elements in memory. A hit finds the newest element whose hit area holds the point.
class SimUiElements : public UiElements {
public:
    struct Element {
        std::optional<UiElementRef> parent;
        std::optional<QString> url;
        std::optional<QRectF> frame; // what the element reports
        QRectF hitArea;              // where a point finds it; empty for elements found only as parents
    };

    std::optional<UiElementRef> elementAt(const QPointF& point, double) const override {
        ++queries;
        std::optional<UiElementRef> found;
        for (const auto& [ref, e] : elements)
            if (e.hitArea.contains(point)) found = ref;
        return found;
    }
    std::optional<UiElementRef> parent(UiElementRef element) const override {
        auto it = elements.find(element);
        return it == elements.end() ? std::nullopt : it->second.parent;
    }
    std::optional<QString> url(UiElementRef element) const override {
        auto it = elements.find(element);
        return it == elements.end() ? std::nullopt : it->second.url;
    }
    std::optional<QRectF> frame(UiElementRef element) const override {
        auto it = elements.find(element);
        return it == elements.end() ? std::nullopt : it->second.frame;
    }

    std::optional<QString> windowLocation(const WindowElement& window) const override {
        auto it = locations.find(window.number);
        return it == locations.end() ? std::nullopt : std::optional<QString>(it->second);
    }

    UiElementRef add(Element e) {
        elements[next_] = std::move(e);
        return next_++;
    }
    std::map<UiElementRef, Element> elements;
    // The folder each window's location bar shows.
    std::map<WindowNumber, QString> locations;
    mutable int queries = 0;

private:
    UiElementRef next_ = 1;
};

} // namespace tovrika::platform::sim
