#pragma once

#include <QString>

class Accounts;
class AdminState;
class ImageStore;
class PageTokens;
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
    QString publicBaseUrl; // "http://127.0.0.1:PORT", known once the port is bound

    QString imageUrl(const QString& path) const
    {
        return path.isEmpty() ? QString() : publicBaseUrl + QStringLiteral("/images/") + path;
    }
};
