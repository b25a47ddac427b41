#pragma once

// The picture half of MorviImage: asks the shared ImageLoader for its source, draws the result
// filling its bounds (optionally with rounded corners), and drops its pending request the moment
// its source changes or it goes away, so a reused delegate never shows or waits for the previous
// picture.
//
// A picture larger on a side than the renderer takes in one texture (a long strip's page of
// 30,000 rows against OpenGL's 16,384) would be squeezed into one and drawn smeared; one larger
// than ImageLoader::largestSideInOnePiece would hold its whole decoded size while only a screen
// of it shows. The loader answers such a cached picture with its size (ImageRequest::tiled).
// Such a picture is drawn in tiles at its own pixels: only the tiles near the part of it the
// window shows are decoded (from the bytes of the image cache, a band at a time) and held, and
// those far from it are let go as it scrolls.

#include <QByteArray>
#include <QImage>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace morvi {

class ImageRequest;

class ImageItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(MorviImageItem)

    /// The address as the service sends it; anything but http(s) is never requested.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    /// Encoded bytes to show instead of a download (a picture just picked on this device).
    Q_PROPERTY(QByteArray encodedData READ encodedData WRITE setEncodedData NOTIFY encodedDataChanged)
    /// False: neither the memory nor the disk cache is read or written (avatars, ads).
    Q_PROPERTY(bool cached READ cached WRITE setCached NOTIFY cachedChanged)
    /// Pixel size to decode at (covering it, never above the original); unset: full size.
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceSizeChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    /// The memory budget a cached picture counts against: PageMemory for a reader's pages.
    Q_PROPERTY(MemoryPool memoryPool READ memoryPool WRITE setMemoryPool NOTIFY memoryPoolChanged)
    /// Higher loads first among pictures still waiting for the network.
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY priorityChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    /// With status Error when the picture's host was refused for its certificate or handshake,
    /// or is reached over plain http from elsewhere than this machine (never asked): the
    /// catalogue key ("Morvi" context) naming what was wrong, shown as
    /// qsTranslate("Morvi", refusal). Empty otherwise. Such a picture is not worth asking for
    /// again by itself: the same host is refused the same way. Changes before the status.
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
    /// Whether the picture shown was already decoded in memory when it was asked for, rather than
    /// arriving later: a view made again for a picture it showed before, or one decoded ahead of
    /// being shown, has nothing to fade in. Changes before the status does.
    Q_PROPERTY(bool fromMemory READ fromMemory NOTIFY fromMemoryChanged)
    /// After a failure: whether asking again may bring the picture (the network or the host
    /// failed on the way), rather than it being damaged, refused or too large. Set before the
    /// status changes.
    Q_PROPERTY(bool worthAskingAgain READ worthAskingAgain NOTIFY statusChanged)

public:
    /// FitUnlessClose: cropped like PreserveAspectCrop when the picture's shape is within
    /// `closeAspect` of the bounds' (a thin sliver goes), otherwise shown whole like
    /// PreserveAspectFit, for art whose edges carry text (ads).
    enum FillMode { Stretch, PreserveAspectFit, PreserveAspectCrop, FitUnlessClose };
    Q_ENUM(FillMode)
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)
    enum MemoryPool { SharedMemory, PageMemory };
    Q_ENUM(MemoryPool)

    explicit ImageItem(QQuickItem* parent = nullptr);
    ~ImageItem() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    QByteArray encodedData() const { return m_encodedData; }
    void setEncodedData(const QByteArray& data);
    bool cached() const { return m_cached; }
    void setCached(bool cached);
    QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(QSize size);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int priority() const { return m_priority; }
    void setPriority(int priority);
    MemoryPool memoryPool() const { return m_memoryPool; }
    void setMemoryPool(MemoryPool pool);
    Status status() const { return m_status; }
    QString refusal() const { return m_refusal; }
    bool fromMemory() const { return m_fromMemory; }
    bool worthAskingAgain() const { return m_worthAskingAgain; }

    /// Asks for the picture anew, as when its source is set: from memory when it is there,
    /// otherwise from the disk cache or the network. What a failed picture does to try again.
    Q_INVOKABLE void reload();

    /// What is shown now (null while loading, after a failure, and for a picture drawn in tiles).
    QImage image() const { return m_image; }

    /// A picture drawn in tiles: its size at the size asked for (its implicit size); invalid
    /// otherwise.
    QSize tiledSize() const { return m_tiledSize; }
    /// The bytes of the tiles' pixels decoded and held now.
    qint64 tileBytesHeld() const;

    /// The side of a tile, at most (less when the renderer's textures are smaller).
    static constexpr int tileSide = 2048;

    /// The largest ratio between a picture's aspect and its bounds' that FitUnlessClose still crops:
    /// at most a twentieth of each edge is lost.
    static constexpr qreal closeAspect = 1.1;

    /// Where a picture of `imageSize` lands inside `bounds`, and which part of it is used.
    static void placement(QSizeF bounds, QSize imageSize, FillMode mode, QRectF* target, QRectF* source);

Q_SIGNALS:
    void sourceChanged();
    void encodedDataChanged();
    void cachedChanged();
    void sourceSizeChanged();
    void fillModeChanged();
    void radiusChanged();
    void priorityChanged();
    void memoryPoolChanged();
    void statusChanged();
    void refusalChanged();
    void fromMemoryChanged();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void dropRequest();
    int effectivePriority() const;
    void setImage(const QImage& image);
    void setStatus(Status status);
    void setRefusal(const QString& refusal);
    void setFromMemory(bool fromMemory);
    QImage roundedImage(QSize pixels) const;
    void reprioritise();
    void startTiles(QSize size);
    void dropTiles();
    void followTiles();
    void askTile(size_t index);
    QRectF tileTarget(const QRect& region) const;
    QSGNode* updateTileNodes(QSGNode* oldNode);
    static void learnTextureLimit(QQuickWindow* window);

    struct Tile {
        QRect region; // in the picture's pixels
        QImage image;
        ImageRequest* request = nullptr;
        bool textureDirty = false;
    };

    QString m_source;
    QByteArray m_encodedData;
    bool m_cached = true;
    QSize m_sourceSize;
    FillMode m_fillMode = PreserveAspectCrop;
    qreal m_radius = 0;
    int m_priority = 0;
    MemoryPool m_memoryPool = SharedMemory;
    Status m_status = Null;
    QString m_refusal;
    bool m_fromMemory = false;
    bool m_worthAskingAgain = false;

    ImageRequest* m_request = nullptr;
    QImage m_image;
    bool m_textureDirty = false;
    QSize m_nodePixels; // the pixel size a rounded texture was made for
    QSize m_tiledSize;
    std::vector<Tile> m_tiles;
    bool m_tileGridChanged = false;
    QMetaObject::Connection m_frameWatch;
};

} // namespace morvi
