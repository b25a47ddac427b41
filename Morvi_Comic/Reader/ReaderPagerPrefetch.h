#pragma once

// The pager makes an item only for the page on screen (and the one sliding in during a turn), so
// without help every turn would wait for its picture to download and decode. This decodes the
// pages next to the current one, a few in the direction of reading and one the other way, at the
// size the pager shows them, into the loader's page memory: a page turned to finds its picture
// there and shows it at once.

#include "Morvi_Comic/Reader/ReaderTabsModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace morvi {

class ImageRequest;

class ReaderPagerPrefetch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(morvi::ReaderTabsModel* tabs READ tabs WRITE setTabs NOTIFY tabsChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    /// The space a page is fitted into (the pager's size) and the screen's pixel density: together
    /// the size each picture is decoded at, the same the page's own item asks for.
    Q_PROPERTY(QSizeF pageSpace READ pageSpace WRITE setPageSpace NOTIFY pageSpaceChanged)
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY devicePixelRatioChanged)
    /// Pages decoded ahead in the direction of reading (the way the pager last turned) and behind.
    Q_PROPERTY(int ahead READ ahead WRITE setAhead NOTIFY aheadChanged)
    Q_PROPERTY(int behind READ behind WRITE setBehind NOTIFY behindChanged)

public:
    explicit ReaderPagerPrefetch(QObject* parent = nullptr);
    ~ReaderPagerPrefetch() override;

    ReaderTabsModel* tabs() const { return m_tabs; }
    void setTabs(ReaderTabsModel* tabs);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    QSizeF pageSpace() const { return m_pageSpace; }
    void setPageSpace(QSizeF space);
    qreal devicePixelRatio() const { return m_devicePixelRatio; }
    void setDevicePixelRatio(qreal ratio);
    int ahead() const { return m_ahead; }
    void setAhead(int pages);
    int behind() const { return m_behind; }
    void setBehind(int pages);

    /// The pixel size a page of that width and height (-1 when unknown) is decoded at in `space`.
    static QSize decodeBox(qreal pageWidth, qreal pageHeight, QSizeF space, qreal devicePixelRatio);

Q_SIGNALS:
    void tabsChanged();
    void currentTabChanged();
    void pageSpaceChanged();
    void devicePixelRatioChanged();
    void aheadChanged();
    void behindChanged();

private:
    void update();
    void dropAll();

    QPointer<ReaderTabsModel> m_tabs;
    int m_currentTab = -1;
    bool m_forward = true;
    QSizeF m_pageSpace;
    qreal m_devicePixelRatio = 1;
    int m_ahead = 2;
    int m_behind = 1;
    // Pictures on their way, by address and size; each is let go once it has arrived.
    QHash<QString, QPointer<ImageRequest>> m_requests;
};

} // namespace morvi
