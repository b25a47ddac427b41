#pragma once

// One ad as the ad views see it: the record's texts plus everything decided about it (which link
// a tap opens, whether the media is a video, which address may be loaded). Screens hand it to
// AdCard or AdListRow as a value: AdCard { ad: viewModel.sponsoredAd }.

#include "MorviKit/Records/Ads.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace morvi {

class AdPresentation
{
    Q_GADGET
    QML_VALUE_TYPE(adPresentation)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString link READ link CONSTANT)
    Q_PROPERTY(QString image READ image CONSTANT)
    /// The link with "ref=morvi-ios" added: what a tap opens.
    Q_PROPERTY(QString trackingLink READ trackingLink CONSTANT)
    /// True when a tap can open something (the tracking link is a web address).
    Q_PROPERTY(bool opensLink READ opensLink CONSTANT)
    /// True when the media is an MP4 video; the views then play it instead of showing a picture.
    Q_PROPERTY(bool isVideo READ isVideo CONSTANT)
    /// The picture to load: `image` when it is a still picture the app may fetch, else empty.
    Q_PROPERTY(QString pictureUrl READ pictureUrl CONSTANT)
    /// The video to play: `image` when it is a video the app may fetch, else empty.
    Q_PROPERTY(QString videoUrl READ videoUrl CONSTANT)

public:
    AdPresentation() = default;
    explicit AdPresentation(Ad ad);

    const Ad& ad() const { return m_ad; }
    QString title() const { return m_ad.title; }
    QString link() const { return m_ad.link; }
    QString image() const { return m_ad.image; }
    QString trackingLink() const { return m_trackingLink; }
    bool opensLink() const { return m_opensLink; }
    bool isVideo() const { return m_isVideo; }
    QString pictureUrl() const { return m_isVideo || !m_mediaLoadable ? QString() : m_ad.image; }
    QString videoUrl() const { return m_isVideo && m_mediaLoadable ? m_ad.image : QString(); }

    friend bool operator==(const AdPresentation& a, const AdPresentation& b)
    {
        return a.m_ad.title == b.m_ad.title && a.m_ad.link == b.m_ad.link && a.m_ad.image == b.m_ad.image;
    }

private:
    Ad m_ad;
    QString m_trackingLink;
    bool m_opensLink = false;
    bool m_isVideo = false;
    bool m_mediaLoadable = false;
};

// Builds ad values in QML, where a value type cannot be constructed directly (the kit gallery,
// previews): AdFactory.make("Title", "https://…", "https://…/a.jpg").
class AdFactory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AdFactory(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static morvi::AdPresentation make(const QString& title, const QString& link, const QString& image);
};

} // namespace morvi
