#pragma once

// Scrolls by keyboard what the reader is looking at: Page Up / Page Down by a screenful, the Up and
// Down arrows by a step, in the vertical scrolling container (any Flickable or ListView) that holds
// the focused control, else the first one inside what has the focus, else the first one shown in
// `content` (the focus may be on a tab bar beside the pages). It takes only the keys nothing
// under `area` took for itself (a text box, a list's own row-by-row navigation, a menu), so every
// screen beneath gets it without a line of its own:
//
//     Item {
//         id: shell
//         KeyScroller { area: shell; content: pages }
//         Item { id: pages }
//     }
//
// A list that moves its current row by the arrows gets, after a page key, the first row in view
// as its current one, so the arrows go on from where the reader now is.

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace morvi {

class KeyScroller : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* area READ area WRITE setArea NOTIFY areaChanged)
    Q_PROPERTY(QQuickItem* content READ content WRITE setContent NOTIFY contentChanged)

public:
    explicit KeyScroller(QObject* parent = nullptr);

    QQuickItem* area() const { return m_area; }
    void setArea(QQuickItem* area);
    QQuickItem* content() const { return m_content; }
    void setContent(QQuickItem* content);

    /// How far an arrow moves the content, in pixels.
    static constexpr qreal arrowStep = 56;

    /// Where a key takes the content (a flickable's contentY) in a viewport of `viewport` height
    /// that may start anywhere in [minY, maxY]; nothing for a key that does not scroll.
    static std::optional<qreal> contentYAfter(int key, qreal contentY, qreal viewport, qreal minY, qreal maxY);

    /// The vertical scrolling container a key would scroll with `focused` holding the focus.
    static QQuickItem* scrollTarget(QQuickItem* focused, QQuickItem* area, QQuickItem* content);

Q_SIGNALS:
    void areaChanged();
    void contentChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> m_area;
    QPointer<QQuickItem> m_content;
};

} // namespace morvi
