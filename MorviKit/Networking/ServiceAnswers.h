#pragma once

// Word that a service answered: the API client tells of every reply it takes as a success, the
// image loader of every picture it downloaded. Whoever waits to ask again for what failed during
// an outage (the reader's pictures) listens here, so the first answer after the outage, of
// whatever kind, ends the wait rather than the next step of a backoff. One per process, on the
// thread that first asks for it (the GUI thread): the API client and the image loader tell it
// from there.

#include <QObject>

namespace morvi {

class ServiceAnswers : public QObject {
    Q_OBJECT

public:
    static ServiceAnswers* shared();

    /// A reply of the service (or a picture of its image host) came and was a success.
    static void tell() { Q_EMIT shared()->answered(); }

Q_SIGNALS:
    void answered();

private:
    ServiceAnswers() = default;
};

} // namespace morvi
