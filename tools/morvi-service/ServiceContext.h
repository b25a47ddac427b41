#pragma once

#include <QString>

class Accounts;
class AdMedia;
class AdminState;
class AvatarUploads;
class ImageStore;
class PageTokens;
class RuntimeSettings;
class ServiceClock;
class SignatureVerifier;
class Store;
struct ServiceConfig;

// The parts every route can reach. Built once in main(); lives until exit.
struct ServiceContext
{
    ServiceConfig& config;
    ServiceClock& clock;
    Store& store;
    Accounts& accounts;
    ImageStore& images;
    PageTokens& pageTokens;
    SignatureVerifier& signatures;
    AdminState& admin;
    RuntimeSettings& settings;
    AvatarUploads& uploads;
    AdMedia& adMedia;
    QString publicBaseUrl; // "http://127.0.0.1:PORT", known once the port is bound
    QString adBaseUrl;     // the ad service's listener, likewise
    QString imageBaseUrl;  // where pictures are addressed: the API's listener unless --faulty-images

    QString imageUrl(const QString& path) const
    {
        return path.isEmpty() ? QString() : imageBaseUrl + QStringLiteral("/images/") + path;
    }
};
